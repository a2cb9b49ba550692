// The job model without drawing: layers and the standard names, jobs with
// their steps, layers and user symbols, the show/work/snap rules of a step,
// profiles, repeat boxes and the netlist entry points.

#include <gtest/gtest.h>

#include <type_traits>
#include <vector>

#include "boardkit/camio/DrrFileParse.h"
#include "boardkit/camio/ExtrepParse.h"
#include "boardkit/camio/FileFormat.h"
#include "boardkit/camio/IPCParseDevice.h"
#include "boardkit/model/ZrColor.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/shapes/ZrGeo.h"
#include "boardkit/shapes/ZrGeoLoop.h"
#include "boardkit/shapes/ZrGeoSeg.h"
#include "boardkit/shapes/ZrGeoSurface.h"
#include "geometry/ZrTolerance.h"

namespace {

// Counts live instances, to show what is released and how often.
int g_liveLayers = 0;
int g_liveReaders = 0;

// Counts itself in the constructor and out again in the destructor, so g_liveLayers shows which
// code path really destroyed a layer. The constructor is private, which keeps these objects on the
// heap and reached through Make. The counter is global and other tests make such layers too, so a
// test that reads it sets it to 0 first.
class CountedLayer : public ZrLayer {
public:
    static CountedLayer* Make(const wchar_t* name) {
        CountedLayer* l = new CountedLayer();
        l->SetName(name);
        return l;
    }
    ~CountedLayer() override { --g_liveLayers; }

private:
    CountedLayer() { ++g_liveLayers; }
};

// Both reader types share g_liveReaders, so a step holding one of each counts as 2.
class CountedExtrep : public ExtrepParse {
public:
    CountedExtrep() { ++g_liveReaders; }
    ~CountedExtrep() override { --g_liveReaders; }
};

class CountedDrr : public DrrFileParse {
public:
    CountedDrr() { ++g_liveReaders; }
    ~CountedDrr() override { --g_liveReaders; }
};

// A layer in step of a new layer, hidden, as importers hand them over.
ZrLayerref* HiddenLayerref(ZrLayer* layer) {
    ZrLayerref* l = ZrLayerref::Create();
    // Starts hidden, so that a later SetShowLayerref(l, true) is a real change that hands out a
    // colour and, for the first shown layer, the work and snap flags.
    l->SetShow(false);
    l->SetLayer(layer);
    return l;
}

// A job with one step and the named layers, each with a hidden layer in step.
struct JobFixture {
    // The layer goes to the job and its layer in step to the step, so both lists keep the order of
    // the names. The tests rely on that order for colours and for the wrap-around of work and
    // snap.
    explicit JobFixture(std::initializer_list<const wchar_t*> names) {
        job = ZrJob::Create();
        step = ZrStep::Create();
        step->SetStepName(L"pcb");
        job->AppendStep(step);
        for (const wchar_t* n : names) {
            ZrLayer* layer = CountedLayer::Make(n);
            job->AppendLayer(layer);
            ZrLayerref* l = HiddenLayerref(layer);
            step->AppendLayerref(l);
            // Borrowed pointers for the tests; the step owns the objects. An entry dangles once
            // its layer is deleted through the job or the step.
            refs.push_back(l);
        }
    }
    // Releasing the job is the whole clean-up, because the job takes its steps and layers with it.
    // A test must not release anything it has appended.
    ~JobFixture() { job->Release(); }

    ZrJob* job;
    ZrStep* step;
    std::vector<ZrLayerref*> refs;
};

// Appends four separate segments, counter-clockwise when x0 < x1 and y0 < y1. The modulo closes
// the ring: for i = 3 the segment runs from (x0, y1) back to p[0]. The step takes over the new
// segments.
void AddSquareProfile(ZrStep* step, double x0, double y0, double x1, double y1) {
    const AcGePoint2d p[4] = {AcGePoint2d(x0, y0), AcGePoint2d(x1, y0), AcGePoint2d(x1, y1), AcGePoint2d(x0, y1)};
    for (int i = 0; i < 4; ++i) step->AppendToProfile(new ZrGeoSeg(p[i], p[(i + 1) % 4]));
}

// The order is both x limits, then both y limits, unlike AddSquareProfile, which takes two
// corners.
void ExpectBox(const BoundBox& b, double minx, double maxx, double miny, double maxy) {
    EXPECT_NEAR(b.minx, minx, 1e-9);
    EXPECT_NEAR(b.maxx, maxx, 1e-9);
    EXPECT_NEAR(b.miny, miny, 1e-9);
    EXPECT_NEAR(b.maxy, maxy, 1e-9);
}

}  // namespace

// ------------------------------------------------------------------ layers

