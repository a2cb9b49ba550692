// Opening and appending designs through the board view and its loading
// thread, on the real workspace and readers.
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <ctime>

#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayer.h"
#include "deskshell/boardview/tests/board_view_rig.h"
#include "deskshell/boardview/tests/load_fixtures.h"
#include "deskshell/net/ZrNetConnect.h"
#include "deskshell/shell/ZrRecentlyFile.h"
#include "platform/testsupport/TestArchives.h"

using loadfix::ScriptedView;

namespace {

// Records the view's load signals in order.
struct LoadLog {
    // The signals in order of arrival, with the argument of StartType written into the text so
    // that comparing the list checks it too.
    QStringList events;
    // Both sizes stay 0 until InitialPCBSize arrives, which tells a missing signal from the -2 by
    // -1 reported without an outline.
    double width = 0;
    double height = 0;
    // The lambdas keep this log's address and have no context object, so the log must not be
    // copied or moved and has to be alive whenever the view sends one of these signals.
    explicit LoadLog(ZrGLWidget* v) {
        QObject::connect(v, &ZrGLWidget::DelJob, [this] { events << "DelJob"; });
        QObject::connect(v, &ZrGLWidget::DelAppendJob, [this] { events << "DelAppendJob"; });
        QObject::connect(v, &ZrGLWidget::ShowProgressDlg, [this] { events << "ShowProgressDlg"; });
        QObject::connect(v, &ZrGLWidget::StartType, [this](const int& t) { events << QString("StartType(%1)").arg(t); });
        QObject::connect(v, &ZrGLWidget::InitialPCBSize, [this](const double& w, const double& h) {
            events << "InitialPCBSize";
            width = w;
            height = h;
        });
        QObject::connect(v, &ZrGLWidget::CloseProgressDlg, [this] { events << "CloseProgressDlg"; });
    }
};

// Counts 0 when no job is open, so a test can ask without checking for a job first.
int Layers(ZrWorkspace* ws) { return ws->GetCurJob() ? static_cast<int>(ws->GetCurJob()->GetLayers().size()) : 0; }

// The spy is in place before IsLoading is asked, so the closing signal cannot slip through between
// the two. When no load is running it does not wait, only serves pending events, which also suits
// calls that were refused.
void WaitFinished(ZrGLWidget* view) {
    QSignalSpy done(view, &ZrGLWidget::CloseProgressDlg);
    if (view->IsLoading()) ASSERT_TRUE(done.wait(60000));
    QCoreApplication::processEvents();
}

}  // namespace

TEST(BoardLoad, AGerberSetOpensWithItsSignalsInOrderAndEntersTheHistory) {
    // A small board of the source tree with an outline and an Excellon file.
    const QString dir = QString::fromUtf8(PELLORA_SOURCE_DIR) + "/auditcore/workspace/tests/BRDA_nc";
    QList<QUrl> urls;
    for (const QString& name : QDir(dir).entryList({"BRDA.G*", "BRDA.DRL"}, QDir::Files))
        urls << QUrl::fromLocalFile(dir + "/" + name);
    // Guards against a missing or renamed folder: an empty list would start no load and the later
    // checks would fail for the wrong reason.
    ASSERT_GE(urls.size(), 3);
    BoardViewRig rig;
    LoadLog log(rig.view);
    const std::time_t before = std::time(nullptr);
    rig.OpenAndWait(urls);
    EXPECT_EQ(log.events, (QStringList{"DelJob", "ShowProgressDlg", "StartType(0)", "InitialPCBSize", "CloseProgressDlg"}));
    // Anything above 1 rules out both the untouched 0 and the negative size of a board without an
    // outline.
    EXPECT_GT(log.width, 1.0);
    EXPECT_GT(log.height, 1.0);
    EXPECT_GE(Layers(rig.ws()), urls.size());
    EXPECT_FALSE(rig.view->IsLoading());
    ZrRecentlyFile* recent = ZrRecentlyFile::GetInstance();
    // The history keeps the folder of the set, not the path of a single file.
    EXPECT_EQ(recent->GetLatestFilePath(), QFileInfo(dir).absoluteFilePath());
    const quint32 id = rig.ws()->getFileId();
    EXPECT_EQ(recent->GetJobFileInfo(id).path, QFileInfo(dir).absoluteFilePath());
    // The first id of the process was the time in seconds times 8 (modulo
    // 2^32); each id after it is one more, so an id stays a few counts from
    // a time taken during the run.
    const qint32 offset = static_cast<qint32>(id - static_cast<quint32>(static_cast<quint64>(before) << 3));
    // The first id may date from an earlier test, and each second since then lowers the offset by
    // 8, so the bound allows an hour: 8 * 3600 = 28800. The upper bound leaves room for the ids
    // handed out since.
    EXPECT_GT(offset, -8 * 3600);
    EXPECT_LT(offset, 1000);
    // Each call uses up an id, so the two calls differ by exactly one.
    const quint32 next = ZrGLWidget::NextJobId();
    EXPECT_EQ(ZrGLWidget::NextJobId(), next + 1);
}

