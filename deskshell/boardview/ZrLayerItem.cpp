/*
 * Draws and drives a row of labels through an event filter instead of through label subclasses.
 * Each paint of a watched cell first copies the layer's state into m_look, and the Paint methods
 * draw from that copy alone, so a held board can still be painted from the last one. Presses go
 * from the filter to a method per cell, which changes the layer or its step, asks for a redraw and
 * emits UpdateAll where other rows may be affected. Clicks on the name pass through a timer so
 * that a double click can cancel the single one.
 */
#include "deskshell/boardview/ZrLayerItem.h"

#include <QColorDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <cstdint>

#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/model/ZrColor.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"
#include "deskshell/boardview/ZrGLWidget.h"
#include "deskshell/boardview/ZrLayerPaint.h"
#include "deskshell/shell/DeskShell.h"

namespace {

const char* const kEyeClosed = ":/icon/img/title_bar_img/eye_close.png";
const char* const kWorkMark = ":/icon/img/title_bar_img/work.png";
const char* const kSelectMark = ":/icon/img/tool_img/select_layer_work.png";

// A 0x00BBGGRR layer colour as a QColor and back.
QColor FromLayerColour(std::uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
// Red goes in the lowest byte, so QColor(255, 200, 79) becomes 0x004FC8FF. Alpha is dropped.
std::uint32_t ToLayerColour(const QColor& c) {
    return static_cast<std::uint32_t>(c.red()) | (static_cast<std::uint32_t>(c.green()) << 8) |
           (static_cast<std::uint32_t>(c.blue()) << 16);
}

// A width of 0 sets no fixed width, so the layout gives that cell whatever the fixed cells leave.
QLabel* NewCell(QWidget* parent, const char* name, int width) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setFixedHeight(20);
    if (width > 0) label->setFixedWidth(width);
    return label;
}

// Fills the cell and frames it black; only the first cell of the row draws
// its left edge, so neighbouring cells share one line.
void FillAndFrame(QPainter& p, const QRect& r, const QColor& fill, bool leftEdge) {
    // The painter works in the label's own coordinates, whose origin is the cell's corner, so
    // width and height are enough. In a 20 pixel cell the lines run at 0 and 19; a line at 20
    // would fall outside and be clipped.
    p.fillRect(r, fill);
    p.setPen(QPen(Qt::black, 1));
    const int right = r.width() - 1;
    const int bottom = r.height() - 1;
    p.drawLine(0, 0, right, 0);
    p.drawLine(right, 0, right, bottom);
    p.drawLine(0, bottom, right, bottom);
    if (leftEdge) p.drawLine(0, 0, 0, bottom);
}

void DrawCentred(QPainter& p, const QRect& r, const char* resource) {
    const QPixmap pix(QString::fromLatin1(resource));
    // A picture that fails to load leaves the cell with its fill and frame only.
    if (pix.isNull()) return;
    p.drawPixmap((r.width() - pix.width()) / 2, (r.height() - pix.height()) / 2, pix);
}

}  // namespace

ZrLayerItem::ZrLayerItem(QWidget* parent) : QWidget(parent) {
    setWindowTitle(QStringLiteral("ZrLayerItem"));
    resize(420, 20);
    setFixedHeight(20);
    auto* layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    label_num = NewCell(this, "label_num", 20);
    label_num->setAlignment(Qt::AlignCenter);
    label_left = NewCell(this, "label_left", 20);
    label_mid = NewCell(this, "label_mid", 20);
    label_right = NewCell(this, "label_right", 0);
    label_right->setIndent(10);
    // The order of this list is the order of the cells from left to right.
    for (QLabel* l : {label_num, label_left, label_mid, label_right}) {
        l->setStyleSheet(QStringLiteral("color: black;"));
        layout->addWidget(l);
    }
    // The number cell is not watched: it keeps the label's own painting, and presses on it do
    // nothing here.
    for (QLabel* l : {label_left, label_mid, label_right}) l->installEventFilter(this);
    m_typeColours = layerpaint::TypeColours();
    m_singleClick = new QTimer(this);
    m_singleClick->setSingleShot(true);
    m_singleClick->setInterval(kSingleClickMs);
    connect(m_singleClick, &QTimer::timeout, this, &ZrLayerItem::OnSingleClick);
    // Connected in the constructor, so the row's own slot runs before the slots others connect to
    // DBClick later.
    connect(this, &ZrLayerItem::DBClick, this, &ZrLayerItem::OnDBClick);
}

