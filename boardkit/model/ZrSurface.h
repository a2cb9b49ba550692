#pragma once

#include "boardkit/model/ZrEntity.h"

class ZrGeoLoop;
class ZrGeoSurface;

// A filled region bounded by closed loops: the first loop is the outline,
// the others are holes. A surface has no symbol.
class ZrSurface : public ZrEntity {
public:
    using ZrEntity::Draw;
    using ZrEntity::TransToGeoShapes;

    // Without loops.
    static ZrSurface* Create();

    void Release() override;
    void Rotated(AcGePoint2d centre, double angle) override;
    // The union of the loops' boxes; the empty box without loops.
    BoundBox GetBoundBox() override;
    // Lends the loops, uncopied, to a temporary shape surface and draws it.
    void Draw(ZrContext* context) override;
    EntityType GetEntityType() override { return ENTITY_SURFACE; }
    ZrEntity* Clone() override;
    ZrEntity* CloneIn(ObjectBlocks& blocks) override;
    void Offset(double dx, double dy) override;
    void TransFormBy(AcGeMatrix2d matrix) override;
    // One shape surface holding copies of all loops.
    void TransToGeoShapes(std::vector<ZrGeoShape*>& shapes) override;
    AcGePoint2d GetCenterPoint() override { return GetBoundBox().Center(); }
    ZrSymbol* GetSymbol() override { return nullptr; }
    void SetSymbol(ZrSymbol*) override {}
    bool ConnectWithBoundbox(BoundBox box) override { return IntersectWith(box); }
    ZrEntity* SetToMirroring(const AcGePoint2d& point, const int& mode, const bool& copy,
                             const bool& aboutPoint) override;
    // Grows or shrinks the region by half the size on every side through the
    // polygon offset. Further pieces of a split become new surfaces of the
    // layer in step (released when the surface belongs to none); a region
    // that vanishes leaves the surface without loops.
    // A resize that splits the surface keeps the first piece here and
    // appends the others to the layer, each marked under kSplitFromKey with
    // this surface's address, so that the edit recording the resize can
    // find and own them.
    void ResizeGlobal(const double& size, const int& joinKind) override;
    static constexpr const char* kSplitFromKey = "ptr_surface_splitFrom";

    // Links the loop at the end; the surface owns it from then on.
    void AppendLoop(ZrGeoLoop* loop);
    list_head* GetLoopHead() { return &m_loops; }
    void ClearAllLoop();
    // Outline area minus hole areas, each flattened at 0.0254.
    double GetArea();
    // The vertices of all loops.
    long long GetVertexCount();
    // Same loop count, box sizes within 0.01 and areas within 0.001; the
    // position does not count.
    bool CheckSameSurface(ZrSurface* other);

    // A pad made from stroked lines ("bool_entity_line2Pad").
    bool IsLine2Pad() const;
    void SetLine2PadAttri();
    // Residue copper found by the analyses ("bool_surface_residue_copper").
    bool IsResidueCopper() const;
    void SetResidueCopperAttri();

private:
    ZrSurface();
    ~ZrSurface() override;

    // Gives the copy copies of this surface's loops (in the blocks' room
    // when given), its polarity and its box.
    ZrSurface* CopyTo(ZrSurface* c, ObjectBlocks* blocks) const;
    // A new shape surface holding copies of the loops in order.
    ZrGeoSurface* CopyLoops() const;
    bool HasAttri(const char* key) const;
    void SetAttri(const char* key);

    list_head m_loops;
};
