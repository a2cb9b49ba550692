#include "boardkit/shapes/ZrGeoBoolean.h"

#include <cmath>
#include <cstdint>
#include <memory>

#include "boardkit/shapes/ZrGeoBooleanPaths.h"
#include "boardkit/shapes/ZrGeoSurface.h"

using namespace ClipperLib;

bool MmToClipperUnits(double mm, cInt& units) {
    const double v = std::round(mm * kClipperUnitsPerMm);
    // Written so that NaN fails too.
    if (!(v >= static_cast<double>(INT32_MIN) && v <= static_cast<double>(INT32_MAX))) return false;
    units = static_cast<cInt>(v);
    return true;
}

void LoopPathCallBack::AppendPoint(AcGePoint2d p) {
    IntPoint q;
    if (MmToClipperUnits(p.x, q.X) && MmToClipperUnits(p.y, q.Y))
        m_path.push_back(q);
    else
        m_bInRange = false;
}

bool Surface2Paths(ZrGeoSurface* surface, Paths& outlines, Paths& holes) {
    return Surface2Paths(surface, outlines, holes, kClipperChordTol);
}

bool Surface2Paths(ZrGeoSurface* surface, Paths& outlines, Paths& holes, double chordTolerance) {
    Paths paths;
    for (ZrGeoLoop* loop = surface->GetOutline(); loop; loop = surface->GetNextLoop(loop)) {
        LoopPathCallBack callback;
        loop->CallBuffer(chordTolerance, callback);
        if (!callback.IsInRange()) return false;
        if (Area(callback.GetPath()) < 0) ReversePath(callback.GetPath());
        paths.push_back(std::move(callback.GetPath()));
    }
    for (std::size_t i = 0; i < paths.size(); ++i) (i == 0 ? outlines : holes).push_back(std::move(paths[i]));
    return true;
}

ZrGeoLoop* PathToLoop(const Path& path) {
    if (path.size() < 3) return nullptr;
    std::vector<AcGePoint2d> points;
    points.reserve(path.size());
    BoundBox box;
    for (const IntPoint& q : path) {
        points.emplace_back(ClipperUnitsToMm(q.X), ClipperUnitsToMm(q.Y));
        box.Combine(points.back().x, points.back().y);
    }
    if (box.Width() < kClipperMinLoopSize || box.Height() < kClipperMinLoopSize) return nullptr;
    ZrGeoLoop* loop = ZrGeoLoop::Create();
    for (const AcGePoint2d& p : points) loop->AppendVertex(p);
    loop->SetDirty(true);
    return loop;
}

void PolyTree2Surface(const PolyTree& tree, std::vector<ZrGeoSurface*>& out) {
    Path cleaned;
    for (const PolyNode* node = tree.GetFirst(); node; node = node->GetNext()) {
        if (node->IsHole()) continue;
        CleanPolygon(node->Contour, cleaned, kClipperCleanDistance);
        if (cleaned.empty()) continue;
        // A surface whose outline is gone would turn its first hole into an
        // outline, making copper out of a cut-out: it is dropped whole.
        ZrGeoLoop* outline = PathToLoop(cleaned);
        if (!outline) continue;
        ZrGeoSurface* surface = ZrGeoSurface::Create();
        surface->AppendLoop(outline);
        for (const PolyNode* child : node->Childs) {
            CleanPolygon(child->Contour, cleaned, kClipperCleanDistance);
            if (cleaned.empty()) continue;
            if (ZrGeoLoop* hole = PathToLoop(cleaned)) surface->AppendLoop(hole);
        }
        out.push_back(surface);
    }
}

BooleanOperationNode::BooleanOperationNode(ClipType operation, int kind) : m_operation(operation), m_kind(kind) {
    if (m_kind == kLeaf) {
        m_subject.paths = new Paths();
        m_clip.paths = new Paths();
    } else {
        m_subject.nodes = new Children();
        m_clip.nodes = new Children();
    }
}

BooleanOperationNode::~BooleanOperationNode() {
    if (m_kind == kLeaf) {
        delete m_subject.paths;
        delete m_clip.paths;
    } else {
        delete m_subject.nodes;
        delete m_clip.nodes;
    }
}

