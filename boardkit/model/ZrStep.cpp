/*
 * Keeps the contents of a step: its layers, its profile, its repeats of other steps, and the
 * netlist and drill data imported for it. The layers are the step's child objects, and the methods
 * that show, hide or switch them hand the work and snap flags on from one to another. Rendering
 * draws the shown layers and then the profile, whose repeats draw the profiles of other steps
 * under their own matrices. The netlist device supplies a layer of points, whose records are
 * sorted into maps that are rebuilt when that layer changes.
 */
#include "boardkit/model/ZrStep.h"

#include <GL/gl.h>

#include <cmath>
#include <cwchar>

#include "boardkit/camio/DrrFileParse.h"
#include "boardkit/camio/ExtrepParse.h"
#include "boardkit/model/Attribute.h"
#include "boardkit/model/ZrContext.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStringUtil.h"
#include "boardkit/shapes/ZrGeo.h"
#include "boardkit/shapes/ZrGeoArc.h"
#include "boardkit/shapes/ZrGeoSeg.h"
#include "boardkit/shapes/ZrGeoSurface.h"
#include "geometry/ZrMath.h"

namespace {

// The cast is unchecked, so the children of a step must be ZrLayerref objects and nothing else.
ZrLayerref* AsLayerref(ZrObject* object) {
    return static_cast<ZrLayerref*>(object);
}

}  // namespace

// ---------------------------------------------------------------- ZrRepeat

ZrRepeat* ZrRepeat::Create() {
    return new ZrRepeat();
}

ZrRepeat::ZrRepeat() {
    list_init(&m_link);
    m_link.owner = this;
}

ZrRepeat::~ZrRepeat() = default;

void ZrRepeat::Release() {
    delete this;
}

// The step is looked up by name at each call and not kept, so the result follows the job's present
// steps. Without an owner, or when the owner is in no job, it is null.
ZrStep* ZrRepeat::GetRepeatedStep() const {
    ZrJob* job = m_pOwner ? m_pOwner->GetJob() : nullptr;
    return job ? job->GetStep(m_stepName.c_str()) : nullptr;
}

// Maps a point p of the repeated step, whose datum is d, to its place in copy (i, j). The order
// matters: datum to the origin, mirror, turn, then move. With an angle of 90 and no mirror, a
// point 1 to the right of the datum becomes (0, -1) before the move. Draw builds the same mapping
// from matrices, so a change here has to be made there too.
AcGePoint2d ZrRepeat::MapPoint(int i, int j, const AcGePoint2d& d, const AcGePoint2d& p) const {
    double x = p.x - d.x;
    double y = p.y - d.y;
    // Mirroring about the Y axis changes the sign of x, and about the X axis that of y.
    if (m_bMirrorY) x = -x;
    if (m_bMirrorX) y = -y;
    if (m_angle != 0.0) {
        // Clockwise by the angle.
        const double a = ZrMath::Deg2Rad(m_angle);
        const double c = std::cos(a);
        const double s = std::sin(a);
        const double rx = x * c + y * s;
        const double ry = -x * s + y * c;
        x = rx;
        y = ry;
    }
    return AcGePoint2d(x + m_position.x + i * m_offsetX, y + m_position.y + j * m_offsetY);
}

// The box of the repeated step's own profile, mapped for each copy. All four corners are needed,
// since after a turn any of them may be the outermost. For a turned copy the result can be larger
// than the profile itself, and repeats inside the repeated step are not counted.
BoundBox ZrRepeat::GetBoundbox() const {
    BoundBox result;
    const ZrStep* step = GetRepeatedStep();
    if (!step) return result;
    const BoundBox b = step->GetProfBox();
    if (!b.IsValid()) return result;
    const AcGePoint2d d = step->GetDatumPos();
    const AcGePoint2d corners[4] = {AcGePoint2d(b.minx, b.miny), AcGePoint2d(b.maxx, b.miny),
                                    AcGePoint2d(b.maxx, b.maxy), AcGePoint2d(b.minx, b.maxy)};
    for (int i = 0; i < m_nCountX; ++i) {
        for (int j = 0; j < m_nCountY; ++j) {
            for (const AcGePoint2d& corner : corners) {
                const AcGePoint2d q = MapPoint(i, j, d, corner);
                result.Combine(q.x, q.y);
            }
        }
    }
    return result;
}

