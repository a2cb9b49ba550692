#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "auditcore/workspace/ZrOperation.h"
#include "boardkit/shapes/BoundBox.h"
#include "boardkit/model/ZrEntityVisitor.h"
#include "boardkit/shapes/ZrGeoShapeVisitor.h"
#include "geometry/AcGePoint2d.h"

class ZrEntity;
class ZrGeoShape;
class ZrLayerref;

namespace platform {
class MessageTarget;
class UiWindow;
}  // namespace platform

// The kinds of interactive operation the workspace installs. Each carries its
// type, its message window and the messages it sends when it is made current
// or released; the handlers of each kind live with that kind's behaviour.

class ZrSingleSelectOperation : public ZrOperation {
public:
    static ZrSingleSelectOperation* Create() { return new ZrSingleSelectOperation(); }
    OperationType GetOperationType() override { return OPERATION_SINGLE_SELECT; }
    void SetDisplayWnd(platform::MessageTarget* w) { displayWnd = w; }
    platform::MessageTarget* GetDisplayWnd() const { return displayWnd; }
    // Selects the entity under the cursor; Shift adds every hit, Ctrl
    // toggles them, and repeated plain clicks cycle through stacked hits.
    void OnLButtonDown(AcGePoint2d point) override;
    // The one-line status text of an entity in the workspace's unit; empty
    // for rout paths and unknown kinds.
    std::wstring GetEntityDescribe(ZrEntity* entity);

    platform::MessageTarget* displayWnd = nullptr;
};

// Collects the entities whose box touches the rectangle (touch mode) or lies
// wholly inside it.
class RectSelectVisitor : public ZrEntityVisitor {
public:
    void Access(void* item) override;

    bool touchMode = true;
    BoundBox selectRect;
};

// The two kinds that span a rectangle with two clicks.
class ZrRectOperationBase : public ZrOperation {
public:
    void SetDisplayWnd(platform::MessageTarget* w) { displayWnd = w; }
    platform::MessageTarget* GetDisplayWnd() const { return displayWnd; }
    // Clears the status text.
    void Release() override;
    // Rubber rectangle from the first corner to the cursor.
    void OnMouseMove(AcGePoint2d point) override;

    AcGePoint2d firstPoint;
    AcGePoint2d secondPoint;
    bool firstPlaced = false;
    platform::MessageTarget* displayWnd = nullptr;
};

class ZrRectSelectOperation : public ZrRectOperationBase {
public:
    static ZrRectSelectOperation* Create() { return new ZrRectSelectOperation(); }
    OperationType GetOperationType() override { return OPERATION_RECT_SELECT; }
    void OnLButtonDown(AcGePoint2d point) override;
    // Cancels the rectangle.
    void OnRButtonDown(AcGePoint2d point) override;
};

class ZrZoomAreaOperation : public ZrRectOperationBase {
public:
    static ZrZoomAreaOperation* Create() { return new ZrZoomAreaOperation(); }
    OperationType GetOperationType() override { return OPERATION_ZOOM_AREA; }
    void OnLButtonDown(AcGePoint2d point) override;
};

class ZrNetSelectOperation : public ZrOperation {
public:
    static ZrNetSelectOperation* Create() { return new ZrNetSelectOperation(); }
    OperationType GetOperationType() override { return OPERATION_NET_SELECT; }
    // Selects the layer net under the cursor on the first work layer.
    void OnLButtonDown(AcGePoint2d point) override;
};

class ZrInverseSelectOperation : public ZrOperation {
public:
    static ZrInverseSelectOperation* Create() { return new ZrInverseSelectOperation(); }
    OperationType GetOperationType() override { return OPERATION_INVERSE_SELECT; }
    // Flips the entity selection of every selectable layer and redraws.
    void OnClick();
};

class ZrBoardNetSelectOperation : public ZrOperation {
public:
    static ZrBoardNetSelectOperation* Create() { return new ZrBoardNetSelectOperation(); }
    OperationType GetOperationType() override { return OPERATION_BOARD_NET_SELECT; }
    // Selects the board net under the cursor on every layer. A shape that
    // belongs to no board net (id 0) selects only the shapes hit at the click:
    // id 0 means "no net", and matching on it would select every unconnected
    // shape of the step.
    void OnLButtonDown(AcGePoint2d point) override;
};

