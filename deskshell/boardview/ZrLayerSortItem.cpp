/*
 * Draws one row of the layer editor by filtering the events of its own label: the filter paints
 * the background and the mark, then hands the event on so that the label draws its text over them.
 * Presses and hovering leave as signals. Until SetLayer() binds a layer, the filter only passes
 * events through.
 */
#include "deskshell/boardview/ZrLayerSortItem.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "boardkit/model/ZrLayer.h"
#include "deskshell/boardview/ZrLayerPaint.h"

ZrLayerSortItem::ZrLayerSortItem(QWidget* parent) : QWidget(parent) {
    setWindowTitle(QStringLiteral("ZrLayerSortItem"));
    resize(389, 18);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 2, 0, 0);
    label = new QLabel(QStringLiteral("TextLabel"), this);
    label->setObjectName(QStringLiteral("label"));
    label->setIndent(10);
    layout->addWidget(label);
    m_typeColours = layerpaint::TypeColours();
    label->installEventFilter(this);
}

void ZrLayerSortItem::SetLayer(ZrLayer* layer) {
    m_layer = layer;
    label->setText(layer ? QString::fromWCharArray(layer->GetName()) : QString());
}

bool ZrLayerSortItem::eventFilter(QObject* watched, QEvent* event) {
    if (watched != label || !m_layer) return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Paint:
        PaintLabel();
        break;
    case QEvent::MouseButtonPress:
        Q_EMIT ClickLayer(m_layer);
        break;
    case QEvent::Enter:
    case QEvent::Leave:
        m_hovered = event->type() == QEvent::Enter;
        Q_EMIT UpdateAll();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// Runs inside the label's paint event, and its painter ends on return, before the label starts its
// own painting. The layer is dereferenced without a test because eventFilter() has already turned
// a null one away.
void ZrLayerSortItem::PaintLabel() {
    QPainter p(label);
    const QRect r = label->rect();
    p.fillRect(r, layerpaint::RowColour(m_typeColours, *m_layer, 0.8, m_hovered, 0.8));
    if (m_selected) layerpaint::DrawSquareMark(p, r, 5.0);
}
