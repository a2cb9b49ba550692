// BGA pictures: which sides are written and listed, decoded coverage of the
// copper copy, the pads and the size labels, and the layer colours put back.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "auditcore/outline/GenBGAPic.h"
#include "auditcore/outline/tests/bga_picture_util.h"
#include "auditcore/testsupport/TestBoard.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "platform/testsupport/TestTempDir.h"

namespace fs = std::filesystem;
using picture_test::Count;
using picture_test::Counts;
using picture_test::Mapping;
using picture_test::Png;
using picture_test::ReadPng;

namespace {

constexpr std::uint32_t kTopColour = 0x123456, kBotColour = 0x654321;

// A board with the customer's copies of the outer copper and mask layers.
// Each copper copy has a frame of 0.2 mm lines round (0,0)-(30,20), so the
// picture's view box is the frame's box whatever the labels add.
struct PictureBoard {
    TestBoard board;
    ZrLayerref* gtl = nullptr;
    ZrLayerref* gts = nullptr;
    ZrLayerref* gbl = nullptr;
    ZrLayerref* gbs = nullptr;
    ZrLayerref* drl = nullptr;
    std::vector<std::pair<ZrLayerref*, ZrSymbol*>> rounds;

    explicit PictureBoard(bool drill = true, bool copies = true) {
        gtl = board.AddLayer(copies ? L"gtl+1" : L"gtl", LAYER_SIGNAL);
        gts = board.AddLayer(copies ? L"gts+1" : L"gts", LAYER_SOLDER_MASK);
        gbl = board.AddLayer(copies ? L"gbl+1" : L"gbl", LAYER_SIGNAL);
        gbs = board.AddLayer(copies ? L"gbs+1" : L"gbs", LAYER_SOLDER_MASK);
        gtl->GetLayer()->SetColor(kTopColour);
        gbl->GetLayer()->SetColor(kBotColour);
        if (drill) {
            drl = board.AddDrill(L"drl");
            board.AddHole(drl, AcGePoint2d(28, 18), 0.3);
        }
        board.SetProfile(BoundBox(0, 30, 0, 20));
        for (ZrLayerref* copper : {gtl, gbl}) {
            const std::vector<AcGePoint2d> c = {{0, 0}, {30, 0}, {30, 20}, {0, 20}};
            for (int i = 0; i < 4; ++i) board.AddLine(copper, c[i], c[(i + 1) % 4], 0.2);
        }
    }
    ZrSymbol* Round(ZrLayerref* layer, double d) {
        for (const auto& r : rounds)
            if (r.first == layer) return r.second;
        rounds.emplace_back(layer, board.Circle(layer, d));
        return rounds.back().second;
    }
    // A full grid of 0.3 mm balls at 0.8 mm pitch, lower left pad at origin.
    BoundBox Grid(bool top, AcGePoint2d origin, int n = 5) {
        ZrLayerref* copper = top ? gtl : gbl;
        ZrLayerref* mask = top ? gts : gbs;
        for (int c = 0; c < n; ++c)
            for (int r = 0; r < n; ++r) {
                const AcGePoint2d p(origin.x + 0.8 * c, origin.y + 0.8 * r);
                board.AddPad(copper, p, Round(copper, 0.3));
                board.AddPad(mask, p, Round(mask, 0.35));
            }
        return BoundBox(origin.x, origin.x + 0.8 * (n - 1), origin.y, origin.y + 0.8 * (n - 1));
    }
    std::vector<std::string> Run(const std::string& top, const std::string& bottom, double scale = 40.0) {
        board.Finish();
        GenBGAPic pic(board.step());
        pic.scale = scale;
        std::vector<std::string> list = {"stale entry"};
        pic.SaveImage(top, bottom, list);
        EXPECT_EQ(gtl->GetLayer()->GetColor(), kTopColour);
        EXPECT_EQ(gbl->GetLayer()->GetColor(), kBotColour);
        return list;
    }
};

// The frame's box: the 0.2 mm lines round (0,0)-(30,20).
const BoundBox kFrame(-0.1, 30.1, -0.1, 20.1);

Png Decode(const std::string& path, double scale) {
    Png png;
    EXPECT_TRUE(ReadPng(path, png)) << path;
    EXPECT_EQ(png.width, static_cast<int>(std::round((kFrame.Width() + 2) * scale)));
    EXPECT_EQ(png.height, static_cast<int>(std::round((kFrame.Height() + 2) * scale)));
    return png;
}

BoundBox Around(AcGePoint2d p, double r) {
    return BoundBox(p.x - r, p.x + r, p.y - r, p.y + r);
}
// The square inscribed in a round pad of 0.3 mm.
BoundBox InPad(AcGePoint2d p) {
    return Around(p, 0.15 / std::sqrt(2.0));
}

}  // namespace

TEST(GenBGAPic, DefaultsAndCopies) {
    GenBGAPic pic;
    EXPECT_EQ(pic.step, nullptr);
    EXPECT_DOUBLE_EQ(pic.scale, 20.0);
    EXPECT_TRUE(pic.bgaBoxes.empty());
    std::vector<std::string> list = {"x"};
    pic.SaveImage("a.png", "b.png", list);  // no step: nothing, list emptied
    EXPECT_TRUE(list.empty());
}

