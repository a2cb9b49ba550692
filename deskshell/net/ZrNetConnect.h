#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class ZrLoadJobThread;

// A usage record of the user interface; the shell sets the operation id.
struct ZrOperationInfo {
    int operationId = 0;
    qint64 values[4] = {0, 0, 0, 0};
};

// The user interface's entry to the online services. This build holds what
// the shell needs while no service is configured: the cache folders of the
// user settings, a logged-out state in which usage records are dropped, no
// service traffic of its own, and the JSON post the BOM pages use for their
// part lookups.
class ZrNetConnect : public QObject {
    Q_OBJECT
public:
    static ZrNetConnect* GetInstance();

    // Refreshes the component package database; without a database address
    // there is nothing to fetch and it returns at once.
    void UpdatePackageFile();
    // The cache folder ("Cache_path" of basic.json, else the data folder).
    QString GetCachePath() const;
    // 0: not logged in.
    int GetLoginState() const { return m_loginState; }
    // Queued only while a user is logged in; dropped otherwise.
    void AddOperationRecord(const ZrOperationInfo& record);
    // Sees every record offered to AddOperationRecord, logged in or not, so
    // that tests can read which operations were recorded; empty by default.
    using RecordHook = std::function<void(const ZrOperationInfo&)>;
    void SetRecordHook(RecordHook hook) { m_recordHook = std::move(hook); }
    // Uploads a design file for conversion; no service is configured, so
    // nothing is sent and the non-zero code 1 is returned.
    int UpLoadFile(const QString& path, QString& md5, QString& designType);
    // Cancels the conversion in progress: the loading thread waiting for it
    // receives the result code -1.
    void StopProcessResult();
    // The loading thread that receives the next conversion result. A thread
    // registered before and still waiting receives -1, so that it ends
    // rather than wait for a result that will never be handed to it.
    void SetLoadJobThread(ZrLoadJobThread* thread);
    ZrLoadJobThread* GetLoadJobThread() const;

    // Posts the JSON body (UTF-8) and waits at most `timeoutMs` without a
    // byte of the answer (callers pass 2000). Returns 0, the reply's error
    // number, or 4 when the limit ran out; on 0 `reply` receives the answer
    // text, otherwise it is left as it was. An https URL verifies its peer
    // against the system's trusted roots.
    static int HttpPost(const QString& body, const QString& url, QString& reply, int timeoutMs);

Q_SIGNALS:
    void FileDownFinish(QString path);

private:
    explicit ZrNetConnect(QObject* parent);

    int m_loginState = 0;
    QPointer<ZrLoadJobThread> m_loadThread;
    RecordHook m_recordHook;
};
