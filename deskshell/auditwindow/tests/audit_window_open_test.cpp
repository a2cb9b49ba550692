// Opening over an open design in the window: inputs without board data leave
// the design as it was and say what was wrong with them, an ODB++ archive is
// read at once (no archive list), its size comes from its profile and its
// rows follow its matrix, and files that end early load with a warning.
#include <QFileInfo>

#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "deskshell/auditwindow/tests/audit_window_files_fixture.h"
#include "deskshell/boardview/ZrLayerItem.h"
#include "deskshell/testsupport/EventWaits.h"

namespace auditwin {
namespace {

QStringList RowNames(ZrAuditWidget* w) {
    QStringList names;
    for (int i = 0; i < w->leftPanel->RowCount(); ++i)
        names << QString::fromWCharArray(w->leftPanel->Row(i)->GetLayerref()->GetLayer()->GetName());
    return names;
}

// Answers the next modal box after saving its picture as `name`.png.
void PictureOfNextBox(const char* name) {
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, name] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        timer->stop();
        SaveWindowPicture(box, QString::fromUtf8(PELLORA_PICTURE_DIR), name);
        timer->deleteLater();
    });
    timer->start();
}

TEST_F(AuditFilesTest, AFailedOpenLeavesTheOpenDesignAsItWasAndSaysWhatWasWrong) {
    ZrAuditWidget* w = Make();
    Show(w);
    OpenBoard(w);
    ZrWorkspace* ws = View(w)->winMsg->workspace;
    ZrJob* job = ws->GetCurJob();
    const QStringList rows = RowNames(w);
    const int copper = w->rightPanel->GetLayerCount();
    ASSERT_FALSE(rows.isEmpty());

    const QString folder = m_work.path() + QStringLiteral("/notes");
    QDir().mkpath(folder + QStringLiteral("/deeper"));
    loadfix::WriteText(folder + QStringLiteral("/readme.txt"), "board notes\n");
    loadfix::WriteText(folder + QStringLiteral("/deeper/list.csv"), "a,b\n");
    const QString empty = m_work.path() + QStringLiteral("/empty.gbr");
    loadfix::WriteText(empty, "");
    // The head of a PNG picture, then bytes of every value.
    const QString picture = m_work.path() + QStringLiteral("/picture.gbr");
    {
        QFile png(picture);
        ASSERT_TRUE(png.open(QIODevice::WriteOnly));
        png.write(QByteArray::fromHex("89504e470d0a1a0a0000000d49484452"));
        for (int i = 0; i < 4096; ++i) png.putChar(static_cast<char>(i * 37));
    }
    const QString emptyZip = Archive(QStringLiteral("nothing.zip"), ArchiveKind::Zip, {});
    const struct {
        const char* name;
        QString path;
        QString message;
    } cases[] = {
        {"folder without board data", folder, QStringLiteral("No board data was found in the folder: ") + folder},
        {"0-byte file", empty, QStringLiteral("The file is empty: ") + empty},
        {"picture named .gbr", picture,
         QStringLiteral("The file is not a Gerber, Excellon or ODB++ file: ") + picture},
        {"empty zip", emptyZip,
         QStringLiteral("The archive holds no board data (no Gerber, Excellon, ODB++ or design file): ") + emptyZip},
        {"missing file", m_work.path() + QStringLiteral("/gone.gbr"),
         QStringLiteral("The file or folder does not exist: ") + m_work.path() + QStringLiteral("/gone.gbr")},
    };
    bool pictured = false;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!pictured) PictureOfNextBox("failed_open_message");
        pictured = true;
        BoxAnswerer boxes;
        QSignalSpy started(View(w), &ZrGLWidget::DelJob);
        Open(w, {QUrl::fromLocalFile(c.path)});
        ASSERT_TRUE(QTest::qWaitFor([&boxes] { return !boxes.texts.isEmpty(); }, eventwaits::kHangMs));
        EXPECT_EQ(boxes.texts, QStringList{c.message});
        // Nothing of the open design was let go of.
        EXPECT_EQ(started.count(), 0);
        EXPECT_EQ(ws->GetCurJob(), job);
        EXPECT_EQ(RowNames(w), rows);
        EXPECT_EQ(w->rightPanel->GetLayerCount(), copper);
        EXPECT_TRUE(View(w)->winMsg->ready);
        EXPECT_TRUE(w->tgzWidget.isNull());
    }

    // An ODB++ archive cut before its matrix: read into a job of its own, so
    // the open one stays, with the archive named.
    const QString damaged = m_work.path() + QStringLiteral("/cut.tgz");
    {
        const QString whole = Archive(QStringLiteral("whole.tgz"), ArchiveKind::TarGz, SmallOdbJob("job/"));
        QFile in(whole);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        QFile out(damaged);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(in.read(64));
    }
    BoxAnswerer boxes;
    Open(w, {QUrl::fromLocalFile(damaged)});
    ASSERT_TRUE(QTest::qWaitFor([&boxes] { return !boxes.texts.isEmpty(); }, eventwaits::kHangMs));
    EXPECT_EQ(boxes.texts,
              QStringList{QStringLiteral("The ODB++ job cannot be read, it is damaged or incomplete: ") + damaged});
    EXPECT_EQ(ws->GetCurJob(), job);
    EXPECT_EQ(RowNames(w), rows);
    EXPECT_TRUE(w->tgzWidget.isNull());
}

