#pragma once

#include <QVector>

#include "deskshell/shell/ZrCredentialsFile.h"
#include "deskshell/shell/ZrDialog.h"

class QCheckBox;
class QCloseEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTimer;
class QToolButton;
class QVBoxLayout;
class ZrLoadingDialog;
class ZrMessageBox;

// The controls of the login form, by their object names.
struct ZrLoginForm {
    QStackedWidget* stackedWidget = nullptr;
    QWidget* oldLogin = nullptr;
    QWidget* newLogin = nullptr;
    QVBoxLayout* verticalLayoutHtml = nullptr;
    QLabel* label = nullptr;
    QToolButton* toolButton_2 = nullptr;
    QLabel* label_6 = nullptr;
    QLabel* label_7 = nullptr;
    QLabel* label_8 = nullptr;
    QLabel* label_9 = nullptr;
    QLineEdit* lineEdit = nullptr;
    QLineEdit* lineEdit_2 = nullptr;
    QCheckBox* checkBox = nullptr;
    QCheckBox* checkBox_2 = nullptr;
    QPushButton* pushButton_login = nullptr;
    QPushButton* btn_ok = nullptr;
    QPushButton* btn_free = nullptr;
};

// The dialog that signs the user in to the online services through the
// network facade. It remembers the account, optionally the password, and
// the automatic-login choice in the per-user file "mm" of the data folder,
// logs in by itself at start-up when automatic login was chosen, turns the
// service's refusals into messages and counts down the service's lock time.
// A closed dialog deletes itself. The login runs on a thread of its own
// while the busy dialog shows (its "Cancel" or Escape ends the wait); a
// refusal names what failed. When the dispatch host is another machine, the
// first dialog of the run says that the connection is not encrypted.
class ZrLogin : public ZrDialog {
    Q_OBJECT
public:
    // `fieldsOnly` false: the automatic login is attempted when the stored
    // credentials ask for it and hold a password.
    ZrLogin(QWidget* parent, const bool& fieldsOnly);
    ~ZrLogin() override;

    // True unless the automatic login of the constructor succeeded.
    bool NeedShow() const { return m_needShow; }
    bool IsAutoLogin() const { return m_loaded && m_credentials.autoLogin; }

    const ZrLoginForm& Form() const { return m_form; }
    ZrMessageBox* MessageBox() const { return m_box; }
    int RemainingLockSeconds() const { return m_remainTime; }
    // The busy dialog while a login runs, else null.
    ZrLoadingDialog* BusyDialog() const { return m_busy; }
    // The line about an unencrypted connection (hidden unless it applies).
    QLabel* NoticeLabel() const { return m_notice; }
    // The result of a login whose wait the user ended.
    static constexpr int kCancelled = -20000;
    // The credentials file of the data folder.
    static QString CredentialsPath();

Q_SIGNALS:
    void LoginOK();
    void refreshLoginText();
    // Declared for listeners; the dialog never emits them itself.
    void StartUpdate();
    void closeApp();

public Q_SLOTS:
    void on_btn_ok_clicked();
    void UpdateRemainTime();
    bool GetIsFreeRegister();
    void SetFreeRegister(bool isRegister);
    void OpenForgetMMUrl(QString url);
    void OpenSignUpUrl();
    // Closes the dialog and reports the login when `status` is "1" and the
    // facade is logged in.
    void processUserState(QString status);
    void on_btn_free_clicked() {}
    void mouseRightButtonPress() {}
    void loadFinished() {}
    void sendUserlogin(QVector<QString>& data) { Q_UNUSED(data); }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildForm();
    void StyleForm();
    void FillFields();
    void TryAutoLogin();
    // One login of the facade with the login time-out; its result code.
    int LoginWithFields(int& remainingAttempts, int& remainingLockSeconds);
    // The empty field's message, or "" when both are filled in.
    QString MissingFieldText() const;
    void ShowMessage(const QString& message);
    void ShowRefusal(int code, int remainingAttempts, int remainingLockSeconds);
    void ShowUnencryptedNotice();
    QString LockText() const;
    // The page `path` of the service's web site in the system browser.
    void OpenSitePage(const QString& path);

    ZrLoginForm m_form;
    ZrCredentials m_credentials;
    bool m_loaded = false;
    bool m_needShow = true;
    QTimer* m_timer = nullptr;
    int m_remainTime = 0;
    ZrMessageBox* m_box = nullptr;
    ZrLoadingDialog* m_busy = nullptr;
    QLabel* m_notice = nullptr;
};
