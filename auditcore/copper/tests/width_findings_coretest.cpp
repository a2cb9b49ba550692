// The findings of the track-width check with its surface check on, written
// out as text and reduced to a digest, on random boards and on real sets.
// The digests were taken from a run whose findings were reviewed; they hold
// the check's answers fixed while the way it reaches them changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "auditcore/copper/MinLineWidth.h"
#include "auditcore/copper/tests/core_helpers.h"
#include "auditcore/copper/tests/pour_shapes.h"
#include "auditcore/framework/ResultBase.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrSeg.h"
#include "boardkit/model/ZrStep.h"

namespace fs = std::filesystem;

namespace {

using pour_shapes::Loop;
using pour_shapes::Slotted;

std::string Narrow(const wchar_t* w) {
    std::string out;
    for (; w && *w; ++w) out.push_back(static_cast<char>(*w));
    return out;
}

std::string LayerName(ZrLayerref* layer) {
    return layer && layer->GetLayer() ? Narrow(layer->GetLayer()->GetName()) : "-";
}

void Append(std::string& out, const char* format, double a, double b = 0.0, double c = 0.0, double d = 0.0,
            double e = 0.0) {
    char buf[200];
    std::snprintf(buf, sizeof buf, format, a, b, c, d, e);
    out += buf;
}

void AppendDist(std::string& out, const char* tag, const std::vector<DistResult*>& list) {
    for (const DistResult* r : list) {
        out += tag;
        for (ZrLayerref* l : r->layers) out += " " + LayerName(l);
        Append(out, " %.6f (%.6f %.6f) (%.6f %.6f)\n", r->distance, r->firstPoint.x, r->firstPoint.y, r->secondPoint.x,
               r->secondPoint.y);
    }
}

// Every answer of the analyser in its order: the aperture records with
// their track counts, the alone wires, the neck and same-net gap findings.
std::string Findings(const MinLineWidth& w) {
    std::string out;
    for (const MinLineWidthResult* r : w.vecResult) {
        out += "width " + LayerName(r->pLayer);
        auto it = w.mapApert.find(r->pSymbol);
        const double count = it == w.mapApert.end() ? -1.0 : static_cast<double>(it->second.size());
        Append(out, " %.6f (%.6f %.6f) (%.6f %.6f)", r->dWidth, r->ptFirst.x, r->ptFirst.y, r->ptSecond.x,
               r->ptSecond.y);
        Append(out, " x%.0f\n", count);
    }
    for (ZrGeoShape* s : w.vecAloneWire) {
        ZrEntity* e = s->GetSourceEntity();
        if (e && e->GetEntityType() == ENTITY_SEG) {
            auto* seg = static_cast<ZrSeg*>(e);
            Append(out, "alone (%.6f %.6f) (%.6f %.6f)\n", seg->GetStartPoint().x, seg->GetStartPoint().y,
                   seg->GetEndPoint().x, seg->GetEndPoint().y);
        } else {
            out += "alone other\n";
        }
    }
    AppendDist(out, "neck", w.vecConductor);
    AppendDist(out, "gap", w.vecSameNet);
    return out;
}

std::uint64_t Digest(const std::string& text) {
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

struct Summary {
    std::size_t widths, alone, necks, gaps;
    std::uint64_t digest;
};

Summary Summarise(const MinLineWidth& w) {
    return {w.vecResult.size(), w.vecAloneWire.size(), w.vecConductor.size(), w.vecSameNet.size(), Digest(Findings(w))};
}

void ExpectSummary(const Summary& got, const Summary& want) {
    EXPECT_EQ(got.widths, want.widths);
    EXPECT_EQ(got.alone, want.alone);
    EXPECT_EQ(got.necks, want.necks);
    EXPECT_EQ(got.gaps, want.gaps);
    EXPECT_EQ(got.digest, want.digest) << "found {" << got.widths << ", " << got.alone << ", " << got.necks << ", "
                                       << got.gaps << ", 0x" << std::hex << got.digest << "ull}";
}

// Runs one analyser, with the surface check on, over the board once per
// summary, each run's findings against its summary; no work mark is left.
void ExpectRuns(TestBoard& board, const std::vector<Summary>& runs) {
    MinLineWidth w;
    w.pStep = board.step();
    w.bSurfaceCheck = true;
    for (const Summary& want : runs) {
        w.AnalyzeAllLayers();
        ExpectSummary(Summarise(w), want);
    }
    for (ZrLayerref* layer : board.step()->GetAllLayerref()) EXPECT_TRUE(MarksClear(layer));
}

// Points of a loop moved by the offset, optionally turned a half turn
// about the centre first.
Loop Placed(const Loop& loop, AcGePoint2d offset, bool halfTurn = false, AcGePoint2d centre = {}) {
    Loop out;
    for (AcGePoint2d p : loop) {
        if (halfTurn) p = AcGePoint2d(2 * centre.x - p.x, 2 * centre.y - p.y);
        out.emplace_back(p.x + offset.x, p.y + offset.y);
    }
    return out;
}

// A pour with a neck; with `upright` it is mirrored onto the diagonal, so
// the neck runs along y.
Loop Dumbbell(double w, double L, bool upright) {
    Loop loop = pour_shapes::Dumbbell(w, L);
    if (upright) {
        for (AcGePoint2d& p : loop) p = AcGePoint2d(p.y, p.x);
        std::reverse(loop.begin(), loop.end());
    }
    return loop;
}

// A random board: cells of 10 mm, each holding one arrangement picked by the
// generator. Many findings share a width, duplicate pours give the same
// finding again (exactly, within the point tolerance, just outside it, and
// with its two points swapped), so the check's de-duplication is exercised
// as well as its searches.
void RandomBoard(TestBoard& board, ZrLayerref* layer, unsigned seed, int cells) {
    std::mt19937 rng(seed);
    // Each draw is its own statement, so the order of draws is fixed.
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    const double widths[] = {0.1, 0.127, 0.15, 0.2, 0.254, 0.3};
    const double necks[] = {0.08, 0.1, 0.1, 0.12, 0.15};
    const double lengths[] = {0.2, 0.5, 1.0};
    const double nudges[] = {0.0, 5e-9, 3e-8};
    const int side = 8;
    for (int i = 0; i < cells; ++i) {
        const double dx = pick(100) * 0.01;
        const double dy = pick(100) * 0.01;
        const AcGePoint2d at((i % side) * 10.0 + dx, (i / side) * 10.0 + dy);
        const int kind = pick(6);
        const double neckWidth = necks[pick(5)];
        const double neckLength = lengths[pick(3)];
        const bool upright = pick(2) == 1;
        switch (kind) {
            case 0: {  // a two-pad net with strokes beside or over it
                const double len = 2.0 + pick(5);
                const double tw = widths[pick(6)];
                board.AddRoundPad(layer, at, 1.0);
                board.AddRoundPad(layer, {at.x + len, at.y}, 1.0);
                board.AddLine(layer, at, {at.x + len, at.y}, tw);
                const int strokes = pick(5);
                for (int k = 0; k < strokes; ++k) {
                    const double far = pick(2) ? 1.0 : 0.0;
                    const double off = far + 0.05 * pick(6);
                    const double sw = widths[pick(6)];
                    board.AddLine(layer, {at.x, at.y + off}, {at.x + len, at.y + off}, sw);
                }
                break;
            }
            case 1:  // a pour with a neck
                board.AddRegion(layer, {Placed(Dumbbell(neckWidth, neckLength, upright), at)});
                break;
            case 2:  // a pour cut by a slot
                board.AddRegion(layer, {Placed(Slotted(0.03 + 0.05 * pick(4)), at)});
                break;
            case 3: {  // a pour with a hole near its outline
                const double x = 0.05 + 0.05 * pick(4);
                board.AddRegion(layer,
                                {Placed(RectPoints({0, 4, 0, 4}), at), Placed(RectPoints({x, x + 1, 1, 3}), at)});
                break;
            }
            case 4: {  // the same pour twice
                const Loop neck = Dumbbell(neckWidth, neckLength, upright);
                const double n = nudges[pick(3)];
                const bool turn = pick(2) == 1;
                board.AddRegion(layer, {Placed(neck, at)});
                board.AddRegion(layer, {Placed(neck, {at.x + n, at.y - n}, turn, {0.25, 0.05})});
                break;
            }
            default: {  // a pour with a track running over its neck
                const double tw = widths[pick(6)];
                board.AddRegion(layer, {Placed(Dumbbell(neckWidth, 0.5, false), at)});
                board.AddLine(layer, {at.x - 1, at.y + neckWidth / 2}, {at.x + 1.5, at.y + neckWidth / 2}, tw);
                break;
            }
        }
    }
}

TEST(MinLineWidthFindings, RandomBoardsKeepTheirFindings) {
    // Per seed: the findings of a first run, then of a second run of the
    // same analyser (the neck index starts empty again, the gap index and
    // the finding lists carry over).
    const struct {
        unsigned seed;
        Summary first, second;
    } cases[] = {
        {1, {6, 6, 26, 17, 0xce7be4766708b2e5ull}, {6, 12, 52, 17, 0x2aa2fa5ca993bdbull}},
        {2, {10, 10, 28, 16, 0xfeab1f61e0414126ull}, {10, 20, 56, 16, 0x2f422dd9288715e2ull}},
        {3, {6, 6, 31, 16, 0x7e2b78aa5df56f1dull}, {6, 12, 62, 16, 0xbd9225b6b1bfe14ull}},
        {4, {9, 9, 35, 9, 0x1118d435a0ea6a28ull}, {9, 18, 70, 9, 0xb789f5bdfb53c8bbull}},
        {5, {11, 11, 27, 13, 0x4c7d2886e033d5caull}, {11, 22, 54, 13, 0x9200c1aef2bed4d9ull}},
        {6, {6, 6, 38, 14, 0x420461c1ba82e484ull}, {6, 12, 76, 14, 0xfb46fa024f609f87ull}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "seed " << c.seed);
        TestBoard board;
        ZrLayerref* gtl = board.AddLayer(L"gtl", LAYER_SIGNAL);
        RandomBoard(board, gtl, c.seed, 64);
        TestBoard::Refresh(gtl);
        ExpectRuns(board, {c.first, c.second});
    }
}

// A pour of many vertices: fingers of random widths, heights and gaps on a
// base, with a notched hole in the base, so that its necks, gaps and loop
// pairs are judged on loops large enough for indexed point tests.
void RandomComb(TestBoard& board, ZrLayerref* layer, unsigned seed) {
    std::mt19937 rng(seed);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    const double widths[] = {0.08, 0.1, 0.12, 0.15, 0.2, 0.3};
    const double gaps[] = {0.03, 0.08, 0.15, 0.2, 0.3, 0.5};
    const int fingers = 30 + pick(30);
    std::vector<std::pair<double, double>> spans;  // left and right of each finger
    std::vector<double> heights;
    double x = 0.5;
    for (int i = 0; i < fingers; ++i) {
        const double w = widths[pick(6)];
        const double g = gaps[pick(6)];
        const double h = 0.3 + 0.1 * pick(20);
        spans.emplace_back(x, x + w);
        heights.push_back(h);
        x += w + g;
    }
    const double right = x + 0.5;
    Loop outline = {{0, -3}, {right, -3}, {right, 0}};
    for (int i = fingers - 1; i >= 0; --i) {
        outline.insert(
            outline.end(),
            {{spans[i].second, 0}, {spans[i].second, heights[i]}, {spans[i].first, heights[i]}, {spans[i].first, 0}});
    }
    outline.push_back({0, 0});
    // The hole runs along the base at a random clearance below the fingers,
    // its lower side notched.
    const double clearance = gaps[pick(6)];
    Loop hole = {{0.3, -0.5 - clearance}, {0.3, -2.5}};
    for (double hx = 0.6; hx < right - 0.6; hx += 0.4) {
        const double depth = 0.1 * pick(4);
        hole.insert(hole.end(), {{hx, -2.5}, {hx, -2.5 + depth}, {hx + 0.2, -2.5 + depth}, {hx + 0.2, -2.5}});
    }
    hole.insert(hole.end(), {{right - 0.3, -2.5}, {right - 0.3, -0.5 - clearance}});
    board.AddRegion(layer, {outline, hole});
}

TEST(MinLineWidthFindings, LargeRandomPoursKeepTheirFindings) {
    const struct {
        unsigned seed;
        Summary want;
    } cases[] = {
        {11, {0, 0, 34, 59, 0x9c7b3160d2edf8f2ull}},
        {12, {0, 0, 19, 38, 0x3a8b995b942f3948ull}},
        {13, {0, 0, 43, 71, 0x601f82b0270236edull}},
        {14, {0, 0, 35, 50, 0x81061d0921b36f0cull}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "seed " << c.seed);
        TestBoard board;
        ZrLayerref* gtl = board.AddLayer(L"gtl", LAYER_SIGNAL);
        RandomComb(board, gtl, c.seed);
        TestBoard::Refresh(gtl);
        ExpectRuns(board, {c.want});
    }
}

struct CopperSet {
    const char* folder;
    std::vector<const char*> files;
    Summary want;
};

TEST(MinLineWidthFindings, RealSetsKeepTheirFindings) {
    const fs::path root = fs::path(PELLORA_TESTDATA_DIR) / "gerbonara/tests/resources";
    const CopperSet sets[] = {
        {"siemens",
         {"80101_0125_F200_L01_Top.gdo", "80101_0125_F200_L02.gdo", "80101_0125_F200_L03.gdo",
          "80101_0125_F200_L04.gdo", "80101_0125_F200_L05.gdo", "80101_0125_F200_L06.gdo", "80101_0125_F200_L07.gdo",
          "80101_0125_F200_L08.gdo", "80101_0125_F200_L09.gdo", "80101_0125_F200_L10.gdo"},
         {52, 10377, 997, 51, 0xfd1894e9567d9740ull}},
        {"allegro",
         {"l1_primary.art", "l2_gnd.art", "l3_vcc.art", "l4_secondary.art"},
         {7, 271, 4, 0, 0x1fc8a5b976fdeb6dull}},
        {"pads", {"Top.pho", "Layer2.pho", "Layer3.pho", "Bottom.pho"}, {4, 152, 0, 0, 0xa78f389854da6af4ull}},
    };
    int tried = 0;
    for (const CopperSet& set : sets) {
        const fs::path folder = root / set.folder;
        if (!fs::exists(folder / set.files[0])) continue;
        ++tried;
        SCOPED_TRACE(set.folder);
        TestBoard board;
        int index = 0;
        for (const char* file : set.files) {
            board.ImportFiles({(folder / file).wstring()});
            ZrLayerref* added = board.step()->GetAllLayerref().back();
            ASSERT_TRUE(added && added->GetLayer());
            added->GetLayer()->SetName((L"copper" + std::to_wstring(++index)).c_str());
            added->GetLayer()->SetLayerType(LAYER_SIGNAL);
        }
        board.Finish();
        ExpectRuns(board, {set.want});
    }
    if (tried == 0) GTEST_SKIP() << "real copper sets not present";
}

}  // namespace
