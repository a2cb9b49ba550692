#pragma once

#include <cstdint>
#include <vector>

#include "boardkit/model/ZrEntity.h"

// Cutter compensation side of a rout, kept for the rout file readers and
// writers.
typedef std::int32_t RoutingCompensate;

// A rout path: an ordered chain of lines and arcs that a milling tool
// follows. It owns its members; it gives no shapes (a rout is not copper).
class ZrRouting : public ZrEntity {
public:
    using ZrEntity::Draw;
    using ZrEntity::TransToGeoShapes;

    // Empty, compensation 0, no symbol.
    static ZrRouting* Create();

    void Release() override;
    // Offset, TransFormBy and Rotated act on the members, so a moved rout
    // layer keeps its paths.
    void Rotated(AcGePoint2d centre, double angle) override;
    // The union of the members' boxes, computed at every call.
    BoundBox GetBoundBox() override;
    // The members in order, then the lead-in mark at the start.
    void Draw(ZrContext* context) override;
    EntityType GetEntityType() override { return ENTITY_ROUTING; }
    ZrEntity* Clone() override;
    void Offset(double dx, double dy) override;
    void TransFormBy(AcGeMatrix2d matrix) override;
    void TransToGeoShapes(std::vector<ZrGeoShape*>&) override {}
    AcGePoint2d GetCenterPoint() override { return GetBoundBox().Center(); }
    // The own symbol, else the first member's.
    ZrSymbol* GetSymbol() override;
    void SetSymbol(ZrSymbol* symbol) override { m_pSymbol = symbol; }
    bool ConnectWithBoundbox(BoundBox box) override { return IntersectWith(box); }
    ZrEntity* SetToMirroring(const AcGePoint2d& point, const int& mode, const bool& copy,
                             const bool& aboutPoint) override;
    // Resizes every member, and the path's own symbol when it has one, as
    // for lines and arcs of the layer.
    void ResizeGlobal(const double& size, const int& joinKind) override;

    // Takes over a line or an arc; any other kind is ignored.
    void AppendEntity(ZrEntity* member);
    list_head* GetRoutingHead() { return &m_members; }
    // The members (lines and arcs) in path order.
    std::vector<ZrEntity*> Members();
    RoutingCompensate GetRoutingCompensate() const { return m_compensate; }
    void SetRoutingCompensate(RoutingCompensate c) { m_compensate = c; }
    // A white hairline circle of the size about the point, then the colour of
    // the rout path's layer again.
    void DrawLeadinPoint(ZrContext* context, AcGePoint2d point, double size);

private:
    ZrRouting();
    ~ZrRouting() override;

    ZrRouting* EmptyCopy() const;

    list_head m_members;
    RoutingCompensate m_compensate = 0;
    ZrSymbol* m_pSymbol = nullptr;
};
