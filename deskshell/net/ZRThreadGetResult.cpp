#include "deskshell/net/ZRThreadGetResult.h"

#include <chrono>


#include "deskshell/net/ResultQueue.h"
#include "deskshell/net/ServiceClientSettings.h"
#include "deskshell/net/ServiceRequests.h"
#include "deskshell/net/ServiceText.h"
#include "platform/ThreadHandOver.h"

namespace {

std::int64_t NowSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

constexpr const char* kDispatchFailedCode = "1106";

}  // namespace

ZrGetResultCmd::ZrGetResultCmd() : created(NowSeconds()), due(created) {}

ZRThreadGetResult::ZRThreadGetResult(QObject* parent) : QThread(parent) {
    platform::ReleaseWhenFinished(this);
}

void ZRThreadGetResult::PushData(const QString& key, const ZrGetResultCmd& command) {
    QString used;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        used = InsertWithUniqueKey(m_queue, key, command);
        m_changed.notify_all();
    }
    if (!used.isEmpty()) ServiceLog("pushdata : " + QStringToAnsi(used));
}

void ZRThreadGetResult::RemoveCmd(const QString& key) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_queue.remove(key);
    m_changed.notify_all();
}

void ZRThreadGetResult::SetStop() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stop.store(true);
    m_changed.notify_all();
}

bool ZRThreadGetResult::GetFirstCmd(QString& key, ZrGetResultCmd& command) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return CopyFirstEntry(m_queue, key, command);
}

QString ZRThreadGetResult::BaseKey(const QString& key) {
    const int underscore = key.lastIndexOf('_');
    return underscore < 0 ? key : key.left(underscore);
}

void ZRThreadGetResult::EmitHttpData(const QString& answer) {
    QString reply;
    platform::EmitAcross([&] { Q_EMIT processHttpData(answer, &reply); });
}

void ZRThreadGetResult::AbortDispatch() {
    m_abort.Abort();
}

void ZRThreadGetResult::WaitFinished() {
    WaitThreadFinished(*this);
}

// The flag starts cleared at construction, so a stop requested before the
// loop began still ends it at once.
void ZRThreadGetResult::run() {
    QString key;
    ZrGetResultCmd command;
    while (WaitForDueCmd(key, command)) Poll(key, command);
}

bool ZRThreadGetResult::WaitForDueCmd(QString& key, ZrGetResultCmd& command) {
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_stop.load()) {
        if (!CopyFirstEntry(m_queue, key, command)) {
            m_changed.wait(lock);
            continue;
        }
        // Due once the clock's second reaches the command's.
        const std::int64_t left = command.force ? 0 : command.due * 1000 - NowMs();
        if (left <= 0) return true;
        // Woken early by a change of the queue; else the command is due.
        m_changed.wait_for(lock, std::chrono::milliseconds(left));
    }
    return false;
}

void ZRThreadGetResult::Poll(const QString& key, const ZrGetResultCmd& command) {
    ServiceLog("getdata : " + QStringToAnsi(key));
    const std::string answer = Query(command, QStringToAnsi(BaseKey(key)));
    // Once stopping, the client's thread may be waiting for this one to end:
    // no emission to it then.
    if (!m_stop.load()) EmitHttpData(AnsiStringToQString(answer));
    RemoveCmd(key);
}

// The service's answer to the result query, or, when the call failed
// without one, a local answer with code "1106" for the command's token and
// MD5.
std::string ZRThreadGetResult::Query(const ZrGetResultCmd& command, const std::string& md5) {
    const std::string token = QStringToAnsi(command.token);
    ServiceEnvelope request = MakePollRequest(token, md5);
    SignEnvelope(request);
    std::string answer;
    const bool sent = SendThriftDataWith(ServiceClientSettings::Instance().Dispatch(), request.ToJson(), answer,
                                         kDispatchResultQuery, &m_abort);
    if (sent || !answer.empty()) return answer;
    ServiceEnvelope local = MakePollRequest(token, md5);
    local.body.code = kDispatchFailedCode;
    SignEnvelope(local);
    return local.ToJson();
}
