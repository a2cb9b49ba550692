/*
 * Counts the mask openings of both sides that can be probed and decides whether holes lie under
 * mask. StartAnalyze picks the drill and mask layers into members that the other methods read, so
 * it has to run before them. For each side, StatisticsPadCount groups the openings by net, drops
 * the ones nested in another and hands the rest to IsValidTestPoint, which compares an opening
 * with the hole at its centre. The counts of the two sides are added.
 */
#include "auditcore/copper/TestPoint.h"

#include <map>
#include <vector>

#include "auditcore/copper/SingleCheck.h"
#include "auditcore/intake/LayerAnalyze.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/model/ZrSurface.h"
#include "boardkit/model/ZrSymbol.h"
#include "boardkit/shapes/ZrGeo.h"

namespace {

// Width and height must both reach this value: 0.2 by 0.2 passes, 0.3 by 0.15 does not.
constexpr double kMinOpening = 0.2;
constexpr double kTinyOpening = 0.1;
constexpr double kViaHole = 0.51;
constexpr double kLargeSurface = 5.0;
constexpr double kHoleRadius = 0.0254;

}  // namespace

int TestPoint::StartAnalyze() {
    if (!pStep) return 0;
    profBox = pStep->GetProfBox();
    LayerAnalyze layers;
    layers.pStep = pStep;
    layers.StartAnalyze();
    // Chosen afresh on every run: a layer of an earlier step or job is never
    // kept.
    pDrillLayer = nullptr;
    // A lone drill layer is taken even when it is empty. Among several, an empty one is never
    // chosen, because its count of 0 does not exceed the starting value.
    if (layers.vecDrill.size() == 1) {
        pDrillLayer = layers.vecDrill.front();
    } else {
        std::size_t most = 0;
        for (ZrLayerref* drill : layers.vecDrill) {
            const std::size_t count = drill->GetAllEntity().size();
            // The strict comparison lets the earlier layer win a tie: with counts 120, 300 and 300
            // the second layer is kept.
            if (count > most) {
                most = count;
                pDrillLayer = drill;
            }
        }
    }
    pTopMask = layers.pTopMask;
    pBotMask = layers.pBotMask;
    if (pTopMask || pBotMask) {
        if (pDrillLayer) bOilCover = IsOilCover();
        AnalyzeMaskPad();
    }
    return 0;
}

void TestPoint::AnalyzeMaskPad() {
    nTestPointCount = StatisticsPadCount(pTopMask) + StatisticsPadCount(pBotMask);
}

// Looks at one mask only, the top one if there is one. The caller must have found at least one
// mask, since the chosen pointer is used without a test.
bool TestPoint::IsOilCover() {
    if (!pDrillLayer) return false;
    ZrLayerref* mask = pTopMask ? pTopMask : pBotMask;
    mask->Update();
    int covered = 0;
    for (ZrEntity* hole : pDrillLayer->GetAllEntity()) {
        DrlSearchMaskExposedVisitor visitor(hole);
        mask->EntitySearchDiy(hole->GetBoundBox(), visitor);
        if (!visitor.IsExposed()) ++covered;
    }
    // The number is absolute, not a share: 2 covered holes out of 500 give true, 1 out of 1 gives
    // false.
    return covered >= 2;
}

// A missing mask counts as 0, so the caller can add both sides without testing them.
int TestPoint::StatisticsPadCount(ZrLayerref* mask) {
    if (!mask) return 0;
    if (pDrillLayer) pDrillLayer->Update();
    mask->NetExtract(SingleCheck::kNetGap);
    std::map<std::int32_t, std::vector<ZrGeoShape*>> nets;
    mask->GetNetShapes(nets);
    // A box with its minimum above its maximum means there is no profile; openings are then taken
    // wherever they lie.
    const bool withProfile = profBox.minx <= profBox.maxx && profBox.miny <= profBox.maxy;
    int count = 0;
    for (const auto& net : nets) {
        std::vector<ZrGeoShape*> candidates;
        for (ZrGeoShape* shape : net.second) {
            ZrEntity* entity = shape->GetSourceEntity();
            if (!entity) continue;
            // Overlap is enough, so an opening that straddles the profile edge still takes part.
            if (withProfile && !entity->GetBoundBox().IsOverLap(profBox)) continue;
            const EntityType type = entity->GetEntityType();
            if (type == ENTITY_FLASH) {
                candidates.push_back(shape);
            } else if (type == ENTITY_SURFACE) {
                // The limit applies to the area of the bounding box, not of the copper shape: 2 by
                // 2 gives 4 and qualifies, 2.5 by 2 gives 5 and needs IsLine2Pad.
                const BoundBox box = shape->GetBoundBox();
                if (static_cast<ZrSurface*>(entity)->IsLine2Pad() || box.Width() * box.Height() < kLargeSurface)
                    candidates.push_back(shape);
            }
        }
        if (candidates.empty()) continue;
        // Openings that lie within another opening of the net are parts of
        // it; of two with the same box neither survives this test.
        std::vector<ZrGeoShape*> retained;
        for (ZrGeoShape* shape : candidates) {
            const BoundBox box = shape->GetBoundBox();
            bool inside = false;
            // Compares with all candidates, not with those retained so far, so the outcome does
            // not depend on their order. With A inside B inside C, only C stays.
            for (ZrGeoShape* other : candidates)
                if (other != shape && other->GetBoundBox().Contain(box)) {
                    inside = true;
                    break;
                }
            if (!inside) retained.push_back(shape);
        }
        // Two coinciding openings alone in a net rule each other out; the first then stands for
        // the net, which still counts once.
        if (retained.empty() && candidates.front()->GetSourceEntity()) retained.push_back(candidates.front());
        for (ZrGeoShape* shape : retained) {
            const BoundBox box = shape->GetBoundBox();
            if (box.Width() < kMinOpening || box.Height() < kMinOpening) continue;
            if (IsValidTestPoint(shape->GetSourceEntity())) ++count;
        }
    }
    return count;
}

bool TestPoint::IsValidTestPoint(ZrEntity* entity) {
    const BoundBox box = entity->GetBoundBox();
    if (box.Height() < kTinyOpening && box.Width() < kTinyOpening) return false;
    if (!pDrillLayer) return true;
    std::vector<ZrEntity*> holes;
    pDrillLayer->PointSearchEntity(entity->GetCenterPoint(), kHoleRadius, holes);
    if (holes.empty()) return true;
    // Only the first hole found near the centre is compared with the opening.
    const BoundBox hole = holes.front()->GetBoundBox();
    ZrSymbol* symbol = entity->GetSymbol();
    // The size rules hold for circular openings; other symbols, and entities without one, are
    // accepted whatever the hole. A circle of 0.8 over a hole of 1.0 is refused as smaller than
    // the hole, one of 1.2 over the same hole counts, and a hole of 0.3 refuses any circle.
    if (symbol && symbol->GetSymbolType() == SYMBOL_CIRCLE) {
        if (hole.Width() <= kViaHole && hole.Height() <= kViaHole) return false;
        if (box.Width() < hole.Width() && box.Height() < hole.Height()) return false;
    }
    return true;
}
