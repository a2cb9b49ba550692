// Jobs that the online service prepared for an order: the address the
// service hands over is checked against the configured job server, a new
// design tab named after the order takes the job, which the loader fetches
// on a worker thread while the load progress dialog follows it; the job is
// opened in the tab when the load ended, or the tab closes again.

#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include "auditcore/framework/AuditResultInfo.h"
#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrStep.h"
#include "deskshell/auditwindow/CTabWidget.h"
#include "deskshell/auditwindow/ZrAuditWidget.h"
#include "deskshell/auditwindow/ZrWebJobLoader.h"
#include "deskshell/boardview/ZrBoardWindow.h"
#include "deskshell/boardview/ZrGLWidget.h"
#include "deskshell/boardview/ZrLoadFileProgress.h"
#include "deskshell/boardview/ZrLoadJobThread.h"

namespace {

// How often the load progress dialog's counters follow the loader.
constexpr int kProgressPollMs = 100;

const char* const kLoadFailed = "The file cannot be loaded please manually import \t\t\tthe file into DFM !";

// Quotes would end the loader's parameter early; blanks and control
// characters are in no address the service gives.
bool HasForbiddenCharacter(const QString& text) {
    for (const QChar c : text) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\'') || c == QLatin1Char('\\') || c.isSpace() ||
            c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    }
    return false;
}

int DefaultPort(const QString& scheme) { return scheme == QLatin1String("https") ? 443 : 80; }

}  // namespace

ZrWebJobLoader::ZrWebJobLoader(ZrWorkspace* workspace, const QByteArray& parameter, QObject* parent)
    : QThread(parent), m_workspace(workspace) {
    m_loader.SetParam(workspace->GetCurJob(), parameter.constData());
}

ZrWebJobLoader::~ZrWebJobLoader() { wait(); }

void ZrWebJobLoader::run() {
    // The workers append layers to the job: the board shows its last frame
    // until they are done.
    ZrWorkspace::ImportGuard guard(m_workspace);
    m_result.store(m_loader.StartWork());
    ZrJob* job = m_workspace->GetCurJob();
    ZrStep* step = job ? job->GetWorkStep() : nullptr;
    if (m_result.load() != 0 || !step) return;
    // Done here rather than on the user interface's thread, like the board
    // view's loads.
    ZrAuditWidget::SortJobLayers(job);
    step->SetProfileShow(false);
    ZrLoadJobThread::InitialBoardSize(step, m_width, m_height);
    m_sized = true;
}

bool ZrWebJobLoader::BoardSize(double& width, double& height) const {
    width = m_width;
    height = m_height;
    return m_sized;
}

QString ZrAuditWidget::WebJobServer() { return QString::fromStdString(ClientLoadFile::ServiceAddress()); }