void ZrLayerItem::SetLayerref(ZrLayerref* ref) {
    if (!ref) {
        m_layerref = nullptr;
        m_layer = nullptr;
        return;
    }
    m_layerref = ref;
    m_layer = ref->GetLayer();
    // Reading the state at binding gives the row something to paint if the board becomes held
    // before its first paint.
    if (!BoardHeld()) TakeLook();
    label_right->setText(m_layer ? QString::fromWCharArray(m_layer->GetName()) : QString());
    label_right->setToolTip(m_layer ? QString::fromWCharArray(m_layer->GetOldName()) : QString());
    label_left->setToolTip(tr("Affected layer,all operations will affect the layer after opening"));
    label_mid->setToolTip(tr("  Switch current working layer"));
}

void ZrLayerItem::SetNumber(const int& n) { label_num->setText(QString::number(n)); }

QString ZrLayerItem::GetName() const { return label_right->text(); }

// Looked up at each call, because the current job and its work step can change while the row
// lives. Null when a link in the chain is missing, which callers must test.
ZrStep* ZrLayerItem::WorkStep() const {
    ZrWorkspace* ws = winMsg ? winMsg->workspace : nullptr;
    ZrJob* job = ws ? ws->GetCurJob() : nullptr;
    return job ? job->GetWorkStep() : nullptr;
}

void ZrLayerItem::WorldRedraw() const {
    if (winMsg && winMsg->workspace) winMsg->workspace->WorldRedraw();
}

void ZrLayerItem::ShownRedraw() const {
    if (winMsg && winMsg->workspace) winMsg->workspace->ViewRedraw();
}

// Without a window or workspace the board counts as not held.
bool ZrLayerItem::BoardHeld() const {
    return winMsg && winMsg->workspace && winMsg->workspace->GetBanMsg();
}

// Both name colours are worked out together, hovered or not, so that painting can pick one without
// going back to the layer.
void ZrLayerItem::TakeLook() {
    if (!m_layerref || !m_layer) return;
    m_look.work = m_layerref->IsWorkLayer();
    m_look.affect = m_layerref->IsAffectLayer();
    m_look.shown = m_layerref->IsShow();
    m_look.selected = m_layerref->GetIsSelect();
    m_look.snap = m_layerref->IsSnapLayer();
    m_look.layerColour = FromLayerColour(m_layer->GetColor());
    m_look.nameColour = layerpaint::RowColour(m_typeColours, *m_layer, 0.6, false, 0.9);
    m_look.hoveredNameColour = layerpaint::RowColour(m_typeColours, *m_layer, 0.6, true, 0.9);
}

// The filter runs before the label handles the event, and the base call returns false, so the
// label then draws its text on top of the painted cell. A QPainter on a widget needs that widget's
// paint event to be under way, so the Paint methods must be reached from here and not called
// directly.
bool ZrLayerItem::eventFilter(QObject* watched, QEvent* event) {
    if (!winMsg || !winMsg->ready || !m_layerref || !m_layer) return QWidget::eventFilter(watched, event);
    const QEvent::Type type = event->type();
    // Leaving here keeps presses and hover changes away from a layer that another thread may be
    // deleting.
    if (BoardHeld()) {
        if (type == QEvent::Paint) PaintCell(watched);
        return QWidget::eventFilter(watched, event);
    }
    if (type == QEvent::Paint) {
        TakeLook();
        PaintCell(watched);
    }
    // Qt delivers the second press of a double click as MouseButtonDblClick, so a fast double
    // click on the affect or show cell acts once.
    const bool press = type == QEvent::MouseButtonPress;
    if (watched == label_left && press) AffectCellPress(static_cast<QMouseEvent*>(event));
    if (watched == label_mid && press) ShowCellPress(static_cast<QMouseEvent*>(event));
    if (watched == label_right) NameCellEvent(event);
    return QWidget::eventFilter(watched, event);
}

