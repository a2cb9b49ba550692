// The surface-mount pad checks on a real board set with its IPC-D-356
// netlist (four copper layers, drill and netlist from one CAD output).
#include <gtest/gtest.h>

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

// One gap found: its length and the point on the first pad (mm).
struct SmdGap {
    double dist;
    double x, y;
};

// The gaps of every list, in key order.
std::vector<SmdGap> Gaps(const std::map<std::int32_t, std::vector<HoleSegDistResult>>& lists) {
    std::vector<SmdGap> out;
    for (const auto& entry : lists)
        for (const HoleSegDistResult& r : entry.second) {
            // Each record's own gap: the distance of its two points.
            EXPECT_NEAR(r.dist, r.fst.distanceTo(r.snd), 1e-6);
            out.push_back({r.dist, r.fst.x, r.fst.y});
        }
    return out;
}

void ExpectGaps(const std::vector<SmdGap>& got, const std::vector<SmdGap>& want, const char* kind) {
    ASSERT_EQ(got.size(), want.size()) << kind;
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].dist, want[i].dist, 1e-3) << kind << " " << i;
        EXPECT_NEAR(got[i].x, want[i].x, 1e-3) << kind << " " << i;
        EXPECT_NEAR(got[i].y, want[i].y, 1e-3) << kind << " " << i;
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
// between the pads within six fine-pitch parts.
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
    EXPECT_NEAR(gaps.dMinDist, 0.3302, 1e-3);
    ExpectGaps(Gaps(gaps.mapOtherSmd),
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
               "other parts");
    ExpectGaps(Gaps(gaps.mapSameSmd),
               {{0.3404, 51.246, 13.980},
                {0.3404, 48.627, 13.980},
                {0.3454, 25.566, 9.698},
                {0.3452, 25.566, 10.003},
                {0.3454, 20.966, 9.698},
                {0.3452, 20.966, 10.003},
                {0.3404, 6.360, 12.051},
                {0.3404, 6.360, 14.670}},
               "same part");

    ZrDIPDrlToSmdDistance dip;
    dip.setStept(board.step());
    dip.startCheck();
    EXPECT_TRUE(dip.mapResult.empty());
}
