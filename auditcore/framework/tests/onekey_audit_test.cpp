/*
 * Drives OneKeyAudit over small boards built in memory and checks what it sends, which settings it
 * reads and which analysers it makes. RunRecorded gives the driver a recording target and returns
 * its messages; Split then parts them into status texts and progress values. Settings come from
 * the fixture beside the test program or from an IniFile written for one case. The driver is used
 * as a caller would: set the configuration path and the job, call StartAudit, then look at the
 * analysers it holds until ClearData.
 */
#include "auditcore/framework/OneKeyAudit.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <future>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "auditcore/copper/AreaAnalyze.h"
#include "auditcore/copper/CopperDistanceEdge.h"
#include "auditcore/copper/MinLineSpace.h"
#include "auditcore/copper/MinLineWidth.h"
#include "auditcore/copper/PadWidthAnalyze.h"
#include "auditcore/copper/TestPoint.h"
#include "auditcore/drillmask/DrillAnalyze.h"
#include "auditcore/drillmask/SilkAnalyze.h"
#include "auditcore/testsupport/TestBoard.h"
#include "auditcore/testsupport/TestLocale.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrStringUtil.h"
#include "platform/CodePage936.h"
#include "platform/Folders.h"
#include "platform/testsupport/RecordingTarget.h"
#include "auditcore/framework/tests/report_text_util.h"
#include "platform/testsupport/TestTempDir.h"

namespace {

using platform::Message;
using platform::RecordingTarget;

constexpr unsigned kStatus = OneKeyAudit::kStatusMessage;
constexpr unsigned kProgress = OneKeyAudit::kProgressMessage;
// 20 follows the texts of the signal layers, and the other nine values follow the board-net text.
// They are sent even for steps that are switched off, so a run on a board with a work step ends at
// 100.
const std::vector<long> kAllProgress = {20, 30, 40, 50, 65, 75, 85, 90, 95, 100};

// A settings file written in code page 936 into the test's own folder.
class IniFile {
public:
    // The text is given as UTF-8 and stored as code page 936, the encoding in which the driver
    // looks up its Chinese section names.
    explicit IniFile(const std::string& utf8Text)
        : m_path(m_dir.Write("onekey.ini", platform::Utf8ToCp936(utf8Text))) {}
    const std::string& path() const { return m_path; }

private:
    // Members are initialised in the order of declaration, and the initialiser of m_path writes
    // through m_dir, so the folder must stay declared first.
    platform::testing::TestTempDir m_dir{"onekey"};
    std::string m_path;
};

// Holds status and progress apart, which loses their order relative to each other; tests that care
// about it compare the message codes as well.
struct Recorded {
    std::vector<std::pair<std::wstring, long>> status;
    std::vector<long> progress;
};

// Messages with other codes are dropped, and a status without text counts as an empty one. The
// progress value travels in lparam, so wparam has to be 0.
Recorded Split(const std::vector<Message>& messages) {
    Recorded r;
    for (const Message& m : messages) {
        if (m.code == kStatus) r.status.emplace_back(m.text.value_or(L""), static_cast<long>(m.lparam));
        if (m.code == kProgress) {
            EXPECT_EQ(m.wparam, 0);
            r.progress.push_back(static_cast<long>(m.lparam));
        }
    }
    return r;
}

// Runs the driver with a recording target made on this thread and returns
// everything it received, posted messages included.
std::vector<Message> RunRecorded(OneKeyAudit& audit) {
    RecordingTarget target;
    audit.pProgressWnd = &target;
    audit.StartAudit();
    // Posted messages wait in the queue of the target until this thread delivers them; without
    // this step they would be absent from the returned list.
    target.DeliverQueued();
    // The target ends with this function, so the driver must not keep its address for a later run.
    audit.pProgressWnd = nullptr;
    return target.Messages();
}

// Signal layers named the way the layer classification knows them; any
// other signal layer is an inner one.
struct SignalBoard {
    // Takes 0 to 4 signal layers, the number of names in the table. They are added in that order,
    // so 3 gives top, bottom and L2; each carries one track from x 2 to 10.
    explicit SignalBoard(int signals) {
        board.SetProfile(BoundBox(0, 30, 0, 20));
        const wchar_t* names[] = {L"Top Layer", L"Bot Layer", L"L2", L"L3"};
        for (int i = 0; i < signals; ++i) {
            ZrLayerref* l = board.AddLayer(names[i], LAYER_SIGNAL);
            board.AddLine(l, {2, 2}, {10, 2}, 0.2);
        }
        board.Finish();
    }
    TestBoard board;
};

// Every analyser of the driver is unmade; the spacing analysis is looked at
// only when `withSpacing`.
void ExpectNoAnalysers(const OneKeyAudit& audit, bool withSpacing) {
    EXPECT_EQ(audit.pMinLineWidth, nullptr);
    if (withSpacing) {
        EXPECT_EQ(audit.pMinLineSpace, nullptr);
    }
    EXPECT_EQ(audit.pDrillAnalyze, nullptr);
    EXPECT_EQ(audit.pPadWidthAnalyze, nullptr);
    EXPECT_EQ(audit.pCopperDistanceEdge, nullptr);
    EXPECT_EQ(audit.pSilkAnalyze, nullptr);
    EXPECT_EQ(audit.pTestPoint, nullptr);
    EXPECT_EQ(audit.pAreaAnalyze, nullptr);
}

}  // namespace

