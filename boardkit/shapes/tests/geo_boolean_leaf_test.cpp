// A leaf of one strictly convex path and no clip paths hands its path on
// without a library pass. Its parents must come out exactly as when the
// leaf is evaluated by the library: random trees of random polygons are
// evaluated both ways, the reference way forced by an empty clip path in
// every leaf (the library skips empty paths, so the leaf's pass is the same
// as without one), and the polygon trees compared point for point.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "boardkit/shapes/ZrGeoBooleanPaths.h"

using ClipperLib::cInt;
using ClipperLib::IntPoint;
using ClipperLib::Path;
using ClipperLib::Paths;

namespace {

// A polygon around (cx, cy): n vertices at random angles and radii, rounded
// to units, in counter-clockwise order. Convex when the radius is fixed
// (rounding may still make it not strictly so); star-shaped otherwise.
Path RandomPolygon(std::mt19937& rng, cInt cx, cInt cy, cInt radius, bool fixedRadius) {
    std::uniform_int_distribution<int> count(3, 24);
    std::uniform_real_distribution<double> angle(0, 2 * M_PI), shrink(0.3, 1.0);
    std::vector<double> angles(count(rng));
    for (double& a : angles) a = angle(rng);
    std::sort(angles.begin(), angles.end());
    Path path;
    for (double a : angles) {
        const double r = radius * (fixedRadius ? 1.0 : shrink(rng));
        path.push_back({cx + static_cast<cInt>(std::lround(r * std::cos(a))),
                        cy + static_cast<cInt>(std::lround(r * std::sin(a)))});
    }
    return path;
}

// Rectangles and stroke-like stadiums that share their bottom with many
// others, so that the library meets horizontal edges and equal minima.
Path AlignedRectangle(std::mt19937& rng, cInt bottom) {
    std::uniform_int_distribution<cInt> x(0, 4000), size(1, 1500);
    const cInt x0 = x(rng), w = size(rng), h = size(rng);
    return {{x0, bottom}, {x0 + w, bottom}, {x0 + w, bottom + h}, {x0, bottom + h}};
}

Path RandomPath(std::mt19937& rng) {
    std::uniform_int_distribution<int> kind(0, 5);
    std::uniform_int_distribution<cInt> at(0, 4000), radius(3, 1500);
    switch (kind(rng)) {
    case 0:
        return AlignedRectangle(rng, 1000);
    case 1: {  // collinear and repeated vertices: never handed on
        Path p = AlignedRectangle(rng, 2000);
        p.insert(p.begin() + 1, {(p[0].X + p[1].X) / 2, p[0].Y});
        p.push_back(p.back());
        return p;
    }
    case 2:
        return RandomPolygon(rng, at(rng), at(rng), radius(rng), false);
    default:
        return RandomPolygon(rng, at(rng), at(rng), radius(rng), true);
    }
}

using Nodes = std::vector<std::unique_ptr<BooleanOperationNode>>;

BooleanOperationNode* Leaf(Nodes& nodes, const Path& path, bool forcePass) {
    nodes.push_back(std::make_unique<BooleanOperationNode>(ClipperLib::ctDifference, BooleanOperationNode::kLeaf));
    nodes.back()->SubjectPaths().push_back(path);
    if (forcePass) nodes.back()->ClipPaths().push_back(Path());
    return nodes.back().get();
}

// Every contour of the tree in the library's order, with its hole flag.
std::vector<std::pair<bool, Path>> Contours(const ClipperLib::PolyTree& tree) {
    std::vector<std::pair<bool, Path>> out;
    for (const ClipperLib::PolyNode* n = tree.GetFirst(); n; n = n->GetNext()) out.emplace_back(n->IsHole(), n->Contour);
    return out;
}

// Evaluates a random tree over the paths: the positives united, less the
// union of the negatives, beside a second union of some positives; the
// shape of the tree is drawn from the seed, the same both ways.
std::vector<std::pair<bool, Path>> Evaluate(const std::vector<Path>& positives, const std::vector<Path>& negatives,
                                            unsigned seed, bool forcePass) {
    std::mt19937 rng(seed);
    std::bernoulli_distribution coin(0.5);
    Nodes nodes;
    auto node = [&](ClipperLib::ClipType op, int kind) {
        nodes.push_back(std::make_unique<BooleanOperationNode>(op, kind));
        return nodes.back().get();
    };
    BooleanOperationNode* root = node(ClipperLib::ctUnion, BooleanOperationNode::kRoot);
    BooleanOperationNode* cut = node(ClipperLib::ctDifference, BooleanOperationNode::kInner);
    BooleanOperationNode* plus = node(ClipperLib::ctUnion, BooleanOperationNode::kInner);
    BooleanOperationNode* minus = node(ClipperLib::ctUnion, BooleanOperationNode::kInner);
    for (const Path& p : positives) (coin(rng) ? root : plus)->AddSubject(Leaf(nodes, p, forcePass));
    for (const Path& p : negatives) minus->AddSubject(Leaf(nodes, p, forcePass));
    cut->AddSubject(plus);
    cut->AddClip(minus);
    root->AddSubject(cut);
    ClipperLib::PolyTree tree;
    root->Execute(&tree);
    return Contours(tree);
}

TEST(BooleanLeaf, ConvexLeavesGiveTheirParentsWhatTheLibraryPassGives) {
    int contours = 0;
    for (unsigned seed = 1; seed <= 200; ++seed) {
        std::mt19937 rng(seed);
        std::uniform_int_distribution<int> many(1, 40);
        std::vector<Path> positives(many(rng)), negatives(many(rng) / 4);
        for (Path& p : positives) p = RandomPath(rng);
        for (Path& p : negatives) p = RandomPath(rng);
        const auto expected = Evaluate(positives, negatives, seed, true);
        EXPECT_EQ(Evaluate(positives, negatives, seed, false), expected) << seed;
        contours += static_cast<int>(expected.size());
    }
    EXPECT_GT(contours, 200);
}

// What the shortcut rests on: the library's pass over a strictly convex path
// gives back its vertices in the same cyclic order, and it is taken exactly
// for such paths.
TEST(BooleanLeaf, HandsOnExactlyTheStrictlyConvexPaths) {
    struct Case {
        const char* what;
        Path path;
        bool handedOn;
    };
    const Case cases[] = {
        {"triangle", {{0, 0}, {10, 0}, {0, 10}}, true},
        {"square", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true},
        {"clockwise square", {{0, 0}, {0, 10}, {10, 10}, {10, 0}}, false},
        {"collinear vertex", {{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}}, false},
        {"repeated vertex", {{0, 0}, {10, 0}, {10, 0}, {10, 10}, {0, 10}}, false},
        {"dent", {{0, 0}, {10, 0}, {5, 2}, {10, 10}, {0, 10}}, false},
        {"pentagram: left turns winding twice", {{0, 100}, {-59, -81}, {95, 31}, {-95, 31}, {59, -81}}, false},
        {"two points", {{0, 0}, {10, 0}}, false},
        {"far apart", {{-2000000000, -2000000000}, {2000000000, -2000000000}, {2000000000, 2000000000}}, true},
    };
    for (const Case& c : cases) {
        BooleanOperationNode leaf(ClipperLib::ctDifference, BooleanOperationNode::kLeaf);
        leaf.SubjectPaths().push_back(c.path);
        leaf.Execute();
        BooleanOperationNode pass(ClipperLib::ctDifference, BooleanOperationNode::kLeaf);
        pass.SubjectPaths().push_back(c.path);
        pass.ClipPaths().push_back(Path());
        pass.Execute();
        const bool same = leaf.GetResult().size() == 1 && leaf.GetResult()[0] == c.path;
        EXPECT_EQ(same, c.handedOn) << c.what;
        if (!c.handedOn) {
            EXPECT_EQ(leaf.GetResult(), pass.GetResult()) << c.what;
            continue;
        }
        ASSERT_EQ(pass.GetResult().size(), 1u) << c.what;
        Path rotated = pass.GetResult()[0];
        ASSERT_EQ(rotated.size(), c.path.size()) << c.what;
        std::rotate(rotated.begin(), std::find(rotated.begin(), rotated.end(), c.path[0]), rotated.end());
        EXPECT_EQ(rotated, c.path) << c.what;
    }
}

}  // namespace
