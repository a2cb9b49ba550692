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
// it waits. Redirects are not followed (a redirect answer is the answer).
// A transfer that moves no byte for the idle limit (60 s) ends as a network
// error.
class QHttpDownLoad : public QObject {
    Q_OBJECT
public:
    explicit QHttpDownLoad(QObject* parent = nullptr);

    // 0 success, -1 the file cannot be opened for writing (nothing is sent),
    // -2 network error (the file keeps what arrived).
    int downLoadFile(const QString& url, const QString& filePath);
    // Waits until the download has ended; returns its result.
    int waitFinished();
    // A flag of the caller's that, once set, ends the transfer in progress
    // as a network error at the next 10 ms check (null: none).
    void SetStopFlag(const std::atomic<bool>* stop) { m_stop = stop; }

Q_SIGNALS:
    // Percent of the announced total; 0 while the total is unknown.
    void downLoadProgress(const QString& name, double progress);

public Q_SLOTS:
    void readContent();
    void replyFinished(QNetworkReply* reply);
    void loadProgress(qint64 bytesReceived, qint64 bytesTotal);

private:
    bool m_finished = true;
    int m_result = -1;
    QNetworkReply* m_reply = nullptr;  // not owned
    QFile m_file;
    QString m_fileName;
    QElapsedTimer m_sinceBytes;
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
