#pragma once

#include <QDialog>
#include <QMessageBox>

class QHBoxLayout;
class QPushButton;
class QVBoxLayout;

// The one message box of the user interface: a standard message box of a
// fixed size scaled by the DPI factor, titled "Info", whose text always
// starts on a new line. The outer dialog is never shown; it owns the inner
// box, keeps its size and reports when it disappears.
class ZrMessageBox : public QDialog {
    Q_OBJECT
public:
    explicit ZrMessageBox(QWidget* parent = nullptr);
    ~ZrMessageBox() override;

    QPushButton* addButton(QMessageBox::StandardButton button);
    // The box shows "\r\n" followed by `text`.
    void setText(const QString& text);
    // Width and height in unscaled pixels; applied at the box's next resize.
    void setBoxWidth(const int& width);
    void setBoxHeight(const int& height);

    // Keeps the box at its fixed size and reports its hiding.
    bool eventFilter(QObject* watched, QEvent* event) override;

public Q_SLOTS:
    // Runs the box modally; returns the standard-button value of the button
    // that ended it.
    int exec() override;
    // Shows the box without blocking.
    void show();
    void close();

Q_SIGNALS:
    // The box was hidden: by a button, by its window frame or by close.
    void BeClosed();

private:
    QVBoxLayout* m_verticalLayout = nullptr;
    QHBoxLayout* m_horizontalLayout = nullptr;
    QMessageBox* m_box = nullptr;
    int m_boxWidth = 0;
    int m_boxHeight = 0;
};
