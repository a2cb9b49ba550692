// The exports of the audit window: the converted design's Gerber, BOM and
// coordinate folders copied under new names into a folder the user chooses,
// the job as an ODB++ archive, the layer PDF and the assembly drawing.

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>

#include "auditcore/workspace/ZrRunCommand.h"
#include "auditcore/workspace/ZrUndoStack.h"
#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrStep.h"
#include "deskshell/audititems/AuditStepPreparation.h"
#include "deskshell/auditwindow/ZrAuditWidget.h"
#include "deskshell/boardview/ZrGLWidget.h"
#include "deskshell/net/ZrNetConnect.h"
#include "deskshell/orders/ZrPDFExport.h"
#include "deskshell/orders/ZrScoringReport.h"
#include "deskshell/shell/ZrLog.h"
#include "deskshell/shell/ZrMainWindow.h"
#include "deskshell/shell/ZrMessageBox.h"
#include "deskshell/shell/ZrRecentlyFile.h"
#include "deskshell/tools/ZrIPCComparison.h"
#include "jobarchive/ODBPacker.h"

namespace {

// One converted folder of a design: its target prefix and failure text, by
// its index in the file record's converted paths.
struct ConvertedPart {
    const char* prefix;
    const char* failure;
};
const ConvertedPart kConvertedParts[] = {
    {"gerber_", QT_TRANSLATE_NOOP("ZrAuditWidget", "Export Gerber failed !")},
    {"bom_", QT_TRANSLATE_NOOP("ZrAuditWidget", "Export Bom failed !")},
    {"coord_", QT_TRANSLATE_NOOP("ZrAuditWidget", "Export Coordinate failed !")},
};
constexpr int kGerber = 0;
constexpr int kBom = 1;
constexpr int kCoordinates = 2;

// Usage records of the exports.
constexpr int kGerberUsage = 8;
constexpr int kBomAndCoordinateUsage = 9;
constexpr int kAllUsage = 10;
constexpr int kOdbUsage = 51;

// A job opened from Gerber files has no converted folders to copy: the
// refusal says how the job can be written instead.
const char* const kGerberRefusal =
    QT_TRANSLATE_NOOP("ZrAuditWidget",
                      "Gerber file does not currently support this output ! The job was opened from Gerber files: "
                      "use Export ODB++ to write it with your edits, or a layer's menu in the layer panel to write "
                      "that layer as a Gerber or Excellon file.");
const char* const kRunRefusal =
    QT_TRANSLATE_NOOP("ZrAuditWidget", "A DFM analysis is already running, please wait until it ends !");

void ShowOk(QWidget* parent, const QString& text) {
    ZrMessageBox box(parent);
    box.addButton(QMessageBox::Ok);
    box.setText(text);
    box.exec();
}

// The path with its existing part resolved (links, "." and ".."), the part
// that does not exist yet appended as it is.
QString ResolvedPath(const QString& path) {
    QFileInfo info(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    QStringList missing;
    while (!info.exists() && !info.isRoot()) {
        missing.prepend(info.fileName());
        info = QFileInfo(info.absolutePath());
    }
    QString resolved = info.canonicalFilePath();
    for (const QString& name : missing) resolved += (resolved.endsWith(QLatin1Char('/')) ? "" : "/") + name;
    return resolved;
}

bool IsInside(const QString& path, const QString& folder) {
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    return path == folder || path.startsWith(prefix);
}

// Copies the entries of `source` into `target`, folders by the same
// procedure. Links to folders are not followed (a link to a parent would
// never end); a link to a file copies the file.
bool CopyEntries(const QString& source, const QString& target, bool overwrite) {
    if (!QDir(target).exists() && !QDir().mkpath(QFileInfo(target).absoluteFilePath())) return false;
    const QFileInfoList entries =
        QDir(source).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo& entry : entries) {
        const QString to = target + QLatin1Char('/') + entry.fileName();
        if (entry.isDir()) {
            if (entry.isSymLink()) continue;
            if (!CopyEntries(entry.filePath(), to, overwrite)) return false;
            continue;
        }
        if (overwrite && QFileInfo::exists(to) && !QFile::remove(to)) return false;
        if (!QFile::copy(entry.filePath(), to)) return false;
    }
    return true;
}

}  // namespace

