#include "geometry/ZrClipperPaths.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>

#include "geometry/AcGeCircArc2d.h"
#include "geometry/AcGeLineSeg2d.h"
#include "geometry/ZrCompositeCurve2d.h"
#include "geometry/ZrShape.h"

namespace ZrClipperPaths {

namespace {

std::atomic<PassHook> g_passHook{nullptr};

ClipperLib::IntPoint ToIntPoint(double x, double y) {
    return ClipperLib::IntPoint(ToUnits(x), ToUnits(y));
}

AcGePoint2d ToPoint(const ClipperLib::IntPoint& p) {
    return AcGePoint2d(ToMm(p.X), ToMm(p.Y));
}

bool IsFinite(const AcGeCircArc2d& arc) {
    return std::isfinite(arc.radius()) && std::isfinite(arc.center().x) && std::isfinite(arc.center().y);
}

// Builds the curves of one loop from its integer points.
class LoopBuilder {
public:
    LoopBuilder(const ClipperLib::Path& path, const ArcTagTable& table) : m_path(path), m_tags(path.size()) {
        for (std::size_t i = 0; i < path.size(); ++i) m_tags[i] = table.Find(path[i]);
    }
    ~LoopBuilder() {
        for (ZrCurve2d* c : m_curves) delete c;
    }

    ZrCompositeCurve2d* Build();

private:
    AcGePoint2d Pt(std::size_t i) const { return ToPoint(m_path[i]); }
    // Points i and j are no farther apart in X and in Y than the step.
    bool WithinStep(std::size_t i, std::size_t j, std::int64_t step) const {
        return std::llabs(m_path[i].X - m_path[j].X) <= step && std::llabs(m_path[i].Y - m_path[j].Y) <= step;
    }
    void Line(const AcGePoint2d& a, const AcGePoint2d& b) { m_curves.push_back(new AcGeLineSeg2d(a, b)); }
    // The arc through three points. Points that carry no finite circle
    // (collinear after rounding) give the chord instead.
    void Arc(const AcGePoint2d& a, const AcGePoint2d& mid, const AcGePoint2d& b) {
        auto* arc = new AcGeCircArc2d(a, mid, b);
        if (IsFinite(*arc)) {
            m_curves.push_back(arc);
        } else {
            delete arc;
            Line(a, b);
        }
    }
    // Closes the run of points s .. i - 1 (which starts at cur) toward t.
    void CloseRun(std::size_t s, std::size_t i, const AcGePoint2d& cur, const AcGePoint2d& t) {
        const std::size_t k = i - s;
        if (k == 1) {
            Line(cur, t);
            return;
        }
        if (k >= 3)
            Arc(cur, Pt((s + i - 1) / 2), Pt(i - 1));
        else
            Line(cur, Pt(i - 1));
        Line(Pt(i - 1), t);
    }
    // The whole path is one arc's run: the full circle through three of its
    // points, or the polygon when they carry none.
    void FullCircle() {
        const std::size_t n = m_path.size();
        auto* circle = new AcGeCircArc2d(Pt(0), Pt(n / 3), Pt(2 * (n / 3)));
        if (IsFinite(*circle)) {
            circle->SetIsCircle(true);
            circle->setAngles(0, 0);
            m_curves.push_back(circle);
            return;
        }
        delete circle;
        for (std::size_t i = 0; i < n; ++i) Line(Pt(i), Pt((i + 1) % n));
    }
    // An arc that the path's starting point cut in two becomes one again.
    void JoinFirstAndLastArc();

