/*
 * Loads a design on a worker thread by trying the ways in turn: run() first has the workspace
 * import layer files or, for an open, an archive, and turns to Convert() for a single input that
 * this did not load. Convert() uploads the file and polls until SetConvertResult(), called from
 * the main thread, hands over a result with the same md5. Phases, sizes, warnings and file lists
 * leave the thread as signals. An append adds to the open job and sends no size or file list. The
 * workspace and urls fields must be set before the start.
 */
#include "deskshell/boardview/ZrLoadJobThread.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "auditcore/intake/OpenInputCheck.h"
#include "auditcore/outline/AutoPCBSize.h"
#include "auditcore/workspace/ZrWorkspace.h"
#include "deskshell/boardview/ZrGLWidget.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrStep.h"
#include "deskshell/net/ZrNetConnect.h"
#include "platform/ThreadHandOver.h"

namespace {

// The design types the conversion reports: the type code (also the usage
// record's operation id) and whether pads are rebuilt from lines.
struct DesignKind {
    const char* name;
    quint32 code;
    bool linesToPads;
};

// An entry applies when its name equals the reported design type exactly, letter case included; a
// type with no entry keeps the defaults set in Convert().
constexpr DesignKind kDesignKinds[] = {
    {"AD", 3, false},
    {"Protel", 5, false},
    {"PADS", 4, true},
    {"Allegro", 45, true},
};

constexpr int kUsageLayers = 6;

}  // namespace

ZrLoadJobThread::ZrLoadJobThread(QObject* parent) : QThread(parent) {
    platform::ReleaseWhenFinished(this);
}

ZrLoadJobThread::~ZrLoadJobThread() {
    // A thread deleted with its owner must not outlive it: stop a waiting
    // conversion and join.
    requestInterruption();
    wait();
}

std::wstring ZrLoadJobThread::PathList(const QList<QUrl>& urls) {
    std::wstring list;
    for (const QUrl& url : urls) list += QDir::toNativeSeparators(url.toLocalFile()).toStdWString() + L"\n";
    return list;
}

QString ZrLoadJobThread::DecompressFolder(const QString& cachePath, const QDate& day) {
    return cachePath + QStringLiteral("/Decompress") + day.toString(QStringLiteral("/yyyy-MM-dd"));
}

QString ZrLoadJobThread::ArchivePath(const QList<QUrl>& urls) {
    for (const QUrl& url : urls) {
        const QFileInfo info(url.toLocalFile());
        if (info.isFile() && info.suffix().compare(QLatin1String("tgz"), Qt::CaseInsensitive) == 0)
            return info.filePath();
        // An unpacked job (as the archive content list offers one) is read
        // where it lies.
        if (info.isDir() && QFileInfo(info.filePath() + QStringLiteral("/matrix/matrix")).isFile())
            return info.filePath();
    }
    return QString();
}

void ZrLoadJobThread::SetConvertResult(const ZrConvertResult& result) {
    m_result = result;
    m_done.store(1, std::memory_order_release);
    Q_EMIT ConvertCount(result.result);
}

int ZrLoadJobThread::UpLoadFile(const QString& path, QString& md5, QString& designType) {
    return ZrNetConnect::GetInstance()->UpLoadFile(path, md5, designType);
}

QString ZrLoadJobThread::CachePath() const { return ZrNetConnect::GetInstance()->GetCachePath(); }

int ZrLoadJobThread::LayerCount() const {
    ZrJob* job = workspace->GetCurJob();
    return job ? static_cast<int>(job->GetLayers().size()) : 0;
}

// Counts only the layers whose type code is 0, so the value can be lower than LayerCount().
int ZrLoadJobThread::SignalLayerCount() const {
    ZrJob* job = workspace->GetCurJob();
    if (!job) return 0;
    int count = 0;
    for (ZrLayer* layer : job->GetLayers())
        if (static_cast<int>(layer->GetLayerType()) == 0) ++count;
    return count;
}

void ZrLoadJobThread::QueueUsage(int operationId, qint64 firstValue) const {
    ZrNetConnect::GetInstance()->AddOperationRecord(ZrOperationInfo(operationId, firstValue));
}

