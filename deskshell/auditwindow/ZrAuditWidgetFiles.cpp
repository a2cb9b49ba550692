// The audit window and its designs' files: opening and dropping files and
// archives, appending, closing a job, and keeping the layer panel, the
// layer count and the titles current once a job has loaded.

#include <QDate>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>

#include "auditcore/intake/DecompressRecognition.h"
#include "auditcore/intake/LayerAutoSort.h"
#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/model/ZrContext.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrStep.h"
#include "deskshell/auditwindow/CTabWidget.h"
#include "deskshell/auditwindow/ZrAuditLP.h"
#include "deskshell/auditwindow/ZrAuditOP.h"
#include "deskshell/auditwindow/ZrAuditPreview.h"
#include "deskshell/auditwindow/ZrAuditWidget.h"
#include "deskshell/boardview/ZrGLWidget.h"
#include "deskshell/boardview/ZrLoadJobThread.h"
#include "deskshell/net/ZrNetConnect.h"
#include "deskshell/orders/ZrPCBParam.h"
#include "deskshell/shell/ZrApp.h"
#include "deskshell/shell/ZrMainWindow.h"
#include "deskshell/shell/ZrMessageBox.h"
#include "deskshell/shell/ZrRecentlyFile.h"
#include "deskshell/shell/ZrTgzFileAnalysisWidget.h"
#include "deskshell/shell/ZrTutorial.h"
#include "deskshell/tools/ZrCompareFileDialog.h"
#include "platform/Archive.h"

namespace {

std::string Local8Bit(const QString& path) { return path.toLocal8Bit().toStdString(); }

bool HasSuffix(const QString& path, const char* suffix) {
    return QFileInfo(path).suffix().compare(QLatin1String(suffix), Qt::CaseInsensitive) == 0;
}

// One entry of the archive content list as (location, name): a file set
// that is a file (a design file, an ODB++ archive) is its folder and its
// name, a set that is a folder (an assembled Gerber folder, an unpacked
// ODB++ job) is its folder alone.
QPair<QString, QString> ListEntry(const FileAttri& set) {
    const QString folder = QString::fromLocal8Bit(set.filePath.c_str());
    const QString name = QString::fromLocal8Bit(set.fileName.c_str());
    if (folder.isEmpty()) return {name, name};
    if (!name.isEmpty() && QFileInfo(folder + QLatin1Char('/') + name).isFile()) return {folder, name};
    return {folder, folder};
}

}  // namespace

void ZrAuditWidget::ConnectFileCommands() {
    askOpenUrls = [this](const QString& caption, const QString& folder, const QString& filter) {
        return QFileDialog::getOpenFileUrls(this, caption, QUrl::fromLocalFile(folder), filter);
    };
    connect(leftPanel, &ZrAuditLP::Btn_append_clicked, this, &ZrAuditWidget::OnAppendFile);
    connect(tutorial, &ZrTutorial::CurrentStep, this, &ZrAuditWidget::OnCurrentStep);
    connect(tabWidget, &QTabWidget::tabCloseRequested, this, &ZrAuditWidget::closeTab);
}

bool ZrAuditWidget::IsArchivePath(const QString& path, bool withTgz) {
    // A folder named like an archive is a Gerber set.
    if (path.isEmpty() || QFileInfo(path).isDir()) return false;
    return HasSuffix(path, "tar") || HasSuffix(path, "rar") || HasSuffix(path, "zip") ||
           (withTgz && HasSuffix(path, "tgz"));
}

bool ZrAuditWidget::PassLoginGate() {
    auto* main = qobject_cast<ZrMainWindow*>(window());
    if (ZrNetConnect::GetInstance()->GetLoginState() == 0) {
        if (main) main->showLoginWidget(false);
        return false;
    }
    return !(main && main->getLoginWidgetIsVisible());
}

void ZrAuditWidget::ShowFileMessage(const QString& text) {
    ZrMessageBox box(this);
    box.addButton(QMessageBox::Ok);
    box.setText(text);
    box.exec();
}

