/*
 * Finds the length by repeated forward solves: each trial goes through WithUnknown and SolveLine,
 * and its difference from the target steers the next one. SolveInverse first walks from the row's
 * own value until that difference changes sign, then hands the last two points to Brent::Run. Both
 * stages share one closure, which keeps the closest trial in the result, so the value returned
 * need not be the last one tried. Without a sign change Brent::Run is skipped and the impedances
 * at both ends are reported.
 */
#include "programs/service/impedance/InverseSolve.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "programs/service/impedance/LineImpedance.h"

namespace impedance {

namespace {

constexpr double kHighest = 10000.0;  // 10 mm
constexpr double kLowest = 5.0;       // 5 um: below any etching process
constexpr int kMaxEvaluations = 40;

// Zero unless both widths are given, so a geometry with W2 = 0 is solved as a trace of equal
// widths.
double EtchAllowance(const Geometry& g) { return (g.W1 > 0 && g.W2 > 0) ? g.W1 - g.W2 : 0.0; }

double Current(const Geometry& g, Unknown u) {
    return u == Unknown::W1 ? g.W1 : (u == Unknown::S1 ? g.S1 : g.D1);
}

// Brent's method on f over [a, b] with f(a), f(b) of opposite sign.
struct Brent {
    double a, fa, b, fb;
    template <class F>
    void Run(F&& f, double tolerance, double xTolerance, int budget) {
        double c = a, fc = fa, d = b - a, e = d;
        for (int k = 0; k < budget; ++k) {
            // c must lie across the root from b; when the last step left both on one side, the
            // previous point a is the one across.
            if ((fb > 0) == (fc > 0)) {
                c = a;
                fc = fa;
                d = e = b - a;
            }
            if (std::fabs(fc) < std::fabs(fb)) {
                a = b; b = c; c = a;
                fa = fb; fb = fc; fc = fa;
            }
            const double m = 0.5 * (c - b);
            if (std::fabs(fb) <= tolerance || std::fabs(m) <= xTolerance) return;
            if (std::fabs(e) >= xTolerance && std::fabs(fa) > std::fabs(fb)) {
                double p, q, s = fb / fa;
                if (a == c) {
                    p = 2 * m * s;
                    q = 1 - s;
                } else {
                    const double qa = fa / fc, r = fb / fc;
                    p = s * (2 * m * qa * (qa - r) - (b - a) * (r - 1));
                    q = (qa - 1) * (r - 1) * (s - 1);
                }
                if (p > 0) q = -q; else p = -p;
                // Interpolation is accepted only within three quarters of the way to c and under
                // half the step before last; otherwise the interval is halved.
                if (2 * p < std::min(3 * m * q - std::fabs(xTolerance * q), std::fabs(e * q))) {
                    e = d;
                    d = p / q;
                } else {
                    d = e = m;
                }
            } else {
                d = e = m;
            }
            a = b;
            fa = fb;
            // A step below xTolerance could stall beside the root, so b moves at least that far
            // towards c.
            b += std::fabs(d) > xTolerance ? d : (m > 0 ? xTolerance : -xTolerance);
            fb = f(b);
        }
    }
};

}  // namespace

double InverseLowest(Unknown u, const Geometry& g) {
    // For widths 127 and 110 the allowance is 17, so W1 starts at 22 and W2 never falls below 5.
    return u == Unknown::W1 ? std::max(EtchAllowance(g), 0.0) + kLowest : kLowest;
}

double InverseHighest(Unknown) { return kHighest; }

Geometry WithUnknown(const Geometry& g, Unknown u, double v) {
    Geometry out = g;
    if (u == Unknown::W1) {
        out.W2 = v - EtchAllowance(g);
        out.W1 = v;
    } else if (u == Unknown::S1) {
        out.S1 = v;
    } else {
        out.D1 = v;
    }
    return out;
}

InverseResult SolveInverse(const Geometry& g, Unknown u, double target, const FieldOptions& options,
                           double tolerance) {
    InverseResult r;
    r.low = InverseLowest(u, g);
    r.high = InverseHighest(u);
    double best = 1e300;
    // f on the logarithm of the length: impedance minus target.
    auto f = [&](double logV) {
        const double v = std::exp(logV);
        const double z = SolveLine(WithUnknown(g, u, v), options).Impedance();
        ++r.evaluations;
        if (std::fabs(z - target) < best) {
            best = std::fabs(z - target);
            r.value = v;
            r.impedance = z;
        }
        return z - target;
    };
    const double lo = std::log(r.low), hi = std::log(r.high);
    double start = Current(g, u);
    // The unknown may come in as 0, which has no logarithm to start from.
    if (!(start > r.low && start < r.high)) start = std::max(100.0, r.low * 2);
    // Grow a bracket from the row's value by factors of 2, clamped to the range.
    double a = std::log(start), fa = f(a);
    double step = std::log(2.0);
    // Z rises with S1 and D1 and falls with W1: step the way that meets the target.
    const bool rising = u != Unknown::W1;
    const double dir = ((fa > 0) == rising) ? -1.0 : 1.0;
    double b = a, fb = fa;
    while ((fb > 0) == (fa > 0) && r.evaluations < kMaxEvaluations) {
        a = b;
        fa = fb;
        // The step itself grows by half each time: 127 goes to 254, 718, 3417 and then stops at
        // 10000.
        const double next = std::min(std::max(b + dir * step, lo), hi);
        if (next == b) break;
        b = next;
        fb = f(b);
        step *= 1.5;
    }
    if ((fb > 0) == (fa > 0)) {
        // The target lies beyond the range: report the impedances at its ends.
        const double zEnd = fb + target;
        const double zOther = SolveLine(WithUnknown(g, u, std::exp(dir > 0 ? lo : hi)), options).Impedance();
        // zLow belongs to the shortest length, not to the lowest impedance: for W1 it is the
        // larger of the two.
        r.zLow = dir > 0 ? zOther : zEnd;
        r.zHigh = dir > 0 ? zEnd : zOther;
        return r;
    }
    if (std::fabs(fb) > tolerance) {
        Brent brent{a, fa, b, fb};
        brent.Run(f, tolerance, 1e-7, kMaxEvaluations);
    }
    r.reached = true;
    r.w2 = WithUnknown(g, u, r.value).W2;
    return r;
}

}  // namespace impedance
