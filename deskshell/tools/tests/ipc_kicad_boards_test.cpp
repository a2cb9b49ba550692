// The netlist comparison on real KiCad output: demo boards plotted by
// KiCad 6 with KiCad's own IPC-D-356 netlist (testdata/kicad-boards), read
// as the headless run reads a folder. KiCad writes the netlist part by part,
// so every net's records lie scattered through the file. A clean board has
// no open and no short, a cut track is one open and a bridge one short; the
// dialog's rows say the same.

#include <gtest/gtest.h>

#include <QString>
#include <set>

#include "auditcore/testsupport/KiCadBoardSets.h"
#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrStep.h"
#include "deskshell/audititems/AuditStepPreparation.h"
#include "deskshell/tools/ZrIPCComparisonCompute.h"
#include "deskshell/tools/tests/tools_fixture.h"

namespace {

using tools_fixture::TempFolder;

struct WorkspaceRelease {
    void operator()(ZrWorkspace* w) const { w->Release(); }
};

// The folder imported and prepared as the headless run does, then compared
// with the netlist beside it.
struct ComparedBoard {
    std::unique_ptr<ZrWorkspace, WorkspaceRelease> workspace{ZrWorkspace::Create()};
    ZrIPCComparisonResult result;
    ZrStep* step = nullptr;

    explicit ComparedBoard(const fs::path& folder) {
        workspace->GerberFileOpen(folder.wstring() + L"/\n", nullptr, nullptr, true);
        ZrJob* job = workspace->GetCurJob();
        step = job ? job->GetWorkStep() : nullptr;
        if (!step) return;
        prepareAuditStep(step);
        const QString netlist = findIpcNetlist(QString::fromStdString(folder.string()));
        step->setDefaultPathAndAnalysis(netlist.toStdString());
        result = ComputeIPCComparison(step, netlist);
    }
};

TEST(IPCKiCadBoards, CleanCutAndBridged) {
    if (!kicad_boards::Present()) GTEST_SKIP() << "the KiCad board sets are absent";
    const struct {
        const char* variant;
        int opens, shorts;
    } variants[] = {{"clean", 0, 0}, {"cut", 1, 0}, {"bridge", 0, 1}};
    for (const std::string& board : kicad_boards::Boards()) {
        for (const auto& v : variants) {
            SCOPED_TRACE(board + " " + v.variant);
            TempFolder folder;
            ASSERT_TRUE(kicad_boards::Assemble(board, v.variant, folder.path));
            ComparedBoard b(folder.path);
            ASSERT_NE(b.step, nullptr);
            ASSERT_EQ(b.result.status, 0);
            EXPECT_EQ(b.result.openCount, v.opens);
            EXPECT_EQ(b.result.shortCount, v.shorts);

            const ZrNetLayerIndex layers(b.step);
            const std::vector<ZrNetResultRow> off = BuildOffRows(*b.result.tool, layers);
            ASSERT_EQ(off.size(), static_cast<std::size_t>(v.opens));
            for (const ZrNetResultRow& row : off) EXPECT_EQ(row.boardNets.size(), 2);
            // The short is one row of two different nets, never a net
            // listed with itself.
            const std::vector<ZrNetResultRow> shorts = BuildShortRows(*b.result.tool, layers);
            ASSERT_EQ(shorts.size(), static_cast<std::size_t>(v.shorts));
            for (const ZrNetResultRow& row : shorts) {
                EXPECT_EQ(row.ipcNets.size(), 2);
                EXPECT_EQ(std::set<QString>(row.ipcNets.begin(), row.ipcNets.end()).size(), 2u);
            }
            // Every net of the netlist is one row, whatever the order of its records.
            std::set<std::string> names;
            for (const IPC_NET_INFORMATION& net : b.result.tool->vecNetInfo) {
                EXPECT_TRUE(names.insert(net.strNetName).second) << net.strNetName;
            }
        }
    }
}

}  // namespace