void ZrLoadJobThread::run() {
    if (!workspace) return;
    std::wstring paths = PathList(urls);
    // Type 0 announces an import and 1 a conversion; Convert() sends 1 first and 0 again once the
    // converted data is to be imported.
    platform::EmitAcross([&] { Q_EMIT StartType(0); });
    if (append) {
        int before = 0;
        if (ZrJob* job = workspace->GetCurJob()) {
            job->ClearAppendLayer();
            // Counted after ClearAppendLayer(), so that the comparison below sees only what this
            // append adds.
            before = LayerCount();
        }
        // An archive cannot be appended; a drill file can.
        if (HoldsLayerFile(paths)) workspace->AppendAnotherJob(paths, true);
        ReportTruncatedFiles();
        // An unchanged count means that nothing was added. A single input is then tried as a
        // design file, while several inputs end here.
        if (LayerCount() != before) {
            QueueUsage(kUsageLayers, SignalLayerCount());
        } else if (urls.size() == 1) {
            Convert();
        }
        return;
    }
    // The open job stays until something replaces it: a failed open leaves
    // it as it was.
    if (ImportOpen(paths)) {
        ReportTruncatedFiles();
        QueueUsage(kUsageLayers, SignalLayerCount());
        PlainCompletion();
        return;
    }
    // Only a single input is converted, since Convert() works on urls.front() alone. It sends its
    // own size and file list, so nothing is left to do when it succeeds.
    if (urls.size() == 1 && Convert()) return;
    // The kept job's size goes back to the panel that the open cleared.
    if (LayerCount() > 0) ReportBoardSize();
}

// The split drops the empty part after the last line feed. Only plain files are checked one by one
// here; when none of them is a layer file, the whole list, folders included, goes to the
// workspace's own check.
bool ZrLoadJobThread::HoldsLayerFile(const std::wstring& paths) const {
    for (const QString& path : QString::fromStdWString(paths).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QFileInfo info(path);
        if (info.isFile() && intake::IsLayerFile(info.filePath().toLocal8Bit().toStdString())) return true;
    }
    return workspace->GerberFileCheck(paths);
}

std::wstring ZrLoadJobThread::GerberPaths(const std::wstring& paths) const {
    // A job folder whose layer files lie in subfolders ("Gerber/", "NC
    // Drill/") opens as the set of those files.
    if (urls.size() != 1) return paths;
    const std::vector<std::string> nested =
        intake::NestedLayerFiles(urls.front().toLocalFile().toLocal8Bit().toStdString());
    if (nested.empty()) return paths;
    std::wstring list;
    for (const std::string& file : nested)
        list += QDir::toNativeSeparators(QString::fromLocal8Bit(file.c_str())).toStdWString() + L"\n";
    return list;
}

bool ZrLoadJobThread::ImportOpen(const std::wstring& given) {
    const std::wstring paths = GerberPaths(given);
    if (HoldsLayerFile(paths)) {
        // Closed only after a layer file was found, so an input that goes on to the archive branch
        // still has the open job behind it.
        workspace->CloseOldJob();
        workspace->GerberFileOpen(paths, nullptr, nullptr, true);
        // The lists differ when GerberPaths() put the files of the subfolders in place of a single
        // folder; the job then takes the name of that folder.
        if (paths != given) NameAfterFolder();
        return LayerCount() > 0;
    }
    const QString archive = ArchivePath(urls);
    if (archive.isEmpty()) return false;
    // Without a cache folder the archive would unpack under the file system's
    // root: nothing is imported then.
    const QString cache = CachePath();
    if (cache.isEmpty()) return false;
    const QString folder = DecompressFolder(cache, Today());
    // Makes missing parent folders too, and succeeds when the day's folder is already there from
    // an earlier archive.
    QDir().mkpath(folder);
    // The archive is read into a job of its own, which replaces the open
    // one only when the read succeeds.
    if (!workspace->TgzImport(QDir::toNativeSeparators(folder).toStdWString(),
                              QDir::toNativeSeparators(archive).toStdWString())) {
        const QString text =
            QCoreApplication::translate("ZrLoadJobThread", "The ODB++ job cannot be read, it is damaged or incomplete: %1")
                .arg(QDir::toNativeSeparators(archive));
        platform::EmitAcross([&] { Q_EMIT OpenFailed(text); });
        return false;
    }
    return true;
}

void ZrLoadJobThread::NameAfterFolder() {
    if (ZrJob* job = workspace->GetCurJob())
        job->SetJobName(QFileInfo(urls.front().toLocalFile()).fileName().toStdWString().c_str());
}

// Only an interruption ends the wait without a result, as there is no time limit. Flag and request
// are looked at every 100 ms, so the join in the destructor is held up here for about one sleep at
// most.
bool ZrLoadJobThread::WaitForResult() {
    while (!HasConvertResult()) {
        if (isInterruptionRequested()) return false;
        msleep(100);
    }
    return true;
}

