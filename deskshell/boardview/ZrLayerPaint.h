#pragma once

#include <QColor>
#include <QMap>

class QPainter;
class QRect;
class ZrLayer;

// Painting shared by the rows that stand for layers (the layer panel's rows
// and the layer editor's rows): the background colour of each layer type and
// the small square mark with a cross drawn at a row's right end.
namespace layerpaint {

// The background colour of each layer type (the numbers of LayerType).
QMap<int, QColor> TypeColours();

// The type colour of the layer, each of red, green and blue multiplied by
// `negativeFactor` for a negative signal layer and then by `hoverFactor`
// when the row is hovered; values truncated. White for an unknown type.
QColor RowColour(const QMap<int, QColor>& colours, const ZrLayer& layer, double negativeFactor, bool hovered,
                 double hoverFactor);

// A white square of side k = 0.333 x the cell's height with a black 1-pixel
// frame, its right side k + `rightGap` pixels left of the cell's right edge
// and its bottom side k above its bottom edge, crossed by a vertical and a
// horizontal line through its centre (taken to whole pixels, halves away
// from zero).
void DrawSquareMark(QPainter& painter, const QRect& cell, double rightGap);

}  // namespace layerpaint
