#pragma once

#include <atomic>

#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QString>
#include <QThread>

class QNetworkReply;

// A blocking HTTP GET into a file with progress reports. It runs on the
// calling thread and keeps that thread's events flowing every 10 ms while
// it waits. Only http and https URLs are fetched; a redirect is followed
// only to the same scheme, host and port, any other is refused. A transfer
// that moves no byte for the idle limit (60 s) ends as a network error; one
// that outlasts the total limit (http_transport::TransferTotalLimitMs of the
// idle limit), or announces or delivers more than
// http_transport::MaxDownloadBytes, ends with its own code.
class QHttpDownLoad : public QObject {
    Q_OBJECT
public:
    explicit QHttpDownLoad(QObject* parent = nullptr);

    // 0 success, -1 the file cannot be opened for writing (nothing is sent),
    // -2 network error (the file keeps what arrived), -3 larger than the
    // download cap, -4 the total limit ran out, -5 refused: not an http(s)
    // URL (nothing is sent) or a redirect elsewhere.
    int downLoadFile(const QString& url, const QString& filePath);
    // Waits until the download has ended; returns its result.
    int waitFinished();
    // A flag of the caller's that, once set, ends the transfer in progress
    // as a network error at the next 10 ms check (null: none).
    void SetStopFlag(const std::atomic<bool>* stop) { m_stop = stop; }

Q_SIGNALS:
    // Percent of the announced total; 0 while the total is unknown.
    void downLoadProgress(const QString& name, double progress);
    // The same report in bytes; the total is -1 or 0 while it is unknown.
    void downLoadBytes(const QString& name, qint64 received, qint64 total);

public Q_SLOTS:
    void readContent();
    void replyFinished(QNetworkReply* reply);
    void loadProgress(qint64 bytesReceived, qint64 bytesTotal);
    void checkAnnouncedSize();

private:
    // Aborts the transfer in progress; `result` becomes its result.
    void fail(int result);

    bool m_finished = true;
    int m_result = -1;
    QNetworkReply* m_reply = nullptr;  // not owned
    QFile m_file;
    QString m_fileName;
    QElapsedTimer m_sinceBytes;
    QElapsedTimer m_sinceStart;
    qint64 m_written = 0;
    int m_failure = 0;  // set by fail()
    const std::atomic<bool>* m_stop = nullptr;
};

// Runs one download on a thread of its own and reports the saved path.
class QSimpleFileDownThread : public QThread {
    Q_OBJECT
public:
    explicit QSimpleFileDownThread(QObject* parent = nullptr);

    void SetParam(const QString& url, const QString& targetPath);

Q_SIGNALS:
    // The saved path, or empty text when the download failed.
    void fileDownFinish(const QString& filePath);

protected:
    void run() override;

private:
    QString m_url;
    QString m_targetPath;
};
