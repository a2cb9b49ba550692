// Impedance-trace pictures: which layers give a picture and under which
// name, decoded coverage of copper and traces, unsafe names kept inside the
// folder, and the layer colours put back.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "auditcore/outline/GenImpedanceLinePic.h"
#include "auditcore/outline/tests/bga_picture_util.h"
#include "auditcore/testsupport/TestBoard.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"
#include "platform/testsupport/TestTempDir.h"

namespace fs = std::filesystem;
using picture_test::Count;
using picture_test::Counts;
using picture_test::Mapping;
using picture_test::Png;

namespace {

// Layers by name: a copper layer gets a 20 x 10 mm copper plane from (0, 0)
// unless it is named in `bare`; an impedance layer (any other name) gets one
// trace across the middle unless it is named in `empty`.
struct ImpedanceBoard {
    // Features go in before Run, because Run calls Finish on the board; a test that needs extra
    // copper adds it through this member first.
    TestBoard board;
    // Found by the narrow form of the layer name, so a test can write layers["l3"]; a second layer
    // of the same name would replace the first here.
    std::map<std::string, ZrLayerref*> layers;
    // The colour given to each layer before the pictures are drawn, which Run compares with the
    // colour afterwards.
    std::map<ZrLayerref*, std::uint32_t> colours;

