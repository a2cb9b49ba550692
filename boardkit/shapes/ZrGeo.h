#pragma once

#include <cstdint>

#include "boardkit/model/ZrObject.h"
#include "boardkit/shapes/BoundBox.h"
#include "geometry/AcGePoint2d.h"

class ZrContext;
class ZrEntity;
class ZrGeoSurface;

// Kind of a measurable geometry object.
enum GeoType : std::int32_t {
    GEO_SEG = 0,      // ZrGeoSeg: stroked segment
    GEO_ARC = 1,      // ZrGeoArc: stroked arc
    GEO_CIRCLE = 2,   // ZrGeoCircle: filled disc
    GEO_QUAD = 3,     // ZrGeoQuad: filled quadrilateral
    GEO_SURFACE = 4,  // ZrGeoSurface: outline with holes
    GEO_VERTEX = 5,   // ZrGeoVertex: one edge of a surface loop
};

// Common base of the measurable geometry kinds. Distances are clearances
// between the covered areas: 0 when they touch or overlap, never a depth; the
// first nearest point lies on the object asked.
//
// Dirty flag: operations that move geometry (Offset, TransFormBy,
// mirroring) set it; plain setters do not, so a caller that edits geometry
// after the box was asked for calls SetDirty(true). The kinds that keep
// their box derive from ZrGeoBoxed.
class ZrGeo {
public:
    ZrGeo() = default;
    ZrGeo(const ZrGeo&) = default;
    ZrGeo& operator=(const ZrGeo&) = default;
    virtual ~ZrGeo() {}

    virtual GeoType GetGeoType() const = 0;
    // Destroys the object.
    virtual void Release();
    // Null-tolerant form: a null object is ignored.
    static void Release(ZrGeo* geo) {
        if (geo) geo->Release();
    }
    virtual BoundBox GetBoundBox() = 0;
    // True unless this box lies wholly to one side of the given box (touching
    // counts).
    virtual bool IntersectWith(BoundBox box);
    virtual double DistanceTo(ZrGeo* other, AcGePoint2d& p1, AcGePoint2d& p2) = 0;
    virtual double DistanceToPoint(AcGePoint2d p, AcGePoint2d& nearest) = 0;
    // A new surface covering the same area, owned by the caller, or null.
    virtual ZrGeoSurface* TransToSurface() = 0;
    virtual bool GetAnyPoint(AcGePoint2d& p) = 0;
    virtual bool ConnectWithSurface(ZrGeoSurface* surface) = 0;
    // Perimeter of the covered area.
    virtual double GetGirth() = 0;
    virtual bool ConnectWithBoundbox(BoundBox box);

    bool IsDirty() const { return m_bDirty; }
    void SetDirty(bool dirty) { m_bDirty = dirty; }
    // The point lies strictly closer than the tolerance.
    bool IsPointTouch(AcGePoint2d p, double tolerance);
    // Draws the object through the context's DrawGeo; a null context draws
    // nothing.
    void Draw(ZrContext* context);

protected:
    bool m_bDirty = true;
};

// A kind that keeps its box: GetBoundBox returns the cached box while it is
// valid and the dirty flag is clear, and otherwise recomputes, stores and
// unmarks it. (A region edge, ZrGeoVertex, keeps none: a large board has
// hundreds of thousands of them, and a straight edge's box is its two ends.)
class ZrGeoBoxed : public ZrGeo {
protected:
    bool HasCachedBox() const { return !m_bDirty && m_box.IsValid(); }
    const BoundBox& StoreBox(const BoundBox& box) {
        m_box = box;
        m_bDirty = false;
        return m_box;
    }

    BoundBox m_box;
};

// Groups the two stroked kinds, ZrGeoSeg and ZrGeoArc.
class ZrGeoCurve : public ZrGeoBoxed {};

// The item a layer keeps: it owns one geometry object and carries the net
// ids, the source entity (not owned), the parent surface shape of an edge
// shape (not owned) and a word of marks. Shapes are never copied: a copy
// would share the owned geometry and the list link.
class ZrGeoShape {
public:
    // Flag bits; bits 12 to 31 carry nothing.
    enum Flag : std::uint32_t {
        kPositive = 1u << 0,
        kSelected = 1u << 1,
        kHighLight = 1u << 2,
        kShow = 1u << 3,
        kSearched = 1u << 4,
        kFlaged = 1u << 5,
        kFlaged2 = 1u << 6,
        kViaPad = 1u << 7,
        kViaBlockPad = 1u << 8,
        kBeInclude = 1u << 9,
        kOpenPad = 1u << 10,
        kDeadCopper = 1u << 11,
    };