void ZrLayerItem::PaintCell(QObject* cell) {
    if (cell == label_left) PaintAffectCell();
    if (cell == label_mid) PaintShowCell();
    if (cell == label_right) PaintNameCell();
}

void ZrLayerItem::PaintAffectCell() {
    QPainter p(label_left);
    const QRect r = label_left->rect();
    FillAndFrame(p, r, Qt::white, true);
    if (m_look.work) DrawCentred(p, r, kEyeClosed);
    // In a 20 by 20 cell this is an 8 by 8 square at (6, 6). It is filled after the eye picture
    // and therefore covers its middle, in white when the layer is not affected.
    const QRectF inner(r.width() * 0.3, r.height() * 0.3, r.width() * 0.4, r.height() * 0.4);
    p.fillRect(inner, m_look.affect ? Qt::red : Qt::white);
}

void ZrLayerItem::PaintShowCell() {
    QPainter p(label_mid);
    const QRect r = label_mid->rect();
    // A hidden layer gives a black cell with the closed eye, so its own colour is not seen until
    // it is shown. The work mark comes last and lies over either look.
    FillAndFrame(p, r, m_look.shown ? m_look.layerColour : QColor(Qt::black), false);
    if (!m_look.shown) DrawCentred(p, r, kEyeClosed);
    if (m_look.work) DrawCentred(p, r, kWorkMark);
}

void ZrLayerItem::PaintNameCell() {
    QPainter p(label_right);
    const QRect r = label_right->rect();
    FillAndFrame(p, r, m_nameHovered ? m_look.hoveredNameColour : m_look.nameColour, false);
    // For a row 20 high k is 6.66. With a name cell 360 wide the select mark starts at x 320 and y
    // 6, leaving room for the snap square, which starts near x 346.
    const double k = 0.333 * r.height();
    if (m_look.selected)
        p.drawPixmap(static_cast<int>(r.width() - 6 * k), static_cast<int>(k), QPixmap(QString::fromLatin1(kSelectMark)));
    if (m_look.snap) layerpaint::DrawSquareMark(p, r, 0.0);
}

void ZrLayerItem::AffectCellPress(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // The cell shows the change at its next repaint.
        m_layerref->SetAffect(!m_layerref->IsAffectLayer());
    } else if (event->button() == Qt::RightButton) {
        Q_EMIT RightClick(m_layerref, true);
    }
}

// A left press depends on the state: a hidden layer is shown, a shown one becomes the work layer
// when layerClickMode is not 0, and otherwise its colour dialog opens. winMsg is used unchecked
// because the filter has already tested it.
void ZrLayerItem::ShowCellPress(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        Q_EMIT RightClick(m_layerref, false);
        return;
    }
    if (event->button() != Qt::LeftButton) return;
    if (!m_layerref->IsShow()) {
        m_layerref->SetShow(true);
        ShownRedraw();
        Q_EMIT UpdateAll();
    } else if (winMsg->layerClickMode != 0) {
        // Only the work flag moves; what the board shows stays the same.
        if (ZrStep* step = WorkStep()) step->SetWorkLayerref(m_layerref, true);
        m_layerref->SetShow(true);
        Q_EMIT UpdateAll();
    } else {
        ChooseColour();
    }
}

