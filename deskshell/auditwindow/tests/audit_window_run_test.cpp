// The audit window with the shipped rules: a real board audited in the
// window gives the values of the headless audit, and screenshots of the
// window with the results.
#include <QDirIterator>
#include <QGuiApplication>
#include <QScreen>
#include <map>

#include "auditcore/workspace/ZrRunCommand.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"
#include "deskshell/auditrules/AuditRuleFile.h"
#include "deskshell/auditwindow/tests/audit_window_fixture.h"
#include "deskshell/testsupport/HeadlessAudit.h"

namespace auditwin {
namespace {

// The program folder's rules: the built-in defaults, as the build lays them out.
void CopyShippedRules(const QString& programDir) {
    QFile::remove(programDir + QStringLiteral("/sys.json"));
    ASSERT_TRUE(QFile::copy(QString::fromLatin1(auditRuleResourcePath()), programDir + QStringLiteral("/sys.json")));
    QFile::setPermissions(programDir + QStringLiteral("/sys.json"), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

QList<QUrl> FolderUrls(const QString& folder) {
    QStringList names = QDir(folder).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    QList<QUrl> urls;
    for (const QString& name : names) urls << QUrl::fromLocalFile(folder + QLatin1Char('/') + name);
    return urls;
}

class AuditWindowRunTest : public AuditWindowTest {
protected:
    void OpenFolder(ZrAuditWidget* w, const QString& folder) {
        ZrGLWidget* view = View(w);
        QSignalSpy done(view, &ZrGLWidget::CloseProgressDlg);
        view->OpenFileUrl(FolderUrls(folder));
        ASSERT_TRUE(done.wait(120000));
        ASSERT_TRUE(QTest::qWaitFor([view] { return view->winMsg->ready && !view->IsLoading(); }, 60000));
        QCoreApplication::processEvents();
        ASSERT_NE(Step(w), nullptr);
    }
    static void Screenshot(QWidget* widget, const char* name) {
        SaveWindowPicture(widget, QString::fromUtf8(PELLORA_PICTURE_DIR), name);
    }
};

// Items whose window branch asks the window's dialogs and recent files
// instead of the input folder: their figures may differ by design.
bool HostBranchItem(const QString& key) {
    return key == QLatin1String("IPCComparison") || key == QLatin1String("TypesDevices") ||
           key == QLatin1String("StandardsCheck");
}

// Item name -> the headless audit's summary of it, on the folder's board.
using HeadlessFigures = std::map<QString, ZrAnalysisItemSol>;

HeadlessFigures HeadlessFiguresOf(const QString& folder, const QString& rules) {
    HeadlessFigures headless;
    ZrWorkspace* workspace = ImportHeadlessSet(folder);
    if (!workspace) return headless;
    RunHeadlessAuditOnJob(workspace->GetCurJob(), folder, rules, {},
                          [&headless](const std::vector<ZrAuditItem*>& items) {
                              for (ZrAuditItem* item : items)
                                  headless[item->GetName()] = summarizeAuditItem(item, item->GetState());
                          });
    workspace->Release();
    return headless;
}

// Compares a window run's rows with the headless figures, item by item (the
// items whose window branch asks the window are left out); the number
// compared.
int ExpectHeadlessFigures(const QVector<ZrAnalysisItemSol>& rows, const HeadlessFigures& headless) {
    int compared = 0;
    for (const ZrAnalysisItemSol& row : rows) {
        SCOPED_TRACE(row.key.toStdString());
        if (HostBranchItem(row.key)) continue;
        auto it = headless.find(row.name);
        EXPECT_NE(it, headless.end());
        if (it == headless.end()) continue;
        EXPECT_EQ(row.state, it->second.state);
        EXPECT_EQ(row.result.toString(), it->second.result.toString());
        EXPECT_EQ(row.valuePrefix, it->second.valuePrefix);
        EXPECT_FLOAT_EQ(row.value, it->second.value);
        ++compared;
    }
    return compared;
}

TEST_F(AuditWindowRunTest, ARealBoardGivesTheFiguresOfTheHeadlessAudit) {
    const QString board = QString::fromUtf8(PELLORA_TESTDATA_DIR) + QStringLiteral("/gerbonara/tests/resources/kicad-older");
    if (!QDir(board).exists()) GTEST_SKIP() << "no test data at " << board.toStdString();
    const QString copy = m_work.path() + QStringLiteral("/kicad-older");
    QDir().mkpath(copy);
    for (const QString& name : QDir(board).entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(board + QLatin1Char('/') + name, copy + QLatin1Char('/') + name));
    CopyShippedRules(ProgramDir());

    const HeadlessFigures headless = HeadlessFiguresOf(copy, ProgramDir() + QStringLiteral("/sys.json"));
    ASSERT_FALSE(headless.empty());

    ZrAuditWidget* w = Make();
    Show(w);
    OpenFolder(w, copy);
    w->OnShowAuditPreDlg();
    ASSERT_TRUE(WaitRunEnd(w));
    QCoreApplication::processEvents();
    const ZrViewAuditState* record = View(w)->AuditState();
    EXPECT_DOUBLE_EQ(record->context->copperFactor, 0.0);
    ASSERT_FALSE(record->results.isEmpty());
    EXPECT_GT(ExpectHeadlessFigures(record->results, headless), 5);
    // The user closes the progress dialog.
    w->preview->close();
    ASSERT_TRUE(QTest::qWaitFor([w] { return !w->preview->isVisible(); }, eventwaits::kHangMs));
    Screenshot(w, "audit-window-kicad-older");
}

// A second run on the unchanged board gives what the first gave, item by
// item, and what the headless run gives, and starts on the board as it was
// loaded: the layers the first run added for its measuring are gone.
// The number of features of each layer of the job, in layer order.
std::vector<size_t> FeatureCounts(ZrJob* job) {
    std::vector<size_t> counts;
    for (ZrLayerref* ref : job->GetWorkStep()->GetAllLayerref()) counts.push_back(ref->GetAllEntity().size());
    return counts;
}

class TwoRunsTest : public AuditWindowRunTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(TwoRunsTest, ASecondRunOnTheSameBoardGivesTheFiguresOfTheFirst) {
    const QString set = QString::fromLatin1(GetParam());
    // The bundled sample, a KiCad demo board plotted into the repository
    // (with its netlist beside it, which a run loads), an absolute folder,
    // or a set of the test data.
    const QString source = QString::fromUtf8(PELLORA_SOURCE_DIR);
    QString board = QString::fromUtf8(PELLORA_TESTDATA_DIR) + QStringLiteral("/gerbonara/tests/resources/") + set;
    if (set == QLatin1String("arduino-uno")) board = source + QStringLiteral("/samples/arduino-uno");
    if (set.startsWith(QLatin1String("kicad-boards/"))) board = source + QStringLiteral("/testdata/") + set;
    if (set.startsWith(QLatin1Char('/'))) board = set;
    if (!QDir(board).exists()) GTEST_SKIP() << "no test data at " << board.toStdString();
    const QString copy = m_work.path() + QStringLiteral("/board");
    QDir().mkpath(copy);
    for (const QString& name : QDir(board).entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(board + QLatin1Char('/') + name, copy + QLatin1Char('/') + name));
    CopyShippedRules(ProgramDir());
    const HeadlessFigures headless = HeadlessFiguresOf(copy, ProgramDir() + QStringLiteral("/sys.json"));
    ASSERT_FALSE(headless.empty());
    ZrAuditWidget* w = Make();
    Show(w);
    OpenFolder(w, copy);
    ZrJob* job = View(w)->winMsg->workspace->GetCurJob();
    ZrUndoStack* edits = View(w)->winMsg->workspace->GetUndoStack();
    const std::vector<ZrLayer*> loaded = job->GetLayers();
    const std::vector<size_t> features = FeatureCounts(job);
    std::vector<QVector<ZrAnalysisItemSol>> runs;
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        if (run == 0)
            w->OnShowAuditPreDlg();
        else
            w->OnStopAnalysis(false);
        ASSERT_TRUE(WaitRunEnd(w));
        QCoreApplication::processEvents();
        // The job holds the layers as loaded and those this run added, no
        // layer of an earlier run; the history holds this run's step alone.
        const ZrViewAuditState* record = View(w)->AuditState();
        ASSERT_EQ(edits->count(), 1);
        auto* step = dynamic_cast<RunChangesCommand*>(edits->command(0));
        ASSERT_NE(step, nullptr);
        std::vector<ZrLayer*> expected = loaded;
        expected.insert(expected.end(), step->AddedLayers().begin(), step->AddedLayers().end());
        EXPECT_EQ(job->GetLayers(), expected);
        EXPECT_GT(ExpectHeadlessFigures(record->results, headless), 5);
        runs.push_back(record->results);
    }
    // Undo after the run: the board is as loaded, feature for feature, and
    // the run's records, which pointed into what it made, are gone.
    edits->undo();
    EXPECT_EQ(job->GetLayers(), loaded);
    EXPECT_EQ(FeatureCounts(job), features);
    EXPECT_EQ(View(w)->AuditState()->context, nullptr);
    ASSERT_EQ(runs[0].size(), runs[1].size());
    ASSERT_FALSE(runs[0].isEmpty());
    for (int i = 0; i < runs[0].size(); ++i) {
        const ZrAnalysisItemSol& first = runs[0][i];
        const ZrAnalysisItemSol& second = runs[1][i];
        SCOPED_TRACE(first.key.toStdString());
        EXPECT_EQ(second.key, first.key);
        EXPECT_EQ(second.state, first.state);
        EXPECT_EQ(second.result.toString(), first.result.toString());
        EXPECT_EQ(second.valuePrefix, first.valuePrefix);
        EXPECT_FLOAT_EQ(second.value, first.value);
    }
    w->preview->close();
}

// The bundled sample, two two-layer KiCad boards (one with its netlist) and a
// six-layer OrCAD board.
INSTANTIATE_TEST_SUITE_P(RealBoards, TwoRunsTest,
                         ::testing::Values("arduino-uno", "kicad-older", "kicad-boards/pic_programmer/clean", "orcad"));

TEST_F(AuditWindowRunTest, TheSmallBoardWithResultsOnTheScreen) {
    ZrAuditWidget* w = Make();
    Show(w);
    OpenBoard(w);
    CopyShippedRules(ProgramDir());
    w->OnShowAuditPreDlg();
    ASSERT_TRUE(WaitRunEnd(w));
    // Taken once the dialog shows every item done and the run over.
    ASSERT_TRUE(QTest::qWaitFor(
        [w] {
            return w->preview->isVisible() && w->preview->Total() > 0 && w->preview->Done() == w->preview->Total() &&
                   !w->preview->IsAnalysing();
        },
        eventwaits::kHangMs));
    Screenshot(w->preview, "audit-window-progress");
    w->preview->close();
    ASSERT_TRUE(QTest::qWaitFor([w] { return !w->preview->isVisible(); }, eventwaits::kHangMs));
    Screenshot(w, "audit-window-results");
    EXPECT_FALSE(View(w)->AuditState()->results.isEmpty());
}

}  // namespace
}  // namespace auditwin