TEST_F(AuditFilesTest, AnOdbJobTakesItsSizeFromItsProfileAndKeepsItsMatrixOrder) {
    ZrAuditWidget* w = Make();
    Show(w);
    OpenBoard(w);
    // Bottom copper after top copper, a mask between: not the order the
    // Gerber intake would sort them in.
    const std::string matrix =
        "STEP {\n COL=1\n NAME=pcb\n}\n"
        "LAYER {\n ROW=1\n CONTEXT=BOARD\n TYPE=SIGNAL\n NAME=f.cu\n POLARITY=POSITIVE\n}\n"
        "LAYER {\n ROW=2\n CONTEXT=BOARD\n TYPE=SOLDER_MASK\n NAME=f.mask\n POLARITY=POSITIVE\n}\n"
        "LAYER {\n ROW=3\n CONTEXT=BOARD\n TYPE=SIGNAL\n NAME=b.cu\n POLARITY=POSITIVE\n}\n";
    const std::vector<ArchiveItem> items = {
        {"job/matrix/matrix", matrix, ""},
        {"job/misc/info", "JOB_NAME=ordered\nUNITS=MM\n", ""},
        {"job/steps/pcb/profile", "S P 0\nOB 0 0 I\nOS 40 0\nOS 40 30\nOS 0 30\nOS 0 0\nOE\nSE\n", ""},
        {"job/steps/pcb/layers/f.cu/features", "$0 r200\nP 5 5 0 P 0 0\nL 5 5 35 5 0 P 0\n", ""},
        {"job/steps/pcb/layers/f.mask/features", "$0 r400\nP 5 5 0 P 0 0\n", ""},
        {"job/steps/pcb/layers/b.cu/features", "$0 r200\nP 5 5 0 P 0 0\nL 5 25 35 25 0 P 0\n", ""},
    };
    // The rows keep the matrix order under the names recognition gives (a
    // mask between the copper rows has no side: it keeps its name).
    const QString tgz = Archive(QStringLiteral("ordered.tgz"), ArchiveKind::TarGz, items);

    // Opened through the Open command and dropped on the window: both read
    // the job at once, with no archive list.
    const struct {
        const char* name;
        bool drop;
    } ways[] = {{"opened", false}, {"dropped", true}};
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        NewTab(w, QString::fromLatin1(way.name));
        if (way.drop) {
            EXPECT_TRUE(Drop(w, {QUrl::fromLocalFile(tgz)}));
            ASSERT_TRUE(WaitLoaded(w));
            QCoreApplication::processEvents();
        } else {
            Open(w, {QUrl::fromLocalFile(tgz)});
        }
        EXPECT_TRUE(w->tgzWidget.isNull());
        EXPECT_EQ(RowNames(w), (QStringList{QStringLiteral("Top Layer"), QStringLiteral("f.mask"),
                                            QStringLiteral("Bot Layer")}));
        double width = 0.0;
        double height = 0.0;
        w->rightPanel->GetSize(width, height);
        EXPECT_NEAR(width, 40.0, 1e-6);
        EXPECT_NEAR(height, 30.0, 1e-6);
    }
}

