#pragma once

#include <QObject>
#include <QString>
#include <QVector>

#include <string>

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

    // Login and orders (dispatch service). loginIn: true when a non-empty
    // access token came back; it then sets the token, the service clock
    // offset, the four conversion time estimates and the user name.
    bool loginIn(QString loginMode, QString areaCode, QString userId, QString password, QString mac,
                 QString appVersion, int loginType, QString salesman, QString redirect, QString dbMd5,
                 ResultData& result);
    // 0 priced; 1 call failed; 2 reply unreadable; 3 valuation unreadable;
    // otherwise the service's code with the message set.
    int OrderValuation(OrderInfoData order, OrderValuationResult& result, QString& message);
    // 0 an order page address was obtained; 1 call failed; 2 reply
    // unreadable; otherwise the reply's code with the message set.
    int OrderMake(OrderInfoData order, QString& orderUrl, QString& target, QString& message);

    // Impedance and usage records (HTTP JSON posts).
    // The answer's status, -1 post failed, -2 answer unreadable.
    int CalculationImpedance(ImpedanceRequest& request, QString url, ImpedanceResponse& response, int timeoutMs);
    // The post's result; encrypt exactly 1 sends the document enciphered.
    int UploadOperationdata(QVector<OperationRecorde>& records, QString url, int& encrypt);

    // Uploads a design file for conversion: 0 on its way, 1 empty path,
    // 2 not a convertible design, 3 unreadable, 4 zipping failed, 5 upload
    // failed, 6 service code "5", 7 forwarding refused, 8 invalid token,
    // 9 service code "4" with 1011. Runs on a thread other than the
    // client's.
    int updateFile(QString path, int kind, QString& md5, QString& tool);
    // Uploads a file as it is: 0 url set, 1 nothing at the path, 2 no URL.
    int uploadFileServer(QString path, QString& url, QString& unused, QString type);
    // Downloads url into path on a thread of its own; fileDownFinish reports.
    void FileDown(QString url, QString path);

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
    // Uploads a file, archive or folder of an order's PCB data: 0 url and
    // name set, 1 nothing at the path, 2 zipping failed, 3 no URL.
    int uploadPcbFileServer(QString path, QString& url, QString& name);

    ResultDownloadWorker* m_download = nullptr;
    ResultPollWorker* m_poll = nullptr;
};

// The service's name of a design tool it converts ("AD", "Protel", "PADS",
// "Allegro"), compared without regard to letter case; "" for any other.
std::string ConversionTool(const std::string& tool);
