/*
 * Copies a rout layer into a new layer of the same step with its points scaled about a centre, and
 * separately runs the rout analysis followed by the tool-path builder. The setters keep the X and
 * Y scales in step with the integer factors and their common divisor. CreateOffsetRouting settles
 * the layer name, creates the layer, clones the symbols and then the entities, and moves each
 * supported clone through ZoomEntity and ZoomPoint. AutoRouting hands the data layer made by the
 * analysis to the builder and keeps only the travel length.
 */
#include "auditcore/outline/RoutingToolPathAmend.h"

#include <cstdio>
#include <string>

#include "auditcore/outline/RoutingAnalyze.h"
#include "auditcore/outline/RoutingToolPath.h"
#include "boardkit/model/Attribute.h"
#include "boardkit/model/ZrArc.h"
#include "boardkit/model/ZrColor.h"
#include "boardkit/model/ZrDerivedLayer.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrFlash.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrRouting.h"
#include "boardkit/model/ZrSeg.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/model/ZrSymbol.h"
#include "platform/Variant.h"

namespace {

// Collects the pieces in list order, so that a routing and its clone can be walked side by side by
// index. The list is circular: reaching the head again ends the walk, and an empty list gives an
// empty vector.
std::vector<ZrEntity*> Members(ZrRouting* r) {
    std::vector<ZrEntity*> out;
    list_head* head = r->GetRoutingHead();
    for (list_head* p = head->next; p != head; p = p->next) out.push_back(static_cast<ZrEntity*>(ZrObject::FromLink(p)));
    return out;
}

// Copies the rout number mark, and no other attribute.
void CopyRoutingMark(ZrEntity* from, ZrEntity* to) {
    _variant_t value;
    if (!from->GetObjectAttribute() || !from->GetObjectAttribute()->GetValue("ptr_entity_routing", value)) return;
    Attribute* table = Attribute::Create();
    table->SetValue("ptr_entity_routing", value);
    to->SetObjectAttribute(table);
}

}  // namespace

// The factor is a signed deviation from full size: with the divisor 10000, 5 gives the scale
// 1.0005 and -5 gives 0.9995.
void RoutingToolPathAmend::SetXZoomFactor(int f) {
    xZoomFactor = f;
    xScale = f / zoomFactorMultiple + 1;
}

void RoutingToolPathAmend::SetYZoomFactor(int f) {
    yZoomFactor = f;
    yScale = f / zoomFactorMultiple + 1;
}

void RoutingToolPathAmend::SetZoomFactorMultiple(double m) {
    // The divisor must not be near zero, since both scales divide by it; such a value leaves the
    // old divisor and scales in place.
    if (m > -1e-8 && m < 1e-8) return;
    zoomFactorMultiple = m;
    xScale = xZoomFactor / m + 1;
    yScale = yZoomFactor / m + 1;
}

AcGePoint2d RoutingToolPathAmend::ZoomPoint(AcGePoint2d p) const {
    const AcGePoint2d a(p.x * xScale, p.y * yScale);
    if (zoomCentre.isEqualTo(AcGePoint2d(0, 0))) return a;
    // Equals centre + (p - centre) * scale on each axis. With centre x 10, scale 1.5 and p.x 20
    // this is 30 + 10 - 15 = 25, so the centre itself stays put.
    return AcGePoint2d(a.x + zoomCentre.x - zoomCentre.x * xScale, a.y + zoomCentre.y - zoomCentre.y * yScale);
}

// Moves only the defining points; the symbol, and with it the tool width, is left as it is.
void RoutingToolPathAmend::ZoomEntity(ZrEntity* e) const {
    if (auto* seg = dynamic_cast<ZrSeg*>(e)) {
        seg->SetStartPoint(ZoomPoint(seg->GetStartPoint()));
        seg->SetEndPoint(ZoomPoint(seg->GetEndPoint()));
    } else if (auto* arc = dynamic_cast<ZrArc*>(e)) {
        arc->SetStartPoint(ZoomPoint(arc->GetStartPoint()));
        arc->SetEndPoint(ZoomPoint(arc->GetEndPoint()));
        arc->SetCenterPoint(ZoomPoint(static_cast<const ZrArcData*>(arc)->GetCenterPoint()));
    } else if (auto* flash = dynamic_cast<ZrFlash*>(e)) {
        flash->SetPosition(ZoomPoint(flash->GetPosition()));
    }
    e->SetDirty(true);
}

