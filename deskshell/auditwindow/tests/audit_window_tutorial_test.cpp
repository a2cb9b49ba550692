// The audit window's tutorial step by step, real designs opened the way a
// user opens them (skipped without the test data), and screenshots of the
// window with an opened design and of the archive content list.
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>

#include "deskshell/auditwindow/CTabWidget.h"
#include "deskshell/auditwindow/ZrAuditOP.h"
#include "deskshell/auditwindow/ZrAuditSol.h"
#include "deskshell/auditwindow/tests/audit_window_files_fixture.h"
#include "deskshell/shell/ZrTutorial.h"
#include "deskshell/testsupport/EventWaits.h"

namespace auditwin {
namespace {

// Drives the tour through its own button and reads the tip back from its label. The demo design
// has to be copied into the program folder by a test that needs it, so both outcomes of the load
// step can be tested.
class AuditTutorialTest : public AuditFilesTest {
protected:
    static QString TipText(ZrAuditWidget* w) { return w->tutorial->label->text(); }
    // The demo design of the window's program folder, and the one the build
    // ships beside the test programs as it does into the program folder.
    QString DemoPath() const { return ProgramDir() + QStringLiteral("/demo/arduino-uno"); }
    static QString ShippedDemo() { return QCoreApplication::applicationDirPath() + QStringLiteral("/demo/arduino-uno"); }
    // The click runs the step's handler before it returns, so a step that waits for something
    // keeps this call waiting too. A test that needs something done meanwhile has to arrange it
    // beforehand.
    static void Next(ZrAuditWidget* w) { w->tutorial->btn_step->click(); }
    static void Screenshot(QWidget* widget, const char* name) {
        SaveWindowPicture(widget, QString::fromUtf8(PELLORA_PICTURE_DIR), name);
    }
    static QString RealData(const char* path) {
        return QString::fromUtf8(PELLORA_TESTDATA_DIR) + QLatin1Char('/') + QLatin1String(path);
    }
};

TEST_F(AuditTutorialTest, WithoutTheDemoDesignTheTourEndsAtTheLoadStep) {
    // The whole test rests on this: with a demo in the program folder step 3 would load it and the
    // tour would go on.
    ASSERT_FALSE(QFileInfo::exists(DemoPath()));
    ZrAuditWidget* w = Make();
    Show(w);
    QList<int> usage;
    // The hook holds a reference to the local list, so it is taken off right after the call,
    // before the list can go out of scope.
    ZrNetConnect::GetInstance()->SetRecordHook([&usage](const ZrOperationInfo& r) { usage << r.operationId; });
    w->OnShowTutorialDlg();
    ZrNetConnect::GetInstance()->SetRecordHook({});
    EXPECT_TRUE(usage.contains(39));
    EXPECT_TRUE(w->tutorial->isVisible());
    EXPECT_EQ(w->tutorialStep, 1);
    EXPECT_EQ(w->tutorial->height(), w->height() + 28);
    EXPECT_EQ(TipText(w), QStringLiteral("<html><head/><body><p><span style=\" font-size:14pt; font-weight:600; \">"
                                         "Click:\"Open\" under \"File\" to import the file</span></p></body></html>"));
    EXPECT_EQ(w->tutorial->GetPanelPos(), QPoint(200, 200));

    Next(w);
    EXPECT_EQ(w->tutorialStep, 2);
    EXPECT_TRUE(TipText(w).contains(QStringLiteral("Support file type")));
    EXPECT_TRUE(TipText(w).contains(QStringLiteral("Gerber : Gerber RS 274-X")));
    // The dialog is still visible after the click has returned, so the step shows it without
    // blocking, and the next click is what closes it.
    EXPECT_TRUE(w->demoFileDialog->isVisible());

    Next(w);
    // The counter reaches 3 although the tour has ended, so the counter alone does not tell
    // whether the tour still runs; the visibility of the tutorial does.
    EXPECT_EQ(w->tutorialStep, 3);
    EXPECT_FALSE(w->demoFileDialog->isVisible());
    EXPECT_FALSE(w->tutorial->isVisible());
}

TEST_F(AuditTutorialTest, TheSevenStepsWalkThroughALoadARunAndTheMenus) {
    // The program folder holds the demo design the build ships: the bundled
    // sample board.
    const QStringList files = QDir(ShippedDemo()).entryList(QDir::Files);
    ASSERT_TRUE(files.contains(QStringLiteral("arduino-uno.cmp"))) << files.join(QLatin1Char(' ')).toStdString();
    // Creates the "demo" level too. QFile::copy refuses to overwrite, so the copies below succeed
    // only while the target folder holds none of these files.
    QDir().mkpath(DemoPath());
    for (const QString& name : files)
        ASSERT_TRUE(QFile::copy(ShippedDemo() + QLatin1Char('/') + name, DemoPath() + QLatin1Char('/') + name));
    // The run at step 4 needs a rule to check, as the results are expected not to be empty
    // afterwards.
    WriteRules({Rule("MinLineWidth", 1)});
    ZrAuditWidget* w = Make();
    Show(w);
    w->OnShowTutorialDlg();
    Next(w);
    // The dialog opens on the parent "demo", not on the design's own folder. Both sides go through
    // QDir so that a different spelling of the same path does not count as a difference.
    EXPECT_EQ(QDir(w->demoFileDialog->directory()).absolutePath(), QDir(ProgramDir() + QStringLiteral("/demo")).absolutePath());
    Next(w);
    ASSERT_EQ(w->tutorialStep, 3);
    ASSERT_TRUE(w->tutorial->isVisible());
    // Nothing waits between the click and this line, so the load has to be finished when step 3
    // returns.
    EXPECT_EQ(Layers(w), 7);
    const QString dfmTip = QStringLiteral("<html><head/><body><p><span style=\" font-size:14pt; font-weight:600; \">"
                                          "One-click for \"DFM\"</span></p></body></html>");
    EXPECT_EQ(TipText(w), dfmTip);
    QRect dfm = w->leftPanel->GetDfmButtonRect();
    dfm.setTop(dfm.top() + 28);
    // bottomRight() is the last pixel inside a QRect, one short of left + width and top + height.
    // A button at (10, 20) sized 30 x 40 gives (39, 59), so the panel would be expected at (60,
    // 100).
    EXPECT_EQ(w->tutorial->GetPanelPos(), dfm.bottomRight() + QPoint(21, 41));

    // Step 4 runs the check and waits until the user closes the progress
    // dialog; the tip then points at the first item's button.
    QTimer closer;
    closer.setInterval(20);
    // Plays the user while the click below is still waiting: the ticks arrive through the event
    // loop that step 4 keeps running. A tick does nothing until the dialog is up, the run is over
    // and no view is being run any more, so the results are complete before the dialog closes.
    QObject::connect(&closer, &QTimer::timeout, [w] {
        if (w->preview->isVisible() && !w->RunInProgress() && w->RunView() == nullptr) w->preview->close();
    });
    closer.start();
    Next(w);
    closer.stop();
    EXPECT_EQ(w->tutorialStep, 4);
    EXPECT_EQ(TipText(w), QStringLiteral("<html><head/><body><p><span style=\" font-size:14pt; font-weight:600; \">"
                                         "Click \"Check\" for detailed analysis results</span></p></body></html>"));
    EXPECT_FALSE(View(w)->AuditState()->results.isEmpty());

    Next(w);
    EXPECT_EQ(TipText(w), ZrAuditWidget::TutorialTip(QStringLiteral("Click the tool")));
    // The menu may open only after the click has returned, so its visibility is polled instead of
    // being checked once.
    EXPECT_TRUE(QTest::qWaitFor([w] { return w->menuTool->isVisible(); }, eventwaits::kHangMs));
    w->menuTool->close();
    Next(w);
    EXPECT_EQ(TipText(w), ZrAuditWidget::TutorialTip(
                              QStringLiteral("Click help tool -- tutorial to view the software instructions")));
    EXPECT_EQ(w->tutorial->GetPanelPos(), QPoint(200, 200));
    Next(w);
    // The run left the counter at 4, the tool and help tips took it to 5 and 6, and this last
    // click takes it to 7, where the tour closes.
    EXPECT_EQ(w->tutorialStep, 7);
    EXPECT_FALSE(w->tutorial->isVisible());
    EXPECT_FALSE(w->navigator->isVisible());

    // Skip and any other step close the tour.
    for (int step : {-1, 9}) {
        w->OnShowTutorialDlg();
        ASSERT_TRUE(w->tutorial->isVisible());
        w->OnCurrentStep(step);
        EXPECT_FALSE(w->tutorial->isVisible()) << step;
    }
}

TEST_F(AuditTutorialTest, RealJobsOpenEachInItsOwnTab) {
    const QString zip = RealData("odbpp-kicad/samples/test-odb.zip");
    const QString tgz = RealData("odbpp-kicad/samples/test-odb.tgz");
    const QString kicad = RealData("gerbonara/tests/resources/kicad-older");
    // The skip leaves the test body at once, before a window is made.
    if (!QFile::exists(zip) || !QDir(kicad).exists()) GTEST_SKIP() << "no test data";
    ZrAuditWidget* w = Make();
    Show(w);

    // The same job as ".tgz" (imported at once) and as ".zip" (unpacked,
    // listed as one job, opened from the list) gives the same layers.
    Open(w, {QUrl::fromLocalFile(tgz)});
    const int odbLayers = Layers(w);
    // Without this lower bound two failed loads, both with no layers, would pass the comparison
    // with the zip below.
    EXPECT_GT(odbLayers, 5);
    NewTab(w, QStringLiteral("zip"));
    Open(w, {QUrl::fromLocalFile(zip)});
    ASSERT_FALSE(w->tgzWidget.isNull());
    ASSERT_EQ(w->tgzWidget->fileList.size(), 1);
    OpenListEntry(w, 0);
    EXPECT_EQ(Layers(w), odbLayers);
    EXPECT_EQ(w->leftPanel->RowCount(), odbLayers);

    // The KiCad plot folder: one layer per Gerber and drill file.
    NewTab(w, QStringLiteral("kicad"));
    QList<QUrl> files;
    for (const QString& name : QDir(kicad).entryList(QDir::Files))
        if (name != QLatin1String("README")) files << QUrl::fromLocalFile(kicad + QLatin1Char('/') + name);
    Open(w, files);
    EXPECT_EQ(Layers(w), files.size());
    EXPECT_EQ(w->leftPanel->RowCount(), files.size());
    EXPECT_EQ(w->tabWidget->count(), 4);
    // The first tab still holds the first job after two more were opened, so a load goes to the
    // current tab and leaves the others alone.
    EXPECT_EQ(w->views[0]->winMsg->workspace->GetCurJob()->GetLayers().size(), std::size_t(odbLayers));
    Screenshot(w, "audit-window-kicad-older-opened");
}

TEST_F(AuditTutorialTest, ScreenshotsOfAnOpenedDesignAndTheArchiveList) {
    ZrAuditWidget* w = Make();
    Show(w);
    // The sample comes from the source tree, so this test needs no separate test data and is not
    // skipped.
    const QString source = QString::fromUtf8(PELLORA_SOURCE_DIR) + QStringLiteral("/samples/arduino-uno");
    QList<QUrl> files;
    for (const QString& name : QDir(source).entryList(QStringList{QStringLiteral("arduino-uno.*")}, QDir::Files))
        files << QUrl::fromLocalFile(source + QLatin1Char('/') + name);
    ASSERT_FALSE(files.isEmpty());
    Open(w, files);
    EXPECT_GT(Layers(w), 3);
    EXPECT_EQ(w->leftPanel->RowCount(), Layers(w));
    Screenshot(w, "audit-window-opened-design");

    Open(w, {QUrl::fromLocalFile(GerberZip(QStringLiteral("panel.zip")))});
    ASSERT_FALSE(w->tgzWidget.isNull());
    // The list is a window of its own; a picture taken before it is exposed could show it
    // unpainted.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w->tgzWidget, eventwaits::kHangMs));
    Screenshot(w->tgzWidget, "archive-content-list");
}

}  // namespace
}  // namespace auditwin
