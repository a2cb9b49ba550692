/*
 * Proposes small shifts that centre round holes between four BGA pads, and writes them out without
 * moving anything. StartAnalyze gets the arrays from BGARecognition, and IsNeedMove turns a hole
 * centre into the cell centre within the array's rotated frame. Two visitors can then refuse the
 * move: one looks at what lies over the hole on signal and mask layers, the other at copper near
 * the hole's path on signal layers. Accepted holes and their offsets go into parallel lists that
 * SaveJson reads by index.
 */
#include "auditcore/drillmask/DrillMove.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "auditcore/framework/AuditJson.h"
#include "auditcore/intake/LayerAnalyze.h"
#include "auditcore/outline/BGARecognition.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/model/ZrStringUtil.h"
#include "boardkit/model/ZrSymbol.h"
#include "boardkit/shapes/ZrGeo.h"
#include "boardkit/shapes/ZrGeoSeg.h"

namespace {

// Touching edges count as overlap: a box ending at x = 1.0 meets one starting there.
bool Overlap(const BoundBox& a, const BoundBox& b) {
    return !(a.minx > b.maxx || a.maxx < b.minx || a.miny > b.maxy || a.maxy < b.miny);
}

// Equal boxes hold each other.
bool Holds(const BoundBox& a, const BoundBox& b) {
    return a.minx <= b.minx && a.miny <= b.miny && a.maxx >= b.maxx && a.maxy >= b.maxy;
}

// Collects positive copper shapes of other board nets that come closer
// than the clearance to the swept hole.
class OtherNetCopperVisitor : public ZrGeoShapeVisitor {
public:
    // The swept shape is only borrowed; StartAnalyze releases it after the searches.
    OtherNetCopperVisitor(ZrGeo* swept, int boardNet, double clearance)
        : m_swept(swept), m_boardNet(boardNet), m_clearance(clearance) {}
    bool IsInterrupt() override { return m_blocked; }
    void Access(void* item) override {
        if (m_blocked) return;
        ZrGeoShape* shape = static_cast<ZrGeoShape*>(item);
        if (!MarkSearched(shape)) return;
        ZrGeo* geo = shape->GetGeoRef();
        if (!geo || !shape->IsPositive() || geo->GetGeoType() == GEO_VERTEX) return;
        // Without the m_boardNet >= 0 test, a hole with no known net (-1) would take all copper
        // with net -1 for its own. Such a hole is checked against all positive copper instead.
        if (shape->GetBoardNetId() == m_boardNet && m_boardNet >= 0) return;
        AcGePoint2d p1;
        AcGePoint2d p2;
        // Copper at exactly the clearance does not block.
        if (m_swept->DistanceTo(geo, p1, p2) < m_clearance) m_blocked = true;
    }
    bool Blocked() const { return m_blocked; }

private:
    ZrGeo* m_swept;
    int m_boardNet;
    double m_clearance;
    bool m_blocked = false;
};

// The first non-null derived shape speaks for the hole; -1 means that there is none.
int HoleBoardNet(ZrEntity* hole) {
    for (ZrGeoShape* shape : hole->GetDerivedShapes())
        if (shape) return shape->GetBoardNetId();
    return -1;
}

}  // namespace

void DrillMoveEntityVisitor::Access(void* item) {
    if (!free) return;
    ZrEntity* entity = static_cast<ZrEntity*>(item);
    if (!MarkSearched(entity)) return;
    Accept(entity);
    const BoundBox own = entity->GetBoundBox();
    if (entity->IsPositive()) {
        // Among positive features only a surface whose edge may cross the hole blocks. A surface
        // holding the hole, and pads or tracks, pass here; their spacing is the concern of
        // OtherNetCopperVisitor.
        if (entity->GetEntityType() == ENTITY_SURFACE && Overlap(own, box) && !Holds(own, box) && !Holds(box, own))
            free = false;
        return;
    }
    // Negative features with a lower object id than the hole pass, even when they lie over it.
    if (static_cast<int>(entity->GetObjectId()) >= serial && Overlap(own, box)) free = false;
}

