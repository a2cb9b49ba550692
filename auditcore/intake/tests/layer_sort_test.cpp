/*
 * Checks the order in which LayerAutoSort leaves the layers of a job. The tests add layers to a
 * TestBoard, call StartSort through the Sort helper, or SortLayer and SortByNameOrder directly,
 * and read the resulting names back with Order. The job has to be set in pJob before these calls.
 * The comparison behind the inner layers, InnerNumberGreater, is also tested on its own.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "auditcore/intake/LayerAutoSort.h"
#include "auditcore/testsupport/TestBoard.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"

namespace {

std::vector<std::wstring> Order(ZrJob* job) {
    std::vector<std::wstring> names;
    for (ZrLayer* layer : job->GetLayers()) names.push_back(layer->GetName());
    return names;
}

void Sort(TestBoard& b) {
    LayerAutoSort sort;
    sort.pJob = b.job();
    sort.StartSort();
}

// The expected order runs through the board from the top silk inwards to the copper and out again
// to the bottom silk, with drill and outline after it.
TEST(LayerAutoSortTest, TopAndBottomOnly) {
    TestBoard b;
    b.AddLayer(L"Outline", LAYER_ROUT);
    b.AddDrill(L"Drl");
    b.AddLayer(L"Bot Silk", LAYER_SILK_SCREEN);
    b.AddLayer(L"Top Layer", LAYER_SIGNAL);
    b.AddLayer(L"Bot Solder", LAYER_SOLDER_MASK);
    b.AddLayer(L"Top Silk", LAYER_SILK_SCREEN);
    b.AddLayer(L"Bot Layer", LAYER_SIGNAL);
    b.AddLayer(L"Top Solder", LAYER_SOLDER_MASK);
    Sort(b);
    EXPECT_EQ(Order(b.job()), (std::vector<std::wstring>{L"Top Silk", L"Top Solder", L"Top Layer", L"Bot Layer",
                                                          L"Bot Solder", L"Bot Silk", L"Drl", L"Outline"}));
}

// Covers the remaining kinds of layer together. The mill, misc and other pairs come out in the
// reverse of the order they were added. The stray mask, GPT and the stray silk are not moved and
// keep their own order at the end.
TEST(LayerAutoSortTest, FullBoardOrder) {
    TestBoard b;
    b.AddLayer(L"stray mask", LAYER_SOLDER_MASK);  // no slot: stays behind
    b.AddLayer(L"other1", LAYER_MIXED);
    b.AddLayer(L"misc1", LAYER_OTHER);
    b.AddLayer(L"GPT", LAYER_OTHER);  // a slot that is not moved
    b.AddLayer(L"other2", LAYER_OTHER2);
    b.AddLayer(L"misc2", LAYER_OTHER);
    b.AddLayer(L"maskx", LAYER_MASK);
    b.AddLayer(L"gbp", LAYER_SOLDER_PASTE);
    b.AddLayer(L"gtp", LAYER_SOLDER_PASTE);
    // The names give the areas: 10 by 10 is 100 and 20 by 20 is 400. The larger one is expected
    // first, behind gko.
    ZrLayerref* small = b.AddLayer(L"rout100", LAYER_ROUT);
    b.AddRectRegion(small, BoundBox(0, 10, 0, 10));
    ZrLayerref* large = b.AddLayer(L"rout400", LAYER_ROUT);
    b.AddRectRegion(large, BoundBox(0, 20, 0, 20));
    b.AddLayer(L"gko", LAYER_ROUT);
    b.AddLayer(L"mill1", LAYER_ROUTING);
    b.AddLayer(L"mill2", LAYER_ROUTING);
    b.AddDrill(L"A");
    b.AddDrill(L"B", 1, 2);
    b.AddLayer(L"Inner10", LAYER_SIGNAL);
    b.AddLayer(L"Inner2", LAYER_SIGNAL);
    b.AddLayer(L"Plane", LAYER_SIGNAL);
    b.AddLayer(L"Inner3", LAYER_SIGNAL);
    b.AddLayer(L"Ground", LAYER_SIGNAL);
    b.AddLayer(L"gbl", LAYER_SIGNAL);
    b.AddLayer(L"gtl", LAYER_SIGNAL);
    b.AddLayer(L"stray silk", LAYER_SILK_SCREEN);
    Sort(b);
    EXPECT_EQ(Order(b.job()),
              (std::vector<std::wstring>{L"gtl", L"Ground", L"Plane", L"Inner2", L"Inner3", L"Inner10", L"gbl", L"B",
                                         L"A", L"mill2", L"mill1", L"gko", L"rout400", L"rout100", L"gtp", L"gbp",
                                         L"maskx", L"misc2", L"misc1", L"other2", L"other1", L"stray mask", L"GPT",
                                         L"stray silk"}));

    // Sorting a sorted list changes nothing.
    const std::vector<std::wstring> once = Order(b.job());
    // The pairs that came out reversed must not turn back: mill2 stays before mill1.
    Sort(b);
    EXPECT_EQ(Order(b.job()), once);
}

// Numbers are compared by value, so Inner10 is greater than Inner2. A name without a number ranks
// below Inner1. Where the numbers are equal or absent, the later name is greater, as with L3 over
// Inner3. Identical names give false, as a strict ordering requires, and a number too long for an
// integer still counts as large.
TEST(LayerAutoSortTest, InnerNumbers) {
    TestBoard b;
    struct Case {
        const wchar_t* a;
        const wchar_t* b;
        bool greater;
    };
    const Case cases[] = {
        {L"Inner10", L"Inner2", true}, {L"Inner2", L"Inner10", false}, {L"L3", L"Inner3", true},
        {L"Inner3", L"L3", false},     {L"Plane", L"Inner1", false},   {L"Plane", L"Ground", true},
        {L"X", L"X", false},           {L"In99999999999999999999999", L"In5", true},
    };
    for (const Case& c : cases) {
        ZrLayerref* ra = b.AddLayer(c.a, LAYER_SIGNAL);
        ZrLayerref* rb = b.AddLayer(c.b, LAYER_SIGNAL);
        EXPECT_EQ(InnerNumberGreater(ra, rb), c.greater) << c.a << " " << c.b;
    }
}

TEST(LayerAutoSortTest, SortLayerMovesToFront) {
    TestBoard b;
    b.AddLayer(L"a", LAYER_SIGNAL);
    ZrLayerref* second = b.AddLayer(L"b", LAYER_SIGNAL);
    LayerAutoSort sort;
    sort.pJob = b.job();
    sort.SortLayer(second);
    // A null layer is ignored and leaves the list as it was.
    sort.SortLayer(nullptr);
    EXPECT_EQ(Order(b.job()), (std::vector<std::wstring>{L"b", L"a"}));
    EXPECT_EQ(b.job()->GetLayers().size(), 2u);
}

// Import order comes back with the old names, each layer linked once even
// when two steps refer to it.
TEST(LayerAutoSortTest, ByNameOrderRestoresImport) {
    TestBoard b;
    ZrLayerref* first = b.AddLayer(L"Top Layer", LAYER_SIGNAL);
    first->GetLayer()->SetOldName(L"board.gtl");
    ZrLayerref* second = b.AddLayer(L"Drl", LAYER_DRILL);
    second->GetLayer()->SetOldName(L"board.drl");
    ZrLayer* loose = ZrLayer::Create();  // in the job, in no step
    loose->SetName(L"loose");
    b.job()->AppendLayer(loose);

    ZrStep* panel = ZrStep::Create();
    panel->SetStepName(L"panel");
    panel->SetWork(false);
    b.job()->AppendStep(panel);
    // The panel refers to the same layers in the opposite order, so the expected result can only
    // follow the order of the board's own step.
    for (ZrLayerref* ref : {second, first}) {
        ZrLayerref* copy = ZrLayerref::Create();
        copy->SetLayer(ref->GetLayer());
        panel->AppendLayerref(copy);
    }
    Sort(b);
    LayerAutoSort sort;
    sort.pJob = b.job();
    // Puts the drill layer in front, so that the import order really is disturbed before it is
    // restored.
    sort.SortLayer(second);
    sort.SortByNameOrder();

    EXPECT_EQ(Order(b.job()), (std::vector<std::wstring>{L"board.gtl", L"board.drl", L"loose"}));
    // Going back to the import order also drops the classification: type and attribute return to
    // LAYER_OTHER2 and LAYER_ATTR_MISC.
    for (ZrLayerref* ref : {first, second}) {
        EXPECT_EQ(ref->GetLayer()->GetLayerType(), LAYER_OTHER2);
        EXPECT_EQ(ref->GetLayer()->GetLayerAttr(), LAYER_ATTR_MISC);
    }
}

}  // namespace
