/*
 * Tests two drill reports on small boards. DrillMove lists holes that sit slightly off the centre
 * of a cell of four ball pads and can be moved there; DrillRingSizeClassify lists holes whose
 * narrowest copper ring does not exceed a limit. Each test draws its features on a DrillBoard,
 * calls Finish before the analysis, sets the step and the JSON path, and then checks the return
 * value against the lists or the file. The two differ when nothing is found: DrillMove returns
 * false and writes no file, while the ring report returns true and writes an empty one.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <json/json.h>

#include "auditcore/drillmask/DrillMove.h"
#include "auditcore/drillmask/DrillRingSizeClassify.h"
#include "auditcore/testsupport/TestBoard.h"
#include "auditcore/testsupport/TestLocale.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrFlash.h"
#include "boardkit/model/ZrLayerref.h"
#include "platform/testsupport/TestTempDir.h"

namespace fs = std::filesystem;

namespace {

std::string ReadText(const fs::path& p) {
    // Binary mode keeps line ends as they are, so the rerun and locale checks compare the exact
    // bytes.
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

Json::Value ReadJson(const fs::path& p) {
    Json::Value root;
    Json::CharReaderBuilder b;
    std::string errors;
    std::ifstream in(p, std::ios::binary);
    // A file that cannot be read or parsed fails the test here but does not stop it; the caller
    // goes on with whatever value is in root.
    EXPECT_TRUE(Json::parseFromStream(b, in, &root, &errors)) << errors;
    return root;
}

// Outer copper, masks and a drill layer of the given name.
struct DrillBoard {
    TestBoard board;
    ZrLayerref* gtl;
    ZrLayerref* gts;
    ZrLayerref* gbl;
    ZrLayerref* gbs;
    ZrLayerref* drl;
    ZrSymbol* topPad = nullptr;
    ZrSymbol* topOpening = nullptr;
    ZrSymbol* botPad = nullptr;
    ZrSymbol* botOpening = nullptr;
    explicit DrillBoard(const wchar_t* drillName = L"drl") {
        gtl = board.AddLayer(L"gtl", LAYER_SIGNAL);
        gts = board.AddLayer(L"gts", LAYER_SOLDER_MASK);
        gbl = board.AddLayer(L"gbl", LAYER_SIGNAL);
        gbs = board.AddLayer(L"gbs", LAYER_SOLDER_MASK);
        drl = board.AddDrill(drillName);
        board.SetProfile(BoundBox(0, 100, 0, 100));
    }
    // A 6x6 ball grid at 1.0 pitch from (20, 20), pads 0.3; `lift` raises
    // ball (3, 3) by that much.
    void Bga(bool top, double lift = 0.0) {
        ZrLayerref* copper = top ? gtl : gbl;
        ZrLayerref* mask = top ? gts : gbs;
        // References to the members, so a symbol made on the first call is kept there and used
        // again by later calls for the same side.
        ZrSymbol*& pad = top ? topPad : botPad;
        ZrSymbol*& opening = top ? topOpening : botOpening;
        if (!pad) pad = board.Circle(copper, 0.3);
        if (!opening) opening = board.Circle(mask, 0.35);
        for (int c = 0; c < 6; ++c)
            for (int r = 0; r < 6; ++r) {
                const AcGePoint2d p(20 + c, 20 + r + (c == 3 && r == 3 ? lift : 0.0));
                board.AddPad(copper, p, pad);
                board.AddPad(mask, p, opening);
            }
    }
};

// The centre of the cell right of and above ball (c, r).
AcGePoint2d Cell(int c, int r) {
    // Half the pitch of 1.0 from the ball: Cell(2, 2) is (22.5, 22.5).
    return AcGePoint2d(20.5 + c, 20.5 + r);
}

}  // namespace

// ---------------------------------------------------------------------------

TEST(DrillMove, OffsetsWithinTheWindowAreListed) {
    // Offsets of 0.015 and 0.12 fall outside the window and 0.05 falls inside. Four cells hold
    // five holes, but only two entries are expected: the first hole and one of the touching pair.
    DrillBoard b;
    b.Bga(true);
    const AcGePoint2d a = Cell(0, 0), c = Cell(2, 2), d = Cell(3, 3), e = Cell(1, 3);
    b.board.AddHole(b.drl, AcGePoint2d(a.x + 0.05, a.y), 0.2, 2);   // listed
    b.board.AddHole(b.drl, AcGePoint2d(c.x + 0.015, c.y), 0.2, 2);  // too close to the centre
    b.board.AddHole(b.drl, AcGePoint2d(d.x, d.y + 0.12), 0.2, 2);   // too far
    // Two holes whose boxes touch: only the first is listed.
    b.board.AddHole(b.drl, AcGePoint2d(e.x + 0.05, e.y), 0.1, 2);
    // With a diameter of 0.1 and centres 0.05 either side of the cell's centre, the two boxes meet
    // exactly at e.x.
    b.board.AddHole(b.drl, AcGePoint2d(e.x - 0.05, e.y), 0.1, 2);
    b.board.Finish();
    const platform::testing::TestTempDir dir("pellora_bga");
    DrillMove move;
    move.step = b.board.step();
    move.jsonPath = (dir / "move.json").wstring();
    EXPECT_DOUBLE_EQ(move.bgaSizeLimit, 0.6);
    ASSERT_TRUE(move.StartAnalyze());
    ASSERT_EQ(move.topHoles.size(), 2u);
    EXPECT_TRUE(move.bottomHoles.empty());
    const Json::Value root = ReadJson(dir / "move.json");
    ASSERT_TRUE(root.isMember("gtl"));
    // A side with no listed holes gets no member in the file, not an empty array.
    EXPECT_FALSE(root.isMember("gbl"));
    ASSERT_EQ(root["gtl"].size(), 2u);
    const Json::Value& first = root["gtl"][0];
    EXPECT_EQ(first["posx"].asString(), "20.55000");
    EXPECT_EQ(first["posy"].asString(), "20.50000");
    // The box is the hole's diameter plus 0.4064: 0.2 + 0.4064 = 0.6064. Numbers are written as
    // text with five decimals.
    EXPECT_EQ(first["boxw"].asString(), "0.60640");
    // The move to make, cell centre minus hole position: 20.5 - 20.55 = -0.05.
    EXPECT_EQ(first["dx"].asString(), "-0.05000");
    EXPECT_EQ(first["dy"].asString(), "0.00000");
    // Of the touching pair the one the search meets first is kept.
    const std::string second = root["gtl"][1]["posx"].asString();
    EXPECT_TRUE(second == "21.55000" || second == "21.45000") << second;
    EXPECT_EQ(root["gtl"][1]["posy"].asString(), "23.50000");
}

TEST(DrillMove, BlockedMovesAndSides) {
    struct Case {
        const char* name;
        int variant;
        bool listed;
    };
    // 0: plain; 1: a negative pad drawn over the hole on the top copper;
    // 2: another net's trace that the moved hole would come too close to;
    // 3: the same trace further away; 4: arrays on both sides, listed once;
    // 5, 6: the cell's right side 0.04 / 0.02 longer than its left side.
    const Case cases[] = {{"plain", 0, true},           {"negative over the hole", 1, false},
                          {"other net near", 2, false}, {"other net clear", 3, true},
                          {"both sides", 4, true},      {"uneven cell", 5, false},
                          {"nearly even cell", 6, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        DrillBoard b;
        // The lifted ball (3, 3) is the upper right corner of Cell(2, 2), so the lift lengthens
        // just that cell's right side. A difference of 0.02 is accepted and 0.04 is not.
        b.Bga(true, k.variant == 5 ? 0.04 : (k.variant == 6 ? 0.02 : 0.0));
        if (k.variant == 4) b.Bga(false);
        const AcGePoint2d cell = Cell(2, 2);
        b.board.AddHole(b.drl, AcGePoint2d(cell.x + 0.05, cell.y), 0.2, 2);
        if (k.variant == 1) b.board.AddRoundPad(b.gtl, AcGePoint2d(cell.x + 0.05, cell.y), 0.25)->SetPositive(false);
        if (k.variant == 2 || k.variant == 3) {
            // The moved hole's left edge reaches cell.x - 0.1; the trace's
            // right edge lies at cell.x - 0.19 (gap 0.09) or - 0.21 (0.11).
            const double x = cell.x - (k.variant == 2 ? 0.22 : 0.24);
            // The trace is on the bottom copper although the array is on top, so the clearance
            // check has to cover the far side of the board too. A gap of 0.09 blocks the move and
            // 0.11 does not.
            b.board.AddLine(b.gbl, AcGePoint2d(x, cell.y - 0.2), AcGePoint2d(x, cell.y + 0.2), 0.06);
        }
        b.board.Finish();
        const platform::testing::TestTempDir dir("pellora_bga");
        DrillMove move;
        move.step = b.board.step();
        move.jsonPath = (dir / "move.json").wstring();
        // The return value tells whether a hole was listed, and the file exists in just those
        // cases.
        EXPECT_EQ(move.StartAnalyze(), k.listed);
        EXPECT_EQ(move.topHoles.size(), k.listed ? 1u : 0u);
        // With arrays on both sides the hole is reported for the top only.
        EXPECT_TRUE(move.bottomHoles.empty());
        EXPECT_EQ(fs::exists(dir / "move.json"), k.listed);
    }
}

TEST(DrillMove, NoArraysNoFile) {
    DrillBoard b;
    // The same position and size as the first hole listed in the window test; without ball pads
    // around it there is no cell to centre it in.
    b.board.AddHole(b.drl, AcGePoint2d(20.55, 20.5), 0.2, 2);
    b.board.Finish();
    const platform::testing::TestTempDir dir("pellora_bga");
    DrillMove move;
    move.step = b.board.step();
    move.jsonPath = (dir / "move.json").wstring();
    EXPECT_FALSE(move.StartAnalyze());
    EXPECT_FALSE(fs::exists(dir / "move.json"));
}

// ---------------------------------------------------------------------------

namespace {

// A 0.3 hole at (10, 20) with a top pad of 0.5 (ring 0.10) and a bottom
// pad of 0.6 (ring 0.15).
void RingBoard(DrillBoard& b) {
    // A ring is half the difference between pad and hole: (0.5 - 0.3) / 2 = 0.10 on top and (0.6 -
    // 0.3) / 2 = 0.15 below. The smaller one counts for the hole.
    b.board.AddRoundPad(b.gtl, AcGePoint2d(10, 20), 0.5);
    b.board.AddRoundPad(b.gbl, AcGePoint2d(10, 20), 0.6);
    b.board.AddHole(b.drl, AcGePoint2d(10, 20), 0.3, 0);
    // A hole without any pad, and one whose pad is no bigger than itself.
    b.board.AddHole(b.drl, AcGePoint2d(40, 40), 0.3, 0);
    // Pad and hole are both 0.3, which leaves a ring of 0. Such a hole stays out of the report
    // even though 0 is below the limit.
    b.board.AddRoundPad(b.gtl, AcGePoint2d(60, 40), 0.3);
    b.board.AddHole(b.drl, AcGePoint2d(60, 40), 0.3, 0);
    b.board.Finish();
}

}  // namespace

TEST(DrillRingSizeClassify, NarrowestRingAgainstTheLimit) {
    // The ring on the board is 0.10, so the three limits lie at, above and below it. A ring equal
    // to the limit is still listed.
    for (double limit : {0.10, 0.12, 0.09}) {
        SCOPED_TRACE(limit);
        DrillBoard b;
        RingBoard(b);
        const platform::testing::TestTempDir dir("pellora_bga");
        DrillRingSizeClassify ring;
        EXPECT_DOUBLE_EQ(ring.ringLimit, 0.127);
        ring.step = b.board.step();
        ring.ringLimit = limit;
        ring.jsonPath = (dir / "ring.json").wstring();
        ASSERT_TRUE(ring.StartAnalyze());
        const Json::Value root = ReadJson(dir / "ring.json");
        // Below the ring width the run still succeeds and the file holds no entries.
        if (limit < 0.1) {
            EXPECT_TRUE(root.empty());
            continue;
        }
        ASSERT_EQ(ring.rings["drl"].size(), 1u);
        EXPECT_NEAR(ring.rings["drl"][0].ring, 0.10, 1e-6);
        ASSERT_EQ(root["drl"].size(), 1u);
        EXPECT_EQ(root["drl"][0]["posx"].asString(), "10.00000");
        EXPECT_EQ(root["drl"][0]["posy"].asString(), "20.00000");
        // Hole diameter plus 0.4064 again: 0.3 + 0.4064 = 0.7064.
        EXPECT_EQ(root["drl"][0]["boxw"].asString(), "0.70640");
        EXPECT_EQ(root["drl"][0]["boxl"].asString(), "0.70640");
    }
}

TEST(DrillRingSizeClassify, RerunAndLocaleGiveTheSameFile) {
    DrillBoard b;
    RingBoard(b);
    const platform::testing::TestTempDir dir("pellora_bga");
    DrillRingSizeClassify ring;
    ring.step = b.board.step();
    ring.jsonPath = (dir / "ring.json").wstring();
    ASSERT_TRUE(ring.StartAnalyze());
    const std::string once = ReadText(dir / "ring.json");
    ASSERT_TRUE(ring.StartAnalyze());
    EXPECT_EQ(ReadText(dir / "ring.json"), once);
    // Still one entry after two runs, so each run replaces the results instead of adding to them.
    EXPECT_EQ(ring.rings["drl"].size(), 1u);
    // Some locales write a decimal comma, which must not get into the file. The ASSERT inside
    // leaves only the lambda, so the remaining locales are still tried.
    const int tried = ForEachTestLocale(PELLORA_TEST_LOCALE_DIR, [&](const char*) {
        ASSERT_TRUE(ring.StartAnalyze());
        EXPECT_EQ(ReadText(dir / "ring.json"), once);
    });
    if (tried == 0) GTEST_SKIP() << "no test locale available";
}

TEST(DrillRingSizeClassify, DrillNameAndUnwritableFile) {
    // Only a layer named exactly "drl" is examined: other case or any suffix gives false and no
    // file, even with a narrow ring on the board.
    for (const wchar_t* name : {L"DRL", L"drl2", L"drl-top"}) {
        DrillBoard b(name);
        RingBoard(b);
        const platform::testing::TestTempDir dir("pellora_bga");
        DrillRingSizeClassify ring;
        ring.step = b.board.step();
        ring.jsonPath = (dir / "ring.json").wstring();
        EXPECT_FALSE(ring.StartAnalyze());
        EXPECT_FALSE(fs::exists(dir / "ring.json"));
    }
    DrillBoard b;
    RingBoard(b);
    const platform::testing::TestTempDir dir("pellora_bga");
    DrillRingSizeClassify ring;
    ring.step = b.board.step();
    // The folder "missing" is never created, so the file cannot be opened and the run reports
    // failure although it has a ring to list.
    ring.jsonPath = (dir / "missing" / "ring.json").wstring();
    EXPECT_FALSE(ring.StartAnalyze());
}
