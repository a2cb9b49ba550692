#pragma once

#include <cstdint>

#include "auditcore/workspace/ZrOperation.h"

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

    platform::MessageTarget* displayWnd = nullptr;
};

// The two kinds that span a rectangle with two clicks.
class ZrRectOperationBase : public ZrOperation {
public:
    void SetDisplayWnd(platform::MessageTarget* w) { displayWnd = w; }
    platform::MessageTarget* GetDisplayWnd() const { return displayWnd; }
    // Clears the status text.
    void Release() override;

    AcGePoint2d firstPoint;
    AcGePoint2d secondPoint;
    bool firstPlaced = false;
    platform::MessageTarget* displayWnd = nullptr;
};

class ZrRectSelectOperation : public ZrRectOperationBase {
public:
    static ZrRectSelectOperation* Create() { return new ZrRectSelectOperation(); }
    OperationType GetOperationType() override { return OPERATION_RECT_SELECT; }
};

class ZrZoomAreaOperation : public ZrRectOperationBase {
public:
    static ZrZoomAreaOperation* Create() { return new ZrZoomAreaOperation(); }
    OperationType GetOperationType() override { return OPERATION_ZOOM_AREA; }
};

class ZrNetSelectOperation : public ZrOperation {
public:
    static ZrNetSelectOperation* Create() { return new ZrNetSelectOperation(); }
    OperationType GetOperationType() override { return OPERATION_NET_SELECT; }
};

class ZrInverseSelectOperation : public ZrOperation {
public:
    static ZrInverseSelectOperation* Create() { return new ZrInverseSelectOperation(); }
    OperationType GetOperationType() override { return OPERATION_INVERSE_SELECT; }
};

class ZrBoardNetSelectOperation : public ZrOperation {
public:
    static ZrBoardNetSelectOperation* Create() { return new ZrBoardNetSelectOperation(); }
    OperationType GetOperationType() override { return OPERATION_BOARD_NET_SELECT; }
};

class ZrPolylineSelectOperation : public ZrOperation {
public:
    static ZrPolylineSelectOperation* Create() { return new ZrPolylineSelectOperation(); }
    OperationType GetOperationType() override { return OPERATION_POLYLINE_SELECT; }
};

class ZrMeasureOperation : public ZrOperation {
public:
    static ZrMeasureOperation* Create() { return new ZrMeasureOperation(); }
    OperationType GetOperationType() override { return OPERATION_MEASURE; }
    void SetDisplayWnd(platform::MessageTarget* w) { displayWnd = w; }
    void SetMeasureTypeWnd(platform::UiWindow* w) { measureTypeWnd = w; }
    // Clears the status text and hides the measure-mode chooser.
    void Release() override;

    platform::MessageTarget* displayWnd = nullptr;
    platform::UiWindow* measureTypeWnd = nullptr;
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

class ZrAddStringOperation : public ZrDrawOperationBase {
public:
    static ZrAddStringOperation* Create() { return new ZrAddStringOperation(); }
    OperationType GetOperationType() override { return OPERATION_ADD_STRING; }
    bool getIsDoubleClickHighlight() override { return true; }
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

class ZrAddStampHoleOperation : public ZrOperation {
public:
    static ZrAddStampHoleOperation* Create() { return new ZrAddStampHoleOperation(); }
    OperationType GetOperationType() override { return OPERATION_ADD_STAMP_HOLE; }
    // Prompts where to click.
    void SetDisplayWnd(platform::MessageTarget* w);
    void SetParam(const StampHoleParam& p) { param = p; }
    const StampHoleParam& GetParam() const { return param; }
    // Empties the status text.
    void Release() override;

    platform::MessageTarget* displayWnd = nullptr;
    StampHoleParam param;
};

// The move and drawing kinds.
#include "auditcore/workspace/ZrEditOperations.h"