void ZrRepeat::Draw(ZrContext* context, bool /*flag*/) {
    ZrStep* step = GetRepeatedStep();
    // Stops the recursion when a step repeats itself, directly or through another step:
    // DrawProfile would otherwise come back here without end.
    if (!step || step->IsBeingDrawn()) return;
    const AcGePoint2d d = step->GetDatumPos();
    for (int i = 0; i < m_nCountX; ++i) {
        for (int j = 0; j < m_nCountY; ++j) {
            // The matrix form of MapPoint: placed, turned, mirrored, datum
            // to the origin, applied to a point from the right.
            glPushMatrix();
            glTranslated(m_position.x + i * m_offsetX, m_position.y + j * m_offsetY, 0.0);
            // The axis points along negative z, which makes the turn clockwise, as in MapPoint.
            if (m_angle != 0.0) glRotated(m_angle, 0.0, 0.0, -1.0);
            glScaled(m_bMirrorY ? -1.0 : 1.0, m_bMirrorX ? -1.0 : 1.0, 1.0);
            glPushMatrix();
            glTranslated(-d.x, -d.y, 0.0);
            step->DrawProfile(context);
            glPopMatrix();
            glPopMatrix();
        }
    }
}

// ------------------------------------------------------------------ ZrStep

ZrStep* ZrStep::Create() {
    return new ZrStep();
}

// The list heads have to be initialised before anything walks or appends to them, because an empty
// list is a head linked to itself.
ZrStep::ZrStep() {
    list_init(&m_profile);
    list_init(&m_repeats);
    m_palette.InitColor();
}

ZrStep::~ZrStep() {
    ClearAllLayerref();
    ClearProfileData();
    ClearRepeatData();
    if (m_pExtrep) m_pExtrep->Release();
    if (m_pDrr) m_pDrr->Release();
    IPCParseDevice::Release(m_pIpc);
}

ZrJob* ZrStep::GetJob() const {
    // Null when the step has no parent or its parent is not a job.
    return dynamic_cast<ZrJob*>(GetParent());
}

// ------------------------------------------------------- layers in step

bool ZrStep::Holds(const ZrLayerref* layerref) const {
    for (ZrTreeObject* c = GetFirstChild(); c; c = c->GetNextSibling())
        if (c == layerref) return true;
    return false;
}

// Null and a layer already in the step are ignored. A new work layer takes the flag from the
// present one; the search runs before the append, as otherwise it would find the new layer itself
// and clear its flag.
void ZrStep::AppendLayerref(ZrLayerref* layerref) {
    if (!layerref || Holds(layerref)) return;
    if (layerref->IsWorkLayer()) {
        ZrLayerref* last = nullptr;
        for (ZrTreeObject* c = GetFirstChild(); c; c = c->GetNextSibling())
            if (AsLayerref(c)->IsWorkLayer()) last = AsLayerref(c);
        if (last) last->SetWork(false);
    }
    AppendObject(this, layerref);
    m_bBoardNetDirty = true;
}

void ZrStep::DeleteLayer(ZrLayerref* layerref) {
    if (!layerref) return;
    RemoveSubObject(this, layerref);
    layerref->Release();
}

void ZrStep::ClearAllLayerref() {
    // The first child is fetched anew each time, since the one just handled has been unlinked and
    // released and cannot lead to the next.
    while (ZrTreeObject* c = GetFirstChild()) {
        RemoveSubObject(this, c);
        c->Release();
    }
}

ZrLayerref* ZrStep::GetLayerrefByLayer(const ZrLayer* layer) const {
    for (ZrTreeObject* c = GetFirstChild(); c; c = c->GetNextSibling())
        if (AsLayerref(c)->GetLayer() == layer) return AsLayerref(c);
    return nullptr;
}

ZrLayerref* ZrStep::GetLayerrefByName(const wchar_t* name) const {
    if (!name) return nullptr;
    for (ZrTreeObject* c = GetFirstChild(); c; c = c->GetNextSibling()) {
        ZrLayer* layer = AsLayerref(c)->GetLayer();
        if (layer && std::wcscmp(layer->GetName(), name) == 0) return AsLayerref(c);
    }
    return nullptr;
}

std::vector<ZrLayerref*> ZrStep::GetAllLayerref() const {
    std::vector<ZrLayerref*> out;
    for (ZrTreeObject* c = GetFirstChild(); c; c = c->GetNextSibling()) out.push_back(AsLayerref(c));
    return out;
}