TEST(OneKeyAuditNets, StatusTextsSharesAndProgressFollowTheSignalLayers) {
    struct Case {
        int signals;
        std::vector<std::wstring> texts;
        long share;
    };
    // The share is 20 divided by the number of signal layers in whole numbers: 20 / 4 = 5, 20 / 3
    // = 6 and 20 / 1 = 20. Without signal layers there is no layer text, and the board-net text
    // still comes.
    const Case cases[] = {
        {4,
         {L"当前正在分析tl层网络...", L"当前正在分析bl层网络...", L"当前正在分析L2层网络...",
          L"当前正在分析L3层网络..."},
         5},
        {3, {L"当前正在分析tl层网络...", L"当前正在分析bl层网络...", L"当前正在分析L2层网络..."}, 6},
        {1, {L"当前正在分析tl层网络..."}, 20},
        {0, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.signals);
        SignalBoard b(c.signals);
        OneKeyAudit audit;
        // With no file to read, every "action" reads as 0 and each optional step stays off, which
        // leaves only the net analysis to send texts.
        audit.strConfigPath = "/nonexistent/OneKeyAudit.ini";
        audit.pJob = b.board.job();
        const std::vector<Message> messages = RunRecorded(audit);
        const Recorded r = Split(messages);
        // The net texts, then the board-net text, and nothing else without a
        // configuration; every progress value all the same.
        ASSERT_EQ(r.status.size(), c.texts.size() + 1);
        for (std::size_t i = 0; i < c.texts.size(); ++i) {
            EXPECT_EQ(r.status[i].first, c.texts[i]);
            EXPECT_EQ(r.status[i].second, c.share);
        }
        // The board-net text carries 0 instead of a share.
        EXPECT_EQ(r.status.back(), std::make_pair(std::wstring(L"当前正在分析层间网络..."), 0L));
        EXPECT_EQ(r.progress, kAllProgress);
        // Progress 20 comes after the last layer text and before the
        // board-net text.
        std::vector<unsigned> codes;
        for (const Message& m : messages) codes.push_back(m.code);
        // For three signal layers this makes three status codes, progress 20, the board-net status
        // and nine more progress codes, 14 messages in all.
        std::vector<unsigned> expected(c.texts.size(), kStatus);
        expected.insert(expected.end(), {kProgress, kStatus});
        expected.insert(expected.end(), 9, kProgress);
        EXPECT_EQ(codes, expected);
        // Analysers are made only when their step runs, so a step that is off leaves a null
        // pointer.
        EXPECT_EQ(audit.pMinLineSpace, nullptr);
        EXPECT_EQ(audit.pAreaAnalyze, nullptr);
    }
}

