// The audit window's files and design tabs on the screen: opening files,
// folders and archives, dropping them, hostile archives, appending, closing
// a job, the layer count and titles after a load, closing tabs, the
// workspace's messages and the toolbar check, the "ShowDemo" reset, and the
// file comparison's worker around a change or close of its job.
#include <QActionGroup>
#include <QLineEdit>
#include <QTableWidget>
#include <QDropEvent>
#include <QMimeData>
#include <QTabBar>

#include <functional>

#include "auditcore/workspace/ZrMessages.h"
#include "auditcore/workspace/ZrOperation.h"
#include "boardkit/model/ZrLayer.h"
#include "deskshell/auditwindow/CTabWidget.h"
#include "deskshell/auditwindow/tests/audit_window_files_fixture.h"
#include "deskshell/tools/ZrCompareFileDialog.h"
#include "deskshell/tools/tests/held_lock.h"
#include "deskshell/testsupport/EventWaits.h"

namespace auditwin {
namespace {

TEST_F(AuditFilesTest, ArchivesAreKnownByTheirSuffixInAnyLetterCase) {
    const QString folderLikeZip = m_work.path() + QStringLiteral("/x.zip");
    QDir().mkpath(folderLikeZip);
    const struct {
        QString path;
        bool withTgz;
        bool withoutTgz;
    } cases[] = {
        {QStringLiteral("/d/board.ZIP"), true, true},
        {QStringLiteral("/d/board.zip"), true, true},
        {QStringLiteral("/d/job.Tgz"), true, false},
        {QStringLiteral("/d/set.tar"), true, true},
        {QStringLiteral("/d/set.RAR"), true, true},
        // The type is the suffix, not a text anywhere in the path.
        {QStringLiteral("/d/x.zip.d"), false, false},
        {QStringLiteral("/d/a.zip/top.gtl"), false, false},
        {QStringLiteral("/d/set.tar.gz"), false, false},
        {QStringLiteral("/d/set.7z"), false, false},
        {QString(), false, false},
        // A folder named like an archive is a Gerber set.
        {folderLikeZip, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(ZrAuditWidget::IsArchivePath(c.path, true), c.withTgz);
        EXPECT_EQ(ZrAuditWidget::IsArchivePath(c.path, false), c.withoutTgz);
    }
}

TEST_F(AuditFilesTest, OneArchiveIsUnpackedAndListedAFolderOrTwoArchivesAreAGerberSet) {
    ZrAuditWidget* w = Make();
    Show(w);

    // One "board.ZIP": unpacked, recognised, listed; its entry opens.
    const QString zip = GerberZip(QStringLiteral("board.ZIP"));
    Open(w, {QUrl::fromLocalFile(zip)});
    EXPECT_EQ(asks, 1);
    EXPECT_EQ(lastCaption, QStringLiteral("Open"));
    EXPECT_EQ(lastFilter, QStringLiteral("Gerber274x file()"));
    EXPECT_EQ(w->winMsg->pathText, QDir::toNativeSeparators(zip));
    ASSERT_FALSE(w->tgzWidget.isNull());
    EXPECT_TRUE(w->tgzWidget->isVisible());
    ASSERT_EQ(w->tgzWidget->fileList.size(), 1);
    EXPECT_TRUE(w->tgzWidget->fileList[0].first.startsWith(CacheDir() + QStringLiteral("/Gerber/")));
    EXPECT_EQ(Layers(w), 0);
    OpenListEntry(w, 0);
    EXPECT_EQ(Layers(w), 4);
    EXPECT_TRUE(QDir(UnpackDir() + QStringLiteral("/gerber")).exists());

    // A folder named like an archive: a Gerber set, remembered as the
    // history path and the tab's tip.
    const QString folder = GerberFolder(QStringLiteral("x.zip.d"));
    QPointer<ZrTgzFileAnalysisWidget> list = w->tgzWidget;
    w->createSubWindow(QStringLiteral("folder"));
    Open(w, {QUrl::fromLocalFile(folder)});
    EXPECT_EQ(Layers(w), 4);
    EXPECT_EQ(w->tgzWidget, list);
    EXPECT_EQ(ZrApp::GetInstance()->GetHistoryPath(), folder);
    EXPECT_EQ(w->tabWidget->tabToolTip(w->tabWidget->indexOf(View(w))), folder);

    // Two archives at once are no Gerber set: refused with a message, no
    // list, and the tab's design is not let go of.
    w->createSubWindow(QStringLiteral("two"));
    QSignalSpy started(View(w), &ZrGLWidget::DelJob);
    {
        BoxAnswerer boxes;
        Open(w, {QUrl::fromLocalFile(zip), QUrl::fromLocalFile(GerberZip(QStringLiteral("other.zip")))});
        ASSERT_TRUE(QTest::qWaitFor([&boxes] { return !boxes.texts.isEmpty(); }, eventwaits::kHangMs));
        EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("The file is not a Gerber, Excellon or ODB++ file: ") + zip});
    }
    EXPECT_EQ(started.count(), 0);
    EXPECT_EQ(w->tgzWidget, list);

