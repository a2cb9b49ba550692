#include "deskshell/net/ZrNetConnect.h"

#include <QCoreApplication>

#include "deskshell/boardview/ZrLoadJobThread.h"
#include "deskshell/net/HttpTransport.h"
#include "deskshell/shell/ZrBasicSettings.h"

namespace {

ZrNetConnect* g_net = nullptr;

}  // namespace

ZrNetConnect::ZrNetConnect(QObject* parent) : QObject(parent) {}

ZrNetConnect* ZrNetConnect::GetInstance()
{
    if (!g_net) g_net = new ZrNetConnect(QCoreApplication::instance());
    return g_net;
}

void ZrNetConnect::UpdatePackageFile()
{
    // No service has given a database address: there is nothing to fetch,
    // and no traffic is sent.
}

QString ZrNetConnect::GetCachePath() const
{
    return ZrBasicSettings().GetCachePath();
}

void ZrNetConnect::AddOperationRecord(const ZrOperationInfo& record)
{
    if (m_recordHook) m_recordHook(record);
    // Records are kept only for a logged-in user, and nobody logs in here.
}

int ZrNetConnect::UpLoadFile(const QString&, QString& md5, QString& designType)
{
    md5.clear();
    designType.clear();
    return 1;
}

namespace {

void CancelWait(ZrLoadJobThread* thread)
{
    if (!thread || thread->HasConvertResult()) return;
    ZrConvertResult cancelled;
    cancelled.result = -1;
    thread->SetConvertResult(cancelled);
}

}  // namespace

void ZrNetConnect::StopProcessResult()
{
    CancelWait(m_loadThread);
}

void ZrNetConnect::SetLoadJobThread(ZrLoadJobThread* thread)
{
    if (m_loadThread != thread) CancelWait(m_loadThread);
    m_loadThread = thread;
}

ZrLoadJobThread* ZrNetConnect::GetLoadJobThread() const
{
    return m_loadThread.data();
}

int ZrNetConnect::HttpPost(const QString& body, const QString& url, QString& reply, int timeoutMs)
{
    QNetworkRequest request = http_transport::MakeRequest(url, http_transport::kPostUserAgent);
    request.setRawHeader("Content-Type", "application/json");
    http_transport::UseSystemTls(request);
    QByteArray answer;
    const int status = http_transport::PostAndWait(request, body.toUtf8(), timeoutMs, &answer);
    if (status == 0) reply = QString::fromUtf8(answer);
    return status;
}
