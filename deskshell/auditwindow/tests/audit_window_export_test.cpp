// The exports of the audit window on an opened board: the copies of a
// converted design's folders, the ODB++ archive (listed with tar and read
// back with the ODB++ reader), the layer PDF dialog and the assembly drawing.
#include <QDirIterator>
#include <QProcess>
#include <QRegularExpression>

#include <algorithm>
#include <map>
#include <set>

#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "deskshell/auditwindow/tests/audit_window_fixture.h"
#include "deskshell/orders/ZrPDFExport.h"
#include "deskshell/shell/ZrRecentlyFile.h"
#include "jobarchive/JobArchive.h"
#include "jobarchive/ODBPacker.h"
#include "deskshell/testsupport/EventWaits.h"

namespace {

using auditwin::AuditWindowTest;
using auditwin::BoxAnswerer;

void WriteBytes(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Every file below `folder` by its relative path, with its contents.
std::map<QString, QByteArray> Tree(const QString& folder) {
    std::map<QString, QByteArray> tree;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        tree[QDir(folder).relativeFilePath(path)] = ReadBytes(path);
    }
    return tree;
}

// Per layer name, the number of features of the first step.
std::map<std::string, std::size_t> FeatureCounts(ZrJob* job, bool odbNames) {
    std::map<std::string, std::size_t> counts;
    ZrStep* step = job->GetSteps().empty() ? nullptr : job->GetSteps().front();
    if (!step) return counts;
    for (ZrLayerref* ref : step->GetAllLayerref()) {
        if (!ref->GetLayer()) continue;
        const std::wstring name = ref->GetLayer()->GetName();
        const std::string key = odbNames ? ODBPacker::ChangeToODBLayerName(name) : QString::fromStdWString(name).toStdString();
        std::size_t n = 0;
        for (list_head* p = ref->GetEntityHead()->next; p != ref->GetEntityHead(); p = p->next) ++n;
        counts[key] = n;
    }
    return counts;
}

class AuditExport : public AuditWindowTest {
protected:
    void SetUp() override {
        AuditWindowTest::SetUp();
        Net()->SetRecordHook([this](const ZrOperationInfo& r) { usage.push_back(r.operationId); });
        Make();
        Hook(window.get());
        chosen = Out();
        QDir().mkpath(chosen);
    }
    void TearDown() override {
        Net()->SetRecordHook(nullptr);
        AuditWindowTest::TearDown();
    }

    // The folder dialog of the window records its caption and start folder
    // and answers `chosen`.
    void Hook(ZrAuditWidget* w) {
        w->askExportFolder = [this](QWidget*, const QString& caption, const QString& start) {
            asked.append(caption + QStringLiteral(" @ ") + start);
            return chosen;
        };
    }
    QString Out() const { return m_work.path() + QStringLiteral("/out"); }
    QString Converted() const { return m_work.path() + QStringLiteral("/converted"); }
    ZrWorkspace* Ws() const { return window->winMsg->workspace; }
    QString JobName() const { return QString::fromWCharArray(Ws()->GetCurJob()->GetJobName()); }
    ZrJobFileInfo Record() const { return ZrRecentlyFile::GetInstance()->GetJobFileInfo(Ws()->getFileId()); }

    // Makes the open job a converted design: three converted folders (the
    // Gerber folder with a sub-folder) and a record that names them.
    void MakeConverted() {
        WriteBytes(Converted() + QStringLiteral("/gerber/board.gtl"), "top copper");
        WriteBytes(Converted() + QStringLiteral("/gerber/drill/board.drl"), "holes");
        WriteBytes(Converted() + QStringLiteral("/bom/bom.csv"), "R1,10k");
        WriteBytes(Converted() + QStringLiteral("/coord/pnp.txt"), "R1 1 2");
        ZrJobFileInfo info = Record();
        info.converted = true;
        info.folder = Converted();
        info.convertedPaths = QStringList{Converted() + QStringLiteral("/gerber"), Converted() + QStringLiteral("/bom"),
                                          Converted() + QStringLiteral("/coord")};
        ZrRecentlyFile::GetInstance()->StoreJobFileInfo(Ws()->getFileId(), info);
    }
    void Prepare(bool converted) {
        Show(window.get());
        OpenBoard();
        if (converted) MakeConverted();
        asked.clear();
        usage.clear();
    }

