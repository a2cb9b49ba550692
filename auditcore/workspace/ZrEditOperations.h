#pragma once

#include <cstdint>
#include <vector>

#include "auditcore/workspace/ZrOperations.h"
#include "boardkit/shapes/BoundBox.h"
#include "geometry/AcGeCircArc2d.h"
#include "geometry/AcGePoint2d.h"
#include "geometry/ZrBoundBox2d.h"

class ZrEntity;
class ZrGeo;
class ZrJob;
class ZrLayerref;
class ZrSpirit;
class ZrStep;
class ZrSymbol;

// Helpers shared by the editing tools.
namespace zredit {

// The aperture pick: on each layer of the work step with the work or affect
// flag, in step order, the smallest non-surface feature within four pixels
// of the point; a positive one gives its symbol, a negative one or none goes
// on to the next layer. Null without a work step or a hit.
ZrSymbol* SnatchSymbol(ZrWorkspace* workspace, ZrJob* job, AcGePoint2d point);
// The index the editing tools give a new aperture: max(largest, 10) + 1.
int NextSymbolIndex(ZrLayerref* layer);
// Whether two apertures draw the same: same kind and sizes within 1e-8.
bool SameSymbol(ZrSymbol* a, ZrSymbol* b);
// The aperture to use for a feature on the layer: the symbol itself when the
// layer holds it, else an equal one of the layer, else a copy appended to
// the layer under NextSymbolIndex. Keeps every layer's D codes its own.
ZrSymbol* SymbolForLayer(ZrSymbol* symbol, ZrLayerref* layer);
// Whether any layer of the step holds the symbol.
bool StepHoldsSymbol(ZrStep* step, ZrSymbol* symbol);
// The outline of the box as four hairline segments, appended to the overlay.
void AppendBoxOutline(ZrSpirit* overlay, const BoundBox& box, double dx = 0.0, double dy = 0.0);

}  // namespace zredit

// Moves (or copies) the gathered features by target minus base point.
class ZrMoveOperation : public ZrOperation {
public:
    static ZrMoveOperation* Create() { return new ZrMoveOperation(); }
    OperationType GetOperationType() override { return OPERATION_MOVE; }
    void OnMouseMove(AcGePoint2d point) override;
    void OnLButtonDown(AcGePoint2d point) override;
    bool getIsDoubleClickHighlight() override { return true; }
    // The gathered features may be gone: back to single selection.
    void OnModelChanged() override;

    AcGePoint2d basePoint;
    AcGePoint2d targetPoint;
    bool basePlaced = false;
    std::vector<ZrEntity*> moveEntities;
    std::vector<ZrLayerref*> moveLayers;
    bool copyMode = false;
    BoundBox moveBox;
};

// How the second point of a line is constrained.
enum AddSegMode : std::int32_t {
    ADD_SEG_FREE = 0,
    ADD_SEG_HORIZONTAL = 1,
    ADD_SEG_VERTICAL = 2,
    ADD_SEG_DIAGONAL = 3,   // with horizontal and vertical catch zones
    ADD_SEG_APPOINTED = 4,  // at appointAngle
};

// Draws polylines or rectangles of lines with one aperture.
class ZrAddSegOperation : public ZrDrawOperationBase {
public:
    static ZrAddSegOperation* Create() { return new ZrAddSegOperation(); }
    OperationType GetOperationType() override { return OPERATION_ADD_SEG; }
    void OnMouseMove(AcGePoint2d point) override;
    void OnLButtonDown(AcGePoint2d point) override;
    void OnRButtonDown(AcGePoint2d point) override;
    void OnDoubleButtonDown(AcGePoint2d point) override {
        (void)point;
        OnSpaceDown();
    }
    void onMiddleButton(AcGePoint2d point) override;
    void OnSpaceDown() override;
    // Clears the status text.
    void Release() override;
    void OnModelChanged() override;

    void SetPositive(bool on) { positive = on; }
    void setLineType(bool polyline) { lineType = polyline; }
    void setAppointAngle(double degrees) { appointAngle = degrees; }
    void setMode(AddSegMode m) { mode = m; }
    // Cycles the modes 0 to 3.
    void SwitchMode() { mode = static_cast<AddSegMode>((mode + 1) % 4); }
    ZrSymbol* GetSymBol() const { return symbol; }
    void setDefaultSymbol(double radius);
    void AgainSnatchSymbol();
    ZrSymbol* SnatchSymbol(ZrJob* job, AcGePoint2d point) { return zredit::SnatchSymbol(workspace, job, point); }
    AcGePoint2d GetSecondPointPosition(AcGePoint2d p);
    void drawRectSpirit(ZrSpirit* overlay, AcGePoint2d p);

    bool positive = true;
    ZrSymbol* symbol = nullptr;
    AcGePoint2d lastPoint;
    AcGePoint2d currentPoint;
    bool lineType = true;
    double appointAngle = 30.0;
    double lineRadius = 0.0;
    std::vector<AcGePoint2d> points;
    AddSegMode mode = ADD_SEG_FREE;

private:
    double HalfWidth() const;
};

// Pad shapes of the add-pad tool.
enum kShapType : std::int32_t { SHAPE_ROUND = 0, SHAPE_SQUARE = 1, SHAPE_RECTANGLE = 2, SHAPE_OBROUND = 3 };

// Places a grid of pads with one aperture at each click.
class ZrAddPadOperation : public ZrDrawOperationBase {
public:
    static ZrAddPadOperation* Create() { return new ZrAddPadOperation(); }
    OperationType GetOperationType() override { return OPERATION_ADD_PAD; }
    void OnMouseMove(AcGePoint2d point) override { updateDrawSpirit(point); }
    void OnLButtonDown(AcGePoint2d point) override;
    void OnDoubleButtonDown(AcGePoint2d point) override { (void)point; }
    void OnSpaceDown() override;
    bool getIsDoubleClickHighlight() override { return !placed; }
    void OnModelChanged() override;