TEST(ZrLayerTest, DefaultsAndDerivedAttribute) {
    ZrLayer* layer = ZrLayer::Create();
    EXPECT_EQ(layer->GetLayerType(), 9);
    EXPECT_EQ(layer->GetLayerAttr(), LAYER_ATTR_MISC);
    EXPECT_EQ(layer->GetColor(), 0xFFFFFFu);
    EXPECT_FALSE(layer->IsNegtive());
    EXPECT_EQ(layer->GetStartPos(), -1);
    EXPECT_EQ(layer->GetEndPos(), -1);
    EXPECT_FALSE(layer->isAppendFile());
    EXPECT_STREQ(layer->GetName(), L"");
    EXPECT_STREQ(layer->GetOldName(), L"");

    const struct {
        int type;
        LayerAttr attr;
    } cases[] = {{0, LAYER_ATTR_BOARD}, {1, LAYER_ATTR_BOARD}, {3, LAYER_ATTR_BOARD}, {7, LAYER_ATTR_BOARD},
                 {8, LAYER_ATTR_MISC},  {9, LAYER_ATTR_MISC},  {10, LAYER_ATTR_MISC}};
    for (const auto& c : cases) {
        // Sets the opposite of the expected attribute first, so the check passes only if
        // SetLayerType rewrites it and not because the value was already right.
        layer->SetLayerAttr(c.attr == LAYER_ATTR_BOARD ? LAYER_ATTR_MISC : LAYER_ATTR_BOARD);
        layer->SetLayerType(static_cast<LayerType>(c.type));
        EXPECT_EQ(layer->GetLayerAttr(), c.attr) << c.type;
    }
    layer->SetLayerAttr(LAYER_ATTR_MISC);  // a later attribute overrides the derived one
    EXPECT_EQ(layer->GetLayerAttr(), LAYER_ATTR_MISC);

    // A real name comes first, so that the null after it is seen to clear the name and not just to
    // leave it empty.
    layer->SetName(L"top");
    layer->SetName(nullptr);
    layer->SetOldName(nullptr);
    EXPECT_STREQ(layer->GetName(), L"");
    EXPECT_STREQ(layer->GetOldName(), L"");
    layer->Release();
}

TEST(ZrLayerTest, StandardNamesAreSharedByEveryJob) {
    EXPECT_EQ(ZrLayer::GetLayerStandard(STD_TOP_LAYER), L"Top Layer");
    EXPECT_EQ(ZrLayer::GetLayerStandard(STD_INNER_PREFIX_N), L"Inner");
    EXPECT_EQ(ZrLayer::GetLayerStandard(static_cast<EnumStandardLayer>(14)), L"Drl");
    EXPECT_EQ(ZrLayer::GetLayerStandard(STD_DRL_DRAW), L"Drl Draw");
    // Ids outside the table, above or below it, read as an empty name, and writing to one further
    // down is ignored.
    EXPECT_EQ(ZrLayer::GetLayerStandard(static_cast<EnumStandardLayer>(19)), L"");
    EXPECT_EQ(ZrLayer::GetLayerStandard(static_cast<EnumStandardLayer>(-1)), L"");

    ZrJob* a = ZrJob::Create();
    ZrLayer::SetLayerStandard(STD_DRL, L"Drill");
    ZrLayer::SetLayerStandard(static_cast<EnumStandardLayer>(19), L"ignored");
    // Created after the change, to show that making a job does not put the standard names back.
    ZrJob* b = ZrJob::Create();
    EXPECT_EQ(ZrLayer::GetLayerStandard(STD_DRL), L"Drill");
    EXPECT_EQ(ZrLayer::GetLayerStandard(static_cast<EnumStandardLayer>(19)), L"");
    // The names are static and outlive this test, so the changed one is put back for whatever runs
    // next in the process.
    ZrLayer::SetLayerStandard(STD_DRL, L"Drl");
    a->Release();
    b->Release();
}

// -------------------------------------------------------------------- jobs

TEST(ZrJobTest, ConstructionSetsTolerancesAndResetsThePalette) {
    // Values unlike the expected ones, so the checks below prove that creating a job writes the
    // global tolerances.
    ZrGeoLib::g_tol.SetEqualPoint(1e-8);
    ZrGeoLib::g_tol.SetEqualVector(1e-7);
    ZrJob* first = ZrJob::Create();
    EXPECT_DOUBLE_EQ(ZrGeoLib::g_tol.EqualPoint(), 2.54e-4);
    EXPECT_DOUBLE_EQ(ZrGeoLib::g_tol.EqualVector(), 1e-5);

    // The first job takes the first colour; a second job resets the counts,
    // so the same colour comes first again.
    const std::uint32_t c1 = ZrColor::GetFreeColor();
    ZrGeoLib::g_tol.SetEqualPoint(1e-8);
    ZrJob* second = ZrJob::Create();
    EXPECT_DOUBLE_EQ(ZrGeoLib::g_tol.EqualPoint(), 2.54e-4);
    EXPECT_EQ(ZrColor::GetFreeColor(), c1);
    EXPECT_EQ(ZrColor::GetBaseColorCount(), 16);
    first->Release();
    second->Release();
}

