// The surface check's point tests answer as the surface does: on combs
// whose many edges cross one height, stars of slanted edges, tangled
// loops that cross themselves, pours with holes, and at the heights and
// places where the answer turns (vertices, edges, a tolerance away).
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "auditcore/copper/SurfacePointTest.h"
#include "auditcore/copper/tests/core_helpers.h"
#include "boardkit/shapes/ZrGeoSurface.h"

namespace {

using Loop = std::vector<AcGePoint2d>;

// The outline runs right along the base, then back over the fingers to (0, 0). Fingers are
// gathered left to right and appended in reverse, which keeps the walk in one direction. Heights
// take ten steps from 0.1 to 1.0, so with 40 or more fingers some tops must share a height.
Loop Comb(std::mt19937& rng, int fingers) {
    Loop loop = {{0, -1}};
    double x = 0.2;
    std::vector<Loop::value_type> tops;
    Loop upper;
    for (int i = 0; i < fingers; ++i) {
        const double w = 0.05 * (1 + rng() % 4);
        const double h = 0.1 * (1 + rng() % 10);
        upper.insert(upper.end(), {{x, 0}, {x, h}, {x + w, h}, {x + w, 0}});
        x += w + 0.05 * (1 + rng() % 4);
    }
    loop.push_back({x + 0.2, -1});
    loop.push_back({x + 0.2, 0});
    loop.insert(loop.end(), upper.rbegin(), upper.rend());
    loop.push_back({0, 0});
    return loop;
}

// The angle grows steadily round the centre while the radius jumps between 1.00 and 1.99 times the
// scale, so the edges slant but the loop never crosses itself.
Loop Star(std::mt19937& rng, int points, AcGePoint2d centre, double scale) {
    Loop loop;
    for (int i = 0; i < points; ++i) {
        const double angle = 2 * M_PI * i / points;
        const double r = scale * (1.0 + (rng() % 100) / 100.0);
        loop.emplace_back(centre.x + r * std::cos(angle), centre.y + r * std::sin(angle));
    }
    return loop;
}

// Points on a coarse grid, so that many share a height; the loop may cross
// itself.
Loop Tangle(std::mt19937& rng, int points) {
    Loop loop;
    // Which of the two draws becomes x is left to the compiler. That does no harm here, since both
    // answers are compared at the same points and no result is stored.
    for (int i = 0; i < points; ++i) loop.emplace_back(0.1 * (rng() % 40), 0.1 * (rng() % 40));
    return loop;
}

// Each vertex gives 33 probes: eleven nudges, zero included, applied above it, beside it and
// beside the middle of its edge. The box is complete only after this first pass, so the random
// probes have to come later.
std::vector<AcGePoint2d> Probes(std::mt19937& rng, const std::vector<Loop>& loops) {
    std::vector<AcGePoint2d> out;
    const double nudges[] = {0.0, 0.5e-8, 1e-8, 2e-8, 1e-6, 1.5e-6, -0.5e-8, -1e-8, -2e-8, -1e-6, -1.5e-6};
    BoundBox box;
    for (const Loop& loop : loops) {
        for (std::size_t i = 0; i < loop.size(); ++i) {
            const AcGePoint2d a = loop[i], b = loop[(i + 1) % loop.size()];
            box.Combine(a.x, a.y);
            for (double d : nudges) {
                out.emplace_back(a.x, a.y + d);
                out.emplace_back(a.x + d, a.y);
                out.emplace_back((a.x + b.x) / 2 + d, (a.y + b.y) / 2);
            }
        }
    }
    // The height is copied from the vertex, not computed, so these probes lie exactly where edges
    // begin and end. Dividing by 999 lets x reach both sides of the box.
    for (const Loop& loop : loops)
        for (const AcGePoint2d& v : loop)
            for (int k = 0; k < 3; ++k)
                out.emplace_back(box.minx + (box.maxx - box.minx) * (rng() % 1000) / 999.0, v.y);
    for (int k = 0; k < 2000; ++k)
        out.emplace_back(box.minx + (box.maxx - box.minx) * (rng() % 10000) / 9999.0,
                         box.miny + (box.maxy - box.miny) * (rng() % 10000) / 9999.0);
    return out;
}

// Gives the first surface shape on the layer, or null. The layer's shapes must have been built
// before the call.
ZrGeoSurface* SurfaceOf(ZrLayerref* layer) {
    for (ZrGeoShape* s : LayerShapes(layer))
        if (s->GetGeoRef() && s->GetGeoRef()->GetGeoType() == GEO_SURFACE)
            return static_cast<ZrGeoSurface*>(s->GetGeoRef());
    return nullptr;
}

// The surface's own answers serve as the reference and are taken before the test object exists.
// One generator per seed feeds the shapes and then the probes, so an added draw changes the inputs
// of everything after it.
TEST(SurfacePointTest, AnswersAsTheSurface) {
    for (unsigned seed = 1; seed <= 4; ++seed) {
        std::mt19937 rng(seed);
        const struct {
            const char* name;
            std::vector<Loop> loops;
        } cases[] = {
            {"comb", {Comb(rng, 40 + rng() % 40)}},
            {"star", {Star(rng, 60 + rng() % 60, {0, 0}, 1.0)}},
            {"tangle", {Tangle(rng, 50 + rng() % 50)}},
            {"star with holes",
             {Star(rng, 80, {0, 0}, 4.0), Star(rng, 50, {0.5, 0.5}, 0.5), RectPoints({-2, -1, -2, -1}),
              Star(rng, 60, {-0.5, 1}, 0.4)}},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << ", seed " << seed);
            TestBoard board;
            ZrLayerref* gtl = board.AddLayer(L"gtl", LAYER_SIGNAL);
            board.AddRegion(gtl, c.loops);
            TestBoard::Refresh(gtl);
            gtl->NetExtract(2.54e-4);  // builds the layer's shapes
            ZrGeoSurface* surface = SurfaceOf(gtl);
            ASSERT_NE(surface, nullptr);
            const std::vector<AcGePoint2d> probes = Probes(rng, c.loops);
            std::vector<char> want;
            for (const AcGePoint2d& p : probes) want.push_back(surface->IsPointIn(p));
            int differences = 0, inside = 0;
            {
                // The block ends this object's life before the loops are checked below.
                const SurfacePointTest test(surface);
                for (std::size_t i = 0; i < probes.size(); ++i) {
                    const bool got = test.IsPointIn(probes[i]);
                    inside += got;
                    if (got != static_cast<bool>(want[i])) ++differences;
                }
            }
            EXPECT_EQ(differences, 0);
            // Probes must fall on both sides, or two tests that answer no everywhere would agree
            // and pass.
            EXPECT_GT(inside, 0);
            EXPECT_LT(inside, static_cast<int>(probes.size()));
            // The surface's own loops are left as they were.
            for (ZrGeoLoop* loop = surface->GetOutline(); loop; loop = surface->GetNextLoop(loop))
                EXPECT_FALSE(loop->IsPrepared());
        }
    }
}

}  // namespace
