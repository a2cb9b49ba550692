/*
 * Runs AnalyzeSorderMaskBeInclude on a board with one mask opening over one pad and checks both
 * the return code and the JSON file it writes. BuildBoard lays out the shapes, the analysis writes
 * to a path in a temporary folder, and ReadJson loads the file back for comparison. A file and a
 * return of 0 go together; with nothing to report the result is -1 and no file.
 */
#include <gtest/gtest.h>
#include <json/json.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "auditcore/drillmask/AnalyzeSorderMaskBeInclude.h"
#include "auditcore/framework/AuditJson.h"
#include "auditcore/testsupport/TestLocale.h"
#include "platform/testsupport/TestTempDir.h"
#include "mask_board.h"

namespace {

// The analysis writes its file into a folder of the test's own.
std::filesystem::path TempJson(const platform::testing::TestTempDir& dir, const char* name) {
    return dir / (std::string("pellora_include_") + name + ".json");
}

bool ReadJson(const std::filesystem::path& path, Json::Value& root) {
    // Binary mode hands the bytes to the parser without newline translation.
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream ss;
    ss << in.rdbuf();
    return JsonFromText(ss.str(), root);
}

enum class Pour { None, Solid, HoleEdgeCrossing };

// A square opening of the size over a 1.4 square pad at (25.4, 12.7),
// optionally on a copper pour.
void BuildBoard(MaskBoard& b, double opening, Pour pour) {
    // The centre is chosen in millimetres to give round inches: 25.4 is 1 inch and 12.7 is 0.5.
    const AcGePoint2d c(25.4, 12.7);
    b.board.AddRectOpening(b.gts, c, opening, opening);
    b.board.AddRectOpening(b.gtl, c, 1.4, 1.4);
    const BoundBox outer(15, 35, 5, 20);
    if (pour == Pour::Solid) b.board.AddRectRegion(b.gtl, outer);
    if (pour == Pour::HoleEdgeCrossing) {
        // The hole's left edge runs through both the opening and the pad.
        b.board.AddRegion(b.gtl, {RectPoints(outer), RectPoints(BoundBox(25.9, 30, 10, 15))});
    }
    b.board.Finish();
}

struct IncludeCase {
    const char* name;
    double opening;
    Pour pour;
    bool written;
};

TEST(AnalyzeSorderMaskBeInclude, OpeningsOnCopper) {
    const IncludeCase cases[] = {
        {"1.5 over 1.4 on a pour", 1.5, Pour::Solid, true},
        {"0.2 clearance", 1.8, Pour::Solid, false},
        {"no pour", 1.5, Pour::None, false},
        {"pour edge crossing", 1.5, Pour::HoleEdgeCrossing, false},
    };
    const platform::testing::TestTempDir dir("pellora_include");
    for (const IncludeCase& c : cases) {
        SCOPED_TRACE(c.name);
        MaskBoard b;
        BuildBoard(b, c.opening, c.pour);
        const auto path = TempJson(dir, "case");
        // The cases share one path, so a file left by an earlier case would spoil the existence
        // check below.
        std::filesystem::remove(path);
        AnalyzeSorderMaskBeInclude analysis(b.board.step(), path.wstring());
        EXPECT_EQ(analysis.StartAnalyze(), c.written ? 0 : -1);
        EXPECT_EQ(std::filesystem::exists(path), c.written);
        if (!c.written) continue;
        Json::Value root;
        ASSERT_TRUE(ReadJson(path, root));
        ASSERT_EQ(root["result"].size(), 1u);
        const Json::Value& item = root["result"][0];
        EXPECT_EQ(item["mask"]["posx"].asString(), "1.00000");
        EXPECT_EQ(item["mask"]["posy"].asString(), "0.50000");
        // Sizes are in inches with five decimals: 1.5 / 25.4 = 0.059055, written as 0.05906, and
        // the pad's 1.4 / 25.4 gives 0.05512.
        EXPECT_EQ(item["mask"]["boxw"].asString(), "0.05906");
        EXPECT_EQ(item["mask"]["boxh"].asString(), "0.05906");
        EXPECT_EQ(item["signal"]["posx"].asString(), "1.00000");
        EXPECT_EQ(item["signal"]["boxw"].asString(), "0.05512");
        ASSERT_EQ(analysis.Results().size(), 1u);
        EXPECT_EQ(analysis.Results()[0].mask.layerName, "gts");
        EXPECT_EQ(analysis.Results()[0].signal.kind, "pad");
        std::filesystem::remove(path);
    }
}

TEST(AnalyzeSorderMaskBeInclude, NumbersIgnoreTheLocale) {
    MaskBoard b;
    BuildBoard(b, 1.5, Pour::Solid);
    const platform::testing::TestTempDir dir("pellora_include");
    const auto path = TempJson(dir, "locale");
    // A locale with a decimal comma must not turn 1.00000 into 1,00000. A failed ASSERT inside the
    // lambda leaves only that call, not the whole test.
    const int tried = ForEachTestLocale(PELLORA_TEST_LOCALE_DIR, [&](const char* name) {
        SCOPED_TRACE(name);
        std::filesystem::remove(path);
        AnalyzeSorderMaskBeInclude analysis(b.board.step(), path.wstring());
        ASSERT_EQ(analysis.StartAnalyze(), 0);
        Json::Value root;
        ASSERT_TRUE(ReadJson(path, root));
        EXPECT_EQ(root["result"][0]["mask"]["posx"].asString(), "1.00000");
        EXPECT_EQ(root["result"][0]["mask"]["boxw"].asString(), "0.05906");
    });
    std::filesystem::remove(path);
    // With no locale tried the lambda checked nothing, so the test is skipped instead of passing.
    if (tried == 0) GTEST_SKIP() << "no test locale can be set";
}

TEST(AnalyzeSorderMaskBeInclude, UnopenableFile) {
    MaskBoard b;
    BuildBoard(b, 1.5, Pour::Solid);
    // This board yields a finding in the tests above, so the -1 comes from the path, whose folder
    // does not exist.
    AnalyzeSorderMaskBeInclude analysis(b.board.step(), L"/nonexistent-dir/out.json");
    EXPECT_EQ(analysis.StartAnalyze(), -1);
    const platform::testing::TestTempDir dir("pellora_include");
    // A null step must also end in -1, here with a path in an existing folder.
    AnalyzeSorderMaskBeInclude none(nullptr, TempJson(dir, "none").wstring());
    EXPECT_EQ(none.StartAnalyze(), -1);
}

}  // namespace
