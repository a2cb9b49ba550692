#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>

#include <QMap>
#include <QString>
#include <QThread>

#include "deskshell/net/ServiceWorkers.h"
#include "deskshell/net/ThriftDispatch.h"

// The result poll thread: holds the pending conversion commands and, when
// the first one in key order is due (or forced), asks the dispatch service
// for its result and hands the answer to the client's slot through a
// blocking queued connection. One poll at a time; a command not yet due
// holds back the commands behind it. While nothing is due the thread sleeps
// on a condition that a new or removed command and the stop wake, or until
// the first command falls due.
class ZRThreadGetResult : public QThread, public ResultPollWorker {
    Q_OBJECT
public:
    explicit ZRThreadGetResult(QObject* parent = nullptr);

    void PushData(const QString& key, const ZrGetResultCmd& command) override;
    void RemoveCmd(const QString& key) override;
    // The first command in key order, left queued; false when none is.
    bool GetFirstCmd(QString& key, ZrGetResultCmd& command) const;
    // The key without its "_n" suffix: the text before the last "_".
    static QString BaseKey(const QString& key);
    void EmitHttpData(const QString& answer) override;
    void AbortDispatch() override;

    void SetStop() override;
    void WaitFinished() override;
    void ScheduleDeletion() override { deleteLater(); }

Q_SIGNALS:
    void processHttpData(const QString& answer, QString* reply);

protected:
    void run() override;

private:
    // Waits until the first command is due (forced, or its time reached) and
    // gives it; false once stopping.
    bool WaitForDueCmd(QString& key, ZrGetResultCmd& command);
    void Poll(const QString& key, const ZrGetResultCmd& command);
    std::string Query(const ZrGetResultCmd& command, const std::string& md5);

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;  // the queue or the stop flag changed
    QMap<QString, ZrGetResultCmd> m_queue;
    std::atomic<bool> m_stop{false};
    DispatchAbort m_abort;
};