// The driver has to return before its first message both when the job is null and when a job has
// no work step; even the progress values are withheld.
TEST(OneKeyAuditNets, NoJobOrNoWorkStepSendsNothing) {
    OneKeyAudit audit;
    EXPECT_TRUE(RunRecorded(audit).empty());
    ZrJob* job = ZrJob::Create();
    audit.pJob = job;
    EXPECT_TRUE(RunRecorded(audit).empty());
    job->Release();
}

TEST(OneKeyAuditConfig, DefaultFileBesideTheProgramIsReadFromCodePage936) {
    OneKeyAudit audit;
    EXPECT_EQ(audit.strConfigPath, platform::ProgramDir() + "/OneKeyAudit.ini");
    // The fixture really holds code-page 936 bytes, not UTF-8.
    std::ifstream in(audit.strConfigPath, std::ios::binary);
    ASSERT_TRUE(in) << "fixture missing beside the test program";
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(bytes.find(platform::Utf8ToCp936(U8(L"[最小线宽]"))), std::string::npos);
    EXPECT_EQ(bytes.find(U8(L"最小线宽")), std::string::npos);

    const std::string width = U8(L"最小线宽");
    const std::string space = U8(L"最小线距");
    EXPECT_EQ(audit.GetIntConfig(width.c_str(), "action"), 1);
    EXPECT_EQ(audit.GetIntConfig(space.c_str(), "ACTION"), 1);  // keys fold case
    // The text comes back as written, with its unit; conversion to millimetres is left to the code
    // that uses the limit.
    EXPECT_EQ(audit.GetStringConfig(space.c_str(), "limit"), "4mil");
    EXPECT_DOUBLE_EQ(audit.GetDoubleConfig(width.c_str(), "limit"), 0.15);
    // An absent key and an absent section both read as 0 or as empty text, so a caller cannot tell
    // them from a stored 0 or an empty setting by the value alone.
    EXPECT_EQ(audit.GetIntConfig(width.c_str(), "missing"), 0);
    EXPECT_EQ(audit.GetIntConfig("no such section", "action"), 0);
    EXPECT_EQ(audit.GetStringConfig(width.c_str(), "missing"), "");
}

TEST(OneKeyAuditConfig, SettingTextsFollowProfileRules) {
    // Covers a comment line, blanks around the equals sign, a number followed by other text, a
    // word where a number is expected and a value of 150 characters, which is cut to 100.
    const IniFile ini(";comment\n[S]\nneg = -12x\nword=abc\nlong=" + std::string(150, 'x') + "\nnum= 0.25mm \n");
    OneKeyAudit audit;
    audit.strConfigPath = ini.path();
    // The section is written as S and asked for as s, so section names fold case too. Reading
    // stops at the x and keeps -12.
    EXPECT_EQ(audit.GetIntConfig("s", "neg"), -12);
    EXPECT_EQ(audit.GetIntConfig("S", "word"), 0);
    EXPECT_EQ(audit.GetStringConfig("S", "long").size(), 100u);
    EXPECT_DOUBLE_EQ(audit.GetDoubleConfig("S", "num"), 0.25);
    // The result must not follow the C locale: where the decimal mark is a comma, a reader that
    // obeys the locale would stop at the point in "0.25mm" and give 0.
    const int tried = ForEachTestLocale(PELLORA_TEST_LOCALE_DIR, [&](const char* name) {
        SCOPED_TRACE(name);
        EXPECT_DOUBLE_EQ(audit.GetDoubleConfig("S", "num"), 0.25);
    });
    // Without an installed locale the loop checked nothing, so the test reports itself as skipped
    // instead of passed.
    if (tried == 0) GTEST_SKIP() << "no test locale available";
}

