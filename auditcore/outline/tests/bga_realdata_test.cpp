// BGA recognition on real board sets: the copper and mask layers of both
// sides and the plated drill, read through the importer. The arrays found,
// their pitch and that no measure comes out as a NaN.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "auditcore/outline/BGARecognition.h"
#include "auditcore/testsupport/TestBoard.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/model/ZrStringUtil.h"

namespace fs = std::filesystem;

namespace {

// The layer in step read from the file of that name.
ZrLayerref* LayerNamed(TestBoard& board, const std::string& file) {
    for (ZrLayerref* r : board.step()->GetAllLayerref())
        if (r->GetLayer() && ZrWStringToString(r->GetLayer()->GetName()) == file) return r;
    return nullptr;
}

struct SideFiles {
    const char* copper;
    const char* mask;
};

// One array found: pitch between columns and along them (mm), balls.
struct Found {
    double columnPitch, rowPitch;
    std::size_t balls;
};

struct RealSet {
    const char* name;
    const char* folder;
    SideFiles top, bottom;
    const char* drill;
    std::vector<Found> topArrays, bottomArrays;
};

std::size_t Balls(const BGAArrayInfo& a) {
    std::size_t n = 0;
    for (const auto& column : a.columns) n += column.size();
    return n;
}

// The arrays in the order found, and that no measure is a NaN.
void ExpectArrays(const std::vector<BGAArrayInfo>& arrays, const std::vector<Found>& expected, const char* side) {
    ASSERT_EQ(arrays.size(), expected.size()) << side;
    for (std::size_t i = 0; i < arrays.size(); ++i) {
        const BGAArrayInfo& a = arrays[i];
        EXPECT_FALSE(std::isnan(a.angle) || std::isnan(a.box.minx) || std::isnan(a.box.maxx) ||
                     std::isnan(a.box.miny) || std::isnan(a.box.maxy))
            << side << " " << i;
        for (const auto& column : a.columns)
            for (const AcGePoint2d& p : column) EXPECT_FALSE(std::isnan(p.x) || std::isnan(p.y)) << side << " " << i;
        EXPECT_NEAR(a.columnPitch, expected[i].columnPitch, 1e-4) << side << " " << i;
        EXPECT_NEAR(a.rowPitch, expected[i].rowPitch, 1e-4) << side << " " << i;
        EXPECT_EQ(Balls(a), expected[i].balls) << side << " " << i;
    }
}

}  // namespace

TEST(BGARealData, ArraysOfRealSets) {
    // Reviewed from the boxes and ball counts of the arrays: the siemens
    // board carries two 96-ball DRAMs per side at 0.8 mm, each read as its
    // two 3 x 16 halves on either side of the three empty middle columns,
    // and a 15 x 12 field at about 0.77 mm on top. Two 18-ball fields of
    // pads on bent rows, whose "columns" would read 0.025 mm apart, are no
    // grid and are not listed. The allegro board has no BGA.
    const Found dram{0.79756, 0.8001, 48};
    const RealSet sets[] = {
        {"siemens", "gerbonara/tests/resources/siemens",
         {"80101_0125_F200_L01_Top.gdo", "80101_0125_F200_SoldermaskTop.gdo"},
         {"80101_0125_F200_L12_Bottom.gdo", "80101_0125_F200_SoldermaskBottom.gdo"},
         "80101_0125_F200_ThruHolePlated.ncd",
         {dram, dram, dram, dram, {0.75692, 0.78232, 180}},
         {dram, dram, dram, dram}},
        {"allegro", "gerbonara/tests/resources/allegro", {"l1_primary.art", "mask_prm.art"},
         {"l4_secondary.art", "mask_sec.art"}, "ncdrill-1-4.drl", {}, {}},
    };
    for (const RealSet& s : sets) {
        SCOPED_TRACE(s.name);
        const fs::path folder = fs::path(PELLORA_TESTDATA_DIR) / s.folder;
        if (!fs::is_directory(folder)) GTEST_SKIP() << "shared test data absent";
        TestBoard board;
        std::vector<std::wstring> paths;
        for (const char* f : {s.top.copper, s.top.mask, s.bottom.copper, s.bottom.mask, s.drill})
            paths.push_back(ZrStringToWString((folder / f).string()));
        ASSERT_TRUE(board.ImportFiles(paths));
        ZrLayerref* topCopper = LayerNamed(board, s.top.copper);
        ZrLayerref* topMask = LayerNamed(board, s.top.mask);
        ZrLayerref* botCopper = LayerNamed(board, s.bottom.copper);
        ZrLayerref* botMask = LayerNamed(board, s.bottom.mask);
        ZrLayerref* drill = LayerNamed(board, s.drill);
        ASSERT_TRUE(topCopper && topMask && botCopper && botMask && drill);

        BGARecognition bga;
        bga.StartAnalyze(topMask, topCopper, botMask, botCopper, drill);
        ExpectArrays(bga.topArrays, s.topArrays, "top");
        ExpectArrays(bga.bottomArrays, s.bottomArrays, "bottom");
    }
}
