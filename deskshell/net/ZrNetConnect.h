#pragma once

#include <QDateTime>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVector>

#include <atomic>
#include <functional>

#include "deskshell/auditwindow/ZrNetOrderRecords.h"
#include "deskshell/impedance/ImpedanceCalcParameters.h"
#include "deskshell/net/ServiceRecords.h"

class ZrLoadJobThread;

// A usage record of the user interface. The facade stamps the time when the
// record is added.
struct ZrOperationInfo {
    ZrOperationInfo(int id = 0, qint64 layers = 0, qint64 thickness = 0, qint64 calculations = 0,
                    qint64 exports = 0)
        : operationId(id), layerCount(layers), boardThickness(thickness), impedanceCalculations(calculations),
          impedanceExport(exports) {}

    int operationId = 0;
    QString time;
    qint64 usageSeconds = 0;  // operation 1 only
    qint64 layerCount = 0;
    qint64 firstLogin = 0;
    qint64 boardThickness = 0;
    qint64 impedanceCalculations = 0;
    qint64 impedanceExport = 0;
    QString bomMd5;
};

// The proxy settings the proxy dialog exchanges with the facade.
struct ZrProxyInfo {
    bool enable = false;
    QString host;
    int port = 0;
    QString account;
    QString password;
};

// Remaining login attempts and lock time, as a refused login reports them.
struct ZrLoginAttempts {
    int remainingAttempts = 0;
    int remainingLockTime = 0;
};

// One network interface as the MAC address choice sees it.
struct ZrNetInterfaceInfo {
    bool up = false;
    bool running = false;
    bool loopback = false;
    QString hardwareAddress;
};

// The user interface's single entry to the online services: it parametrises
// the service client, logs the user or the machine in and keeps what the
// login returned, turns order forms and impedance calculations into service
// records, starts uploads and downloads, hands a conversion result to the
// loading thread that waits for it, keeps and uploads the usage records,
// loads the component package database and holds the per-user network
// settings of basic.json. Every operation runs on the user interface's
// thread except UpLoadFile and AddOperationRecord, which the job-loading
// thread calls too.
class ZrNetConnect : public QObject {
    Q_OBJECT
public:
    static ZrNetConnect* GetInstance();
    ~ZrNetConnect() override;

    // 0 success, else the service's code, or -10000 for a machine login
    // without a MAC address (nothing sent).
    int LoginIn(const QString& loginMode, const QString& areaCode, const QString& user, const QString& password,
                ZrLoginAttempts& attempts, int loginType);
    int GetLoginState() const { return m_loginState.load(); }
    void SetLoginState(int state) { m_loginState.store(state); }
    QString GetUserId() const { return m_userId; }
    // The account name of the last login (the MAC address for a machine
    // login) and whether the service called it the account's first login.
    QString GetUserName() const { return m_userName; }
    bool IsFirstLogin() const { return m_firstLogin != 0; }
    QString GetAccessToken() const { return m_accessToken; }
    QString GetOrderUrl() const { return m_orderUrl; }
    QString GetPackageDbUrl() const { return m_dbUrl; }
    // What the last login's reply offered: the latest version text (empty
    // when the service sent none), the update flag (1: the update is forced)
    // and the lines of the update notes.
    QString GetTipAppVersion() const { return m_tipAppVersion; }
    int GetTipStatus() const { return m_tipStatus; }
    QVector<QString> GetTipContents() const { return m_tipContents; }

    // -1 once closing; otherwise the valuation's code, the result filled.
    int GetOrderValuation(const ZrNetOrderInfoData& form, ZrNetOrderValuationResult& result, QString& message);
    // GetOrderValuation in two halves, for a caller that waits for the
    // service away from the user interface's thread. ValuationRequestOf runs
    // on the user interface's thread: the service's record of the form with
    // the account; false once closing. SendValuation may run on any thread.
    bool ValuationRequestOf(const ZrNetOrderInfoData& form, OrderInfoData& order) const;
    static int SendValuation(const OrderInfoData& order, const ZrNetOrderInfoData& form,
                             ZrNetOrderValuationResult& result, QString& message);
    // The order placement's code, or 0 with the form's redirect for a
    // page-address request of an account of login mode 1 (nothing sent).
    int GetOrderMake(const ZrNetOrderInfoData& form, QString& address, QString& target, QString& message);
    // Lengths go to the service in thousandths of a millimetre; the inverse
    // values come back divided by 1000 and are appended to `values`.
    int CalculationImpedance(const ImpedanceCalcParameters& parameters, const QString& url, QString& message,
                             double& impedance);
    int CalculationImpedanceInverse(const ImpedanceCalcParameters& parameters, const QString& url, QString& message,
                                    QVector<double>& values);

    // Downloads into the data folder's "service"; FileDownFinish reports.
    void FileDown(const QString& url);
    // Uploads a design file for conversion (job-loading thread).
    int UpLoadFile(const QString& path, QString& md5, QString& designType);
    int UploadFileServer(const QString& path, QString& url, QString& second, const QString& type);
    // Ends the wait of the loading thread with the result code -1.
    void StopProcessResult();
    // Valuations are refused from now on; the usage time is recorded and
    // the pending records are uploaded.
    void AppExit();

    // The loading thread that receives the next conversion result. A thread
    // registered before and still waiting receives -1, so that it ends
    // rather than wait for a result that will never be handed to it.
    void SetLoadJobThread(ZrLoadJobThread* thread);
    ZrLoadJobThread* GetLoadJobThread() const;