TEST(OneKeyAuditConfig, SpacingLimitTexts) {
    // A limit in mil is converted; a limit that is absent or empty keeps the
    // analyser's default instead of switching the check off with 0.
    struct Case {
        const char* line;
        double limit;
    };
    // 4mil is 4 * 0.0254 = 0.1016. The defaults are read from a fresh analyser, so these cases
    // hold when its default changes.
    const Case cases[] = {
        {"limit=0.1\n", 0.1},
        {"limit=4mil\n", 0.1016},
        {"", MinLineSpace().dLimit},
        {"limit=\n", MinLineSpace().dLimit},
    };
    SignalBoard b(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const IniFile ini(U8(L"[最小线距]\naction=1\n") + c.line);
        OneKeyAudit audit;
        audit.strConfigPath = ini.path();
        audit.pJob = b.board.job();
        audit.StartAudit();
        ASSERT_NE(audit.pMinLineSpace, nullptr);
        EXPECT_NEAR(audit.pMinLineSpace->dLimit, c.limit, 1e-12);
    }
}

TEST(OneKeyAuditSteps, OnlyTheSpacingSectionRunsOnlyTheSpacingAnalysis) {
    // Only the value 1 switches a step on. The width section has "action" 2 and a limit of its
    // own, yet its analyser must stay unmade.
    const IniFile ini(U8(L"[最小线距]\naction=1\nlimit=0.1\n[最小线宽]\naction=2\nlimit=0.3\n"));
    SignalBoard b(2);
    OneKeyAudit audit;
    audit.strConfigPath = ini.path();
    audit.pJob = b.board.job();
    const Recorded r = Split(RunRecorded(audit));
    EXPECT_EQ(r.progress, kAllProgress);
    // Two layer texts, the board-net text and the spacing text make four.
    ASSERT_EQ(r.status.size(), 4u);
    EXPECT_EQ(r.status[3], std::make_pair(std::wstring(L"当前正在分析最小线距..."), 0L));
    ASSERT_NE(audit.pMinLineSpace, nullptr);
    EXPECT_DOUBLE_EQ(audit.pMinLineSpace->dLimit, 0.1);
    EXPECT_EQ(audit.pMinLineSpace->pStep, b.board.step());
    ExpectNoAnalysers(audit, false);
}