void ZrAuditWidget::OnOpenFile() {
    if (!PassLoginGate() || !winMsg || !winMsg->ready) return;
    ZrGLWidget* view = GetCurrentGLWidget();
    if (!view) return;
    const QList<QUrl> urls = askOpenUrls(QStringLiteral("Open"), ZrApp::GetInstance()->GetHistoryPath(),
                                         QStringLiteral("Gerber274x file()"));
    // Several files are a Gerber set, archives or not.
    if (urls.size() == 1 && IsArchivePath(urls.first().toLocalFile(), true)) {
        OpenArchive(urls.first().toLocalFile());
        return;
    }
    view->OpenFileUrl(urls);
    if (urls.isEmpty()) return;
    ZrApp::GetInstance()->SetHistoryPath(urls.first().path());
    tabWidget->setTabToolTip(tabWidget->indexOf(view), urls.first().path());
}

void ZrAuditWidget::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
    else
        DeskShell::dragEnterEvent(event);
}

void ZrAuditWidget::dropEvent(QDropEvent* event) {
    if (!PassLoginGate()) return;
    ZrGLWidget* view = GetCurrentGLWidget();
    if (!view) return;
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty()) return;
    event->acceptProposedAction();
    tabWidget->setTabToolTip(tabWidget->indexOf(view), urls.first().path());
    // A dropped ".tgz" is the board view's to open.
    if (urls.size() == 1 && IsArchivePath(urls.first().toLocalFile(), false)) {
        OpenArchive(urls.first().toLocalFile());
        return;
    }
    view->OpenFileUrl(urls);
}

void ZrAuditWidget::OpenArchive(const QString& localPath) {
    winMsg->pathText = QDir::toNativeSeparators(localPath);
    // Without a cache folder the archive would unpack below the root.
    const QString cache = ZrNetConnect::GetInstance()->GetCachePath();
    if (cache.isEmpty()) return;
    const QString day = QDate::currentDate().toString(QStringLiteral("/yyyy-MM-dd"));
    const QString unpack = cache + QStringLiteral("/Decompress") + day;
    const QString description = cache + QStringLiteral("/ZRDescription") + day;
    const QString gerber = cache + QStringLiteral("/Gerber") + day;
    for (const QString& folder : {unpack, description, gerber}) QDir().mkpath(folder);

    DecompressRecognition recognizer;
    recognizer.strInputPath = Local8Bit(QString(localPath).replace(QLatin1Char('\\'), QLatin1Char('/')));
    recognizer.strDecompressDir = Local8Bit(unpack);
    recognizer.strDescriptionDir = Local8Bit(description);
    recognizer.strGerberDir = Local8Bit(gerber);
    // An ODB++ archive is one job: it is read at once, with no list.
    if (HasSuffix(localPath, "tgz")) {
        ImportTgzInCurrentView(unpack, localPath);
        return;
    }
    const int code = recognizer.DoDecompressOperation();
    if (code == platform::kArchiveUnsafeEntry) {
        ShowFileMessage(tr("The archive holds a file whose name leads outside its folder, it was not opened !"));
        return;
    } else if (code > 0 || code == platform::kArchiveTimeout) {
        ShowFileMessage(tr("The archive cannot be unpacked !"));
        return;
    }
    if (recognizer.decResult.fileSets.empty()) {
        ShowFileMessage(tr("The archive holds no board data (no Gerber, Excellon, ODB++ or design file): %1")
                            .arg(QDir::toNativeSeparators(localPath)));
        return;
    }
    if (tgzWidget) tgzWidget->deleteLater();
    tgzWidget = new ZrTgzFileAnalysisWidget(this);
    connect(tgzWidget, &ZrTgzFileAnalysisWidget::openUrlPath, this, &ZrAuditWidget::OpenListedEntry);
    tgzWidget->show();
    for (const FileAttri& set : recognizer.decResult.fileSets) tgzWidget->fileList.append(ListEntry(set));
    tgzWidget->FillFileList();
}

