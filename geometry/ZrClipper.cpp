#include "geometry/ZrClipper.h"

#include <cstddef>

#include "geometry/AcGeCircArc2d.h"
#include "geometry/ZrClipperPaths.h"
#include "geometry/ZrCompositeCurve2d.h"
#include "geometry/ZrShape.h"

namespace {

using namespace ZrClipperPaths;

bool BoxInUnitRange(const ZrBoundBox2d& b) {
    return InUnitRange(b.minx) && InUnitRange(b.maxx) && InUnitRange(b.miny) && InUnitRange(b.maxy);
}

// Every coordinate the conversion will produce fits the integer range. A
// loop of a single arc is measured as the full circle it will become.
bool ShapeInUnitRange(const ZrShape& shape) {
    std::vector<ZrCompositeCurve2d*> loops;
    shape.GetCompCurveList(loops);
    for (const ZrCompositeCurve2d* loop : loops) {
        std::vector<ZrCurve2d*> curves;
        loop->GetCurveList(curves);
        if (curves.empty()) continue;
        ZrBoundBox2d box;
        if (curves.size() == 1 && curves[0]->GetCrvType() == kCrvCircArc) {
            const auto* arc = static_cast<const AcGeCircArc2d*>(curves[0]);
            const AcGePoint2d c = arc->center();
            const double r = arc->radius();
            box = ZrBoundBox2d(c.x - r, c.x + r, c.y - r, c.y + r);
        } else {
            box = loop->GetBoundBox();
        }
        if (!BoxInUnitRange(box)) return false;
    }
    return true;
}

// Runs one pass of the polygon library with the positive fill rule.
template <class Solution>
void RunPass(ZrClipType op, const ClipperLib::Paths& subject, const ClipperLib::Paths& clip, Solution& solution) {
    if (PassHook hook = GetPassHook()) hook(op, subject.size(), clip.size());
    ClipperLib::Clipper clipper;
    clipper.AddPaths(subject, ClipperLib::ptSubject, true);
    clipper.AddPaths(clip, ClipperLib::ptClip, true);
    clipper.Execute(static_cast<ClipperLib::ClipType>(op), solution, ClipperLib::pftPositive, ClipperLib::pftPositive);
}

}  // namespace

void ZrClipper::Execute(const std::vector<ZrClipType>& ops, std::vector<ZrShape*>& out) const {
    if (m_shapes.empty()) return;
    out.clear();  // the pointers it held are the caller's
    if (m_shapes.size() != ops.size() + 1) return;
    // Only the four kinds name a clip type of the polygon library.
    for (const ZrClipType op : ops)
        if (op < kClipIntersection || op > kClipXor) return;
    for (const ZrShape* shape : m_shapes)
        if (shape && !ShapeInUnitRange(*shape)) return;
    if (ops.empty()) {
        if (m_shapes[0]) out.push_back(m_shapes[0]->Clone());
        return;
    }

    TagContext ctx;
    std::vector<ClipperLib::Paths> shapePaths(m_shapes.size());
    for (std::size_t i = 0; i < m_shapes.size(); ++i)
        if (m_shapes[i]) ShapeToClipperPaths(*m_shapes[i], ctx, shapePaths[i]);
    // The paths of shapes first .. last, appended together.
    const auto gather = [&](std::size_t first, std::size_t last) {
        ClipperLib::Paths paths;
        for (std::size_t i = first; i <= last; ++i)
            paths.insert(paths.end(), shapePaths[i].begin(), shapePaths[i].end());
        return paths;
    };

    // Each run of equal operations is one pass between the running result and
    // all of the run's shapes together.
    ClipperLib::Paths subject = std::move(shapePaths[0]);
    std::size_t done = 0;
    for (std::size_t k = 0; k + 1 < ops.size(); ++k) {
        if (ops[k] == ops[k + 1]) continue;
        ClipperLib::Paths result;
        RunPass(ops[k], subject, gather(done + 1, k + 1), result);
        subject.swap(result);
        done = k + 1;
    }
    ClipperLib::PolyTree tree;
    RunPass(ops.back(), subject, gather(done + 1, ops.size()), tree);
    for (const ClipperLib::PolyNode* node : tree.Childs) PolyNodeToShapes(*node, ctx.table, out);
}
