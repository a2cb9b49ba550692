#pragma once

// The audit window with a cache folder of its own, a file dialog the test
// answers, and archives and folders of a small Gerber set made at test time.
#include <QDate>
#include <QDirIterator>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QDragEnterEvent>

#include "deskshell/auditwindow/ZrAuditLP.h"
#include "deskshell/auditwindow/tests/audit_window_fixture.h"
#include "deskshell/boardview/ZrLayerItem.h"
#include "deskshell/shell/ZrTgzFileAnalysisWidget.h"
#include "platform/testsupport/TestArchives.h"
#include "deskshell/testsupport/EventWaits.h"

namespace auditwin {

using platform::testsupport::ArchiveItem;
using platform::testsupport::ArchiveKind;

// A small ODB++ job: a signal and a mask layer in one step.
inline std::vector<ArchiveItem> SmallOdbJob(const std::string& root) {
    const std::string matrix =
        "STEP {\n COL=1\n NAME=pcb\n}\n"
        "LAYER {\n ROW=1\n CONTEXT=BOARD\n TYPE=SIGNAL\n NAME=top\n POLARITY=POSITIVE\n}\n"
        "LAYER {\n ROW=2\n CONTEXT=BOARD\n TYPE=SOLDER_MASK\n NAME=smt\n POLARITY=POSITIVE\n}\n";
    return {
        {root + "matrix/matrix", matrix, ""},
        {root + "misc/info", "JOB_NAME=small\nUNITS=INCH\n", ""},
        {root + "steps/pcb/profile", "S P 0\nOB 0 0 I\nOS 1 0\nOS 1 1\nOS 0 1\nOS 0 0\nOE\nSE\n", ""},
        {root + "steps/pcb/layers/top/features", "$0 r10\nP 0.5 0.5 0 P 0 0\nL 0 0 1 0 0 P 0\n", ""},
        {root + "steps/pcb/layers/smt/features", "$0 r20\nP 0.5 0.5 0 P 0 0\n", ""},
    };
}

class AuditFilesTest : public AuditWindowTest {
protected:
    void SetUp() override {
        AuditWindowTest::SetUp();
        // The cache folder is a setting of "basic.json", which must exist.
        if (!QFile::exists(Basic())) {
            QFile basic(Basic());
            ASSERT_TRUE(basic.open(QIODevice::WriteOnly));
            basic.write("{}");
        }
        QDir().mkpath(CacheDir());
        ZrNetConnect::GetInstance()->SetCachePath(CacheDir());
        ASSERT_EQ(ZrNetConnect::GetInstance()->GetCachePath(), CacheDir());
    }
    void TearDown() override {
        AuditWindowTest::TearDown();
    }

    QString CacheDir() const { return m_work.path() + QStringLiteral("/cache"); }
    QString UnpackDir() const {
        return CacheDir() + QStringLiteral("/Decompress") + QDate::currentDate().toString(QStringLiteral("/yyyy-MM-dd"));
    }
    // The four files of the two-layer set (three Gerber, one Excellon).
    QString GerberFolder(const QString& name) const {
        const QString folder = m_work.path() + QLatin1Char('/') + name;
        loadfix::WriteTwoLayerSet(folder);
        return folder;
    }
    // The same set under the names a KiCad plot gives, which the intake
    // recognises as copper, outline and drill layers.
    QString KiCadNamedFolder(const QString& name) const {
        const QString plain = GerberFolder(name + QStringLiteral(".plain"));
        const QString folder = m_work.path() + QLatin1Char('/') + name;
        QDir().mkpath(folder);
        const struct {
            const char* from;
            const char* to;
        } names[] = {{"demo.gtl", "board-F_Cu.gbr"}, {"demo.gbl", "board-B_Cu.gbr"},
                     {"demo.gko", "board-Edge_Cuts.gbr"}, {"demo.drl", "board.drl"}};
        for (const auto& n : names)
            EXPECT_TRUE(QFile::copy(plain + QLatin1Char('/') + QLatin1String(n.from),
                                    folder + QLatin1Char('/') + QLatin1String(n.to)));
        return folder;
    }
    static QList<QUrl> FolderFiles(const QString& folder) {
        QList<QUrl> urls;
        for (const QString& name : QDir(folder).entryList(QDir::Files, QDir::Name))
            urls << QUrl::fromLocalFile(folder + QLatin1Char('/') + name);
        return urls;
    }
    // The files of a folder as archive entries under `prefix`.
    static std::vector<ArchiveItem> Entries(const QString& folder, const std::string& prefix) {
        std::vector<ArchiveItem> items;
        for (const QString& name : QDir(folder).entryList(QDir::Files, QDir::Name)) {
            QFile file(folder + QLatin1Char('/') + name);
            if (file.open(QIODevice::ReadOnly))
                items.push_back({prefix + name.toStdString(), file.readAll().toStdString(), ""});
        }
        return items;
    }
    QString Archive(const QString& name, ArchiveKind kind, const std::vector<ArchiveItem>& items) const {
        const QString path = m_work.path() + QLatin1Char('/') + name;
        EXPECT_TRUE(platform::testsupport::WriteArchive(path.toStdString(), kind, items)) << name.toStdString();
        return path;
    }
    QString GerberZip(const QString& name) const {
        return Archive(name, ArchiveKind::Zip, Entries(GerberFolder(name + QStringLiteral(".files")), "gerber/"));
    }