void ZrAuditWidget::ImportTgzInCurrentView(const QString& extractFolder, const QString& archive) {
    ZrGLWidget* view = GetCurrentGLWidget();
    // A load under way owns the workspace until it ends.
    if (!view || view->IsLoading() || !view->winMsg->ready) return;
    ZrWorkspace* ws = view->winMsg->workspace;
    // Everything that holds the old job lets go of it as before a load:
    // the run, the panels, the dialogs and the view's record; a run of
    // another tab goes on.
    if (RunView() == view) StopRunAndWait();
    Q_EMIT view->winMsg->CloseAllDlg();
    Q_EMIT view->DelJob();
    view->ReplaceAuditState();
    ws->setFileId(ZrGLWidget::NextJobId());
    // A job that cannot be read leaves the open one in place.
    const bool read = ws->TgzImport(QDir::toNativeSeparators(extractFolder).toStdWString(),
                                    QDir::toNativeSeparators(archive).toStdWString());
    // Lifts the ban, sets the ready flag and runs UpdateJobStep.
    OnJobReady();
    if (ZrJob* job = ws->GetCurJob()) {
        double width = 0.0;
        double height = 0.0;
        if (ZrStep* step = job->GetWorkStep()) ZrLoadJobThread::InitialBoardSize(step, width, height);
        if (job->GetWorkStep()) OnInitialPCBSize(width, height);
    }
    if (!read) {
        ShowFileMessage(tr("The ODB++ job cannot be read, it is damaged or incomplete: %1")
                            .arg(QDir::toNativeSeparators(archive)));
        return;
    }
    // A damaged archive read as far as it was sound: say what it lacks.
    const QString damage = ZrGLWidget::ArchiveDamageMessage(ws->LastArchiveDamage());
    if (!damage.isEmpty()) ShowFileMessage(damage);
}

void ZrAuditWidget::OpenListedEntry(const QString& path) {
    if (ZrGLWidget* view = GetCurrentGLWidget()) view->OpenFileUrl({QUrl::fromLocalFile(path)});
}

ZrCompareFileDialog* ZrAuditWidget::CompareDialog() const {
    // The window's own file comparison dialog, made with its other tools.
    return compareFileDlg.data();
}

void ZrAuditWidget::OnAppendFile() {
    if (!PassLoginGate() || !winMsg || !winMsg->ready) return;
    ZrGLWidget* view = GetCurrentGLWidget();
    if (!view || !view->winMsg->workspace->GetCanAppendJob()) return;
    const QList<QUrl> urls = askOpenUrls(QString(), QString(), QString());
    if (ZrCompareFileDialog* compare = CompareDialog())
        for (const QUrl& url : urls) compare->setCompareFilePath(QDir::toNativeSeparators(url.toLocalFile()));
    view->AppendFileUrl(urls);
}

void ZrAuditWidget::OnUpdateAppendJobStep() {
    const GiveHeldNoticesAtEnd giveNotices{this};
    // The view that appended, which is the current one unless the user
    // changed tabs meanwhile.
    auto* view = qobject_cast<ZrGLWidget*>(sender());
    if (!view || !views.contains(view)) view = GetCurrentGLWidget();
    if (!view) return;
    ZrWorkspace* ws = view->winMsg->workspace;
    ws->SetBanMsg(false);
    label_info->clear();
    ZrJob* job = ws->GetCurJob();
    ZrStep* step = job ? job->GetWorkStep() : nullptr;
    if (!step) return;
    if (view == GetCurrentGLWidget()) {
        leftPanel->SetJobStep(job, step);
        leftPanel->UpdateJobInfo();
    }
    view->winMsg->ready = true;
    ws->WorldRedraw();
    if (ZrCompareFileDialog* compare = CompareDialog()) {
        compare->clearResult();
        compare->updateCompareLayers();
    }
}

void ZrAuditWidget::OnCloseOldJob() {
    ZrGLWidget* view = GetCurrentGLWidget();
    if (!view || !winMsg || !winMsg->ready || view->IsLoading()) return;
    if (!ConfirmDiscardEdits(view)) return;
    // The run reads the job that goes; a run of another tab goes on.
    if (RunView() == view) StopRunAndWait();
    ZrWorkspace* ws = view->winMsg->workspace;
    ZrViewAuditState* record = view->AuditState();
    Q_EMIT winMsg->CloseAllDlg();
    ws->SetBanMsg(true);
    stepUpdated = false;
    record->layerCount = 0;
    ZrRecentlyFile::GetInstance()->SetCurrentFilePath(QString());
    winMsg->ready = false;

    preview->ResetView();
    label_info->clear();
    label_sel->clear();
    label_cood->clear();
    leftPanel->ClearItem();
    rightPanel->ClearAllItem();
    // The items and the context point into the job: they go before it, and
    // the summaries of its run with them.
    ReleaseViewRun(view);
    record->ReleaseRun();
    record->results.clear();
    record->stopped = false;
    record->interrupted = false;
    ws->CloseOldJob();

    rightPanel->SetSizeInfo(-1, -1, 1);
    rightPanel->SetLayerCount(-1);
    boardSizeState = 0;
    ClearDrawingContext();

    winMsg->ready = true;
    ws->SetBanMsg(false);
    UpdateTitles();
}

