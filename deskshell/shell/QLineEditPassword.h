#pragma once

#include <QLineEdit>

class QPushButton;

// A password field with an eye button at its right end that shows the
// password in clear text while it is checked.
class QLineEditPassword : public QLineEdit {
    Q_OBJECT
public:
    explicit QLineEditPassword(QWidget* parent = nullptr);

private:
    QPushButton* m_eye = nullptr;
};
