/*
 * Runs a board audit without a window, from the input path to a result count and a text summary.
 * Run imports the board into a workspace of its own, then RunItems reads the rules, creates the
 * audit items and runs them one after another on the shared m_context. Summarise takes what the
 * summary needs from an item before the items are deleted, while the findings stay in the context.
 * One object serves one run, because the summary, score and item count are not reset and the
 * extraction folder is removed at the end.
 */
#include "deskshell/shell/ZrHeadlessRun.h"

#include <QDir>
#include <QFileInfo>

#include <cstdint>
#include <ctime>

#include "auditcore/intake/DecompressRecognition.h"
#include "auditcore/intake/OpenInputCheck.h"
#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrStep.h"
#include "deskshell/auditrules/AuditRuleFile.h"
#include "deskshell/audititems/AuditItemBuilder.h"
#include "deskshell/audititems/AuditItemRegistry.h"
#include "deskshell/audititems/AuditStepPreparation.h"
#include "deskshell/audititems/ZrAuditItem.h"
#include "deskshell/auditwindow/ZrAnalysisThread.h"
#include "deskshell/auditwindow/ZrAuditPreview.h"
#include "deskshell/boardview/ZrGLWidget.h"
#include "deskshell/net/ZrNetConnect.h"
#include "deskshell/shell/ZrHeadlessSummary.h"
#include "deskshell/shell/ZrLog.h"

namespace {

int SignalLayerCount(const ZrJob* job)
{
    int count = 0;
    for (const ZrLayer* layer : job->GetLayers())
        if (layer->GetLayerType() == 0) ++count;
    return count;
}

// QTemporaryDir does not create missing parent folders, so the root has to exist before
// m_runFolder is constructed from this template; Qt replaces the trailing XXXXXX with characters
// that make the name unique.
QString MakeRoot(const QString& root)
{
    QDir().mkpath(root);
    return root + QStringLiteral("/run-XXXXXX");
}

}  // namespace

// Lets the unique_ptr give the workspace back through its own Release instead of delete.
void ZrHeadlessRun::WorkspaceRelease::operator()(ZrWorkspace* w) const
{
    w->Release();
}

ZrHeadlessRun::ZrHeadlessRun(QString jobName, QString inputPath, QString ruleFile, QString extractRoot)
    : m_jobName(std::move(jobName)),
      m_inputPath(std::move(inputPath)),
      m_ruleFile(std::move(ruleFile)),
      m_workspace(ZrWorkspace::Create()),
      m_runFolder(MakeRoot(extractRoot))
{
}

ZrHeadlessRun::~ZrHeadlessRun()
{
    // The items were created with a pointer to m_context, so they go here, before the members are
    // destroyed. After a completed run the list is already empty and this does nothing.
    DeleteItems();
}

unsigned ZrHeadlessRun::NextFileId()
{
    // The start value is computed once and wraps at 32 bits: 1700000000 seconds times 8 gives
    // 715098112, and the next call returns 715098113. A process started one second later begins
    // eight higher.
    static unsigned counter = static_cast<unsigned>(static_cast<std::uint32_t>(std::time(nullptr)) << 3);
    return counter++;
}

void ZrHeadlessRun::DeleteItems()
{
    for (ZrAuditItem* item : m_items) delete item;
    m_items.clear();
}

QString ZrHeadlessRun::BoardSource() const
{
    // A bundle (an archive the intake unpacks: zip, rar, 7z, iso) is
    // unpacked and recognised as the window's open does; its first board
    // set (an ODB++ job or an assembled Gerber folder) is read.
    if (!QFileInfo(m_inputPath).isFile() || !m_runFolder.isValid()) return m_inputPath;
    DecompressRecognition recognizer;
    const QString root = m_runFolder.path();
    recognizer.strInputPath = m_inputPath.toLocal8Bit().toStdString();
    recognizer.strDecompressDir = (root + QStringLiteral("/bundle")).toLocal8Bit().toStdString();
    recognizer.strDescriptionDir = (root + QStringLiteral("/description")).toLocal8Bit().toStdString();
    recognizer.strGerberDir = (root + QStringLiteral("/gerber")).toLocal8Bit().toStdString();
    for (const QString& folder : {QStringLiteral("/bundle"), QStringLiteral("/description"), QStringLiteral("/gerber")})
        QDir().mkpath(root + folder);
    const int code = recognizer.DoDecompressOperation();
    if (code == -1) return m_inputPath;  // not a bundle
    // An empty path makes Import stop without trying either importer, unlike code -1, where the
    // input itself is still read.
    if (code != 0) return QString();
    for (const FileAttri& set : recognizer.decResult.fileSets) {
        if (set.nFileFormat != 1 && set.nFileFormat != 2) continue;  // a design file needs the conversion service
        const QString folder = QString::fromLocal8Bit(set.filePath.c_str());
        const QString file = folder + QLatin1Char('/') + QString::fromLocal8Bit(set.fileName.c_str());
        // The set's file is returned only when it is named and exists on disk; otherwise the
        // importer gets the whole folder.
        return !set.fileName.empty() && QFileInfo(file).isFile() ? file : folder;
    }
    return QString();
}