TEST(ZrJobTest, StepsWorkFlagAndNames) {
    ZrJob* job = ZrJob::Create();
    ZrStep* a = ZrStep::Create();
    ZrStep* b = ZrStep::Create();
    a->SetStepName(L"Top");
    b->SetStepName(L"panel");
    // A step starts out as work step even before it belongs to a job. Each newly appended step
    // then takes the flag from the one before.
    EXPECT_TRUE(a->IsWorkedStep());
    job->AppendStep(a);
    job->AppendStep(b);
    // Besides adding no second entry, the repeated append does not make a the work step again: b
    // keeps the flag.
    job->AppendStep(a);  // already there
    EXPECT_EQ(job->GetSteps(), (std::vector<ZrStep*>{a, b}));
    EXPECT_EQ(job->GetWorkStep(), b);
    EXPECT_FALSE(a->IsWorkedStep());
    EXPECT_EQ(a->GetParent(), job);
    EXPECT_EQ(a->GetJob(), job);

    // A name that is not found returns false and leaves the work step as it was. The comparison is
    // case-sensitive, so "top" does not find "Top" either.
    EXPECT_FALSE(job->SetWorkStep(L"nothing"));
    EXPECT_EQ(job->GetWorkStep(), b);
    EXPECT_FALSE(job->SetWorkStep(L"top"));
    EXPECT_TRUE(job->SetWorkStep(L"Top"));
    EXPECT_TRUE(a->IsWorkedStep());
    EXPECT_FALSE(b->IsWorkedStep());

    EXPECT_EQ(job->GetStep(L"Top"), a);
    EXPECT_EQ(job->GetStep(L"top"), nullptr);

    ZrLayer* top = ZrLayer::Create();
    top->SetName(L"Top");
    job->AppendLayer(top);
    job->AppendLayer(top);
    EXPECT_EQ(job->GetLayers().size(), 1u);
    EXPECT_EQ(job->GetLayer(L"Top"), top);
    EXPECT_EQ(job->GetLayer(L"top"), nullptr);

    job->SetJobName(L"board");
    EXPECT_STREQ(job->GetJobName(), L"board");
    job->SetJobName(nullptr);
    EXPECT_STREQ(job->GetJobName(), L"");
    job->setInterrupt(true);
    EXPECT_TRUE(job->getIsInterrupt());
    job->Release();
}

TEST(ZrJobTest, DrillThroughSignalCountsBoardSignalLayers) {
    ZrJob* job = ZrJob::Create();
    auto add = [&](const wchar_t* name, LayerType type) {
        ZrLayer* l = ZrLayer::Create();
        l->SetName(name);
        // SetLayerType also derives the attribute, so it has to run before any explicit
        // SetLayerAttr, as for the doc layer below.
        l->SetLayerType(type);
        job->AppendLayer(l);
        return l;
    };
    ZrLayer* l1 = add(L"L1", LAYER_SIGNAL);
    ZrLayer* mask = add(L"mask", LAYER_SOLDER_MASK);
    ZrLayer* l2 = add(L"L2", LAYER_SIGNAL);
    ZrLayer* doc = add(L"doc", LAYER_SIGNAL);
    doc->SetLayerAttr(LAYER_ATTR_MISC);  // not part of the stack: not counted
    ZrLayer* l3 = add(L"L3", LAYER_SIGNAL);
    ZrLayer* drill = add(L"drl", LAYER_DRILL);
    ZrLayer* stray = ZrLayer::Create();  // not in the list: the count covers the whole list
    stray->SetLayerType(LAYER_SIGNAL);

    const struct {
        // Positions count from 1 over the signal layers with the board attribute, so L1, L2 and L3
        // are 1, 2 and 3, with mask and doc skipped. The stray is never met, so the count runs
        // through the list to 3: a drill 2..3 goes through it, a drill 1..2 does not. With both
        // ends -1 or both 0 the drill goes through everything; with 1..-1 it goes through nothing.
        int start, end;
        bool want[4];  // L1, L2, L3, stray
    } cases[] = {
        {1, 2, {true, true, false, false}}, {2, 3, {false, true, true, true}},     {-1, -1, {true, true, true, true}},
        {0, 0, {true, true, true, true}},   {1, -1, {false, false, false, false}},
    };
    for (const auto& c : cases) {
        drill->SetStartPos(c.start);
        drill->SetEndPos(c.end);
        const ZrLayer* signals[4] = {l1, l2, l3, stray};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(job->DrillThroughSignal(drill, signals[i]), c.want[i]) << c.start << ".." << c.end << " " << i;
    }
    // The drill still has the positions of the last case, 1..-1, so this compares two layers that
    // are both not drilled through.
    EXPECT_TRUE(job->DrillThroughSignal(drill, mask) == job->DrillThroughSignal(drill, l1));
    // The job never took this layer, so it is released by hand.
    stray->Release();
    job->Release();
}