TEST(GenBGAPic, SidesWrittenAndListed) {
    struct Case {
        const char* name;
        bool drill, copies, topArray, botArray, topWritable;
        bool topListed, botListed;
    };
    const std::vector<Case> cases = {
        {"both sides", true, true, true, true, true, true, true},
        {"top only", true, true, true, false, true, true, false},
        {"bottom only", true, true, false, true, true, false, true},
        {"no drill layer", false, true, true, true, true, false, false},
        {"no +1 copies", true, false, true, true, true, false, false},
        {"no arrays", true, true, false, false, true, false, false},
        {"top unwritable", true, true, true, true, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const platform::testing::TestTempDir dir("pellora_bgapic");
        PictureBoard b(c.drill, c.copies);
        if (c.topArray) b.Grid(true, AcGePoint2d(5, 5));
        if (c.botArray) b.Grid(false, AcGePoint2d(15, 5));
        // The caller joins its folder with "\"; the file lands in the folder.
        const std::string top = c.topWritable ? dir.Path() + "\\bgaTop.png" : dir.Path("missing/bgaTop.png");
        const std::string bot = dir.Path() + "\\bgaBot.png";
        const std::vector<std::string> list = b.Run(top, bot, 20.0);
        std::vector<std::string> expect;
        if (c.topListed) expect.push_back(dir.Path("bgaTop.png"));
        if (c.botListed) expect.push_back(dir.Path("bgaBot.png"));
        EXPECT_EQ(list, expect);
        EXPECT_EQ(fs::exists(dir.Path("bgaTop.png")), c.topListed);
        EXPECT_EQ(fs::exists(dir.Path("bgaBot.png")), c.botListed);
        for (const std::string& path : list) Decode(path, 20.0);
    }
}

TEST(GenBGAPic, CopperRedPadsYellowAndASizeLabel) {
    const platform::testing::TestTempDir dir("pellora_bgapic");
    PictureBoard b;
    const BoundBox array = b.Grid(true, AcGePoint2d(5, 5));
    b.board.AddLine(b.gtl, AcGePoint2d(5, 15), AcGePoint2d(12, 15), 0.6);
    const std::vector<std::string> list = b.Run(dir.Path("top.png"), dir.Path("bot.png"));
    ASSERT_EQ(list.size(), 1u);
    const Png png = Decode(list[0], 40.0);
    const Mapping m(kFrame, png.width, png.height);

    // Every pad yellow, the space between pads black, the trace red.
    for (int c = 0; c < 5; ++c)
        for (int r = 0; r < 5; ++r) {
            const Counts pad = Count(png, m, InPad(AcGePoint2d(5 + 0.8 * c, 5 + 0.8 * r)));
            EXPECT_GT(pad.total(), 0);
            EXPECT_EQ(pad.yellow, pad.total()) << c << "," << r;
        }
    const Counts between = Count(png, m, Around(AcGePoint2d(5.4, 5.4), 0.25));
    EXPECT_EQ(between.black, between.total());
    const Counts trace = Count(png, m, BoundBox(5, 12, 14.7, 15.3));
    EXPECT_GT(trace.total(), 0);
    EXPECT_EQ(trace.red, trace.total());
    const Counts empty = Count(png, m, BoundBox(20, 28, 2, 8));
    EXPECT_EQ(empty.black, empty.total());

    // The label "0.300": text height 3 x 0.3 = 0.9 from the middle of the
    // array box upwards, starting 0.9 right of the box, five characters of
    // 0.9 each. Nothing yellow outside that band beside the array.
    const double x0 = array.maxx + 0.9, ymid = (array.miny + array.maxy) / 2;
    const Counts label = Count(png, m, BoundBox(x0, x0 + 4.5, ymid, ymid + 0.9), 0);
    EXPECT_GT(label.yellow, 100);
    const Counts fifth = Count(png, m, BoundBox(x0 + 3.6, x0 + 4.5, ymid, ymid + 0.9), 0);
    EXPECT_GT(fifth.yellow, 10) << "a fifth character: three decimals";
    const Counts before = Count(png, m, BoundBox(array.maxx + 0.15, x0, array.miny, array.maxy));
    EXPECT_EQ(before.yellow, 0);
    const Counts above = Count(png, m, BoundBox(x0, x0 + 6, ymid + 0.9, array.maxy + 2));
    const Counts below = Count(png, m, BoundBox(x0, x0 + 6, array.miny - 2, ymid));
    EXPECT_EQ(above.yellow, 0);
    EXPECT_EQ(below.yellow, 0);
}

TEST(GenBGAPic, ALabelMeetingAnotherArrayIsLeftOut) {
    const platform::testing::TestTempDir dir("pellora_bgapic");
    PictureBoard b;
    // B starts 1.5 right of A: A's label would run into B's box.
    const BoundBox a = b.Grid(true, AcGePoint2d(5, 5));
    const BoundBox bb = b.Grid(true, AcGePoint2d(a.maxx + 1.5, 5));
    const std::vector<std::string> list = b.Run(dir.Path("top.png"), dir.Path("bot.png"));
    ASSERT_EQ(list.size(), 1u);
    const Png png = Decode(list[0], 40.0);
    const Mapping m(kFrame, png.width, png.height);
    const double ymid = (a.miny + a.maxy) / 2;
    // The gap between the arrays stays black where A's label would start.
    const Counts gap = Count(png, m, BoundBox(a.maxx + 0.15, bb.minx - 0.15, ymid, ymid + 0.9));
    EXPECT_GT(gap.total(), 0);
    EXPECT_EQ(gap.black, gap.total());
    // B's pads and B's own label are drawn.
    const Counts pad = Count(png, m, InPad(AcGePoint2d(bb.minx, bb.miny)));
    EXPECT_EQ(pad.yellow, pad.total());
    const Counts label = Count(png, m, BoundBox(bb.maxx + 0.9, bb.maxx + 5.4, ymid, ymid + 0.9), 0);
    EXPECT_GT(label.yellow, 100);
}
