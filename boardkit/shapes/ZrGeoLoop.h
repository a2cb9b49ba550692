#pragma once

#include <vector>

#include "boardkit/shapes/ZrGeo.h"
#include "geometry/AcGeLineSeg2d.h"
#include "geometry/AcGeMatrix2d.h"

class ObjectBlocks;
class ZrCompositeCurve2d;
class ZrCurve2d;
class ZrGeoLoop;
class ZrGeoSeg;
class ZrGeoArc;
class ZrGeoCircle;
class ZrGeoQuad;

// A list link that knows the object it is embedded in, so that a walk over a
// list head turns each link back into its object.
template <class T>
struct ZrOwnedLink : list_head {
    T* owner = nullptr;
};

// One vertex of a loop. It stands for the edge arriving at its position from
// the previous vertex (the last one for the first vertex): straight, or a
// circular arc about the vertex's centre. The edge curve is built on demand,
// cached and owned by the vertex. Vertices are never copied (a copy would
// share the link and the edge curve); Clone makes a fresh one.
class ZrGeoVertex : public ZrGeo {
public:
    ZrGeoVertex();
    ~ZrGeoVertex() override;
    ZrGeoVertex(const ZrGeoVertex&) = delete;
    ZrGeoVertex& operator=(const ZrGeoVertex&) = delete;

    static ZrGeoVertex* Create();
    // Destroys the vertex, made on the heap or in blocks.
    void Release() override;

    list_head* GetLink() { return &m_link; }
    static ZrGeoVertex* FromLink(list_head* link) { return static_cast<ZrOwnedLink<ZrGeoVertex>*>(link)->owner; }

    // Plain accessors: they neither drop the edge curve nor mark the box.
    void SetPositon(AcGePoint2d p) { m_position = p; }
    AcGePoint2d GetPosition() const { return m_position; }
    void SetCenterPoint(AcGePoint2d c) { m_center = c; }
    AcGePoint2d GetCenterPoint() const { return m_center; }
    void SetArc(bool arc) { m_bArc = arc; }
    bool IsArc() const { return m_bArc; }
    void SetArcDirection(bool ccw) { m_bCCW = ccw; }
    bool IsCCW() const { return m_bCCW; }
    void SetParent(ZrGeoLoop* loop) { m_pParent = loop; }
    ZrGeoLoop* GetParent() const { return m_pParent; }

    // The edge curve (a zero-width ZrGeoSeg or ZrGeoArc), or null for a vertex
    // outside a loop, a straight edge shorter than 1e-8 or an arc whose radius
    // is below 0.000254. The vertex keeps ownership.
    ZrGeoCurve* TransToCurve();
    // Whether TransToCurve has made the curve and keeps it.
    bool HasCurve() const { return m_pCurve != nullptr; }
    // The previous vertex of the loop (the last one for the first vertex);
    // null outside a loop.
    ZrGeoVertex* GetPrevVertex() const;

    // Transforms the position (and the centre of an arc vertex); a reflection
    // on one axis reverses the arc's direction. Drops the edge curve.
    void TransFormBy(AcGeMatrix2d m);
    // A new vertex with the same position, centre, arc flag and direction;
    // in the blocks' room when given.
    ZrGeoVertex* Clone(ObjectBlocks* blocks = nullptr) const;
    // Axis 0 mirrors across the vertical line through the point, 1 across the
    // horizontal line, 2 both (a half turn). With the copy flag a new vertex
    // is returned, otherwise this one.
    ZrGeoVertex* SetToMirroring(int axis, bool copy, AcGePoint2d point);

    GeoType GetGeoType() const override { return GEO_VERTEX; }
    BoundBox GetBoundBox() override;
    double DistanceTo(ZrGeo* other, AcGePoint2d& p1, AcGePoint2d& p2) override;
    double DistanceToPoint(AcGePoint2d p, AcGePoint2d& nearest) override;
    ZrGeoSurface* TransToSurface() override { return nullptr; }
    bool GetAnyPoint(AcGePoint2d& p) override;
    bool ConnectWithSurface(ZrGeoSurface* surface) override;
    double GetGirth() override { return 0.0; }