TEST(ZrJobTest, DeleteLayerRemovesOneLayerrefPerStepAndReleasesOnce) {
    g_liveLayers = 0;
    {
        // The inner scope ends the fixture, and with it the job, before the final count is read.
        JobFixture f({L"top", L"bot"});
        ZrStep* panel = ZrStep::Create();
        panel->SetStepName(L"panel");
        f.job->AppendStep(panel);
        ZrLayer* top = f.job->GetLayer(L"top");
        panel->AppendLayerref(HiddenLayerref(top));
        panel->AppendLayerref(HiddenLayerref(top));  // a second one in the same step stays
        // There are four layers in step by now but just two layers: layers in step refer to a
        // layer and do not copy it.
        ASSERT_EQ(g_liveLayers, 2);

        // One call removes one layer in step from each step: pcb goes from two to one, which is
        // the one for bot, and panel goes from two to one, which still refers to top. The layer
        // itself is released once, not once per step.
        f.job->DeleteLayer(top);
        EXPECT_EQ(g_liveLayers, 1);
        EXPECT_EQ(f.job->GetLayer(L"top"), nullptr);
        EXPECT_EQ(f.step->GetAllLayerref().size(), 1u);
        EXPECT_EQ(panel->GetAllLayerref().size(), 1u);
        // The leftover refers to the released layer; the caller that made
        // two must drop the other itself.
        panel->GetAllLayerref()[0]->SetLayer(nullptr);

        // A layer outside the list is released all the same.
        ZrLayer* loose = CountedLayer::Make(L"loose");
        // The count goes from 2 back to 1, so only the fixture's bot is left.
        f.job->DeleteLayer(loose);
        EXPECT_EQ(g_liveLayers, 1);
    }
    EXPECT_EQ(g_liveLayers, 0);
}

TEST(ZrJobTest, ClearAppendLayerDeletesAppendedCopies) {
    JobFixture f({L"gtl", L"gtl_1", L"gbl_1", L"gbl"});
    // Three layers carry the flag, but just gtl_1 also has a name ending in _1. The fourth, gbl_1,
    // has the ending without the flag. Neither condition alone removes a layer here, and the
    // others keep their order.
    f.job->GetLayer(L"gtl")->setIsAppendFile(true);
    f.job->GetLayer(L"gtl_1")->setIsAppendFile(true);
    f.job->GetLayer(L"gbl")->setIsAppendFile(true);
    f.job->ClearAppendLayer();
    std::vector<std::wstring> names;
    for (ZrLayer* l : f.job->GetLayers()) names.push_back(l->GetName());
    EXPECT_EQ(names, (std::vector<std::wstring>{L"gtl", L"gbl_1", L"gbl"}));
    // The deleted layer's entry in the step goes too, leaving three of four.
    EXPECT_EQ(f.step->GetAllLayerref().size(), 3u);
    EXPECT_EQ(f.step->GetLayerrefByName(L"gtl_1"), nullptr);
}

TEST(ZrJobTest, UserSymbolsAndClosed) {
    g_liveLayers = 0;
    ZrJob* job = ZrJob::Create();
    // Closing an empty job, and closing it again, has to be harmless.
    job->Closed();
    job->Closed();
    EXPECT_TRUE(job->GetSteps().empty());

    ZrLayerref* first = HiddenLayerref(CountedLayer::Make(L"sym"));
    ZrLayerref* second = HiddenLayerref(CountedLayer::Make(L"sym2"));
    // The job now owns the entry and, through it, the layer: nothing below releases first or
    // second by hand.
    job->AppendSymbolUser("pad", first);
    EXPECT_EQ(job->GetSymbolUser("pad"), first);
    // A replace that released the old entry without comparing pointers would destroy the very
    // object it is about to store.
    job->AppendSymbolUser("pad", first);  // the same entry again changes nothing
    EXPECT_EQ(g_liveLayers, 2);
    job->AppendSymbolUser("pad", second);  // the replaced entry goes with its layer
    EXPECT_EQ(job->GetSymbolUser("pad"), second);
    EXPECT_EQ(g_liveLayers, 1);
    EXPECT_EQ(job->GetSymbolUser("none"), nullptr);

    job->SetJobName(L"kept");
    // Gives the job one item of each kind. With sym2 and L1 two counted layers are alive, and both
    // must be gone after Closed.
    job->AppendStep(ZrStep::Create());
    job->AppendLayer(CountedLayer::Make(L"L1"));
    // Closed empties the job but does not destroy it: the name stays, the object can still be
    // used, and the Release at the end is still needed.
    job->Closed();
    EXPECT_EQ(g_liveLayers, 0);
    EXPECT_EQ(job->GetSymbolUser("pad"), nullptr);
    EXPECT_TRUE(job->GetSteps().empty());
    EXPECT_TRUE(list_empty(job->GetLayerHead()));
    EXPECT_STREQ(job->GetJobName(), L"kept");
    job->Release();
}

// ------------------------------------------------------------------- steps

