/*
 * Wraps a QMessageBox and holds it at a fixed size through an event filter. The constructor builds
 * the inner box and installs this object as its filter; text, buttons and size are set next, and
 * exec or show puts the box on screen. From then on a resize is answered with the stored size and
 * a hide is passed on as BeClosed.
 */
#include "deskshell/shell/ZrMessageBox.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "deskshell/shell/ZrDpi.h"

namespace {

// The box's size before setBoxWidth and setBoxHeight, in unscaled pixels.
constexpr int kDefaultBoxWidth = 350;
constexpr int kDefaultBoxHeight = 150;

}  // namespace

ZrMessageBox::ZrMessageBox(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ZrMessageBox"));
    setWindowTitle(QStringLiteral("ZrMessageBox"));
    resize(505, 249);
    m_verticalLayout = new QVBoxLayout(this);
    m_verticalLayout->setObjectName(QStringLiteral("verticalLayout_2"));
    m_verticalLayout->setSpacing(0);
    m_verticalLayout->setContentsMargins(0, 0, 0, 0);
    m_horizontalLayout = new QHBoxLayout();
    m_horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    m_horizontalLayout->setSpacing(6);
    m_verticalLayout->addLayout(m_horizontalLayout);

    m_box = new QMessageBox(this);
    m_horizontalLayout->addWidget(m_box);
    m_box->setWindowTitle(tr("Info"));
    m_box->installEventFilter(this);
    // The stored sizes are already scaled, so the event filter can apply them as they are.
    m_boxWidth = ZrScaled(kDefaultBoxWidth);
    m_boxHeight = ZrScaled(kDefaultBoxHeight);
}

ZrMessageBox::~ZrMessageBox() = default;

QPushButton* ZrMessageBox::addButton(QMessageBox::StandardButton button)
{
    return m_box->addButton(button);
}

void ZrMessageBox::setText(const QString& text)
{
    m_box->setText(QStringLiteral("\r\n") + text);
}

void ZrMessageBox::setBoxWidth(const int& width)
{
    m_boxWidth = ZrScaled(width);
}

void ZrMessageBox::setBoxHeight(const int& height)
{
    m_boxHeight = ZrScaled(height);
}

bool ZrMessageBox::eventFilter(QObject* watched, QEvent* event)
{
    // setFixedSize may itself cause another Resize; the chain ends there because the box then
    // already has that size.
    if (event->type() == QEvent::Resize) {
        // Overrides the size the message box computes for itself whenever
        // it lays out its text and buttons.
        m_box->setFixedSize(m_boxWidth, m_boxHeight);
        // Returning false lets the box process the event too, so its own layout still runs.
        return false;
    }
    if (event->type() == QEvent::Hide) {
        Q_EMIT BeClosed();
        return false;
    }
    return QDialog::eventFilter(watched, event);
}

int ZrMessageBox::exec()
{
    return m_box->exec();
}

void ZrMessageBox::show()
{
    m_box->show();
}

void ZrMessageBox::close()
{
    // The hide that follows emits BeClosed; closing a box that is not visible emits nothing.
    m_box->close();
}
