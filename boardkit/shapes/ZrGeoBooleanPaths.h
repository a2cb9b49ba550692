#pragma once

// The bridge between surfaces and the integer polygon library behind
// ZrGeoBoolean.h. Its users link the polygon library themselves (BoardKit
// links it privately).

#include <cstddef>
#include <vector>

#include "boardkit/shapes/ZrGeoLoop.h"
#include "polyclipping/clipper.hpp"

class ZrGeoSurface;

// Integer units per millimetre: one unit is 25.4e-6 mm.
constexpr double kClipperUnitsPerMm = 1000000.0 / 25.4;
// Chord tolerance at which loops are flattened, in millimetres.
constexpr double kClipperChordTol = 0.00254;
// Distance at which result contours are cleaned, in units.
constexpr double kClipperCleanDistance = 1.415;
// Offset settings: the miter limit as a multiple of the distance, the arc
// tolerance in units.
constexpr double kClipperMiterLimit = 78740;
constexpr double kClipperArcTolerance = 9843;
// Contours narrower than this in x or in y give no loop, in millimetres.
constexpr double kClipperMinLoopSize = 0.00635;

// Millimetres to units, rounded half away from zero. False, with units left
// alone, when the value does not fit a 32-bit integer or is not a number.
bool MmToClipperUnits(double mm, ClipperLib::cInt& units);
inline double ClipperUnitsToMm(ClipperLib::cInt units) {
    return static_cast<double>(units) * 25.4 / 1000000.0;
}

// Collects the flattened points of one loop as an integer path.
class LoopPathCallBack : public LoopToBufferCallback {
public:
    void AppendPoint(AcGePoint2d p) override;

    ClipperLib::Path& GetPath() { return m_path; }
    // False once a point did not fit the integer range; such points are left
    // out of the path.
    bool IsInRange() const { return m_bInRange; }

private:
    ClipperLib::Path m_path;
    bool m_bInRange = true;
};

// Appends one path per loop of the surface, the outline's to outlines, every
// hole's to holes; each path runs counter-clockwise (a path of negative area
// is reversed). A surface without loops adds nothing. Returns false and
// appends nothing when a coordinate lies outside the integer range.
bool Surface2Paths(ZrGeoSurface* surface, ClipperLib::Paths& outlines, ClipperLib::Paths& holes);
// The same with arcs flattened to the given chord tolerance (in mm).
bool Surface2Paths(ZrGeoSurface* surface, ClipperLib::Paths& outlines, ClipperLib::Paths& holes,
                   double chordTolerance);

// A new loop with one straight vertex per path point, or null for fewer than
// three points or a box narrower than 0.00635 mm in x or in y.
ZrGeoLoop* PathToLoop(const ClipperLib::Path& path);

// Appends one new surface per outer contour of the tree (islands in holes
// included), in the tree's order: the cleaned contour as outline and each
// cleaned hole that still gives a loop. A contour whose outline does not give
// a loop yields no surface at all, its holes included. The caller owns the
// surfaces.
void PolyTree2Surface(const ClipperLib::PolyTree& tree, std::vector<ZrGeoSurface*>& out);

// The region a surface brings to a boolean pass: its outline minus its holes
// (one pass, or the outline itself when it is strictly convex and has no
// hole), as SurfaceIntersection takes it. False, with out left alone, when a
// coordinate lies outside the integer range.
bool SurfaceRegionPaths(ZrGeoSurface* surface, ClipperLib::Paths& out);

// Appends the surfaces PolyTree2Surface makes of the common part of a and b,
// both read with the positive fill rule, in one pass; the caller owns them.
void RegionIntersection(const ClipperLib::Paths& a, const ClipperLib::Paths& b, std::vector<ZrGeoSurface*>& out);

// One node of a boolean expression evaluated with the polygon library, one
// library pass per node, with the positive fill rule for both operands:
// since every input path runs counter-clockwise, overlapping paths add up
// rather than cancel.
//
// A leaf combines its subject paths with its clip paths. An inner node first
// evaluates its subject children and its clip children, then combines their
// results. A root node is an inner node that can deliver into a polygon tree.
// A leaf of one strictly convex path (every turn to the left, winding once)
// and no clip paths takes that path as its result without a library pass:
// the pass would return the same vertices in the same turning order, and a
// parent's pass builds its edges from the cycle of vertices, not from where
// a path starts.
//
// A node owns its operand vectors and its result, not its child nodes:
// whoever builds a tree deletes every node. A child may be listed under
// several parents; it is evaluated once, and its result is freed as soon as
// every parent listing it has used it.
class BooleanOperationNode {
public:
    enum Kind : int {
        kLeaf = 0,
        kInner = 1,
        kRoot = 2,
    };

    BooleanOperationNode(ClipperLib::ClipType operation, int kind);
    virtual ~BooleanOperationNode();
    BooleanOperationNode(const BooleanOperationNode&) = delete;
    BooleanOperationNode& operator=(const BooleanOperationNode&) = delete;

    ClipperLib::ClipType GetOperation() const { return m_operation; }
    int GetKind() const { return m_kind; }

    // The operands of a leaf.
    ClipperLib::Paths& SubjectPaths() { return *m_subject.paths; }
    ClipperLib::Paths& ClipPaths() { return *m_clip.paths; }
    // The operands of an inner or root node.
    void AddSubject(BooleanOperationNode* child);
    void AddClip(BooleanOperationNode* child);

    // Evaluates the node into its result, or, for a root node given a tree,
    // into that tree. Later calls change nothing.
    void Execute(ClipperLib::PolyTree* tree = nullptr);
    const ClipperLib::Paths& GetResult() const { return m_result; }

private:
    using Children = std::vector<BooleanOperationNode*>;
    union Operand {
        ClipperLib::Paths* paths;
        Children* nodes;
    };

    void AddChildren(ClipperLib::Clipper& clipper, Children& children, ClipperLib::PolyType type);
    // Called by a parent once it has used the result.
    void Used();

    ClipperLib::ClipType m_operation;
    int m_kind;
    Operand m_subject;
    Operand m_clip;
    ClipperLib::Paths m_result;
    std::size_t m_nParents = 0;
    bool m_bDone = false;
};