namespace {

// A two-sided board with something for every analysis: a narrow track
// close to a track of another net, drilled pads, two vias close together,
// copper at the board edge, mask openings, an SMD pad and legend characters.
struct FullBoard {
    FullBoard() {
        board.SetProfile(BoundBox(0, 30, 0, 20));
        top = board.AddLayer(L"Top Layer", LAYER_SIGNAL);
        bot = board.AddLayer(L"Bot Layer", LAYER_SIGNAL);
        topMask = board.AddLayer(L"Top Solder", LAYER_SOLDER_MASK);
        botMask = board.AddLayer(L"Bot Solder", LAYER_SOLDER_MASK);
        silk = board.AddLayer(L"Top Silk", LAYER_SILK_SCREEN);
        drill = board.AddDrill(L"Drl");
        // The seven positions carry pads on both sides, openings in both masks and a hole. The
        // vias at x 20 and 20.45 have centres 0.45 mm apart, and the last pad has its centre 0.4
        // mm below the upper edge at y = 20.
        const std::vector<AcGePoint2d> pads = {{2, 5}, {12, 5}, {4, 10}, {9, 10}, {20, 10}, {20.45, 10}, {25, 19.6}};
        for (const AcGePoint2d& p : pads) {
            for (ZrLayerref* l : {top, bot}) board.AddRoundPad(l, p, 0.5);
            for (ZrLayerref* m : {topMask, botMask}) board.AddRoundOpening(m, p, 0.6);
            // Splits the holes at x = 15: the first four positions pass 0 and the last three pass
            // 2.
            board.AddHole(drill, p, 0.25, p.x < 15 ? 0 : 2);
        }
        board.AddLine(top, {2, 5}, {12, 5}, 0.1);
        board.AddLine(top, {4, 10}, {4, 5.2}, 0.2);
        board.AddLine(top, {4, 5.2}, {9, 5.2}, 0.2);
        board.AddLine(top, {9, 5.2}, {9, 10}, 0.2);
        board.AddLine(bot, {2, 5}, {12, 5}, 0.15);
        // An SMD pad with its openings, and two legend characters drawn as
        // strokes.
        board.AddPad(top, {25, 5}, board.Rect(top, 0.2, 0.25));
        board.AddPad(topMask, {25, 5}, board.Rect(topMask, 0.3, 0.35));
        for (double x : {14.0, 16.0}) {
            board.AddLine(silk, {x, 14}, {x, 15}, 0.1);
            board.AddLine(silk, {x, 14}, {x + 0.5, 14}, 0.1);
        }
        board.Finish();
    }
    TestBoard board;
    ZrLayerref* top;
    ZrLayerref* bot;
    ZrLayerref* topMask;
    ZrLayerref* botMask;
    ZrLayerref* silk;
    ZrLayerref* drill;
};

// A snapshot of the size of each result, taken to compare two runs. The gold area is compared
// exactly, so a repeated run has to arrive at the very same number.
struct Counts {
    std::size_t width, space, holes, holeGaps, rings, pads, edge, touch;
    int silkChars, testPoints;
    double gold;
    bool operator==(const Counts& o) const {
        return width == o.width && space == o.space && holes == o.holes && holeGaps == o.holeGaps && rings == o.rings &&
               pads == o.pads && edge == o.edge && touch == o.touch && silkChars == o.silkChars &&
               testPoints == o.testPoints && gold == o.gold;
    }
};

// Reads through the analyser pointers without a check, so it may be called only after a run in
// which all eight steps were on.
Counts CountsOf(const OneKeyAudit& a) {
    Counts c{};
    c.width = a.pMinLineWidth->vecResult.size();
    c.space = a.pMinLineSpace->vecResult.size();
    c.holes = static_cast<std::size_t>(a.pDrillAnalyze->drlCount);
    c.holeGaps =
        a.pDrillAnalyze->sameNetVia.size() + a.pDrillAnalyze->difNetVia.size() + a.pDrillAnalyze->plugNet.size();
    c.rings = a.pDrillAnalyze->ring.size();
    c.pads = a.pPadWidthAnalyze->vecAllPad.size();
    c.edge = a.pCopperDistanceEdge->vecResult.size();
    c.touch = a.pCopperDistanceEdge->vecTouchLayer.size();
    // Passed and failed characters are added, so the sum counts those measured whatever the limit
    // is.
    c.silkChars = a.pSilkAnalyze->nWidthPass + a.pSilkAnalyze->nWidthFail;
    c.testPoints = a.pTestPoint->nTestPointCount;
    c.gold = a.pAreaAnalyze->dGoldArea;
    return c;
}

}  // namespace

