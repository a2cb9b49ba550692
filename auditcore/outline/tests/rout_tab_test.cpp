#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "auditcore/outline/RoutingToolPath.h"

namespace {

using Pts = std::vector<AcGePoint2d>;

// Points 0..n-1 on the x axis: a point's x is its original index, so the
// result reads as the list of indices that survived.
Pts Line(int n) {
    Pts p;
    for (int i = 0; i < n; ++i) p.emplace_back(i, 0);
    return p;
}

std::string Xs(const Pts& p) {
    std::string s;
    for (const auto& q : p) s += (s.empty() ? "" : " ") + std::to_string(static_cast<int>(std::lround(q.x)));
    return s;
}

// The plug path is three points marked 100, 101, 102: 100 must stand where
// the first matched point stood.
TEST(ReplacePlugPoint, StretchBetweenTheMatchesInEitherOrder) {
    const Pts plug = {{100, 1}, {101, 1}, {102, 1}};
    struct Case {
        const char* name;
        int first, second;
        bool atStart;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"start, forward", 2, 4, true, "0 1 100 101 102 5 6 7 8 9"},
        {"start, reversed", 4, 2, true, "0 1 102 101 100 5 6 7 8 9"},
        {"end, backward", 4, 2, false, "0 1 102 101 100 5 6 7 8 9"},
        {"end, reversed", 2, 4, false, "0 1 100 101 102 5 6 7 8 9"},
        {"start, across the loop's start", 8, 1, true, "100 101 102 2 3 4 5 6 7"},
        {"start, across reversed", 1, 8, true, "102 101 100 2 3 4 5 6 7"},
        {"end, across", 1, 8, false, "102 101 100 2 3 4 5 6 7"},
        {"end, across reversed", 8, 1, false, "100 101 102 2 3 4 5 6 7"},
    };
    RoutingToolPath builder;
    for (const auto& c : cases) {
        const Pts ref = Line(10);
        Pts w = ref;
        builder.ReplacePlugPoint(ref, w, plug, c.first, c.second, c.atStart);
        EXPECT_EQ(Xs(w), c.expected) << c.name;
    }
}

TEST(ReplacePlugPoint, MissingMatchOrEmptyCopyChangesNothing) {
    RoutingToolPath builder;
    const Pts ref = Line(6);
    const Pts plug = {{100, 1}, {101, 1}, {102, 1}};
    Pts w = {{0, 0}, {1, 0}, {5, 0}};  // reference point 3 is not in the copy
    builder.ReplacePlugPoint(ref, w, plug, 1, 3, true);
    EXPECT_EQ(Xs(w), "0 1 5");
    Pts empty;
    builder.ReplacePlugPoint(ref, empty, plug, 1, 3, true);
    EXPECT_TRUE(empty.empty());
}

}  // namespace
