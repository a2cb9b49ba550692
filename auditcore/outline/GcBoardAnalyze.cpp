/*
 * Runs two independent checks on a step and gathers their findings in one message and one map of
 * records, from which the pass flag is worked out last. Both checks add to state that is emptied
 * at the start of a run, so neither may clear it. A separate small class measures an outline layer
 * by the centre lines of its segments and arcs.
 */
#include "auditcore/outline/GcBoardAnalyze.h"

#include <string>

#include "auditcore/framework/ResultBase.h"
#include "auditcore/intake/LayerAnalyze.h"
#include "auditcore/outline/CheckGeosOutOfProfile.h"
#include "auditcore/outline/CheckOutLine.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/shapes/ZrGeo.h"
#include "boardkit/shapes/ZrGeoArc.h"
#include "boardkit/shapes/ZrGeoSeg.h"

GcBoardAnalyze::~GcBoardAnalyze() { ClearResults(); }

// Each record gets its Release here before the map drops the pointers, so the destructor and the
// next run cannot release it a second time.
void GcBoardAnalyze::ClearResults() {
    for (auto& entry : results)
        for (ResultBase* r : entry.second)
            if (r) r->Release();
    results.clear();
}

void GcBoardAnalyze::StartAnalyze() {
    ClearResults();
    message.clear();
    passed = 1;
    if (!step) return;
    if (checkOutProfile) {
        ZrLayerref* gko = step->GetLayerrefByName(L"gko");
        CheckGeosOutOfProfile checker;
        checker.margin = 1.5;
        std::vector<OutProfileAndLrfMap> outside;
        checker.DoCheckOutProfileEntityForStep(step, outside);
        int positive = 0, negative = 0;
        std::vector<ResultBase*> records;
        for (OutProfileAndLrfMap& rec : outside) {
            for (ZrEntity* e : rec.entities) {
                (e->IsPositive() ? positive : negative)++;
                std::vector<ZrLayerref*> layers{rec.layer};
                if (gko) layers.push_back(gko);
                // The feature has already been counted, so a null record leaves the counts in the
                // message higher than the number of records.
                if (ResultBase* r = TransToResultBoxSpirit(e->GetBoundBox(), layers, 0.0508)) records.push_back(r);
            }
        }
        if (positive + negative > 0)
            message += L"板外有正性图形" + std::to_wstring(positive) + L"个,负性图像" + std::to_wstring(negative) +
                       L"个,清查看;\r\n";
        // The key is stored even with an empty list, so the pass test at the end looks into the
        // lists and not at the size of the map.
        results[L"OutProfile"] = records;
    }
    if (checkOutline) {
        LayerAnalyze layers;
        layers.pStep = step;
        layers.StartAnalyzeGc();
        // A missing outline layer fails the board through the message alone, since the matching
        // below is then skipped.
        if (!layers.pOutline) message += L"没有gko层;\r\n";
        std::vector<ZrLayerref*> examined;
        if (layers.pTopSignal) examined.push_back(layers.pTopSignal);
        if (layers.pBotSignal) examined.push_back(layers.pBotSignal);
        for (ZrLayerref* l : layers.vecInnerSignal) examined.push_back(l);
        if (layers.pTopSilk) examined.push_back(layers.pTopSilk);
        if (layers.pBotSilk) examined.push_back(layers.pBotSilk);
        std::vector<ResultBase*> touch;
        if (layers.pOutline) {
            for (ZrLayerref* l : examined) {
                CheckOutLine matcher;
                std::vector<ZrEntity*> entities;
                matcher.SearchOutLine(layers.pOutline, l, entities);
                if (entities.empty()) continue;
                std::vector<ZrLayerref*> list{l};
                if (ResultBase* r = TransToResultShowEntities(list, entities)) touch.push_back(r);
            }
        }
        if (!touch.empty()) results[L"OutlineTouch"] = touch;
    }
    if (!message.empty()) passed = 0;
    for (const auto& entry : results)
        if (!entry.second.empty()) passed = 0;
}

void GcGkoSize::StartAnalyze() {
    if (!layer) return;
    layer->NetExtract(0.000254);
    BoundBox all;
    list_head* head = layer->GetGeoShapeHead();
    for (list_head* p = head->next; p != head; p = p->next) {
        ZrGeoShape* s = ZrGeoShape::FromLink(p);
        ZrGeo* geo = s->GetGeoRef();
        if (!geo) continue;
        BoundBox b;
        if (geo->GetGeoType() == GEO_SEG) {
            ZrGeoSeg* g = static_cast<ZrGeoSeg*>(geo);
            b.Combine(g->GetStartPoint().x, g->GetStartPoint().y);
            b.Combine(g->GetEndPoint().x, g->GetEndPoint().y);
        } else if (geo->GetGeoType() == GEO_ARC) {
            ZrGeoArc* g = static_cast<ZrGeoArc*>(geo);
            const ZrBoundBox2d cb = g->TransToAcGeArc2d().GetBoundBox();
            b = BoundBox(cb.minx, cb.maxx, cb.miny, cb.maxy);
        } else {
            continue;
        }
        // Each box grows by the same margin, which is taken off the union once. A segment from x 0
        // to 10 becomes -0.127 to 10.127 and ends as 0 to 10 again.
        b.Extend(0.127);
        all.Combine(b);
    }
    // Without a segment or arc the size keeps its earlier value.
    if (!all.IsValid()) return;
    all.Extend(-0.127);
    size = all;
}