TEST(BoardLoad, JobIdsCountUpPerOpenAndAnAppendKeepsTheId) {
    QTemporaryDir dir;
    loadfix::WriteTwoLayerSet(dir.path() + "/a");
    loadfix::WriteTwoLayerSet(dir.path() + "/b", false);
    BoardViewRig rig;
    rig.OpenAndWait(loadfix::SetUrls(dir.path() + "/a"));
    const quint32 first = rig.ws()->getFileId();
    // Opening the same files again still counts as a new job and gets the next id.
    rig.OpenAndWait(loadfix::SetUrls(dir.path() + "/a"));
    EXPECT_EQ(rig.ws()->getFileId(), first + 1);

    // The second set joins with layer names marked "_1"; the input ban
    // stays until the receiver lifts it.
    LoadLog log(rig.view);
    QSignalSpy appended(rig.view, &ZrGLWidget::UpdateAppendJobStep);
    rig.view->AppendFileUrl(loadfix::FileUrls(dir.path() + "/b", {"demo.gtl", "demo.gbl"}));
    // Asked right after the call, before any event is served, so it shows that the append sets the
    // ban itself and at once.
    EXPECT_TRUE(rig.ws()->GetBanMsg());
    WaitFinished(rig.view);
    EXPECT_EQ(appended.count(), 1);
    EXPECT_FALSE(rig.ws()->GetBanMsg());
    EXPECT_EQ(rig.ws()->getFileId(), first + 1);
    // Four layers of the first set and the two copper files appended, without the outline and
    // drill file of the second.
    EXPECT_EQ(Layers(rig.ws()), 6);
    int marked = 0;
    // Each comparison adds 0 or 1. Both appended files have the name of a layer already there, so
    // two marks are expected.
    for (ZrLayer* l : rig.ws()->GetCurJob()->GetLayers()) marked += std::wstring(l->GetName()).find(L"_1") != std::wstring::npos;
    EXPECT_EQ(marked, 2);
    // An append sends DelAppendJob in place of DelJob and no InitialPCBSize, so the board keeps
    // the size from its opening.
    EXPECT_EQ(log.events, (QStringList{"DelAppendJob", "ShowProgressDlg", "StartType(0)", "CloseProgressDlg"}));
}

TEST(BoardLoad, WithoutAnOutlineTheSizeIsMinusTwoByMinusOneAndTheHistoryStillFollows) {
    QTemporaryDir dir;
    loadfix::WriteTwoLayerSet(dir.path(), false);
    BoardViewRig rig;
    LoadLog log(rig.view);
    rig.OpenAndWait(loadfix::FileUrls(dir.path(), {"demo.gtl", "demo.gbl", "demo.drl"}));
    // The log starts at 0, so these values also prove that InitialPCBSize was sent.
    EXPECT_EQ(log.width, -2.0);
    EXPECT_EQ(log.height, -1.0);
    EXPECT_EQ(ZrRecentlyFile::GetInstance()->GetJobFileInfo(rig.ws()->getFileId()).path,
              QFileInfo(dir.path()).absoluteFilePath());
}

TEST(BoardLoad, NothingStartsWithoutURLsWhileNotReadyOrWhileALoadRuns) {
    QTemporaryDir dir;
    loadfix::WriteTwoLayerSet(dir.path());
    auto* view = new ScriptedView;
    BoardViewRig rig(320, 240, view);
    QSignalSpy deleted(view, &ZrGLWidget::DelJob);
    view->OpenFileUrl({});
    view->AppendFileUrl({});
    rig.bridge.ready = false;
    view->OpenFileUrl(loadfix::SetUrls(dir.path()));
    view->AppendFileUrl(loadfix::SetUrls(dir.path()));
    // The view counts a thread each time it creates one, so 0 shows that the four calls stopped
    // before that point.
    EXPECT_EQ(view->threads, 0);
    // A refused open must not announce the removal of the current job either.
    EXPECT_EQ(deleted.count(), 0);
    EXPECT_FALSE(view->IsLoading());

    // One loading thread per view: a second open or an append is refused
    // until the first has finished.
    rig.bridge.ready = true;
    view->OpenFileUrl(loadfix::SetUrls(dir.path()));
    view->OpenFileUrl(loadfix::SetUrls(dir.path()));
    view->AppendFileUrl(loadfix::SetUrls(dir.path()));
    // Still the thread of the first open: neither the second open nor the append created another.
    EXPECT_EQ(view->threads, 1);
    WaitFinished(view);
    // Once the first load has ended, the same call is accepted again.
    view->OpenFileUrl(loadfix::SetUrls(dir.path()));
    EXPECT_EQ(view->threads, 2);
    WaitFinished(view);
}