    double DistanceToSeg(ZrGeoSeg* seg, AcGePoint2d& p1, AcGePoint2d& p2);
    double DistanceToArc(ZrGeoArc* arc, AcGePoint2d& p1, AcGePoint2d& p2);
    double DistanceToCircle(ZrGeoCircle* circle, AcGePoint2d& p1, AcGePoint2d& p2);
    double DistanceToQuad(ZrGeoQuad* quad, AcGePoint2d& p1, AcGePoint2d& p2);
    double DistanceToSurface(ZrGeoSurface* surface, AcGePoint2d& p1, AcGePoint2d& p2);
    double DistanceToVertex(ZrGeoVertex* vertex, AcGePoint2d& p1, AcGePoint2d& p2);

private:
    void DropCurve();
    // An arc edge shorter in radius than this makes no curve.
    bool ArcEdgeHasRadius() const;
    // An arc edge whose ends meet is a full circle.
    void MarkFullCircle(AcGePoint2d start, ZrGeoArc& arc) const;

    // The flags first: they fill the space after the base's dirty flag.
    bool m_bArc = false;
    bool m_bCCW = true;
    // Made in an ObjectBlocks maker's room.
    bool m_bInBlock = false;
    ZrOwnedLink<ZrGeoVertex> m_link;
    AcGePoint2d m_position;
    AcGePoint2d m_center;
    ZrGeoLoop* m_pParent = nullptr;
    ZrGeoCurve* m_pCurve = nullptr;
};

// Receives the points of a flattened loop, in order.
class LoopToBufferCallback {
public:
    virtual void AppendPoint(AcGePoint2d p) = 0;

protected:
    ~LoopToBufferCallback() = default;
};

// A closed loop: a circular list of vertices, each standing for the edge that
// arrives at it, so n vertices make n edges. The loop owns its vertices.
// Loops are never copied (a copy would share links and vertices); Clone makes
// the deep copy.
class ZrGeoLoop {
public:
    ZrGeoLoop();
    virtual ~ZrGeoLoop();
    ZrGeoLoop(const ZrGeoLoop&) = delete;
    ZrGeoLoop& operator=(const ZrGeoLoop&) = delete;

    static ZrGeoLoop* Create();
    // Destroys the loop with its vertices; a loop made in blocks hands its
    // room back.
    virtual void Release();

    list_head* GetLink() { return &m_link; }
    static ZrGeoLoop* FromLink(list_head* link) { return static_cast<ZrOwnedLink<ZrGeoLoop>*>(link)->owner; }

    // Links the vertex at the end; the loop takes ownership.
    void AppendGeoVertex(ZrGeoVertex* vertex);
    // Appends a new straight vertex, or a new arc vertex about the centre.
    ZrGeoVertex* AppendVertex(AcGePoint2d position);
    ZrGeoVertex* AppendArcVertex(AcGePoint2d position, AcGePoint2d centre, bool ccw);
    list_head* GetVertexHead() { return &m_vertices; }
    bool IsEmpty() const { return list_empty(&m_vertices); }
    ZrGeoVertex* GetFirstVertex() const;
    ZrGeoVertex* GetLastVertex() const;
    // The vertex after the given one, null after the last.
    ZrGeoVertex* GetNextVertex(const ZrGeoVertex* vertex) const;
    int GetVertexCount() const;

    ZrGeoSurface* GetParentSurface() const { return m_pParentSurface; }
    void SetParentSurface(ZrGeoSurface* surface) { m_pParentSurface = surface; }
    bool IsDirty() const { return m_bDirty; }
    void SetDirty(bool dirty) { m_bDirty = dirty; }

    // The union of the vertices' boxes; empty for an empty loop.
    BoundBox GetBoundBox();
    // Crossing parity of a ray towards +x; arcs are replaced by chords.
    // Points on the outline may come out either way.
    bool IsPointIn(AcGePoint2d p);
    // Many point tests on a loop that does not change meanwhile (a net
    // extraction) can go through an index of its edges by height bands:
    // PrepareQueries builds it for a loop of many vertices, EndQueries drops
    // it. IsPointIn gives the same answers with or without it; the loop must
    // not be changed while it is prepared.
    void PrepareQueries();
    void EndQueries();
    bool IsPrepared() const { return m_pBands != nullptr; }
    // The closed polygon without its closing point; arcs flattened within the
    // chord tolerance (positive).
    void ToBuffer(double tolerance, std::vector<AcGePoint2d>& points);
    void CallBuffer(double tolerance, LoopToBufferCallback& callback);
    // As CallBuffer with the table sine and cosine; for drawing only.
    void CallBufferFast(double tolerance, LoopToBufferCallback& callback);
    // Starts at 1000: a point farther than that from every edge gets 1000 and
    // the nearest point is not written. With a limit below 1000, edges whose
    // box misses the square of half side limit around the point are skipped.
    double DistanceToPoint(AcGePoint2d p, AcGePoint2d& nearest, double limit);
    // DistanceToPoint(p, nearest, HUGE_VAL) < distance, found by measuring
    // only the edges whose box meets the square of half side 2 * distance
    // about p (an edge nearer than the distance has a point there) and, on
    // a prepared loop, only those listed in the height bands that square
    // reaches.
    bool IsNearerThan(AcGePoint2d p, double distance);
    // DistanceToPoint(p, nearest, HUGE_VAL) <= distance, found by measuring
    // only the edges that can come that near: a straight edge whose ends'
    // box does, an arc whose ends and whole circle do.
    bool IsWithinDistance(AcGePoint2d p, double distance);
    // Distance from the edges to the curve; +infinity for a loop without
    // edges. Writes the point on the loop, then the point on the curve.
    double DistanceToCrv2d(ZrCurve2d* curve, AcGePoint2d& onLoop, AcGePoint2d& onCurve);
    double GetGirth();
    // The area of the loop flattened at 0.0254; never negative.
    double GetArea();

