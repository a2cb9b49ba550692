#pragma once

#include <QEventLoop>
#include <QObject>
#include <QTimer>

class QNetworkReply;

// Turns a network reply into a blocking wait with a time limit. The guard is
// a child of the reply it watches. The limit is an idle limit: every
// progress report (of the answer, or of a request body going out) starts it
// again, so a steady transfer of any length finishes, while a server that
// stalls mid-answer ends the wait.
class zrNetworkReplyTimeOut : public QObject {
    Q_OBJECT
public:
    explicit zrNetworkReplyTimeOut(QNetworkReply* reply);

    // Arms the guard: the limit in ms, the connections to the reply.
    void Start(int timeoutMs);
    // Waits in a local event loop until the reply finishes or the limit
    // runs out; returns the loop's exit code.
    int Exec();
    // 4 when the limit ran out, otherwise the reply's error number.
    int Status();

Q_SIGNALS:
    void onFinished();

public Q_SLOTS:
    void loadProgress(qint64 bytesReceived, qint64 bytesTotal);
    void onTimeOut();

private:
    QTimer m_timer;
    QEventLoop m_loop;
    QNetworkReply* m_reply;  // not owned
    int m_status = 0;
};

// The upload manager's name of the same guard.
using QNetworkReplyTimeOut = zrNetworkReplyTimeOut;
