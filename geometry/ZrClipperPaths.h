#pragma once

// The bridge between shapes and the integer polygon library, used inside
// ZrClipper::Execute and by the engine's tests. Not part of the library's
// interface.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "geometry/ZrClipper.h"
#include "geometry/ZrSampleCallback.h"
#include "polyclipping/clipper.hpp"

class ZrCompositeCurve2d;

namespace ZrClipperPaths {

// Integer units per millimetre: one unit is 0.000254 mm.
constexpr double kUnitsPerMm = 3937.007874015748;
// Chord tolerance at which arcs are flattened, in millimetres.
constexpr double kChordTol = 0.00254;
// The largest integer coordinate: the 32-bit range.
constexpr double kMaxUnits = 2147483647.0;

// Millimetres to units, rounded half away from zero. Values beyond the range
// are clamped; Execute rejects such shapes before converting them.
ClipperLib::cInt ToUnits(double mm);
inline double ToMm(ClipperLib::cInt units) {
    return static_cast<double>(units) / kUnitsPerMm;
}
// Whether v millimetres converts without clamping (false for NaN).
inline bool InUnitRange(double mm) {
    return mm * kUnitsPerMm <= kMaxUnits && mm * kUnitsPerMm >= -kMaxUnits;
}

// The tag of a point sampled from an arc: the arc's key (unique per arc
// within one Execute call, counted from 1) and the largest coordinate step
// between consecutive sample points of that arc, in units. Key 0 is no arc:
// a corner, or a point the polygon library made at a crossing.
struct ArcTag {
    std::int64_t key = 0;
    std::int64_t step = 0;
};

// The polygon library returns input vertices unchanged and makes new points
// only at crossings, so the tags travel beside the paths, keyed by a point's
// integer coordinates. When two arcs own the same integer point, the first
// entry wins: the other arc then ends one sample early, which costs one
// short segment.
//
// Open addressing with linear probing: one flat array, looked up once per
// result point.
class ArcTagTable {
public:
    ArcTagTable() : m_slots(16) {}
    // Keeps the tag already stored for p, if any.
    void Add(const ClipperLib::IntPoint& p, const ArcTag& tag);
    // The tag of p; key 0 when p carries none.
    ArcTag Find(const ClipperLib::IntPoint& p) const;
    std::size_t Size() const { return m_size; }

private:
    struct Slot {
        std::uint64_t point = 0;
        ArcTag tag;  // key 0: the slot is free
    };
    static std::uint64_t PointKey(const ClipperLib::IntPoint& p) {
        return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(p.X)) << 32) | static_cast<std::uint32_t>(p.Y);
    }
    std::size_t Home(std::uint64_t point) const;
    void Grow();

    std::vector<Slot> m_slots;  // a power of two long, at most half full
    std::size_t m_size = 0;
};

// Receives the sample points of one arc and appends them to a path, keeping
// the running shoelace sum of the loop and the arc's largest step.
class ClipperArcSample : public ZrSampleXY {
public:
    // emitFirst: the arc's first point is appended too; otherwise it is the
    // previous curve's end, already in the path.
    ClipperArcSample(ClipperLib::Path& path, bool emitFirst, double lastX, double lastY, double area)
        : m_lastX(lastX), m_lastY(lastY), m_area(area), m_emitFirst(emitFirst), m_path(path) {}
    void OnSample(const double& x, const double& y) override;

    double LastX() const { return m_lastX; }
    double LastY() const { return m_lastY; }
    double Area() const { return m_area; }
    std::int64_t Step() const { return m_step; }

private:
    bool m_started = false;
    double m_lastX;
    double m_lastY;
    double m_area;
    std::int64_t m_step = 0;
    bool m_emitFirst;
    ClipperLib::Path& m_path;
};

// Numbers the arcs of one Execute call and collects their points' tags.
struct TagContext {
    ArcTagTable table;
    std::int64_t lastKey = 0;
};

// Flattens a loop into an integer path: outer loops leave counter-clockwise,
// holes clockwise. A loop of a single arc is turned into that arc's full
// circle in place; a single curve of another kind gives an empty path.
void LoopToClipperPath(const ZrCompositeCurve2d& loop, bool outer, TagContext& ctx, ClipperLib::Path& path);
// Every non-empty loop of the shape, the outer one first.
void ShapeToClipperPaths(const ZrShape& shape, TagContext& ctx, ClipperLib::Paths& paths);
// Rebuilds a loop from an integer path: each run of points of one arc
// becomes one arc. Null for an empty path.
ZrCompositeCurve2d* ClipperPathToLoop(const ClipperLib::Path& path, const ArcTagTable& table);
// One shape per outer contour with its holes; islands inside holes follow
// as shapes of their own.
void PolyNodeToShapes(const ClipperLib::PolyNode& node, const ArcTagTable& table, std::vector<ZrShape*>& out);

// Test hook: called once per pass of the polygon library with the operation
// and the numbers of subject and clip paths. Null (the default) for none.
using PassHook = void (*)(ZrClipType op, std::size_t subjectPaths, std::size_t clipPaths);
void SetPassHook(PassHook hook);
PassHook GetPassHook();

}  // namespace ZrClipperPaths
