#pragma once

#include "boardkit/model/ZrEntity.h"

// A pad: one symbol placed at a position and turned by an angle.
class ZrFlash : public ZrEntity {
public:
    using ZrEntity::Draw;
    using ZrEntity::TransToGeoShapes;

    // At the origin, angle 0, no symbol.
    static ZrFlash* Create();

    void Release() override;
    // Moves the position; a pad that is not round also turns by the angle,
    // kept in [0, 2pi).
    void Rotated(AcGePoint2d centre, double angle) override;
    // The placed symbol's box; the empty box without a symbol. Cached under
    // the dirty mark at every angle.
    BoundBox GetBoundBox() override;
    void Draw(ZrContext* context) override;
    EntityType GetEntityType() override { return ENTITY_FLASH; }
    ZrEntity* Clone() override;
    ZrEntity* CloneIn(ObjectBlocks& blocks) override;
    void Offset(double dx, double dy) override;
    // Moves the position. A pad that is not round also takes the matrix's
    // turn, and under a reflection the mirrored symbol with the angle
    // reflected, so a pad placed through a turned or mirrored frame (a user
    // symbol's member) keeps its outline.
    void TransFormBy(AcGeMatrix2d matrix) override;
    void TransToGeoShapes(std::vector<ZrGeoShape*>& shapes) override;
    AcGePoint2d GetCenterPoint() override { return m_position; }
    ZrSymbol* GetSymbol() override { return m_pSymbol; }
    void SetSymbol(ZrSymbol* symbol) override { m_pSymbol = symbol; }
    bool ConnectWithBoundbox(BoundBox box) override { return IntersectWith(box); }
    ZrEntity* SetToMirroring(const AcGePoint2d& point, const int& mode, const bool& copy,
                             const bool& aboutPoint) override;
    void ResizeGlobal(const double& size, const int& joinKind) override;

    AcGePoint2d GetPosition() const { return m_position; }
    void SetPosition(AcGePoint2d p) { m_position = p; }
    double GetAngle() const { return m_angle; }
    void SetAngle(double angle) { m_angle = angle; }

private:
    ZrFlash() = default;
    ~ZrFlash() override = default;

    // Gives the copy this pad's place, angle, symbol and polarity.
    ZrFlash* CopyTo(ZrFlash* c) const;
    // Has a symbol that is not round: the angle matters.
    bool IsTurnable() const;

    AcGePoint2d m_position;
    double m_angle = 0.0;
    ZrSymbol* m_pSymbol = nullptr;
};
