// The analysis window's BOM information upload and its links: the template
// download, the BOM case, the function introduction, the return to the
// start page and the column titles the template dialog reads.
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTableWidget>

#include <algorithm>

#include "deskshell/bom/zrBomFileAnalysis.h"
#include "deskshell/bom/zrBomIntroduction.h"
#include "deskshell/bom/zrComboxHeaderView.h"
#include "deskshell/net/NetFacadeSettings.h"
#include "deskshell/net/ServiceState.h"
#include "deskshell/net/ZrNetConnect.h"
#include "ui_zrBomFileAnalysis.h"

namespace {

// Saves the built-in workbooks to disk, opens the example one in the window, shows the
// introduction and sends BOM information to the service. Both workbook links go through
// copyResource, and linkActivatedBomCase then hands its copy to loadFile. An upload starts in
// uploadJobOf, which packs the data into a BomUploadJob; onUploadBomInfo runs the job on the
// calling thread, startUploadWorker on a thread of its own. Those threads stay in uploadWorkers
// until startUploadWorker or waitForUploads joins them.
const char* const kTemplateResource = ":/bom/bomtemplate.xlsx";
const char* const kCaseResource = ":/bom/bomcase.xlsx";
constexpr int kDataPageIndex = 1;

// tr() searches the context of its own class, so the context given here has to stay
// zrBomFileAnalysis or the translations are no longer found.
const char* const kIntroductionLines[] = {
    QT_TRANSLATE_NOOP("zrBomFileAnalysis", "1. Check whether the quantity used is consistent with the tag number;"),
    QT_TRANSLATE_NOOP("zrBomFileAnalysis", "2. Check whether the tag number is used repeatedly;"),
    QT_TRANSLATE_NOOP("zrBomFileAnalysis", "3. Check whether the component parameter values are contradictory;"),
    QT_TRANSLATE_NOOP("zrBomFileAnalysis", "4. Check whether the package information contradicts each other;"),
    QT_TRANSLATE_NOOP("zrBomFileAnalysis", "5. Check whether the resistance and capacitance parameters are complete;"),
    QT_TRANSLATE_NOOP("zrBomFileAnalysis", "6. Online search device;"),
    QT_TRANSLATE_NOOP("zrBomFileAnalysis",
                      "7. You can customize adding or arranging sequence, and output BOM file."),
};

}  // namespace

// User id, key and host are read here, on the caller's thread, so that a worker's lambda starts
// with finished values.
BomUploadJob zrBomFileAnalysis::uploadJobOf(const QString& filePath, int componentCnt, int errorCnt)
{
    BomUploadJob job;
    job.filePath = filePath;
    job.componentCnt = componentCnt;
    job.errorCnt = errorCnt;
    job.userId = ZrNetConnect::GetInstance()->GetUserId();
    job.signKey = QString::fromStdString(ServiceState::Instance().ServiceKey());
    job.url = net_facade_settings::ApiHost() + QStringLiteral("/bominfo");
    return job;
}

void zrBomFileAnalysis::onUploadBomInfo(QString filePath, int componentCnt, int errorCnt)
{
    RunBomInfoUpload(uploadJobOf(filePath, componentCnt, errorCnt), *uploadLedger, uploadServices);
}

void zrBomFileAnalysis::startUploadWorker(const QString& filePath, int componentCnt, int errorCnt)
{
    // Finished workers go; a running one keeps running beside the new one
    // (the ledger lets one of them report a content).
    for (auto it = uploadWorkers.begin(); it != uploadWorkers.end();) {
        if (it->done->load()) {
            // The flag is the last thing a worker sets, so this join hardly waits. It is still
            // needed: destroying a std::thread that is joinable ends the program.
            it->thread.join();
            it = uploadWorkers.erase(it);
        } else {
            ++it;
        }
    }
    // The worker touches no member of the window: it gets copies and the
    // shared ledger.
    UploadWorker worker;
    // The flag is shared because the UploadWorker moves into the vector, and may move again as
    // that grows, while the thread goes on using its own reference.
    worker.done = std::make_shared<std::atomic<bool>>(false);
    worker.thread = std::thread([job = uploadJobOf(filePath, componentCnt, errorCnt), ledger = uploadLedger,
                                 services = uploadServices, done = worker.done] {
        RunBomInfoUpload(job, *ledger, services);
        done->store(true);
    });
    uploadWorkers.push_back(std::move(worker));
}

// A worker that has finished but is not joined yet counts as not running, so false does not mean
// that uploadWorkers is empty.
bool zrBomFileAnalysis::uploadsRunning() const
{
    return std::any_of(uploadWorkers.begin(), uploadWorkers.end(),
                       [](const UploadWorker& worker) { return !worker.done->load(); });
}

// Blocks until the last upload has ended. Finished workers are joined too, since clear() must not
// meet a joinable thread.
void zrBomFileAnalysis::waitForUploads()
{
    for (UploadWorker& worker : uploadWorkers)
        worker.thread.join();
    uploadWorkers.clear();
}

// QSaveFile writes to a temporary file and replaces the target on commit. A short write skips the
// commit, so a file already at the path stays as it was.
bool zrBomFileAnalysis::copyResource(const QString& resource, const QString& path)
{
    QFile source(resource);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    QSaveFile target(path);
    if (!target.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = source.readAll();
    return target.write(bytes) == bytes.size() && target.commit();
}

void zrBomFileAnalysis::linkActivated(QString)
{
    blinkCheckButton = false;
    const QString path = saveFileChooser(tr("Save Bom Template File"), QStringLiteral("bom"),
                                         QStringLiteral("xlsx (*.xlsx)"));
    if (path.isEmpty())
        return;
    // The user asked for the file: a failed save is said.
    if (!copyResource(QLatin1String(kTemplateResource), path))
        showMessage(tr("File save failed!"));
}

void zrBomFileAnalysis::linkActivatedBomCase(QString)
{
    blinkCheckButton = false;
    const QString folder = ZrNetConnect::GetInstance()->GetAppDataPath() + QStringLiteral("/service/");
    // QSaveFile does not create missing folders, so the folder has to exist before the copy.
    QDir().mkpath(folder);
    const QString file = folder + QStringLiteral("bomcase.xlsx");
    if (!copyResource(QLatin1String(kCaseResource), file)) {
        showMessage(tr("File save failed!"));
        return;
    }
    // Only the start page, index 0, is left for the data page; another page stays in front.
    if (form->stackedWidget->currentIndex() == 0)
        form->stackedWidget->setCurrentIndex(kDataPageIndex);
    loadFile(file);
    startBlinking();
}

void zrBomFileAnalysis::linkActivatedIntroduction(QString)
{
    functionIntroduction();
}

QString zrBomFileAnalysis::functionIntroductionText()
{
    QStringList lines;
    for (const char* line : kIntroductionLines)
        lines << tr(line);
    return lines.join(QStringLiteral("\n\n"));
}

void zrBomFileAnalysis::functionIntroduction()
{
    blinkCheckButton = false;
    // exec() runs the dialog modally and returns once it is closed, so the dialog can live on the
    // stack.
    zrBomIntroduction dialog(nullptr);
    dialog.setContentText(functionIntroductionText());
    dialog.exec();
}

void zrBomFileAnalysis::returnHome()
{
    blinkCheckButton = false;
    form->stackedWidget->setCurrentIndex(0);
}