    // Usage records.
    void AddOperationRecord(const ZrOperationInfo& record);
    // Sees every record offered to AddOperationRecord, logged in or not, so
    // that tests can read which operations were recorded; empty by default.
    using RecordHook = std::function<void(const ZrOperationInfo&)>;
    void SetRecordHook(RecordHook hook) { m_recordHook = std::move(hook); }
    void RecordUsageTime();
    void SetStartTime();
    void UploadOperationRecords();
    // "yyyy-MM-dd hh:mm:ss +0000" of the time in UTC.
    static QString RecordTime(const QDateTime& time);
    int PendingRecordCount() const;

    // Settings of basic.json and local housekeeping.
    QString GetAppDataPath() const { return m_dataPath; }
    QString GetCachePath() const;
    void SetCachePath(const QString& path);
    int GetCacheTime() const;
    void SetCacheTime(int days);
    QString GetStackCachePath() const;
    void SetStackCachePath(const QString& path);
    void GetProxyParameters(ZrProxyInfo& info) const;
    // Keeps the settings, applies them to the client and stores them in
    // basic.json; false when they could not be stored.
    bool SetProxyParameters(const ZrProxyInfo& info);
    bool IsStandardChannel() const;
    // Reads the sales channel ("salesman.json" beside the program) and the
    // proxy settings of basic.json, and applies the proxy to the client; the
    // constructor does it once.
    void LoadSettings();
    // The folder whose salesman.json LoadSettings reads: the program's own,
    // or a test's own folder (the test programs share theirs); an empty
    // folder gives the program's again.
    void SetProgramPath(const QString& folder);
    QString GetSalesChannel() const { return m_salesChannel; }
    static QString GetFileMd5(const QString& path);
    // Removes the folder with everything in it; symbolic links are removed
    // themselves, never followed.
    static bool RemoveDirectory(const QString& path);
    // Deletes the entries of `folder` created at least `days` days ago.
    static void CleanFolder(const QString& folder, int days);

    // The component package database.
    void UpdatePackageFile();
    // false when the source is missing or the copy failed; the destination
    // is then left as it was.
    static bool CopyFileToPath(const QString& source, const QString& destination, bool replace);
    QString InstalledPackagePath() const;

    // The MAC address (12 hexadecimal digits) of the first interface that is
    // up, running and no loopback; "" when there is none.
    static QString MacAddressOf(const QVector<ZrNetInterfaceInfo>& interfaces);
    // Reads the MAC and IPv4 addresses again; tests replace the interface
    // list (nullptr: the machine's).
    using InterfaceSource = QVector<ZrNetInterfaceInfo> (*)();
    static void SetInterfaceSource(InterfaceSource source);
    void ReadMachineAddresses();
    QString GetMacAddress() const { return m_mac; }
    QString GetIpAddress() const { return m_ip; }

    // Posts the JSON body (UTF-8) and waits at most `timeoutMs` without a
    // byte of the answer (callers pass 2000). Returns 0, the reply's error
    // number, or 4 when the limit ran out; on 0 `reply` receives the answer
    // text, otherwise it is left as it was. An https URL verifies its peer
    // against the system's trusted roots, or against the CAs of the file
    // that "ca_bundle" of the service settings names.
    static int HttpPost(const QString& body, const QString& url, QString& reply, int timeoutMs);

Q_SIGNALS:
    void FileDownFinish(QString path);

public Q_SLOTS:
    void loadPackage();
    void packageFileDownFinish(QString path);

private:
    explicit ZrNetConnect(QObject* parent);
    void ApplyProxy();
    void LoadProxy();
    void LoadSalesChannel();
    void LoadTables();
    void CleanUpAtExit();
    void OnProcessResult(const ResultData& result);
    void CopyLoginReply(const ResultData& reply, bool fullSet);
    OrderInfoData OrderOf(const ZrNetOrderInfoData& form, bool placement) const;
    ImpedanceRequest ImpedanceOf(const ImpedanceCalcParameters& parameters, bool inverse) const;
    OperationRecorde RecordeOf(const ZrOperationInfo& record) const;
    QString ServiceFolder() const;
    QString UniqueServiceFile(const QString& suffix) const;
    QString PendingMd5() const;

    QPointer<ZrLoadJobThread> m_loadThread;
    QString m_programPath;
    QString m_mac;
    QString m_ip;
    QString m_dataPath;
    QString m_tipAppVersion;
    int m_tipStatus = 0;
    QVector<QString> m_tipContents;
    QString m_redirect;
    QString m_orderUrl;
    QString m_accessToken;
    mutable QMutex m_uploadMutex;  // guards m_uploadMd5
    QString m_uploadMd5;
    std::atomic<bool> m_uploadPending{false};
    int m_loginType = 0;
    std::atomic<int> m_loginState{0};
    QString m_userName;
    QString m_password;
    QString m_salesChannel;
    std::atomic<bool> m_closing{false};
    int m_cacheDays = 2;
    QString m_customer;
    QString m_qq;
    QString m_technical;
    QString m_wx;
    QString m_userId;
    QString m_userDisplayName;
    int m_firstLogin = 0;
    QString m_syncUrl;
    int m_loginMode = 0;
    QString m_dbUrl;
    mutable QMutex m_recordsMutex;  // guards m_records
    QVector<ZrOperationInfo> m_records;
    RecordHook m_recordHook;
    QMap<QString, QString> m_operationNames;
    QDateTime m_startTime;
    ZrProxyInfo m_proxy;
    QMap<QString, QString> m_valuationMap;
};
