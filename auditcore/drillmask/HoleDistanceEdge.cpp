/*
 * Measures the holes of the drill layers against a temporary edge layer and keeps the findings
 * sorted by distance. StartAnalyze builds that layer from the outline, or from the segments of the
 * step profile, runs AnalyzeDistance per drill layer and then releases it. The findings belong to
 * the analyser, which deletes them at the next run and in its destructor.
 */
#include "auditcore/drillmask/HoleDistanceEdge.h"

#include <algorithm>

#include "auditcore/copper/CopperDistanceEdge.h"
#include "auditcore/intake/LayerAnalyze.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrSeg.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/model/ZrSymbolCircle.h"
#include "boardkit/shapes/ZrGeo.h"
#include "boardkit/shapes/ZrGeoSeg.h"

HoleDistanceEdge* HoleDistanceEdge::Create() { return new HoleDistanceEdge; }

void HoleDistanceEdge::Release(HoleDistanceEdge* analyser) { delete analyser; }

void HoleDistanceEdge::Release() { delete this; }

HoleDistanceEdge::~HoleDistanceEdge() {
    for (CopperToBoardResult* r : results) delete r;
}

void HoleDistanceEdge::StartAnalyze() {
    // Old findings go even when step is null, so a run without a step leaves an empty list.
    for (CopperToBoardResult* r : results) delete r;
    results.clear();
    if (!step) return;
    LayerAnalyze layers;
    layers.pStep = step;
    layers.StartAnalyze();
    for (ZrLayerref* drill : layers.vecDrill) drill->NetExtract(kNetGap);
    outlineLayer = layers.pOutline;
    ZrLayerref* edge = nullptr;
    if (outlineLayer) {
        edge = BuildOutlineLayer(outlineLayer, step);
    } else {
        edge = ZrLayerref::Create();
        ZrSymbolCircle* symbol = ZrSymbolCircle::Create();
        // Radius zero keeps the drawn line on the profile itself, so no stroke width shortens the
        // measured distance.
        symbol->SetRadius(0.0);
        // The new index lies above the layer's highest and is at least 11: a highest index of 3
        // gives 11, one of 14 gives 15.
        symbol->SetSymbolIndex(std::max(10, edge->GetMaxSymbolIndex()) + 1);
        edge->AppendSymbol(symbol);
        for (ZrGeoShape* shape : step->GetAllProfileGeoShape()) {
            ZrGeo* geo = shape->GetGeoRef();
            if (!geo || geo->GetGeoType() != GEO_SEG) continue;
            ZrGeoSeg* s = static_cast<ZrGeoSeg*>(geo);
            ZrSeg* line = ZrSeg::Create();
            line->SetStartPoint(s->GetStartPoint());
            line->SetEndPoint(s->GetEndPoint());
            line->SetSymbol(symbol);
            edge->AppendEntity(line);
        }
        edge->Update();
    }
    for (ZrLayerref* drill : layers.vecDrill) AnalyzeDistance(drill, edge);
    edge->Release();
    std::stable_sort(results.begin(), results.end(), [](const CopperToBoardResult* a, const CopperToBoardResult* b) {
        return a->dDistance < b->dDistance;
    });
}

void HoleDistanceEdge::AnalyzeDistance(ZrLayerref* drill, ZrLayerref* edge) {
    if (!drill || !edge || !step) return;
    ForEachThinEdgeShape(edge, step, limit, [&](ZrGeoShape* shape, const BoundBox& box, double arcHalfWidth) {
        CopperNearBoardSearch visitor(drill, limit, shape, false, arcHalfWidth);
        drill->GeoSearchDiy(box, visitor);
        // The findings taken from the visitor belong to results from here on, which deletes them
        // later.
        for (CopperToBoardResult* r : visitor.TakeResults()) results.push_back(r);
    });
}
