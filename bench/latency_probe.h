#pragma once

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>

// How late the event loop of the calling thread serves a 10 ms timer while
// the probe lives: the worst lateness and the sum over the ticks (for the
// mean), in milliseconds.
struct LatencyProbe {
    static constexpr int kProbeMs = 10;
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 worst = 0;
    qint64 sum = 0;
    qint64 ticks = 0;
    QTimer timer;
    LatencyProbe() {
        timer.setInterval(kProbeMs);
        timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            const qint64 now = clock.elapsed();
            const qint64 late = std::max<qint64>(0, now - last - kProbeMs);
            worst = std::max(worst, late);
            sum += late;
            ++ticks;
            last = now;
        });
        clock.start();
        timer.start();
    }
    double MeanMs() const { return ticks ? static_cast<double>(sum) / static_cast<double>(ticks) : 0.0; }
};

// Serves the event loop for `ms` milliseconds, sleeping between events.
inline void ServeEvents(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}