std::wstring ZrHeadlessRun::GerberPaths(const QString& source)
{
    // A job folder whose layer files lie in subfolders is read as those files.
    const std::vector<std::string> nested = intake::NestedLayerFiles(source.toLocal8Bit().toStdString());
    // Each path in the list ends with a newline, including the last, so a single source and
    // several nested files have the same form.
    if (nested.empty()) return (QDir::toNativeSeparators(source) + QLatin1Char('\n')).toStdWString();
    std::wstring list;
    for (const std::string& file : nested)
        list += QDir::toNativeSeparators(QString::fromLocal8Bit(file.c_str())).toStdWString() + L"\n";
    return list;
}

void ZrHeadlessRun::Import()
{
    const QString source = BoardSource();
    if (source.isEmpty()) return;
    const std::wstring paths = (QDir::toNativeSeparators(source) + QLatin1Char('\n')).toStdWString();
    // The ODB++ import needs the run's folder to unpack into. When that folder is invalid the
    // import is skipped, and the Gerber reader is tried just as after a failed ODB++ import.
    const bool odb = m_runFolder.isValid() && m_workspace->TgzImport(m_runFolder.path().toStdWString(), paths);
    if (!odb) m_workspace->GerberFileOpen(GerberPaths(source), nullptr, nullptr, true);
}

int ZrHeadlessRun::Run()
{
    m_workspace->setFileId(NextFileId());
    Import();
    ZrJob* job = m_workspace->GetCurJob();
    if (job) job->SetJobName(m_jobName.toStdWString().c_str());
    ZrNetConnect::GetInstance()->UpdatePackageFile();
    registerAuditItems();

    m_context.job = job;
    // The result is kept in a variable so that the folder is removed on the error codes too.
    const int result = job ? RunItems() : -1;
    // The archive's files are not needed after the run, and every run
    // unpacks into a folder of its own.
    m_runFolder.remove();
    return result;
}

void ZrHeadlessRun::Summarise(ZrAuditItem* item)
{
    m_summary.push_back({summarizeAuditItem(item, item->GetState()), headlessLimitText(item->RuleKey(), item->rule)});
    // The score is carried from item to item, starting at 100, so this must be called once per
    // item that ran.
    m_score = ZrAuditPreview::LoweredScore(m_score, item->GetScore());
}

QStringList ZrHeadlessRun::Warnings() const
{
    QStringList warnings;
    QStringList truncated;
    // The truncated files are gathered first so that they share one message instead of giving one
    // each.
    for (const std::wstring& path : m_workspace->TruncatedFiles()) truncated << QString::fromStdWString(path);
    if (!truncated.isEmpty()) warnings << ZrGLWidget::EndsEarlyMessage(truncated);
    const QString damage = ZrGLWidget::ArchiveDamageMessage(m_workspace->LastArchiveDamage());
    if (!damage.isEmpty()) warnings << damage;
    return warnings;
}

QStringList ZrHeadlessRun::SummaryLines() const
{
    return headlessSummaryLines(m_summary, m_score);
}

int ZrHeadlessRun::RunItems()
{
    // The Gerber import leaves an empty work step behind when it found no
    // layer file: that is no board data either.
    ZrStep* step = m_context.job->GetWorkStep();
    if (!step || step->GetAllLayerref().empty()) return -2;
    m_context.step = step;
    // The context is filled before the items are created and run, since they work from the pointer
    // to it that they receive below.
    m_context.layerCount = SignalLayerCount(m_context.job);

    const AuditRuleList rules = readAuditRules(m_ruleFile);
    if (rules.status != AuditRuleStatus::Read) {
        ZrLogError(QStringLiteral("headless run of %1: the rule file %2 is unusable (%3)")
                       .arg(m_inputPath, m_ruleFile, auditRuleStatusText(rules.status)));
        return -3;
    }
    m_items = createHeadlessAuditItems(rules, &m_context, m_inputPath).items;
    prepareAuditStep(step);
    // The step is prepared and the netlist loaded into it before the first item runs, so the items
    // share the same finished step.
    m_netlist = auditNetlist(findIpcNetlist(m_inputPath), step);
    if (!m_netlist.isEmpty()) step->setDefaultPathAndAnalysis(m_netlist.toStdString());
    for (ZrAuditItem* item : m_items) {
        item->StartTiming();
        item->Run();
        item->writeAuditLog();
        ++m_itemsRun;
        Summarise(item);
    }
    DeleteItems();
    // This counts findings, not items: a run in which two items add three entries between them
    // returns 3, and a run without findings returns 0.
    return m_context.results.size();
}