TEST(ZrStepTest, FreshStepDefaults) {
    // This step never joins a job, so the test releases it itself.
    ZrStep* s = ZrStep::Create();
    EXPECT_TRUE(s->IsWorkedStep());
    EXPECT_TRUE(s->IsProfileShow());
    EXPECT_TRUE(s->IsDatumShow());
    EXPECT_TRUE(s->IsPcs());
    EXPECT_TRUE(s->IsBoardNetDirty());
    EXPECT_FALSE(s->GetNetBoardMode());
    EXPECT_EQ(s->GetColorNew().GetColors().size(), 16u);
    EXPECT_EQ(s->GetProfileGeoLoop(), nullptr);
    // With no profile and no shown layer the boxes are invalid rather than a zero-sized box at the
    // origin, so a caller must ask IsValid before using them.
    EXPECT_FALSE(s->GetProfBox().IsValid());
    EXPECT_FALSE(s->GetAllShowLayerBox().IsValid());
    // The rate is stored at once but reads as 1.0 outside net board mode. Switching the mode on
    // brings out the stored 0.5, and switching it off hides it again.
    s->SetColorRate(0.5);
    EXPECT_EQ(s->GetColorRate(), 1.0);
    s->SetNetBoardMode(true);
    EXPECT_EQ(s->GetColorRate(), 0.5);
    s->SetNetBoardMode(false);
    EXPECT_EQ(s->GetColorRate(), 1.0);
    s->SetStepName(nullptr);
    EXPECT_STREQ(s->GetStepName(), L"");
    s->Release();
}

TEST(ZrStepTest, ShowingAndHidingMovesWorkSnapAndColours) {
    JobFixture f({L"A", L"B", L"C"});
    ZrLayerref *a = f.refs[0], *b = f.refs[1], *c = f.refs[2];
    // Clears the use counts, so the three layers take colours 0, 1 and 2 in the order they are
    // shown.
    ZrColor::Reset();

    // The first layer shown becomes the work layer and the snap layer; the ones shown after it get
    // neither flag.
    f.step->SetShowLayerref(a, true);
    EXPECT_TRUE(a->IsShow() && a->IsWorkLayer() && a->IsSnapLayer());
    const std::uint32_t colourA = a->GetLayer()->GetColor();
    EXPECT_EQ(colourA, ZrColor::GetColorForId(0));

    f.step->SetShowLayerref(b, true);
    f.step->SetShowLayerref(c, true);
    EXPECT_TRUE(b->IsShow() && !b->IsWorkLayer() && !b->IsSnapLayer());
    EXPECT_EQ(b->GetLayer()->GetColor(), ZrColor::GetColorForId(1));
    EXPECT_EQ(c->GetLayer()->GetColor(), ZrColor::GetColorForId(2));

    // Hiding the work layer (also the snap layer) gives its colour back and
    // hands work and snap on.
    f.step->SetShowLayerref(a, false);
    EXPECT_FALSE(a->IsShow() || a->IsWorkLayer() || a->IsSnapLayer());
    EXPECT_TRUE(b->IsWorkLayer());
    EXPECT_TRUE(b->IsSnapLayer());
    EXPECT_EQ(ZrColor::GetFreeColor(), colourA);  // the returned colour is the least used again
    // GetFreeColor above took the colour, so it is handed back to leave the counts as they were.
    ZrColor::FreeColor(colourA);

    // Hiding the snap layer C wraps the snap to the start: B.
    f.step->SetSnapLayerref(c, true);
    EXPECT_TRUE(c->IsSnapLayer() && !b->IsSnapLayer());
    // C is last in the list and A is hidden, so the search wraps past A and ends at B.
    f.step->SetShowLayerref(c, false);
    EXPECT_FALSE(c->IsSnapLayer());
    EXPECT_TRUE(b->IsSnapLayer());

    // With no other shown layer there is no snap layer.
    f.step->SetSnapLayerref(b, false);
    EXPECT_FALSE(b->IsSnapLayer() || a->IsSnapLayer() || c->IsSnapLayer());

    // Hidden layers cannot become the work layer.
    f.step->SetWorkLayerref(c, true);
    EXPECT_FALSE(c->IsWorkLayer());
    EXPECT_TRUE(b->IsWorkLayer());
    // Switching the flag off on the current work layer has no effect: work can be moved to another
    // shown layer but not simply dropped this way, unlike snap above.
    f.step->SetWorkLayerref(b, false);
    EXPECT_TRUE(b->IsWorkLayer());
    EXPECT_EQ(f.step->GetWorkLayer(), b);
}

TEST(ZrStepTest, SwitchingWorkAndSnap) {
    JobFixture f({L"A", L"B", L"C"});
    ZrLayerref *a = f.refs[0], *b = f.refs[1], *c = f.refs[2];
    f.step->SetAllLayerOn();
    EXPECT_TRUE(a->IsWorkLayer() && a->IsSnapLayer());
    // Choosing a work layer directly moves the snap flag along with it.
    f.step->SetWorkLayerref(c, true);
    EXPECT_TRUE(c->IsWorkLayer() && c->IsSnapLayer() && !a->IsWorkLayer() && !a->IsSnapLayer());
    // The search starts after C and wraps to A. SwitchWorkLayer leaves the snap flag on C, which
    // is why the first SwitchSnapLayer below also gives A; had snap followed work to A, it would
    // give B.
    EXPECT_EQ(f.step->SwitchWorkLayer(), a);
    EXPECT_TRUE(a->IsWorkLayer() && !c->IsWorkLayer());
    EXPECT_EQ(f.step->SwitchSnapLayer(), a);
    EXPECT_EQ(f.step->SwitchSnapLayer(), b);

    // Snap is on B here. Hiding B passes it to C, and hiding C passes it round to A.
    f.step->SetShowLayerref(b, false);
    f.step->SetShowLayerref(c, false);
    EXPECT_TRUE(a->IsSnapLayer());
    // With A alone on show there is nothing to switch to: both calls return null and the flags
    // stay where they are.
    EXPECT_EQ(f.step->SwitchWorkLayer(), nullptr);
    EXPECT_EQ(f.step->SwitchSnapLayer(), nullptr);
    EXPECT_TRUE(a->IsWorkLayer() && a->IsSnapLayer());

    // Every colour goes back when all are hidden.
    f.step->SetAllLayerOff();
    EXPECT_FALSE(a->IsShow() || b->IsShow() || c->IsShow());
    EXPECT_EQ(f.step->GetWorkLayer(), nullptr);
}