// The exits that return false all come before CloseOldJob(), so a conversion that fails has not
// touched the open job.
bool ZrLoadJobThread::Convert() {
    platform::EmitAcross([&] { Q_EMIT StartType(1); });
    const QString design = urls.front().toLocalFile();
    if (!QFileInfo(design).isFile()) return false;
    QString md5;
    QString designType;
    const int code = UpLoadFile(design, md5, designType);
    platform::EmitAcross([&] { Q_EMIT ConvertCount(code); });
    // The order of the tests matters: after a nonzero upload code no result is waited for.
    if (code != 0 || !WaitForResult()) return false;
    // The flag was read with acquire: the result's fields are complete.
    const ZrConvertResult result = m_result;
    // The md5 ties the result to this upload; a result for another file is turned down even if its
    // code is 0.
    if (result.result != 0 || result.md5 != md5) return false;
    const std::wstring paths = QDir::toNativeSeparators(result.gerberPath).toStdWString() + L"\n";
    platform::EmitAcross([&] { Q_EMIT StartType(0); });
    if (!append) workspace->CloseOldJob();
    // Defaults for a design type that kDesignKinds does not list. "PADS", for example, gives code
    // 4 with pads rebuilt and queues usage record 4; an unlisted type keeps 3 and true and queues
    // no record of its type.
    quint32 typeCode = 3;
    bool linesToPads = true;
    for (const DesignKind& kind : kDesignKinds) {
        if (designType != QLatin1String(kind.name)) continue;
        typeCode = kind.code;
        linesToPads = kind.linesToPads;
        QueueUsage(static_cast<int>(kind.code), 0);
    }
    if (append) {
        workspace->AppendAnotherJob(paths, linesToPads);
    } else {
        workspace->GerberFileOpen(paths, nullptr, nullptr, linesToPads);
        ReportBoardSize();
        // completeBaseName() cuts at the last dot only: a design "main.v2.pcb" names the job
        // "main.v2".
        if (ZrJob* job = workspace->GetCurJob())
            job->SetJobName(QFileInfo(design).completeBaseName().toStdWString().c_str());
        // The receiver tells the three paths apart by position, so their order must stay. Inside
        // this block the list hides the wide string of the same name.
        const QStringList paths{result.gerberPath, result.bomPath, result.coordinatePath};
        platform::EmitAcross([&] { Q_EMIT UpdatePCBFileList(jobId, design, urls, paths, typeCode); });
    }
    QueueUsage(kUsageLayers, SignalLayerCount());
    return true;
}

// Each signal goes out only when there is something to tell: an empty file list sends no
// FilesEndEarly, an empty damage text no LoadWarning.
void ZrLoadJobThread::ReportTruncatedFiles() {
    QStringList files;
    for (const std::wstring& path : workspace->TruncatedFiles()) files << QString::fromStdWString(path);
    if (!files.isEmpty()) platform::EmitAcross([&] { Q_EMIT FilesEndEarly(files); });
    const QString damage = ZrGLWidget::ArchiveDamageMessage(workspace->LastArchiveDamage());
    if (!damage.isEmpty()) platform::EmitAcross([&] { Q_EMIT LoadWarning(damage); });
}

// Without a job or a work step no InitialPCBSize is sent, whereas a step without an outline still
// sends the negative pair from InitialBoardSize().
void ZrLoadJobThread::ReportBoardSize() {
    ZrJob* job = workspace->GetCurJob();
    ZrStep* step = job ? job->GetWorkStep() : nullptr;
    if (!step) return;
    step->SetProfileShow(false);
    double width = 0.0;
    double height = 0.0;
    InitialBoardSize(step, width, height);
    platform::EmitAcross([&] { Q_EMIT InitialPCBSize(width, height); });
}

// An outline box from x 10 to 110 and y 5 to 65 gives a width of 100 and a height of 60.
void ZrLoadJobThread::InitialBoardSize(ZrStep* step, double& width, double& height) {
    BoundBox box;
    if (AutoPCBSize::BoardBox(step, box)) {
        width = box.maxx - box.minx;
        height = box.maxy - box.miny;
        return;
    }
    width = -2.0;
    height = -1.0;
}

// Ends an open that needed no conversion; Convert() sends UpdatePCBFileList in place of the
// UpdateFileList sent here.
void ZrLoadJobThread::PlainCompletion() {
    ReportBoardSize();
    platform::EmitAcross([&] { Q_EMIT UpdateFileList(jobId, urls); });
}