QString ZrAuditWidget::AskFolderWithDialog(QWidget* parent, const QString& caption, const QString& start) {
    return QFileDialog::getExistingDirectory(parent, caption, start,
                                             QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
}

QString ZrAuditWidget::ExportTarget(const QString& folder, const char* prefix, const QString& jobName) {
    // The job name may be an order id of the service: it names one folder
    // inside the chosen one, never a path.
    QString name = jobName;
    for (QChar& c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20) c = QLatin1Char('_');
    if (name.startsWith(QLatin1String(".."))) name.replace(0, 2, QStringLiteral("__"));
    return folder + QLatin1Char('/') + QLatin1String(prefix) + name;
}

bool ZrAuditWidget::CopyExportFolder(const QString& source, const QString& target, bool overwrite) {
    if (source.isEmpty() || !QFileInfo(source).isDir()) return false;
    // A target inside the source would be copied into itself for ever.
    if (IsInside(ResolvedPath(target), ResolvedPath(source))) return false;
    return CopyEntries(source, target, overwrite);
}

bool ZrAuditWidget::LoginGate() {
    if (ZrNetConnect::GetInstance()->GetLoginState() != 0) return true;
    if (auto* main = qobject_cast<ZrMainWindow*>(window())) main->showLoginWidget(false);
    return false;
}

bool ZrAuditWidget::RefuseDuringRun() {
    // The run converts the board's lines to pads and loads its netlist:
    // nothing else reads or changes that board meanwhile.
    if (!RunInProgress() || RunView() != GetCurrentGLWidget()) return false;
    ShowOk(this, tr(kRunRefusal));
    return true;
}

bool ZrAuditWidget::ExportStart(ZrJobFileInfo& info, QString& jobName) {
    if (!LoginGate() || !winMsg || !winMsg->ready || !winMsg->workspace) return false;
    ZrJob* job = winMsg->workspace->GetCurJob();
    if (!job || job->GetLayers().empty()) return false;
    info = ZrRecentlyFile::GetInstance()->GetJobFileInfo(winMsg->workspace->getFileId());
    if (!info.valid) return false;
    jobName = QString::fromWCharArray(job->GetJobName());
    return true;
}

QString ZrAuditWidget::AskExportFolder(const char* caption, const QString& start) {
    return askExportFolder ? askExportFolder(this, tr(caption), start) : QString();
}

void ZrAuditWidget::ExportConverted(const char* caption, std::initializer_list<int> parts, const char* success,
                                    int usage) {
    ZrJobFileInfo info;
    QString jobName;
    if (!ExportStart(info, jobName)) return;
    if (!info.converted) {
        ShowOk(this, tr(kGerberRefusal));
        return;
    }
    const QString folder = AskExportFolder(caption, info.folder);
    if (folder.isEmpty()) return;
    // Every part is tried; a failed one does not keep the others back.
    QStringList failures;
    for (int part : parts) {
        const ConvertedPart& p = kConvertedParts[part];
        if (!CopyExportFolder(info.convertedPaths.value(part), ExportTarget(folder, p.prefix, jobName), true))
            failures << tr(p.failure);
    }
    if (!failures.isEmpty()) {
        ShowOk(this, failures.join(QLatin1Char('\n')));
        return;
    }
    ShowOk(this, tr(success));
    ZrNetConnect::GetInstance()->AddOperationRecord(ZrOperationInfo(usage));
}

void ZrAuditWidget::OnExportGerber() {
    ExportConverted(QT_TR_NOOP("Export Gerber"), {kGerber}, QT_TR_NOOP("Export Gerber sucessed !"), kGerberUsage);
}

void ZrAuditWidget::OnExportBomAndCoordinate() {
    ExportConverted(QT_TR_NOOP("Export Bom&&Coordinate"), {kBom, kCoordinates},
                    QT_TR_NOOP("Export Bom And Coordinate sucessed !"), kBomAndCoordinateUsage);
}

void ZrAuditWidget::OnExportAll() {
    ExportConverted(QT_TR_NOOP("Export Gerber&&Bom&&Coordinate"), {kBom, kCoordinates, kGerber},
                    QT_TR_NOOP("Export Gerber Bom And Coordinate sucessed !"), kAllUsage);
}

void ZrAuditWidget::OnExportODB() {
    ZrJobFileInfo info;
    QString jobName;
    if (!ExportStart(info, jobName) || RefuseDuringRun()) return;
    const QString folder = AskExportFolder(QT_TR_NOOP("Export ODB++"), info.converted ? info.folder : info.path);
    if (folder.isEmpty()) return;
    ZrJob* job = winMsg->workspace->GetCurJob();
    // The netlist beside the design travels in the job, unless the step
    // holds one already (loaded by a run, or the job's own).
    ZrStep* step = job ? job->GetWorkStep() : nullptr;
    const QString netlist = findJobIpcNetlist(static_cast<int>(winMsg->workspace->getFileId()));
    if (step && !netlist.isEmpty() && !step->GetIPCParseDeviceByCurStep()) step->SetIpcFliePath(netlist.toStdString());
    ODBPacker packer(QDir::cleanPath(folder).toStdWString());
    packer.SetProgramFolder(winMsg->appDir.toStdString());
    const PackStatus status = packer.PackageAllInfo(job);
    const QString archive = QString::fromStdWString(packer.GetArchivePath());
    if (status != PACK_OK || archive.isEmpty() || !QFileInfo(archive).isFile()) {
        ZrLogWarn(QStringLiteral("ODB++ export to %1 failed: %2")
                      .arg(folder, QString::fromStdString(packer.GetReason())));
        ShowOk(this, tr("Export ODB++ failed !"));
        return;
    }
    // The edits are kept in the archive.
    if (ZrGLWidget* view = GetCurrentGLWidget())
        if (ZrUndoStack* stack = winMsg->workspace->GetUndoStack()) view->AuditState()->savedUndoIndex = userEditCount(stack);
    ShowOk(this, tr("Export ODB++ sucessed !"));
    ZrNetConnect::GetInstance()->AddOperationRecord(ZrOperationInfo(kOdbUsage));
}

void ZrAuditWidget::OpenPdfExport() {
    if (!pdfExport) {
        pdfExport = new ZrPDFExport(this);
        if (askPdfFileName) pdfExport->askFileName = askPdfFileName;
    }
    pdfExport->winMsg = winMsg;
    pdfExport->LoadLayerList();
    pdfExport->show();
}

void ZrAuditWidget::OnExportPDF() {
    if (!LoginGate() || !winMsg || !winMsg->ready || RefuseDuringRun()) return;
    OpenPdfExport();
}

void ZrAuditWidget::OnExportSkilPdf() {
    if (!LoginGate() || !winMsg || !winMsg->ready) return;
    ZrGLWidget* view = GetCurrentGLWidget();
    ZrJob* job = view && view->winMsg->workspace ? view->winMsg->workspace->GetCurJob() : nullptr;
    ZrStep* step = job ? job->GetWorkStep() : nullptr;
    if (!step || RefuseDuringRun()) return;
    {
        // The netlist beside the job gives the drawing its designators.
        ZrIPCComparison comparison;
        comparison.winMsg = winMsg;
        if (comparison.SelectIPCPath() != -1 && !comparison.GetIPCPath().isEmpty()) {
            // Paths are UTF-8 narrow strings throughout the libraries.
            step->setDefaultPathAndAnalysis(comparison.GetIPCPath().toStdString());
            step->GetIPCDataLayerref();
        }
    }
    ZrScoringReport report;
    report.winMsg = winMsg;
    if (askPdfFileName) report.askFileName = askPdfFileName;
    report.ExportAssemblyDrawing();
}
