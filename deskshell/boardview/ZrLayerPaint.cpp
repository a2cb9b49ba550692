/*
 * Works out row colours and draws the square mark from the arguments alone, keeping no state
 * between calls. A caller fetches the type map once, passes it to RowColour for each layer, and
 * may call DrawSquareMark with its own painter, whose settings come back unchanged.
 */
#include "deskshell/boardview/ZrLayerPaint.h"

#include <QPainter>
#include <QRect>

#include "boardkit/model/ZrLayer.h"
#include "geometry/ZrMath.h"

namespace layerpaint {

// The map is returned by value, so a row can keep it and look colours up at each paint.
// LAYER_MIXED and LAYER_OTHER2 share one colour and cannot be told apart by it.
QMap<int, QColor> TypeColours() {
    return {{LAYER_SIGNAL, QColor(255, 200, 79)},      {LAYER_SOLDER_MASK, QColor(0, 163, 122)},
            {LAYER_SILK_SCREEN, QColor(255, 255, 255)}, {LAYER_DRILL, QColor(155, 180, 190)},
            {LAYER_ROUTING, QColor(150, 210, 210)},     {LAYER_ROUT, QColor(207, 207, 207)},
            {LAYER_SOLDER_PASTE, QColor(194, 194, 134)}, {LAYER_MIXED, QColor(176, 200, 220)},
            {LAYER_MASK, QColor(120, 145, 210)},        {LAYER_OTHER, QColor(255, 255, 200)},
            {LAYER_OTHER2, QColor(176, 200, 220)}};
}

QColor RowColour(const QMap<int, QColor>& colours, const ZrLayer& layer, double negativeFactor, bool hovered,
                 double hoverFactor) {
    const QColor base = colours.value(layer.GetLayerType(), QColor(255, 255, 255));
    double factor = 1.0;
    // Negative layers of other types keep their full colour.
    if (layer.IsNegtive() && layer.GetLayerType() == LAYER_SIGNAL) factor *= negativeFactor;
    // The factors are applied one after the other to each component, as
    // doubles, and the result is truncated once.
    auto scale = [&](int v) {
        // For a negative signal layer with factors 0.6 and 0.9, green 200 gives 120, or 108 when
        // hovered; blue 79 gives 47.4, cut to 47, or 42.66, cut to 42.
        double x = v * factor;
        if (hovered) x *= hoverFactor;
        return static_cast<int>(x);
    };
    return QColor(scale(base.red()), scale(base.green()), scale(base.blue()));
}

void DrawSquareMark(QPainter& painter, const QRect& cell, double rightGap) {
    const double k = 0.333 * cell.height();
    const double right = cell.x() + cell.width() - k - rightGap;
    const double bottom = cell.y() + cell.height() - k;
    // For a cell 360 by 20 at the origin with no gap, k is 6.66 and the square starts at (346.68,
    // 6.68); its centre, 350.01 and 10.01, is rounded to 350 and 10 for the cross.
    const QRectF square(right - k, bottom - k, k, k);
    painter.save();
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::white);
    painter.drawRect(square);
    const double cx = (square.left() + square.right()) / 2;
    const double cy = (square.top() + square.bottom()) / 2;
    const int x = ZrMath::Round(cx);
    const int y = ZrMath::Round(cy);
    painter.drawLine(QPointF(x, square.top()), QPointF(x, square.bottom()));
    painter.drawLine(QPointF(square.left(), y), QPointF(square.right(), y));
    painter.restore();
}

}  // namespace layerpaint
