#pragma once

#include <cstdint>

#include "boardkit/model/ZrSymbol.h"

class ZrSymbolDiy;

// Kinds that the custom symbols of the ODB++ standard shapes report.
enum OdbShapeKind : std::int32_t {
    ODB_SHAPE_ROUND_RECT = 6,
    ODB_SHAPE_DIAMOND = 7,
    ODB_SHAPE_OCTAGON = 8,
    ODB_SHAPE_DONUT_R = 9,
    ODB_SHAPE_DONUT_S = 10,
    ODB_SHAPE_DONUT_SR = 11,
    ODB_SHAPE_HEX_L = 12,
    ODB_SHAPE_HEX_S = 13,
    ODB_SHAPE_BUTTERFLY_R = 14,
    ODB_SHAPE_BUTTERFLY_S = 15,
    ODB_SHAPE_TRIANGLE = 16,
    ODB_SHAPE_HALF_OVAL = 17,
    ODB_SHAPE_THERMAL_R = 18,
    ODB_SHAPE_THERMAL_S = 19,
    ODB_SHAPE_SQUARE_THERMAL = 20,
    ODB_SHAPE_SQUARE_THERMAL_OPEN = 21,
    ODB_SHAPE_SQUARE_ROUND_THERMAL = 22,
    ODB_SHAPE_NULL = 23,
    // 24 is the stored type of a plain custom symbol.
    ODB_SHAPE_DONUT_RC = 25,
};

// Builders of the ODB++ standard shapes that the model has no kind for. Each
// returns a new custom symbol (owned by the caller) holding the shape as
// surfaces in the symbol's frame: centred on the origin, unrotated, lengths
// in millimetres, angles in radians. A surface's first loop is its outline,
// later loops are holes.
//
// Parameters that leave no sound outline never produce a vertex that is not
// a number: a corner or chamfer larger than half the shorter side is cut to
// that half; a donut whose hole is at least as large as its outline, or a
// thermal whose gaps or hole swallow the ring, has no surface for that part;
// a thermal without spokes is a plain ring; a hole of size 0 is left out.
// Spoke counts above kMaxThermalSpokes give an empty symbol.

constexpr int kMaxThermalSpokes = 1000;

// Corners: k = 0 selects all four, otherwise each decimal digit of k selects
// one (1 top right, 2 top left, 3 bottom left, 4 bottom right).
ZrSymbolDiy* CreateSymbolRoundRect(double w, double h, double r, bool rounded, int k);
ZrSymbolDiy* CreateSymbolDiamond(double w, double h);
ZrSymbolDiy* CreateSymbolOctagon(double w, double h, double c);
ZrSymbolDiy* CreateSymbolDonutR(double outer, double inner);
ZrSymbolDiy* CreateSymbolDonutS(double outer, double inner);
ZrSymbolDiy* CreateSymbolDonutSR(double outer, double inner);
// A rectangle donut: outer width and height, line width (the ring between
// the outline and the hole), and the outline's corner radius (0: square
// corners); the hole's corners are rounded by what is left of the radius
// inside the line. No surface when the line fills the rectangle's hole
// entirely or the outer size is not positive.
ZrSymbolDiy* CreateSymbolDonutRC(double w, double h, double line, double radius);
ZrSymbolDiy* CreateSymbolHexL(double w, double h, double c);
ZrSymbolDiy* CreateSymbolHexS(double w, double h, double c);
ZrSymbolDiy* CreateSymbolButterflyR(double s);
ZrSymbolDiy* CreateSymbolButterflyS(double s);
ZrSymbolDiy* CreateSymbolTriangle(double w, double h);
ZrSymbolDiy* CreateSymbolHalfOval(double w, double h);
ZrSymbolDiy* CreateSymbolThermalR(double outer, double inner, double angle, int spokes, double gap);
ZrSymbolDiy* CreateSymbolThermalS(double outer, double inner, double angle, int spokes, double gap);
ZrSymbolDiy* CreateSymbolSquareThermal(double outer, double inner, double angle, int spokes, double gap);
ZrSymbolDiy* CreateSymbolSquareThermalOpen(double outer, double inner, double angle, int spokes, double gap);
ZrSymbolDiy* CreateSymbolSquareRoundThermal(double outer, double inner, double angle, int spokes, double gap);
// The empty symbol "null": no surfaces, kind 23.
ZrSymbolDiy* CreateSymbolNull();