ZrLayerref* ZrStep::GetWorkLayer() const {
    for (ZrTreeObject* c = GetFirstChild(); c; c = c->GetNextSibling())
        if (AsLayerref(c)->IsWorkLayer()) return AsLayerref(c);
    return nullptr;
}

// Passes the snap flag to the next shown layer after this one, wrapping round to the start of the
// list. With layers A, B, C, D, where B gives up the flag and C is hidden, D gets it. When no
// other layer is shown, no layer has the flag afterwards.
void ZrStep::MoveSnapAway(ZrLayerref* layerref) {
    layerref->SetSnap(false);
    const std::vector<ZrLayerref*> all = GetAllLayerref();
    std::size_t at = 0;
    while (at < all.size() && all[at] != layerref) ++at;
    for (std::size_t k = at + 1; k < all.size(); ++k) {
        if (all[k]->IsShow()) {
            all[k]->SetSnap(true);
            return;
        }
    }
    for (std::size_t k = 0; k < at && k < all.size(); ++k) {
        if (all[k]->IsShow()) {
            all[k]->SetSnap(true);
            return;
        }
    }
}

// Shows or hides a layer and keeps the work and snap flags on shown layers. Hiding the work layer
// hands both on, by different rules: with A, B and C shown and B holding both, snap goes to C, the
// next one, and work to A, the first one. Showing a layer while there is no work layer makes it
// both work and snap layer.
void ZrStep::SetShowLayerref(ZrLayerref* layerref, bool show) {
    if (!layerref) return;
    // Both are found before any flag changes, so firstOther is a layer that was shown and was not
    // the work layer on entry.
    ZrLayerref* work = nullptr;
    ZrLayerref* firstOther = nullptr;
    for (ZrTreeObject* c = GetFirstChild(); c; c = c->GetNextSibling()) {
        ZrLayerref* l = AsLayerref(c);
        if (l->IsWorkLayer())
            work = l;
        else if (!firstOther && l->IsShow())
            firstOther = l;
    }
    if (work && layerref != work) {
        if (show != layerref->IsShow()) layerref->SetShow(show);
        if (!show && layerref->IsSnapLayer()) MoveSnapAway(layerref);
    } else if (work) {
        // The work layer counts as shown already, so there is nothing to do.
        if (show) return;
        layerref->SetWork(false);
        if (layerref->IsShow()) layerref->SetShow(false);
        if (layerref->IsSnapLayer()) MoveSnapAway(layerref);
        if (firstOther) firstOther->SetWork(true);
    } else if (show) {
        if (!layerref->IsShow()) layerref->SetShow(true);
        layerref->SetWork(true);
        if (!layerref->IsSnapLayer()) {
            for (ZrTreeObject* c = GetFirstChild(); c; c = c->GetNextSibling()) AsLayerref(c)->SetSnap(false);
            layerref->SetSnap(true);
        }
    } else if (layerref->IsShow()) {
        layerref->SetShow(false);
    }
}

// Turning the flag on clears it from every layer first, so that only one holds it. Turning it off
// hands it to another shown layer.
void ZrStep::SetSnapLayerref(ZrLayerref* layerref, bool snap) {
    if (!layerref) return;
    if (snap) {
        if (layerref->IsSnapLayer()) return;
        for (ZrTreeObject* c = GetFirstChild(); c; c = c->GetNextSibling()) AsLayerref(c)->SetSnap(false);
        layerref->SetSnap(true);
    } else if (layerref->IsSnapLayer()) {
        MoveSnapAway(layerref);
    }
}

// Only moves the work flag to a shown layer; a call with false or for a hidden layer changes
// nothing. The snap flag follows the work flag.
void ZrStep::SetWorkLayerref(ZrLayerref* layerref, bool work) {
    if (!layerref || !work || !layerref->IsShow()) return;
    for (ZrTreeObject* c = GetFirstChild(); c; c = c->GetNextSibling()) AsLayerref(c)->SetWork(false);
    layerref->SetWork(true);
    if (!layerref->IsSnapLayer()) {
        for (ZrTreeObject* c = GetFirstChild(); c; c = c->GetNextSibling()) AsLayerref(c)->SetSnap(false);
        layerref->SetSnap(true);
    }
}

