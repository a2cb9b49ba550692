// Aperture lists, isolated tracks and flashes, cut entities and the etch
// compensation check on small builder boards.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "auditcore/copper/AnalyzeAloneLineAndFlash.h"
#include "auditcore/copper/ApertureAnalyze.h"
#include "auditcore/copper/CheckEtchCompensation.h"
#include "auditcore/copper/EntityCuted.h"
#include "auditcore/framework/AuditJson.h"
#include "auditcore/testsupport/TestBoard.h"
#include "boardkit/model/Attribute.h"
#include "boardkit/model/ZrArc.h"
#include "boardkit/model/ZrFlash.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrSeg.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/model/ZrSurface.h"
#include "boardkit/model/ZrSymbolObRound.h"
#include "boardkit/model/ZrText.h"
#include "boardkit/shapes/ZrGeo.h"
#include "boardkit/shapes/ZrGeoLoop.h"
#include "platform/testsupport/TestTempDir.h"

namespace fs = std::filesystem;

namespace {

// Each test draws a few features on an in-memory board, runs one copper analysis and checks the
// public members it fills. AloneBoard, CutBoard and EtchBoard hold the board, and their Run
// methods refresh layers before analysing, so every feature must be drawn before Run. Table tests
// build a new fixture per case, which keeps one case's features out of the next. The last etch
// test repeats the steps of Run by hand because it needs a flag that Run does not offer.
TEST(ApertureAnalyze, SortsBySymbolKindAndPolarity) {
    TestBoard b;
    ZrLayerref* l = b.AddLayer(L"gtl", LAYER_SIGNAL);
    ZrSymbol* round = b.Circle(l, 0.5);
    ZrSymbol* square = b.Rect(l, 1, 1);
    ZrFlash* pos = b.AddPad(l, {1, 1}, round);
    ZrFlash* neg = b.AddPad(l, {2, 1}, round);
    neg->SetPositive(false);
    ZrSeg* line = b.AddLine(l, {0, 0}, {5, 0}, round);
    ZrFlash* sq = b.AddPad(l, {3, 3}, square);
    ZrArc* arc = b.AddArc(l, {1, 0}, {0, 1}, {0, 0}, true, 0.2);
    ZrSurface* region = b.AddRectRegion(l, BoundBox(5, 6, 5, 6));
    ZrSurface* clear = b.AddRectRegion(l, BoundBox(5.2, 5.4, 5.2, 5.4));
    clear->SetPositive(false);
    ZrText* text = ZrText::Create();
    // The text uses the same symbol as the pads and the line, so if it were listed it would show
    // up under the round key checked below.
    text->SetSymbol(round);
    l->AppendEntity(text);

    ApertureAnalyze* a = ApertureAnalyze::Create(l);
    a->StartAnalyze();
    using V = std::vector<ZrEntity*>;
    // Sizes are checked before the lookups because operator[] adds an empty entry for a missing
    // key and would change the count.
    EXPECT_EQ(a->mapPosPad.size(), 2u);
    EXPECT_EQ(a->mapPosPad[round], V{pos});
    EXPECT_EQ(a->mapPosPad[square], V{sq});
    ASSERT_EQ(a->mapNegPad.size(), 1u);
    EXPECT_EQ(a->mapNegPad[round], V{neg});
    // One symbol under lines and pads alike.
    ASSERT_EQ(a->mapPosLine.size(), 1u);
    EXPECT_EQ(a->mapPosLine[round], V{line});
    // AddArc takes a width instead of a symbol, so the test has no key to look up and reads the
    // single entry through begin().
    EXPECT_EQ(a->mapPosArc.size(), 1u);
    EXPECT_EQ(a->mapPosArc.begin()->second, V{arc});
    EXPECT_TRUE(a->mapNegLine.empty() && a->mapNegArc.empty());
    EXPECT_EQ(a->vecPosSurface, V{region});
    EXPECT_EQ(a->vecNegSurface, V{clear});
    // Text is never listed; a second run appends.
    a->StartAnalyze();
    EXPECT_EQ(a->mapPosPad[round].size(), 2u);
    EXPECT_EQ(a->vecPosSurface.size(), 2u);
    a->Release();
}

// Reads the bytes unchanged. A file that cannot be opened gives an empty string, with no error
// raised here.
std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct AloneBoard {
    TestBoard board;
    ZrLayerref* top;
    ZrLayerref* inner;
    platform::testing::TestTempDir dir{"pellora_alone"};
    // Must stay below dir, since members are initialised in declaration order and this path is
    // built from dir. Run reads it when called, so a test may replace it beforehand.
    fs::path file = dir / "alone.json";
    AloneBoard() {
        board.SetProfile(BoundBox(0, 60, 0, 60));
        top = board.AddLayer(L"gtl", LAYER_SIGNAL);
        board.AddLayer(L"gbl", LAYER_SIGNAL);
        inner = board.AddLayer(L"g1", LAYER_SIGNAL);
    }
    // Hands a new analyzer to the caller through out. The caller deletes it whatever the return
    // code, because mapResult is read even after -1.
    int Run(AnalyzeAloneLineAndFlash*& out) {
        for (ZrLayerref* l : board.step()->GetAllLayerref()) TestBoard::Refresh(l);
        out = new AnalyzeAloneLineAndFlash(board.step(), file.wstring().c_str());
        return out->StartAnalyze();
    }
};

TEST(AnalyzeAloneLineAndFlash, TracksByWidthLengthAndNeighbours) {
    struct Case {
        const char* name;
        double width, length;
        int extra;  // 0 none, 1 pad touching the end, 2 pour near the middle, 3 pour 1.5 mm away
        bool isolated;
    };
    // Width 0.3 passes and 0.36 fails, length 5 passes and 2 fails. The cases bracket the limits
    // without fixing their exact values.
    const Case cases[] = {
        {"thin long track", 0.3, 5, 0, true},
        {"too wide", 0.36, 5, 0, false},
        {"too short", 0.3, 2, 0, false},
        {"pad on its end", 0.3, 5, 1, true},
        {"pour within 1 mm of the middle", 0.3, 5, 2, false},
        {"pour beyond 1 mm", 0.3, 5, 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AloneBoard b;
        b.board.AddLine(b.top, {10, 10}, {10 + c.length, 10}, c.width);
        // The pad is centred on the track's end at x = 15, 2.5 mm from the middle at 12.5, and the
        // track still counts as isolated: contact at an end does not matter.
        if (c.extra == 1) b.board.AddRoundPad(b.top, {10 + c.length, 10}, 1.5);
        // Both pours span x 11 to 14, over the track's middle at 12.5. This one starts 0.9 mm
        // above the centre line at y = 10, the next one 1.8 mm above it, and only the nearer one
        // ends the isolation.
        if (c.extra == 2) b.board.AddRectRegion(b.top, BoundBox(11, 14, 10.9, 15));
        if (c.extra == 3) b.board.AddRectRegion(b.top, BoundBox(11, 14, 11.8, 15));
        AnalyzeAloneLineAndFlash* a = nullptr;
        const int rc = b.Run(a);
        std::size_t lines = 0;
        // Pads land in the same list with type 0, so only type 1 entries are counted as tracks.
        for (const auto& r : a->mapResult["gtl"]) lines += r.type == 1;
        EXPECT_EQ(lines, c.isolated ? 1u : 0u);
        // A run with nothing to report returns -1 and leaves no file behind.
        if (!c.isolated && c.extra != 1) {
            EXPECT_EQ(rc, -1);
            EXPECT_FALSE(fs::exists(b.file));
        }
        delete a;
    }
}

TEST(AnalyzeAloneLineAndFlash, FlashNetsAndTheWrittenFile) {
    AloneBoard b;
    ZrSymbol* small = b.board.Rect(b.top, 1, 1);
    // Only 0.1 mm taller than the other pad, yet enough to keep it out of the results: gtl must
    // hold a single entry.
    ZrSymbol* tall = b.board.Rect(b.top, 1, 1.1);
    b.board.AddPad(b.top, {25.4, 12.7}, small);
    b.board.AddPad(b.top, {40, 40}, tall);
    b.board.AddRoundPad(b.inner, {30, 30}, 0.5);      // inner flashes are not searched
    b.board.AddLine(b.inner, {30, 5}, {36, 5}, 0.2);  // inner tracks are
    AnalyzeAloneLineAndFlash* a = nullptr;
    ASSERT_EQ(b.Run(a), 0);
    ASSERT_EQ(a->mapResult["gtl"].size(), 1u);
    const auto& pad = a->mapResult["gtl"][0];
    EXPECT_EQ(pad.type, 0);
    EXPECT_EQ(pad.entitytype, "pad");
    // Positions are reported as text in inches with five decimals: 25.4 mm / 25.4 = 1.00000 and
    // 12.7 mm / 25.4 = 0.50000.
    EXPECT_EQ(pad.posx, "1.00000");
    EXPECT_EQ(pad.posy, "0.50000");
    ASSERT_EQ(a->mapResult["g1"].size(), 1u);
    EXPECT_EQ(a->mapResult["g1"][0].entitytype, "line");

    // The file is an object keyed by layer name, each key holding an array of entries. Positions
    // are stored as strings and type as an integer.
    Json::Value root;
    ASSERT_TRUE(JsonFromText(Slurp(b.file), root));
    ASSERT_TRUE(root.isMember("gtl"));
    EXPECT_EQ(root["gtl"][0]["posx"].asString(), "1.00000");
    EXPECT_EQ(root["gtl"][0]["type"].asInt(), 0);
    EXPECT_EQ(root["g1"][0]["entitytype"].asString(), "line");
    delete a;

    AloneBoard unwritable;
    // An empty result also returns -1, so the pad gives the run something to write before the path
    // is tried.
    unwritable.board.AddRoundPad(unwritable.top, {5, 5}, 0.5);
    unwritable.file = "/nonexistent-dir/out.json";
    AnalyzeAloneLineAndFlash* u = nullptr;
    EXPECT_EQ(unwritable.Run(u), -1);
    delete u;
}

TEST(AnalyzeAloneLineAndFlash, NothingFoundWritesNoFile) {
    AloneBoard b;
    b.board.AddRectRegion(b.top, BoundBox(5, 20, 5, 20));
    AnalyzeAloneLineAndFlash* a = nullptr;
    EXPECT_EQ(b.Run(a), -1);
    EXPECT_FALSE(fs::exists(b.file));
    delete a;
}

// The profile loop is fetched only by Run(true) and released in the destructor, whose body runs
// while board still exists. Call Run(true) once per fixture, since a second call would overwrite
// the pointer without releasing the first loop.
struct CutBoard {
    TestBoard board;
    ZrLayerref* l;
    ZrGeoLoop* profile = nullptr;
    CutBoard() {
        board.SetProfile(BoundBox(0, 20, 0, 20));
        l = board.AddLayer(L"gtl", LAYER_SIGNAL);
    }
    ~CutBoard() {
        if (profile) profile->Release();
    }
    // A clear slot from x0 to x1 at height y.
    void Slot(double x0, double x1, double y) { board.AddLine(l, {x0, y}, {x1, y}, 1.0)->SetPositive(false); }
    std::vector<ZrGeoShape*> Run(bool withProfile) {
        TestBoard::Refresh(l);
        if (withProfile) profile = board.step()->GetProfileGeoLoop();
        EntityCuted cut;
        // SetParam does the whole search. There is no separate start call, and vecCutShape is read
        // straight after it.
        cut.SetParam(l, withProfile ? profile : nullptr);
        return cut.vecCutShape;
    }
};

TEST(EntityCuted, ClearFeaturesAtTheCopperEdgeThatCrossTheProfile) {
    {
        CutBoard b;  // no clear features
        b.board.AddRectRegion(b.l, BoundBox(1, 19, 1, 19));
        EXPECT_TRUE(b.Run(true).empty());
    }
    {
        CutBoard b;  // a slot from outside the board into the copper
        ZrSurface* pour = b.board.AddRectRegion(b.l, BoundBox(1, 19, 1, 19));
        b.board.AddLine(b.l, {2, 15}, {10, 15}, 0.3);  // copper the slot misses
        // The slot runs from x = -3 to 5, crossing both the profile at x = 0 and the pour's edge
        // at x = 1. Being 1 mm wide at y = 10, it stays well below the track at y = 15, so only
        // the pour is reported.
        b.Slot(-3, 5, 10);
        const auto found = b.Run(true);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0]->GetSourceEntity(), pour);
    }
    {
        CutBoard b;  // the same slot with copper drawn on top of it
        // Drawing order decides: a clear feature cuts only copper drawn before it, so this slot
        // must come before the pour.
        b.Slot(-3, 5, 10);
        b.board.AddRectRegion(b.l, BoundBox(1, 19, 1, 19));
        EXPECT_TRUE(b.Run(true).empty());
    }
    {
        CutBoard b;  // wholly inside the copper extent
        b.board.AddRectRegion(b.l, BoundBox(1, 19, 1, 19));
        // From x = 5 to 8 the slot lies inside the pour's 1 to 19 and never reaches its edge.
        b.Slot(5, 8, 10);
        EXPECT_TRUE(b.Run(true).empty());
    }
    {
        CutBoard b;  // no profile
        b.board.AddRectRegion(b.l, BoundBox(1, 19, 1, 19));
        b.Slot(-3, 5, 10);
        EXPECT_TRUE(b.Run(false).empty());
    }
}