void BooleanOperationNode::AddSubject(BooleanOperationNode* child) {
    m_subject.nodes->push_back(child);
    ++child->m_nParents;
}

void BooleanOperationNode::AddClip(BooleanOperationNode* child) {
    m_clip.nodes->push_back(child);
    ++child->m_nParents;
}

void BooleanOperationNode::Used() {
    if (m_nParents > 0 && --m_nParents == 0) Paths().swap(m_result);
}

void BooleanOperationNode::AddChildren(Clipper& clipper, Children& children, PolyType type) {
    for (BooleanOperationNode* child : children) {
        child->Execute();
        clipper.AddPaths(child->m_result, type, true);
        child->Used();
    }
}

namespace {

// Whether the edge direction points into the upper half-plane: angles in
// [0, pi).
bool Upward(cInt dx, cInt dy) {
    return dy > 0 || (dy == 0 && dx > 0);
}

// Whether the path turns strictly left at every vertex and winds once: a
// convex polygon without repeated or collinear vertices. Exact: the cross
// products of 33-bit differences are taken in 128 bits. A path of left turns
// winds as many times as its edge direction passes angle 0, which each turn
// (less than pi) does at most once, going from the lower to the upper
// half-plane.
bool IsStrictlyConvex(const Path& path) {
    const std::size_t n = path.size();
    if (n < 3) return false;
    int windings = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const IntPoint& a = path[i];
        const IntPoint& b = path[(i + 1) % n];
        const IntPoint& c = path[(i + 2) % n];
        const cInt ux = b.X - a.X, uy = b.Y - a.Y, vx = c.X - b.X, vy = c.Y - b.Y;
        const __int128 cross = static_cast<__int128>(ux) * vy - static_cast<__int128>(uy) * vx;
        if (cross <= 0) return false;
        if (!Upward(ux, uy) && Upward(vx, vy)) ++windings;
    }
    return windings == 1;
}

}  // namespace

void BooleanOperationNode::Execute(PolyTree* tree) {
    if (m_bDone) return;
    m_bDone = true;
    if (m_kind == kLeaf && !tree && m_clip.paths->empty() && m_subject.paths->size() == 1 &&
        IsStrictlyConvex(m_subject.paths->front())) {
        // The library would give back the same vertices in the same order,
        // starting perhaps at another one, which no parent's pass depends on.
        // A copy, as a pass would make: the operands stay with the node and
        // the result goes once the parents have used it, so that the heap
        // is used as with a pass (handing the operands on instead leaves it
        // fragmented, and large unions slower).
        m_result = *m_subject.paths;
        return;
    }
    Clipper clipper;
    if (m_kind == kLeaf) {
        clipper.AddPaths(*m_subject.paths, ptSubject, true);
        if (!m_clip.paths->empty()) clipper.AddPaths(*m_clip.paths, ptClip, true);
    } else {
        AddChildren(clipper, *m_subject.nodes, ptSubject);
        AddChildren(clipper, *m_clip.nodes, ptClip);
    }
    if (m_kind == kRoot && tree)
        clipper.Execute(m_operation, *tree, pftPositive, pftPositive);
    else
        clipper.Execute(m_operation, m_result, pftPositive, pftPositive);
}