namespace {

// Moves a flag (read by has, written by set) from the shown layer in step
// that holds it to the next shown one, wrapping round.
template <class Has, class Set>
ZrLayerref* SwitchFlag(const std::vector<ZrLayerref*>& all, Has has, Set set) {
    // Only shown layers take part. With three shown and the last one holding the flag, (2 + 1) % 3
    // gives 0, the first. The result is null and nothing changes when no shown layer holds the
    // flag or fewer than two are shown.
    std::vector<ZrLayerref*> shown;
    for (ZrLayerref* l : all)
        if (l->IsShow()) shown.push_back(l);
    std::size_t at = 0;
    while (at < shown.size() && !(shown[at]->*has)()) ++at;
    if (at == shown.size() || shown.size() < 2) return nullptr;
    ZrLayerref* next = shown[(at + 1) % shown.size()];
    (shown[at]->*set)(false);
    (next->*set)(true);
    return next;
}

}  // namespace

ZrLayerref* ZrStep::SwitchSnapLayer() {
    return SwitchFlag(GetAllLayerref(), &ZrLayerref::IsSnapLayer, &ZrLayerref::SetSnap);
}

// Unlike SetWorkLayerref, this leaves the snap flag where it is.
ZrLayerref* ZrStep::SwitchWorkLayer() {
    return SwitchFlag(GetAllLayerref(), &ZrLayerref::IsWorkLayer, &ZrLayerref::SetWork);
}

// Going through SetShowLayerref keeps the flag rules: if there is no work layer, the first layer
// in the list becomes work and snap layer, and the others are only shown.
void ZrStep::SetAllLayerOn() {
    for (ZrLayerref* l : GetAllLayerref()) {
        l->SetShowTraces(true);
        l->SetShowFlashes(true);
        SetShowLayerref(l, true);
    }
}

// The flags move ahead of the loop: with A, B and C shown and A holding both, hiding A passes them
// to B, hiding B to C, and hiding C leaves none. Traces and flashes are switched on, so a layer
// shown later appears with both.
void ZrStep::SetAllLayerOff() {
    for (ZrLayerref* l : GetAllLayerref()) {
        l->SetShowTraces(true);
        l->SetShowFlashes(true);
        SetShowLayerref(l, false);
    }
}

void ZrStep::SetAllAffectOn() {
    for (ZrTreeObject* c = GetFirstChild(); c; c = c->GetNextSibling()) AsLayerref(c)->SetAffect(true);
}

void ZrStep::SetAllAffectOff() {
    for (ZrTreeObject* c = GetFirstChild(); c; c = c->GetNextSibling()) AsLayerref(c)->SetAffect(false);
}

// Adds the board layers to those affected; layers of another kind keep the state they had.
void ZrStep::SetAllAffectBoardOn() {
    for (ZrTreeObject* c = GetFirstChild(); c; c = c->GetNextSibling()) {
        ZrLayer* layer = AsLayerref(c)->GetLayer();
        if (layer && layer->GetLayerAttr() == LAYER_ATTR_BOARD) AsLayerref(c)->SetAffect(true);
    }
}

// A hidden layer keeps its selection.
void ZrStep::ClearEntitySelected() {
    for (ZrTreeObject* c = GetFirstChild(); c; c = c->GetNextSibling())
        if (AsLayerref(c)->IsShow()) AsLayerref(c)->ClearEntitySelected();
}

void ZrStep::ClearGeoShapeSelected() {
    for (ZrTreeObject* c = GetFirstChild(); c; c = c->GetNextSibling())
        if (AsLayerref(c)->IsShow()) AsLayerref(c)->ClearGeoSelected();
}

void ZrStep::GetSelectedEntity(std::vector<ZrEntity*>& out) const {
    for (ZrTreeObject* c = GetFirstChild(); c; c = c->GetNextSibling()) {
        ZrLayerref* l = AsLayerref(c);
        // Gathers from the work layer and each affected layer, without asking whether it is shown.
        if (l->IsWorkLayer() || l->IsAffectLayer()) l->GetSelectedEntity(out);
    }
}

void ZrStep::GetSelectGeoShape(std::vector<ZrGeoShape*>& out) const {
    for (ZrTreeObject* c = GetFirstChild(); c; c = c->GetNextSibling()) {
        ZrLayerref* l = AsLayerref(c);
        if (l->IsWorkLayer() || l->IsAffectLayer()) l->GetSelectedGeoshape(out);
    }
}