ZrLayer* ZrLayerItem::AskLayerColour(QWidget* parent, ZrLayer* layer, const std::function<ZrLayer*()>& stillThere) {
    // Taken before the dialog opens, so the palette gets back the colour the choice started from.
    const std::uint32_t old = layer->GetColor();
    const QColor chosen = QColorDialog::getColor(FromLayerColour(old), parent, QString());
    // The old colour is given back to the palette only when a new one takes
    // its place: a cancelled choice leaves the layer owning its colour, so
    // no other layer is handed the same one later.
    if (!chosen.isValid()) return nullptr;
    // The layer may have been let go of while the dialog ran.
    if (stillThere() != layer) return nullptr;
    ZrColor::FreeColor(old);
    ZrColor::AppendColor(chosen.red(), chosen.green(), chosen.blue());
    layer->SetColor(ToLayerColour(chosen));
    return layer;
}

void ZrLayerItem::ChooseColour() {
    // The dialog runs its own event loop, in which the row may be bound to another layer or to
    // none. The lambda reads m_layer after the dialog closes, so such a change makes the choice
    // void.
    if (!AskLayerColour(this, m_layer, [this] { return m_layer; })) return;
    label_mid->update();
    WorldRedraw();
}

void ZrLayerItem::NameCellEvent(QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const Qt::MouseButton button = static_cast<QMouseEvent*>(event)->button();
        // The press only starts the 200 ms wait; OnSingleClick runs when it ends. If the system
        // accepts a slower double click, say 300 ms, the single click has already run and the
        // double click then sets the display itself.
        if (button == Qt::LeftButton) m_singleClick->start();
        if (button == Qt::RightButton) Q_EMIT RightClick(m_layerref, false);
        break;
    }
    case QEvent::MouseButtonDblClick:
        if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) break;
        m_singleClick->stop();
        Q_EMIT DBClick();
        break;
    case QEvent::Enter:
    case QEvent::Leave:
        // The flag must be set before the update, since the repaint picks the name colour by it.
        m_nameHovered = event->type() == QEvent::Enter;
        label_right->update();
        Q_EMIT UpdateAll();
        break;
    default:
        break;
    }
}

void ZrLayerItem::OnSingleClick() {
    // A click made just before the board was held waits for the next one.
    if (BoardHeld()) return;
    // This runs from the timer, after the filter's checks for the press, so the step and the
    // binding are tested again.
    ZrStep* step = WorkStep();
    if (!step || !m_layerref) return;
    // Must be read before the selection is cleared below, or the count would be 0 and the lighter
    // redraw would be chosen. An affected layer keeps its selection and so counts as having none
    // to clear.
    const bool hadSelection = !m_layerref->IsAffectLayer() && m_layerref->CountSelectedEntity() > 0;
    step->SetShowLayerref(m_layerref, !m_layerref->IsShow());
    if (!m_layerref->IsAffectLayer()) m_layerref->ClearEntitySelected();
    // Clearing a selection changes the layer's highlight pass.
    if (hadSelection)
        WorldRedraw();
    else
        ShownRedraw();
    Q_EMIT UpdateAll();
}

void ZrLayerItem::OnDBClick() {
    DeskShell* document = winMsg ? winMsg->mainWidget : nullptr;
    ZrGLWidget* view = document ? document->GetCurrentGLWidget() : nullptr;
    if (!view || !view->winMsg) return;
    // The row takes over the current view's window data first, so the hold check, the step and the
    // redraw below all concern the board in that view.
    winMsg = view->winMsg;
    if (BoardHeld()) return;
    ZrStep* step = WorkStep();
    if (!step || !m_layerref) return;
    step->ClearEntitySelected();
    // All layers go off before this one goes on; the other order would hide it too.
    step->SetAllLayerOff();
    step->SetShowLayerref(m_layerref, true);
    WorldRedraw();
    Q_EMIT UpdateAll();
}