TEST(OneKeyAuditSteps, EveryStepRunsWithTheFixtureLimitsAndASecondRunRepeatsTheResults) {
    FullBoard b;
    OneKeyAudit audit;  // the fixture beside the program: every section on
    // The thickness is a field of the driver and not a setting in the file; it has to reach the
    // area analyser unchanged.
    audit.pJob = b.board.job();
    audit.dThickness = 2.0;
    const Recorded r = Split(RunRecorded(audit));
    EXPECT_EQ(r.progress, kAllProgress);
    const std::vector<std::wstring> steps = {
        L"当前正在分析最小线宽...", L"当前正在分析最小线距...", L"当前正在分析钻孔...",   L"当前正在分析最小焊盘...",
        L"当前正在分析铜到板边...", L"当前正在分析丝印宽高...", L"当前正在分析测试点...", L"当前正在分析金面积..."};
    // The first three texts belong to the nets: two signal layers and the board nets. The step
    // texts therefore start at index 3.
    ASSERT_EQ(r.status.size(), 3 + steps.size());
    for (std::size_t i = 0; i < steps.size(); ++i) EXPECT_EQ(r.status[3 + i].first, steps[i]);

    EXPECT_DOUBLE_EQ(audit.pMinLineWidth->dLimit, 0.15);
    // The fixture gives this limit as 4mil, so it passes through a conversion and is compared with
    // a tolerance.
    EXPECT_NEAR(audit.pMinLineSpace->dLimit, 0.1016, 1e-12);
    EXPECT_DOUBLE_EQ(audit.pDrillAnalyze->viaHoleLimitS, 0.25);
    EXPECT_DOUBLE_EQ(audit.pDrillAnalyze->viaHoleLimitD, 0.35);
    EXPECT_DOUBLE_EQ(audit.pDrillAnalyze->plugHoleLimit, 0.5);
    EXPECT_DOUBLE_EQ(audit.pDrillAnalyze->viaHoleSegLimit, 0.3);
    EXPECT_DOUBLE_EQ(audit.pDrillAnalyze->plugHoleSegLimit, 0.4);
    EXPECT_NEAR(audit.pDrillAnalyze->ringLimit, 0.127, 1e-12);
    EXPECT_DOUBLE_EQ(audit.pPadWidthAnalyze->regLimit, 0.3);
    EXPECT_DOUBLE_EQ(audit.pPadWidthAnalyze->tripLimit, 0.22);
    EXPECT_DOUBLE_EQ(audit.pCopperDistanceEdge->dLimit, 0.3);
    EXPECT_DOUBLE_EQ(audit.pSilkAnalyze->widLimit, 0.13);
    EXPECT_DOUBLE_EQ(audit.pSilkAnalyze->hetLimit, 0.7);
    EXPECT_DOUBLE_EQ(audit.pAreaAnalyze->dThickness, 2.0);
    // Compares addresses: the driver must hand over the layers of this board in their matching
    // slots.
    EXPECT_EQ(audit.pAreaAnalyze->pTopSignal, b.top);
    EXPECT_EQ(audit.pAreaAnalyze->pBotMask, b.botMask);
    EXPECT_EQ(audit.pAreaAnalyze->pDrillLayer, b.drill);

    const Counts first = CountsOf(audit);
    // The board gives findings, so that a doubling would show.
    EXPECT_GT(first.width, 0u);
    EXPECT_GT(first.space, 0u);
    // One hole for each of the seven pad positions.
    EXPECT_EQ(first.holes, 7u);
    EXPECT_GT(first.holeGaps, 0u);
    EXPECT_GT(first.pads, 0u);
    EXPECT_GT(first.edge + first.touch, 0u);
    EXPECT_GT(first.silkChars, 0);
    EXPECT_GT(first.gold, 0.0);
    const std::wstring silkRate = audit.pSilkAnalyze->strWidthRate;

    MinLineSpace* spacing = audit.pMinLineSpace;
    // Runs again without ClearData. The kept analysers must replace their earlier findings; if
    // they appended, the counts would double and the comparison below would fail.
    audit.StartAudit();
    EXPECT_EQ(audit.pMinLineSpace, spacing);  // made once, reused
    EXPECT_TRUE(CountsOf(audit) == first);
    EXPECT_EQ(audit.pSilkAnalyze->strWidthRate, silkRate);

    // A step switched off keeps the results of its last run until ClearData.
    const IniFile none(U8(L"[金面积]\naction=0\n"));
    audit.strConfigPath = none.path();
    audit.StartAudit();
    EXPECT_EQ(audit.pMinLineSpace->vecResult.size(), first.space);
    audit.ClearData();
    ExpectNoAnalysers(audit, true);
}