BoundBox ZrStep::GetAllShowLayerBox() const {
    BoundBox box;
    for (ZrTreeObject* c = GetFirstChild(); c; c = c->GetNextSibling())
        if (AsLayerref(c)->IsShow()) box.Combine(AsLayerref(c)->GetBoundBox());
    return box;
}

// ------------------------------------------------ profile and repeats

void ZrStep::AppendToProfile(ZrGeo* geo) {
    // The list links the ZrGeoShape made around the geometry, and ClearProfileData releases that
    // shape.
    list_add_tail(ZrGeoShape::Create(geo)->GetLink(), &m_profile);
}

void ZrStep::ClearProfileData() {
    while (!list_empty(&m_profile)) {
        list_head* link = m_profile.next;
        // Unlinked before the release, because the link is reached through the shape and must not
        // be used after it.
        list_del(link);
        ZrGeoShape::FromLink(link)->Release();
    }
}

std::vector<ZrGeoShape*> ZrStep::GetAllProfileGeoShape() const {
    std::vector<ZrGeoShape*> out;
    for (list_head* p = m_profile.next; p != &m_profile; p = p->next) out.push_back(ZrGeoShape::FromLink(p));
    return out;
}

BoundBox ZrStep::GetProfBox() const {
    BoundBox box;
    for (list_head* p = m_profile.next; p != &m_profile; p = p->next)
        box.Combine(ZrGeoShape::FromLink(p)->GetBoundBox());
    return box;
}

// Gives a new loop that the caller has to release, or null for an empty profile or a surface
// without an outline. When the first shape is a surface, its outline alone is the result.
ZrGeoLoop* ZrStep::GetProfileGeoLoop() const {
    if (list_empty(&m_profile)) return nullptr;
    ZrGeo* first = ZrGeoShape::FromLink(m_profile.next)->GetGeoRef();
    if (first && first->GetGeoType() == GEO_SURFACE) {
        ZrGeoLoop* outline = static_cast<ZrGeoSurface*>(first)->GetOutline();
        return outline ? outline->Clone() : nullptr;
    }
    ZrGeoLoop* loop = ZrGeoLoop::Create();
    for (list_head* p = m_profile.next; p != &m_profile; p = p->next) {
        ZrGeo* geo = ZrGeoShape::FromLink(p)->GetGeoRef();
        if (!geo) continue;
        if (geo->GetGeoType() == GEO_SEG) {
            // Only end points are added, so the shapes must be in order round a closed outline. A
            // square drawn from (0, 0) through (1, 0), (1, 1) and (0, 1) and back gives those
            // corners with (0, 0) last. Shapes other than segments and arcs are passed over.
            loop->AppendVertex(static_cast<ZrGeoSeg*>(geo)->GetEndPoint());
        } else if (geo->GetGeoType() == GEO_ARC) {
            const ZrGeoArc* arc = static_cast<ZrGeoArc*>(geo);
            loop->AppendArcVertex(arc->GetEndPoint(), arc->GetCenterPoint(), arc->IsCCW());
        }
    }
    return loop;
}

// The step takes the repeat over and releases it in ClearRepeatData. The owner is needed by
// GetRepeatedStep, which finds the job through it. The repeat must not be in a list already, since
// its one link can serve only one list.
void ZrStep::AppendRepeat(ZrRepeat* repeat) {
    if (!repeat) return;
    repeat->SetOwner(this);
    list_add_tail(repeat->GetLink(), &m_repeats);
}

void ZrStep::ClearRepeatData() {
    while (!list_empty(&m_repeats)) {
        list_head* link = m_repeats.next;
        list_del(link);
        ZrRepeat::FromLink(link)->Release();
    }
}

// ------------------------------------------------------------------ drawing

void ZrStep::Render(ZrContext* context) {
    context->Clear();
    context->SaveContext();
    // The image takes the place of layers and profile alike; both ways end with EndScence.
    if (context->GetShowImage()) {
        context->Clear();
        context->DrawImage();
    } else {
        DrawLayers(context, true);
        context->Clear();
        DrawProfile(context);
    }
    context->EndScence();
}

