// The audit window with the shipped rules: a real board audited in the
// window gives the values of the headless audit, and screenshots of the
// window with the results.
#include <QDirIterator>
#include <QGuiApplication>
#include <QScreen>
#include <map>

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

TEST_F(AuditWindowRunTest, ARealBoardGivesTheFiguresOfTheHeadlessAudit) {
    const QString board = QString::fromUtf8(PELLORA_TESTDATA_DIR) + QStringLiteral("/gerbonara/tests/resources/kicad-older");
    if (!QDir(board).exists()) GTEST_SKIP() << "no test data at " << board.toStdString();
    const QString copy = m_work.path() + QStringLiteral("/kicad-older");
    QDir().mkpath(copy);
    for (const QString& name : QDir(board).entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(board + QLatin1Char('/') + name, copy + QLatin1Char('/') + name));
    CopyShippedRules(ProgramDir());

    std::map<QString, ZrAnalysisItemSol> headless;
    ZrWorkspace* workspace = ImportHeadlessSet(copy);
    ASSERT_NE(workspace, nullptr);
    RunHeadlessAuditOnJob(workspace->GetCurJob(), copy, ProgramDir() + QStringLiteral("/sys.json"), {},
                          [&headless](const std::vector<ZrAuditItem*>& items) {
                              for (ZrAuditItem* item : items)
                                  headless[item->GetName()] = summarizeAuditItem(item, item->GetState());
                          });
    workspace->Release();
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
    int compared = 0;
    for (const ZrAnalysisItemSol& row : record->results) {
        SCOPED_TRACE(row.key.toStdString());
        if (HostBranchItem(row.key)) continue;
        auto it = headless.find(row.name);
        ASSERT_NE(it, headless.end());
        EXPECT_EQ(row.state, it->second.state);
        EXPECT_EQ(row.result.toString(), it->second.result.toString());
        EXPECT_EQ(row.valuePrefix, it->second.valuePrefix);
        EXPECT_FLOAT_EQ(row.value, it->second.value);
        ++compared;
    }
    EXPECT_GT(compared, 5);
    // The user closes the progress dialog.
    w->preview->close();
    ASSERT_TRUE(QTest::qWaitFor([w] { return !w->preview->isVisible(); }, 10000));
    Screenshot(w, "audit-window-kicad-older");
}

TEST_F(AuditWindowRunTest, TheSmallBoardWithResultsOnTheScreen) {
    ZrAuditWidget* w = Make();
    Show(w);
    OpenBoard(w);
    CopyShippedRules(ProgramDir());
    w->OnShowAuditPreDlg();
    ASSERT_TRUE(WaitRunEnd(w));
    QTest::qWait(200);
    Screenshot(w->preview, "audit-window-progress");
    w->preview->close();
    ASSERT_TRUE(QTest::qWaitFor([w] { return !w->preview->isVisible(); }, 10000));
    Screenshot(w, "audit-window-results");
    EXPECT_FALSE(View(w)->AuditState()->results.isEmpty());
}

}  // namespace
}  // namespace auditwin