    void TransFormBy(AcGeMatrix2d m);
    void Offset(double dx, double dy);
    // The deep copy; in the blocks' room, vertices included, when given.
    ZrGeoLoop* Clone(ObjectBlocks* blocks = nullptr) const;
    // With the copy flag a new loop of mirrored copies, otherwise this loop
    // mirrored in place; this loop is marked dirty in both cases.
    ZrGeoLoop* SetToMirroring(int axis, bool copy, AcGePoint2d point);
    // Appends one new line segment or arc per edge; the curve takes them over.
    void TransToCompositeCurve(ZrCompositeCurve2d& curve);
    bool ConnectWithSurface(ZrGeoSurface* surface);

private:
    template <class Sink, class Cos, class Sin>
    void Flatten(double tolerance, Sink&& sink, Cos&& cosine, Sin&& sine);

    ZrOwnedLink<ZrGeoLoop> m_link;
    list_head m_vertices;
    ZrGeoSurface* m_pParentSurface = nullptr;
    BoundBox m_box;
    // Made with the box: it also holds the whole circle of every arc edge,
    // so that it holds every point an edge's distance is measured to.
    BoundBox m_reach;
    bool m_bDirty = true;
    // Made in an ObjectBlocks maker's room.
    bool m_bInBlock = false;
    struct EdgeBands;
    EdgeBands* m_pBands = nullptr;
};

// Loop builders; the caller owns the new loop.
// Two arc vertices about the centre, at (c.x - r, c.y) then (c.x + r, c.y).
ZrGeoLoop* CircleToLoop(AcGePoint2d centre, double radius, bool ccw);
ZrGeoLoop* RectangleToLoop(AcGePoint2d centre, double width, double height, bool ccw);
// Two straight sides and two semicircular ends across the shorter side.
ZrGeoLoop* ObroundToLoop(AcGePoint2d centre, double width, double height, bool ccw);
// One straight vertex per point; null for fewer than three points.
ZrGeoLoop* PointListToLoop(std::vector<AcGePoint2d>& points);

// Crossing parity of a ray towards +x over the closed polygon.
bool IsPointInPolygon(std::vector<AcGePoint2d>& polygon, AcGePoint2d p);
bool IsPointInPolygon(const AcGePoint2d* polygon, std::size_t count, AcGePoint2d p);
double PolygonArea(const std::vector<AcGePoint2d>& points);
// Whether the shape lies inside the loop: strokes by their ends and their
// clearance to the edges, rectangles by their corners, surfaces by their box.
bool IsGeoShapeInLoop(ZrGeoShape* shape, ZrGeoLoop* loop);
// Distance from a stroke's centre line or centre arc to the loop's edges,
// half width not subtracted; 0 for any other kind.
double CurveDistanceToLoop(ZrGeoCurve* curve, ZrGeoLoop* loop);
// count (at least 2) points from start to end about the centre; start equal
// to end samples a whole counter-clockwise turn.
void ArcSample(AcGePoint2d centre, AcGePoint2d start, AcGePoint2d end, bool ccw, int count, AcGePoint2d* out);
// Appends the crossings of the segment with every polygon edge longer than
// EqualPoint; returns the new size of the output.
int SegInsertPointlist(const std::vector<AcGePoint2d>& polygon, AcGeLineSeg2d seg, std::vector<AcGePoint2d>& out);
