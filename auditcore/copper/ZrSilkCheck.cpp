/*
 * Finds silkscreen that touches mask openings and draws the merged areas. startCheck calls
 * findSkilOnPad for each side that has both layers; that sends the openings through SeedSearch,
 * lets the hits gather in one GeoInfo and merges them before drawing. A workspace is needed even
 * for the area lists, since findSkilOnPad returns at once without it.
 */
#include "auditcore/copper/ZrSilkCheck.h"

#include <map>

#include "auditcore/copper/SingleCheck.h"
#include "auditcore/intake/LayerAnalyze.h"
#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrSpirit.h"
#include "boardkit/shapes/ZrGeo.h"

int ZrSilkCheck::startCheck() {
    if (!pStep) return 1;
    LayerAnalyze layers;
    layers.pStep = pStep;
    layers.StartAnalyze();
    if (layers.pTopMask && layers.pTopSilk) findSkilOnPad(true, layers.pTopMask, layers.pTopSilk);
    // Only silkscreen layers count towards the result; a missing mask skips its side silently.
    const int result = (!layers.pTopSilk || !layers.pBotSilk) ? 1 : 0;
    if (layers.pBotMask && layers.pBotSilk) findSkilOnPad(false, layers.pBotMask, layers.pBotSilk);
    return result;
}

void ZrSilkCheck::findSkilOnPad(bool top, ZrLayerref* mask, ZrLayerref* silk) {
    if (!pWorkspace) return;
    mask->NetExtract(SingleCheck::kNetGap);
    silk->NetExtract(SingleCheck::kNetGap);
    mask->ClearGeoSearched();
    silk->ClearGeoSearched();
    GeoInfo info;
    std::map<std::int32_t, std::vector<ZrGeoShape*>> nets;
    mask->GetNetShapes(nets);
    for (const auto& net : nets)
        for (ZrGeoShape* opening : net.second) SeedSearch(mask, silk, opening, &info);
    const std::vector<BoundBox> areas = MergeTouchAreas(info.vecTouch);
    // Emptying the overlay before drawing removes the outlines of the side examined earlier.
    if (ZrSpirit* spirit = pWorkspace->GetSpirit()) spirit->ClearGeo();
    (top ? vecTopArea : vecBotArea) = areas;
    for (const BoundBox& area : areas) SingleCheck::OutlineBox(pWorkspace, area);
    SingleCheck::RefreshView(pWorkspace);
    mask->ClearEntitySearched();
    silk->ClearEntitySearched();
    pWorkspace->ZoomHome();
}

void ZrSilkCheck::SeedSearch(ZrLayerref*, ZrLayerref* silk, ZrGeoShape* opening, GeoInfo* info) {
    CheckSilkVisitor visitor(opening, info);
    silk->GeoSearchDiy(opening->GetBoundBox(), visitor);
}