TEST_F(AuditFilesTest, AFileThatEndsEarlyLoadsWhatItHoldsWithAWarningNamingIt) {
    ZrAuditWidget* w = Make();
    Show(w);
    const QString folder = GerberFolder(QStringLiteral("cut"));
    // The top copper loses its last draw and its M02, the drill file its M30.
    loadfix::WriteText(folder + QStringLiteral("/demo.gtl"),
                       "%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.0100*%\n%ADD11R,0.0600X0.0600*%\n"
                       "D10*\nX1000Y1000D02*\nX15000Y1000D01*\n");
    loadfix::WriteText(folder + QStringLiteral("/demo.drl"), "M48\nINCH\nT1C0.0300\n%\nT1\nX0.5Y0.5\nX1.0Y0.5\n");
    BoxAnswerer boxes;
    Open(w, FolderFiles(folder));
    ASSERT_TRUE(QTest::qWaitFor([&boxes] { return !boxes.texts.isEmpty(); }, eventwaits::kHangMs));
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts[0].startsWith(QStringLiteral("The file ends early")));
    EXPECT_TRUE(boxes.texts[0].contains(QStringLiteral("demo.drl"))) << boxes.texts[0].toStdString();
    EXPECT_TRUE(boxes.texts[0].contains(QStringLiteral("demo.gtl")));
    EXPECT_FALSE(boxes.texts[0].contains(QStringLiteral("demo.gbl")));
    // What they held was loaded: the line of the copper, both holes.
    EXPECT_EQ(Layers(w), 4);
    ZrStep* step = Step(w);
    ASSERT_NE(step, nullptr);
    int copperFeatures = -1;
    int holes = -1;
    for (ZrLayerref* ref : step->GetAllLayerref()) {
        const QString old = QString::fromWCharArray(ref->GetLayer()->GetOldName());
        if (old.endsWith(QStringLiteral("demo.gtl"))) copperFeatures = static_cast<int>(ref->GetAllEntity().size());
        if (old.endsWith(QStringLiteral("demo.drl"))) holes = static_cast<int>(ref->GetAllEntity().size());
    }
    EXPECT_EQ(copperFeatures, 1);
    EXPECT_EQ(holes, 2);
}

// An ODB++ archive cut short opens as far as it is sound, with a warning
// that names the archive and what it lacks.
TEST_F(AuditFilesTest, ACutOdbArchiveOpensAsFarAsItIsSoundWithAWarningNamingWhatIsMissing) {
    const QString whole =
        QString::fromUtf8(PELLORA_TESTDATA_DIR) + QStringLiteral("/odbpp-kicad/_packed/odb-kitchen-sink.tgz");
    if (!QFileInfo::exists(whole)) GTEST_SKIP() << "no test data";
    ZrAuditWidget* w = Make();
    Show(w);
    const QString cut = m_work.path() + QStringLiteral("/sink.tgz");
    {
        QFile in(whole);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        QFile out(cut);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(in.read(in.size() / 2));
    }
    BoxAnswerer boxes;
    Open(w, {QUrl::fromLocalFile(cut)});
    ASSERT_TRUE(QTest::qWaitFor([&boxes] { return !boxes.texts.isEmpty(); }, eventwaits::kHangMs));
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts[0].startsWith(QStringLiteral("The archive sink.tgz is damaged or ends early")))
        << boxes.texts[0].toStdString();
    EXPECT_TRUE(boxes.texts[0].contains(QStringLiteral("missing: PCB/"))) << boxes.texts[0].toStdString();
    EXPECT_GT(Layers(w), 0);
}

}  // namespace
}  // namespace auditwin