// Each layer's highlighted entities are drawn right after its own entities and before the next
// layer's. The geometry shapes come in a second pass, after the entities of every shown layer.
void ZrStep::DrawLayers(ZrContext* context, bool clip) {
    const std::vector<ZrLayerref*> all = GetAllLayerref();
    for (ZrLayerref* l : all) {
        if (!l->IsShow() || !l->GetLayer()) continue;
        context->Clear();
        l->DrawEntitys(context, clip);
        context->Draw();
        context->SaveContext();
        context->Clear();
        l->DrawHighLightEntitys(context, clip);
        context->Draw();
        context->SaveContext();
    }
    for (ZrLayerref* l : all)
        if (l->IsShow()) l->DrawGeoShape(context, clip);
}

void ZrStep::DrawProfile(ZrContext* context) {
    if (m_bProfileShow) {
        // Marks the step for the time its repeats are drawn, which is what lets ZrRepeat::Draw
        // break a cycle. It has to be cleared again, or later repeats of this step would be left
        // out.
        m_bDrawing = true;
        for (list_head* p = m_profile.next; p != &m_profile; p = p->next)
            context->DrawGeo(ZrGeoShape::FromLink(p)->GetGeoRef());
        DrawRepeat(context, true);
        m_bDrawing = false;
    }
    // Outside the test above: the datum has its own switch and is drawn even when the profile is
    // hidden.
    DrawDatum(context);
}

void ZrStep::DrawRepeat(ZrContext* context, bool clip) {
    for (list_head* p = m_repeats.next; p != &m_repeats; p = p->next) ZrRepeat::FromLink(p)->Draw(context, clip);
}

void ZrStep::DrawDatum(ZrContext* context) {
    if (!m_bDatumShow) return;
    // Each arm reaches 5 pixels from the datum in x and y, so the cross is 10 pixels wide at the
    // current zoom. The two segments exist only for this call.
    const double s = 5 * context->GetPixelWidth();
    ZrGeoSeg* a = new ZrGeoSeg(AcGePoint2d(m_datum.x + s, m_datum.y + s), AcGePoint2d(m_datum.x - s, m_datum.y - s));
    ZrGeoSeg* b = new ZrGeoSeg(AcGePoint2d(m_datum.x + s, m_datum.y - s), AcGePoint2d(m_datum.x - s, m_datum.y + s));
    context->DrawGeo(a);
    context->DrawGeo(b);
    a->Release();
    b->Release();
}

// ------------------------------------------------------ CAM import data

void ZrStep::SetExtrepParse(ExtrepParse* parse) {
    // The step owns the parse and releases the old one when it is replaced. Setting the same
    // pointer again must not release it, as it stays in use.
    if (m_pExtrep && m_pExtrep != parse) m_pExtrep->Release();
    m_pExtrep = parse;
}

void ZrStep::SetDrrParse(DrrFileParse* parse) {
    if (m_pDrr && m_pDrr != parse) m_pDrr->Release();
    m_pDrr = parse;
}

int ZrStep::SetIpcFliePath(const std::string& path) {
    // The same path keeps the device and what it holds; another path replaces it. The result is 0
    // either way.
    if (m_pIpc && m_pIpc->GetIPCFilePath() == path) return 0;
    IPCParseDevice::Release(m_pIpc);
    m_pIpc = IPCParseDevice::Create(this, path);
    return 0;
}

// Replaces the device even when the origin is unchanged, since the records may differ.
void ZrStep::SetJobNetlist(const std::string& origin, std::vector<IPC_POINT_INFORMATION_EX> records) {
    IPCParseDevice::Release(m_pIpc);
    m_pIpc = IPCParseDevice::CreateFromRecords(this, origin, std::move(records));
}

std::string ZrStep::GetJobNetlistOrigin() const {
    return m_pIpc && m_pIpc->HoldsJobRecords() ? m_pIpc->GetIPCFilePath() : std::string();
}

std::string ZrStep::GetIpcFliePath() const {
    return m_pIpc ? m_pIpc->GetIPCFilePath() : std::string();
}

ZrLayerref* ZrStep::GetIPCDataLayerref() {
    return m_pIpc ? m_pIpc->GetIPCDataLayerref() : nullptr;
}

bool ZrStep::GetIPCInformationBy(int index, IPC_POINT_INFORMATION_EX& out) const {
    return m_pIpc && m_pIpc->GetIPCDataBy(index, out);
}

