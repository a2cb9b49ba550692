#pragma once

#include <QList>

#include "deskshell/shell/ZrDialog.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QWidget;
struct ZrProxyInfo;

// The SOCKS5 proxy of every network connection of the program: on or off,
// with its address and port. The account and password rows are built but
// hidden; they carry the stored values, which are applied unchanged. OK
// checks the fields, then hands them to the network facade, which stores
// them and makes them the proxy of the process; the dialog stays open.
// Cancel closes without applying and keeps the edited text.
class zrProxySetting : public ZrDialog {
    Q_OBJECT
public:
    explicit zrProxySetting(QWidget* parent = nullptr);
    ~zrProxySetting() override;

    // Shows the dialog at its designed size (scaled), fixed from then on.
    void show();

    // The fields as a proxy record: the host trimmed, the port 0 when it is
    // not a decimal number.
    ZrProxyInfo FormValues() const;
    // What is wrong with an enabled proxy (an empty host, a port outside
    // 1..65535), or "" when it may be applied; a disabled one is always
    // fine.
    static QString Problem(bool enabled, const QString& host, const QString& portText);

public Q_SLOTS:
    void proxyStateChanged(int state);
    // Applies the fields when they are sound and says what happened;
    // always false.
    bool applyProxy();
    void closeDlg();

private:
    void BuildForm();
    void LoadStored();
    void ShowMessage(const QString& text);

    QCheckBox* m_enable = nullptr;
    QLineEdit* m_ip = nullptr;
    QLineEdit* m_port = nullptr;
    QLineEdit* m_account = nullptr;
    QLineEdit* m_password = nullptr;
    // The eight labels and fields of the grid, enabled together.
    QList<QWidget*> m_gridWidgets;
};
