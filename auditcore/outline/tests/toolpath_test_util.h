#pragma once

// Hand-made rout data for the tool-path tests: a layer in a test step that
// carries the rout-net hand-over list, its loops drawn the way the rout
// analysis draws them (outlines as lines, other loops as surfaces naming
// their loop under "ptr_routLoop").

#include <memory>
#include <string>
#include <vector>

#include "auditcore/outline/RoutLoop.h"
#include "auditcore/testsupport/TestBoard.h"
#include "boardkit/model/Attribute.h"
#include "boardkit/model/ZrArc.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrRouting.h"
#include "boardkit/model/ZrSeg.h"
#include "boardkit/model/ZrSurface.h"
#include "platform/Variant.h"

inline std::vector<AcGePoint2d> RectPoints(double x0, double y0, double x1, double y1) {
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

struct RoutDataFixture {
    TestBoard b;
    ZrLayerref* data = nullptr;
    list_head head;
    std::vector<std::unique_ptr<RoutNet>> nets;

    explicit RoutDataFixture(const std::wstring& name) {
        list_init(&head);
        data = b.AddLayer(name, LAYER_ROUT);
        Attribute* table = Attribute::Create();
        table->SetValue("ptr_layerref_RoutData", _variant_t::FromPointer(&head));
        data->SetObjectAttribute(table);
    }
    ~RoutDataFixture() {
        for (auto& n : nets) list_del(&n->links);
    }

    RoutNet* AddNet() {
        nets.push_back(std::make_unique<RoutNet>());
        list_add_tail(&nets.back()->links, &head);
        return nets.back().get();
    }

    RoutLoop* AddLoop(RoutNet* net, const std::vector<AcGePoint2d>& points, BoardAttribute attribute,
                      bool surface = true) {
        RoutLoop* loop = CreateRoutLoop();
        loop->points = points;
        loop->attribute = attribute;
        net->loops.push_back(loop);
        if (surface) {
            ZrSurface* s = b.AddRegion(data, {points});
            Attribute* table = Attribute::Create();
            table->SetValue("ptr_routLoop", _variant_t::FromPointer(loop));
            s->SetObjectAttribute(table);
        } else {
            for (size_t i = 0; i < points.size(); ++i)
                b.AddLine(data, points[i], points[(i + 1) % points.size()], 0.0);
        }
        TestBoard::Refresh(data);
        return loop;
    }
};

inline std::vector<ZrEntity*> RoutMembers(ZrRouting* r) {
    std::vector<ZrEntity*> out;
    list_head* h = r->GetRoutingHead();
    for (list_head* p = h->next; p != h; p = p->next) out.push_back(static_cast<ZrEntity*>(ZrObject::FromLink(p)));
    return out;
}

// Length of the rout's lines and arcs.
inline double RoutLength(ZrRouting* r) {
    double length = 0;
    for (ZrEntity* m : RoutMembers(r)) {
        if (auto* s = dynamic_cast<ZrSeg*>(m)) length += s->GetLength();
        if (auto* a = dynamic_cast<ZrArc*>(m)) length += a->GetLength();
    }
    return length;
}