    QString chosen;
    QStringList asked;
    std::vector<int> usage;
};

struct CopySlot {
    const char* name;
    void (ZrAuditWidget::*slot)();
    const char* caption;
};
const CopySlot kCopySlots[] = {
    {"gerber", &ZrAuditWidget::OnExportGerber, "Export Gerber"},
    {"bom and coordinates", &ZrAuditWidget::OnExportBomAndCoordinate, "Export Bom&&Coordinate"},
    {"all", &ZrAuditWidget::OnExportAll, "Export Gerber&&Bom&&Coordinate"},
};

TEST_F(AuditExport, PlainGerberJobRefusesTheCopiesAndExportsOdbThatReadsBack) {
    Prepare(false);
    for (const CopySlot& c : kCopySlots) {
        SCOPED_TRACE(c.name);
        BoxAnswerer boxes;
        (window.get()->*c.slot)();
        ASSERT_EQ(boxes.texts.size(), 1);
        // The refusal says what writes the job instead.
        EXPECT_TRUE(boxes.texts[0].startsWith(QStringLiteral("Gerber file does not currently support this output !")));
        EXPECT_TRUE(boxes.texts[0].contains(QStringLiteral("Export ODB++")));
    }
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_TRUE(QDir(Out()).isEmpty());

    // The ODB++ export asks from the record's name text and writes "<job>.tgz".
    BoxAnswerer boxes;
    window->OnExportODB();
    EXPECT_EQ(asked, QStringList{QStringLiteral("Export ODB++ @ ") + Record().path});
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Export ODB++ sucessed !")});
    EXPECT_EQ(usage, std::vector<int>{51});
    const QString archive = Out() + QLatin1Char('/') + JobName() + QStringLiteral(".tgz");
    ASSERT_TRUE(QFileInfo(archive).isFile()) << archive.toStdString();
    EXPECT_EQ(QDir(Out()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QFileInfo(archive).fileName()})
        << "the temporary tree is gone";

    QProcess tar;
    tar.start(QStringLiteral("tar"), {QStringLiteral("-tzf"), archive});
    ASSERT_TRUE(tar.waitForFinished(60000));
    ASSERT_EQ(tar.exitCode(), 0);
    const QStringList listed = QString::fromUtf8(tar.readAllStandardOutput()).split(QLatin1Char('\n'));
    const QString root = JobName() + QLatin1Char('/');
    EXPECT_TRUE(listed.contains(root + QStringLiteral("misc/info")));
    EXPECT_TRUE(listed.contains(root + QStringLiteral("matrix/matrix")));
    EXPECT_TRUE(std::any_of(listed.begin(), listed.end(), [&](const QString& e) {
        return e.startsWith(root + QStringLiteral("steps/")) && e.endsWith(QStringLiteral("/features"));
    }));

    // Read back: the same layers with the same number of features.
    ZrJob* back = ZrJob::Create();
    JobArchive reader(archive.toStdWString(), (m_work.path() + QStringLiteral("/read")).toStdWString());
    reader.SetThisJob(back);
    std::atomic<int> done{0}, total{0};
    ASSERT_TRUE(reader.Parse(done, total)) << reader.GetReason();
    const auto before = FeatureCounts(Ws()->GetCurJob(), true);
    EXPECT_FALSE(before.empty());
    EXPECT_EQ(FeatureCounts(back, false), before);
    back->Release();
}

TEST_F(AuditExport, ConvertedDesignFoldersAreCopiedUnderPrefixedNames) {
    Prepare(true);
    const struct {
        const CopySlot& slot;
        std::vector<const char*> folders;
        const char* message;
        int usage;
    } cases[] = {
        {kCopySlots[0], {"gerber"}, "Export Gerber sucessed !", 8},
        {kCopySlots[1], {"bom", "coord"}, "Export Bom And Coordinate sucessed !", 9},
        {kCopySlots[2], {"bom", "coord", "gerber"}, "Export Gerber Bom And Coordinate sucessed !", 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.slot.name);
        QDir(Out()).removeRecursively();
        asked.clear();
        usage.clear();
        BoxAnswerer boxes;
        (window.get()->*c.slot.slot)();
        EXPECT_EQ(asked, QStringList{QLatin1String(c.slot.caption) + QStringLiteral(" @ ") + Converted()});
        EXPECT_EQ(boxes.texts, QStringList{QLatin1String(c.message)});
        EXPECT_EQ(usage, std::vector<int>{c.usage});
        QStringList expected;
        for (const char* f : c.folders) {
            const QString target = QString::fromLatin1(f) + QLatin1Char('_') + JobName();
            expected << target;
            EXPECT_EQ(Tree(Out() + QLatin1Char('/') + target), Tree(Converted() + QLatin1Char('/') + QLatin1String(f)));
        }
        expected.sort();
        EXPECT_EQ(QDir(Out()).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name), expected);
    }
}