    // The window answers its file dialog with `urls` and counts the asks.
    void Answer(ZrAuditWidget* w, const QList<QUrl>& urls) {
        w->askOpenUrls = [this, urls](const QString& caption, const QString&, const QString& filter) {
            ++asks;
            lastCaption = caption;
            lastFilter = filter;
            return urls;
        };
    }
    // A new design tab whose board window is on the screen, as the user sees
    // it before opening anything in it.
    static void NewTab(ZrAuditWidget* w, const QString& title) {
        w->createSubWindow(title);
        ZrWorkspace* ws = w->GetCurrentGLWidget()->winMsg->workspace;
        ASSERT_TRUE(QTest::qWaitFor([ws] { return ws->GetActiveContext() != nullptr; }, eventwaits::kHangMs));
    }
    // Waits until the current view has no load under way and is ready.
    static bool WaitLoaded(ZrAuditWidget* w) {
        ZrGLWidget* view = w->GetCurrentGLWidget();
        return QTest::qWaitFor([view] { return !view->IsLoading() && view->winMsg->ready; }, 60000);
    }
    // Opens the files through the window's Open command and waits for a
    // load that it started.
    void Open(ZrAuditWidget* w, const QList<QUrl>& urls) {
        Answer(w, urls);
        w->OnOpenFile();
        ASSERT_TRUE(WaitLoaded(w));
        QCoreApplication::processEvents();
    }
    static int Layers(ZrAuditWidget* w) {
        ZrJob* job = w->GetCurrentGLWidget()->winMsg->workspace->GetCurJob();
        return job ? static_cast<int>(job->GetLayers().size()) : 0;
    }
    static QStringList RowNumbers(ZrAuditWidget* w) {
        QStringList numbers;
        for (int i = 0; i < w->leftPanel->RowCount(); ++i) numbers << w->leftPanel->Row(i)->label_num->text();
        return numbers;
    }
    // Drags the URLs onto the window and drops them there (a drop goes to
    // the widget that accepted the drag's entry); true when the drop was
    // taken.
    static bool Drop(ZrAuditWidget* w, const QList<QUrl>& urls) {
        QMimeData mime;
        mime.setUrls(urls);
        const QPoint at(100, 100);
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &enter);
        if (!enter.isAccepted()) return false;
        QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &drop);
        return drop.isAccepted();
    }
    // Opens entry `row` of the archive content list.
    static void OpenListEntry(ZrAuditWidget* w, int row) {
        ASSERT_FALSE(w->tgzWidget.isNull());
        w->tgzWidget->listWidget->setCurrentRow(row);
        w->tgzWidget->OnitemDoubleClicked(w->tgzWidget->listWidget->item(row));
        ASSERT_TRUE(WaitLoaded(w));
        QCoreApplication::processEvents();
    }
    // Every file below `root` outside `inside`.
    static QStringList FilesOutside(const QString& root, const QString& inside) {
        QStringList found;
        QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (!path.startsWith(inside + QLatin1Char('/'))) found << path;
        }
        return found;
    }

    int asks = 0;
    QString lastCaption;
    QString lastFilter;
};

}  // namespace auditwin
