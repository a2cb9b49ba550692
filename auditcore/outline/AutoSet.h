#pragma once

#include "boardkit/shapes/BoundBox.h"
#include "geometry/AcGePoint2d.h"

class ZrLayerref;
class ZrStep;
class ZrSymbol;

// Builds a delivery panel (a set) from one board on the set layer: copies of
// the board outline in a grid of columns and rows, alternate columns and rows
// optionally turned by 180 degrees or mirrored, the craft sides (rails)
// around the grid with rounded outer corners, and location holes and mark
// pads on every rail long enough to carry them. Reports the size of one
// board and of the whole set. Lengths are millimetres.
//
// The caller sets the members, clears the set layer when it wants a fresh
// set, and calls StartSet. Nothing is owned: every entity and symbol made is
// handed to the set layer.
class AutoSet {
public:
    static AutoSet* Create() { return new AutoSet(); }
    void Release() { delete this; }

    AutoSet() = default;
    AutoSet(const AutoSet&) = default;
    AutoSet& operator=(const AutoSet&) = default;
    ~AutoSet() = default;

    // Appends the set to `setLayer` and fills `boardBox`, `setWidth` and
    // `setHeight`. Nothing happens without a set layer.
    void StartSet();

    ZrStep* step = nullptr;
    // The layer that holds the board outline; null: the step profile.
    ZrLayerref* outlineLayer = nullptr;
    ZrLayerref* setLayer = nullptr;
    // The box of one board's outline centre line.
    BoundBox boardBox;
    // 0 plain copies, 1 turn alternate columns/rows, 2 mirror them.
    int mode = 0;
    bool rotateX = true;
    bool rotateY = true;
    // Selects the even indices (0, 2, ...) instead of the odd ones.
    bool rotateFirst = false;
    bool mirrorX = true;
    bool mirrorY = true;
    bool mirrorFirst = false;
    // Widths of the craft sides; 0: no side.
    double craftLeft = 0.0;
    double craftRight = 0.0;
    double craftTop = 0.0;
    double craftBottom = 0.0;
    // Spacing between neighbouring boards; negative overlaps them.
    double gapX = 0.0;
    double gapY = 0.0;
    int countX = 1;
    int countY = 1;
    double setWidth = 0.0;
    double setHeight = 0.0;
    // Count the gap between the boards and each present craft side in the
    // set size.
    int addCraftGapX = 1;
    int addCraftGapY = 1;
    // Gap between the boards and the craft sides.
    double craftGapX = 0.0;
    double craftGapY = 0.0;
    // Put location holes and mark pads on the craft sides.
    bool markPoint = true;
    // Diameter of a location-hole circle and of a mark pad.
    double locationSize = 2.0;
    double markSize = 1.0;

private:
    // Twice the most frequent half width of the strokes of the outline's
    // largest net; 0.1524 without nets.
    double GetLineWidth();
    // The rectangle p1..p4 (counter-clockwise from the lower left) as four
    // lines, with quarter arcs of radius 1 at the outer corners of the side
    // `code` when rounded (1 bottom, 2 right, 3 top, 4 left, 5 whole outer
    // frame, -1 inner frame).
    void AddConnectTab(ZrLayerref* layer, ZrSymbol* lineSymbol, AcGePoint2d p1, AcGePoint2d p2, AcGePoint2d p3,
                       AcGePoint2d p4, bool rounded, int code);
    // Two location holes and two mark pads along a rail given as outer and
    // inner corner at the low end (p1, p2), inner and outer corner at the
    // high end (p3, p4).
    void AddMarkPoint(ZrLayerref* layer, ZrSymbol* lineSymbol, AcGePoint2d p1, AcGePoint2d p2, AcGePoint2d p3,
                      AcGePoint2d p4);
};
