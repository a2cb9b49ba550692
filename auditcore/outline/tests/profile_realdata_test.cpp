// The outline finder and the outline check on real board sets. The expected
// board box is the box of the closed stroke paths' centre lines, read by this
// test straight from the Gerber coordinates of the outline file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "auditcore/outline/AutoPCBSize.h"
#include "auditcore/intake/GerberSetIntake.h"
#include "auditcore/outline/CheckOutLine.h"
#include "auditcore/testsupport/TestBoard.h"
#include "boardkit/camio/GerberImport.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"

namespace fs = std::filesystem;

namespace {

// The stroke paths of a plain RS-274X file, in millimetres: each D02 starts
// a path and each D01 extends it (format and units from the header, modal
// X and Y). Good enough for the outline files used here, which hold strokes
// only.
struct RawPaths {
    BoundBox closedBox;   // box of the paths that end where they start
    std::size_t open = 0;  // paths that do not
};

// The stroke paths of the file in file units (integers as written).
std::vector<std::vector<std::pair<long, long>>> StrokePaths(const std::string& s) {
    std::vector<std::vector<std::pair<long, long>>> paths;
    long x = 0, y = 0;
    const std::regex op("(?:X(-?\\d+))?(?:Y(-?\\d+))?D0?([12])\\*");
    for (auto it = std::sregex_iterator(s.begin(), s.end(), op); it != std::sregex_iterator(); ++it) {
        const std::smatch& g = *it;
        if (!g[1].matched && !g[2].matched) continue;  // an aperture select such as D10*
        if (g[1].matched) x = std::stol(g[1].str());
        if (g[2].matched) y = std::stol(g[2].str());
        if (g[3].str() == "2" || paths.empty()) paths.emplace_back();
        paths.back().emplace_back(x, y);
    }
    return paths;
}

// Millimetres per file unit, from the header's format and unit.
double FileScale(const std::string& s) {
    std::smatch m;
    int decimals = 4;
    if (std::regex_search(s, m, std::regex("%FSLAX(\\d)(\\d)Y"))) decimals = m[2].str()[0] - '0';
    const double unit = s.find("%MOMM") != std::string::npos ? 1.0 : 25.4;
    return unit / std::pow(10.0, decimals);
}

std::string FileText(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

RawPaths ReadPaths(const fs::path& file) {
    const std::string s = FileText(file);
    const double scale = FileScale(s);
    RawPaths out;
    for (const auto& path : StrokePaths(s)) {
        if (path.size() < 2) continue;
        if (path.front() != path.back()) {
            ++out.open;
            continue;
        }
        for (const auto& p : path) out.closedBox.Combine(p.first * scale, p.second * scale);
    }
    return out;
}

// The box of every closed stroke path of the file, one per path.
std::vector<BoundBox> ClosedPathBoxes(const fs::path& file) {
    const std::string s = FileText(file);
    const double scale = FileScale(s);
    std::vector<BoundBox> boxes;
    for (const auto& path : StrokePaths(s)) {
        if (path.size() < 4 || path.front() != path.back()) continue;
        BoundBox box;
        for (const auto& p : path) box.Combine(p.first * scale, p.second * scale);
        boxes.push_back(box);
    }
    return boxes;
}

struct RealSet {
    const char* name;
    const char* dir;
    const char* outline;
    // Every file of the set with the kind and name the layer recognition
    // would give it; the outline file is among them.
    std::vector<std::tuple<const char*, LayerType, const wchar_t*>> files;
    std::size_t corners;  // points of the traced outer loop
    bool rectangle;
};

const RealSet kSets[] = {
    {"gerbonara board_outline",
     "gerbonara/tests/resources",
     "board_outline.GKO",
     {{"board_outline.GKO", LAYER_ROUT, L"gko"},
      {"top_copper.GTL", LAYER_SIGNAL, L"gtl"},
      {"bottom_copper.GBL", LAYER_SIGNAL, L"gbl"},
      {"top_mask.GTS", LAYER_SOLDER_MASK, L"gts"},
      {"bottom_mask.GBS", LAYER_SOLDER_MASK, L"gbs"},
      {"top_silk.GTO", LAYER_SILK_SCREEN, L"gto"},
      {"bottom_silk.GBO", LAYER_SILK_SCREEN, L"gbo"}},
     4,
     true},
};

void Import(TestBoard& board, const fs::path& dir, const RealSet& set) {
    std::vector<std::wstring> paths;
    for (const auto& f : set.files) paths.push_back((dir / std::get<0>(f)).wstring());
    board.ImportFiles(paths);
    board.Finish();
    // The import leaves the layer kinds open; give them as the layer
    // recognition would.
    for (ZrLayerref* l : board.step()->GetAllLayerref())
        for (const auto& f : set.files)
            if (fs::path(l->GetLayer()->GetName()) == fs::path(std::get<0>(f))) {
                l->GetLayer()->SetLayerType(std::get<1>(f));
                l->GetLayer()->SetName(std::get<2>(f));
            }
}

bool Present(const fs::path& dir, const RealSet& set) {
    for (const auto& f : set.files)
        if (!fs::exists(dir / std::get<0>(f))) return false;
    return true;
}

TEST(ProfileRealData, OutlineFilesGiveAClosedProfileOfTheBoardBox) {
    const fs::path root(PELLORA_TESTDATA_DIR);
    int tried = 0;
    for (const RealSet& set : kSets) {
        const fs::path dir = root / set.dir;
        if (!Present(dir, set)) continue;
        ++tried;
        SCOPED_TRACE(set.name);
        const RawPaths raw = ReadPaths(dir / set.outline);
        const BoundBox want = raw.closedBox;
        ASSERT_TRUE(want.IsValid());

        std::vector<AcGePoint2d> first;
        for (int run = 0; run < 2; ++run) {  // a fresh board each time: the profile must not change
            TestBoard board;
            Import(board, dir, set);
            ZrLayerref* gko = nullptr;
            for (ZrLayerref* l : board.step()->GetAllLayerref())
                if (std::wstring(l->GetLayer()->GetName()) == L"gko") gko = l;
            ASSERT_NE(gko, nullptr);

            AutoPCBSize finder;
            ASSERT_TRUE(finder.AutoPCBSizeAnalyze(board.step()));
            EXPECT_EQ(finder.profileLayer, gko);
            EXPECT_FALSE(finder.checkProfile);
            EXPECT_EQ(finder.profilePoints.size(), set.corners);
            const BoundBox size = finder.GetPCBSize();
            EXPECT_NEAR(size.minx, want.minx, 0.01);
            EXPECT_NEAR(size.maxx, want.maxx, 0.01);
            EXPECT_NEAR(size.miny, want.miny, 0.01);
            EXPECT_NEAR(size.maxy, want.maxy, 0.01);
            const BoundBox prof = board.step()->GetProfBox();
            EXPECT_NEAR(prof.Width(), want.Width(), 0.01);
            EXPECT_NEAR(prof.Height(), want.Height(), 0.01);
            const double rate = finder.GetAreaBoundboxRate();
            EXPECT_LE(rate, 1.0 + 1e-12);
            if (set.rectangle) {
                EXPECT_NEAR(rate, 1.0, 1e-6);
            }

            if (run == 0) {
                first = finder.profilePoints;
            } else {
                ASSERT_EQ(finder.profilePoints.size(), first.size());
                for (std::size_t i = 0; i < first.size(); ++i) {
                    EXPECT_EQ(finder.profilePoints[i].x, first[i].x) << i;
                    EXPECT_EQ(finder.profilePoints[i].y, first[i].y) << i;
                }
            }

            // The round cut-outs inside the board are wide enough: no
            // invalid slot. Every open stroke path of the file (here a stray
            // line beside the board edge) is one unnecessary chain.
            CheckOutLine* check = CheckOutLine::Create();
            check->step = board.step();
            check->StartAnalyze();
            EXPECT_TRUE(check->invalidSlotPaths.empty());
            EXPECT_EQ(check->unnecessaryPaths.size(), raw.open);
            check->Release();
        }
    }
    if (tried == 0) GTEST_SKIP() << "real outline sets not present";
}

// An Allegro set whose outline comes from its drill drawing, a film with a
// drawing frame and notes around the board and film labels on the copper
// outside it: the outline is the board's own outline path on that film (the
// smallest closed path around the drill holes), not the frame.
TEST(ProfileRealData, BoardOutlineInsideADrawingFrame) {
    const fs::path dir = fs::path(PELLORA_TESTDATA_DIR) / "gerbonara/tests/resources/allegro";
    if (!fs::exists(dir / "fab1.art")) GTEST_SKIP() << "no test data";
    std::vector<std::wstring> paths;
    for (const auto& e : fs::directory_iterator(dir)) paths.push_back(e.path().wstring());
    std::sort(paths.begin(), paths.end());
    ZrJob* job = ZrJob::Create();
    job->SetJobName(L"allegro");
    std::string warning;
    ASSERT_TRUE(AutoTreatParsePost(job, paths, warning));
    ZrStep* step = job->GetWorkStep();
    ASSERT_NE(step, nullptr);
    BoundBox holes;
    for (ZrLayerref* l : step->GetAllLayerref())
        if (l->GetLayer()->GetLayerType() == LAYER_DRILL) holes.Combine(l->GetBoundBox());
    ASSERT_TRUE(holes.IsValid());
    BoundBox want;
    for (const BoundBox& b : ClosedPathBoxes(dir / "fab1.art"))
        if (b.Contain(holes) && (!want.IsValid() || b.Area() < want.Area())) want = b;
    ASSERT_TRUE(want.IsValid());

    AutoPCBSize finder;
    ASSERT_TRUE(finder.AutoPCBSizeAnalyze(step));
    const BoundBox size = finder.GetPCBSize();
    EXPECT_NEAR(size.minx, want.minx, 0.01);
    EXPECT_NEAR(size.maxx, want.maxx, 0.01);
    EXPECT_NEAR(size.miny, want.miny, 0.01);
    EXPECT_NEAR(size.maxy, want.maxy, 0.01);
    job->Release();
}

}  // namespace
