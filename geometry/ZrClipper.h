#pragma once

#include <vector>

class ZrShape;

// Boolean operation kinds; the values are the polygon library's clip types.
enum ZrClipType : int {
    kClipIntersection = 0,
    kClipUnion = 1,
    kClipDifference = 2,
    kClipXor = 3,
};

// Combines shapes by a sequence of boolean operations and returns new shapes
// whose loops again hold line segments and true arcs.
//
// Shape 0 is the first subject; operation i combines the running result with
// shape i + 1. Consecutive equal operations run as one pass of the polygon
// library, in which their shapes act as their union: for union and
// difference this equals applying them one by one, two intersections with B
// and C give A intersected with (B united with C).
//
// Coordinates are millimetres; inside, they are integers of 0.000254 mm, so a
// shape must lie within about 545 m of the origin. Arcs are flattened with a
// chord tolerance of 0.00254 mm and recognised again afterwards from the tags
// of their points.
class ZrClipper {
public:
    ZrClipper() {}
    // The shapes belong to the caller; the list only refers to them.
    void SetShapeList(const std::vector<ZrShape*>& shapes) { m_shapes = shapes; }
    void GetShapeList(std::vector<ZrShape*>& shapes) const { shapes = m_shapes; }

    // Appends the result shapes to out (cleared first); the caller owns them.
    // Nothing is computed and out stays empty when the shape count is not the
    // operation count plus one, when an operation is none of the four kinds
    // or when a coordinate lies outside the integer range; with no shapes
    // listed, out is not touched at all. One shape and
    // no operation gives a copy of that shape.
    //
    // A loop made of a single arc is taken as the whole circle of that arc,
    // and the arc object itself is turned into that full circle (the input
    // shapes are written to).
    void Execute(const std::vector<ZrClipType>& ops, std::vector<ZrShape*>& out) const;

private:
    std::vector<ZrShape*> m_shapes;
};
