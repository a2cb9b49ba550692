#include "deskshell/boardview/ZrLoadJobThread.h"

#include <QDir>
#include <QFileInfo>

#include "auditcore/outline/AutoPCBSize.h"
#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrStep.h"
#include "deskshell/net/ZrNetConnect.h"

namespace {

// The design types the conversion reports: the type code (also the usage
// record's operation id) and whether pads are rebuilt from lines.
struct DesignKind {
    const char* name;
    quint32 code;
    bool linesToPads;
};

constexpr DesignKind kDesignKinds[] = {
    {"AD", 3, false},
    {"Protel", 5, false},
    {"PADS", 4, true},
    {"Allegro", 45, true},
};

constexpr int kUsageLayers = 6;

}  // namespace

ZrLoadJobThread::ZrLoadJobThread(QObject* parent) : QThread(parent) {}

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
    Q_EMIT StartType(0);
    int before = 0;
    if (append) {
        if (ZrJob* job = workspace->GetCurJob()) {
            job->ClearAppendLayer();
            before = LayerCount();
        }
    } else {
        workspace->CloseOldJob();
    }
    if (append) {
        // An archive cannot be appended.
        if (workspace->GerberFileCheck(paths)) workspace->AppendAnotherJob(paths, true);
    } else {
        ImportOpen(paths);
    }
    const int added = LayerCount() - before;
    if (added != 0) {
        QueueUsage(kUsageLayers, SignalLayerCount());
    } else if (urls.size() == 1 && Convert()) {
        return;
    }
    PlainCompletion();
}

void ZrLoadJobThread::ImportOpen(const std::wstring& paths) {
    if (workspace->GerberFileCheck(paths)) {
        workspace->GerberFileOpen(paths, nullptr, nullptr, true);
        return;
    }
    const QString archive = ArchivePath(urls);
    if (archive.isEmpty()) return;
    // Without a cache folder the archive would unpack under the file system's
    // root: nothing is imported then.
    const QString cache = CachePath();
    if (cache.isEmpty()) return;
    const QString folder = DecompressFolder(cache, Today());
    QDir().mkpath(folder);
    workspace->TgzImport(QDir::toNativeSeparators(folder).toStdWString(),
                         QDir::toNativeSeparators(archive).toStdWString());
}

bool ZrLoadJobThread::WaitForResult() {
    while (!HasConvertResult()) {
        if (isInterruptionRequested()) return false;
        msleep(100);
    }
    return true;
}

bool ZrLoadJobThread::Convert() {
    Q_EMIT StartType(1);
    const QString design = urls.front().toLocalFile();
    if (!QFileInfo(design).isFile()) return false;
    QString md5;
    QString designType;
    const int code = UpLoadFile(design, md5, designType);
    Q_EMIT ConvertCount(code);
    if (code != 0 || !WaitForResult()) return false;
    // The flag was read with acquire: the result's fields are complete.
    const ZrConvertResult result = m_result;
    if (result.result != 0 || result.md5 != md5) return false;
    const std::wstring paths = QDir::toNativeSeparators(result.gerberPath).toStdWString() + L"\n";
    Q_EMIT StartType(0);
    if (!append) workspace->CloseOldJob();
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
        if (ZrJob* job = workspace->GetCurJob())
            job->SetJobName(QFileInfo(design).completeBaseName().toStdWString().c_str());
        Q_EMIT UpdatePCBFileList(jobId, design, urls,
                                 QStringList{result.gerberPath, result.bomPath, result.coordinatePath}, typeCode);
    }
    QueueUsage(kUsageLayers, SignalLayerCount());
    return true;
}

void ZrLoadJobThread::ReportBoardSize() {
    ZrJob* job = workspace->GetCurJob();
    ZrStep* step = job ? job->GetWorkStep() : nullptr;
    if (!step) return;
    step->SetProfileShow(false);
    double width = 0.0;
    double height = 0.0;
    InitialBoardSize(step, width, height);
    Q_EMIT InitialPCBSize(width, height);
}

void ZrLoadJobThread::InitialBoardSize(ZrStep* step, double& width, double& height) {
    AutoPCBSize size;
    if (size.AutoPCBSizeAnalyze(step)) {
        const BoundBox box = size.GetPCBSize();
        width = box.maxx - box.minx;
        height = box.maxy - box.miny;
        return;
    }
    width = -2.0;
    height = -1.0;
}

void ZrLoadJobThread::PlainCompletion() {
    if (append || LayerCount() < 1) return;
    ReportBoardSize();
    Q_EMIT UpdateFileList(jobId, urls);
}