class ZrPolylineSelectOperation : public ZrOperation {
public:
    static ZrPolylineSelectOperation* Create() { return new ZrPolylineSelectOperation(); }
    OperationType GetOperationType() override { return OPERATION_POLYLINE_SELECT; }
    // Selects the strokes joined end to end with the one under the cursor.
    void OnLButtonDown(AcGePoint2d point) override;
};

// A picked layer net: the layer and the net id. The shapes are looked up in
// the layer's net table when needed, because a net extraction rebuilds them.
struct MeasureNet {
    ZrLayerref* layer = nullptr;
    int netId = 0;
    bool IsSet() const { return layer != nullptr; }
};

// Measures between two points, contours, nets or centres, or shows the
// annular rings of a hole, by the workspace's measure type.
class ZrMeasureOperation : public ZrOperation {
public:
    static ZrMeasureOperation* Create() { return new ZrMeasureOperation(); }
    OperationType GetOperationType() override { return OPERATION_MEASURE; }
    void SetDisplayWnd(platform::MessageTarget* w) { displayWnd = w; }
    void SetMeasureTypeWnd(platform::UiWindow* w) { measureTypeWnd = w; }
    // Clears the status text and hides the measure-mode chooser.
    void Release() override;
    void OnMouseMove(AcGePoint2d point) override;
    void OnLButtonDown(AcGePoint2d point) override;
    // Takes back the first pick.
    void OnRButtonDown(AcGePoint2d point) override;
    // Forgets the picks without touching them: they may be gone.
    void OnModelChanged() override;
    // Forgets both picks (marks untouched) and clears the selection overlay.
    void ResetState();

    // The closest points of two shape lists, pruned with the shapes' boxes;
    // the same pair as comparing every pair in order (first pair closer than
    // 1e-8 wins, else the first pair of the least distance). Points are left
    // as they were when either list is empty.
    static void GetNetDistance(const std::vector<ZrGeoShape*>& a, const std::vector<ZrGeoShape*>& b,
                               AcGePoint2d& first, AcGePoint2d& second);
    // Every pair in order; the reference for the pruned search.
    static void GetNetDistanceAllPairs(const std::vector<ZrGeoShape*>& a, const std::vector<ZrGeoShape*>& b,
                                       AcGePoint2d& first, AcGePoint2d& second);

    AcGePoint2d firstPoint;
    AcGePoint2d secondPoint;
    ZrEntity* firstEntity = nullptr;
    ZrEntity* secondEntity = nullptr;
    MeasureNet firstNet;
    MeasureNet secondNet;
    int pickState = 0;
    platform::UiWindow* measureTypeWnd = nullptr;
    platform::MessageTarget* displayWnd = nullptr;

private:
    double Radius() const;
    void MeasurePoint2Point(AcGePoint2d p);
    void MeasureBetweenContours(AcGePoint2d p);
    void MeasureBetweenCenter(AcGePoint2d p);
    void MeasureBetweenNet(AcGePoint2d p);
    void MeasureAnnularRing(AcGePoint2d p);
    void GetSelectEntitys(AcGePoint2d p, std::vector<ZrEntity*>& out);
    ZrEntity* GetMinEntity(const std::vector<ZrEntity*>& candidates);
    MeasureNet GetSelectGeoShape(AcGePoint2d p);
    static std::vector<ZrGeoShape*> NetShapes(const MeasureNet& net);
    static void MarkNet(const MeasureNet& net);
    void DrawSpiritSeg();
};

// The drawing kinds prompt "按ESC结束" when they get their message window.
class ZrDrawOperationBase : public ZrOperation {
public:
    void SetDisplayWnd(platform::MessageTarget* w);
    platform::MessageTarget* GetDisplayWnd() const { return displayWnd; }
    // Double clicks highlight while nothing is being drawn.
    bool getIsDoubleClickHighlight() override { return !drawing; }

    platform::MessageTarget* displayWnd = nullptr;
    bool drawing = false;
};

class ZrJob;
class ZrString;
class ZrSymbol;

