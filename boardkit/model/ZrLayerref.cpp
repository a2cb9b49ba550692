#include "boardkit/model/ZrLayerref.h"

#include <GL/gl.h>

#include <array>

#include "boardkit/camio/FileFormat.h"
#include "boardkit/model/QuadTreeIndex.h"
#include "boardkit/model/ZrColor.h"
#include "boardkit/model/ZrContext.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/shapes/ZrGeo.h"

namespace {

ZrEntity* EntityOf(list_head* link) {
    return static_cast<ZrEntity*>(ZrObject::FromLink(link));
}

// Unlinks and releases every object of a list of model objects.
void ReleaseObjects(list_head* head) {
    while (!list_empty(head)) {
        list_head* link = head->next;
        list_del(link);
        ZrObject::FromLink(link)->Release();
    }
}

}  // namespace

ZrLayerref* ZrLayerref::Create() {
    return new ZrLayerref();
}

ZrLayerref::ZrLayerref() {
    list_init(&m_entities);
    list_init(&m_shapes);
    list_init(&m_symbols);
}

ZrLayerref::~ZrLayerref() {
    if (m_pEntityIndex) m_pEntityIndex->Release();
    if (m_pShapeIndex) m_pShapeIndex->Release();
    ReleaseObjects(&m_entities);
    while (!list_empty(&m_shapes)) {
        list_head* link = m_shapes.next;
        list_del(link);
        ZrGeoShape::FromLink(link)->Release();
    }
    ReleaseObjects(&m_symbols);
    if (m_pFileFormat) m_pFileFormat->Release();
}

void ZrLayerref::SetFileFormat(FileFormat* format) {
    if (m_pFileFormat && m_pFileFormat != format) m_pFileFormat->Release();
    m_pFileFormat = format;
}

void ZrLayerref::SetShow(bool show) {
    if (show == m_bShow) return;
    if (m_pLayer) {
        if (show)
            m_pLayer->SetColor(ZrColor::GetFreeColor());
        else
            ZrColor::FreeColor(m_pLayer->GetColor());
    }
    m_bShow = show;
}

std::vector<ZrEntity*> ZrLayerref::GetAllEntity() {
    std::vector<ZrEntity*> out;
    for (list_head* p = m_entities.next; p != &m_entities; p = p->next) out.push_back(EntityOf(p));
    return out;
}

void ZrLayerref::ClearEntitySelected() {
    for (list_head* p = m_entities.next; p != &m_entities; p = p->next) EntityOf(p)->SetSelected(false);
    m_bHasSelection = false;
}

void ZrLayerref::GetSelectedEntity(std::vector<ZrEntity*>& out) {
    for (list_head* p = m_entities.next; p != &m_entities; p = p->next)
        if (EntityOf(p)->IsSelected()) out.push_back(EntityOf(p));
}

void ZrLayerref::AppendGeoShape(ZrGeoShape* shape) {
    list_add_tail(shape->GetLink(), &m_shapes);
}

void ZrLayerref::ClearGeoSelected() {
    for (list_head* p = m_shapes.next; p != &m_shapes; p = p->next) ZrGeoShape::FromLink(p)->SetSelected(false);
}

void ZrLayerref::GetSelectedGeoshape(std::vector<ZrGeoShape*>& out) {
    for (list_head* p = m_shapes.next; p != &m_shapes; p = p->next)
        if (ZrGeoShape::FromLink(p)->IsSelected()) out.push_back(ZrGeoShape::FromLink(p));
}

BoundBox ZrLayerref::GetBoundBox() {
    if (m_box.IsValid() && !m_bDirty) return m_box;
    BoundBox box;
    for (list_head* p = m_entities.next; p != &m_entities; p = p->next) box.Combine(EntityOf(p)->GetBoundBox());
    m_box = box;
    return m_box;
}

// ------------------------------------------------------------------ drawing

namespace {

void SetGlColour(std::uint32_t colour) {
    glColor3ub(static_cast<GLubyte>(colour & 0xFF), static_cast<GLubyte>((colour >> 8) & 0xFF),
               static_cast<GLubyte>((colour >> 16) & 0xFF));
}

// One-pixel checkerboard: rows of 0xAA alternating with rows of 0x55.
const GLubyte* Checkerboard() {
    static const std::array<GLubyte, 128> pattern = [] {
        std::array<GLubyte, 128> rows{};
        for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = (i / 4) % 2 == 0 ? 0xAA : 0x55;
        return rows;
    }();
    return pattern.data();
}

}  // namespace