    ImpedanceBoard(const std::wstring& job, const std::vector<std::wstring>& copper,
                   const std::vector<std::wstring>& traces, const std::vector<std::wstring>& empty = {}) {
        board.job()->SetJobName(job.c_str());
        // Counts up by one per layer across copper, traces and empty (0x102030, 0x102031, ...), so
        // two layers that got each other's colour back would also be noticed.
        std::uint32_t colour = 0x102030;
        for (const std::wstring& name : copper) {
            ZrLayerref* l = board.AddLayer(name, LAYER_SIGNAL);
            board.AddRectRegion(l, BoundBox(0, 20, 0, 10));
            Keep(name, l, colour++);
        }
        for (const std::wstring& name : traces) {
            ZrLayerref* l = board.AddLayer(name, LAYER_OTHER);
            board.AddLine(l, AcGePoint2d(2, 5), AcGePoint2d(18, 5), 1.0);
            Keep(name, l, colour++);
        }
        for (const std::wstring& name : empty) Keep(name, board.AddLayer(name, LAYER_OTHER), colour++);
    }
    // The narrow name is made by cutting each wide character to a char, which keeps the name
    // intact for ASCII names only.
    void Keep(const std::wstring& name, ZrLayerref* l, std::uint32_t colour) {
        l->GetLayer()->SetColor(colour);
        colours[l] = colour;
        layers[std::string(name.begin(), name.end())] = l;
    }
    std::vector<std::string> Run(const fs::path& folder) {
        board.Finish();
        GenImpedanceLinePic pic(board.step());
        // The list is not empty on entry: the tests compare the returned list as a whole, so
        // SaveImage has to drop this entry even when it writes no picture.
        std::vector<std::string> list = {"stale entry"};
        pic.SaveImage(folder.wstring(), list);
        // The copper is drawn red and the traces yellow, so the layers' own colours must be back
        // once SaveImage returns, also for layers without a picture.
        for (const auto& c : colours) EXPECT_EQ(c.first->GetLayer()->GetColor(), c.second);
        return list;
    }
};

std::vector<std::string> Names(const std::vector<std::string>& paths) {
    std::vector<std::string> out;
    for (const std::string& p : paths) out.push_back(fs::path(p).filename().string());
    return out;
}

std::vector<std::string> PngsIn(const fs::path& folder) {
    std::vector<std::string> out;
    // The walk is recursive and keeps the path relative to the folder, so a picture that ended up
    // in a subfolder shows up as a different name.
    for (const auto& e : fs::recursive_directory_iterator(folder))
        if (e.path().extension() == ".png") out.push_back(fs::relative(e.path(), folder).string());
    // Directory iteration has no fixed order, so the names are sorted before they are compared.
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

TEST(GenImpedanceLinePic, DefaultsAndNoStep) {
    GenImpedanceLinePic pic;
    EXPECT_EQ(pic.step, nullptr);
    EXPECT_DOUBLE_EQ(pic.scale, 20.0);
    EXPECT_TRUE(pic.folder.empty() && pic.jobName.empty());
    std::vector<std::string> list = {"x"};
    // Without a step nothing can be drawn, so the folder need not exist, but the list is still
    // emptied.
    pic.SaveImage(L"/nonexistent", list);
    EXPECT_TRUE(list.empty());
}

TEST(GenImpedanceLinePic, LayersThatGiveAPicture) {
    struct Case {
        const char* name;
        std::vector<std::wstring> copper, traces, empty;
        std::vector<std::string> expect;  // file names, in step order
    };
    // A trace layer needs the signal layer its name points to and a number after the dash: l5-1
    // fails with only gtl present, and gtl- and l3-x have no number. The pattern may sit inside a
    // longer name, so xgtl-12y counts as a gtl trace.
    const std::vector<Case> cases = {
        {"top and inner", {L"gtl", L"l3"}, {L"gtl-1", L"l3-2"}, {}, {"demo_gtl-1.png", "demo_l3-2.png"}},
        {"bottom", {L"gtl", L"gbl"}, {L"gbl-4"}, {}, {"demo_gbl-4.png"}},
        {"no top signal layer", {L"l2"}, {L"gtl-1"}, {}, {}},
        {"inner copper missing", {L"gtl"}, {L"l5-1"}, {}, {}},
        {"searched, not matched whole", {L"gtl"}, {L"xgtl-12y"}, {}, {"demo_xgtl-12y.png"}},
        {"no number", {L"gtl", L"l3"}, {L"gtl-", L"l3-x"}, {}, {}},
        {"empty layer skipped", {L"gtl"}, {L"gtl-1"}, {L"gtl-2"}, {"demo_gtl-1.png"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const platform::testing::TestTempDir dir("pellora_impedance");
        ImpedanceBoard b(L"demo", c.copper, c.traces, c.empty);
        const std::vector<std::string> list = b.Run(dir.path());
        EXPECT_EQ(Names(list), c.expect);
        for (const std::string& p : list) EXPECT_EQ(fs::path(p).parent_path(), dir.path());
        // The returned list is in step order while PngsIn sorts, hence the sorted copy. Comparing
        // the folder as well finds a picture that was written but not listed.
        std::vector<std::string> expect = c.expect;
        std::sort(expect.begin(), expect.end());
        EXPECT_EQ(PngsIn(dir.path()), expect);
    }
}

TEST(GenImpedanceLinePic, CopperRedTracesYellowOverTheirCopperLayer) {
    const platform::testing::TestTempDir dir("pellora_impedance");
    ImpedanceBoard b(L"demo", {L"gtl", L"l3"}, {L"l3-2"});
    // l3 is wider than gtl: the picture follows the box of l3.
    b.board.AddRectRegion(b.layers["l3"], BoundBox(0, 30, 0, 10));
    const std::vector<std::string> list = b.Run(dir.path());
    ASSERT_EQ(list.size(), 1u);
    Png png;
    ASSERT_TRUE(picture_test::ReadPng(list[0], png));
    const BoundBox copper(0, 30, 0, 10);
    // The copper box is 30 x 10 mm with 1 mm of margin on each side, so 32 x 12 mm at 20 pixels
    // per mm gives 640 x 240. With the box of gtl the width would be 440.
    EXPECT_EQ(png.width, static_cast<int>(std::round(32 * 20.0)));
    EXPECT_EQ(png.height, static_cast<int>(std::round(12 * 20.0)));
    const Mapping m(copper, png.width, png.height);
    const Counts trace = Count(png, m, BoundBox(2, 18, 4.5, 5.5));
    // Without this, an area that maps to no pixels would pass the next line as 0 == 0.
    EXPECT_GT(trace.total(), 0);
    EXPECT_EQ(trace.yellow, trace.total());
    // This strip lies above the trace, which ends at y = 5.5, and runs on to x = 30, past the 20
    // mm of gtl, so only the copper of l3 can make it all red.
    const Counts plane = Count(png, m, BoundBox(0, 30, 6, 10));
    EXPECT_GT(plane.total(), 0);
    EXPECT_EQ(plane.red, plane.total());
    // The margin round the copper, outside the layer box, stays black.
    const Counts margin = Count(png, m, BoundBox(0, 30, 10, 10.9));
    EXPECT_GT(margin.total(), 0);
    EXPECT_EQ(margin.black, margin.total());
}

TEST(GenImpedanceLinePic, UnsafeNamesStayInsideTheFolder) {
    const platform::testing::TestTempDir dir("pellora_impedance");
    // The output folder is one level below the temporary one, so that a picture climbing out by
    // one level is still found by the searches of dir.
    const fs::path out = dir.path() / "out";
    fs::create_directories(out);
    ImpedanceBoard b(L"../../job", {L"gtl", L"l3"}, {L"../../gtl-1", L"a\\l3-2", L"x/../../gtl-7"});
    const std::vector<std::string> list = b.Run(out);
    ASSERT_EQ(list.size(), 3u);
    for (const std::string& p : list) EXPECT_EQ(fs::path(p).parent_path(), out) << p;
    // Nothing was written beside or above the folder.
    EXPECT_EQ(PngsIn(dir.path()).size(), 3u);
    for (const std::string& rel : PngsIn(dir.path())) EXPECT_EQ(fs::path(rel).parent_path(), "out") << rel;
    // Both kinds of slash become an underscore and the dots stay: ../../job and a\l3-2 give
    // .._.._job_a_l3-2.png. The names remain distinct, so no picture overwrites another.
    EXPECT_EQ(Names(list), (std::vector<std::string>{".._.._job_.._.._gtl-1.png", ".._.._job_a_l3-2.png",
                                                     ".._.._job_x_.._.._gtl-7.png"}));
}

TEST(GenImpedanceLinePic, APictureThatCannotBeWrittenIsNotListed) {
    const platform::testing::TestTempDir dir("pellora_impedance");
    ImpedanceBoard b(L"demo", {L"gtl"}, {L"gtl-1"});
    // The folder missing is not created beforehand, so saving fails and the layer, which otherwise
    // qualifies, must not be listed.
    EXPECT_TRUE(b.Run(dir.path() / "missing").empty());
}