TEST(OneKeyAuditSteps, GoldAreaTakesTheFullestDrillAndForgetsAnEarlierJob) {
    const IniFile ini(U8(L"[金面积]\naction=1\n"));
    struct Case {
        int first, second;
        int expected;  // index of the drill layer handed over
    };
    // The drill layer with more holes is handed over: 12 beats 10 in either position. With 12 and
    // 12 the first one stays, so a later layer must have strictly more holes to replace it.
    const Case cases[] = {{10, 12, 1}, {12, 12, 0}, {12, 10, 0}};
    // One driver serves all the boards, so a layer pointer left over from an earlier board would
    // show up in the comparisons.
    OneKeyAudit audit;
    audit.strConfigPath = ini.path();
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.first << " and " << c.second);
        TestBoard board;
        board.SetProfile(BoundBox(0, 30, 0, 20));
        ZrLayerref* top = board.AddLayer(L"Top Layer", LAYER_SIGNAL);
        ZrLayerref* mask = board.AddLayer(L"Top Solder", LAYER_SOLDER_MASK);
        board.AddRectRegion(top, BoundBox(1, 29, 1, 19));
        board.AddRoundOpening(mask, {5, 5}, 2.0);
        ZrLayerref* drills[2] = {board.AddDrill(L"drill1"), board.AddDrill(L"drill2")};
        // Holes stand 1 mm apart from x = 2; twelve of them end at x = 13, well inside the 30 mm
        // board.
        for (int i = 0; i < c.first; ++i) board.AddHole(drills[0], {2.0 + i, 3}, 0.3);
        for (int i = 0; i < c.second; ++i) board.AddHole(drills[1], {2.0 + i, 15}, 0.3);
        board.Finish();
        audit.pJob = board.job();
        audit.StartAudit();
        ASSERT_NE(audit.pAreaAnalyze, nullptr);
        EXPECT_EQ(audit.pAreaAnalyze->pDrillLayer, drills[c.expected]);
        EXPECT_EQ(audit.pAreaAnalyze->pTopSignal, top);
        EXPECT_EQ(audit.pAreaAnalyze->pTopMask, mask);
        EXPECT_GT(audit.pAreaAnalyze->dGoldArea, 0.0);
    }
    // A board without mask and drill layers: no slot keeps a layer of the
    // boards above, which are gone.
    SignalBoard bare(2);
    audit.pJob = bare.board.job();
    audit.StartAudit();
    // The top signal slot is null too, although this board does have a top layer.
    EXPECT_EQ(audit.pAreaAnalyze->pTopSignal, nullptr);
    EXPECT_EQ(audit.pAreaAnalyze->pTopMask, nullptr);
    EXPECT_EQ(audit.pAreaAnalyze->pDrillLayer, nullptr);
    EXPECT_EQ(audit.pAreaAnalyze->dGoldArea, 0.0);
}

// The target is made and emptied on the receiver thread while the driver runs on this one. The
// promise passes its address across, and the stop flag keeps the target alive until StartAudit has
// returned.
TEST(OneKeyAuditThreads, AReceiverOnAnotherThreadGetsEveryMessageInOrder) {
    std::promise<RecordingTarget*> made;
    std::atomic<bool> stop{false};
    std::vector<Message> received;
    std::thread receiver([&] {
        RecordingTarget target;
        made.set_value(&target);
        while (!stop) {
            target.DeliverQueued();
            std::this_thread::yield();
        }
        // Messages posted after the last pass of the loop but before the flag was seen are still
        // queued, so one more delivery is needed.
        target.DeliverQueued();
        // The copy is made before the target goes out of scope; the test reads it only after join,
        // so the two threads do not touch it at the same time.
        received = target.Messages();
    });
    SignalBoard b(4);
    const IniFile ini(U8(L"[最小线距]\naction=1\n"));
    OneKeyAudit audit;
    audit.strConfigPath = ini.path();
    audit.pJob = b.board.job();
    // Waits until the receiver has made its target, so the driver never starts with an address
    // that is not ready.
    audit.pProgressWnd = made.get_future().get();
    audit.StartAudit();
    // Set only after StartAudit has returned; stopping earlier would destroy the target while the
    // driver still sends to it.
    stop = true;
    receiver.join();
    const Recorded r = Split(received);
    EXPECT_EQ(r.progress, kAllProgress);
    // Four layer texts, the board-net text and the spacing text.
    ASSERT_EQ(r.status.size(), 6u);
    EXPECT_EQ(r.status[0].first, L"当前正在分析tl层网络...");
    EXPECT_EQ(r.status[5].first, L"当前正在分析最小线距...");
    // Texts and progress arrive in the order the driver made them.
    std::vector<unsigned> codes;
    for (const Message& m : received) codes.push_back(m.code);
    // Six status and ten progress codes. The spacing text comes after the third progress value,
    // 40, and the remaining seven values, 50 to 100, follow it.
    const std::vector<unsigned> expected = {kStatus,   kStatus,   kStatus,   kStatus,   kProgress, kStatus,
                                            kProgress, kProgress, kStatus,   kProgress, kProgress, kProgress,
                                            kProgress, kProgress, kProgress, kProgress};
    EXPECT_EQ(codes, expected);
}
