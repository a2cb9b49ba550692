/*
 * Finds copper shapes cut by clear features that stick out of the layer's copper box. SetParam
 * first builds that box from the layer's shapes, then numbers the entities by drawing order and
 * runs one visitor search per such feature. The visitors share the order map and append to the
 * same result list, which stays provisional until the profile test at the end keeps or empties it.
 */
#include "auditcore/copper/EntityCuted.h"

#include <algorithm>
#include <map>

#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/shapes/ZrGeo.h"
#include "boardkit/shapes/ZrGeoLoop.h"
#include "boardkit/shapes/ZrGeoShapeVisitor.h"
#include "boardkit/shapes/ZrGeoSurface.h"

namespace {

// Collects the layer shapes that touch the negative feature's first shape.
// A clear feature cuts only the copper drawn before it: shapes of entities
// drawn after it lie on top and are not cut.
class EntityCutedVisitor : public ZrGeoShapeVisitor {
public:
    EntityCutedVisitor(ZrGeoShape* feature, const BoundBox& box, int order, const std::map<ZrEntity*, int>& orders,
                       std::vector<ZrGeoShape*>& result)
        : m_feature(feature), m_box(box), m_order(order), m_orders(orders), m_result(result) {}

    void Access(void* item) override {
        ZrGeoShape* shape = static_cast<ZrGeoShape*>(item);
        if (!MarkSearched(shape)) return;
        // Each feature gets its own visitor, so a shape met by an earlier feature is caught here,
        // not by the search mark.
        if (std::find(m_result.begin(), m_result.end(), shape) != m_result.end()) return;
        ZrGeo* geo = shape->GetGeoRef();
        if (!geo || geo->GetGeoType() == GEO_VERTEX) return;
        auto it = m_orders.find(shape->GetSourceEntity());
        // A shape whose source entity is not in the map passes this test and can still count as
        // cut.
        if (it != m_orders.end() && it->second > m_order) return;
        if (!shape->GetBoundBox().IsOverLap(m_box)) return;
        ZrGeo* cut = m_feature->GetGeoRef();
        bool touches = false;
        // The surface test takes a surface as its argument, so whichever side is one is passed in;
        // two non-surfaces must practically touch.
        if (geo->GetGeoType() == GEO_SURFACE)
            touches = cut->ConnectWithSurface(static_cast<ZrGeoSurface*>(geo));
        else if (cut->GetGeoType() != GEO_SURFACE)
            touches = m_feature->DistanceTo(shape) < 1e-8;
        else
            touches = geo->ConnectWithSurface(static_cast<ZrGeoSurface*>(cut));
        if (touches) m_result.push_back(shape);
    }

private:
    ZrGeoShape* m_feature;
    BoundBox m_box;
    int m_order;
    const std::map<ZrEntity*, int>& m_orders;
    std::vector<ZrGeoShape*>& m_result;
};

}  // namespace

void EntityCuted::SetParam(ZrLayerref* layer, ZrGeoLoop* profile) {
    if (!layer) return;
    layer->NetExtract(2.54e-4);
    pLayerref = layer;
    pProfile = profile;
    BoundBox band;
    if (profile) {
        band = profile->GetBoundBox();
        band.Extend(0.00254);
    }
    BoundBox box;
    list_head* head = layer->GetGeoShapeHead();
    for (list_head* p = head->next; p != head; p = p->next) {
        ZrGeoShape* shape = ZrGeoShape::FromLink(p);
        if (profile) {
            AcGePoint2d point;
            // One point decides for the whole shape, whose full box is then added, so lrfBox can
            // reach past the profile.
            if (!shape->GetGeoRef() || !shape->GetGeoRef()->GetAnyPoint(point) || !profile->IsPointIn(point)) continue;
        }
        box.Combine(shape->GetBoundBox());
    }
    lrfBox = box;

    const std::vector<ZrEntity*> entities = layer->GetAllEntity();
    std::map<ZrEntity*, int> orders;
    for (std::size_t i = 0; i < entities.size(); ++i) orders[entities[i]] = static_cast<int>(i);
    bool crossed = false;
    for (std::size_t i = 0; i < entities.size(); ++i) {
        ZrEntity* entity = entities[i];
        if (entity->IsPositive()) continue;
        const BoundBox e = entity->GetBoundBox();
        // With copper spanning 0 to 10 in x, a feature from 9.5 to 10.5 is searched, while one
        // from 4 to 5 inside the box is skipped.
        if (!lrfBox.Contain(e) && e.IsOverLap(lrfBox)) {
            std::vector<ZrGeoShape*> made;
            entity->TransToGeoShapes(made);
            if (!made.empty() && made.front()->GetGeoRef()) {
                EntityCutedVisitor visitor(made.front(), e, static_cast<int>(i), orders, vecCutShape);
                layer->GeoSearchDiy(e, visitor);
            }
            // The converted shapes belong to this loop and serve only the search; the result holds
            // the layer's own shapes.
            for (ZrGeoShape* shape : made) shape->Release();
        }
        // Judged on boxes and apart from the copper test above, so a feature that cut nothing can
        // still keep the list.
        if (profile && !crossed && e.IsOverLap(band) && !band.Contain(e)) crossed = true;
    }
    if (!crossed) vecCutShape.clear();
}