QByteArray ZrAuditWidget::WebJobParameter(const QString& text, const QString& server) {
    if (text.isEmpty() || HasForbiddenCharacter(text)) return QByteArray();
    const QUrl url(text, QUrl::StrictMode);
    const QUrl service(server.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || !service.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty()) return QByteArray();
    const QString scheme = url.scheme().toLower();
    if ((scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        scheme != service.scheme().toLower())
        return QByteArray();
    // QUrl keeps host names in lower case.
    if (url.host() != service.host() || url.port(DefaultPort(scheme)) != service.port(DefaultPort(scheme)))
        return QByteArray();
    const QUrlQuery query(url);
    if (!query.hasQueryItem(QStringLiteral("key")) || !query.hasQueryItem(QStringLiteral("sign"))) return QByteArray();
    // The loader's parameter ends with a quote, which it drops.
    return '"' + url.toEncoded() + '"';
}

bool ZrAuditWidget::WebJobLoading() const { return !webJob.isNull(); }

void ZrAuditWidget::openWebPcbFile(QString name, QString cmd) {
    // One job at a time: its progress dialog keeps the window busy.
    if (webJob) {
        qWarning("a server job is loading already; order %s is not opened", qPrintable(name));
        return;
    }
    const QByteArray parameter = WebJobParameter(cmd, WebJobServer());
    if (parameter.isEmpty()) {
        qWarning("the job address for order %s is refused", qPrintable(name));
        ShowFileMessage(tr(kLoadFailed));
        return;
    }
    createSubWindow(name);
    ZrGLWidget* view = GetCurrentGLWidget();
    if (!view) return;
    view->AuditState()->auditStarted = false;
    StartWebJob(view, parameter, name);
}

void ZrAuditWidget::StartWebJob(ZrGLWidget* view, const QByteArray& parameter, const QString& name) {
    ZrWorkspace* ws = view->winMsg->workspace;
    // Nothing acts on the job while the workers write it.
    view->winMsg->ready = false;
    ws->SetBanMsg(true);
    ws->done = 0;
    ws->total = 0;
    webJobView = view;
    webJobName = name;
    ZrWebJobLoader* loader = new ZrWebJobLoader(ws, parameter, this);
    webJob = loader;
    auto* poll = new QTimer(loader);
    connect(poll, &QTimer::timeout, loader, [loader, ws] {
        int done = 0;
        int total = 0;
        loader->GetFileNum(done, total);
        ws->total = total;
        ws->done = done;
    });
    connect(loader, &QThread::finished, this, &ZrAuditWidget::OnWebJobEnded);
    loadProgress->OnShowProgressDlg();
    poll->start(kProgressPollMs);
    loader->start(QThread::InheritPriority);
}

void ZrAuditWidget::OnWebJobEnded() {
    ZrWebJobLoader* loader = webJob.data();
    const int result = loader ? loader->Result() : 1;
    double width = 0.0;
    double height = 0.0;
    const bool sized = loader && loader->BoardSize(width, height);
    if (loader && result != 0) qWarning("the server job %s did not load: %s", qPrintable(webJobName), qPrintable(loader->ErrorText()));
    const QPointer<ZrGLWidget> view = webJobView;
    const QString name = webJobName;
    webJob = nullptr;
    webJobView = nullptr;
    webJobName.clear();
    if (loader) loader->deleteLater();
    loadProgress->OnCloseProgressDlg();
    if (!view) return;
    ZrWorkspace* ws = view->winMsg->workspace;
    // The service's stored result served the loader only (its layer
    // records); nothing reads it later, and no owner of the job would
    // release it.
    ReleaseJobAuditResult(ws->GetCurJob());
    view->winMsg->ready = true;
    ws->SetBanMsg(false);
    // The new tab got its size while the workspace heard nothing: without it
    // the job would never be drawn. Its window tells the size again.
    view->BoardWindow()->SetInputSink(ws);
    if (result != 0) {
        FailWebJob(view);
        return;
    }
    if (sized) OnInitialPCBSize(width, height);
    FinishWebJob(view, name);
}

void ZrAuditWidget::FailWebJob(ZrGLWidget* view) {
    // The loader's own error text is not shown.
    const QPointer<ZrGLWidget> page = view;
    ShowFileMessage(tr(kLoadFailed));
    if (!page) return;
    const int index = tabWidget->indexOf(page);
    if (index >= 0 && tabWidget->count() > 1) closeTab(index);
}

void ZrAuditWidget::FinishWebJob(ZrGLWidget* view, const QString& name) {
    // The loader sorted the layers and sized the board.
    ZrWorkspace* ws = view->winMsg->workspace;
    if (ZrJob* job = ws->GetCurJob()) job->SetJobName(name.toStdWString().c_str());
    onTabBarClicked(tabWidget->indexOf(view));
    UpdateJobStep();
    Q_EMIT returnHome();
    ws->ZoomHome();
}

void ZrAuditWidget::WaitForWebJob() {
    if (!webJob) return;
    webJob->wait();
    if (webJobView) ReleaseJobAuditResult(webJobView->winMsg->workspace->GetCurJob());
}