    const ClipperLib::Path& m_path;
    std::vector<ArcTag> m_tags;
    std::vector<ZrCurve2d*> m_curves;
};

ZrCompositeCurve2d* LoopBuilder::Build() {
    const std::size_t n = m_path.size();
    if (n == 0) return nullptr;

    AcGePoint2d cur = Pt(0);
    bool open = m_tags[0].key != 0;
    std::size_t s = 0;
    ArcTag run = m_tags[0];
    for (std::size_t i = 1; i < n; ++i) {
        const ArcTag& z = m_tags[i];
        if (open && z.key == run.key) {
            if (WithinStep(i, i - 1, run.step)) continue;  // the run goes on
            // A part of the arc is missing between the two points.
            CloseRun(s, i, cur, Pt(i));
            s = i;
        } else if (open) {
            CloseRun(s, i, cur, Pt(i));
            open = z.key != 0;
            s = i;
            run = z;
        } else {
            Line(cur, Pt(i));
            if (z.key != 0) {
                open = true;
                s = i;
                run = z;
            }
        }
        cur = Pt(i);
    }

    if (!open) {
        Line(cur, Pt(0));
    } else if (run.key != m_tags[0].key) {
        CloseRun(s, n, cur, Pt(0));
    } else if (n - s == 1) {  // the run wraps around to the start
        Line(cur, Pt(0));
    } else if (s != 0) {
        Arc(cur, Pt((n + s) / 2), Pt(0));
    } else if (WithinStep(n - 1, 0, run.step)) {
        FullCircle();
    } else {
        Arc(Pt(0), Pt((n - 1) / 2), Pt(n - 1));
        Line(Pt(n - 1), Pt(0));
    }

    JoinFirstAndLastArc();
    auto* loop = new ZrCompositeCurve2d();
    loop->SetCurveList(m_curves);
    m_curves.clear();
    return loop;
}

void LoopBuilder::JoinFirstAndLastArc() {
    if (m_curves.size() < 2) return;
    if (m_curves.front()->GetCrvType() != kCrvCircArc || m_curves.back()->GetCrvType() != kCrvCircArc) return;
    auto* first = static_cast<AcGeCircArc2d*>(m_curves.front());
    auto* last = static_cast<AcGeCircArc2d*>(m_curves.back());
    const AcGeCircArc2d joined(last->startPoint(), last->endPoint(), first->endPoint());
    if (!IsFinite(joined)) return;
    *first = joined;
    delete last;
    m_curves.pop_back();
}

}  // namespace

std::size_t ArcTagTable::Home(std::uint64_t point) const {
    point ^= point >> 33;
    point *= 0xff51afd7ed558ccdULL;
    point ^= point >> 33;
    return static_cast<std::size_t>(point) & (m_slots.size() - 1);
}

void ArcTagTable::Add(const ClipperLib::IntPoint& p, const ArcTag& tag) {
    if (2 * (m_size + 1) > m_slots.size()) Grow();
    const std::uint64_t point = PointKey(p);
    for (std::size_t i = Home(point);; i = (i + 1) & (m_slots.size() - 1)) {
        Slot& slot = m_slots[i];
        if (slot.tag.key == 0) {
            slot.point = point;
            slot.tag = tag;
            ++m_size;
            return;
        }
        if (slot.point == point) return;  // the first entry wins
    }
}

ArcTag ArcTagTable::Find(const ClipperLib::IntPoint& p) const {
    const std::uint64_t point = PointKey(p);
    for (std::size_t i = Home(point);; i = (i + 1) & (m_slots.size() - 1)) {
        const Slot& slot = m_slots[i];
        if (slot.tag.key == 0) return ArcTag();
        if (slot.point == point) return slot.tag;
    }
}

void ArcTagTable::Grow() {
    std::vector<Slot> old(m_slots.size() * 2);
    old.swap(m_slots);
    m_size = 0;
    for (const Slot& slot : old) {
        if (slot.tag.key == 0) continue;
        for (std::size_t i = Home(slot.point);; i = (i + 1) & (m_slots.size() - 1)) {
            if (m_slots[i].tag.key == 0) {
                m_slots[i] = slot;
                ++m_size;
                break;
            }
        }
    }
}

ClipperLib::cInt ToUnits(double mm) {
    double v = mm * kUnitsPerMm;
    v = v > 0 ? v + 0.5 : v - 0.5;
    if (!(v < kMaxUnits + 1)) return static_cast<ClipperLib::cInt>(kMaxUnits);  // NaN too
    if (!(v > -kMaxUnits - 1)) return -static_cast<ClipperLib::cInt>(kMaxUnits);
    return static_cast<ClipperLib::cInt>(v);  // truncates toward zero
}

void ClipperArcSample::OnSample(const double& x, const double& y) {
    if (!m_started) {
        m_started = true;
        if (m_emitFirst) {
            m_lastX = x;
            m_lastY = y;
            m_path.push_back(ToIntPoint(x, y));
        }
        return;
    }
    m_area += (x + m_lastX) * (m_lastY - y);
    m_lastX = x;
    m_lastY = y;
    const ClipperLib::IntPoint p = ToIntPoint(x, y);
    const ClipperLib::IntPoint& prev = m_path.back();
    m_step = std::max({m_step, static_cast<std::int64_t>(std::llabs(p.X - prev.X)),
                       static_cast<std::int64_t>(std::llabs(p.Y - prev.Y))});
    m_path.push_back(p);
}

void LoopToClipperPath(const ZrCompositeCurve2d& loop, bool outer, TagContext& ctx, ClipperLib::Path& path) {
    std::vector<ZrCurve2d*> curves;
    loop.GetCurveList(curves);
    path.clear();
    std::vector<ArcTag> tags;  // beside the path, one per point

    if (curves.size() == 1) {
        if (curves[0]->GetCrvType() != kCrvCircArc) return;
        // The loop is the whole circle of its arc. The caller's arc object is
        // changed in place into that full circle, counter-clockwise for an
        // outer loop and clockwise for a hole.
        auto* arc = static_cast<AcGeCircArc2d*>(curves[0]);
        arc->SetIsCircle(true);
        arc->setAngles(0, 0);
        arc->SetIsCCW(outer);
        ClipperArcSample sampler(path, true, 0, 0, 0);
        arc->GetSamplePointXY(sampler, kChordTol);
        if (!path.empty()) path.pop_back();  // repeats the first point
        tags.assign(path.size(), ArcTag{++ctx.lastKey, sampler.Step()});
    } else {
        AcGePoint2d prev = curves.empty() ? AcGePoint2d() : curves[0]->startPoint();
        double area = 0;  // negative for a counter-clockwise loop
        bool openedWithArc = false;
        for (const ZrCurve2d* c : curves) {
            if (c->GetCrvType() == kCrvLineSeg) {
                // The start is the previous curve's end; the loop's first
                // start arrives as the last curve's end.
                const AcGePoint2d end = c->endPoint();
                area += (prev.y - end.y) * (end.x + prev.x);
                prev = end;
                path.push_back(ToIntPoint(end.x, end.y));
                tags.emplace_back();
            } else if (c->GetCrvType() == kCrvCircArc) {
                const std::size_t n = path.size();
                ClipperArcSample sampler(path, n == 0, prev.x, prev.y, area);
                c->GetSamplePointXY(sampler, kChordTol);
                prev = AcGePoint2d(sampler.LastX(), sampler.LastY());
                area = sampler.Area();
                // From the arc's start point, appended as the previous
                // curve's end, to its last sample.
                const ArcTag tag{++ctx.lastKey, sampler.Step()};
                tags.resize(path.size());
                std::fill(tags.begin() + static_cast<std::ptrdiff_t>(n == 0 ? 0 : n - 1), tags.end(), tag);
                if (n == 0) openedWithArc = true;
            }
        }
        if (openedWithArc && !path.empty()) {  // the closing point repeats the opening one
            path.pop_back();
            tags.pop_back();
        }
        // The positive fill rule needs outer paths counter-clockwise and
        // holes clockwise.
        if (outer ? area > 0 : area <= 0) {
            std::reverse(path.begin(), path.end());
            std::reverse(tags.begin(), tags.end());
        }
    }

    for (std::size_t i = 0; i < path.size(); ++i)
        if (tags[i].key != 0) ctx.table.Add(path[i], tags[i]);
}

void ShapeToClipperPaths(const ZrShape& shape, TagContext& ctx, ClipperLib::Paths& paths) {
    std::vector<ZrCompositeCurve2d*> loops;
    shape.GetCompCurveList(loops);
    for (std::size_t i = 0; i < loops.size(); ++i) {
        if (loops[i]->GetCurveCnt() == 0) continue;
        paths.emplace_back();
        LoopToClipperPath(*loops[i], i == 0, ctx, paths.back());
    }
}

ZrCompositeCurve2d* ClipperPathToLoop(const ClipperLib::Path& path, const ArcTagTable& table) {
    return LoopBuilder(path, table).Build();
}

void PolyNodeToShapes(const ClipperLib::PolyNode& node, const ArcTagTable& table, std::vector<ZrShape*>& out) {
    if (ZrCompositeCurve2d* outer = ClipperPathToLoop(node.Contour, table)) {
        auto* shape = new ZrShape();
        shape->AppendCompCurve(outer);
        for (const ClipperLib::PolyNode* hole : node.Childs)
            if (ZrCompositeCurve2d* loop = ClipperPathToLoop(hole->Contour, table)) shape->AppendCompCurve(loop);
        out.push_back(shape);
    }
    for (const ClipperLib::PolyNode* hole : node.Childs)
        for (const ClipperLib::PolyNode* island : hole->Childs) PolyNodeToShapes(*island, table, out);
}

void SetPassHook(PassHook hook) {
    g_passHook.store(hook);
}

PassHook GetPassHook() {
    return g_passHook.load();
}

}  // namespace ZrClipperPaths
