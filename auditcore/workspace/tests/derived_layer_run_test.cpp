// A run never deletes a layer it did not make: a layer the user loaded under
// the name of a run's output (the rout data, the cutter paths, the drill
// check's drawing copy) stays as it was, the output takes a free name, and
// undoing the run step gives back the job as it was; the next run, after the
// step is taken back, makes its output under the same name again.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "auditcore/drillmask/DrillLoseCheck.h"
#include "auditcore/outline/RoutingAnalyze.h"
#include "auditcore/outline/RoutingToolPath.h"
#include "auditcore/workspace/ZrRunCommand.h"
#include "edit_fixture.h"

namespace {

std::vector<std::wstring> Names(ZrJob* job) {
    std::vector<std::wstring> out;
    for (ZrLayer* l : job->GetLayers()) out.emplace_back(l->GetName());
    return out;
}

// A closed 40 x 30 outline drawn with a 1.0 stroke on "board.gko".
void RoutInput(EditBoard& b) {
    ZrLayerref* on = b.AddLayer(L"board.gko");
    ZrSymbol* pen = b.Round(0.5, on);
    b.Track(0, 0, 40, 0, pen, on);
    b.Track(40, 0, 40, 30, pen, on);
    b.Track(40, 30, 0, 30, pen, on);
    b.Track(0, 30, 0, 0, pen, on);
    on->Update();
}

// The rout analysis as the DFM run's rout item makes it, keeping whatever
// bears its layers' names; the tool paths too when `paths` is set.
void Rout(EditBoard& b, bool paths) {
    RoutingAnalyze analysis;
    analysis.routLayer = b.step->GetLayerrefByName(L"board.gko");
    analysis.silent = true;
    analysis.earlierOutput = EarlierOutput::Keep;
    analysis.StartAnalyze();
    ASSERT_NE(analysis.dataLayer, nullptr);
    if (!paths) return;
    RoutingToolPath planner;
    planner.routLayerref = analysis.dataLayer;
    planner.earlierOutput = EarlierOutput::Keep;
    planner.CreateToolPath();
    ASSERT_NE(planner.toolPathLayerref, nullptr);
}

// A customer's drill drawing with one mark, an empty drill and outline layer.
void DrillInput(EditBoard& b) {
    ZrLayerref* drawing = b.AddLayer(L"gdd+1");
    b.Pad(10, 10, b.Round(0.4, drawing), drawing);
    b.AddLayer(L"drl");
    b.AddLayer(L"gko");
}

// The drill check's copy of the drawing, as the order audit makes it.
void DrillCopy(EditBoard& b) {
    DrillLoseCheck* check = DrillLoseCheck::Create();
    check->drawingLayer = b.step->GetLayerrefByName(L"gdd+1");
    check->drillLayer = b.step->GetLayerrefByName(L"drl");
    check->outlineLayer = b.step->GetLayerrefByName(L"gko");
    check->step = b.step;
    check->StartAnalyze();
    EXPECT_NE(check->workLayer, nullptr);
    check->Release();
}

bool Holds(const std::vector<ZrLayer*>& layers, const ZrLayer* layer) {
    return std::find(layers.begin(), layers.end(), layer) != layers.end();
}

}  // namespace

TEST(DerivedLayerRun, TheUsersLayerOfAnOutputsNameSurvivesTheRunAndItsUndo) {
    const struct {
        const char* tool;
        std::function<void(EditBoard&)> input;
        std::function<void(EditBoard&)> run;
        const wchar_t* taken;  // the user's loaded layer
        const wchar_t* made;   // the output's free name
    } cases[] = {
        {"rout data", RoutInput, [](EditBoard& b) { Rout(b, false); }, L"board.data", L"board-2.data"},
        {"cutter paths", RoutInput, [](EditBoard& b) { Rout(b, true); }, L"board.rou", L"board-2.rou"},
        {"drill drawing copy", DrillInput, DrillCopy, L"gdd+1_cpy", L"gdd+1_cpy-2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tool);
        EditBoard b;
        ZrLayerref* users = b.AddLayer(c.taken);
        ZrFlash* pad = b.Pad(5, 5, b.Round(0.3, users), users);
        c.input(b);
        ZrJob* job = b.ws->GetCurJob();
        const std::vector<ZrLayer*> before = job->GetLayers();
        const std::vector<std::wstring> namesBefore = Names(job);

        // The run, recorded as the window records it: the layers it added.
        c.run(b);
        std::vector<ZrLayer*> added;
        for (ZrLayer* l : job->GetLayers())
            if (!Holds(before, l)) added.push_back(l);
        ASSERT_TRUE(Holds(added, job->GetLayer(c.made)));
        b.Undo()->push(new RunChangesCommand(b.ws, {}, added));
        EXPECT_EQ(b.step->GetLayerrefByName(c.taken), users);
        EXPECT_EQ(users->GetAllEntity(), std::vector<ZrEntity*>{pad});

        b.Undo()->undo();
        EXPECT_EQ(Names(job), namesBefore);
        EXPECT_EQ(job->GetLayers(), before);
        EXPECT_EQ(users->GetAllEntity(), std::vector<ZrEntity*>{pad});

        // Taken back before the next run, which names its output as the
        // first one did.
        b.Undo()->redo();
        ASSERT_TRUE(takeBackRunSteps(b.Undo()));
        EXPECT_EQ(job->GetLayers(), before);
        c.run(b);
        EXPECT_NE(job->GetLayer(c.made), nullptr);
        EXPECT_EQ(b.step->GetLayerrefByName(c.taken), users);
        EXPECT_EQ(users->GetAllEntity(), std::vector<ZrEntity*>{pad});
    }
}