bool ZrLayerref::PassesFilters(ZrEntity* entity, bool clip, const BoundBox& view) const {
    const bool pad = entity->GetEntityType() == ENTITY_FLASH;
    if (pad ? !m_bShowFlashes : !m_bShowTraces) return false;
    return !clip || entity->ConnectWithBoundbox(view);
}

std::uint32_t ZrLayerref::GetEntORColor() const {
    const ZrStep* step = dynamic_cast<const ZrStep*>(GetParent());
    if (!step || !m_pLayer) return 0xFFFFFF;
    const std::uint32_t c = m_pLayer->GetColor();
    int r = static_cast<int>(c & 0xFF), g = static_cast<int>((c >> 8) & 0xFF), b = static_cast<int>((c >> 16) & 0xFF);
    if (step->GetNetBoardMode()) {
        const double rate = step->GetColorRate();
        r = static_cast<int>(r * rate);
        g = static_cast<int>(g * rate);
        b = static_cast<int>(b * rate);
    }
    return static_cast<std::uint32_t>(r + 256 * g + 65536 * b);
}

void ZrLayerref::DrawEntitys(ZrContext* context, bool clip) {
    glDisable(GL_LIGHTING);
    glDisable(GL_COLOR_LOGIC_OP);
    const BoundBox view = context->GetViewMatrix();
    const ZrStep* step = dynamic_cast<const ZrStep*>(GetParent());
    std::uint32_t layerColour = m_pLayer ? m_pLayer->GetColor() : 0xFFFFFF;
    if (step && step->GetNetBoardMode() && step->GetColorRate() < 1.0) layerColour = GetEntORColor();
    SetGlColour(layerColour);
    for (list_head* p = m_entities.next; p != &m_entities; p = p->next) {
        ZrEntity* e = EntityOf(p);
        if (!PassesFilters(e, clip, view)) continue;
        e->SetUsersymboldraw(false);
        if (e->IsPositive()) {
            if (e->HaveOwnColor() && e->GetEntColor() != layerColour) SetGlColour(e->GetEntColor());
            e->Draw(context);
        } else if (context->GetDrawMode() == 0) {
            SetGlColour(context->GetBackgroundColor());
            e->Draw(context);
            SetGlColour(layerColour);
            if (context->GetNegViewState()) {
                glEnable(GL_POLYGON_STIPPLE);
                glPolygonStipple(Checkerboard());
                e->Draw(context);
                glDisable(GL_POLYGON_STIPPLE);
            }
        } else {
            if (e->HaveOwnColor() && e->GetEntColor() != layerColour) SetGlColour(e->GetEntColor());
            e->Draw(context);
        }
    }
}

void ZrLayerref::DrawHighLightEntitys(ZrContext* context, bool clip) {
    glDisable(GL_COLOR_LOGIC_OP);
    glColor3ub(255, 255, 255);
    const BoundBox view = context->GetViewMatrix();
    for (list_head* p = m_entities.next; p != &m_entities; p = p->next) {
        ZrEntity* e = EntityOf(p);
        if (!PassesFilters(e, clip, view) || !(e->IsSelected() || e->IsHighLight())) continue;
        e->SetUsersymboldraw(true);
        e->Draw(context);
    }
}

void ZrLayerref::DrawGeoShape(ZrContext* context, bool clip) {
    if (!m_pLayer) return;
    context->Clear();
    glDisable(GL_COLOR_LOGIC_OP);
    glColor3ub(255, 255, 255);
    const BoundBox view = context->GetViewMatrix();
    for (list_head* p = m_shapes.next; p != &m_shapes; p = p->next) {
        ZrGeoShape* shape = ZrGeoShape::FromLink(p);
        ZrGeo* geo = shape->GetGeoRef();
        if (!geo || !shape->IsSelected()) continue;
        if (clip && !geo->GetBoundBox().IsOverLap(view)) continue;
        if (ZrEntity* source = shape->GetSourceEntity()) {
            const bool pad = source->GetEntityType() == ENTITY_FLASH;
            if (pad ? !m_bShowFlashes : !m_bShowTraces) continue;
        }
        context->DrawGeo(geo);
    }
    context->Draw();
    context->SaveContext();
}
