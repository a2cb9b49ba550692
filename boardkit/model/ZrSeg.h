#pragma once

#include "boardkit/model/ZrEntity.h"
#include "boardkit/shapes/ZrSegData.h"

class ZrGeoSurface;

// A line: a symbol moved from the start point to the end point.
class ZrSeg : public ZrSegData, public ZrEntity {
public:
    using ZrEntity::Draw;
    using ZrEntity::TransToGeoShapes;

    // Both points at the origin, no symbol.
    static ZrSeg* Create();

    void Release() override;
    void Rotated(AcGePoint2d centre, double angle) override;
    // No symbol: the end points' box; round: grown by the radius;
    // rectangle and obround: the swept area's box.
    BoundBox GetBoundBox() override;
    void Draw(ZrContext* context) override;
    EntityType GetEntityType() override { return ENTITY_SEG; }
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

private:
    ZrSeg() = default;
    ~ZrSeg() override = default;

    // Gives the copy this line's ends, symbol and polarity.
    ZrSeg* CopyTo(ZrSeg* c) const;

    // The four corners of a square-ended, vertical or horizontal rectangle
    // stroke; false for a slanted line with a non-square rectangle.
    bool RectCorners(AcGePoint2d corners[4]) const;
    // The swept area of a slanted non-square rectangle or of an obround: the
    // convex hull of the symbol placed at both ends. Null for other symbols.
    ZrGeoSurface* HullSurface() const;

    ZrSymbol* m_pSymbol = nullptr;
};

// The convex hull of discs of equal radius at the points (radius 0: of the
// points), as one counter-clockwise loop of straight and arc edges.
ZrGeoSurface* DiscHullSurface(std::vector<AcGePoint2d> centres, double radius);

// A rout move drawn in draw mode 2: a feature with a symbol whose attribute
// table holds "ptr_entity_routing".
bool IsRoutMoveIn(ZrEntity* entity, const ZrContext* context);
// The arrow head of a rout move at its end point, back the unit vector
// pointing back along the path: three hairlines sized in pixels.
void DrawRoutArrow(ZrContext* context, const AcGePoint2d& end, const AcGeVector2d& back);
