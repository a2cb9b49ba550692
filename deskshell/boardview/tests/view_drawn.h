#pragma once

#include <QImage>
#include <QTest>
#include <algorithm>

#include "auditcore/workspace/ZrWorkspace.h"
#include "deskshell/testsupport/EventWaits.h"

// Serves events until the board view has finished its picture (the last
// slice drawn) and the paint that the last slice asked for has run, so that
// the window's frame is the finished picture.
inline bool FinishDrawing(ZrWorkspace* ws) {
    return QTest::qWaitFor([ws] { return !ws->IsDrawing(); }, eventwaits::kHangMs) && eventwaits::ServeQueuedEvents();
}

// How many pixels of two pictures differ (all of them when the sizes differ).
inline int DifferingPixels(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return std::max(a.width() * a.height(), b.width() * b.height());
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) ++count;
    return count;
}