// Expects columns ordered by x, pads within a column ordered by y, and p in that same rotated
// frame. p changes only when the result is true.
bool DrillMove::IsNeedMove(const std::vector<std::vector<AcGePoint2d>>& columns, AcGePoint2d& p) const {
    if (columns.empty() || columns.front().empty() || p.x < columns.front().front().x) return false;
    // Zero means that no column pair was found, which is unambiguous because the search starts at
    // 1. A hole right of the last column ends up here.
    std::size_t i = 0;
    for (std::size_t k = 1; k < columns.size(); ++k) {
        if (columns[k - 1].empty() || columns[k].empty()) continue;
        if (columns[k - 1].front().x <= p.x && p.x <= columns[k].front().x) {
            i = k;
            break;
        }
    }
    if (i == 0) return false;
    auto pair = [&p](const std::vector<AcGePoint2d>& col, AcGePoint2d& lo, AcGePoint2d& hi) {
        bool found = false;
        // The comparisons are strict, so a hole exactly level with a pad lies in no gap, and a
        // column with fewer than two pads has none.
        for (std::size_t k = 1; k < col.size(); ++k)
            if (col[k - 1].y < p.y && p.y < col[k].y) {
                lo = col[k - 1];
                hi = col[k];
                found = true;
            }
        return found;
    };
    AcGePoint2d a1, a2, b1, b2;
    if (!pair(columns[i - 1], a1, a2) || !pair(columns[i], b1, b2)) return false;
    // Both columns must have the same pad spacing to within 0.03: 0.80 beside 0.82 passes, 0.80
    // beside 0.84 does not. The columns themselves may be staggered.
    if (std::fabs((a2.y - a1.y) - (b2.y - b1.y)) < 0.03 && std::fabs((b1.y - a1.y) - (b2.y - a2.y)) < 0.03) {
        // The middle of the diagonal is the cell centre, also for staggered columns. Pads at (0,
        // 0), (0, 0.8), (0.8, 0) and (0.8, 0.8) give (0.4, 0.4); a hole at (0.43, 0.44) is 0.05
        // off, between the default limits 0.02 and 0.1, so it qualifies.
        const AcGePoint2d m((a1.x + b2.x) * 0.5, (a1.y + b2.y) * 0.5);
        const double d = p.distanceTo(m);
        if (minOffset < d && d < maxOffset) {
            p = m;
            return true;
        }
    }
    return false;
}