TEST(BoardLoad, ArchivesOfEitherLetterCaseUnpackUnderTheDatedCacheFolder) {
    namespace pt = platform::testsupport;
    // The smallest job used here: a matrix with one step and one signal layer, the units, a square
    // profile of one inch and a single pad. Its one layer is the count expected below.
    const std::vector<pt::ArchiveItem> job = {
        {"job/matrix/matrix", "STEP {\n COL=1\n NAME=pcb\n}\nLAYER {\n ROW=1\n CONTEXT=BOARD\n TYPE=SIGNAL\n NAME=top\n POLARITY=POSITIVE\n}\n", ""},
        {"job/misc/info", "JOB_NAME=small\nUNITS=INCH\n", ""},
        {"job/steps/pcb/profile", "S P 0\nOB 0 0 I\nOS 1 0\nOS 1 1\nOS 0 1\nOS 0 0\nOE\nSE\n", ""},
        {"job/steps/pcb/layers/top/features", "$0 r10\nP 0.5 0.5 0 P 0 0\n", ""},
    };
    for (const char* name : {"board.tgz", "BOARD.TGZ"}) {
        SCOPED_TRACE(name);
        QTemporaryDir dir;
        const QString archive = dir.path() + "/" + name;
        ASSERT_TRUE(pt::WriteArchive(archive.toStdString(), pt::ArchiveKind::TarGz, job));
        auto* view = new ScriptedView;
        // The cache lies inside the temporary folder and the scripted thread's day is fixed at
        // 2021-06-05, so the dated folder can be named exactly.
        view->cache = dir.path() + "/cache";
        BoardViewRig rig(320, 240, view);
        rig.OpenAndWait({QUrl::fromLocalFile(archive)});
        EXPECT_EQ(Layers(rig.ws()), 1);
        EXPECT_TRUE(QDir(dir.path() + "/cache/Decompress/2021-06-05").exists());
        EXPECT_FALSE(QDir(dir.path() + "/cache/Decompress/2021-06-05").entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());

        // An archive cannot be appended.
        rig.view->AppendFileUrl({QUrl::fromLocalFile(archive)});
        // Also returns when the append started no load, so the check below holds for either way of
        // refusing it.
        WaitFinished(rig.view);
        EXPECT_EQ(Layers(rig.ws()), 1);
    }

    // The same job unpacked (as the archive content list offers one) opens
    // from its folder; a folder without a matrix is no job.
    QTemporaryDir dir;
    for (const pt::ArchiveItem& item : job) {
        const QString path = dir.path() + "/" + QString::fromStdString(item.name);
        // The items name files in nested folders, and writing a file does not create its parents.
        QDir().mkpath(QFileInfo(path).path());
        loadfix::WriteText(path, item.data.c_str());
    }
    const QString folder = dir.path() + "/job";
    // cleanPath evens out differences such as a trailing slash before the comparison.
    EXPECT_EQ(QDir::cleanPath(ZrLoadJobThread::ArchivePath({FolderUrl(folder)})), folder);
    EXPECT_EQ(ZrLoadJobThread::ArchivePath({FolderUrl(folder + "/steps")}), QString());
    auto* view = new ScriptedView;
    view->cache = dir.path() + "/cache";
    BoardViewRig rig(320, 240, view);
    rig.OpenAndWait({FolderUrl(folder)});
    EXPECT_EQ(Layers(rig.ws()), 1);
}

TEST(BoardLoad, AFolderNamedLikeAnArchiveIsAGerberSet) {
    QTemporaryDir dir;
    // The name contains ".tgz" but does not end with it, so a test for the bare substring would
    // take the set for an archive.
    const QString folder = dir.path() + "/x.tgz_files";
    loadfix::WriteTwoLayerSet(folder);
    auto* view = new ScriptedView;
    view->cache = dir.path() + "/cache";
    BoardViewRig rig(320, 240, view);
    rig.OpenAndWait(loadfix::SetUrls(folder));
    EXPECT_EQ(Layers(rig.ws()), 4);
    // Nothing was unpacked, so the cache folder was not even created.
    EXPECT_FALSE(QDir(dir.path() + "/cache").exists());
    EXPECT_EQ(loadfix::ScriptedLoadThread::ArchivePath({FolderUrl(folder)}), QString());
}

TEST(BoardLoad, PathListsEndEachPathWithALineFeed) {
    const QList<QUrl> urls{QUrl::fromLocalFile("/a/b.gtl"), QUrl::fromLocalFile("/c d/e.gbl")};
    // The line feed also follows the last path, and the space in the second path stays a plain
    // space, not an escaped one.
    EXPECT_EQ(ZrLoadJobThread::PathList(urls), L"/a/b.gtl\n/c d/e.gbl\n");
    EXPECT_EQ(ZrLoadJobThread::PathList({}), L"");
    EXPECT_EQ(ZrLoadJobThread::DecompressFolder("/cache", QDate(2021, 6, 5)), "/cache/Decompress/2021-06-05");
}