struct EtchBoard {
    TestBoard board;
    ZrLayerref* ref;
    ZrLayerref* comp;
    EtchBoard() {
        ref = board.AddLayer(L"gtl", LAYER_SIGNAL);
        comp = board.AddLayer(L"gtl_comp", LAYER_SIGNAL);
    }
    // Marks a reference track as standing alone. Without this attribute a track is not checked at
    // all, as the "track not alone" case shows.
    static void Alone(ZrEntity* e) {
        Attribute* a = Attribute::Create();
        a->SetValue("bool_aloneWire", _variant_t::FromInt(1));
        e->SetObjectAttribute(a);
    }
    // The layers, skipped nets and range are set before StartAnalyze. The checker is returned by
    // value, so its counts and deviations can be read after Run ends.
    CheckEtchCompensation Run(double min = 0.05, double max = 0.08, std::vector<int> skip = {}) {
        TestBoard::Refresh(ref);
        TestBoard::Refresh(comp);
        CheckEtchCompensation c;
        c.pRefLayer = ref;
        c.pCompLayer = comp;
        c.vecSkipNet = skip;
        c.SetCompensation(min, max);
        c.StartAnalyze();
        return c;
    }
};

TEST(CheckEtchCompensation, PadsAndTracksAgainstTheRange) {
    struct Case {
        const char* name;
        bool track;
        double before, after;
        double moved;
        bool alone;
        int checked, matched;
        const char* deviation;
    };
    // Growth is after minus before, and deviations are keyed in mil: 0.52 - 0.50 = 0.02 mm gives
    // 0.787mil, 0.32 - 0.20 = 0.12 mm gives 4.724mil. The same 0.12 passes on a pad, as the 0.08
    // maximum binds only tracks. A counterpart just 0.001 mm away is not paired, so nothing is
    // checked.
    const Case cases[] = {
        {"pad at the minimum", false, 0.50, 0.55, 0, true, 1, 1, nullptr},
        {"pad below the minimum", false, 0.50, 0.52, 0, true, 1, 0, "0.787mil"},
        {"pad has no maximum", false, 0.20, 0.32, 0, true, 1, 1, nullptr},
        {"track above the maximum", true, 0.20, 0.32, 0, true, 1, 0, "4.724mil"},
        {"track in range", true, 0.20, 0.26, 0, true, 1, 1, nullptr},
        {"track not alone", true, 0.20, 0.26, 0, false, 0, 0, nullptr},
        {"counterpart moved", false, 0.50, 0.55, 0.001, true, 0, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EtchBoard b;
        if (c.track) {
            ZrSeg* s = b.board.AddLine(b.ref, {1, 1}, {5, 1}, c.before);
            if (c.alone) EtchBoard::Alone(s);
            b.board.AddLine(b.comp, {1 + c.moved, 1}, {5 + c.moved, 1}, c.after);
        } else {
            b.board.AddRoundPad(b.ref, {1, 1}, c.before);
            b.board.AddRoundPad(b.comp, {1 + c.moved, 1}, c.after);
        }
        const CheckEtchCompensation r = b.Run();
        EXPECT_EQ(r.nChecked, c.checked);
        EXPECT_EQ(r.nMatched, c.matched);
        if (c.deviation) {
            ASSERT_EQ(r.mapDeviation.size(), 1u);
            EXPECT_EQ(r.mapDeviation.begin()->first, c.deviation);
            EXPECT_EQ(r.mapDeviation.begin()->second, 1);
        } else {
            EXPECT_TRUE(r.mapDeviation.empty());
        }
    }
}

TEST(CheckEtchCompensation, RatioAndSkippedNets) {
    struct Case {
        int pads, compensated;
        double ratio;
    };
    // The ratio is matched over checked, 6 / 12 = 0.5 and 3 / 10 = 0.3, but five pads with no
    // match still give 1.0. Small counts are thus not judged by the fraction, while no pads at all
    // give 0.0.
    for (const Case& c : {Case{5, 0, 1.0}, Case{12, 6, 0.5}, Case{0, 0, 0.0}, Case{10, 3, 0.3}}) {
        SCOPED_TRACE(c.pads);
        EtchBoard b;
        for (int i = 0; i < c.pads; ++i) {
            b.board.AddRoundPad(b.ref, {2.0 * i, 0}, 0.5);
            b.board.AddRoundPad(b.comp, {2.0 * i, 0}, i < c.compensated ? 0.56 : 0.5);
        }
        const CheckEtchCompensation r = b.Run();
        EXPECT_EQ(r.nChecked, c.pads);
        EXPECT_DOUBLE_EQ(r.dRatio, c.ratio);
    }
    EtchBoard b;
    b.board.AddRoundPad(b.ref, {0, 0}, 0.5);
    b.board.AddRoundPad(b.ref, {5, 0}, 0.5);
    b.board.AddRoundPad(b.comp, {0, 0}, 0.5);
    b.board.AddRoundPad(b.comp, {5, 0}, 0.5);
    // Skipping net 1 leaves one of the two pads. It did not grow, so it is counted under
    // "0.000mil".
    const CheckEtchCompensation skipped = b.Run(0.05, 0.08, {1});
    EXPECT_EQ(skipped.nChecked, 1);
    EXPECT_EQ(skipped.mapDeviation.at("0.000mil"), 1);
}

TEST(CheckEtchCompensation, ObroundPadsAndPadsInSurfaces) {
    EtchBoard b;
    // Each layer gets its own symbol, with an index one above the layer's current maximum so that
    // it cannot clash with an existing one.
    auto obround = [&](ZrLayerref* l, double h) {
        ZrSymbolObRound* s = ZrSymbolObRound::Create();
        s->SetWidth(1.0);
        s->SetHeight(h);
        s->SetSymbolIndex(l->GetMaxSymbolIndex() + 1);
        l->AppendSymbol(s);
        return s;
    };
    b.board.AddPad(b.ref, {1, 1}, obround(b.ref, 0.6));
    // Only the height grows, by 0.66 - 0.60 = 0.06, while the width stays 1.0. That is enough for
    // a match.
    b.board.AddPad(b.comp, {1, 1}, obround(b.comp, 0.66));
    b.board.AddRectRegion(b.ref, BoundBox(5, 10, 5, 10));
    // This pad lies inside the pour and did not grow. Without the skip flag it would raise
    // nChecked to 2 and remain unmatched.
    b.board.AddRoundPad(b.ref, {7, 7}, 0.5);
    b.board.AddRoundPad(b.comp, {7, 7}, 0.5);
    TestBoard::Refresh(b.ref);
    TestBoard::Refresh(b.comp);
    CheckEtchCompensation c;
    c.pRefLayer = b.ref;
    c.pCompLayer = b.comp;
    c.bSkipPadInSurface = true;
    c.SetCompensation(0.05, 0.08);
    c.StartAnalyze();
    EXPECT_EQ(c.nChecked, 1);
    EXPECT_EQ(c.nMatched, 1);
    // With no layers set, StartAnalyze must return with nothing checked.
    CheckEtchCompensation none;
    none.StartAnalyze();
    EXPECT_EQ(none.nChecked, 0);
}

}  // namespace