namespace {

using NodeList = std::vector<std::unique_ptr<BooleanOperationNode>>;

BooleanOperationNode* NewNode(NodeList& nodes, ClipType operation, int kind) {
    nodes.push_back(std::make_unique<BooleanOperationNode>(operation, kind));
    return nodes.back().get();
}

// A surface's outline minus its holes; null when a coordinate is out of range.
BooleanOperationNode* SurfaceLeaf(NodeList& nodes, ZrGeoSurface* surface, double chordTolerance = kClipperChordTol) {
    BooleanOperationNode* leaf = NewNode(nodes, ctDifference, BooleanOperationNode::kLeaf);
    if (!Surface2Paths(surface, leaf->SubjectPaths(), leaf->ClipPaths(), chordTolerance)) return nullptr;
    return leaf;
}

// A run of consecutive shapes of one sign.
struct Run {
    bool positive;
    std::vector<BooleanOperationNode*> leaves;
};

// What a stretch of runs contributes: pos is what it leaves covered (the
// union of each positive minus the negatives after it within the stretch),
// neg the union of its negatives; either may be null.
struct Stretch {
    BooleanOperationNode* pos = nullptr;
    BooleanOperationNode* neg = nullptr;
};

// Builds the expression of runs [lo, hi) as a balanced tree. Cutting the
// earlier shapes of a stretch by the later negatives one group at a time
// would cost every positive times every negative; halving the sequence
// instead, each level works once over the geometry:
//   pos(L + R) = (pos(L) - neg(R)) united with pos(R)
//   neg(L + R) = neg(L) united with neg(R)
// which is the same union of each positive minus every later negative.
// needNeg: the caller uses neg; top: pos is the root.
Stretch Combine(NodeList& nodes, const std::vector<Run>& runs, std::size_t lo, std::size_t hi, bool needNeg, bool top) {
    const int inner = top ? BooleanOperationNode::kRoot : BooleanOperationNode::kInner;
    Stretch s;
    if (hi - lo == 1) {
        const Run& run = runs[lo];
        if (!run.positive && !needNeg) return s;
        BooleanOperationNode* node = run.leaves.front();
        if (run.leaves.size() > 1 || (top && run.positive)) {
            node = NewNode(nodes, ctUnion, run.positive ? inner : BooleanOperationNode::kInner);
            for (BooleanOperationNode* leaf : run.leaves) node->AddSubject(leaf);
        }
        (run.positive ? s.pos : s.neg) = node;
        return s;
    }
    const std::size_t mid = lo + (hi - lo) / 2;
    const Stretch l = Combine(nodes, runs, lo, mid, needNeg, false);
    const Stretch r = Combine(nodes, runs, mid, hi, needNeg || l.pos != nullptr, false);
    BooleanOperationNode* cut = l.pos;
    if (l.pos && r.neg) {
        const bool last = top && !r.pos;
        cut = NewNode(nodes, ctDifference, last ? inner : BooleanOperationNode::kInner);
        cut->AddSubject(l.pos);
        cut->AddClip(r.neg);
    }
    s.pos = cut ? cut : r.pos;
    if (cut && r.pos) {
        s.pos = NewNode(nodes, ctUnion, inner);
        s.pos->AddSubject(cut);
        s.pos->AddSubject(r.pos);
    }
    if (needNeg) {
        s.neg = l.neg ? l.neg : r.neg;
        if (l.neg && r.neg) {
            s.neg = NewNode(nodes, ctUnion, BooleanOperationNode::kInner);
            s.neg->AddSubject(l.neg);
            s.neg->AddSubject(r.neg);
        }
    }
    return s;
}

// The offset with the shared settings; the distance is in units.
void OffsetPaths(const Paths& paths, double delta, ZrJoinType join, Paths& out) {
    ClipperOffset offset(kClipperMiterLimit, kClipperArcTolerance);
    offset.AddPaths(paths, static_cast<JoinType>(join), etClosedPolygon);
    offset.Execute(out, delta);
}

bool ValidJoin(ZrJoinType join) {
    return join == kJoinSquare || join == kJoinRound || join == kJoinMiter;
}

void Unite(const Paths& in, Paths& out) {
    Clipper clipper;
    clipper.AddPaths(in, ptSubject, true);
    clipper.Execute(ctUnion, out, pftPositive, pftPositive);
}

}  // namespace

bool SurfaceRegionPaths(ZrGeoSurface* surface, Paths& out) {
    BooleanOperationNode leaf(ctDifference, BooleanOperationNode::kLeaf);
    if (!Surface2Paths(surface, leaf.SubjectPaths(), leaf.ClipPaths())) return false;
    leaf.Execute();
    out = leaf.GetResult();
    return true;
}

void RegionIntersection(const Paths& a, const Paths& b, std::vector<ZrGeoSurface*>& out) {
    Clipper clipper;
    clipper.AddPaths(a, ptSubject, true);
    clipper.AddPaths(b, ptClip, true);
    PolyTree tree;
    clipper.Execute(ctIntersection, tree, pftPositive, pftPositive);
    PolyTree2Surface(tree, out);
}