void ZrStep::initIPC(bool parsed) {
    if (m_pIpc) m_pIpc->setIsParse(parsed);
}

int ZrStep::ShowIPCLayer() {
    if (m_pIpc) m_pIpc->ShowLayer();
    return 0;
}

// An empty path changes nothing. Otherwise the old maps are dropped and, from here on,
// RefreshIpcPoints keeps the new ones up to date.
void ZrStep::setDefaultPathAndAnalysis(const std::string& path) {
    if (path.empty()) return;
    m_smdData.clear();
    m_smdInfo.clear();
    m_drlData.clear();
    m_pIpcPoints = nullptr;
    m_bIpcGiven = true;
    SetIpcFliePath(path);
    if (!m_pIpc) return;
    // For an unchanged path SetIpcFliePath has kept the old device with its old mark, so the mark
    // is cleared before the layer is asked for.
    m_pIpc->setIsParse(false);
    RelateIpcPoints(m_pIpc->GetIPCDataLayerref());
}

// Files the record of each point under its reference designator, its drill layer or its entity,
// and writes the record's data to the entity. One record can go into several maps: a record of
// kind 1 with the name VIA and a drill layer is in m_smdData under VIA and in m_drlData under that
// layer.
void ZrStep::RelateIpcPoints(ZrLayerref* points) {
    m_smdData.clear();
    m_smdInfo.clear();
    m_drlData.clear();
    m_pIpcPoints = points;
    // Remembered with the layer pointer so that RefreshIpcPoints can tell whether the maps still
    // fit.
    m_nIpcPointsGeneration = m_pIpc ? m_pIpc->GetLayerGeneration() : 0;
    if (!points) return;
    for (ZrEntity* entity : points->GetAllEntity()) {
        Attribute* table = entity->GetObjectAttribute();
        _variant_t number;
        // Only entities that carry a record number come from the netlist; the others are left as
        // they are.
        if (!table || !table->GetValue("ptr_entity_ipc", number)) continue;
        IPC_POINT_INFORMATION_EX record;
        GetIPCInformationBy(number.GetInt32(), record);
        if (!record.refDes.empty()) m_smdData[record.refDes].push_back(record);
        ZrEntity::IPC_DATA data;
        data.kind = record.recordKind;
        data.refDes = record.refDes;
        if (record.drillLayer && record.drillLayer->GetLayer())
            data.drillLayerName = ZrWStringToString(record.drillLayer->GetLayer()->GetName());
        data.drillLayer = record.drillLayer;
        entity->setIpcData(data);
        if (record.recordKind == 1 && record.drillLayer) m_drlData[record.drillLayer].push_back(record);
        // The first test that holds decides. Kind 2 gets no drill attribute, and a via gets 2 even
        // when it is plated or has access; a point that meets none of the tests keeps its
        // attribute.
        if (record.recordKind == 2) {
            m_smdInfo[entity] = record;
        } else if (record.refDes == "VIA") {
            entity->SetDrillAttribute(2);
        } else if (record.hasAccess && record.accessSide == 0) {
            entity->SetDrillAttribute(0);
        } else if (record.plated && !record.plated2) {
            entity->SetDrillAttribute(1);
        }
    }
}

void ZrStep::RefreshIpcPoints() {
    if (!m_bIpcGiven || !m_pIpc) return;
    ZrLayerref* points = m_pIpc->GetIPCDataLayerref();
    // The pointer alone is not enough: a rebuilt layer may lie at the address of the old one, and
    // then only the generation differs.
    if (points != m_pIpcPoints || m_pIpc->GetLayerGeneration() != m_nIpcPointsGeneration) RelateIpcPoints(points);
}

// The reference is to the step's own map. A later call of one of these three getters may rebuild
// all three maps, so iterators and element pointers must not be kept across such calls.
const std::map<ZrEntity*, IPC_POINT_INFORMATION_EX>& ZrStep::getSmdInfo() {
    RefreshIpcPoints();
    return m_smdInfo;
}

const std::map<std::string, std::vector<IPC_POINT_INFORMATION_EX>>& ZrStep::getSmdData() {
    RefreshIpcPoints();
    return m_smdData;
}

const std::map<ZrLayerref*, std::vector<IPC_POINT_INFORMATION_EX>>& ZrStep::getDrlData() {
    RefreshIpcPoints();
    return m_drlData;
}
