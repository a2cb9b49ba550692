#include "deskshell/net/ReplyTimeOut.h"

#include <QNetworkReply>

namespace {

// The status of a wait that ran out (QNetworkReply::TimeoutError).
constexpr int kTimedOut = 4;

}  // namespace

zrNetworkReplyTimeOut::zrNetworkReplyTimeOut(QNetworkReply* reply) : QObject(reply), m_reply(reply) {}

void zrNetworkReplyTimeOut::Start(int timeoutMs) {
    m_timer.setInterval(timeoutMs);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &zrNetworkReplyTimeOut::onTimeOut);
    // The guard's end stands for the reply's, so the wait below ends either way.
    connect(this, &zrNetworkReplyTimeOut::onFinished, m_reply, &QNetworkReply::finished);
    connect(m_reply, &QNetworkReply::finished, &m_loop, &QEventLoop::quit);
    connect(m_reply, &QNetworkReply::downloadProgress, this, &zrNetworkReplyTimeOut::loadProgress);
    // A long upload moves bytes too: they restart the idle limit as well.
    connect(m_reply, &QNetworkReply::uploadProgress, this, &zrNetworkReplyTimeOut::loadProgress);
    m_timer.start();
}

int zrNetworkReplyTimeOut::Exec() {
    if (m_reply->isFinished() || m_status != 0) return 0;
    return m_loop.exec();
}

int zrNetworkReplyTimeOut::Status() {
    if (m_status == 0) m_status = static_cast<int>(m_reply->error());
    return m_status;
}

void zrNetworkReplyTimeOut::loadProgress(qint64, qint64) {
    // Bytes are coming: the idle limit starts again.
    if (m_timer.isActive()) m_timer.start();
}

void zrNetworkReplyTimeOut::onTimeOut() {
    m_status = kTimedOut;
    Q_EMIT onFinished();
}