TEST_F(AuditExport, FailedPartsAreNamedAndTheOtherPartsStillCopied) {
    Prepare(true);
    const struct {
        const char* name;
        const CopySlot& slot;
        std::vector<const char*> missing;
        QStringList texts;
        std::vector<const char*> copied;
    } cases[] = {
        {"all without BOM", kCopySlots[2], {"bom"}, {"Export Bom failed !"}, {"coord", "gerber"}},
        {"BOM and coordinates without BOM", kCopySlots[1], {"bom"}, {"Export Bom failed !"}, {"coord"}},
        {"all without coordinates and Gerber", kCopySlots[2], {"coord", "gerber"},
         {"Export Coordinate failed !", "Export Gerber failed !"}, {"bom"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(Converted()).removeRecursively();
        MakeConverted();
        for (const char* m : c.missing) QDir(Converted() + QLatin1Char('/') + QLatin1String(m)).removeRecursively();
        QDir(Out()).removeRecursively();
        usage.clear();
        BoxAnswerer boxes;
        (window.get()->*c.slot.slot)();
        // One message naming what failed, never the success text.
        EXPECT_EQ(boxes.texts, QStringList{c.texts.join(QLatin1Char('\n'))});
        EXPECT_TRUE(usage.empty());
        QStringList expected;
        for (const char* f : c.copied) expected << QString::fromLatin1(f) + QLatin1Char('_') + JobName();
        expected.sort();
        EXPECT_EQ(QDir(Out()).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name), expected);
    }
}

TEST_F(AuditExport, AnExistingTargetKeepsOtherFilesAndGetsSameNamesReplaced) {
    Prepare(true);
    const QString target = Out() + QStringLiteral("/gerber_") + JobName();
    WriteBytes(target + QStringLiteral("/board.gtl"), "an older top copper");
    WriteBytes(target + QStringLiteral("/drill/board.drl"), "older holes");
    WriteBytes(target + QStringLiteral("/notes.txt"), "kept");
    BoxAnswerer boxes;
    window->OnExportGerber();
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Export Gerber sucessed !")});
    EXPECT_EQ(ReadBytes(target + QStringLiteral("/board.gtl")), QByteArray("top copper"));
    EXPECT_EQ(ReadBytes(target + QStringLiteral("/drill/board.drl")), QByteArray("holes"));
    EXPECT_EQ(ReadBytes(target + QStringLiteral("/notes.txt")), QByteArray("kept"));
}

TEST_F(AuditExport, CancelledFolderDialogEndsEveryExportSilently) {
    Prepare(true);
    chosen.clear();
    BoxAnswerer boxes;
    for (const CopySlot& c : kCopySlots) (window.get()->*c.slot)();
    window->OnExportODB();
    EXPECT_EQ(asked.size(), 4);
    EXPECT_TRUE(boxes.texts.isEmpty());
    EXPECT_TRUE(usage.empty());
    EXPECT_TRUE(QDir(Out()).isEmpty());
}

TEST_F(AuditExport, JobNamesNeverLeadOutOfTheChosenFolder) {
    const struct {
        const char* job;
        const char* target;
    } names[] = {
        {"../x", "gerber____x"}, {"a/b", "gerber_a_b"}, {"..\\y", "gerber____y"},
        {"..", "gerber___"},     {"A-12.x", "gerber_A-12.x"},
    };
    for (const auto& n : names)
        EXPECT_EQ(ZrAuditWidget::ExportTarget(QStringLiteral("/chosen"), "gerber_", QString::fromLatin1(n.job)),
                  QStringLiteral("/chosen/") + QLatin1String(n.target))
            << n.job;

    // In the window: every copy and the archive land inside the chosen folder.
    Prepare(true);
    chosen = Out() + QStringLiteral("/inner");
    QDir().mkpath(chosen);
    for (const char* job : {"../x", "a/b"}) {
        SCOPED_TRACE(job);
        Ws()->GetCurJob()->SetJobName(QString::fromLatin1(job).toStdWString().c_str());
        QDir(chosen).removeRecursively();
        QDir().mkpath(chosen);
        BoxAnswerer boxes;
        window->OnExportAll();
        window->OnExportODB();
        EXPECT_EQ(boxes.texts.size(), 2);
        EXPECT_EQ(boxes.texts.value(1), QStringLiteral("Export ODB++ sucessed !"));
        const auto all = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden;
        EXPECT_EQ(QDir(Out()).entryList(all), QStringList{QStringLiteral("inner")});
        EXPECT_EQ(QDir(chosen).entryList(all).size(), 4) << QDir(chosen).entryList(all).join(' ').toStdString();
    }
}

TEST_F(AuditExport, FolderCopyRefusesMissingSourcesAndTargetsInsideTheSource) {
    const QString source = m_work.path() + QStringLiteral("/src");
    WriteBytes(source + QStringLiteral("/a/b.txt"), "b");
    QFile::link(source + QStringLiteral("/a"), m_work.path() + QStringLiteral("/alias"));
    const struct {
        const char* name;
        QString from;
        QString to;
        bool copied;
    } cases[] = {
        {"empty source", QString(), m_work.path() + QStringLiteral("/t1"), false},
        {"missing source", m_work.path() + QStringLiteral("/none"), m_work.path() + QStringLiteral("/t2"), false},
        {"the source itself", source, source, false},
        {"below the source", source, source + QStringLiteral("/a/deeper/copy"), false},
        {"below the source through a link", source, m_work.path() + QStringLiteral("/alias/copy"), false},
        {"beside the source", source, m_work.path() + QStringLiteral("/src2"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ZrAuditWidget::CopyExportFolder(c.from, c.to, true), c.copied);
    }
    EXPECT_FALSE(QFileInfo::exists(source + QStringLiteral("/a/deeper"))) << "nothing made inside the source";
    EXPECT_EQ(ReadBytes(m_work.path() + QStringLiteral("/src2/a/b.txt")), QByteArray("b"));
    // Without overwrite a file of the same name stays and the copy fails.
    EXPECT_FALSE(ZrAuditWidget::CopyExportFolder(source, m_work.path() + QStringLiteral("/src2"), false));
}

TEST_F(AuditExport, AnUnwritableTargetReportsTheOdbFailure) {
    Prepare(false);
    chosen = Out() + QStringLiteral("/a-file");
    WriteBytes(chosen, "not a folder");
    BoxAnswerer boxes;
    window->OnExportODB();
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Export ODB++ failed !")});
    EXPECT_TRUE(usage.empty());
}

TEST_F(AuditExport, GatesStopEveryExportBeforeItAsks) {
    // No design yet: nothing happens.
    Show(window.get());
    BoxAnswerer boxes;
    for (const CopySlot& c : kCopySlots) (window.get()->*c.slot)();
    window->OnExportODB();
    window->OnExportSkilPdf();
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_TRUE(boxes.texts.isEmpty());

    OpenBoard();
    MakeConverted();
    int pdfAsked = 0;
    window->askPdfFileName = [&](QWidget*, const QString&, const QString&, const QString&) {
        ++pdfAsked;
        return QString();
    };
    // Logged out: only the login gate acts, for every export.
    Net()->SetLoginState(0);
    for (const CopySlot& c : kCopySlots) (window.get()->*c.slot)();
    window->OnExportODB();
    window->OnExportPDF();
    window->OnExportSkilPdf();
    // While the design is not ready: the same.
    Net()->SetLoginState(1);
    window->winMsg->ready = false;
    for (const CopySlot& c : kCopySlots) (window.get()->*c.slot)();
    window->OnExportODB();
    window->OnExportPDF();
    window->OnExportSkilPdf();
    window->winMsg->ready = true;
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(pdfAsked, 0);
    EXPECT_EQ(window->pdfExport, nullptr);
    EXPECT_TRUE(boxes.texts.isEmpty());
    EXPECT_TRUE(QDir(Out()).isEmpty());
}

TEST_F(AuditExport, BoardReadingExportsWaitForTheDesignsOwnRun) {
    ZrAuditWidget* w = StartSlowRun(60000);
    Hook(w);
    {
        BoxAnswerer boxes;
        w->OnExportODB();
        w->OnExportPDF();
        w->OnExportSkilPdf();
        const QString refusal = QStringLiteral("A DFM analysis is already running, please wait until it ends !");
        EXPECT_EQ(boxes.texts, (QStringList{refusal, refusal, refusal}));
    }
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(w->pdfExport, nullptr);
    w->StopRunAndWait();
    EXPECT_TRUE(WaitRunEnd(w));
}

TEST_F(AuditExport, LayerPdfDialogOpensOnTheCurrentDesign) {
    Prepare(false);
    window->OnExportPDF();
    ASSERT_NE(window->pdfExport, nullptr);
    ZrPDFExport* dialog = window->pdfExport;
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->winMsg, window->winMsg);
    EXPECT_EQ(dialog->Rows().size(), Ws()->GetCurJob()->GetLayers().size());
    dialog->hide();
    window->OnExportPDF();
    EXPECT_EQ(window->pdfExport, dialog) << "made once and kept";
    EXPECT_TRUE(dialog->isVisible());
    dialog->hide();
}

// The pdftotext text of the file; empty when the tool fails.
QString PdfText(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(120000) || p.exitCode() != 0) return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

TEST_F(AuditExport, AssemblyDrawingTakesTheNetlistBesideTheJob) {
    Show(window.get());
    const QString source = QString::fromUtf8(PELLORA_SOURCE_DIR) + QStringLiteral("/deskshell/orders/tests/data/assembly");
    const QStringList layers{"assembly.gtl", "assembly.gbl", "assembly.gtp", "assembly.gbp", "assembly.gts",
                             "assembly.gbs", "assembly.gto", "assembly.gbo", "assembly.drl"};
    for (bool netlist : {true, false}) {
        SCOPED_TRACE(netlist ? "with the netlist" : "without a netlist");
        const QString folder = m_work.path() + (netlist ? QStringLiteral("/with") : QStringLiteral("/without"));
        QDir().mkpath(folder);
        QStringList names = layers;
        if (netlist) names << QStringLiteral("assembly.ipc");
        for (const QString& name : names) ASSERT_TRUE(QFile::copy(source + '/' + name, folder + '/' + name));
        ZrGLWidget* view = View();
        QSignalSpy done(view, &ZrGLWidget::CloseProgressDlg);
        view->OpenFileUrl(loadfix::FileUrls(folder, layers));
        ASSERT_TRUE(done.wait(60000));
        ASSERT_TRUE(QTest::qWaitFor([view] { return view->winMsg->ready && !view->IsLoading(); }, eventwaits::kHangMs));

        const QString pdf = folder + QStringLiteral("/drawing.pdf");
        window->askPdfFileName = [&](QWidget*, const QString&, const QString&, const QString&) { return pdf; };
        window->OnExportSkilPdf();
        const QString text = PdfText(pdf);
        EXPECT_TRUE(text.contains(QStringLiteral("Assembly drawing_top")));
        EXPECT_TRUE(text.contains(QStringLiteral("Assembly drawing_bot")));
        // The designators come from the netlist.
        EXPECT_EQ(text.contains(QRegularExpression(QStringLiteral("\\bR1\\b"))), netlist);
    }
}

}  // namespace
