/*
 * A password field with a checkable button inside it that switches the text between masked and
 * readable.
 */
#include "deskshell/shell/QLineEditPassword.h"

#include <QHBoxLayout>
#include <QPushButton>

QLineEditPassword::QLineEditPassword(QWidget* parent) : QLineEdit(parent)
{
    setEchoMode(QLineEdit::Password);
    m_eye = new QPushButton(this);
    m_eye->setCursor(Qt::PointingHandCursor);
    m_eye->setCheckable(true);
    m_eye->setFixedSize(56, 56);
    // An auto-default button in a dialog could be clicked by Enter typed in the field.
    m_eye->setAutoDefault(false);
    m_eye->setStyleSheet(QStringLiteral(
        "QLineEdit QPushButton{border:none;border-width:0;image:url(:/icon/img/hide.png) 0 0 0 0 stretch "
        "stretch;background:transparent;padding-right:15px;}"
        "QLineEdit QPushButton:checked{ image:url(:/icon/img/display.png) 9 0 0 0 stretch stretch; }"));
    auto* row = new QHBoxLayout();
    // The stretch takes the free width and pushes the button to the right edge.
    row->addStretch();
    row->addWidget(m_eye);
    row->setContentsMargins(0, 0, 0, 0);
    setLayout(row);
    connect(m_eye, &QPushButton::toggled, this,
            [this](bool shown) { setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password); });
}
