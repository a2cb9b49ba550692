// Netlist against board nets: opens, shorts, unassigned points, names whose
// records lie apart and the choice of parser.

#include <gtest/gtest.h>

#include "auditcore/copper/IPCNetsComparisonTool.h"
#include "auditcore/testsupport/TestBoard.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/shapes/ZrGeo.h"

namespace {

// Board shapes standing for copper islands: shape i carries board net id i.
struct Islands {
    std::vector<ZrGeoShape*> shapes;
    // The loop includes n, so n + 1 shapes are made and the index equals the board net id; the
    // cases use indexes from 1.
    explicit Islands(int n) {
        for (int i = 0; i <= n; ++i) {
            shapes.push_back(new ZrGeoShape());
            shapes.back()->SetBoardNetId(i);
        }
    }
    // Points only borrow these shapes, so the Islands object has to outlive every comparison that
    // uses them.
    ~Islands() {
        for (ZrGeoShape* s : shapes) delete s;
    }
};

// A null shape stands for a point with no copper under it.
IPC_POINT_INFORMATION_EX Point(const char* net, ZrGeoShape* shape) {
    IPC_POINT_INFORMATION_EX p;
    p.netName = net;
    p.shape = shape;
    return p;
}

// Feeds the records by index in place of a netlist file. Returning false at the first index past
// the end closes the list, so an empty vector ends at once.
void Compare(IPCNetsComparisonTool& tool, const std::vector<IPC_POINT_INFORMATION_EX>& points) {
    tool.CompareRecords([&points](int i, IPC_POINT_INFORMATION_EX& out) {
        if (i >= static_cast<int>(points.size())) return false;
        out = points[i];
        return true;
    });
}

// A net is open when its points lie on more than one board net. Points sharing an island add one
// id to the set, and a net split into three pieces still counts as one open.
std::size_t Opens(const IPCNetsComparisonTool& t) {
    std::size_t n = 0;
    for (const auto& net : t.vecNetInfo) n += net.setBoardNet.size() > 1;
    return n;
}

// The reverse view: a board net claimed by more than one named net is one short, however many
// names meet there.
std::size_t Shorts(const IPCNetsComparisonTool& t) {
    std::size_t n = 0;
    for (const auto& entry : t.mapBoardNet) n += entry.second.size() > 1;
    return n;
}

TEST(IPCNetsComparisonTool, OpensShortsAndUnassignedPoints) {
    Islands is(4);
    struct Case {
        const char* name;
        std::vector<IPC_POINT_INFORMATION_EX> points;
        std::size_t nets, opens, shorts, noCopper;
    };
    // In the case with a cut and a bridge, A lies on islands 1 and 4, which is the open, while B
    // and C share island 3, which is the short; B's second record adds no net. N/C beside a named
    // net adds nothing to the net count, yet a list holding just an N/C point still gives one.
    const std::vector<Case> cases = {
        {"one board net", {Point("A", is.shapes[1]), Point("A", is.shapes[1])}, 1, 0, 0, 0},
        {"two islands", {Point("A", is.shapes[1]), Point("A", is.shapes[2])}, 1, 1, 0, 0},
        {"two nets on one area", {Point("A", is.shapes[1]), Point("B", is.shapes[1])}, 2, 0, 1, 0},
        {"N/C and unknown never short",
         {Point("A", is.shapes[1]), Point("N/C", is.shapes[1]), Point("UnknowNet", is.shapes[1])},
         1,
         0,
         0,
         0},
        // One net's records scattered among others' (as KiCad writes them,
        // part by part) are still one net.
        {"a name repeated later",
         {Point("A", is.shapes[1]), Point("B", is.shapes[2]), Point("A", is.shapes[1])},
         2,
         0,
         0,
         0},
        {"scattered records of two clean nets",
         {Point("A", is.shapes[1]), Point("B", is.shapes[2]), Point("N/C", is.shapes[3]), Point("A", is.shapes[1]),
          Point("B", is.shapes[2]), Point("A", is.shapes[1])},
         2,
         0,
         0,
         0},
        {"a repeated name on another island is an open",
         {Point("A", is.shapes[1]), Point("B", is.shapes[2]), Point("A", is.shapes[3])},
         2,
         1,
         0,
         0},
        {"scattered records of two nets on one area are one short",
         {Point("A", is.shapes[2]), Point("C", is.shapes[3]), Point("B", is.shapes[2]), Point("A", is.shapes[2]),
          Point("B", is.shapes[2])},
         3,
         0,
         1,
         0},
        {"a cut and a bridge together",
         {Point("A", is.shapes[1]), Point("B", is.shapes[3]), Point("C", is.shapes[3]), Point("A", is.shapes[4]),
          Point("B", is.shapes[3])},
         3,
         1,
         1,
         0},
        {"a point over no copper", {Point("A", is.shapes[1]), Point("A", nullptr)}, 1, 0, 0, 1},
        {"no named points", {Point("N/C", is.shapes[1])}, 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IPCNetsComparisonTool* t = IPCNetsComparisonTool::Create();
        Compare(*t, c.points);
        EXPECT_EQ(t->vecNetInfo.size(), c.nets);
        EXPECT_EQ(Opens(*t), c.opens);
        EXPECT_EQ(Shorts(*t), c.shorts);
        EXPECT_EQ(t->vecNoCopperPoint.size(), c.noCopper);
        // The map holds pointers to elements of vecNetInfo, so they must lie inside its present
        // storage. Pointers taken before the vector grew would fail this range check.
        for (const auto& entry : t->mapBoardNet)
            for (const IPC_NET_INFORMATION* info : entry.second) {
                EXPECT_GE(info, t->vecNetInfo.data());
                EXPECT_LT(info, t->vecNetInfo.data() + t->vecNetInfo.size());
            }
        t->Release();
    }
}

TEST(IPCNetsComparisonTool, UsualCountAndCopies) {
    Islands is(5);
    IPCNetsComparisonTool t;
    Compare(t, {Point("A", is.shapes[1]), Point("B", is.shapes[2]), Point("B", is.shapes[3]), Point("C", is.shapes[4]),
                Point("C", is.shapes[5])});
    // A has one point on one island, B and C two points on two islands each, so 2 is the commonest
    // count.
    EXPECT_EQ(t.nUsualNetCount, 2);
    IPCNetsComparisonTool copy(t);
    ASSERT_EQ(copy.mapBoardNet.size(), t.mapBoardNet.size());
    // Copying the map as it stands would leave its pointers in the first tool's vector. They have
    // to be moved to the same nets in the copy's own vector.
    for (const auto& entry : copy.mapBoardNet)
        for (const IPC_NET_INFORMATION* info : entry.second) {
            EXPECT_GE(info, copy.vecNetInfo.data());
            EXPECT_LT(info, copy.vecNetInfo.data() + copy.vecNetInfo.size());
        }
    EXPECT_EQ(copy.pOwnParser, nullptr);
}

TEST(IPCNetsComparisonTool, ParserChoice) {
    TestBoard b;
    IPCNetsComparisonTool unset;
    // Without a step the comparison gives up with -1, whatever the path.
    EXPECT_EQ(unset.NetIPCComparison("a.ipc"), -1);

    IPCNetsComparisonTool t;
    t.pStep = b.step();
    // No parser on the step and an empty path: nothing to compare.
    EXPECT_EQ(t.NetIPCComparison(""), -1);
    EXPECT_EQ(b.step()->GetIPCParseDeviceByCurStep(), nullptr);
    EXPECT_EQ(t.pOwnParser, nullptr);

    // Giving the step a path creates its parser, which the tool then shares as long as it is asked
    // for that same path.
    b.step()->SetIpcFliePath("board.ipc");
    ASSERT_NE(b.step()->GetIPCParseDeviceByCurStep(), nullptr);
    t.NetIPCComparison("board.ipc");
    EXPECT_EQ(t.pOwnParser, nullptr);  // the step's own parser reads that path
    // A path that differs from the step's makes the tool open a parser of its own. The return
    // values are ignored here, since the test is about which parser gets picked.
    t.NetIPCComparison("other.ipc");
    ASSERT_NE(t.pOwnParser, nullptr);
    const IPCParseDevice* own = t.pOwnParser;
    t.NetIPCComparison("other.ipc");
    // Asking for the same path again must reuse the parser, not build another.
    EXPECT_EQ(t.pOwnParser, own);
    t.NetIPCComparison("third.ipc");
    ASSERT_NE(t.pOwnParser, nullptr);
    // The new parser is recognised by its path and not by comparing with own, which may point to a
    // deleted object whose address has been used again.
    EXPECT_EQ(t.pOwnParser->GetIPCFilePath(), "third.ipc");
    EXPECT_EQ(t.getFilePath(), "third.ipc");
    t.NetIPCComparison("netlist.txt");
    // A name ending in .txt gets no parser, and the one left from third.ipc must be dropped so
    // that its data can't answer for this file.
    EXPECT_EQ(t.pOwnParser, nullptr);
    EXPECT_EQ(t.NetIPCComparison("netlist.txt"), -1);
}

}  // namespace