bool DrillMove::StartAnalyze() {
    if (!step) return false;
    LayerAnalyze analyze;
    analyze.pStep = step;
    analyze.StartAnalyze();
    // Only holes of this one drill layer are considered.
    ZrLayerref* holes = BGARecognition::BusiestDrill(analyze.vecDrill);
    if (!holes) return false;
    std::vector<ZrLayerref*> signals;
    if (analyze.pTopSignal) signals.push_back(analyze.pTopSignal);
    if (analyze.pBotSignal) signals.push_back(analyze.pBotSignal);
    for (ZrLayerref* inner : analyze.vecInnerSignal)
        if (inner) signals.push_back(inner);
    // Mask layers take part in the blocking test but not in the copper clearance test, which runs
    // over signals alone.
    std::vector<ZrLayerref*> blocking = signals;
    if (analyze.pTopMask) blocking.push_back(analyze.pTopMask);
    if (analyze.pBotMask) blocking.push_back(analyze.pBotMask);

    BGARecognition bga;
    bga.uneditedLayers = false;
    bga.step = step;
    bga.sizeLimit = bgaSizeLimit;
    if (analyze.pTopMask && analyze.pTopSignal) bga.AnalyzeBGA1(analyze.pTopMask, analyze.pTopSignal, holes, true);
    if (analyze.pBotMask && analyze.pBotSignal) bga.AnalyzeBGA1(analyze.pBotMask, analyze.pBotSignal, holes, false);
    if (bga.topArrays.empty() && bga.bottomArrays.empty()) return false;

    for (ZrLayerref* layer : blocking) layer->Update();
    holes->Update();

    // Looks in both lists, so a hole lying in arrays on both sides is proposed once, for the top,
    // which runs first.
    auto listed = [this](ZrEntity* e) {
        return std::find(topHoles.begin(), topHoles.end(), e) != topHoles.end() ||
               std::find(bottomHoles.begin(), bottomHoles.end(), e) != bottomHoles.end();
    };
    auto run = [&](const std::vector<BGAArrayInfo>& arrays, std::vector<ZrEntity*>& out,
                   std::vector<AcGeVector2d>& offsets) {
        for (const BGAArrayInfo& array : arrays) {
            std::vector<ZrEntity*> found;
            holes->BoxSearchEntity(array.box, found);
            for (ZrEntity* hole : found) {
                if (hole->GetEntityType() != ENTITY_FLASH || !hole->GetSymbol() ||
                    hole->GetSymbol()->GetSymbolType() != SYMBOL_CIRCLE || listed(hole))
                    continue;
                const BoundBox hb = hole->GetBoundBox();
                const AcGePoint2d c = hb.Center();
                AcGePoint2d p = c;
                // Array columns run parallel to the y axis only in the rotated frame, so the
                // centre is turned before the test and the result turned back before it is used as
                // a board position.
                p.rotateBy(array.angle);
                if (!IsNeedMove(array.columns, p)) continue;
                bool clash = false;
                // Compares with holes already accepted on this side, at their old places, so of
                // overlapping holes only the first is listed.
                for (ZrEntity* other : out)
                    if (Overlap(other->GetBoundBox(), hb)) clash = true;
                if (clash) continue;
                bool free = true;
                for (ZrLayerref* layer : blocking) {
                    DrillMoveEntityVisitor visitor(static_cast<int>(hole->GetObjectId()), hb);
                    layer->EntitySearchDiy(hb, visitor);
                    if (!visitor.free) {
                        free = false;
                        break;
                    }
                }
                if (!free) continue;
                p.rotateBy(-array.angle);
                // The move must not bring the hole onto copper of another net.
                ZrGeoSeg* swept = ZrGeoSeg::Create();
                swept->SetStartPoint(c);
                swept->SetEndPoint(p);
                // A segment as wide as the hole covers the round hole at every point between the
                // old and new centre, not just at the end.
                swept->SetHalfWidth(hb.Width() / 2);
                BoundBox reach = hb;
                reach.Combine(p.x - hb.Width() / 2, p.y - hb.Height() / 2);
                reach.Combine(p.x + hb.Width() / 2, p.y + hb.Height() / 2);
                // The search box must take in the old hole, the new hole and the clearance: a 0.3
                // hole moving from x = 5 to 5.05 needs 4.7484 to 5.3016 at clearance 0.1016.
                reach.Extend(copperClearance);
                const int net = HoleBoardNet(hole);
                for (ZrLayerref* layer : signals) {
                    OtherNetCopperVisitor visitor(swept, net, copperClearance);
                    layer->GeoSearchDiy(reach, visitor);
                    if (visitor.Blocked()) {
                        free = false;
                        break;
                    }
                }
                // Released before the refusal test, so a refused hole does not leak it.
                swept->Release();
                if (!free) continue;
                out.push_back(hole);
                offsets.push_back(p - c);
            }
        }
    };
    run(bga.topArrays, topHoles, topOffsets);
    run(bga.bottomArrays, bottomHoles, bottomOffsets);
    // With nothing to propose, no file is written and an existing one is left alone.
    if (topOffsets.empty() && bottomOffsets.empty()) return false;
    return SaveJson();
}

bool DrillMove::SaveJson() {
    Json::Value root(Json::objectValue);
    auto side = [](const std::vector<ZrEntity*>& holes, const std::vector<AcGeVector2d>& offsets) {
        Json::Value list(Json::arrayValue);
        for (std::size_t i = 0; i < holes.size(); ++i) {
            const BoundBox box = holes[i]->GetBoundBox();
            Json::Value item(Json::objectValue);
            item["posx"] = DoubleToString(box.Center().x, 5);
            item["posy"] = DoubleToString(box.Center().y, 5);
            // Adds 0.2032 on both sides: a 0.3 wide hole gives 0.7064. The box is centred on the
            // old position; the shift is in dx and dy.
            item["boxw"] = DoubleToString(box.Width() + 2 * 0.2032, 5);
            item["boxl"] = DoubleToString(box.Height() + 2 * 0.2032, 5);
            item["dx"] = DoubleToString(offsets[i].x, 5);
            item["dy"] = DoubleToString(offsets[i].y, 5);
            list.append(item);
        }
        return list;
    };
    // A side without holes gets no key instead of an empty array.
    if (!topHoles.empty()) root["gtl"] = side(topHoles, topOffsets);
    if (!bottomHoles.empty()) root["gbl"] = side(bottomHoles, bottomOffsets);
    const std::string text = JsonToText(root, JsonLayout::Styled);
    std::FILE* file = std::fopen(ZrWStringToUTF8(jsonPath.c_str()).c_str(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // The file is closed even after a short write, and a failed close counts as failure because
    // buffered data may be lost at that point.
    const bool closed = std::fclose(file) == 0;
    return written && closed;
}
