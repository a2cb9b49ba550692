#pragma once

// Waits of the DeskShell tests that end on an event of the test's own
// thread, never after a fixed time: on a loaded machine, and under the
// sanitizers, every step takes longer, so a test waits for what it checks.
#include <QCoreApplication>
#include <QObject>
#include <QTest>
#include <QTimer>

#include "deskshell/testsupport/HangDeadline.h"

namespace eventwaits {

// Serves events until what was queued on this thread before the call has
// run: the events posted so far and the zero-time timers started so far,
// and, `rounds` deep, what those post or start in turn. A marker posted
// after them and a zero-time marker timer started after them run after
// them (posted events keep their order; timers that fall due together fire
// in the order they were started). For a check that something queued did
// not happen. False when the markers did not run within kHangMs.
inline bool ServeQueuedEvents(int rounds = 2) {
    for (int round = 0; round < rounds; ++round) {
        QObject context;
        bool posted = false;
        QMetaObject::invokeMethod(&context, [&posted] { posted = true; }, Qt::QueuedConnection);
        QTimer timer;
        timer.setSingleShot(true);
        bool timed = false;
        QObject::connect(&timer, &QTimer::timeout, &context, [&timed] { timed = true; });
        timer.start(0);
        if (!QTest::qWaitFor([&] { return posted && timed; }, kHangMs)) return false;
    }
    return true;
}

// Serves events until every timer of at most `ms` that was started before
// the call has fired: a precise marker timer started now, a little longer
// than `ms` (Qt lets a coarse timer fire up to 5 % late), fires after them
// however late the machine serves it. For a check that a timer of the code
// under test did not act. False when the marker did not fire in time.
inline bool ServeTimersDueWithin(int ms) {
    QTimer marker;
    marker.setSingleShot(true);
    marker.setTimerType(Qt::PreciseTimer);
    bool fired = false;
    QObject::connect(&marker, &QTimer::timeout, [&fired] { fired = true; });
    marker.start(ms + ms / 10 + 1);
    return QTest::qWaitFor([&fired] { return fired; }, ms + kHangMs);
}

}  // namespace eventwaits
