#pragma once

#include <QTest>

#include "auditcore/workspace/ZrWorkspace.h"
#include "deskshell/testsupport/EventWaits.h"

// Serves events until the board view has finished its picture (the last
// slice drawn) and the paint that the last slice asked for has run, so that
// the window's frame is the finished picture.
inline bool FinishDrawing(ZrWorkspace* ws) {
    return QTest::qWaitFor([ws] { return !ws->IsDrawing(); }, eventwaits::kHangMs) && eventwaits::ServeQueuedEvents();
}
