#include "boardkit/model/ZrLayerref.h"

#include "boardkit/camio/FileFormat.h"
#include "boardkit/model/QuadTreeIndex.h"
#include "boardkit/model/ZrColor.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrLayer.h"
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
