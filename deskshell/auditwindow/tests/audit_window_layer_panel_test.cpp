// The layer panel inside the audit window: it sits left of the design tabs,
// shows the job of the tab in front, lets go of the rows when the job goes,
// and its buttons and the result panel's request reach their receivers.
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>

#include "boardkit/model/ZrContext.h"
#include "boardkit/model/ZrLayer.h"
#include "deskshell/auditwindow/ZrAuditLP.h"
#include "deskshell/auditwindow/ZrAuditLPForm.h"
#include "deskshell/auditwindow/tests/audit_window_fixture.h"
#include "deskshell/auditwindow/CTabWidget.h"
#include "deskshell/boardview/ZrLayerItem.h"
#include "deskshell/boardview/ZrLayerSort.h"

namespace auditwin {

TEST_F(AuditWindowTest, TheLayerPanelShowsTheJobOfTheTabInFrontLeftOfTheBoard) {
    ZrAuditWidget* w = Make();
    Show(w);
    OpenBoard(w);
    ZrAuditLP* lp = w->leftPanel;
    ASSERT_NE(lp, nullptr);
    ZrJob* job = View(w)->winMsg->workspace->GetCurJob();
    ASSERT_EQ(lp->RowCount(), static_cast<int>(job->GetLayers().size()));
    for (int i = 0; i < lp->RowCount(); ++i)
        EXPECT_EQ(lp->Row(i)->GetName(), QString::fromWCharArray(job->GetLayers()[static_cast<std::size_t>(i)]->GetName()));
    EXPECT_EQ(lp->GetStep(), Step(w));
    EXPECT_EQ(lp->ui->label_job->text(), "Job: " + QString::fromWCharArray(job->GetJobName()));
    EXPECT_EQ(lp->ui->comboBox_step->currentText(), QString::fromWCharArray(Step(w)->GetStepName()));
    EXPECT_LT(lp->mapTo(w, QPoint()).x(), w->tabWidget->mapTo(w, QPoint()).x());
    EXPECT_GT(lp->width(), 90);
    QDir().mkpath(QString::fromUtf8(PELLORA_PICTURE_DIR));
    w->grab().save(QString::fromUtf8(PELLORA_PICTURE_DIR) + "/audit_window_layer_panel.png");

    // A new design tab is empty; the first one shows its rows again.
    w->createSubWindow(QStringLiteral("Job2"));
    EXPECT_EQ(lp->RowCount(), 0);
    EXPECT_EQ(lp->winMsg, View(w)->winMsg);
    w->tabWidget->setCurrentIndex(0);
    w->onTabBarClicked(0);
    EXPECT_EQ(lp->RowCount(), static_cast<int>(job->GetLayers().size()));
    EXPECT_EQ(lp->winMsg, View(w)->winMsg);

    // The result panel's layer count opens the layer editor.
    Q_EMIT w->rightPanel->ShowLayerCntDlg();
    ASSERT_NE(lp->layerSortDlg, nullptr);
    EXPECT_TRUE(lp->layerSortDlg->isVisible());
    Q_EMIT View(w)->winMsg->CloseAllDlg();
    EXPECT_FALSE(lp->layerSortDlg->isVisible());

    // A job closed straight on the workspace, without the view's
    // announcement: the rows let go of its layers, as when the view says so.
    ZrWorkspace* ws = View(w)->winMsg->workspace;
    const std::uint64_t serial = ws->GetJobSerial();
    ws->CloseOldJob();
    EXPECT_NE(ws->GetJobSerial(), serial);
    EXPECT_FALSE(lp->ShowsReplacedJob());
    EXPECT_EQ(lp->RowCount(), 0);
    EXPECT_EQ(lp->GetJob(), nullptr);
    EXPECT_EQ(lp->GetStep(), nullptr);
    lp->repaint();
    OpenBoard(w);
    ASSERT_EQ(lp->RowCount(), static_cast<int>(ws->GetCurJob()->GetLayers().size()));

    // The job going empties the panel before the layers go.
    Q_EMIT View(w)->DelJob();
    EXPECT_EQ(lp->RowCount(), 0);
    EXPECT_EQ(lp->GetStep(), nullptr);
    EXPECT_EQ(lp->ui->label_job->text(), "Job:");
}

TEST_F(AuditWindowTest, TheLayerPanelsDfmButtonStartsARun) {
    ZrAuditWidget* w = Make();
    Show(w);
    OpenBoard(w);
    WriteRules({Rule("MinLineWidth", 1)});
    UseSlowItem(50);
    QTest::mouseClick(w->leftPanel->ui->btn_dfm, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([] { return slowStarted.load() == 1; }, 60000));
    w->StopRunAndWait();
    EXPECT_TRUE(WaitRunEnd(w));
}

TEST_F(AuditWindowTest, TheSimulationButtonShowsThePictureAndWhileItShowsTheBoardAgain) {
    ZrAuditWidget* w = Make();
    Show(w);
    OpenBoard(w);
    ZrAuditLP* lp = w->leftPanel;
    ZrContext* context = View(w)->winMsg->workspace->GetActiveContext();
    ASSERT_NE(context, nullptr);
    ASSERT_FALSE(context->GetShowImage());
    QSignalSpy simpic(lp, &ZrAuditLP::Btn_simpic_clicked);
    QSignalSpy actual(lp, &ZrAuditLP::Btn_actual_clicked);
    QTest::mouseClick(lp->ui->btn_sim, Qt::LeftButton);
    EXPECT_EQ(simpic.count(), 1);
    EXPECT_EQ(actual.count(), 0);
    EXPECT_TRUE(context->GetShowImage());
    EXPECT_EQ(lp->ui->stackedWidget->currentIndex(), 1);
    // The same button while the picture shows: the design again, through
    // the result panel.
    QTest::mouseClick(lp->ui->btn_sim, Qt::LeftButton);
    EXPECT_EQ(actual.count(), 1);
    EXPECT_EQ(simpic.count(), 1);
    EXPECT_FALSE(context->GetShowImage());
    EXPECT_EQ(lp->ui->stackedWidget->currentIndex(), 0);
    // The board shows: the picture request comes first again.
    QTest::mouseClick(lp->ui->btn_sim, Qt::LeftButton);
    EXPECT_EQ(simpic.count(), 2);
    EXPECT_TRUE(context->GetShowImage());
}

}  // namespace auditwin
