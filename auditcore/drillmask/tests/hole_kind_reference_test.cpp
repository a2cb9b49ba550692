// The blind-hole tables and the drill-report hole kinds against references
// that find the step's layer roles afresh for every hole, through the
// per-hole entry points (`HoleThroughSignal`, `ClassifyByPastePad`). The
// passes over all holes find the roles once; the results must not change.
// Random stacked boards and the 12-layer Xpedition set.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "auditcore/drillmask/DrillAnalyze.h"
#include "auditcore/drillmask/DrillAttributeRecognizer.h"
#include "auditcore/intake/LayerAnalyze.h"
#include "auditcore/testsupport/TestBoard.h"
#include "boardkit/camio/DrrFileParse.h"
#include "boardkit/model/Attribute.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/model/ZrSymbol.h"

namespace fs = std::filesystem;

namespace {

int KindOfDrillLayer(ZrLayerref* drill) {
    _variant_t value;
    Attribute* a = drill->GetLayer()->GetObjectAttribute();
    return a && a->GetValue("int_DrillLayer_Attri", value) ? value.GetInt32() : -1;
}

struct BlindRow {
    ZrLayerref* layer;
    double dia;
    std::vector<ZrEntity*> holes;
};

// The blind-hole decision and tables, each hole classified through the
// per-hole entry point (which finds the layer roles itself).
std::vector<BlindRow> ReferenceBlindTables(ZrStep* step) {
    LayerAnalyze layers;
    layers.pStep = step;
    layers.StartAnalyze();
    if (layers.vecInnerSignal.empty() || layers.vecDrill.size() < 2) return {};
    DrillAnalyze perHole;
    perHole.step = step;
    std::vector<ZrLayerref*> blind;
    for (ZrLayerref* drill : layers.vecDrill) {
        const int kind = KindOfDrillLayer(drill);
        if (kind == 3) blind.push_back(drill);
        if (kind == 1 || kind == 3) continue;
        int blinds = 0, buried = 0, other = 0;
        for (ZrEntity* e : drill->GetAllEntity()) {
            const int r = perHole.HoleThroughSignal(e);
            (r == 1 ? blinds : r == 2 ? buried : other)++;
        }
        if (blinds > other || buried > other) blind.push_back(drill);
    }
    std::vector<BlindRow> rows;
    for (ZrLayerref* drill : blind)
        for (ZrEntity* e : drill->GetAllEntity()) {
            const double d = e->GetSymbol() ? e->GetSymbol()->GetBoundBox().Width() : e->GetBoundBox().Width();
            BlindRow* row = nullptr;
            for (BlindRow& r : rows)
                if (r.layer == drill && std::fabs(r.dia - d) < 1e-8) row = &r;
            if (!row) row = &rows.emplace_back(BlindRow{drill, d, {}});
            row->holes.push_back(e);
        }
    return rows;
}

// Returns the number of blind rows compared.
std::size_t ExpectSameBlindTables(ZrStep* step) {
    const std::vector<BlindRow> expected = ReferenceBlindTables(step);
    DrillAnalyze a;
    a.step = step;
    EXPECT_EQ(a.IsBlindHole(), !expected.empty());
    EXPECT_EQ(a.blindTables.size(), expected.size());
    for (std::size_t i = 0; i < std::min(a.blindTables.size(), expected.size()); ++i) {
        EXPECT_EQ(a.blindTables[i]->layer, expected[i].layer) << i;
        EXPECT_EQ(a.blindTables[i]->dia, expected[i].dia) << i;
        EXPECT_EQ(a.blindTables[i]->holes, expected[i].holes) << i;
    }
    return expected.size();
}

// A random six-layer stack: a through drill, a blind drill from the top, a
// buried drill and a drill marked blind by its attribute; every hole has
// pads on a random set of the signal layers.
struct RandomStack {
    TestBoard board;
    std::vector<ZrLayerref*> signals;
    std::vector<ZrLayerref*> drills;
    explicit RandomStack(unsigned seed) {
        std::mt19937 rng(seed);
        for (const wchar_t* name : {L"gtl", L"l2", L"l3", L"l4", L"l5", L"gbl"})
            signals.push_back(board.AddLayer(name, LAYER_SIGNAL));
        if (seed % 3 == 0) signals[2]->GetLayer()->SetNegtive(true);
        drills = {board.AddDrill(L"drl"), board.AddDrill(L"drl1-3", 1, 3), board.AddDrill(L"drl2-5", 2, 5),
                  board.AddDrill(L"drl4-6", 3, 4, 6)};
        const double sizes[] = {0.1, 0.15, 0.2, 0.3};
        std::uniform_int_distribution<int> count(0, 60);
        for (ZrLayerref* drill : drills) {
            const int n = count(rng);
            for (int i = 0; i < n; ++i) {
                const AcGePoint2d at(std::uniform_real_distribution<double>(0, 40)(rng),
                                     std::uniform_real_distribution<double>(0, 40)(rng));
                board.AddHole(drill, at, sizes[rng() % 4], 2);
                const unsigned mask = rng() % 64;
                for (std::size_t l = 0; l < signals.size(); ++l)
                    if (mask & (1u << l)) board.AddRoundPad(signals[l], at, 0.45);
            }
        }
        board.SetProfile(BoundBox(-1, 41, -1, 41));
        board.Finish();
    }
};

TEST(HoleKindReference, BlindTablesOnRandomStacks) {
    std::size_t rows = 0;
    for (unsigned seed = 1; seed <= 24; ++seed) {
        SCOPED_TRACE(seed);
        RandomStack stack(seed);
        rows += ExpectSameBlindTables(stack.board.step());
    }
    EXPECT_GT(rows, 0u) << "no random stack had blind holes";
}

// The Xpedition set: twelve copper layers, top paste, plated and non-plated
// drills.
const fs::path kSiemens = fs::path(PELLORA_TESTDATA_DIR) / "gerbonara/tests/resources/siemens";

// topFromSilk: the top copper is loaded as an inner layer and the top
// silkscreen takes the top copper's role, so that the plated through holes
// read as blind from the bottom and the tables fill from real hole geometry.
// The layers are indexed; board nets, which neither pass reads, are not
// built (on twelve layers with planes they take seconds).
void LoadSiemens(TestBoard& board, bool topFromSilk) {
    auto load = [&](const std::string& file, const std::wstring& name, LayerType type) {
        board.ImportFiles({(kSiemens / file).wstring()});
        ZrLayerref* added = board.step()->GetAllLayerref().back();
        added->GetLayer()->SetName(name.c_str());
        added->GetLayer()->SetLayerType(type);
    };
    load("80101_0125_F200_L01_Top.gdo", topFromSilk ? L"l1" : L"gtl", LAYER_SIGNAL);
    if (topFromSilk) load("80101_0125_F200_SilkscreenTop.gdo", L"gtl", LAYER_SIGNAL);
    for (int i = 2; i <= 11; ++i) {
        const std::string n = (i < 10 ? "0" : "") + std::to_string(i);
        load("80101_0125_F200_L" + n + ".gdo", L"l" + std::to_wstring(i), LAYER_SIGNAL);
    }
    load("80101_0125_F200_L12_Bottom.gdo", L"gbl", LAYER_SIGNAL);
    load("80101_0125_F200_SolderPasteTop.gdo", L"gtp", LAYER_SOLDER_PASTE);
    load("80101_0125_F200_ThruHolePlated.ncd", L"drl", LAYER_DRILL);
    load("80101_0125_F200_ThruHoleNonPlated.ncd", L"drl2", LAYER_DRILL);
    for (ZrLayerref* l : board.step()->GetAllLayerref()) {
        if (l->GetLayer()->GetLayerType() == LAYER_DRILL)
            for (ZrEntity* e : l->GetAllEntity()) e->SetDrillAttribute(4);
        TestBoard::Refresh(l);
    }
}

TEST(HoleKindReference, BlindTablesOnTheXpeditionSet) {
    if (!fs::exists(kSiemens / "80101_0125_F200_ThruHolePlated.ncd")) GTEST_SKIP() << "no test data at " << kSiemens;
    for (bool topFromSilk : {false, true}) {
        SCOPED_TRACE(topFromSilk);
        TestBoard board;
        LoadSiemens(board, topFromSilk);
        const std::size_t rows = ExpectSameBlindTables(board.step());
        if (topFromSilk) {
            EXPECT_GT(rows, 0u);
        }
    }
}

// The drill-report pass, each reported hole classified through the per-hole
// entry point.
void ReferenceReportKinds(ZrStep* step) {
    LayerAnalyze layers;
    layers.pStep = step;
    layers.StartAnalyze();
    DrillAttributeRecognizer perHole(step);
    for (ZrLayerref* drill : layers.vecDrill) {
        const std::string name(fs::path(drill->GetLayer()->GetOldName()).string());
        const HoleLayerInfo* record = nullptr;
        for (const HoleLayerInfo& r : step->GetDrrParse()->GetHoleLayers())
            for (const std::string& f : r.files)
                if (f == name) record = &r;
        if (!record) continue;
        for (ZrEntity* e : drill->GetAllEntity()) {
            const HoleInfo* tool = nullptr;
            for (const HoleInfo& t : record->tools)
                if (!tool && e->GetSymbol() && t.toolNumber == e->GetSymbol()->GetSymbolIndex()) tool = &t;
            if (!tool) continue;
            if (tool->nonPlated == 1) {
                e->SetDrillAttribute(1);
            } else if (e->GetDrillAttribute() != 0 && e->GetDrillAttribute() != 2) {
                e->SetDrillAttribute(3);
                perHole.ClassifyByPastePad(e);
            }
        }
    }
}

// A drill report naming every drill layer of the step, with a random part
// of each layer's tools, some non-plated. Paste pads sit on some holes and
// test-point marks on others.
void AddReportAndMarks(TestBoard& board, unsigned seed) {
    std::mt19937 rng(seed);
    DrrFileParse* drr = DrrFileParse::Create();
    ZrLayerref* gpt = board.AddLayer(ZrLayer::GetLayerStandard(STD_GPT), LAYER_OTHER);
    ZrLayerref* gtp = nullptr;
    for (ZrLayerref* l : board.step()->GetAllLayerref())
        if (l->GetLayer()->GetLayerType() == LAYER_SOLDER_PASTE) gtp = l;
    if (!gtp) gtp = board.AddLayer(L"gtp", LAYER_SOLDER_PASTE);
    for (ZrLayerref* drill : board.step()->GetAllLayerref()) {
        if (drill->GetLayer()->GetLayerType() != LAYER_DRILL) continue;
        HoleLayerInfo info{"Top", "Bottom", {fs::path(drill->GetLayer()->GetOldName()).string()}, {}};
        for (ZrEntity* e : drill->GetAllEntity()) {
            const unsigned r = rng() % 8;
            if (r < 6 && e->GetSymbol()) info.tools.push_back({e->GetSymbol()->GetSymbolIndex(), 0, 0, r == 0 ? 1 : 0});
            const AcGePoint2d c = e->GetBoundBox().Center();
            if (r == 2) board.AddRoundPad(gtp, c, 0.5);
            if (r == 3 || r == 4) board.AddRoundPad(gpt, c, 0.5);
        }
        drr->AppendHoleLayer(info);
    }
    board.step()->SetDrrParse(drr);
    for (ZrLayerref* l : {gpt, gtp}) TestBoard::Refresh(l);
}

std::vector<int> DrillAttributes(ZrStep* step) {
    std::vector<int> out;
    for (ZrLayerref* l : step->GetAllLayerref())
        if (l->GetLayer()->GetLayerType() == LAYER_DRILL)
            for (ZrEntity* e : l->GetAllEntity()) out.push_back(e->GetDrillAttribute());
    return out;
}

// Two copies made by `make`: the pass on one, the reference on the other.
void ExpectSameReportKinds(const std::function<std::unique_ptr<TestBoard>()>& make, unsigned seed) {
    std::unique_ptr<TestBoard> passed = make(), reference = make();
    AddReportAndMarks(*passed, seed);
    AddReportAndMarks(*reference, seed);
    DrillAttributeRecognizer(passed->step()).ApplyHoleLayerInfo();
    ReferenceReportKinds(reference->step());
    const std::vector<int> got = DrillAttributes(passed->step()), expected = DrillAttributes(reference->step());
    EXPECT_EQ(got, expected);
    EXPECT_NE(std::count(expected.begin(), expected.end(), 0), 0);
    EXPECT_NE(std::count(expected.begin(), expected.end(), 1), 0);
    EXPECT_NE(std::count(expected.begin(), expected.end(), 2), 0);
}

TEST(HoleKindReference, ReportKindsOnRandomBoards) {
    for (unsigned seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE(seed);
        ExpectSameReportKinds(
            [seed] {
                auto b = std::make_unique<TestBoard>();
                ZrLayerref* drills[] = {b->AddDrill(L"drl"), b->AddDrill(L"drl2")};
                std::mt19937 rng(seed);
                for (int i = 0; i < 80; ++i)
                    b->AddHole(drills[i % 2], AcGePoint2d(rng() % 400 * 0.1, rng() % 400 * 0.1), 0.3, 4);
                return b;
            },
            seed);
    }
}

TEST(HoleKindReference, ReportKindsOnTheXpeditionSet) {
    if (!fs::exists(kSiemens / "80101_0125_F200_ThruHolePlated.ncd")) GTEST_SKIP() << "no test data at " << kSiemens;
    ExpectSameReportKinds(
        [] {
            auto b = std::make_unique<TestBoard>();
            LoadSiemens(*b, false);
            return b;
        },
        7);
}

}  // namespace
