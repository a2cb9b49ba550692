#pragma once

#include <vector>

#include "geometry/AcGePoint2d.h"
#include "geometry/ZrSampleCallback.h"

// Adapters through which a composite curve samples its members. Each one is
// made on the stack for one member and drops that member's first point: it is
// the previous member's end point, already handed out, so a closed chain
// yields every vertex once.

// The flag each adapter holds: false until its first call has come.
class ZrSkipFirstSample {
protected:
    // True on the first call only.
    bool SkipFirst() {
        if (m_started) return false;
        m_started = true;
        return true;
    }

private:
    bool m_started = false;
};

// Appends every point but the first to a list.
class GetLoopSample : public ZrSamplePoint, private ZrSkipFirstSample {
public:
    explicit GetLoopSample(std::vector<AcGePoint2d>& out) : m_out(out) {}
    void OnSample(const AcGePoint2d& point) override {
        if (SkipFirst()) return;
        m_out.push_back(point);
    }

private:
    std::vector<AcGePoint2d>& m_out;
};

// Forwards every point but the first to the caller's sink.
class GetLoopSamplePoint : public ZrSamplePoint, private ZrSkipFirstSample {
public:
    explicit GetLoopSamplePoint(ZrSamplePoint& sink) : m_sink(sink) {}
    void OnSample(const AcGePoint2d& point) override {
        if (SkipFirst()) return;
        m_sink.OnSample(point);
    }

private:
    ZrSamplePoint& m_sink;
};

// Forwards every coordinate pair but the first to the caller's sink.
class GetLoopSampleXY : public ZrSampleXY, private ZrSkipFirstSample {
public:
    explicit GetLoopSampleXY(ZrSampleXY& sink) : m_sink(sink) {}
    void OnSample(const double& x, const double& y) override {
        if (SkipFirst()) return;
        m_sink.OnSample(x, y);
    }

private:
    ZrSampleXY& m_sink;
};

// Trapezoid sum over a loop's sample points: every point but the member's
// first adds (previous x + x) (y - previous y). Over a closed loop the sum is
// twice the signed area, positive for a counter-clockwise loop (y up). The
// sum and the previous point are carried from member to member.
class GetAreaSampleXY : public ZrSampleXY, private ZrSkipFirstSample {
public:
    GetAreaSampleXY(double sum, double prevX, double prevY) : m_sum(sum), m_prevX(prevX), m_prevY(prevY) {}
    void OnSample(const double& x, const double& y) override {
        if (SkipFirst()) return;
        m_sum += (m_prevX + x) * (y - m_prevY);
        m_prevX = x;
        m_prevY = y;
    }

    double Sum() const { return m_sum; }
    double PrevX() const { return m_prevX; }
    double PrevY() const { return m_prevY; }

private:
    double m_sum;
    double m_prevX;
    double m_prevY;
};
