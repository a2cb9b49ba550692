/*
 * Keeps a region as a list of owned loops and answers box and point questions from it. Appending
 * or replacing loops marks the cached box dirty, the next GetBoundBox takes it from the first
 * loop, and IsPointIn uses that box to turn points away before it walks a loop.
 */
#include "geometry/ZrShape.h"

#include <cstddef>

#include "geometry/ZrCompositeCurve2d.h"
#include "geometry/ZrOwnedList.h"

ZrShape::~ZrShape() {
    ZrDeleteOwned(m_loops);
}

void ZrShape::AppendCompCurve(ZrCompositeCurve2d* loop) {
    m_loops.push_back(loop);
    m_boxDirty = true;
}

void ZrShape::SetCurveList(const std::vector<ZrCompositeCurve2d*>& loops) {
    ZrReplaceOwned(m_loops, loops);
    m_boxDirty = true;
}

ZrBoundBox2d ZrShape::GetBoundBox() const {
    if (m_boxDirty) {
        m_boxDirty = false;
        m_box = m_loops.empty() ? ZrBoundBox2d() : m_loops.front()->GetBoundBox();
    }
    return m_box;
}

bool ZrShape::IsPointIn(const AcGePoint2d& p) const {
    // The empty test has to come first: front() needs at least one loop.
    if (m_loops.empty() || !GetBoundBox().Contain(p, ZrGeoLib::g_tol)) return false;
    if (!m_loops.front()->IsPointIn(p)) return false;
    for (std::size_t i = 1; i < m_loops.size(); ++i)
        if (m_loops[i]->IsPointIn(p)) return false;
    return true;
}

ZrShape* ZrShape::Clone() const {
    // The copy's box starts dirty, so it is taken from the cloned outer loop on first use.
    ZrShape* copy = new ZrShape();
    copy->m_loops.reserve(m_loops.size());
    for (const ZrCompositeCurve2d* loop : m_loops)
        copy->m_loops.push_back(static_cast<ZrCompositeCurve2d*>(loop->Clone()));
    return copy;
}