    ZrGeoShape();
    ~ZrGeoShape();
    ZrGeoShape(const ZrGeoShape&) = delete;
    ZrGeoShape& operator=(const ZrGeoShape&) = delete;

    // A new shape that owns the geometry.
    static ZrGeoShape* Create(ZrGeo* geo);
    // Releases the geometry and frees the shape.
    void Release();
    // Null-tolerant form: a null shape is ignored.
    static void Release(ZrGeoShape* shape) {
        if (shape) shape->Release();
    }

    // The link is the first member of this standard-layout class, so a link
    // of a layer's shape list converts back to its shape directly.
    list_head* GetLink() { return &m_link; }
    static ZrGeoShape* FromLink(list_head* link) { return reinterpret_cast<ZrGeoShape*>(link); }

    // The setter neither releases the old geometry nor copies the new one.
    ZrGeo* GetGeoRef() const { return m_pGeo; }
    void SetGeoRef(ZrGeo* geo) { m_pGeo = geo; }
    int GetNetId() const { return m_nNetId; }
    void SetNetId(int id) { m_nNetId = id; }
    int GetBoardNetId() const { return m_nBoardNetId; }
    void SetBoardNetId(int id) { m_nBoardNetId = id; }
    ZrEntity* GetSourceEntity() const { return m_pSourceEntity; }
    void SetSourceEntity(ZrEntity* entity) { m_pSourceEntity = entity; }
    ZrGeoShape* GetParentGeoShape() const { return m_pParent; }
    void SetParentGeoShape(ZrGeoShape* parent) { m_pParent = parent; }

    // The geometry's box; the empty box without geometry.
    BoundBox GetBoundBox();
    // The geometry's clearance to the other shape's geometry.
    double DistanceTo(ZrGeoShape* other);
    bool ConnectWithBoundbox(BoundBox box);

    std::uint32_t GetFlags() const { return m_flags; }

    bool IsPositive() const { return Has(kPositive); }
    void SetPositive(bool on) { Set(kPositive, on); }
    bool IsSelected() const { return Has(kSelected); }
    void SetSelected(bool on) { Set(kSelected, on); }
    bool IsHighLight() const { return Has(kHighLight); }
    void SetHighLight(bool on) { Set(kHighLight, on); }
    bool IsShow() const { return Has(kShow); }
    void SetShow(bool on) { Set(kShow, on); }
    bool IsSearched() const { return Has(kSearched); }
    void SetSearched(bool on) { Set(kSearched, on); }
    bool IsFlaged() const { return Has(kFlaged); }
    void SetFlaged(bool on) { Set(kFlaged, on); }
    bool IsFlaged2() const { return Has(kFlaged2); }
    void SetFlaged2(bool on) { Set(kFlaged2, on); }
    bool IsViaPad() const { return Has(kViaPad); }
    void SetViaPad(bool on) { Set(kViaPad, on); }
    bool IsViaBlockPad() const { return Has(kViaBlockPad); }
    void SetViaBlockPad(bool on) { Set(kViaBlockPad, on); }
    bool IsBeInclude() const { return Has(kBeInclude); }
    void SetBeInclude(bool on) { Set(kBeInclude, on); }
    bool IsOpenPad() const { return Has(kOpenPad); }
    void SetOpenPad(bool on) { Set(kOpenPad, on); }
    bool IsDeadCopper() const { return Has(kDeadCopper); }
    void SetIsDeadCopper(bool on) { Set(kDeadCopper, on); }

private:
    bool Has(Flag f) const { return (m_flags & f) != 0; }
    void Set(Flag f, bool on) { m_flags = on ? (m_flags | f) : (m_flags & ~static_cast<std::uint32_t>(f)); }

    list_head m_link;
    std::uint32_t m_flags = kPositive | kDeadCopper;
    int m_nNetId = 0;
    int m_nBoardNetId = 0;
    ZrEntity* m_pSourceEntity = nullptr;
    ZrGeo* m_pGeo = nullptr;
    ZrGeoShape* m_pParent = nullptr;
};