    void setWidthAndHeigh(double w, double h);
    void setShapType(kShapType t) {
        shapeType = t;
        symbol = nullptr;
    }
    void setRect(double a, double b) {
        height = a;
        width = b;
    }
    void setRowAndColum(int rows, int columns, double colPitch, double rPitch) {
        rowCount = rows;
        columnCount = columns;
        columnPitch = colPitch;
        rowPitch = rPitch;
    }
    void setAngle(int degrees) { angle = degrees; }
    void SetPositive(bool on) { positive = on; }
    void AgainSnatchSymbol() { pickMode = true; }
    ZrSymbol* GetSymBol() const { return symbol; }
    ZrSymbol* SnatchSymbol(ZrJob* job, AcGePoint2d point) { return zredit::SnatchSymbol(workspace, job, point); }
    void setDefaultSymbol(double w, double h);
    void setGeoAngle(double radians, AcGePoint2d centre, ZrGeo* geo);
    void updateDrawSpirit(AcGePoint2d p);

    ZrSymbol* symbol = nullptr;
    AcGePoint2d clickPoint;
    std::int32_t rowCount = 1;
    double columnPitch = 1.0;
    std::int32_t columnCount = 1;
    double rowPitch = 1.0;
    bool positive = true;
    std::int32_t angle = 0;
    double height = 0.508;
    double width = 1.524;
    kShapType shapeType = SHAPE_ROUND;
    bool placed = false;
    bool pickMode = false;

private:
    // A click has placed a grid: Space repeats it at clickPoint.
    bool gridClicked = false;
};

// Draws arcs and circles with a round aperture.
class ZrAddArcOperation : public ZrDrawOperationBase {
public:
    enum ArcShapType : std::int32_t { ARC = 0, CIRCLE = 1 };
    // 0: both ends, then a point on the arc; 1: start, centre, then the end's
    // direction; 2: centre, then the end's direction at radius.
    enum DrawArcShapType : std::int32_t { ANY_TWO_POINTS = 0, START_CENTER = 1, FIXED_RADIUS = 2 };

    static ZrAddArcOperation* Create() { return new ZrAddArcOperation(); }
    OperationType GetOperationType() override { return OPERATION_ADD_ARC; }
    void OnMouseMove(AcGePoint2d point) override { updateDrawSpirit(point); }
    void OnLButtonDown(AcGePoint2d point) override;
    void OnDoubleButtonDown(AcGePoint2d point) override {
        (void)point;
        OnSpaceDown();
    }
    void OnSpaceDown() override;
    void OnModelChanged() override;

    void setSize(double v);
    void setRadius(double r) { radius = r; }
    void setCCW(bool on) { ccw = on; }
    void SetPositive(bool on) { positive = on; }
    void setShapType(ArcShapType t) { shapType = t; }
    void setDrawArcShapType(DrawArcShapType t) { drawArcShapType = t; }
    void setInchSwitch(bool on) { inchSwitch = on; }
    void AgainSnatchSymbol() { pickMode = true; }
    ZrSymbol* GetSymBol() const { return symbol; }
    ZrSymbol* SnatchSymbol(ZrJob* job, AcGePoint2d point) { return zredit::SnatchSymbol(workspace, job, point); }
    void setDefaultSymbol(double r);
    void DrawGuidesSpirit(AcGePoint2d p);
    void updateDrawSpirit(AcGePoint2d p);
    // Fill the arc for draw types 0, 1, 2 and for the circle; false when the
    // pointer gives no arc (on the chord's line, or at the centre).
    bool AnyTwoPointsPre(AcGeCircArc2d& arc, AcGePoint2d p);
    bool AnyCenterPre(AcGeCircArc2d& arc, AcGePoint2d p);
    bool radisDrawArc(AcGeCircArc2d& arc, AcGePoint2d p);
    bool radisDrawCircl(AcGeCircArc2d& arc, AcGePoint2d p);

    ZrSymbol* symbol = nullptr;
    AcGePoint2d firstPoint;
    AcGePoint2d secondPoint;
    AcGeCircArc2d previewArc;
    bool inchSwitch = false;
    bool positive = true;
    double size = 0.508;
    ArcShapType shapType = ARC;
    std::int32_t clickCount = 0;
    bool ccw = false;
    double radius = 7.62;
    DrawArcShapType drawArcShapType = ANY_TWO_POINTS;
    bool pickMode = false;

private:
    bool hasPreview = false;
};

// Draws filled polygons and rectangles.
class ZrAddPolygonOperation : public ZrDrawOperationBase {
public:
    enum PolygonShapType : std::int32_t { POLYGON = 0, RECTANGLE = 1 };

    static ZrAddPolygonOperation* Create() { return new ZrAddPolygonOperation(); }
    OperationType GetOperationType() override { return OPERATION_ADD_POLYGON; }
    void OnMouseMove(AcGePoint2d point) override;
    void OnLButtonDown(AcGePoint2d point) override;
    void OnDoubleButtonDown(AcGePoint2d point) override;
    void OnSpaceDown() override;

    void setShapType(PolygonShapType t) { shapType = t; }
    void SetPositive(bool on) { positive = on; }
    void setInchSwitch(bool on) { inchSwitch = on; }
    void DrawGuidesSpirit(AcGePoint2d p);
    void updateDrawSpirit(AcGePoint2d p);
    void drawSpiritRect(AcGePoint2d p);

    bool inchSwitch = true;
    bool positive = true;
    PolygonShapType shapType = POLYGON;
    std::vector<AcGePoint2d> points;
    ZrBoundBox2d rectBox;
};