// Places a text: the preview follows the pointer, and every click adds the
// text to the work and affected layers. The text is not owned.
class ZrAddStringOperation : public ZrDrawOperationBase {
public:
    ZrAddStringOperation(ZrString* text, bool immediate) : mainString(text), immediate(immediate) {}
    static ZrAddStringOperation* Create(ZrString* text, bool immediate) {
        return new ZrAddStringOperation(text, immediate);
    }
    OperationType GetOperationType() override { return OPERATION_ADD_STRING; }
    bool getIsDoubleClickHighlight() override { return true; }
    void OnMouseMove(AcGePoint2d point) override;
    void OnLButtonDown(AcGePoint2d point) override;
    // A click at (0, 0): adds the text at its last position.
    void OnSpaceDown() override;

    ZrString* getMainStringText() const { return mainString; }
    // The next click picks the stroke width from the feature under it.
    void AgainSnatchSymbol() { snatching = 1; }
    // Lays the text out, adds it to the layers and redraws.
    void AddToWorkLayerref(std::vector<ZrLayerref*> layers);
    ZrSymbol* SnatchSymbol(ZrJob* job, AcGePoint2d point);

    ZrString* mainString = nullptr;
    bool immediate = false;
    std::int32_t snatching = 0;
    double snatchedRadius = 0.0;
};

// Parameters of the stamp holes placed by the stamp-hole operation.
struct StampHoleParam {
    std::int32_t holeCount = 10;  // holes in each of the two rows
    double holeDiameter = 0.5;    // mm
    double holeGap = 0.3;         // mm, free distance between neighbouring holes
    std::int32_t countX = 3;      // copies of the pattern along x
    double offsetX = 70.0;        // mm between copies along x
    std::int32_t countY = 2;      // copies along y
    double offsetY = 200.0;       // mm between copies along y
};

// The search of the stamp-hole operation: collects the segment shapes of at
// least 1 mm and keeps the one nearest to the point.
class PointSearchSegVisitor : public ZrGeoShapeVisitor {
public:
    void Access(void* item) override;

    std::vector<ZrGeoShape*>* results = nullptr;
    AcGePoint2d point;
    AcGePoint2d nearestPoint;
    double bestDistance = 1.7976931348623157e308;
    ZrGeoShape* bestShape = nullptr;
};

// Adds stamp holes (mouse bites) where two nearly parallel outline lines of
// the work layer run close together: a click between them adds a rectangle
// of lines bridging the gap and a row of round holes on each line, repeated
// over the panel array of the parameters. The preview follows the pointer.
// A hole count below 1 places and previews nothing.
class ZrAddStampHoleOperation : public ZrOperation {
public:
    ZrAddStampHoleOperation() { param.holeCount = 5; }
    static ZrAddStampHoleOperation* Create() { return new ZrAddStampHoleOperation(); }
    OperationType GetOperationType() override { return OPERATION_ADD_STAMP_HOLE; }
    // Prompts where to click.
    void SetDisplayWnd(platform::MessageTarget* w);
    void SetParam(const StampHoleParam& p) { param = p; }
    const StampHoleParam& GetParam() const { return param; }
    // Empties the status text.
    void Release() override;
    void OnMouseMove(AcGePoint2d point) override;
    void OnLButtonDown(AcGePoint2d point) override;
    bool getIsDoubleClickHighlight() override { return true; }

    // Fills quad with the corners of the pattern for the point: the pair of
    // lines nearest across the gap that includes the line nearest the point.
    // quad is left as it was when no line is near.
    void CalculateStampHole(ZrLayerref* layer, AcGePoint2d point);

    StampHoleParam param;
    platform::MessageTarget* displayWnd = nullptr;
    std::vector<AcGePoint2d> quad;
    double searchRange = 5.0;
    double minWidth = 0.65;
    double rowLength = 3.2;

private:
    void UpdateSizes();
    // The corners of copy (i, j) of the array.
    std::vector<AcGePoint2d> Copy(int i, int j) const;
    // The hole centres of both rows of one copy.
    std::vector<AcGePoint2d> Holes(const std::vector<AcGePoint2d>& q) const;
};

// The move and drawing kinds.
#include "auditcore/workspace/ZrEditOperations.h"