    // Cancelled: nothing.
    Open(w, {});
    EXPECT_EQ(started.count(), 0);
}

TEST_F(AuditFilesTest, AnOpenedTgzIsImportedADroppedOneGoesToTheBoardView) {
    ZrAuditWidget* w = Make();
    Show(w);
    OpenBoard(w);
    WriteRules({Rule("MinLineWidth", 1)});
    w->buildAuditItems();
    ASSERT_FALSE(View(w)->AuditState()->items.empty());
    const QString tgz = Archive(QStringLiteral("job.TGZ"), ArchiveKind::TarGz, SmallOdbJob("job/"));

    // Opened: imported at once into the current tab, the old run let go of.
    Open(w, {QUrl::fromLocalFile(tgz)});
    EXPECT_EQ(Layers(w), 2);
    EXPECT_TRUE(View(w)->AuditState()->items.empty());
    EXPECT_EQ(View(w)->AuditState()->context, nullptr);
    EXPECT_EQ(RowNumbers(w), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    EXPECT_EQ(w->tabWidget->tabText(0), QStringLiteral("small"));
    EXPECT_EQ(w->rightPanel->GetLayerCount(), 1);
    EXPECT_TRUE(View(w)->winMsg->ready);
    // One job: no archive list comes up.
    EXPECT_TRUE(w->tgzWidget.isNull());

    // Dropped: the board view's loading thread opens it.
    NewTab(w, QStringLiteral("dropped"));
    QPointer<ZrTgzFileAnalysisWidget> list = w->tgzWidget;
    QSignalSpy loaded(View(w), &ZrGLWidget::CloseProgressDlg);
    EXPECT_TRUE(Drop(w, {QUrl::fromLocalFile(tgz)}));
    ASSERT_TRUE(View(w)->IsLoading());
    ASSERT_TRUE(loaded.wait(60000));
    ASSERT_TRUE(WaitLoaded(w));
    EXPECT_EQ(Layers(w), 2);
    EXPECT_EQ(w->tgzWidget, list);
    EXPECT_EQ(w->tabWidget->tabToolTip(w->tabWidget->indexOf(View(w))), tgz);

    // A zip made of the job's own folders is listed as that one job, which
    // the board view reads from the unpack folder.
    NewTab(w, QStringLiteral("zipped job"));
    Open(w, {QUrl::fromLocalFile(Archive(QStringLiteral("job.zip"), ArchiveKind::Zip, SmallOdbJob("")))});
    ASSERT_FALSE(w->tgzWidget.isNull());
    ASSERT_EQ(w->tgzWidget->fileList.size(), 1);
    EXPECT_EQ(w->tgzWidget->fileList[0].first, UnpackDir());
    OpenListEntry(w, 0);
    EXPECT_EQ(Layers(w), 2);
    list = w->tgzWidget;

    // A dropped zip takes the archive path.
    EXPECT_TRUE(Drop(w, {QUrl::fromLocalFile(GerberZip(QStringLiteral("dropped.zip")))}));
    ASSERT_FALSE(w->tgzWidget.isNull());
    EXPECT_NE(w->tgzWidget, list);
    EXPECT_EQ(w->tgzWidget->fileList.size(), 1);
}

TEST_F(AuditFilesTest, AnArchiveWithNamesLeadingOutIsRefusedWithAMessage) {
    ZrAuditWidget* w = Make();
    Show(w);
    OpenBoard(w);
    BoxAnswerer boxes;
    const QString outside = m_work.path() + QStringLiteral("/outside");
    QDir().mkpath(outside);
    const std::string gerber = "%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.0100*%\nD10*\nX0Y0D02*\nX1000Y0D01*\nM02*\n";
    const struct {
        const char* name;
        std::vector<ArchiveItem> items;
    } cases[] = {
        {"dot-dot.zip", {{"top.gtl", gerber, ""}, {"../evil.gbr", gerber, ""}, {"../../../evil.gbr", gerber, ""}}},
        {"absolute.zip", {{(outside + QStringLiteral("/abs.gbr")).toStdString(), gerber, ""}}},
        {"link.zip", {{"out", "", outside.toStdString()}, {"out/through.gbr", gerber, ""}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString zip = Archive(QString::fromLatin1(c.name), ArchiveKind::Zip, c.items);
        Open(w, {QUrl::fromLocalFile(zip)});
        ASSERT_TRUE(QTest::qWaitFor([&boxes] { return !boxes.texts.isEmpty(); }, eventwaits::kHangMs));
        EXPECT_EQ(boxes.texts.takeFirst(),
                  QStringLiteral("The archive holds a file whose name leads outside its folder, it was not opened !"));
        EXPECT_TRUE(w->tgzWidget.isNull());
        // Nothing below the work folder but the inputs, the board and the
        // unpack folders; the open job stays.
        for (const QString& path : FilesOutside(m_work.path(), CacheDir()))
            EXPECT_TRUE(!path.contains(QStringLiteral("evil")) && !path.startsWith(outside)) << path.toStdString();
        EXPECT_EQ(Layers(w), 3);
    }
}

TEST_F(AuditFilesTest, ALoadedSetIsNumberedFromOneAndCountedInTheRightPanel) {
    ZrAuditWidget* w = Make();
    Show(w);
    const QString folder = KiCadNamedFolder(QStringLiteral("set"));
    Open(w, FolderFiles(folder));
    const ZrViewAuditState* record = View(w)->AuditState();
    EXPECT_EQ(RowNumbers(w), (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                                          QStringLiteral("4")}));
    // Two of the four are copper.
    EXPECT_EQ(record->layerCount, 2);
    EXPECT_EQ(w->rightPanel->GetLayerCount(), 2);
    EXPECT_EQ(record->layerNames.size(), 4);
    ZrJob* job = View(w)->winMsg->workspace->GetCurJob();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(record->layerNames[i], QString::fromWCharArray(job->GetLayers()[i]->GetName()));
    EXPECT_EQ(w->tabWidget->tabText(0), QString::fromWCharArray(job->GetJobName()));
    EXPECT_FALSE(record->auditStarted);
    EXPECT_TRUE(w->stepUpdated);

    // A layer leaves: the recount follows.
    // (The rows let go of the layers first, as the layer editor has them.)
    w->leftPanel->ClearItem();
    job->DeleteLayer(job->GetLayers().back());
    Q_EMIT w->winMsg->UpdateLayer();
    EXPECT_EQ(View(w)->AuditState()->layerNames.size(), 3);
    EXPECT_EQ(w->leftPanel->RowCount(), 3);
}

TEST_F(AuditFilesTest, AppendingAddsRowsAndPreparesTheComparison) {
    ZrAuditWidget* w = Make();
    Show(w);
    ZrCompareFileDialog* compare = w->compareFileDlg;
    ASSERT_NE(compare, nullptr);
    const QString folder = GerberFolder(QStringLiteral("set"));
    Open(w, FolderFiles(folder));
    EXPECT_EQ(compare->winMsg, w->winMsg);
    ASSERT_EQ(w->leftPanel->RowCount(), 4);

    // The panel's append button asks for the files and appends them.
    const QString copy = GerberFolder(QStringLiteral("set-v2"));
    Answer(w, {QUrl::fromLocalFile(copy + QStringLiteral("/demo.gtl"))});
    QSignalSpy appended(View(w), &ZrGLWidget::UpdateAppendJobStep);
    asks = 0;
    w->leftPanel->findChild<QPushButton*>(QStringLiteral("btn_append"))->click();
    EXPECT_EQ(asks, 1);
    ASSERT_TRUE(appended.wait(60000));
    QCoreApplication::processEvents();
    EXPECT_EQ(w->leftPanel->RowCount(), 5);
    EXPECT_EQ(compare->lineEdit->text(), QDir::toNativeSeparators(copy + QStringLiteral("/demo.gtl")));
    EXPECT_EQ(compare->tableWidget->rowCount(), 1);
    EXPECT_TRUE(View(w)->winMsg->ready);
    EXPECT_TRUE(w->label_info->text().isEmpty());

    // Not while the workspace refuses appending (no job yet).
    w->createSubWindow(QStringLiteral("empty"));
    w->OnAppendFile();
    EXPECT_EQ(asks, 1);
}

TEST_F(AuditFilesTest, ClosingAJobStopsItsRunAndEmptiesThePanels) {
    ZrAuditWidget* w = StartSlowRun(30000);
    ASSERT_TRUE(w->RunInProgress());
    w->OnCloseOldJob();
    EXPECT_FALSE(w->RunInProgress());
    EXPECT_EQ(slowCompleted.load(), 0);
    const ZrViewAuditState* record = View(w)->AuditState();
    EXPECT_TRUE(record->items.empty());
    EXPECT_EQ(record->context, nullptr);
    EXPECT_TRUE(record->results.isEmpty());
    EXPECT_EQ(record->layerCount, 0);
    EXPECT_EQ(w->leftPanel->RowCount(), 0);
    EXPECT_EQ(w->rightPanel->GetLayerCount(), -1);
    EXPECT_EQ(w->boardSizeState, 0);
    EXPECT_TRUE(View(w)->winMsg->ready);
    EXPECT_EQ(w->tabWidget->tabText(0), QStringLiteral("unJob"));
    ZrJob* job = View(w)->winMsg->workspace->GetCurJob();
    ASSERT_NE(job, nullptr);
    EXPECT_TRUE(job->GetLayers().empty());
    // Another design opens in the same tab afterwards.
    OpenBoard(w);
    EXPECT_EQ(Layers(w), 3);
}

TEST_F(AuditFilesTest, TabsCloseToTheirNeighbourButThePlusTabAndARunningTabStay) {
    ZrAuditWidget* w = Make();
    Show(w);
    BoxAnswerer boxes;
    // The only design tab stays.
    w->closeTab(0);
    EXPECT_EQ(w->views.size(), 1);

    w->createSubWindow(QStringLiteral("B"));
    // "+" with two designs opens the third.
    w->onTabBarClicked(w->tabWidget->count() - 1);
    ASSERT_EQ(w->tabWidget->count(), 4);
    EXPECT_EQ(w->tabWidget->tabText(2), QStringLiteral("Job3"));
    // The "+" tab never closes.
    w->closeTab(3);
    EXPECT_EQ(w->tabWidget->count(), 4);
    w->closeTab(7);
    EXPECT_EQ(w->tabWidget->count(), 4);

    // The last design tab closes: its neighbour becomes current.
    ZrGLWidget* b = w->views[1];
    QPointer<ZrGLWidget> third = w->views[2];
    w->closeTab(2);
    EXPECT_TRUE(third.isNull());
    EXPECT_EQ(w->tabWidget->count(), 3);
    EXPECT_EQ(w->tabWidget->currentIndex(), 1);
    EXPECT_EQ(View(w), b);
    EXPECT_EQ(w->winMsg, b->winMsg);
    EXPECT_EQ(w->leftPanel->winMsg, b->winMsg);

    // A tab whose run is under way stays until the run ended.
    OpenBoard(w);
    WriteRules({Rule("MinLineWidth", 1)});
    UseSlowItem(30000);
    w->OnShowAuditPreDlg();
    ASSERT_TRUE(QTest::qWaitFor([] { return slowStarted.load() == 1; }, 60000));
    w->closeTab(1);
    ASSERT_TRUE(QTest::qWaitFor([&boxes] { return !boxes.texts.isEmpty(); }, eventwaits::kHangMs));
    EXPECT_EQ(boxes.texts.takeFirst(), QStringLiteral("A DFM analysis is already running, please wait until it ends !"));
    EXPECT_EQ(w->tabWidget->count(), 3);
    EXPECT_TRUE(w->RunInProgress());
    w->StopRunAndWait();
    ASSERT_TRUE(WaitRunEnd(w));
    w->closeTab(1);
    EXPECT_EQ(w->tabWidget->count(), 2);
    EXPECT_EQ(View(w), w->views.first());
    // The close button of the tab bar closes too.
    w->createSubWindow(QStringLiteral("C"));
    Q_EMIT w->tabWidget->tabBar()->tabCloseRequested(1);
    EXPECT_EQ(w->tabWidget->count(), 2);
}

TEST_F(AuditFilesTest, WorkspaceMessagesAndTheToolbarCheckOfTheOperation) {
    ZrAuditWidget* w = Make();
    Show(w);
    OpenBoard(w);
    const struct {
        std::uint32_t code;
        bool handled;
    } messages[] = {{zrmsg::kLayersChanged, true}, {zrmsg::kOperationAttached, true},
                    {zrmsg::kOperationReplaced, false}, {zrmsg::kToggleNegView, false},
                    {zrmsg::kCycleFillMode, false}, {0, false}};
    for (const auto& m : messages) {
        SCOPED_TRACE(m.code);
        EXPECT_EQ(w->OnWorkspaceMessage(platform::Message::Plain(m.code)), m.handled);
    }

    // The workspace announces each new operation; the toolbar follows.
    ZrWorkspace* ws = View(w)->winMsg->workspace;
    ZrGLWidget* view = View(w);
    const struct {
        void (ZrGLWidget::*command)();
        QAction* ZrAuditWidget::*action;
    } operations[] = {
        {&ZrGLWidget::OnRectselect, &ZrAuditWidget::tbRectSelect},
        {&ZrGLWidget::OnNetselect, &ZrAuditWidget::tbNetSelect},
        {&ZrGLWidget::OnBoardnetselect, &ZrAuditWidget::tbBoardNetSelect},
        {&ZrGLWidget::OnPolylineSelect, &ZrAuditWidget::tbPolylineSelect},
        {&ZrGLWidget::OnZoomarea, &ZrAuditWidget::tbZoomArea},
        {&ZrGLWidget::OnSingleselect, &ZrAuditWidget::tbSingleSelect},
    };
    for (const auto& o : operations) {
        (view->*o.command)();
        QCoreApplication::processEvents();
        EXPECT_TRUE((w->*o.action)->isChecked()) << (w->*o.action)->text().toStdString();
    }
    ws->SetMeasureOperation(nullptr);
    QCoreApplication::processEvents();
    EXPECT_TRUE(w->tbMeasure->isChecked());

    // An operation without a button (a drawing tool, type 9; inverse select,
    // type 4, acts at once and never stays current): all seven are
    // unchecked, and the group is exclusive again afterwards.
    ws->SetAddSegOperation();
    QCoreApplication::processEvents();
    ASSERT_EQ(ws->GetOperationType(), OPERATION_ADD_SEG);
    for (QAction* action : w->operationGroup->actions()) EXPECT_FALSE(action->isChecked()) << action->text().toStdString();
    EXPECT_TRUE(w->operationGroup->isExclusive());
    view->OnRectselect();
    QCoreApplication::processEvents();
    EXPECT_TRUE(w->tbRectSelect->isChecked());
}

TEST_F(AuditFilesTest, FileCommandsWaitForALogin) {
    ZrAuditWidget* w = Make();
    Show(w);
    ZrNetConnect::GetInstance()->SetLoginState(0);
    Answer(w, {QUrl::fromLocalFile(GerberFolder(QStringLiteral("set")))});
    w->OnOpenFile();
    w->OnAppendFile();
    EXPECT_FALSE(Drop(w, {QUrl::fromLocalFile(GerberZip(QStringLiteral("dropped.zip")))}));
    EXPECT_EQ(asks, 0);
    EXPECT_TRUE(w->tgzWidget.isNull());
    EXPECT_FALSE(View(w)->IsLoading());
    ZrNetConnect::GetInstance()->SetLoginState(1);
}

TEST_F(AuditFilesTest, TheShowDemoResetRewritesOnlyAJsonObject) {
    const QString dir = m_work.path() + QStringLiteral("/data");
    QDir().mkpath(dir);
    const QString path = dir + QStringLiteral("/basic.json");
    const struct {
        const char* before;
        bool rewritten;
        const char* showDemo;
    } cases[] = {
        {R"({"ShowDemo":1,"width":800,"history_path":"/x"})", true, "0"},
        {R"({"width":800})", true, "0"},
        {"not json", false, nullptr},
        {"[1,2]", false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(c.before);
        }
        EXPECT_EQ(ZrAuditWidget::ResetShowDemo(dir), c.rewritten);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray after = file.readAll();
        if (!c.rewritten) {
            EXPECT_EQ(after, QByteArray(c.before));
            continue;
        }
        const QJsonObject root = QJsonDocument::fromJson(after).object();
        EXPECT_EQ(root.value(QStringLiteral("ShowDemo")), QJsonValue(0));
        const QJsonObject before = QJsonDocument::fromJson(c.before).object();
        for (const QString& key : before.keys())
            if (key != QLatin1String("ShowDemo")) EXPECT_EQ(root.value(key), before.value(key)) << key.toStdString();
        EXPECT_TRUE(after.contains("\n    \""));  // indented
    }
    QFile::remove(path);
    EXPECT_FALSE(ZrAuditWidget::ResetShowDemo(dir));
    EXPECT_FALSE(QFile::exists(path));
}

// A comparison of the current tab's design with its appended copy whose
// worker is held on the comparison lock while the window changes the job.
struct HeldComparison {
    HeldComparison(ZrAuditWidget* w, ZrCompareFileDialog* compare)
        : compare(compare), ended(compare, &ZrCompareFileDialog::updateResultSignal) {
        // Receivers of the bridge's close-all after the bridge's own one,
        // which comes first.
        closeAll = QObject::connect(w->winMsg, &ZrWinMsg::CloseAllDlg, compare, [this] {
            ++closes;
            busyAtClose = busyAtClose || this->compare->Busy();
        });
        held = std::make_unique<HeldLock>(ZrCompareFileDialog::ComparisonMutex());
        compare->on_pushButton_compare_clicked();
        started = compare->Busy();
    }
    // The window outlives this record (it closes its dialogs again when it
    // is deleted): the receiver goes with the record.
    ~HeldComparison() { QObject::disconnect(closeAll); }
    // Lets the worker go and delivers its queued outcome.
    bool End() {
        held.reset();
        const bool delivered = ended.count() > 0 || ended.wait(60000);
        QCoreApplication::processEvents();
        return delivered;
    }
    ZrCompareFileDialog* compare;
    QMetaObject::Connection closeAll;
    QSignalSpy ended;
    std::unique_ptr<HeldLock> held;
    bool started = false;
    int closes = 0;
    bool busyAtClose = false;
};

// The window's comparison dialog over a design with an appended copy of
// its top copper, ready to compare.
class AuditCompareTest : public AuditFilesTest {
protected:
    // Opens the set in the current tab (a new one when `tab` is given) and
    // appends the copy; returns the window's comparison dialog.
    ZrCompareFileDialog* OpenWithCopy(ZrAuditWidget* w, const QString& tab = QString()) {
        if (!tab.isEmpty()) NewTab(w, tab);
        Open(w, FolderFiles(GerberFolder(QStringLiteral("set"))));
        QSignalSpy appended(View(w), &ZrGLWidget::UpdateAppendJobStep);
        Answer(w, {QUrl::fromLocalFile(GerberFolder(QStringLiteral("set-v2")) + QStringLiteral("/demo.gtl"))});
        w->OnAppendFile();
        EXPECT_TRUE(appended.wait(60000));
        ZrCompareFileDialog* compare = w->compareFileDlg;
        EXPECT_EQ(compare->winMsg, w->winMsg);
        EXPECT_EQ(compare->tableWidget->rowCount(), 1);
        return compare;
    }
};

TEST_F(AuditCompareTest, AComparisonEndsBeforeItsJobIsReplacedAppendedToOrClosed) {
    struct Case {
        const char* name;
        std::function<void(ZrAuditWidget*)> change;
    };
    const Case cases[] = {
        {"append", [this](ZrAuditWidget* w) {
             Answer(w, {QUrl::fromLocalFile(GerberFolder(QStringLiteral("set-v3")) + QStringLiteral("/demo.gtl"))});
             w->leftPanel->findChild<QPushButton*>(QStringLiteral("btn_append"))->click();
         }},
        {"open", [this](ZrAuditWidget* w) {
             Answer(w, FolderFiles(GerberFolder(QStringLiteral("other"))));
             w->OnOpenFile();
         }},
        {"drop", [this](ZrAuditWidget* w) {
             EXPECT_TRUE(Drop(w, FolderFiles(GerberFolder(QStringLiteral("dropped")))));
         }},
        {"tgz into the current tab", [this](ZrAuditWidget* w) {
             Answer(w, {QUrl::fromLocalFile(Archive(QStringLiteral("job.tgz"), ArchiveKind::TarGz, SmallOdbJob("job/")))});
             w->OnOpenFile();
         }},
        {"close the job", [](ZrAuditWidget* w) { w->OnCloseOldJob(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZrAuditWidget* w = Make();
        Show(w);
        BoxAnswerer boxes;
        ZrCompareFileDialog* compare = OpenWithCopy(w);

        HeldComparison running(w, compare);
        ASSERT_TRUE(running.started);
        running.held->ReleaseDuringChange();
        c.change(w);
        // The bridge waited for the worker before anything let go of the job.
        EXPECT_GE(running.closes, 1);
        EXPECT_FALSE(running.busyAtClose);
        EXPECT_FALSE(compare->Busy());
        ASSERT_TRUE(running.End());
        ASSERT_TRUE(WaitLoaded(w));
        QCoreApplication::processEvents();
        // The outcome read the old job: it is not shown.
        EXPECT_TRUE(compare->Results().empty());
        EXPECT_FALSE(compare->AllEqual());
        EXPECT_FALSE(boxes.texts.contains(QStringLiteral("File comparison is normal")));
        EXPECT_FALSE(compare->state_label->text().startsWith(QStringLiteral("Comparing")));
    }
}

TEST_F(AuditCompareTest, AComparisonOfAClosedTabIsNotShown) {
    ZrAuditWidget* w = Make();
    Show(w);
    BoxAnswerer boxes;
    Open(w, FolderFiles(GerberFolder(QStringLiteral("first"))));
    ZrCompareFileDialog* compare = OpenWithCopy(w, QStringLiteral("second"));

    HeldComparison running(w, compare);
    ASSERT_TRUE(running.started);
    // The tab goes while the worker compares; its outcome is still queued
    // when the layers it names are gone.
    running.held->ReleaseDuringChange();
    w->closeTab(w->tabWidget->indexOf(View(w)));
    EXPECT_FALSE(compare->Busy());
    ASSERT_TRUE(running.End());
    EXPECT_TRUE(compare->Results().empty());
    EXPECT_FALSE(compare->AllEqual());
    EXPECT_TRUE(boxes.texts.isEmpty());
    EXPECT_FALSE(compare->state_label->text().startsWith(QStringLiteral("Comparing")));
}

}  // namespace
}  // namespace auditwin