void RoutingToolPathAmend::CreateOffsetRouting() {
    if (!sourceLayerref) return;
    auto* step = dynamic_cast<ZrStep*>(sourceLayerref->GetParent());
    ZrJob* job = step ? step->GetJob() : nullptr;
    // The step's job comes first; the layer reference's own job is used only when the step gives
    // none.
    if (!job) job = sourceLayerref->GetJob();
    if (!step || !job) return;

    const std::wstring sourceName = sourceLayerref->GetLayer() ? sourceLayerref->GetLayer()->GetName() : L"";
    const size_t dot = sourceName.rfind(L'.');
    wchar_t factors[64];
    std::swprintf(factors, 64, L"_X%dY%d", xZoomFactor, yZoomFactor);
    // The last extension is dropped: "board.rou" with factors 5 and -3 becomes "board_X5Y-3.rou".
    // A name without a dot gives "SubDefault_X5Y-3.rou".
    const std::wstring wanted =
        (dot == std::wstring::npos ? std::wstring(L"SubDefault") : sourceName.substr(0, dot)) + factors + L".rou";
    const std::wstring name =
        ClaimDerivedLayerName(job, wanted, kScaledRoutLayerMark, EarlierOutput::Replace, sourceLayerref->GetLayer());

    ZrLayer* layer = ZrLayer::Create();
    layer->SetColor(ZrColor::GetFreeColor());
    layer->SetName(name.c_str());
    MarkDerivedLayer(layer, kScaledRoutLayerMark);
    job->AppendLayer(layer);
    ZrLayerref* copy = ZrLayerref::Create();
    copy->SetLayer(layer);
    copy->setJob(job);
    step->AppendLayerref(copy);
    copyLayerref = copy;

    // Symbols go in before the entities, because each clone is pointed below at the copy's symbol
    // of the same index.
    for (ZrSymbol* s : sourceLayerref->GetAllSymbol()) copy->AppendSymbol(s->Clone());
    for (ZrEntity* e : sourceLayerref->GetAllEntity()) {
        ZrEntity* clone = e->Clone();
        if (!clone) continue;
        clone->SetEntColor(e->GetEntColor() == 0 ? 225 : e->GetEntColor());
        if (ZrSymbol* s = e->GetSymbol()) clone->SetSymbol(copy->GetSymbol(s->GetSymbolIndex()));
        CopyRoutingMark(e, clone);
        if (auto* routing = dynamic_cast<ZrRouting*>(clone)) {
            const std::vector<ZrEntity*> members = Members(routing);
            // A routing without pieces is released here and never reaches the copy.
            if (members.empty()) {
                clone->Release();
                continue;
            }
            // The pieces carry the rout numbers of the tool-path layer.
            const std::vector<ZrEntity*> sourceMembers = Members(static_cast<ZrRouting*>(e));
            // Pieces are paired by position, which relies on the clone keeping the order of its
            // source.
            for (size_t i = 0; i < members.size(); ++i) {
                if (i < sourceMembers.size()) {
                    CopyRoutingMark(sourceMembers[i], members[i]);
                    if (ZrSymbol* s = sourceMembers[i]->GetSymbol())
                        members[i]->SetSymbol(copy->GetSymbol(s->GetSymbolIndex()));
                }
                ZoomEntity(members[i]);
            }
            // ZoomEntity ran on the pieces only, so the routing that holds them is marked as
            // changed here.
            routing->SetDirty(true);
        } else if (e->GetEntityType() == ENTITY_SEG || e->GetEntityType() == ENTITY_ARC ||
                   e->GetEntityType() == ENTITY_FLASH) {
            // Entities of other types are still appended, at their original coordinates.
            ZoomEntity(clone);
        }
        copy->AppendEntity(clone);
    }
    copy->Update();
}

void AutoRouting::StartAnalyze() {
    RoutingAnalyze analysis;
    analysis.routLayer = routLayer;
    analysis.drillLayer = drillLayer;
    analysis.StartAnalyze();
    if (!analysis.dataLayer) return;
    RoutingToolPath builder;
    builder.routLayerref = analysis.dataLayer;
    builder.drillLayerref = analysis.drillLayer;
    builder.firstToolDiameter = firstToolDiameter;
    builder.secondToolDiameter = secondToolDiameter;
    builder.thirdToolDiameter = thirdToolDiameter;
    builder.CreateToolPath();
    // The travel is read after CreateToolPath, which fills the paths it sums, and before the
    // builder that owns them goes out of scope.
    routTravel = builder.GetRoutTravel();
}
