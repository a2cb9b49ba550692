/*
 * Checks how LayerAnalyze sorts the layers of a step into named slots and lists, through its two
 * entry points StartAnalyze and StartAnalyzeGc. The board tests build their layers in a TestBoard,
 * hand the step over in pStep, run the analysis and compare the slots and lists by pointer. The
 * step has to be set first, because StartAnalyze without one leaves the results empty. The list
 * comparisons also fix the order, which is the one in which the layers were added. The last test
 * needs no board and covers the name comparison alone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "auditcore/intake/LayerAnalyze.h"
#include "auditcore/testsupport/TestBoard.h"
#include "boardkit/model/ZrLayerref.h"

namespace {

using Refs = std::vector<ZrLayerref*>;

// Every slot and list of the classification, for "in nothing" checks.
int Appearances(const LayerAnalyze& a, ZrLayerref* ref) {
    int n = 0;
    // Each comparison adds 0 or 1. Pass a real layer: empty slots hold null, so a null ref would
    // be counted once for each of them.
    for (ZrLayerref* slot : {a.pTopSilk, a.pTopMask, a.pTopSignal, a.pBotSignal, a.pBotMask, a.pBotSilk, a.pMainDrill,
                             a.pOutline, a.pTopPaste, a.pBotPaste, a.pMaskLayer, a.pGpt, a.pGpb})
        n += slot == ref;
    for (const Refs* list : {&a.vecInnerSignal, &a.vecDrill, &a.vecRouting, &a.vecOutline, &a.vecMisc, &a.vecOther})
        for (ZrLayerref* r : *list) n += r == ref;
    return n;
}

// The type is looked at first and the name then picks the side: "top solder" as LAYER_SOLDER_MASK
// fills pTopMask, while "mask1" of the same type matches no side and is dropped. Short names such
// as GBS and long ones such as "Bot Silk" both count, in either case.
TEST(LayerAnalyzeTest, ByTypeAndName) {
    TestBoard b;
    ZrLayerref* gtl = b.AddLayer(L"GTL", LAYER_SIGNAL);
    ZrLayerref* top = b.AddLayer(L"Top Layer", LAYER_SIGNAL);
    ZrLayerref* inner2 = b.AddLayer(L"Inner2", LAYER_SIGNAL);
    ZrLayerref* gbl = b.AddLayer(L"gbl", LAYER_SIGNAL);
    ZrLayerref* inner1 = b.AddLayer(L"Inner1", LAYER_SIGNAL);
    ZrLayerref* topMask = b.AddLayer(L"top solder", LAYER_SOLDER_MASK);
    ZrLayerref* botMask = b.AddLayer(L"GBS", LAYER_SOLDER_MASK);
    ZrLayerref* mask1 = b.AddLayer(L"mask1", LAYER_SOLDER_MASK);
    ZrLayerref* topSilk = b.AddLayer(L"gto", LAYER_SILK_SCREEN);
    ZrLayerref* botSilk = b.AddLayer(L"Bot Silk", LAYER_SILK_SCREEN);
    ZrLayerref* silkX = b.AddLayer(L"silk", LAYER_SILK_SCREEN);
    ZrLayerref* routing = b.AddLayer(L"mill", LAYER_ROUTING);
    ZrLayerref* outline = b.AddLayer(L"GKO", LAYER_ROUT);
    // Unlike a mask, silk or paste layer without a matching name, a LAYER_ROUT layer without one
    // is kept, in vecOutline.
    ZrLayerref* rout2 = b.AddLayer(L"rout2", LAYER_ROUT);
    ZrLayerref* topPaste = b.AddLayer(L"gtp", LAYER_SOLDER_PASTE);
    ZrLayerref* botPaste = b.AddLayer(L"Bot Paste", LAYER_SOLDER_PASTE);
    ZrLayerref* paste3 = b.AddLayer(L"paste", LAYER_SOLDER_PASTE);
    ZrLayerref* mask = b.AddLayer(L"anything", LAYER_MASK);
    ZrLayerref* gpt = b.AddLayer(L"gpt", LAYER_OTHER);
    ZrLayerref* gpb = b.AddLayer(L"GPB", LAYER_OTHER);
    ZrLayerref* misc = b.AddLayer(L"notes", LAYER_OTHER);
    ZrLayerref* mixed = b.AddLayer(L"mixed", LAYER_MIXED);
    ZrLayerref* raw = b.AddLayer(L"raw", LAYER_OTHER2);
    ZrLayerref* twelve = b.AddLayer(L"twelve", static_cast<LayerType>(12));

    LayerAnalyze a;
    a.pStep = b.step();
    a.StartAnalyze();

    struct Slot {
        ZrLayerref* actual;
        ZrLayerref* expected;
        const char* what;
    };
    const Slot slots[] = {
        {a.pTopSignal, top, "top signal: the later layer wins"},
        {a.pBotSignal, gbl, "bottom signal"},
        {a.pTopMask, topMask, "top mask"},
        {a.pBotMask, botMask, "bottom mask"},
        {a.pTopSilk, topSilk, "top silk"},
        {a.pBotSilk, botSilk, "bottom silk"},
        {a.pOutline, outline, "outline"},
        {a.pTopPaste, topPaste, "top paste"},
        {a.pBotPaste, botPaste, "bottom paste"},
        {a.pMaskLayer, mask, "mask"},
        {a.pGpt, gpt, "gpt"},
        {a.pGpb, gpb, "gpb"},
        {a.pMainDrill, nullptr, "no drill"},
    };
    for (const Slot& s : slots) EXPECT_EQ(s.actual, s.expected) << s.what;
    // Inner layers are not sorted by number here: Inner2 was added before Inner1 and stays in
    // front.
    EXPECT_EQ(a.vecInnerSignal, (Refs{inner2, inner1}));
    EXPECT_EQ(a.vecRouting, Refs{routing});
    EXPECT_EQ(a.vecOutline, Refs{rout2});
    EXPECT_EQ(a.vecMisc, Refs{misc});
    EXPECT_EQ(a.vecOther, (Refs{mixed, raw, twelve}));
    EXPECT_TRUE(a.vecDrill.empty());
    for (ZrLayerref* left : {gtl, mask1, silkX, paste3}) EXPECT_EQ(Appearances(a, left), 0);

    // A second run starts afresh: nothing doubles.
    a.StartAnalyze();
    // If the lists were not cleared, the two inner layers would now be four.
    EXPECT_EQ(a.vecInnerSignal.size(), 2u);
    EXPECT_EQ(a.vecOther.size(), 3u);
    EXPECT_EQ(Appearances(a, inner2), 1);

    // Without a step a run clears everything.
    a.pStep = nullptr;
    a.StartAnalyze();
    EXPECT_EQ(a.pTopSignal, nullptr);
    EXPECT_TRUE(a.vecOther.empty());
}

// The main drill is the one with the most holes among those with a span start of -1, and it needs
// at least one hole. Only a higher count replaces the current choice: with 120, 121 and 121 holes
// index 1 is kept. With 100 holes at -1 against 500 at span start 1, the 100 win, because the span
// rules the other drill out.
TEST(LayerAnalyzeTest, MainDrill) {
    struct Drill {
        int holes;
        int spanStart;
    };
    struct Case {
        std::vector<Drill> drills;
        int mainIndex;  // -1: none
        const char* what;
    };
    const Case cases[] = {
        {{{120, -1}, {120, -1}}, 0, "a tie keeps the first"},
        {{{120, -1}, {121, -1}}, 1, "more holes win"},
        {{{100, -1}, {500, 1}}, 0, "a blind drill is never main"},
        {{{0, -1}}, -1, "an empty drill is never main"},
        {{{5, 2}, {0, -1}}, -1, "only spans and empties"},
        {{{5, 2}, {3, -1}, {9, 1}}, 1, "the one through drill among spans"},
        {{{4, -1}, {3, -1}}, 0, "the first is longer"},
        {{{120, -1}, {121, -1}, {121, -1}}, 1, "the first of two longest"},
        {{{3, -1}, {0, -1}, {7, -1}, {6, -1}}, 2, "the longest of four, one longer by one"},
        {{{0, -1}, {0, -1}}, -1, "two empties"},
    };
    for (const Case& c : cases) {
        TestBoard b;
        Refs drills;
        for (const Drill& d : c.drills) {
            // The same value serves as start and end of the span, and the running index keeps the
            // names apart.
            ZrLayerref* ref = b.AddDrill(L"drill" + std::to_wstring(drills.size()), d.spanStart, d.spanStart);
            for (int i = 0; i < d.holes; ++i) b.AddHole(ref, AcGePoint2d(i, 0), 0.3);
            drills.push_back(ref);
        }
        LayerAnalyze a;
        a.pStep = b.step();
        a.StartAnalyze();
        // Empty drills and those with a span still belong in vecDrill, although they can never be
        // main.
        EXPECT_EQ(a.vecDrill, drills) << c.what;
        EXPECT_EQ(a.pMainDrill, c.mainIndex < 0 ? nullptr : drills[c.mainIndex]) << c.what;
    }
}

// StartAnalyzeGc lets a short name outrank the type: TO is a LAYER_OTHER layer, yet with
// LAYER_ATTR_BOARD it becomes the top silk. With a misc attribute the name gtl does not give the
// top signal, so one such layer ends in vecMisc and the other, being a signal layer, among the
// inner ones.
TEST(LayerAnalyzeTest, ShortNamesOfTheOrderFlow) {
    TestBoard b;
    ZrLayerref* to = b.AddLayer(L"TO", LAYER_OTHER, LAYER_ATTR_BOARD);
    ZrLayerref* gts = b.AddLayer(L"gts", LAYER_OTHER, LAYER_ATTR_BOARD);
    ZrLayerref* tl = b.AddLayer(L"tl", LAYER_SIGNAL);
    ZrLayerref* miscGtl = b.AddLayer(L"gtl", LAYER_OTHER);  // misc: falls through
    ZrLayerref* gbl = b.AddLayer(L"gbl", LAYER_SIGNAL);
    ZrLayerref* bs = b.AddLayer(L"bs", LAYER_SOLDER_MASK);
    ZrLayerref* gbo = b.AddLayer(L"gbo", LAYER_SILK_SCREEN);
    ZrLayerref* drl1 = b.AddDrill(L"drl");
    ZrLayerref* drl2 = b.AddDrill(L"drl2");
    // Both "drl" and "DRL" match, and the later one becomes main. This test adds no holes, so the
    // hole count cannot be what decides.
    ZrLayerref* drlLast = b.AddDrill(L"DRL");
    ZrLayerref* gko = b.AddLayer(L"gko", LAYER_OTHER);  // misc, still the outline
    ZrLayerref* gdd = b.AddLayer(L"gdd+1", LAYER_OTHER);
    ZrLayerref* inner = b.AddLayer(L"l3", LAYER_SIGNAL);
    ZrLayerref* miscSignal = b.AddLayer(L"gtl", LAYER_SIGNAL, LAYER_ATTR_MISC);
    ZrLayerref* twelve = b.AddLayer(L"x", static_cast<LayerType>(12));
    ZrLayerref* paste = b.AddLayer(L"Top Paste", LAYER_SOLDER_PASTE);

    LayerAnalyze a;
    a.pStep = b.step();
    for (int run = 0; run < 2; ++run) {
        a.StartAnalyzeGc();
        EXPECT_EQ(a.pTopSilk, to);
        EXPECT_EQ(a.pTopMask, gts);
        EXPECT_EQ(a.pTopSignal, tl);
        EXPECT_EQ(a.pBotSignal, gbl);
        EXPECT_EQ(a.pBotMask, bs);
        EXPECT_EQ(a.pBotSilk, gbo);
        EXPECT_EQ(a.pMainDrill, drlLast);
        EXPECT_EQ(a.vecDrill, (Refs{drl1, drl2, drlLast}));
        EXPECT_EQ(a.pOutline, gko);
        EXPECT_EQ(a.pMaskLayer, gdd);
        EXPECT_EQ(a.vecInnerSignal, (Refs{inner, miscSignal}));
        // The layer of type 12 lands in vecMisc here, whereas StartAnalyze puts it in vecOther.
        EXPECT_EQ(a.vecMisc, (Refs{miscGtl, twelve, paste}));
        for (ZrLayerref* slot : {a.pTopPaste, a.pBotPaste, a.pGpt, a.pGpb}) EXPECT_EQ(slot, nullptr);
        EXPECT_TRUE(a.vecRouting.empty() && a.vecOutline.empty() && a.vecOther.empty());
    }
}

// Names must have the same length, so one that merely begins with the other fails in both
// directions. The umlaut matches because both sides hold the same character, not because it is
// folded.
TEST(LayerAnalyzeTest, NamesFoldAsciiOnly) {
    EXPECT_TRUE(LayerNameEquals(L"TOP LAYER", L"Top Layer"));
    EXPECT_FALSE(LayerNameEquals(L"Top Layer2", L"Top Layer"));
    EXPECT_FALSE(LayerNameEquals(L"Top", L"Top Layer"));
    EXPECT_TRUE(LayerNameEquals(L"", L""));
    EXPECT_TRUE(LayerNameEquals(L"G\u00c4L", L"g\u00c4l"));
    EXPECT_FALSE(LayerNameEquals(L"\u0130", L"i"));  // no Turkish folding
}

}  // namespace
