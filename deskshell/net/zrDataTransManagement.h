#pragma once

#include <QObject>
#include <QString>

#include "deskshell/net/ServiceRecords.h"
#include "deskshell/net/ServiceWorkers.h"

// The program's one road to the online service: a process-wide object that
// holds the service's connection settings, the proxy, the cache folder and
// the diagnostic log, owns the two worker threads of the conversion results,
// and carries the operations that talk to the service. Its settings are
// process-wide (ServiceClientSettings, ServiceState) and safe to read from
// any thread.
class zrDataTransManagement : public QObject {
    Q_OBJECT
public:
    // The instance, created on the first call (on the user interface's
    // thread, before any other thread uses the client).
    static zrDataTransManagement* GetInstance();

    // Service host (a name is resolved once, here, to its first address),
    // port, connect and receive time-outs in ms, upload address and service
    // key (empty: kept). Then reads "DataTransManagement.ini" of the
    // application folder: the [service] values and [configer] log, which
    // turns the log file "DataTransManagement.txt" on.
    void setParameter(QString host, int port, int connectTimeoutMs, int receiveTimeoutMs, QString uploadUrl,
                      QString key);
    // The SOCKS5 proxy of every dispatch call and of Qt's network access
    // (empty host: direct connections for the whole process).
    void setProxyParameters(QString host, int port, QString user, QString password);
    // The root of the working folders; created with its parents when missing.
    void setCacheDir(QString folder);
    // Logout: access token and user name empty, the clock offset kept.
    void clearToken();
    // Stops and releases both worker threads; later operations find none.
    void ClearResource();
    // Drops the queued conversion command with this key from the poll thread.
    void ClearGetResultCmd(QString key);
    // Kept in the interface; there is no web server: true, no effect.
    bool startWebServer(QString address, QObject* receiver);
    void closeWebServer();

    static QString EncodeSrcData(const QString& text);
    static QString DecodeSrcData(const QString& text);

    // Name resolution of setParameter: the first address of the name as
    // text, or "" when there is none. Tests replace it; nullptr restores
    // the system's (blocking) look-up.
    using HostResolver = QString (*)(const QString& host);
    static void SetHostResolver(HostResolver resolver);

Q_SIGNALS:
    void processResult(ResultData result);
    void fileDownFinish(QString text);

private Q_SLOTS:
    // Answers of the result poll thread, delivered on the client's thread.
    void processHttpData(const QString& answer, QString* reply);

private:
    zrDataTransManagement();
    void ReadSettingsFile();

    ResultDownloadWorker* m_download = nullptr;
    ResultPollWorker* m_poll = nullptr;
};
