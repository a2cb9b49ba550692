/*
 * Sorts lone round pads on the outer copper into fiducial marks. startCheck runs the ball-grid
 * recognition and the layer analysis first, because analysisLayer reads vecBgaArea and vecDrill
 * while it filters. analysisLayer then puts the single-shape nets of one layer through tests of
 * position, form, size, holes and mask opening, and files the survivors by side, by size group and
 * as bare geometry. The hole and mask tests share HitOn, a position search around the shape.
 */
#include "auditcore/copper/ZrMarkerCheck.h"

#include <cmath>
#include <map>

#include "auditcore/copper/SingleCheck.h"
#include "auditcore/intake/LayerAnalyze.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/model/ZrSymbol.h"
#include "boardkit/shapes/ZrGeo.h"
#include "boardkit/shapes/ZrGeoCircle.h"

namespace {

constexpr double kMinDiameter = 0.5;
constexpr double kSameSize = 1e-8;

}  // namespace

void ZrMarkerCheck::startCheck() {
    // The BGA areas of this run replace those of an earlier one; without a
    // step the recognition finds none.
    BGARecognition bga;
    bga.step = pStep;
    bga.sizeLimit = dSizeLimit;
    bga.StartAnalyze();
    vecBgaArea = bga.layerInfos;
    if (!pStep) return;

    LayerAnalyze layers;
    layers.pStep = pStep;
    layers.StartAnalyze();
    pMainDrill = layers.pMainDrill;
    vecDrill = layers.vecDrill;
    if (layers.pTopSignal) analysisLayer(layers.pTopSignal, layers.pTopMask, true);
    if (layers.pBotSignal) analysisLayer(layers.pBotSignal, layers.pBotMask, false);
}

void ZrMarkerCheck::analysisLayer(ZrLayerref* signal, ZrLayerref* mask, bool top) {
    if (!signal || !pStep) return;
    // isContainSolder reads this member, so it has to be set before the loop. With a null mask
    // HitOn answers false and the layer yields no marks.
    pCurMask = mask;
    pStep->ExtractBoardNet(SingleCheck::kNetGap);
    signal->NetExtract(SingleCheck::kNetGap);
    const BoundBox prof = pStep->GetProfBox();
    std::map<std::int32_t, std::vector<ZrGeoShape*>> nets;
    signal->GetNetShapes(nets);
    for (const auto& net : nets) {
        if (net.second.size() != 1) continue;
        ZrGeoShape* shape = net.second.front();
        // An invalid profile box switches this test off, and pads are then taken wherever they
        // lie.
        if (prof.IsValid() && !prof.Contain(shape->GetBoundBox())) continue;
        ZrGeo* geo = shape->GetGeoRef();
        if (!geo || geo->GetGeoType() != GEO_CIRCLE) continue;
        const double r = static_cast<ZrGeoCircle*>(geo)->GetRadius();
        // Both bounds are exclusive. With the default limit of 2.0, radius 0.5 passes, radius 0.25
        // gives exactly 0.5 and is refused, and so is radius 1.0.
        if (!(r < 0.5 * dSizeLimit && 2 * r > kMinDiameter)) continue;
        if (isContainDrls(shape)) continue;
        ZrEntity* entity = shape->GetSourceEntity();
        if (!isContainSolder(shape) || !entity) continue;

        const BoundBox box = entity->GetBoundBox();
        bool inBga = false;
        for (const BGALayerInfo& area : vecBgaArea) {
            // Array areas belong to one copper layer, so an array on the other side does not hide
            // a mark here.
            if (area.pCopper != signal) continue;
            for (const BoundBox& b : area.boxes)
                if (b.Contain(box)) inBga = true;
        }
        if (inBga) continue;

        ZrSymbol* symbol = entity->GetSymbol();
        const double size = symbol ? symbol->GetBoundBox().Width() : 0.0;
        MarkerInfo* group = nullptr;
        // Widths less than 1e-8 apart on the same layer share a group and the first match wins. An
        // entity without a symbol is filed under width 0.
        for (MarkerInfo& info : vecMarkerInfo)
            if (info.pLayer == signal && std::fabs(info.dSize - size) < kSameSize) {
                group = &info;
                break;
            }
        if (group)
            group->vecMarker.push_back(entity);
        else
            vecMarkerInfo.push_back(MarkerInfo{signal, size, {entity}});
        (top ? vecTopMarker : vecBotMarker).push_back(entity);
        vecMarkerGeo.push_back(geo);
    }
}

bool ZrMarkerCheck::HitOn(ZrLayerref* layer, ZrGeoShape* shape, bool centre, bool touch) {
    if (!layer || !shape) return false;
    FindsamePostionVisitor visitor(shape, centre, touch);
    layer->GeoSearchDiy(FindsamePostionVisitor::SearchBox(shape), visitor);
    return visitor.IsFound();
}

bool ZrMarkerCheck::isContainDrl(ZrGeoShape* shape) {
    return HitOn(pMainDrill, shape, false, true);
}

bool ZrMarkerCheck::isContainDrls(ZrGeoShape* shape) {
    for (ZrLayerref* drill : vecDrill)
        if (HitOn(drill, shape, false, true)) return true;
    return false;
}

bool ZrMarkerCheck::isContainSolder(ZrGeoShape* shape) {
    return HitOn(pCurMask, shape, true, false);
}
