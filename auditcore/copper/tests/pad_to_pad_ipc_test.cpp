// Pad pairs sorted by the net names of an IPC-D-356 netlist: a small netlist
// written for a builder board, and the Allegro four-layer set with its own
// netlist read through the Gerber import.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "auditcore/copper/PadToPadDistance.h"
#include "auditcore/copper/tests/allegro_set_util.h"
#include "auditcore/testsupport/TestBoard.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/shapes/ZrGeo.h"

namespace fs = std::filesystem;

namespace {

void Limits(PadToPadDistance& p, double v) {
    p.dDiffNetLimit = p.dSameNetLimit = p.dSameCompLimit = p.dDiffCompLimit = v;
}

// The left pad's x of each record, in list order.
std::vector<double> LeftEdges(const std::vector<PadSpaceResult*>& list) {
    std::vector<double> out;
    for (const PadSpaceResult* r : list)
        out.push_back(std::min(r->pShape->GetBoundBox().minx, r->pShape2->GetBoundBox().minx));
    return out;
}

// Four pairs of 0.3 x 0.6 mm pads, 0.1 mm apart, on copper and paste, at the
// places of the points of tests/data/pad_pairs.ipc (lower left corners at x
// 2, 6, 10 and 14, y 5).
struct NetlistBoard {
    TestBoard board;
    ZrLayerref* gtl = board.AddLayer(L"gtl", LAYER_SIGNAL);
    ZrLayerref* gtp = board.AddLayer(L"gtp", LAYER_SOLDER_PASTE);
    NetlistBoard() {
        board.SetProfile(BoundBox(0, 20, 0, 20));
        for (double x : {2.0, 6.0, 10.0, 14.0})
            for (double dx : {0.0, 0.4}) {
                const AcGePoint2d c(x + dx + 0.15, 5.3);
                board.AddPad(gtl, c, board.Rect(gtl, 0.3, 0.6));
                board.AddPad(gtp, c, board.Rect(gtp, 0.3, 0.6));
            }
    }
};

}  // namespace

TEST(PadToPadDistanceIpc, NetNamesSortThePairs) {
    {
        // Without a netlist the board lists are filled and the run says false.
        NetlistBoard b;
        b.board.Finish();
        PadToPadDistance p;
        p.pStep = b.board.step();
        Limits(p, 0.2);
        EXPECT_FALSE(p.StartAnalyze());
        EXPECT_EQ(p.vecDiffBoardNet.size(), 4u);
        EXPECT_TRUE(p.vecSameIpcNet.empty());
        EXPECT_TRUE(p.vecDiffIpcNet.empty());
    }

    // The netlist is read before any net of the paste layer exists, as after
    // a job import: the run's own net extractions must not leave the step's
    // netlist points behind.
    NetlistBoard b;
    const fs::path netlist = fs::path(PELLORA_SOURCE_DIR) / "auditcore/copper/tests/data/pad_pairs.ipc";
    ASSERT_TRUE(fs::is_regular_file(netlist));
    b.board.step()->setDefaultPathAndAnalysis(netlist.string());
    ASSERT_NE(b.board.step()->GetIPCDataLayerref(), nullptr);
    PadToPadDistance p;
    p.pStep = b.board.step();
    Limits(p, 0.2);
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        EXPECT_TRUE(p.StartAnalyze());
        ASSERT_EQ(p.vecResult.size(), 4u);
        EXPECT_EQ(p.vecDiffBoardNet.size(), 4u);
        // U1: both pins on GND.
        EXPECT_EQ(LeftEdges(p.vecSameIpcNet), std::vector<double>{2.0});
        // U2 (SIG1, SIG2) and U3 (CLK, CLK1); J1's pin 1 is a through-hole
        // point, so J1 is in neither list although both names are NETJ.
        std::vector<double> diff = LeftEdges(p.vecDiffIpcNet);
        std::sort(diff.begin(), diff.end());
        EXPECT_EQ(diff, (std::vector<double>{6.0, 10.0}));
    }
}

// The step's pad-to-point map follows the netlist layer: after anything
// that makes the device match again (here a paste layer's nets, which mark
// the board nets stale), every key is a pad of the current netlist layer.
TEST(PadToPadDistanceIpc, PointMapFollowsTheRebuiltNetlistLayer) {
    NetlistBoard b;
    b.board.Finish();
    const fs::path netlist = fs::path(PELLORA_SOURCE_DIR) / "auditcore/copper/tests/data/pad_pairs.ipc";
    ASSERT_TRUE(fs::is_regular_file(netlist));
    ZrStep* step = b.board.step();
    step->setDefaultPathAndAnalysis(netlist.string());
    const std::size_t smdPoints = step->getSmdInfo().size();
    ASSERT_GT(smdPoints, 0u);
    const std::size_t components = step->getSmdData().size();

    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        const std::uint64_t before = step->GetIPCParseDeviceByCurStep()->GetLayerGeneration();
        b.gtp->SetNetDirty(true);
        b.gtp->NetExtract(0.0);
        const auto& info = step->getSmdInfo();
        EXPECT_NE(step->GetIPCParseDeviceByCurStep()->GetLayerGeneration(), before);  // matched again
        ZrLayerref* points = step->GetIPCDataLayerref();
        ASSERT_NE(points, nullptr);
        const std::vector<ZrEntity*> current = points->GetAllEntity();
        EXPECT_EQ(info.size(), smdPoints);
        for (const auto& entry : info)
            EXPECT_NE(std::find(current.begin(), current.end(), entry.first), current.end());
        EXPECT_EQ(step->getSmdData().size(), components);
    }
}

namespace {

fs::path AllegroSet() {
    return allegro_set::Folder();
}

// The four copper layers, both paste layers and the drill file of the set.
void ImportAllegro(ZrJob* job, ZrStep* step) {
    const fs::path set = AllegroSet();
    std::vector<fs::path> files;
    for (const char* f : {"l1_primary.art", "l2_gnd.art", "l3_vcc.art", "l4_secondary.art", "paste_prm.art",
                          "paste_sec.art", "ncdrill-1-4.drl"})
        files.push_back(set / f);
    allegro_set::Import(job, step, files);
}

}  // namespace

TEST(PadToPadDistanceIpc, RealSetNetNamesAgreeWithTheCopper) {
    if (!fs::is_directory(AllegroSet())) GTEST_SKIP() << "shared test data absent";
    ZrJob* job = ZrJob::Create();
    ZrStep* step = ZrStep::Create();
    job->AppendStep(step);
    ImportAllegro(job, step);
    step->setDefaultPathAndAnalysis((AllegroSet() / "08_057494d-ipc356.ipc").string());
    ASSERT_NE(step->GetIPCDataLayerref(), nullptr);

    PadToPadDistance p;
    p.pStep = step;
    Limits(p, 0.5);
    EXPECT_TRUE(p.StartAnalyze());
    // Reviewed once: 16 pairs of equal pads within 0.5 mm, 2 of them on one
    // net. On this untouched, fully routed board the netlist's names and the
    // copper agree on every pair.
    ASSERT_EQ(p.vecResult.size(), 16u);
    EXPECT_EQ(p.vecSameBoardNet.size(), 2u);
    EXPECT_EQ(p.vecSameIpcNet, p.vecSameBoardNet);
    EXPECT_EQ(p.vecDiffIpcNet, p.vecDiffBoardNet);
    job->Release();
}
