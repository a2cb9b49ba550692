// The commands that reach the report windows and settings pages: the BOM
// analysis of the Tool menu and its toolbar, the DFM check report and the
// SMT assembly drawing of the File menu and the report button of the
// progress dialog, the general and proxy settings of the Setting menu, and
// the platform's standard undo and redo keys; each opens its window for the
// design in front and is refused without a design, during a run or (the
// reports) before a finished run.
#include <QAction>
#include <QMenu>
#include <QSettings>
#include <QShortcut>
#include <QListWidget>
#include <QTableWidget>
#include <QToolBar>

#include <cmath>

#include "auditcore/workspace/ZrUndoStack.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrLayerref.h"
#include "deskshell/auditwindow/ZrAuditPreviewForm.h"
#include "deskshell/auditwindow/tests/audit_window_fixture.h"
#include "deskshell/boardview/ZrBoardWindow.h"
#include "deskshell/bom/zrBomFileAnalysis.h"
#include "deskshell/orders/ZrScoringReport.h"
#include "deskshell/settings/ZrSetting.h"
#include "deskshell/settings/zrProxySetting.h"
#include "deskshell/shell/ZrMainTabWidget.h"
#include "deskshell/shell/ZrMainWindow.h"
#include "deskshell/testsupport/HangDeadline.h"
#include "deskshell/tools/ZrUtilization.h"