TEST(ZrStepTest, LayerrefListAndAffectFlags) {
    JobFixture f({L"top", L"doc"});
    ZrLayerref *top = f.refs[0], *doc = f.refs[1];
    // Gives top the board attribute, while doc keeps the miscellaneous default. That is the
    // difference SetAllAffectBoardOn goes by below.
    top->GetLayer()->SetLayerType(LAYER_SIGNAL);
    f.step->AppendLayerref(top);
    EXPECT_EQ(f.step->GetAllLayerref().size(), 2u);
    EXPECT_EQ(top->GetParent(), f.step);
    EXPECT_EQ(f.step->GetLayerrefByName(L"doc"), doc);
    EXPECT_EQ(f.step->GetLayerrefByName(L"Doc"), nullptr);
    EXPECT_EQ(f.step->GetLayerrefByLayer(top->GetLayer()), top);

    f.step->SetAllAffectBoardOn();
    EXPECT_TRUE(top->IsAffectLayer());
    EXPECT_FALSE(doc->IsAffectLayer());
    f.step->SetAllAffectOn();
    EXPECT_TRUE(doc->IsAffectLayer());
    f.step->SetAllAffectOff();
    EXPECT_FALSE(top->IsAffectLayer() || doc->IsAffectLayer());

    // An appended work layer takes the flag from the current one.
    top->SetWork(true);
    ZrLayerref* extra = HiddenLayerref(nullptr);
    extra->SetWork(true);
    f.step->AppendLayerref(extra);
    EXPECT_FALSE(top->IsWorkLayer());
    EXPECT_EQ(f.step->GetWorkLayer(), extra);
    // Takes the layer in step off the list and releases it, so extra must not be used afterwards.
    f.step->DeleteLayer(extra);
    EXPECT_EQ(f.step->GetAllLayerref().size(), 2u);
    // A layer in step without a layer only changes its flag.
    ZrLayerref* bare = ZrLayerref::Create();
    bare->SetShow(false);
    // With no layer there is nothing to give a colour to, so showing must cope with the null
    // layer.
    bare->SetShow(true);
    EXPECT_TRUE(bare->IsShow());
    f.step->DeleteLayer(bare);  // not in the step: released anyway
}

TEST(ZrStepTest, ProfileLoops) {
    ZrStep* s = ZrStep::Create();
    AddSquareProfile(s, 0, 0, 5, 5);
    ExpectBox(s->GetProfBox(), 0, 5, 0, 5);
    ZrGeoLoop* loop = s->GetProfileGeoLoop();
    ASSERT_NE(loop, nullptr);
    // Four segments give four vertices: the closing point is not repeated. The assertion also
    // keeps the index into want below in range.
    ASSERT_EQ(loop->GetVertexCount(), 4);
    // Each vertex is the end point of a segment, so the loop begins at (5, 0), the end of the
    // first one, and closes at (0, 0).
    const AcGePoint2d want[4] = {AcGePoint2d(5, 0), AcGePoint2d(5, 5), AcGePoint2d(0, 5), AcGePoint2d(0, 0)};
    int i = 0;
    for (ZrGeoVertex* v = loop->GetFirstVertex(); v; v = loop->GetNextVertex(v), ++i) {
        EXPECT_EQ(v->GetPosition(), want[i]);
        EXPECT_FALSE(v->IsArc());
    }
    EXPECT_NEAR(loop->GetArea(), 25.0, 1e-6);
    // The caller owns the loop it was given, for both kinds of profile, and has to release it.
    loop->Release();

    // A surface profile gives a clone of its outline.
    s->ClearProfileData();
    EXPECT_EQ(s->GetProfileGeoLoop(), nullptr);
    ZrGeoSurface* surface = ZrGeoSurface::Create();
    ZrGeoLoop* outline = ZrGeoLoop::Create();
    outline->AppendVertex(AcGePoint2d(0, 0));
    outline->AppendVertex(AcGePoint2d(2, 0));
    outline->AppendVertex(AcGePoint2d(2, 1));
    surface->AppendLoop(outline);
    s->AppendToProfile(surface);
    // A segment after the surface does not reach the loop: the surface comes first and its three
    // vertices are the whole result.
    s->AppendToProfile(new ZrGeoSeg(AcGePoint2d(9, 9), AcGePoint2d(10, 10)));
    loop = s->GetProfileGeoLoop();
    ASSERT_NE(loop, nullptr);
    // A different pointer from the outline, so releasing the result leaves the surface's own loop
    // intact.
    EXPECT_NE(loop, outline);
    EXPECT_EQ(loop->GetVertexCount(), 3);
    loop->Release();
    s->Release();
}