void ZrAuditWidget::OnSwitchAccount() {
    OnCloseOldJob();
    rightPanel->on_btn_actual_clicked();
}

void ZrAuditWidget::ClearDrawingContext() {
    ZrGLWidget* view = GetCurrentGLWidget();
    ZrContext* context = view ? view->winMsg->workspace->GetActiveContext() : nullptr;
    if (!context) return;
    context->SetCurrentDc();
    context->Clear();
    context->SaveContext();
    context->BeginScence();
    context->EndScence();
}

void ZrAuditWidget::UpdateTitles() {
    ZrGLWidget* view = GetCurrentGLWidget();
    ZrJob* job = view ? view->winMsg->workspace->GetCurJob() : nullptr;
    if (!job) {
        setWindowTitle(winMsg->caption);
        return;
    }
    const QString name = QString::fromWCharArray(job->GetJobName());
    const int index = tabWidget->indexOf(view);
    if (index >= 0) tabWidget->setTabText(index, name.isEmpty() ? tr("unJob") : name);
    if (!job->GetWorkStep()) setWindowTitle(winMsg->caption);
}

void ZrAuditWidget::SortJobLayers(ZrJob* job) {
    LayerAutoSort sort;
    sort.pJob = job;
    sort.StartSort();
}

int ZrAuditWidget::FillLayerNames(ZrGLWidget* view) {
    ZrViewAuditState* record = view->AuditState();
    record->layerNames.clear();
    ZrJob* job = view->winMsg->workspace->GetCurJob();
    if (!job) return 0;
    int signalLayers = 0;
    for (ZrLayer* layer : job->GetLayers()) {
        record->layerNames.append(QString::fromWCharArray(layer->GetName()));
        if (layer->GetLayerType() == LAYER_SIGNAL) ++signalLayers;
    }
    return signalLayers;
}

void ZrAuditWidget::UpdateJobStep() {
    // The dialogs hear of the load's changes once the step is shown.
    const GiveHeldNoticesAtEnd giveNotices{this};
    // A new job step replaces what a run of this design would read: that
    // run goes first; a run of another tab goes on.
    ZrGLWidget* view = GetCurrentGLWidget();
    if (RunView() == view) StopRunAndWait();
    ZrJob* job = view ? view->winMsg->workspace->GetCurJob() : nullptr;
    if (!job) return;
    ZrWorkspace* ws = view->winMsg->workspace;
    ZrViewAuditState* record = view->AuditState();
    ZrStep* step = job->GetWorkStep();
    if (!step) {
        rightPanel->SetLayerCount(-1);
        record->layerNames.clear();
        ws->WorldRedraw();
        rightPanel->SetSizeInfo(-1, -1, 1);
        stepUpdated = true;
        record->auditStarted = false;
        ClearDrawingContext();
        return;
    }
    const bool hasLayers = !job->GetLayers().empty();
    // Sorted before the panel lists the layers, so that its rows follow the
    // job's order; an ODB++ job's order is its matrix's.
    if (hasLayers && !ws->JobFromOdb()) SortJobLayers(job);
    leftPanel->SetJobStep(job, step);
    leftPanel->UpdateJobInfo();
    if (hasLayers) {
        pcbParamDialog->ResetQuantity();
        UpdateTitles();
        step->SetProfileShow(false);
        record->layerCount = FillLayerNames(view);
        rightPanel->SetLayerCount(record->layerCount);
    } else {
        rightPanel->SetLayerCount(-1);
        rightPanel->SetSizeInfo(-1, -1, 1);
        record->layerNames.clear();
    }
    // Draws the step (and marks it drawn while job steps are enabled).
    DeskShell::UpdateJobStep();
    stepUpdated = true;
    record->auditStarted = false;
}

void ZrAuditWidget::UpdateLayerCnt() {
    ZrGLWidget* view = GetCurrentGLWidget();
    if (!view) return;
    ZrViewAuditState* record = view->AuditState();
    const int count = FillLayerNames(view);
    if (record->layerNames.isEmpty()) {
        rightPanel->SetLayerCount(-1);
        return;
    }
    if (count != record->layerCount) {
        record->layerCount = count;
        rightPanel->SetLayerCount(count);
    }
    // Closing the progress dialog would stop a run in progress.
    if (preview->isVisible() && !RunInProgress()) preview->close();
}
