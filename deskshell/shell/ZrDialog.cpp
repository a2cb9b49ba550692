/*
 * Scales a dialog once by the DPI factor and lets the user drag it by the widgets it watches.
 * eventFilter follows the left button through press, move and release, and moves the window while
 * a drag is armed. RecordDragOffset does the arming, called by the filter for a press in the top
 * band and by mousePressEvent for a press that reaches the dialog itself.
 */
#include "deskshell/shell/ZrDialog.h"

#include <QEvent>
#include <QIcon>
#include <QMouseEvent>

#include "deskshell/shell/ZrDpi.h"

namespace {

// Height of the band below the frame's top edge, in pixels, where a press
// on a watched widget starts a drag (both limits included).
constexpr int kDragBandHeight = 34;

}  // namespace

ZrDialog::ZrDialog(QWidget* parent, Qt::WindowFlags flags) : QDialog(parent, flags)
{
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
    setWindowIcon(QIcon(QStringLiteral(":/icon/img/tool_img/corvane_icon.png")));
}

ZrDialog::~ZrDialog() = default;

void ZrDialog::show()
{
    if (m_firstShow) {
        m_firstShow = false;
        const QRect designed = geometry();
        const double factor = ZrDpiFactor();
        // The products are cut to whole pixels: a width of 401 at factor 1.25 gives 501.
        resize(static_cast<int>(designed.width() * factor), static_cast<int>(designed.height() * factor));
    } else {
        // Moving to the current position marks the dialog as explicitly placed, so QDialog does
        // not centre it on its parent again.
        move(pos());
    }
    QWidget::show();
}

bool ZrDialog::InDragBand(const QPoint& globalPos) const
{
    const QRect frame = frameGeometry();
    return globalPos.x() >= frame.x() && globalPos.x() <= frame.x() + frame.width() &&
           globalPos.y() >= frame.y() && globalPos.y() <= frame.y() + kDragBandHeight;
}

void ZrDialog::RecordDragOffset(const QPoint& globalPos)
{
    // move() places the frame, so the offset is measured from the frame too: a frame at (500, 300)
    // pressed at (510, 310) gives (10, 10), and a cursor at (530, 320) then puts it at (520, 310).
    const QPoint topLeft = frameGeometry().topLeft();
    m_dragOffsetX = globalPos.x() - topLeft.x();
    m_dragOffsetY = globalPos.y() - topLeft.y();
    m_dragArmed = true;
}

bool ZrDialog::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton) break;
        m_leftButtonDown = true;
        m_dragArmed = false;
        if (InDragBand(mouse->globalPos())) RecordDragOffset(mouse->globalPos());
        break;
    }
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            m_leftButtonDown = false;
            m_dragArmed = false;
        }
        break;
    case QEvent::MouseMove:
        if (m_leftButtonDown && m_dragArmed) {
            const QPoint global = static_cast<QMouseEvent*>(event)->globalPos();
            move(global.x() - m_dragOffsetX, global.y() - m_dragOffsetY);
        }
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

void ZrDialog::mousePressEvent(QMouseEvent* event)
{
    // This arms a drag without testing the band but leaves m_leftButtonDown alone, so a move
    // follows only when the filter has seen the press as well.
    if (event->button() == Qt::LeftButton) {
        RecordDragOffset(event->globalPos());
        return;
    }
    QWidget::mousePressEvent(event);
}