namespace auditwin {
namespace {

const char* const kRunRefusal = "A DFM analysis is already running, please wait until it ends !";
const char* const kNoFinishedRun = "No DFM analysis has finished on this design yet: run \"DFM\" to the end first !";

class AuditReach : public AuditWindowTest {
protected:
    void TearDown() override {
        main.reset();
        ZrMainTabWidget::SetAuditWindowFactory(nullptr);
        AuditWindowTest::TearDown();
    }
    // A shown window with the board open and a run of the slow item that
    // went through to its end.
    ZrAuditWidget* FinishedRun() {
        ZrAuditWidget* w = Make();
        Show(w);
        OpenBoard(w);
        WriteRules({Rule("MinLineWidth", 1)});
        UseSlowItem(1);
        w->OnShowAuditPreDlg();
        EXPECT_TRUE(WaitRunEnd(w));
        QCoreApplication::processEvents();
        return w;
    }
    // Where the PDF outputs go, and how often a name was asked for.
    void AnswerPdfNames(ZrAuditWidget* w) {
        w->askPdfFileName = [this](QWidget*, const QString&, const QString&, const QString&) {
            ++asked;
            return m_work.path() + QStringLiteral("/out") + QString::number(asked) + QStringLiteral(".pdf");
        };
    }
    QByteArray OutputHead(int number) const {
        QFile file(m_work.path() + QStringLiteral("/out") + QString::number(number) + QStringLiteral(".pdf"));
        return file.open(QIODevice::ReadOnly) ? file.read(5) : QByteArray();
    }
    static void Activate(QWidget* w) {
        QApplication::setActiveWindow(w);
        ASSERT_TRUE(QTest::qWaitForWindowActive(w, eventwaits::kHangMs));
    }
    std::unique_ptr<ZrMainWindow> main;
    int asked = 0;
};

TEST_F(AuditReach, TheNewCommandsStandInTheirMenusAndToolbar) {
    ZrAuditWidget* w = Make();
    const QList<QAction*> file = w->menuFile->actions();
    const int pdf = file.indexOf(w->actExportPdf);
    ASSERT_GE(pdf, 0);
    EXPECT_EQ(file.mid(pdf, 3), (QList<QAction*>{w->actExportPdf, w->actExportReport, w->actExportAssembly}));
    EXPECT_TRUE(w->menuTool->actions().contains(w->actBomAnalysis));
    EXPECT_TRUE(w->toolBar3->actions().contains(w->tbBomAnalysis));
    EXPECT_FALSE(w->tbBomAnalysis->icon().isNull());
    const QList<QAction*> setting = w->menuSetting->actions();
    EXPECT_TRUE(setting.contains(w->actSystemSetting));
    EXPECT_TRUE(setting.contains(w->actProxySetting));
}

TEST_F(AuditReach, TheBomCommandOpensTheWindowForTheDesignInFront) {
    ZrAuditWidget* w = Make();
    Show(w);
    OpenBoard(w);
    ASSERT_NE(w->bomAnalysis, nullptr);
    EXPECT_EQ(w->bomAnalysis->parent(), w);
    Q_EMIT w->actBomAnalysis->triggered(false);
    EXPECT_TRUE(w->bomAnalysis->isVisible());
    EXPECT_EQ(w->bomAnalysis->winMsg, w->winMsg);
    SaveWindowPicture(w->bomAnalysis, QString::fromUtf8(PELLORA_PICTURE_DIR), "bom_analysis_from_menu");
    w->bomAnalysis->hide();

    // Another design in front: the toolbar button opens it for that one.
    w->createSubWindow(QStringLiteral("second"));
    PointAtProgram(w);
    Q_EMIT w->tbBomAnalysis->triggered(false);
    EXPECT_TRUE(w->bomAnalysis->isVisible());
    EXPECT_EQ(w->bomAnalysis->winMsg, w->winMsg);
    EXPECT_EQ(w->bomAnalysis->winMsg, View(w)->winMsg);

    // An 8-layer board's BOM as its EDA tool exports it: each column gets
    // its kind in the window, the designators on Ref_des alone.
    const QString bom = m_work.path() + QStringLiteral("/eight-layer.csv");
    {
        QFile file(bom);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("Item_no,Part_class,Part_no,Rev,Descript,Partmfgr,Mfgr_pt_no,Qty,Ref_des\r\n"
                   "1,CAP,100-0402-470,A,\"0402,47PF,50V,C0G/NP0,5%\",Murata,GRM1555C1H470JA01D,2,\"C12,C15\"\r\n"
                   "2,RES,110-0402-103,A,\"0402,10K,1%,1/16W\",Yageo,RC0402FR-0710KL,4,\"R1,R2,R7,R8\"\r\n"
                   "3,IC,200-0001-358,B,\"IC,OPAMP,DUAL,SOIC-8\",TI,LM358DR,1,U1\r\n");
    }
    {
        BoxAnswerer boxes;
        w->bomAnalysis->loadFile(bom);
    }
    const QStringList titles = w->bomAnalysis->currentColumnTitles();
    ASSERT_GE(titles.size(), 9);
    const QString designator = zrBomFileAnalysis::standardColumnName(5, 1);
    EXPECT_EQ(titles.count(designator), 1) << titles.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(titles.indexOf(designator), 8) << titles.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(titles.at(4), zrBomFileAnalysis::standardColumnName(1, 1));
    EXPECT_EQ(titles.at(7), zrBomFileAnalysis::standardColumnName(4, 1));
    SaveWindowPicture(w->bomAnalysis, QString::fromUtf8(PELLORA_PICTURE_DIR), "bom_analysis_eight_layer");
}

TEST_F(AuditReach, TheBomCommandIsRefusedWithoutADesignLoggedOutAndDuringARun) {
    ZrAuditWidget* w = StartSlowRun(60000);
    {
        BoxAnswerer boxes;
        Q_EMIT w->actBomAnalysis->triggered(false);
        EXPECT_EQ(boxes.texts, QStringList{kRunRefusal});
    }
    EXPECT_FALSE(w->bomAnalysis->isVisible());
    w->StopRunAndWait();
    ASSERT_TRUE(WaitRunEnd(w));

    // A design still loading is not ready.
    w->winMsg->ready = false;
    Q_EMIT w->actBomAnalysis->triggered(false);
    EXPECT_FALSE(w->bomAnalysis->isVisible());
    w->winMsg->ready = true;

    ZrNetConnect::GetInstance()->SetLoginState(0);
    Q_EMIT w->tbBomAnalysis->triggered(false);
    EXPECT_FALSE(w->bomAnalysis->isVisible());
    ZrNetConnect::GetInstance()->SetLoginState(1);
    Q_EMIT w->tbBomAnalysis->triggered(false);
    EXPECT_TRUE(w->bomAnalysis->isVisible());
}

TEST_F(AuditReach, TheReportsWaitForAFinishedRunOfTheDesign) {
    ZrAuditWidget* w = Make();
    Show(w);
    OpenBoard(w);
    AnswerPdfNames(w);
    {
        BoxAnswerer boxes;
        Q_EMIT w->actExportReport->triggered(false);
        Q_EMIT w->actExportAssembly->triggered(false);
        EXPECT_EQ(boxes.texts, (QStringList{kNoFinishedRun, kNoFinishedRun}));
    }
    EXPECT_EQ(w->scoringReport, nullptr);
    EXPECT_EQ(asked, 0);

    // A paused run has not finished.
    window.reset();
    w = StartSlowRun(60000);
    AnswerPdfNames(w);
    {
        BoxAnswerer boxes;
        Q_EMIT w->actExportReport->triggered(false);
        Q_EMIT w->actExportAssembly->triggered(false);
        EXPECT_EQ(boxes.texts, (QStringList{kRunRefusal, kRunRefusal}));
    }
    w->StopRunAndWait();
    ASSERT_TRUE(WaitRunEnd(w));
    EXPECT_FALSE(w->HasFinishedRun(View(w)));
    EXPECT_FALSE(w->preview->Form().btn_report->isVisible());
    {
        BoxAnswerer boxes;
        Q_EMIT w->actExportReport->triggered(false);
        EXPECT_EQ(boxes.texts, QStringList{kNoFinishedRun});
    }
    EXPECT_EQ(asked, 0);
}

TEST_F(AuditReach, AfterAFinishedRunTheReportsAreWritten) {
    ZrAuditWidget* w = FinishedRun();
    AnswerPdfNames(w);
    ASSERT_TRUE(w->HasFinishedRun(View(w)));
    // The progress dialog offers the report once the run went through.
    EXPECT_TRUE(w->preview->Form().btn_report->isVisible());
    w->preview->Form().btn_report->click();
    ASSERT_NE(w->scoringReport, nullptr);
    EXPECT_TRUE(w->scoringReport->isVisible());
    EXPECT_EQ(w->scoringReport->winMsg, w->winMsg);
    w->scoringReport->outputButton->click();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(OutputHead(1), QByteArray("%PDF-"));
    w->scoringReport->closeButton->click();
    EXPECT_FALSE(w->scoringReport->isVisible());

    // The File menu's entries do the same.
    Q_EMIT w->actExportReport->triggered(false);
    EXPECT_TRUE(w->scoringReport->isVisible());
    Q_EMIT w->actExportAssembly->triggered(false);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(OutputHead(2), QByteArray("%PDF-"));

    // A design without a run in front: the open report dialog goes away, and
    // neither command writes anything.
    w->createSubWindow(QStringLiteral("second"));
    PointAtProgram(w);
    EXPECT_FALSE(w->scoringReport->isVisible());
    {
        BoxAnswerer boxes;
        Q_EMIT w->actExportReport->triggered(false);
        Q_EMIT w->actExportAssembly->triggered(false);
        EXPECT_EQ(boxes.texts, (QStringList{kNoFinishedRun, kNoFinishedRun}));
    }
    EXPECT_EQ(asked, 2);
}

TEST_F(AuditReach, TheSettingMenuOpensTheGeneralAndTheProxySettings) {
    ZrMainTabWidget::SetAuditWindowFactory([](QWidget* parent) { return new ZrAuditWidget(parent, false); });
    main = std::make_unique<ZrMainWindow>();
    auto* w = qobject_cast<ZrAuditWidget*>(main->TabWidget()->AuditWindow());
    ASSERT_NE(w, nullptr);
    Q_EMIT w->actSystemSetting->triggered(false);
    EXPECT_TRUE(main->SettingsDialog()->isVisible());
    Q_EMIT w->actProxySetting->triggered(false);
    EXPECT_TRUE(w->proxyDialog->isVisible());
}

TEST_F(AuditReach, TheShippedPanelTableGivesTheSampleBoardItsUtilisation) {
    // The build puts the same table beside the test programs as into the
    // program folder.
    const QString shipped = QCoreApplication::applicationDirPath() + QStringLiteral("/pinban.json");
    ASSERT_TRUE(QFile::exists(shipped));
    ASSERT_TRUE(QFile::copy(shipped, ProgramDir() + QStringLiteral("/pinban.json")));
    ZrAuditWidget* w = Make();
    Show(w);
    OpenSample(w);
    w->OnPCBSizeCal(false, true);
    ASSERT_EQ(w->boardSizeState, 1);
    {
        BoxAnswerer boxes;
        Q_EMIT w->actUtilization->triggered(false);
        EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(QLatin1Char('|')).toStdString();
    }
    ZrUtilization* dialog = w->utilizationDialog;
    ASSERT_TRUE(dialog->isVisible());
    EXPECT_GE(dialog->listWidget->count(), 3);
    dialog->btn_cal->click();
    QTableWidget* table = dialog->tableWidget;
    ASSERT_GT(table->rowCount(), 0);
    for (int row = 0; row < table->rowCount(); ++row) {
        const QTableWidgetItem* factor = table->item(row, 1);
        ASSERT_NE(factor, nullptr) << row;
        EXPECT_TRUE(factor->text().endsWith(QLatin1Char('%'))) << factor->text().toStdString();
        EXPECT_GT(factor->text().chopped(1).toDouble(), 50.0) << factor->text().toStdString();
        EXPECT_GT(table->item(row, 3)->text().toInt(), 0) << row;
    }
}

// The first feature of the first layer that has one.
ZrEntity* FirstFeature(ZrStep* step, ZrLayerref*& layer) {
    for (ZrLayerref* ref : step->GetAllLayerref()) {
        const std::vector<ZrEntity*> features = ref->GetAllEntity();
        if (features.empty()) continue;
        layer = ref;
        return features.front();
    }
    return nullptr;
}

TEST_F(AuditReach, CtrlZUndoesAMoveAndCtrlYAndCtrlShiftZRedoIt) {
    // A new user's table: no key is given yet.
    QFile::remove(QShortcutManagement::UserFilePath());
    ZrAuditWidget* w = Make();
    Show(w);
    OpenBoard(w);
    Activate(w);
    ZrWorkspace* ws = View(w)->winMsg->workspace;
    ZrLayerref* layer = nullptr;
    ZrEntity* feature = FirstFeature(Step(w), layer);
    ASSERT_NE(feature, nullptr);
    const double x = feature->GetBoundBox().minx;
    auto moved = [&] { return std::abs(feature->GetBoundBox().minx - (x + 2.0)) < 1e-9; };
    auto home = [&] { return std::abs(feature->GetBoundBox().minx - x) < 1e-9; };
    feature->Offset(2.0, 0.0);
    ws->ItemMoved(ws, layer, {feature}, AcGeVector2d(2.0, 0.0));
    ASSERT_TRUE(moved());

    QTest::keyClick(w, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(home());
    QTest::keyClick(w, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_TRUE(moved());
    QTest::keyClick(w, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(home());
    QTest::keyClick(w, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(moved());

    // Typed on the board itself, Ctrl+Z takes back one edit, not two.
    feature->Offset(3.0, 0.0);
    ws->ItemMoved(ws, layer, {feature}, AcGeVector2d(3.0, 0.0));
    ZrBoardWindow* board = View(w)->BoardWindow();
    ASSERT_NE(board, nullptr);
    QTest::keyClick(board, Qt::Key_Z, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_TRUE(moved());
}

TEST_F(AuditReach, AKeyTheTableGivesToAnActionIsThatActions) {
    {
        QSettings ini(QShortcutManagement::UserFilePath(), QSettings::IniFormat);
        ini.clear();
        ini.setValue(QStringLiteral("measure"), QStringLiteral("Ctrl+Y"));
    }
    ZrAuditWidget* w = Make();
    Show(w);
    QCoreApplication::processEvents();
    ASSERT_TRUE(w->undoKeys[0] && w->undoKeys[1] && w->undoKeys[2]);
    EXPECT_TRUE(w->undoKeys[0]->isEnabled());   // Ctrl+Z: free
    EXPECT_FALSE(w->undoKeys[1]->isEnabled());  // Ctrl+Y: the measure's
    EXPECT_TRUE(w->undoKeys[2]->isEnabled());   // Ctrl+Shift+Z: free

    // Given away on the settings page, Ctrl+Z stops undoing; freed, it
    // undoes again.
    const int measure = zrshortcut::IndexOfName(QStringLiteral("Measure"));
    ASSERT_GE(measure, 0);
    w->shortcutManager->setShortcutKey(zrshortcut::TranslatedName(measure), QStringLiteral("Ctrl+Z"));
    QCoreApplication::processEvents();
    EXPECT_FALSE(w->undoKeys[0]->isEnabled());
    EXPECT_TRUE(w->undoKeys[1]->isEnabled());
    w->shortcutManager->setShortcutKey(zrshortcut::TranslatedName(measure), QString());
    QCoreApplication::processEvents();
    EXPECT_TRUE(w->undoKeys[0]->isEnabled());

    // The built-in table the settings page restores gives Ctrl+Z to "Redo".
    w->shortcutManager->LoadShortcuts(QStringLiteral(":/data/shortcut_default.ini"));
    QCoreApplication::processEvents();
    EXPECT_FALSE(w->undoKeys[0]->isEnabled());
    EXPECT_TRUE(w->undoKeys[1]->isEnabled());
    EXPECT_TRUE(w->undoKeys[2]->isEnabled());
    QFile::remove(QShortcutManagement::UserFilePath());
}

}  // namespace
}  // namespace auditwin
