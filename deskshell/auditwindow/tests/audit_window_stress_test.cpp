// A random sequence of run commands that must leave the audit window
// consistent; the program also runs under the sanitizers.
#include <QRandomGenerator>

#include "deskshell/auditwindow/tests/audit_window_fixture.h"

namespace auditwin {
namespace {

// Start, pause, restart, close of the progress dialog and unit switches in
// a random order, with the real items of the board size, the track width,
// the hole gaps and the components, whose host calls cross to the user
// interface thread.
TEST_F(AuditWindowTest, RandomRunCommandsLeaveTheWindowConsistent) {
    ZrAuditWidget* w = Make();
    Show(w);
    OpenBoard(w);
    WriteRules({Rule("PCBSize", 1), Rule("MinLineWidth", 1), Rule("HoleToHole", 1), Rule("TypesDevices", 1),
                Rule("IPCComparison", 1)});
    QRandomGenerator random(20261216);
    for (int step = 0; step < 60; ++step) {
        const int command = static_cast<int>(random.bounded(6));
        SCOPED_TRACE(QStringLiteral("step %1, command %2").arg(step).arg(command).toStdString());
        switch (command) {
            case 0:
                w->OnShowAuditPreDlg();
                break;
            case 1:
                w->OnStopAnalysis(true);
                break;
            case 2:
                w->OnStopAnalysis(false);
                break;
            case 3:
                w->OnCloseAuditPreDlg();
                EXPECT_FALSE(w->RunInProgress());
                break;
            case 4:
            {
                // A switch to the other unit; the same unit changes nothing.
                const bool toMM = View(w)->winMsg->workspace->GetCurUnitMode() != ZR_UNIT_MM;
                QMetaObject::invokeMethod(w, toMM ? "OnMM" : "OnInch");
                EXPECT_EQ(View(w)->winMsg->workspace->GetCurUnitMode(), toMM ? ZR_UNIT_MM : ZR_UNIT_INCH);
                EXPECT_FALSE(w->RunInProgress());
            }
                break;
            default:
                QTest::qWait(static_cast<int>(random.bounded(30)));
                break;
        }
        QCoreApplication::processEvents();
    }
    w->StopRunAndWait();
    ASSERT_TRUE(WaitRunEnd(w));
    const ZrViewAuditState* record = View(w)->AuditState();
    EXPECT_LE(record->results.size(), static_cast<int>(record->items.size()));
    // A last run from a clean state completes.
    ZrWorkspace::setInterrupt(false);
    w->OnStopAnalysis(false);
    ASSERT_TRUE(WaitRunEnd(w));
    EXPECT_EQ(View(w)->AuditState()->results.size(), 4);
}

}  // namespace
}  // namespace auditwin
