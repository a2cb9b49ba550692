#pragma once

#include <QStringList>

#include "deskshell/shell/ZrDialog.h"

class QLabel;
class QLineEdit;
class QPushButton;

// The small dialog in which the user presses the key combination of one
// action. It captures from its own key events (every key, Escape included);
// the text field only shows the result. "OK" reports the shown text.
class zrShortcutKeySettingWidget : public ZrDialog {
    Q_OBJECT
public:
    explicit zrShortcutKeySettingWidget(QWidget* parent = nullptr);
    ~zrShortcutKeySettingWidget() override;

    // The label becomes `name` + " New Shortcut setting", the field shows
    // `key`; the held keys are forgotten.
    void SetKeyInfo(const QString& name, const QString& key);

    // The names of the non-modifier keys pressed and not yet released, in
    // pressing order.
    const QStringList& HeldKeys() const { return m_held; }

Q_SIGNALS:
    void keyPressOk(const QString& str);

public Q_SLOTS:
    void on_pushButton_ok_clicked();
    void on_pushButton_close_clicked();

protected:
    // Every key press goes to the capture, Tab and Escape included.
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    // Releases that happen while the dialog lacks focus never reach it, so
    // the held keys are forgotten on show, on hiding and on focus loss.
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void BuildForm();

    QLabel* m_label = nullptr;
    QLineEdit* m_lineEdit = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_close = nullptr;
    QStringList m_held;
};