TEST(ZrRepeatTest, PanelBoxes) {
    ZrJob* job = ZrJob::Create();
    ZrStep* pcb = ZrStep::Create();
    pcb->SetStepName(L"pcb");
    AddSquareProfile(pcb, 0, 0, 5, 5);
    ZrStep* panel = ZrStep::Create();
    panel->SetStepName(L"panel");
    job->AppendStep(pcb);
    job->AppendStep(panel);

    ZrRepeat* grid = ZrRepeat::Create();
    // A repeat holds a step name, not a pointer. The step is looked up through the owner and its
    // job, so the box is valid only after AppendRepeat.
    grid->SetStepName(L"pcb");
    grid->SetRepeatCntX(2);
    grid->SetRepeatCntY(3);
    grid->SetOffsetX(10);
    grid->SetOffsetY(20);
    panel->AppendRepeat(grid);
    EXPECT_EQ(grid->GetOwner(), panel);
    // The last of the 2 by 3 copies is shifted by (2 - 1) * 10 = 10 and (3 - 1) * 20 = 40. With
    // the 5 by 5 square added, the box reaches 15 and 45.
    ExpectBox(grid->GetBoundbox(), 0, 15, 0, 45);

    ZrRepeat* mirrored = ZrRepeat::Create();
    mirrored->SetStepName(L"pcb");
    mirrored->SetPosition(AcGePoint2d(100, 0));
    // Mirroring Y reflects the x coordinates: 0..5 becomes -5..0, and placed at x = 100 that is
    // 95..100. Mirroring X below reflects y in the same way, to -5..0.
    mirrored->SetBMirrorY(true);
    panel->AppendRepeat(mirrored);
    ExpectBox(mirrored->GetBoundbox(), 95, 100, 0, 5);
    mirrored->SetBMirrorY(false);
    mirrored->SetBMirrorX(true);
    ExpectBox(mirrored->GetBoundbox(), 100, 105, -5, 0);

    // Clockwise turn about the datum, which is placed on the position.
    pcb->SetDatumPos(AcGePoint2d(1, 1));
    mirrored->SetBMirrorX(false);
    mirrored->SetAngle(90);
    ExpectBox(mirrored->GetBoundbox(), 99, 104, -4, 1);
    // A mirrored, turned copy: mirror first (x reflected), then turn.
    mirrored->SetBMirrorY(true);
    // The point (5, 1) is (4, 0) from the datum, mirrored (-4, 0), then turned (0, 4), and so
    // lands on (100, 4). Turning first would give (100, -4), so this point tells the two orders
    // apart.
    const AcGePoint2d q = mirrored->MapPoint(0, 0, pcb->GetDatumPos(), AcGePoint2d(5, 1));
    EXPECT_NEAR(q.x, 100, 1e-9);
    EXPECT_NEAR(q.y, 4, 1e-9);

    // Unknown steps, and repeats without owner, contribute nothing.
    ZrRepeat* lost = ZrRepeat::Create();
    lost->SetStepName(L"gone");
    EXPECT_FALSE(lost->GetBoundbox().IsValid());
    panel->AppendRepeat(lost);
    EXPECT_FALSE(lost->GetBoundbox().IsValid());
    job->Release();
}

// --------------------------------------------------- CAM import services

TEST(ZrStepTest, ReportReadersAreOwnedAndReplaced) {
    g_liveReaders = 0;
    ZrStep* s = ZrStep::Create();
    CountedExtrep* e1 = new CountedExtrep();
    s->SetExtrepParse(e1);
    // Storing the same reader must not release it, or the step would be left with a dangling
    // pointer.
    s->SetExtrepParse(e1);  // the same object stays
    EXPECT_EQ(g_liveReaders, 1);
    s->SetExtrepParse(new CountedExtrep());
    EXPECT_EQ(g_liveReaders, 1);
    s->SetDrrParse(new CountedDrr());
    s->SetDrrParse(new CountedDrr());
    // One reader of each kind is left: every replaced one has been released, and the two kinds do
    // not displace each other.
    EXPECT_EQ(g_liveReaders, 2);
    EXPECT_NE(s->GetDrrParse(), nullptr);
    s->Release();
    EXPECT_EQ(g_liveReaders, 0);

    ExtrepParse* e = ExtrepParse::Create();
    EXPECT_TRUE(e->GetExtensions().empty() && e->GetLayerNames().empty());
    e->Release();
    DrrFileParse* d = DrrFileParse::Create();
    EXPECT_TRUE(d->GetHoleLayers().empty());
    d->Release();
    FileFormat* format = FileFormat::Create();
    EXPECT_EQ(format->GetFileType(), FILE_UNKNOWN);
    format->SetFileType(FILE_EXCELLON);
    EXPECT_EQ(format->GetFileType(), FILE_EXCELLON);
    ZrLayerref* l = ZrLayerref::Create();
    l->SetFileFormat(format);
    // The same rule as for the readers: setting the format already held must not release it.
    l->SetFileFormat(format);
    l->SetFileFormat(FileFormat::Create());  // the old format is released (seen under the sanitizer)
    l->Release();
}

