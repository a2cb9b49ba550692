#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "auditcore/bomsmt/tests/smt_analyze_fixtures.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrStep.h"

namespace {

namespace fs = std::filesystem;

int CountText(const std::string& text, const std::string& word) {
    int count = 0;
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + word.size())) ++count;
    return count;
}

// The pads of a paste file by its text: every flash (an operation ending in
// D03; the files of this set give the code on every flash) and every region
// (G36): the bottom paste draws its rotated pads as regions, one per pad,
// each apart from the others, so each is a one-shape net and a pad.
int CountGerberPads(const fs::path& path) {
    std::ifstream in(path);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return CountText(text, "D03*") + CountText(text, "G36*");
}

// Hits of an Excellon file (inch) whose tool lies in the plug-in window.
int CountPlugHoles(const fs::path& path) {
    std::ifstream in(path);
    std::map<std::string, double> tools;
    std::string line, tool;
    int count = 0;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() > 3 && line[0] == 'T' && line.find('C') != std::string::npos) {
            tools[line.substr(0, line.find('C'))] = std::stod(line.substr(line.find('C') + 1)) * 25.4;
        } else if (!line.empty() && line[0] == 'T') {
            tool = line;
        } else if (!line.empty() && line[0] == 'X' && tools.count(tool)) {
            const double d = tools[tool];
            if (d > 0.51 && d < 3.19) ++count;
        }
    }
    return count;
}

}  // namespace

TEST(SmtRealBoard, JointCountsOfAGerberSet) {
    const fs::path dir = fs::path(PELLORA_TESTDATA_DIR) / "tracespace/packages/fixtures/boards/core";
    if (!fs::exists(dir / "core.GTP")) GTEST_SKIP() << "no " << dir;
    TestBoard board;
    std::vector<std::wstring> files;
    for (const char* name : {"core.GTL", "core.GBL", "core.GTS", "core.GBS", "core.GTP", "core.GBP"})
        files.push_back((dir / name).wstring());
    // The drill file begins with a "%" before its M48 header.
    files.push_back((dir / "core.TXT").wstring());
    ASSERT_TRUE(board.ImportFiles(files));
    // The layers take their roles from the file extensions, as the set's
    // manifest gives them.
    const struct {
        const wchar_t* end;
        const wchar_t* name;
        LayerType type;
    } roles[] = {{L".GTL", L"gtl", LAYER_SIGNAL},       {L".GBL", L"gbl", LAYER_SIGNAL},
                 {L".GTS", L"gts", LAYER_SOLDER_MASK},  {L".GBS", L"gbs", LAYER_SOLDER_MASK},
                 {L".GTP", L"gtp", LAYER_SOLDER_PASTE}, {L".GBP", L"gbp", LAYER_SOLDER_PASTE},
                 {L".TXT", L"drl", LAYER_DRILL}};
    for (ZrLayerref* ref : board.step()->GetAllLayerref()) {
        ZrLayer* layer = ref->GetLayer();
        const std::wstring name = layer->GetName();
        for (const auto& r : roles)
            if (name.size() > 4 && name.substr(name.size() - 4) == r.end) {
                layer->SetName(r.name);
                if (layer->GetLayerType() != r.type) layer->SetLayerType(r.type);
                layer->SetLayerAttr(LAYER_ATTR_BOARD);
            }
    }
    board.Finish();
    SmtAnalyze* a = SmtAnalyze::Create();
    a->step = board.step();
    a->StartAnalyze();
    ASSERT_NE(a->topPasteLayer, nullptr);
    ASSERT_NE(a->botPasteLayer, nullptr);
    ASSERT_NE(a->drillLayer, nullptr);
    const int topFlashes = CountGerberPads(dir / "core.GTP");
    const int botFlashes = CountGerberPads(dir / "core.GBP");
    const int plugHoles = CountPlugHoles(dir / "core.TXT");
    // Holes of the window that the non-plated check marked (no copper ring
    // on the outer layer: two 0.6 mm holes of this board) are no joints.
    int nonPlated = 0;
    for (ZrEntity* hole : TestBoard::Entities(a->drillLayer)) {
        const BoundBox h = hole->GetBoundBox();
        if (h.Width() > 0.51 && h.Width() < 3.19 && smt_analyze_test::HasMark(hole, "bool_entity_npth")) ++nonPlated;
    }
    EXPECT_EQ(static_cast<int>(a->topPasteList.size()), topFlashes);
    EXPECT_EQ(static_cast<int>(a->botPasteList.size()), botFlashes);
    EXPECT_EQ(nonPlated, 2);
    EXPECT_EQ(static_cast<int>(a->topPlugList.size()), plugHoles - nonPlated);
    EXPECT_TRUE(a->botPlugList.empty());
    a->Release();
}
