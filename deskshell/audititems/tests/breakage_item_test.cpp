// The electrical-signal item: grading from tables of groups, the interrupt
// exits, and runs of the real checks on builder boards.
#include <gtest/gtest.h>

#include <QString>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "auditcore/copper/BreakageLine.h"
#include "auditcore/framework/ResultBase.h"
#include "auditcore/testsupport/TestBoard.h"
#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/model/Attribute.h"
#include "boardkit/model/ZrFlash.h"
#include "boardkit/model/ZrSeg.h"
#include "boardkit/model/ZrStep.h"
#include "deskshell/audititems/AuditStepPreparation.h"
#include "deskshell/audititems/ZrAuditBreakageLine.h"
#include "deskshell/audititems/ZrAuditContext.h"
#include "deskshell/audititems/tests/log_test_support.h"
#include "platform/testsupport/TestTempDir.h"

namespace fs = std::filesystem;

namespace {

using Groups = ZrAuditBreakageLine::Groups;
const double kPi = std::acos(-1.0);

const QString kSignal = QStringLiteral("Electrical Signal");
const QStringList kSignalKinds{"breakage Line", "Isolated copper", "unvalid via", "SMD disconnect Line",
                               "Acute Angle"};
const QString kViaText =
    "There is an invalid via in your design: its copper joins fewer than two layers. It is recommended to remove "
    "it or connect it.";
const QString kCopperText =
    "There is \"isolated copper\" in your design, which may affect electrical performance. It is recommended to "
    "troubleshoot.";

// Groups of tracks on "gtl" of the given sizes, each track 0.2 mm wide and
// 2 x 1 mm in its box.
struct GroupBoard {
    TestBoard board;
    ZrLayerref* gtl = board.AddLayer(L"gtl", LAYER_SIGNAL);
    double y = 0.0;
    Groups Make(const std::vector<int>& sizes) {
        Groups groups;
        for (int size : sizes) {
            ZrAuditBreakageLine::Group group;
            for (int i = 0; i < size; ++i, y += 3.0) group.push_back(board.AddLine(gtl, {0, y}, {1.8, y + 0.8}, 0.2));
            groups.push_back(group);
        }
        return groups;
    }
};

// Runs the grading steps of the item on the five kinds' groups.
void GradeAll(ZrAuditBreakageLine& item, const Groups (&kinds)[5]) {
    item.BeginGrading();
    item.GradeBrokenTracks(kinds[0]);
    item.GradeIsolatedCopper(kinds[1]);
    item.GradeInvalidVias(kinds[2]);
    item.GradeIsolatedPads(kinds[3]);
    item.GradeAcuteAngles(kinds[4]);
    item.FinishGrading();
}

TEST(BreakageLineItem, GradesCountsFromTablesOfGroups) {
    const struct {
        const char* name;
        std::vector<int> sizes[5];  // group sizes per kind
        int state;
        int score;
        const char* value;
        const char* compare;
    } cases[] = {
        {"no findings", {{}, {}, {}, {}, {}}, 1, 0, "Normal", "Normal"},
        {"nine broken-track groups", {std::vector<int>(9, 1), {}, {}, {}, {}}, 3, 3, "0p", "9p"},
        {"ten broken-track groups", {std::vector<int>(10, 1), {}, {}, {}, {}}, 3, 4, "0p", "10p"},
        {"eleven broken-track groups set the score", {std::vector<int>(11, 1), {}, {}, {}, {}}, 3, 10, "0p", "11p"},
        {"nine isolated-pad groups", {{}, {}, {}, std::vector<int>(9, 1), {}}, 3, 3, "9p", "9p"},
        {"ten isolated-pad groups", {{}, {}, {}, std::vector<int>(10, 1), {}}, 3, 4, "10p", "10p"},
        {"eleven isolated-pad groups add ten", {{}, {}, {}, std::vector<int>(11, 1), {}}, 3, 10, "11p", "11p"},
        {"broken tracks and one isolated pad", {{2, 3, 4}, {}, {}, {2}, {}}, 3, 6, "1p", "11p"},
        {"only acute angles", {{}, {}, {}, {}, {2, 2}}, 2, 3, "0p", "2p"},
        {"isolated copper counts groups", {{}, {3, 1}, {}, {}, {}}, 3, 3, "0p", "2p"},
        {"invalid vias count entities", {{}, {}, {2, 1}, {}, {}}, 3, 3, "0p", "3p"},
        {"every kind, many isolated pads", {{1}, {1}, {1}, std::vector<int>(12, 1), {1}}, 3, 22, "12p", "16p"},
        {"empty groups are passed over", {{0}, {0}, {0}, {0}, {0}}, 1, 6, "Normal", "Normal"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GroupBoard board;
        const Groups kinds[5] = {board.Make(c.sizes[0]), board.Make(c.sizes[1]), board.Make(c.sizes[2]),
                                 board.Make(c.sizes[3]), board.Make(c.sizes[4])};
        ZrAuditContext context;
        ZrAuditBreakageLine item(&context);
        GradeAll(item, kinds);

        EXPECT_EQ(item.state, c.state);
        EXPECT_EQ(item.GetScore(), c.score);
        EXPECT_EQ(item.resultValue.toString(), c.value);
        EXPECT_EQ(item.compareText, c.compare);
        EXPECT_FLOAT_EQ(item.resultNumber, -1.0f);
        EXPECT_EQ(item.worstKind, 0);
        const QStringList messages = item.GetMessages();
        ASSERT_EQ(messages.size(), 5);
        for (int k = 0; k < 5; ++k) {
            std::size_t records = 0;
            for (int size : c.sizes[k]) records += size > 0 ? 1 : 0;
            EXPECT_EQ(messages[k] == "Normal", records == 0) << k;
            EXPECT_EQ(context.results[kSignal]["gtl"][kSignalKinds[k]].size(), records) << k;
        }
    }
}

TEST(BreakageLineItem, MessagesRecordsAndCounts) {
    GroupBoard board;
    const Groups kinds[5] = {board.Make({2}), board.Make({1, 1}), board.Make({3}), board.Make({1}),
                             board.Make({2})};
    ZrAuditContext context;
    ZrAuditBreakageLine item(&context);
    GradeAll(item, kinds);
    const QStringList messages = item.GetMessages();
    ASSERT_EQ(messages.size(), 5);
    EXPECT_EQ(messages[0], "Your design has breakage line, please check");
    EXPECT_EQ(messages[1], kCopperText);
    // The invalid-via kind tells of the via, not of isolated copper.
    EXPECT_EQ(messages[2], kViaText);
    EXPECT_EQ(messages[3], "There is an isolated pad in your file and there is a risk of open circuit");
    EXPECT_TRUE(messages[4].startsWith("There is an acute angle connection mode in your design,which will affect"));
    EXPECT_TRUE(messages[4].contains("of the \t\t\t\t\t\t\tproduct.it is recommended"));
    EXPECT_EQ(item.isolatedCopperCount, 2);
    EXPECT_EQ(item.invalidViaCount, 3);
    EXPECT_EQ(item.isolatedPadCount, 1);
    EXPECT_EQ(item.acuteAngleCount, 1);

    auto& filed = context.results[kSignal]["gtl"];
    // Entity records carry the track width for broken tracks and acute
    // angles and 0 otherwise; isolated copper files box records valued by
    // the shorter side of the entity's box (0.8 + 0.2 of the track's width).
    const struct {
        int kind;
        int type;
        double value;
    } expected[] = {{0, 0, 0.2}, {1, 3, 1.0}, {2, 0, 0.0}, {3, 0, 0.0}, {4, 0, 0.2}};
    for (const auto& e : expected) {
        const std::vector<ResultBase*>& records = filed[kSignalKinds[e.kind]];
        ASSERT_FALSE(records.empty()) << e.kind;
        EXPECT_EQ(records[0]->type, e.type) << e.kind;
        EXPECT_NEAR(records[0]->value, e.value, 1e-9) << e.kind;
        EXPECT_FALSE(records[0]->overLimit) << e.kind;
    }
    EXPECT_EQ(filed[kSignalKinds[0]][0]->layers, std::vector<ZrLayerref*>{board.gtl});

    LogFolder log;
    item.SetFilePath("/in");
    item.startTick = 5;
    log.source.tick = 12;
    item.writeAuditLog();
    const std::vector<std::string> lines = log.Lines("Electrical Signal");
    ASSERT_EQ(lines.size(), 2u);
    // A header cell over every cell of the record.
    EXPECT_EQ(SplitCsv(lines[0]), (std::vector<std::string>{"", "breakline count", "isolated pad count", "unvalid via",
                                                            "acute angle count", "time"}));
    EXPECT_EQ(SplitCsv(lines[1]), (std::vector<std::string>{"/in", "2", "1", "3", "1", "7"}));
}

// The netlist's length unit (0.0001 inch) in mm, and a position on its grid.
constexpr double kIpcUnit = 0.00254;
AcGePoint2d OnIpcGrid(double x, double y) {
    return AcGePoint2d(std::lround(x / kIpcUnit) * kIpcUnit, std::lround(y / kIpcUnit) * kIpcUnit);
}

// One netlist point in IPC-D-356 fixed columns: by default a surface-mount
// point (code 327) of a top-side pin (access 01); vias are through-hole
// points (317) reached from every layer (00).
std::string IpcSmdPoint(const std::string& refDes, const std::string& pin, AcGePoint2d at,
                        const std::string& net = "N1", const std::string& code = "327",
                        const std::string& access = "01") {
    std::string line(80, ' ');
    const auto put = [&line](int column, const std::string& text) { line.replace(column - 1, text.size(), text); };
    const auto coordinate = [](double mm) {
        char buf[32];
        const long v = std::lround(mm / kIpcUnit);
        std::snprintf(buf, sizeof buf, "%c%06ld", v < 0 ? '-' : '+', std::labs(v));
        return std::string(buf);
    };
    put(1, code);
    put(4, net);
    put(21, refDes);
    put(27, "-" + pin);
    put(39, "A" + access);
    put(42, "X" + coordinate(at.x));
    put(50, "Y" + coordinate(at.y));
    return line;
}

ZrSeg* AloneWire(ZrSeg* seg) {
    Attribute* table = Attribute::Create();
    table->SetValue("bool_aloneWire", ZrVariant::FromInt(1));
    seg->SetObjectAttribute(table);
    return seg;
}

// A four-layer board with one finding of every kind: a track end left free
// inside the profile, an inner-layer copper island, a via with copper on one
// layer under mask and a 60 degree joint of two tracks; no netlist.
struct SignalBoard {
    TestBoard board;
    ZrLayerref* gtl = board.AddLayer(L"gtl", LAYER_SIGNAL);
    ZrLayerref* in1 = board.AddLayer(L"in1", LAYER_SIGNAL);
    ZrLayerref* in2 = board.AddLayer(L"in2", LAYER_SIGNAL);
    ZrLayerref* gbl = board.AddLayer(L"gbl", LAYER_SIGNAL);
    ZrLayerref* gts = board.AddLayer(L"gts", LAYER_SOLDER_MASK);
    ZrLayerref* drl = board.AddDrill(L"drl");

    SignalBoard() {
        board.SetProfile(BoundBox(0, 60, 0, 60));
        // A track from a pad that ends in nothing. Every net below that
        // should be examined reaches a plated hole, so that it is no dead
        // copper.
        board.AddRoundPad(gtl, {5, 5}, 1.0);
        board.AddHole(drl, {5, 5}, 0.4, 0);
        board.AddLine(gtl, {5, 5}, {10, 5}, 0.2);
        // An inner island.
        board.AddLine(in1, {20, 20}, {24, 20}, 0.2);
        // A covered via with a lone pad on the top layer only.
        board.AddRoundPad(gtl, {30, 30}, 0.6);
        board.AddHole(drl, {30, 30}, 0.3, 2);
        board.AddRoundOpening(gts, {50, 50}, 1.0);
        // Two tracks of a net meeting at 60 degrees between two pads.
        const AcGePoint2d far(10 + 5 * std::cos(kPi / 3), 40 + 5 * std::sin(kPi / 3));
        board.AddRoundPad(gbl, {10, 40}, 1.0);
        board.AddHole(drl, {10, 40}, 0.4, 0);
        board.AddRoundPad(gbl, far, 1.0);
        board.AddHole(drl, far, 0.4, 0);
        AloneWire(board.AddLine(gbl, {15, 40}, {10, 40}, 0.2));
        AloneWire(board.AddLine(gbl, {15, 40}, far, 0.2));
        board.Finish();
        prepareAuditStep(board.step());
    }
    std::size_t Filed(ZrAuditContext& context, int kind) const {
        std::size_t n = 0;
        for (const auto& layer : context.results[kSignal]) n += layer.value(kSignalKinds[kind]).size();
        return n;
    }
};

TEST(BreakageLineItem, RealChecksOnABuilderBoard) {
    SignalBoard b;
    ZrAuditContext context;
    context.job = b.board.job();
    context.step = b.board.step();
    ZrAuditBreakageLine item(&context);
    item.Run();

    EXPECT_EQ(item.state, 3);
    EXPECT_EQ(context.kinds[kSignal], kSignalKinds);
    EXPECT_FALSE(item.breakage->bDeadCopper);
    EXPECT_GE(b.Filed(context, 0), 1u);
    EXPECT_EQ(item.isolatedCopperCount, 1);
    EXPECT_EQ(context.results[kSignal]["in1"][kSignalKinds[1]].size(), 1u);
    EXPECT_EQ(item.invalidViaCount, 1);
    EXPECT_EQ(item.acuteAngleCount, 1);
    EXPECT_EQ(context.results[kSignal]["gbl"][kSignalKinds[4]].size(), 1u);
    const QStringList messages = item.GetMessages();
    ASSERT_EQ(messages.size(), 5);
    EXPECT_EQ(messages[2], kViaText);
    // Without a netlist the isolated-pad kind stays normal.
    EXPECT_EQ(item.isolatedPadCount, 0);
    EXPECT_EQ(messages[3], "Normal");
    EXPECT_EQ(item.resultValue.toString(), "0p");
}

TEST(BreakageLineItem, IsolatedPadsOfATwoPinPartWithANetlist) {
    for (int variant = 0; variant < 4; ++variant) {
        const bool tracked = variant & 1;
        // Vias with copper on both sides, far from the part, listed in the
        // netlist as its through-hole points.
        const bool vias = variant & 2;
        SCOPED_TRACE(std::string(tracked ? "pad 1 carries a track" : "no track") + (vias ? ", vias" : ""));
        TestBoard board;
        ZrLayerref* gtl = board.AddLayer(L"gtl", LAYER_SIGNAL);
        ZrLayerref* gbl = board.AddLayer(L"gbl", LAYER_SIGNAL);
        ZrLayerref* drl = board.AddDrill(L"drl");
        ZrEntity* first = board.AddRoundPad(gtl, OnIpcGrid(5, 5), 0.8);
        ZrEntity* second = board.AddRoundPad(gtl, OnIpcGrid(7, 5), 0.8);
        if (tracked) board.AddLine(gtl, OnIpcGrid(4.7, 5), OnIpcGrid(2, 5), 0.2);
        const std::vector<AcGePoint2d> viaPlaces{OnIpcGrid(30, 30), OnIpcGrid(40, 10)};
        if (vias)
            for (const AcGePoint2d& at : viaPlaces) {
                board.AddRoundPad(gtl, at, 0.6);
                board.AddRoundPad(gbl, at, 0.6);
                board.AddHole(drl, at, 0.3);
            }
        board.Finish();
        const platform::testing::TestTempDir scratch("signal_pads");
        const fs::path dir = scratch.path();
        {
            std::ofstream out(dir / "board.ipc");
            out << IpcSmdPoint("R1", "1", OnIpcGrid(5, 5), "N1") << "\n"
                << IpcSmdPoint("R1", "2", OnIpcGrid(7, 5), "N2") << "\n";
            if (vias)
                for (std::size_t i = 0; i < viaPlaces.size(); ++i)
                    out << IpcSmdPoint("VIA", "", viaPlaces[i], "V" + std::to_string(i), "317", "00") << "\n";
            out << "999\n";
        }
        board.step()->setDefaultPathAndAnalysis((dir / "board.ipc").string());
        fs::remove_all(dir);

        ZrAuditContext context;
        context.job = board.job();
        context.step = board.step();
        ZrAuditBreakageLine item(&context);
        item.Run();
        const std::vector<ZrEntity*> alone =
            tracked ? std::vector<ZrEntity*>{second} : std::vector<ZrEntity*>{first, second};
        EXPECT_EQ(item.isolatedPadCount, static_cast<int>(alone.size()));
        // A via joining both sides is no invalid via.
        EXPECT_EQ(item.invalidViaCount, 0);
        EXPECT_EQ(item.state, 3);
        EXPECT_EQ(item.resultValue.toString(), QString::number(alone.size()) + "p");
        EXPECT_EQ(item.GetMessages().at(3), "There is an isolated pad in your file and there is a risk of open circuit");
        // One entities record per pad, in the netlist's order.
        const std::vector<ResultBase*>& filed = context.results[kSignal]["gtl"][kSignalKinds[3]];
        ASSERT_EQ(filed.size(), alone.size());
        for (std::size_t i = 0; i < filed.size(); ++i)
            EXPECT_EQ(static_cast<ResultShowEntities*>(filed[i])->entities, std::vector<ZrEntity*>{alone[i]});
    }
}

// Raises the interrupt flag while the check of one kind runs.
class InterruptedSignalItem : public ZrAuditBreakageLine {
public:
    InterruptedSignalItem(ZrAuditContext* context, Kind at) : ZrAuditBreakageLine(context), m_at(at) {}

protected:
    Groups RunCheck(Kind kind) override {
        if (kind == m_at) Interrupt();
        return ZrAuditBreakageLine::RunCheck(kind);
    }

private:
    Kind m_at;
};

TEST(BreakageLineItem, InterruptionsLeaveTheItemNotRun) {
    const struct {
        const char* name;
        ZrAuditBreakageLine::Kind at;
        int messages;
    } cases[] = {
        {"during the broken-track analysis", ZrAuditBreakageLine::BrokenTrack, 0},
        {"during the via check", ZrAuditBreakageLine::InvalidVia, 2},
        {"during the isolated-pad check", ZrAuditBreakageLine::IsolatedPad, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SignalBoard b;
        ZrAuditContext context;
        context.job = b.board.job();
        context.step = b.board.step();
        InterruptedSignalItem item(&context, c.at);
        item.Run();
        EXPECT_TRUE(ZrWorkspace::getInterrupt());
        ZrWorkspace::setInterrupt(false);

        EXPECT_EQ(item.state, 0);
        EXPECT_EQ(item.GetScore(), 0);
        EXPECT_EQ(item.GetMessages().size(), c.messages);
        EXPECT_FALSE(item.resultValue.isValid());
        EXPECT_TRUE(item.compareText.isEmpty());
        // The kinds finished before the interruption stay filed.
        EXPECT_EQ(b.Filed(context, 0) > 0, c.messages > 0);
        EXPECT_EQ(b.Filed(context, 1) > 0, c.messages > 1);
        EXPECT_EQ(b.Filed(context, 2) > 0, c.messages > 2);
        EXPECT_EQ(b.Filed(context, 4), 0u);
    }
}

}  // namespace
