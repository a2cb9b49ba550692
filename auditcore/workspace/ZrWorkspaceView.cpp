// The board window: drawing context, redraws and input routing.
#include "auditcore/workspace/ZrWorkspace.h"

#include "boardkit/model/ZrContext.h"

void ZrWorkspace::DestroyView() {
    if (context) context->Release();
    context = nullptr;
}

void ZrWorkspace::AttachClientWindow(platform::ViewHost* host) {
    clientWnd = host;
}

bool ZrWorkspace::MsgWndProc(const platform::ViewEvent& event) {
    return event.type == platform::ViewEvent::Type::EraseBackground;
}

void ZrWorkspace::RunRedraw(Redraw) {}

void ZrWorkspace::MyProcMsgMouseMove(platform::Point point) {
    lastX = point.x;
    lastY = point.y;
}
