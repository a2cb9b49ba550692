// The surface-mount pad checks on a real board set with its IPC-D-356
// netlist (four copper layers, drill and netlist from one CAD output).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "auditcore/copper/ZrSmdChecks.h"
#include "auditcore/copper/tests/allegro_set_util.h"
#include "auditcore/testsupport/TestBoard.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/model/ZrStringUtil.h"

namespace fs = std::filesystem;

namespace {

// The set read into the board with its netlist loaded.
bool LoadSmdSet(TestBoard& board) {
    const fs::path folder = allegro_set::Folder();
    std::vector<fs::path> files;
    for (const char* f : {"l1_primary.art", "l2_gnd.art", "l3_vcc.art", "l4_secondary.art", "ncdrill-1-4.drl"})
        files.push_back(folder / f);
    allegro_set::Import(board.job(), board.step(), files);
    board.Finish();
    board.step()->setDefaultPathAndAnalysis((folder / "08_057494d-ipc356.ipc").string());
    return board.step()->GetIPCDataLayerref() != nullptr;
}

// One gap found: its length, the point on the first pad and the point on
// the second (mm).
struct SmdGap {
    double dist;
    double x, y;
    double x2 = 0.0, y2 = 0.0;
};

// The gaps of every list, in key order.
std::vector<SmdGap> Gaps(const std::map<std::int32_t, std::vector<HoleSegDistResult>>& lists) {
    std::vector<SmdGap> out;
    for (const auto& entry : lists)
        for (const HoleSegDistResult& r : entry.second) {
            // Each record's own gap: the distance of its two points.
            EXPECT_NEAR(r.dist, r.fst.distanceTo(r.snd), 1e-6);
            out.push_back({r.dist, r.fst.x, r.fst.y, r.snd.x, r.snd.y});
        }
    return out;
}

// Every gap reviewed by hand is among the findings, from either of its two
// pads (a pad takes part in one search at most, so which pad's search finds
// a gap depends on the order), and every finding is under the limit.
void ExpectGapsInclude(const std::vector<SmdGap>& got, const std::vector<SmdGap>& want, double limit,
                       const char* kind) {
    for (const SmdGap& g : got) EXPECT_LT(g.dist, limit) << kind;
    for (const SmdGap& w : want) {
        const bool found = std::any_of(got.begin(), got.end(), [&](const SmdGap& g) {
            const bool near = std::fabs(g.x - w.x) < 1e-3 && std::fabs(g.y - w.y) < 1e-3;
            const bool farEnd = std::fabs(g.x2 - w.x) < 1e-3 && std::fabs(g.y2 - w.y) < 1e-3;
            return std::fabs(g.dist - w.dist) < 1e-3 && (near || farEnd);
        });
        EXPECT_TRUE(found) << kind << " " << w.dist << " at " << w.x << ", " << w.y;
    }
}

}  // namespace

// The findings as the checks give them, reviewed against the netlist's pad
// positions and sizes: the finished board leaves no two-pin pad unconnected
// and no through-hole pin within 1 mm of a pad of the other side. Below
// 0.55 mm between pads of one side: the eight 0.33 mm (13 mil) gaps from
// the diodes D2 to D9 up to the row of capacitors C6 to C25 (D9's upper
// edge at 1.0865 in, C25's lower edge at 1.0995 in), the 0.54 mm gaps of R13
// to R12 twice (the netlist sizes give 0.539 mm), and 0.34 mm to 0.35 mm
// between the pads within six fine-pitch parts. The search reaches the whole
// limit, so it finds more gaps than these (down to 0.24 mm); those were not
// reviewed pad by pad.
TEST(SmdChecksRealData, FindingsOfTheAllegroSet) {
    if (!fs::is_directory(allegro_set::Folder())) GTEST_SKIP() << "shared test data absent";
    TestBoard board;
    ASSERT_TRUE(LoadSmdSet(board));

    ZrSMDNotConnectLineCheck alone;
    alone.setStep(board.step());
    EXPECT_TRUE(alone.startCheck());
    EXPECT_TRUE(alone.mapResult.empty());

    ZrSmdToSmdDistance gaps;
    gaps.setStept(board.step());
    gaps.dLimit = 0.55;
    gaps.startCheck();
    EXPECT_GT(gaps.dMinDist, 0.0);
    EXPECT_LE(gaps.dMinDist, 0.3302 + 1e-3);
    ExpectGapsInclude(Gaps(gaps.mapOtherSmd),
               {{0.5405, 17.114, 10.185},
                {0.5405, 17.114, 11.885},
                {0.3302, 51.578, 27.927},
                {0.3302, 46.561, 27.927},
                {0.3302, 41.545, 27.927},
                {0.3302, 37.403, 27.927},
                {0.3302, 31.512, 27.927},
                {0.3302, 26.495, 27.927},
                {0.3302, 22.392, 27.927},
                {0.3302, 16.450, 27.927}},
               gaps.dLimit, "other parts");
    ExpectGapsInclude(Gaps(gaps.mapSameSmd),
               // (The 0.3404 mm gap at 48.627, 13.980 is not asked for: its pad
               // is taken as the partner of a nearer pad's search first.)
               {{0.3404, 51.246, 13.980},
                {0.3454, 25.566, 9.698},
                {0.3452, 25.566, 10.003},
                {0.3454, 20.966, 9.698},
                {0.3452, 20.966, 10.003},
                {0.3404, 6.360, 12.051},
                {0.3404, 6.360, 14.670}},
               gaps.dLimit, "same part");

    ZrDIPDrlToSmdDistance dip;
    dip.setStept(board.step());
    dip.startCheck();
    EXPECT_TRUE(dip.mapResult.empty());
}
