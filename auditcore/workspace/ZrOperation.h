#pragma once

#include "geometry/AcGePoint2d.h"

class ZrWorkspace;

// What each kind of interactive operation reports as its type; 0 means no
// operation.
enum OperationType : int {
    OPERATION_NONE = 0,
    OPERATION_SINGLE_SELECT = 1,
    OPERATION_RECT_SELECT = 2,
    OPERATION_NET_SELECT = 3,
    OPERATION_INVERSE_SELECT = 4,
    OPERATION_BOARD_NET_SELECT = 5,
    OPERATION_POLYLINE_SELECT = 6,
    OPERATION_ZOOM_AREA = 7,
    OPERATION_MEASURE = 8,
    OPERATION_ADD_SEG = 9,
    OPERATION_MOVE = 10,
    OPERATION_ADD_STRING = 11,
    OPERATION_ADD_PAD = 12,
    OPERATION_ADD_ARC = 13,
    OPERATION_ADD_POLYGON = 14,
    OPERATION_ADD_STAMP_HOLE = 15,
};

// Which mouse button pans and which zooms.
enum MousePressOperator : int { MOUSE_PAN = 0, MOUSE_ZOOM = 1, MOUSE_NONE = 2 };

// An interactive operation: the workspace's current tool, which receives the
// pointer in board coordinates. Points for OnMouseMove and OnLButtonDown are
// snapped when a snap type is set.
//
// Lifetime: the workspace owns the operations it holds. When it replaces one
// it calls Release, which sends the operation's closing messages at once; it
// destroys the object later, once the input handler running at that moment
// has returned, so that an operation may replace itself from its own handler
// and still touch its fields. An operation is never destroyed by its Release.
class ZrOperation {
public:
    ZrOperation() = default;
    ZrOperation(const ZrOperation&) = default;
    ZrOperation& operator=(const ZrOperation&) = default;
    virtual ~ZrOperation() = default;

    virtual void OnMouseMove(AcGePoint2d point) { (void)point; }
    virtual void OnLButtonDown(AcGePoint2d point) { (void)point; }
    virtual void OnRButtonDown(AcGePoint2d point) { (void)point; }
    virtual void OnDoubleButtonDown(AcGePoint2d point) { (void)point; }
    virtual void onMiddleButton(AcGePoint2d point) { (void)point; }
    virtual void OnSpaceDown() {}
    virtual void Release() {}
    // True: a double click highlights features instead of reaching the
    // operation.
    virtual bool getIsDoubleClickHighlight() { return true; }
    virtual OperationType GetOperationType() = 0;
    // The board changed under the operation (undo, redo, deletion, imports,
    // removed layers): drop every entity, shape or layer pointer it keeps.
    virtual void OnModelChanged() {}

    ZrWorkspace* GetWorkspace() const { return workspace; }
    void SetWorkspace(ZrWorkspace* w) { workspace = w; }

    ZrWorkspace* workspace = nullptr;
};