// One pass over the two regions, as the root of a two-leaf expression would
// make it.
void SurfaceIntersection(ZrGeoSurface* a, ZrGeoSurface* b, std::vector<ZrGeoSurface*>& out) {
    out.clear();
    Paths first, second;
    if (!SurfaceRegionPaths(a, first) || !SurfaceRegionPaths(b, second)) return;
    RegionIntersection(first, second, out);
}

void Contourize(const std::vector<ZrGeoShape*>& in, std::vector<ZrGeoShape*>& out) {
    Contourize(in, out, kClipperChordTol);
}

void Contourize(const std::vector<ZrGeoShape*>& in, std::vector<ZrGeoShape*>& out, double chordTolerance) {
    NodeList nodes;
    std::vector<Run> runs;
    for (ZrGeoShape* shape : in) {
        if (runs.empty() && !shape->IsPositive()) continue;
        ZrGeo* geo = shape->GetGeoRef();
        if (!geo || geo->GetGeoType() != GEO_SURFACE) continue;
        BooleanOperationNode* leaf = SurfaceLeaf(nodes, static_cast<ZrGeoSurface*>(geo), chordTolerance);
        if (!leaf) return;
        if (runs.empty() || runs.back().positive != shape->IsPositive()) runs.push_back(Run{shape->IsPositive(), {}});
        runs.back().leaves.push_back(leaf);
    }
    if (runs.empty()) return;
    BooleanOperationNode* root = Combine(nodes, runs, 0, runs.size(), false, true).pos;
    if (root->GetKind() != BooleanOperationNode::kRoot) {
        BooleanOperationNode* top = NewNode(nodes, ctUnion, BooleanOperationNode::kRoot);
        top->AddSubject(root);
        root = top;
    }
    PolyTree tree;
    root->Execute(&tree);
    std::vector<ZrGeoSurface*> surfaces;
    PolyTree2Surface(tree, surfaces);
    for (ZrGeoSurface* surface : surfaces) out.push_back(ZrGeoShape::Create(surface));
}

void ClosedPolygonOffset(const std::vector<AcGePoint2d>& points, double delta, ZrJoinType join,
                         std::vector<std::vector<AcGePoint2d>>& out) {
    cInt distance = 0;
    if (!ValidJoin(join) || !MmToClipperUnits(delta, distance)) return;
    Paths path(1);
    for (const AcGePoint2d& p : points) {
        IntPoint q;
        if (!MmToClipperUnits(p.x, q.X) || !MmToClipperUnits(p.y, q.Y)) return;
        path[0].push_back(q);
    }
    Paths result;
    OffsetPaths(path, static_cast<double>(distance), join, result);
    for (const Path& r : result) {
        std::vector<AcGePoint2d> polygon;
        polygon.reserve(r.size());
        for (const IntPoint& q : r) polygon.emplace_back(ClipperUnitsToMm(q.X), ClipperUnitsToMm(q.Y));
        out.push_back(std::move(polygon));
    }
}

void SurfaceOffset(const std::vector<ZrGeoSurface*>& surfaces, double delta, ZrJoinType join,
                   std::vector<ZrGeoSurface*>& out) {
    cInt distance = 0;
    if (!ValidJoin(join) || !MmToClipperUnits(delta, distance)) return;
    Paths outlines, holes;
    for (ZrGeoSurface* surface : surfaces)
        if (!Surface2Paths(surface, outlines, holes)) return;
    Paths grown;
    OffsetPaths(outlines, static_cast<double>(distance), join, grown);
    if (grown.empty()) return;
    // A hole moves the other way: it shrinks when the surface grows.
    Paths moved;
    OffsetPaths(holes, -static_cast<double>(distance), join, moved);
    Paths unitedOutlines, unitedHoles;
    Unite(grown, unitedOutlines);
    Unite(moved, unitedHoles);
    Clipper clipper;
    clipper.AddPaths(unitedOutlines, ptSubject, true);
    clipper.AddPaths(unitedHoles, ptClip, true);
    PolyTree tree;
    clipper.Execute(ctDifference, tree, pftPositive, pftPositive);
    PolyTree2Surface(tree, out);
}
