/*
 * Checks how the workspace switches tools and which message codes each switch sends. Starting a
 * tool releases the old one, which sends its closing messages, and then 1189 follows, with 1186
 * after it for the selecting and zooming tools. The drawing tools send their 1144 status text
 * before the switch. Setting the tool that is already active sends nothing, and without a work
 * step no tool is installed.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrStep.h"
#include "platform/testsupport/RecordingTarget.h"
#include "workspace_env.h"

using Codes = std::vector<std::uint32_t>;

namespace {

// Stands for the window handed to the measure tool and counts how often it is hidden.
struct Hidable : platform::UiWindow {
    int hides = 0;
    void hide() override { ++hides; }
};

// A workspace reporting to a recording target, with or without a work step.
struct Fixture {
    ZrWorkspace* ws = ZrWorkspace::Create();
    platform::RecordingTarget target;
    ZrStep* step = nullptr;
    // Appending the step to the current job is enough to give the workspace a work step. The
    // target is set after that, so setting up the step is not recorded.
    explicit Fixture(bool withStep) {
        if (withStep) {
            step = ZrStep::Create();
            ws->GetCurJob()->AppendStep(step);
        }
        ws->SetMsgWindow(&target);
    }
    ~Fixture() {
        // The workspace holds the address of a member that dies with the fixture, so the address
        // is taken back before the workspace is released.
        ws->SetMsgWindow(nullptr);
        ws->Release();
    }
};

std::wstring TextOf(const platform::Message& m) {
    // Keeps a message without text apart from one whose text is empty.
    return m.text ? *m.text : L"<none>";
}

}  // namespace

TEST(Operations, EverySetterInstallsItsKindWithItsMessages) {
    struct Case {
        const char* name;
        std::function<void(ZrWorkspace*)> set;
        OperationType type;
        Codes messages;
    };
    Hidable chooser;
    // The selecting and zooming tools send 1189 and 1186, measuring sends 1189 alone, and the
    // drawing tools send 1144 first. The stamp hole tool sends 1144 twice, once to clear the
    // status and once with its prompt.
    const std::vector<Case> cases = {
        {"rect", [](ZrWorkspace* w) { w->SetRectSelectOperation(); }, OPERATION_RECT_SELECT, {1189, 1186}},
        {"net", [](ZrWorkspace* w) { w->SetNetSelectOperation(); }, OPERATION_NET_SELECT, {1189, 1186}},
        {"board net",
         [](ZrWorkspace* w) { w->SetBoardNetSelectOperation(); },
         OPERATION_BOARD_NET_SELECT,
         {1189, 1186}},
        {"polyline", [](ZrWorkspace* w) { w->SetPolylineSelectOperation(); }, OPERATION_POLYLINE_SELECT, {1189, 1186}},
        {"zoom area", [](ZrWorkspace* w) { w->SetZoomAreaOperation(); }, OPERATION_ZOOM_AREA, {1189, 1186}},
        {"measure", [&](ZrWorkspace* w) { w->SetMeasureOperation(&chooser); }, OPERATION_MEASURE, {1189}},
        {"add seg", [](ZrWorkspace* w) { w->SetAddSegOperation(); }, OPERATION_ADD_SEG, {1144, 1189}},
        {"add pad", [](ZrWorkspace* w) { w->SetAddPadSegOperation(); }, OPERATION_ADD_PAD, {1144, 1189}},
        {"add arc", [](ZrWorkspace* w) { w->SetAddArcOperation(); }, OPERATION_ADD_ARC, {1144, 1189}},
        {"add polygon", [](ZrWorkspace* w) { w->SetAddPolygonOperation(); }, OPERATION_ADD_POLYGON, {1144, 1189}},
        {"stamp hole",
         [](ZrWorkspace* w) { w->SetAddStampHoleOperation(StampHoleParam()); },
         OPERATION_ADD_STAMP_HOLE,
         {1144, 1144, 1189}},
    };
    for (const Case& c : cases) {
        // A new fixture for each case, so every tool replaces the initial single select and no
        // closing message of an earlier case gets into the list.
        Fixture f(true);
        c.set(f.ws);
        EXPECT_EQ(f.ws->GetOperationType(), c.type) << c.name;
        EXPECT_EQ(f.target.Codes(), c.messages) << c.name;
        // The step is in board net mode for that one kind and for no other in the table.
        EXPECT_EQ(f.step->GetNetBoardMode(), c.type == OPERATION_BOARD_NET_SELECT) << c.name;
        EXPECT_EQ(f.ws->getOperation()->GetWorkspace(), f.ws) << c.name;
        // The same setter again changes nothing and sends nothing.
        ZrOperation* installed = f.ws->getOperation();
        f.target.Clear();
        c.set(f.ws);
        EXPECT_EQ(f.ws->getOperation(), installed) << c.name;
        EXPECT_TRUE(f.target.Codes().empty()) << c.name;
    }
}

TEST(Operations, PromptsOfTheDrawingKinds) {
    Fixture f(true);
    f.ws->SetAddSegOperation();
    EXPECT_EQ(TextOf(f.target.Messages()[0]), L"按ESC结束");
    f.target.Clear();
    f.ws->SetAddStampHoleOperation(StampHoleParam());
    // Status cleared, the new prompt, then the seg tool clears the status
    // as it is replaced.
    const auto m = f.target.Messages();
    // The prompt goes out before the tools are exchanged, so the 1124 of the released seg tool
    // arrives after it and just before 1189.
    ASSERT_EQ(f.target.Codes(), (Codes{1144, 1144, 1124, 1189}));
    EXPECT_EQ(TextOf(m[0]), L"<none>");
    EXPECT_EQ(TextOf(m[1]), L"鼠标移动到需要添加邮票孔的位置，点击添加邮票孔");
}

TEST(Operations, ReleasedKindsSendTheirClosingMessages) {
    struct Case {
        const char* name;
        std::function<void(ZrWorkspace*)> set;
        Codes closing;
    };
    Hidable chooser;
    const std::vector<Case> cases = {
        {"rect", [](ZrWorkspace* w) { w->SetRectSelectOperation(); }, {1124}},
        {"zoom area", [](ZrWorkspace* w) { w->SetZoomAreaOperation(); }, {1124}},
        {"measure", [&](ZrWorkspace* w) { w->SetMeasureOperation(&chooser); }, {1124}},
        {"add seg", [](ZrWorkspace* w) { w->SetAddSegOperation(); }, {1124}},
        {"stamp hole", [](ZrWorkspace* w) { w->SetAddStampHoleOperation(StampHoleParam()); }, {1144}},
        {"net", [](ZrWorkspace* w) { w->SetNetSelectOperation(); }, {}},
        {"add pad", [](ZrWorkspace* w) { w->SetAddPadSegOperation(); }, {}},
    };
    for (const Case& c : cases) {
        Fixture f(true);
        c.set(f.ws);
        // Drops the messages of the installation, leaving those of the release and of the new
        // single select.
        f.target.Clear();
        f.ws->SetSingleSelectOperation();
        // The released tool speaks first; 1189 and 1186 then belong to the single select that
        // replaces it.
        Codes expected = c.closing;
        expected.push_back(1189);
        expected.push_back(1186);
        EXPECT_EQ(f.target.Codes(), expected) << c.name;
    }
    // The chooser is passed in the measure case alone, and releasing that tool hides it exactly
    // once.
    EXPECT_EQ(chooser.hides, 1);
}

TEST(Operations, WithoutAWorkStepSingleSelectStaysYetTheFirstTableStillSends1186) {
    Fixture f(false);
    ZrOperation* original = f.ws->getOperation();
    f.ws->SetRectSelectOperation();
    f.ws->SetNetSelectOperation();
    f.ws->SetAddSegOperation();  // prompts, attaches nothing
    EXPECT_EQ(f.ws->getOperation(), original);
    EXPECT_EQ(f.ws->GetOperationType(), OPERATION_SINGLE_SELECT);
    // The two selecting setters still send 1186 and the seg setter its prompt, but no 1189 appears
    // because no operation was exchanged.
    EXPECT_EQ(f.target.Codes(), (Codes{1186, 1186, 1144}));
}

TEST(Operations, RectSelectTwiceAndStampHoleParametersReplaced) {
    Fixture f(true);
    f.ws->SetRectSelectOperation();
    f.ws->SetRectSelectOperation();
    EXPECT_EQ(f.target.Codes(), (Codes{1189, 1186}));
    f.ws->SetAddStampHoleOperation(StampHoleParam());
    f.target.Clear();
    StampHoleParam p;
    p.holeCount = 4;
    // The active tool is of the same kind, so it stays and nothing is sent, yet it must take over
    // the new parameters.
    f.ws->SetAddStampHoleOperation(p);
    EXPECT_TRUE(f.target.Codes().empty());
    EXPECT_EQ(static_cast<ZrAddStampHoleOperation*>(f.ws->getOperation())->GetParam().holeCount, 4);
}

TEST(Operations, BoardNetModeFollowsTheAttachedKind) {
    Fixture f(true);
    f.ws->SetBoardNetSelectOperation();
    EXPECT_TRUE(f.step->GetNetBoardMode());
    // Any exchange of the tool has to turn the mode off again, not just a return to single select.
    f.ws->SetPolylineSelectOperation();
    EXPECT_FALSE(f.step->GetNetBoardMode());
}

TEST(Operations, SetMsgWindowReachesOnlyTheSingleSelectOperation) {
    Fixture f(true);
    auto* single = dynamic_cast<ZrSingleSelectOperation*>(f.ws->getOperation());
    ASSERT_NE(single, nullptr);
    EXPECT_EQ(single->GetDisplayWnd(), &f.target);
    f.ws->SetRectSelectOperation();
    platform::RecordingTarget other;
    // The rect tool keeps the target it was given when installed; only the workspace itself now
    // points to the new one.
    f.ws->SetMsgWindow(&other);
    auto* rect = dynamic_cast<ZrRectSelectOperation*>(f.ws->getOperation());
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->GetDisplayWnd(), &f.target);
    EXPECT_EQ(f.ws->GetMsgWindow(), &other);
    f.ws->SetSingleSelectOperation();
    // The switch is reported to both: the new target gets the workspace's 1189 and 1186, while the
    // closing 1124 goes to the old one, which the rect tool still holds.
    EXPECT_EQ(other.Codes(), (Codes{1189, 1186}));
    EXPECT_EQ(f.target.Codes(), (Codes{1189, 1186, 1124}));
}

TEST(Operations, WithoutATargetMessagesAreLost) {
    // No message target is ever set here. Installing the stamp hole tool and replacing it covers
    // prompts and closing messages as well, and the switch must still take effect.
    ZrWorkspace* ws = ZrWorkspace::Create();
    ws->GetCurJob()->AppendStep(ZrStep::Create());
    ws->SetAddStampHoleOperation(StampHoleParam());
    ws->SetRectSelectOperation();
    EXPECT_EQ(ws->GetOperationType(), OPERATION_RECT_SELECT);
    ws->Release();
}
