#pragma once

#include <QEventLoop>
#include <QObject>
#include <QTimer>

class QNetworkReply;

// Turns a network reply into a blocking wait with a time limit. The guard is
// a child of the reply it watches. The limit is an idle limit: every
// progress report (of the answer, or of a request body going out) starts it
// again, so a steady transfer of any length finishes, while a server that
// stalls mid-answer ends the wait. Besides it the whole wait has a total
// limit (http_transport::TransferTotalLimitMs of the idle one), and an answer
// that announces or delivers more than http_transport::MaxReplyBytes ends
// it as too large. A redirect answer that was not followed (Qt follows only
// those to the same scheme, host and port) is an error, never the answer.
class zrNetworkReplyTimeOut : public QObject {
    Q_OBJECT
public:
    explicit zrNetworkReplyTimeOut(QNetworkReply* reply);

    // Arms the guard: the limit in ms, the connections to the reply.
    void Start(int timeoutMs);
    // Waits in a local event loop until the reply finishes or the limit
    // runs out; returns the loop's exit code.
    int Exec();
    // 4 when a limit ran out, http_transport::kTooLargeStatus for an answer
    // over the cap, QNetworkReply::InsecureRedirectError for a redirect
    // answer, otherwise the reply's error number.
    int Status();

Q_SIGNALS:
    void onFinished();

public Q_SLOTS:
    void loadProgress(qint64 bytesReceived, qint64 bytesTotal);
    void sendProgress(qint64 bytesSent, qint64 bytesTotal);
    void onTimeOut();

private:
    void end(int status);
    void checkAnnouncedSize();

    QTimer m_timer;
    QTimer m_total;
    QEventLoop m_loop;
    QNetworkReply* m_reply;  // not owned
    int m_status = 0;
};

// The upload manager's name of the same guard.
using QNetworkReplyTimeOut = zrNetworkReplyTimeOut;
