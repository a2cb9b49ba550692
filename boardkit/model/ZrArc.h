#pragma once

#include "boardkit/model/ZrEntity.h"
#include "boardkit/shapes/ZrArcData.h"

// An arc: a symbol moved along a circular arc from the start to the end point.
class ZrArc : public ZrArcData, public ZrEntity {
public:
    using ZrEntity::Draw;
    using ZrEntity::TransToGeoShapes;

    // Both points at the origin, no symbol.
    static ZrArc* Create();

    void Release() override;
    void Rotated(AcGePoint2d centre, double angle) override;
    // Without a symbol or with a round one: the arc's box grown by the
    // radius. Other symbols: the box of the arc's points.
    BoundBox GetBoundBox() override;
    void Draw(ZrContext* context) override;
    EntityType GetEntityType() override { return ENTITY_ARC; }
    ZrEntity* Clone() override;
    ZrEntity* CloneIn(ObjectBlocks& blocks) override;
    void Offset(double dx, double dy) override;
    void TransFormBy(AcGeMatrix2d matrix) override;
    void TransToGeoShapes(std::vector<ZrGeoShape*>& shapes) override;
    AcGePoint2d GetCenterPoint() override;
    ZrSymbol* GetSymbol() override { return m_pSymbol; }
    void SetSymbol(ZrSymbol* symbol) override { m_pSymbol = symbol; }
    bool ConnectWithBoundbox(BoundBox box) override { return IntersectWith(box); }
    ZrEntity* SetToMirroring(const AcGePoint2d& point, const int& mode, const bool& copy,
                             const bool& aboutPoint) override;
    void ResizeGlobal(const double& size, const int& joinKind) override;

    // The arc length; a full circle counts the whole turn.
    double GetLength() const;

private:
    ZrArc() = default;
    ~ZrArc() override = default;

    // Gives the copy this arc's points, direction, symbol and polarity.
    ZrArc* CopyTo(ZrArc* c) const;

    ZrSymbol* m_pSymbol = nullptr;
};