TEST(ZrStepTest, NetlistPathsAndRecords) {
    JobFixture f({});
    // No device is made unless the file name has the netlist extension. Another extension, no
    // extension, and a dot found just in the folder name all give null.
    EXPECT_EQ(IPCParseDevice::Create(f.step, "board.txt"), nullptr);
    EXPECT_EQ(IPCParseDevice::Create(f.step, "board"), nullptr);
    EXPECT_EQ(IPCParseDevice::Create(f.step, "dir.ipc/board"), nullptr);
    // Releasing null is accepted, so callers need no check.
    IPCParseDevice::Release(nullptr);

    // A folder of its own makes a change visible: if the device shared the job's font reader,
    // loading the standard font would alter these saved values.
    f.job->GetFontParse()->SetFontDir("/job/fonts/");
    const std::string jobFont = f.job->GetFontParse()->GetFontName();
    const std::string jobFontDir = f.job->GetFontParse()->GetFontDir();
    // The extension matches in capitals too. The return value does not tell whether a device
    // exists, since it is also 0 for x.txt further down; ask for the device instead.
    EXPECT_EQ(f.step->SetIpcFliePath("x.IPC"), 0);
    IPCParseDevice* device = f.step->GetIPCParseDeviceByCurStep();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(f.step->GetIpcFliePath(), "x.IPC");
    EXPECT_FALSE(device->GetIsParse());
    EXPECT_EQ(device->GetStep(), f.step);
    // The device reads the standard font from the program folder into a font
    // reader of its own; the job's reader keeps its folder and font.
    EXPECT_EQ(device->GetFontParse()->GetFontName(), "standard");
    EXPECT_EQ(device->GetFontParse()->GetAllChar().size(), 90u);
    EXPECT_EQ(f.job->GetFontParse()->GetFontName(), jobFont);
    EXPECT_EQ(f.job->GetFontParse()->GetFontDir(), jobFontDir);

    // Getting the same device back shows that nothing was rebuilt, so pointers to it stay good
    // across a repeated call.
    EXPECT_EQ(f.step->SetIpcFliePath("x.IPC"), 0);  // the same path: not reloaded
    EXPECT_EQ(f.step->GetIPCParseDeviceByCurStep(), device);
    // Setting the path creates the device but does not parse; the parse flag is set by this call.
    f.step->initIPC(true);
    EXPECT_TRUE(device->GetIsParse());

    IPC_POINT_INFORMATION_EX record;
    // A marker value, to show that a failed lookup leaves the caller's record alone.
    record.netName = "untouched";
    EXPECT_FALSE(f.step->GetIPCInformationBy(-1, record));
    // Valid indices run from 0 to the record count minus 1, so the count itself is already
    // refused.
    EXPECT_FALSE(f.step->GetIPCInformationBy(device->GetRecordCount(), record));
    EXPECT_EQ(record.netName, "untouched");
    EXPECT_EQ(f.step->GetIPCDataLayerref(), nullptr);
    EXPECT_EQ(f.step->ShowIPCLayer(), 0);

    // A path that is no netlist drops the current device and leaves the stored path empty, not
    // x.txt. The device pointer from above is not used past this point.
    EXPECT_EQ(f.step->SetIpcFliePath("x.txt"), 0);
    EXPECT_EQ(f.step->GetIPCParseDeviceByCurStep(), nullptr);
    EXPECT_EQ(f.step->GetIpcFliePath(), "");
    EXPECT_FALSE(f.step->GetIPCInformationBy(0, record));
    f.step->initIPC(true);  // nothing without a netlist
    EXPECT_EQ(f.step->ShowIPCLayer(), 0);

    f.step->setDefaultPathAndAnalysis("");
    EXPECT_FALSE(f.step->getIsValidIPCFile());

    // Declared const with no initializer, so the values checked below are the type's own defaults.
    const IPC_POINT_INFORMATION_EX fresh;
    EXPECT_EQ(fresh.recordKind, 6);
    EXPECT_EQ(fresh.accessSide, -1);
    EXPECT_EQ(fresh.startLayer, -1);
    EXPECT_EQ(fresh.drillLayer, nullptr);
}

// Copies would share owned lists and pointers; none of these can be copied.
static_assert(!std::is_copy_constructible_v<ZrJob> && !std::is_copy_assignable_v<ZrJob>);
static_assert(!std::is_copy_constructible_v<ZrStep> && !std::is_copy_assignable_v<ZrStep>);
static_assert(!std::is_copy_constructible_v<ZrLayer> && !std::is_copy_assignable_v<ZrLayer>);
static_assert(!std::is_copy_constructible_v<ZrRepeat> && !std::is_copy_assignable_v<ZrRepeat>);
static_assert(!std::is_copy_constructible_v<ZrLayerref> && !std::is_copy_assignable_v<ZrLayerref>);
