#include <algorithm>
#include <cmath>

#include "auditcore/outline/RoutingToolPath.h"

namespace {

bool SamePoint(const AcGePoint2d& a, const AcGePoint2d& b) {
    return std::abs(a.x - b.x) < 2.54e-4 && std::abs(a.y - b.y) < 2.54e-4;
}

}  // namespace

void RoutingToolPath::ReplacePlugPoint(const std::vector<AcGePoint2d>& reference, std::vector<AcGePoint2d>& w,
                                       const std::vector<AcGePoint2d>& plug, int first, int second, bool) {
    if (w.empty()) return;
    const int n = static_cast<int>(reference.size());
    if (first < 0 || second < 0 || first >= n || second >= n) return;
    int a = -1, b = -1;
    for (int pos = 0; pos < static_cast<int>(w.size()); ++pos) {
        if (SamePoint(w[pos], reference[first])) a = pos;
        if (SamePoint(w[pos], reference[second])) b = pos;
        if (a > 0 && b > 0) break;
    }
    if (a < 0 || b < 0) return;
    const int lo = std::min(a, b), hi = std::max(a, b);
    const bool far = hi - lo > (n + 1) / 2;
    std::vector<AcGePoint2d> path = plug;
    if (!far) {
        // The stretch lo..hi; the plug runs from a's side to b's side.
        if (a != lo) std::reverse(path.begin(), path.end());
        w.erase(w.begin() + lo, w.begin() + hi + 1);
        w.insert(w.begin() + lo, path.begin(), path.end());
    } else {
        // The stretch hi..last, 0..lo crosses the loop's start. What remains
        // is lo+1..hi-1, so the plug goes in front of it ending at lo's side.
        if (a == lo) std::reverse(path.begin(), path.end());
        w.erase(w.begin() + hi, w.end());
        w.erase(w.begin(), w.begin() + lo + 1);
        w.insert(w.begin(), path.begin(), path.end());
    }
}
