// The netlist comparison away from the widgets: colours, counts, result
// rows, the netlist beside the job, an unreadable netlist, the hand-made
// board and the real Allegro set compared with its own netlist.

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <set>

#include "auditcore/copper/tests/allegro_set_util.h"
#include "boardkit/shapes/ZrGeo.h"
#include "deskshell/auditwindow/ZrAnalysisItemSol.h"
#include "deskshell/tools/ZrIPCComparisonCompute.h"
#include "deskshell/tools/ZrTypesDevices.h"
#include "deskshell/tools/tests/tools_fixture.h"

using tools_fixture::DevicesBoard;
using tools_fixture::TempFolder;
namespace fs = std::filesystem;

namespace {

// Board shapes standing for copper islands: shape i carries board net id i.
struct NetIslands {
    // Owned here and indexed by board net id, so shapes[5] is the island of net 5.
    std::vector<ZrGeoShape*> shapes;
    // The loop includes n, and net 0 gets a shape too: NetIslands(12) makes 13 shapes, for the ids
    // 0 to 12.
    explicit NetIslands(int n) {
        for (int i = 0; i <= n; ++i) {
            shapes.push_back(new ZrGeoShape());
            shapes.back()->SetBoardNetId(i);
        }
    }
    // The net points just borrow these shapes, so an instance has to outlive the comparison that
    // uses them. Declaring it ahead of the tool ensures that.
    ~NetIslands() {
        for (ZrGeoShape* s : shapes) delete s;
    }
    // A copy would delete the same shapes a second time.
    NetIslands(const NetIslands&) = delete;
    NetIslands& operator=(const NetIslands&) = delete;
};

// A null shape stands for a netlist point that lies on no copper. Fields not set here keep their
// defaults.
IPC_POINT_INFORMATION_EX NetPoint(const char* net, ZrGeoShape* shape) {
    IPC_POINT_INFORMATION_EX p;
    p.netName = net;
    p.shape = shape;
    return p;
}

// Feeds the points to the tool through the same kind of callback a reader would supply: it is
// asked for record i, and returning false past the last one ends the sequence.
void CompareWith(IPCNetsComparisonTool& tool, const std::vector<IPC_POINT_INFORMATION_EX>& points) {
    tool.CompareRecords([&points](int i, IPC_POINT_INFORMATION_EX& out) {
        if (i >= static_cast<int>(points.size())) return false;
        out = points[i];
        return true;
    });
}

TEST(IPCComparisonCompute, ColourTableAndInversion) {
    // The position in the colour table is shared by all callers, so it is put back to the start
    // before exact colours are expected.
    ResetNetColor();
    EXPECT_EQ(NextNetColor(), 0x0A00E1);
    EXPECT_EQ(NextNetColor(), 0x0FEB00);
    // Two colours were taken above; the fourteen taken here complete the sixteen entries of the
    // table.
    for (int i = 2; i < 16; ++i) NextNetColor();
    EXPECT_EQ(NextNetColor(), 0x0A00E1);  // entry 16 is entry 0 again
    // Each channel becomes 255 minus itself: 0A gives F5, 00 gives FF and E1 gives 1E.
    EXPECT_EQ(InvertColor(0x0A00E1), 0xF5FF1E);
    EXPECT_EQ(InvertColor(0x0FEB00), 0xF014FF);
    // The top byte is dropped rather than inverted, so FF666666 gives plain 999999.
    EXPECT_EQ(InvertColor(static_cast<int>(0xFF000000u | 0x666666)), 0x999999);
    // The number is padded with zeros to four digits, and a longer one is written in full instead
    // of being cut.
    EXPECT_EQ(BoardNetLabel(7), "KW-Net0007");
    EXPECT_EQ(BoardNetLabel(12345), "KW-Net12345");
}

TEST(IPCComparisonCompute, RowsOfEachKind) {
    NetIslands is(12);
    IPCNetsComparisonTool tool;
    // SPLIT touches islands 3 and 12, A, B and C share island 5, OK has island 7 to itself, and
    // FLOAT has two points on no copper. The N/C point also lies on island 7 but names no net, so
    // it must not turn OK into a short.
    CompareWith(tool, {NetPoint("SPLIT", is.shapes[3]), NetPoint("SPLIT", is.shapes[12]), NetPoint("A", is.shapes[5]),
                       NetPoint("B", is.shapes[5]), NetPoint("C", is.shapes[5]), NetPoint("OK", is.shapes[7]),
                       NetPoint("FLOAT", nullptr), NetPoint("FLOAT", nullptr), NetPoint("N/C", is.shapes[7])});
    EXPECT_EQ(CountOpenNets(tool), 2);   // SPLIT and FLOAT
    EXPECT_EQ(CountShortNets(tool), 1);  // A, B and C on board net 5
    // An index without a step knows no layers, which keeps this test to names and colours.
    const ZrNetLayerIndex noLayers(nullptr);

    const std::vector<ZrNetResultRow> off = BuildOffRows(tool, noLayers);
    // SPLIT comes before FLOAT, as in the records; sorting by name would turn them round.
    ASSERT_EQ(off.size(), 2u);
    EXPECT_EQ(off[0].ipcNets, QStringList{"SPLIT"});
    EXPECT_EQ(off[0].boardNets.join("\n"), "KW-Net0003\nKW-Net0012");
    // The board nets take the first two colours of the table in order, net 3 before net 12.
    EXPECT_EQ(off[0].boardNetColors, (BoardNetColorMap{{3, 0x0A00E1}, {12, 0x0FEB00}}));
    // A net with no copper at all is the worst open: listed, without board
    // nets or layers.
    EXPECT_EQ(off[1].ipcNets, QStringList{"FLOAT"});
    EXPECT_TRUE(off[1].boardNets.isEmpty());
    EXPECT_TRUE(off[1].layers.empty());

    const std::vector<ZrNetResultRow> shorts = BuildShortRows(tool, noLayers);
    ASSERT_EQ(shorts.size(), 1u);
    // The key of a short row is the board net that the IPC nets share.
    EXPECT_EQ(shorts[0].key, 5);
    EXPECT_EQ(shorts[0].ipcNets.join("\n"), "A\nB\nC");
    EXPECT_EQ(shorts[0].boardNets, QStringList{"KW-Net0005"});
    // Entries 1, 3 and 5 of the table.
    EXPECT_EQ(shorts[0].netNameColors, (NetNameColorMap{{"A", 0x0FEB00}, {"B", 0x08CDE1}, {"C", 0xFFFF00}}));

    const std::vector<ZrNetResultRow> normal = BuildNormalRows(tool, noLayers);
    QStringList names;
    for (const ZrNetResultRow& r : normal) names << r.ipcNets;
    // A, B and C appear here although they are shorted together: each lies on a single board net,
    // so none of them is open. SPLIT and FLOAT are left out.
    EXPECT_EQ(names, (QStringList{"A", "B", "C", "OK"}));
    // OK is the fourth row and still has the table's first colour, so colours do not run on from
    // one row to the next.
    EXPECT_EQ(normal.back().netNameColors, (NetNameColorMap{{"OK", 0x0A00E1}}));
}

TEST(IPCComparisonCompute, FindsTheNetlistBesideTheJob) {
    const struct {
        const char* name;
        std::vector<const char*> files;
        // An empty string means that no netlist may be found.
        const char* found;
    } cases[] = {
        {"name order ignores case", {"b.ipc", "A.IPC", "c.txt"}, "A.IPC"},
        {"only a hidden netlist", {".hidden.ipc", "board.gbr"}, ""},
        {"suffix in any case", {"x.Ipc", "y.gbr"}, "x.Ipc"},
        {"none", {}, ""},
        // KiCad's netlist and the other common extension, in the same order.
        {"kicad netlist", {"board.d356", "board-F_Cu.gbr"}, "board.d356"},
        {"every extension sorted together", {"b.ipc", "a.356", "c.D356"}, "a.356"},
        {"near misses", {"board.d35", "board.d356.bak"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder tmp;
        // All files get the same content, so the choice can rest on nothing but their names.
        for (const char* f : c.files) tmp.Write(f, "999\n");
        // A folder with a matching suffix is present in all cases. If folders counted, it would be
        // returned for "none", and ahead of "x.Ipc" by name order.
        fs::create_directory(tmp.path / "a_folder.ipc");
        const QString found = FindIPCFile(QString::fromStdString(tmp.path.string()));
        EXPECT_EQ(QFileInfo(found).fileName(), QString::fromLatin1(c.found));
    }
    // A null path finds nothing; taken as it is by QDir it would mean the current directory.
    EXPECT_EQ(FindIPCFile(QString()), QString());
}

TEST(IPCComparisonCompute, AnUnreadableNetlistIsAnErrorNotAPass) {
    DevicesBoard b(false);
    TempFolder tmp;
    const fs::path garbage = tmp.Write("broken.ipc", "this is not a netlist\n");
    // Another board's netlist: its points lie on no copper of this board.
    const fs::path other = tmp.Write("other.ipc",
                                     "P  JOB   OTHER\nP  UNITS CUST 1\n"
                                     "327NET1             R1    -1          A01X+305000Y+305000X1000Y1000\n"
                                     "327NET2             R1    -2          A01X+308700Y+322100X1000Y1000\n999\n");
    // Three different failures must give the same verdict: text that is no netlist, a file that
    // does not exist, and a well-formed netlist whose points miss this board's copper.
    for (const fs::path& p : {garbage, tmp.path / "missing.ipc", other}) {
        SCOPED_TRACE(p.string());
        const ZrIPCComparisonResult r = ComputeIPCComparison(b.step(), QString::fromStdString(p.string()));
        EXPECT_EQ(r.status, -1);
        EXPECT_EQ(r.state, ZrAnalysisItemSol::kError);
        EXPECT_EQ(r.resultText, "IPC file could not be read");
        ZrAnalysisItemSol sol;
        FillIPCItemSol(sol, r);
        // The audit item has to carry the error on. State 3 goes with an error here, as state 1
        // does with a normal result in the next test.
        EXPECT_EQ(sol.state, 3);
        EXPECT_NE(sol.result.toString(), "Normal");
    }
    // Without a step there is no tool in the result, so callers have to test the pointer before
    // they build rows from it.
    EXPECT_EQ(ComputeIPCComparison(nullptr, QString::fromStdString(garbage.string())).tool, nullptr);
}

// A netlist that reads but whose every record names no net (KiCad writes
// one for a board whose pads are all unconnected) has nothing to compare:
// graded normal and said so, never "could not be read".
TEST(IPCComparisonCompute, ANetlistThatNamesNoNetHasNothingToCompare) {
    DevicesBoard b(false);
    TempFolder tmp;
    const fs::path unnamed = tmp.Write("unnamed.ipc",
                                       "P  JOB   DEVICES\nP  UNITS CUST 1\n"
                                       "327N/C              R1    -1          A01X+002000Y+005000X0600Y0800\n"
                                       "327N/C              R1    -2          A01X+004000Y+005000X0600Y0800\n"
                                       "317N/C              J1    -1    D0300PA00X+002000Y+014000X0600Y0600\n999\n");
    const ZrIPCComparisonResult r = ComputeIPCComparison(b.step(), QString::fromStdString(unnamed.string()));
    // The status tells whether the netlist could be read and used, not whether anything was
    // compared; that is what nothingToCompare is for.
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.nothingToCompare);
    EXPECT_EQ(r.openCount + r.shortCount, 0);
    EXPECT_EQ(r.state, ZrAnalysisItemSol::kNormal);
    EXPECT_EQ(r.resultText, "Nothing to compare: the IPC file names no net");
    ASSERT_NE(r.tool, nullptr);
    // The dialog's summary of the kept tool says the same.
    const ZrIPCComparisonResult again = SummariseIPCTool(*r.tool);
    EXPECT_TRUE(again.nothingToCompare);
    EXPECT_EQ(again.state, ZrAnalysisItemSol::kNormal);
    ZrAnalysisItemSol sol;
    FillIPCItemSol(sol, r);
    EXPECT_EQ(sol.state, 1);
    // A netlist with named nets beside its N/C records compares them.
    EXPECT_FALSE(ComputeIPCComparison(b.step(), QString::fromStdString(tools_fixture::Netlist().string()))
                     .nothingToCompare);
}

TEST(IPCComparisonCompute, TheHandMadeBoard) {
    DevicesBoard b(false);
    // A non-ASCII folder: the path stays UTF-8 all the way.
    TempFolder tmp;
    fs::create_directory(tmp.path / "\xe7\xbd\x91\xe8\xa1\xa8");
    const fs::path copy = tmp.path / "\xe7\xbd\x91\xe8\xa1\xa8" / "devices.ipc";
    fs::copy_file(tools_fixture::Netlist(), copy);
    const ZrIPCComparisonResult r = ComputeIPCComparison(b.step(), QString::fromStdString(copy.string()));
    // Checked with ASSERT because the rows below are built from the tool, which a failed
    // comparison need not provide.
    ASSERT_EQ(r.status, 0);
    ASSERT_NE(r.tool, nullptr);
    EXPECT_EQ(r.openCount, 1);   // NET_D
    EXPECT_EQ(r.shortCount, 1);  // NET_A and NET_C
    EXPECT_EQ(r.summary, "Off: 1 Short: 1");
    // Opens and shorts that were found are a warning; the error state is kept for a netlist that
    // could not be used.
    EXPECT_EQ(r.state, ZrAnalysisItemSol::kWarning);
    EXPECT_EQ(r.resultText, r.summary);

    // Built from the step this time, so the rows can name the layers their nets lie on.
    const ZrNetLayerIndex layers(b.step());
    const std::vector<ZrNetResultRow> off = BuildOffRows(*r.tool, layers);
    ASSERT_EQ(off.size(), 1u);
    EXPECT_EQ(off[0].ipcNets, QStringList{"NET_D"});
    ASSERT_EQ(off[0].layers.size(), 1u);
    // NET_D's points lie on the bottom copper alone, so no other layer may be listed for it.
    EXPECT_EQ(off[0].layers[0], b.gbl);
    const std::vector<ZrNetResultRow> shorts = BuildShortRows(*r.tool, layers);
    ASSERT_EQ(shorts.size(), 1u);
    EXPECT_EQ(shorts[0].ipcNets.join(","), "NET_A,NET_C");
    EXPECT_EQ(shorts[0].layers, std::vector<ZrLayerref*>{b.gtl});
    // J1's pins reach both copper layers and the drill layer.
    int pins = 0;
    for (const ZrNetResultRow& row : BuildNormalRows(*r.tool, layers)) {
        if (!row.ipcNets.front().startsWith("J1P")) continue;
        ++pins;
        // The order of the layers is compared too: top copper, bottom copper, then drill.
        EXPECT_EQ(row.layers, (std::vector<ZrLayerref*>{b.gtl, b.gbl, b.drl}));
    }
    // Guards the loop above, which would pass without a single check if no row name began with
    // J1P.
    EXPECT_EQ(pins, 10);
}

// The netlist's own nets, read from its 317 and 327 records: the net name
// field (columns 4 to 17), "N/C" left out.
std::set<std::string> NetlistNets(const fs::path& netlist) {
    // Reads the file without the comparison code, so the expected names do not depend on what is
    // being tested. The set merges the many records of one net.
    std::set<std::string> nets;
    std::ifstream in(netlist);
    std::string line;
    while (std::getline(in, line)) {
        // rfind with position 0 is a test of the line's beginning. A line that passes has at least
        // three characters, so substr(3, 14) cannot throw and is simply cut short on a short line.
        if (line.rfind("317", 0) != 0 && line.rfind("327", 0) != 0) continue;
        std::string name = line.substr(3, 14);
        // Trims the padding: for NET1 followed by blanks the last other character is at 3, so
        // erasing starts at 4. For a field of blanks alone, npos + 1 wraps to 0 and the whole name
        // is erased.
        name.erase(name.find_last_not_of(' ') + 1);
        if (!name.empty() && name != "N/C") nets.insert(name);
    }
    return nets;
}

// Binary mode keeps the line ends as they are, so the text can be written back with nothing
// changed but the cut. A file that cannot be opened gives an empty string.
std::string FileText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(IPCComparisonCompute, RealBoardAgainstItsOwnNetlist) {
    const fs::path set = allegro_set::Folder();
    if (!fs::is_directory(set)) GTEST_SKIP() << "shared test data absent";
    const fs::path netlist = set / "08_057494d-ipc356.ipc";
    const struct {
        const char* name;
        bool cut;
    } cases[] = {{"untouched", false}, {"one track cut", true}};
    // Both passes import the board afresh, so the cut of the second cannot reach the first.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder tmp;
        std::string top = FileText(set / "l1_primary.art");
        if (c.cut) {
            // The middle stroke of one track becomes a move.
            const std::size_t at = top.find("\nX42000D01*");
            // The search text begins with the line feed, so it matches a whole command and not the
            // tail of a longer coordinate line. If it is missing there is nothing to cut, and the
            // pass would prove nothing.
            ASSERT_NE(at, std::string::npos);
            // Replaces 11 characters, the line feed included, with as many. In Gerber D01 draws to
            // the point and D02 moves there without drawing, so the stroke vanishes while the
            // following strokes keep their starting point.
            top.replace(at, 11, "\nX42000D02*");
        }
        const fs::path topFile = tmp.Write("l1_primary.art", top);
        ZrJob* job = ZrJob::Create();
        ZrStep* step = ZrStep::Create();
        job->AppendStep(step);
        // The top layer comes from the temporary folder, cut or not; the other layers and the
        // drill file are the shared ones.
        allegro_set::Import(job, step,
                            {topFile, set / "l2_gnd.art", set / "l3_vcc.art", set / "l4_secondary.art",
                             set / "ncdrill-1-4.drl"});
        const ZrIPCComparisonResult r = ComputeIPCComparison(step, QString::fromStdString(netlist.string()));
        ASSERT_EQ(r.status, 0);
        const ZrNetLayerIndex layers(step);
        const std::vector<ZrNetResultRow> off = BuildOffRows(*r.tool, layers);
        // Holds for both passes: removing copper can open a net but not join two.
        EXPECT_EQ(r.shortCount, 0);
        if (!c.cut) {
            EXPECT_EQ(r.openCount, 0);
            EXPECT_TRUE(off.empty());
            std::set<std::string> rows;
            for (const ZrNetResultRow& row : BuildNormalRows(*r.tool, layers)) {
                rows.insert(row.ipcNets.front().toStdString());
                EXPECT_FALSE(row.layers.empty());
            }
            // With no net open, all nets named in the file must come back as normal rows, with
            // none missing and none added.
            EXPECT_EQ(rows, NetlistNets(netlist));
        } else {
            EXPECT_EQ(r.openCount, 1);
            ASSERT_EQ(off.size(), 1u);
            // The cut leaves the net in two pieces, so one IPC net is matched by two board nets.
            EXPECT_EQ(off[0].boardNets.size(), 2);
            EXPECT_FALSE(off[0].layers.empty());
        }
        // The rows hold pointers to layers of this job, so it is released after the last check
        // that reads them.
        job->Release();
    }
}

// The designators of the real netlist read from its records: per side the
// distinct designators of the 327 records (access 01 the top, 04 the bottom
// of this four-layer set), and the number of A00 records of components.
struct NetlistComponents {
    std::set<std::string> all, top, bottom;
    // Counts records, not designators: a connector with ten such pins adds ten here but one name
    // to the set.
    int plugPoints = 0;
};

NetlistComponents ScanComponents(const fs::path& netlist) {
    NetlistComponents c;
    std::ifstream in(netlist);
    std::string line;
    while (std::getline(in, line)) {
        // The access field ends at the 41st character, so shorter lines are passed over. This also
        // keeps the substr calls below within the line.
        if (line.size() < 41 || (line.rfind("317", 0) != 0 && line.rfind("327", 0) != 0)) continue;
        std::string ref = line.substr(20, 6);
        ref.erase(ref.find_last_not_of(' ') + 1);
        // Vias have records of the same form but belong to no component, and a blank field names
        // none.
        if (ref.empty() || ref == "VIA") continue;
        c.all.insert(ref);
        const std::string access = line.substr(38, 3);
        // Surface records are sorted by side. One with any other access still counts in the full
        // set, but for neither side.
        if (line.rfind("327", 0) == 0) {
            if (access == "A01") c.top.insert(ref);
            if (access == "A04") c.bottom.insert(ref);
        } else if (access == "A00") {
            // Reached for 317 records alone, because the else belongs to the test for 327.
            ++c.plugPoints;
        }
    }
    return c;
}

TEST(IPCComparisonCompute, RealBoardComponentStatistics) {
    const fs::path set = allegro_set::Folder();
    if (!fs::is_directory(set)) GTEST_SKIP() << "shared test data absent";
    const fs::path netlist = set / "08_057494d-ipc356.ipc";
    const NetlistComponents expected = ScanComponents(netlist);
    // If the scan found nothing, the comparisons further down could agree on zero and the test
    // would say little.
    ASSERT_FALSE(expected.top.empty());
    TempFolder tmp;
    std::string bom = "Designator,Footprint,Value\n";
    // The parts list names each designator of the netlist once, taken from a set, which is why no
    // duplicates may be reported below. The designator serves as the value too, so that no two
    // parts share one.
    for (const std::string& d : expected.all) bom += d + ",FP," + d + "\n";
    const fs::path bomFile = tmp.Write("bom.csv", bom);
    ZrJob* job = ZrJob::Create();
    ZrStep* step = ZrStep::Create();
    job->AppendStep(step);
    allegro_set::Import(job, step,
                        {set / "l1_primary.art", set / "l2_gnd.art", set / "l3_vcc.art", set / "l4_secondary.art",
                         set / "ncdrill-1-4.drl"});
    // ComputeAnalysis is given just the step and the parts list, so the netlist has to be set on
    // the step beforehand.
    step->setDefaultPathAndAnalysis(netlist.string());
    const ZrComponentAnalysis a = ZrTypesDevices::ComputeAnalysis(step, QString::fromStdString(bomFile.string()));
    ASSERT_TRUE(a.bomRead);
    // Components are counted as distinct designators per side, whereas the plug joints below are
    // counted per record.
    EXPECT_EQ(a.counts.topComponents, static_cast<int>(expected.top.size()));
    EXPECT_EQ(a.counts.bottomComponents, static_cast<int>(expected.bottom.size()));
    EXPECT_EQ(a.counts.plugJoints, expected.plugPoints);
    EXPECT_TRUE(a.devices->GetStatistics().duplicateDesignators.isEmpty());
    job->Release();
}

}  // namespace
