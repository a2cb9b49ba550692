#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>

#include <QMap>
#include <QString>
#include <QThread>

#include "deskshell/net/ServiceRecords.h"
#include "deskshell/net/ServiceWorkers.h"

// The result download thread: holds the conversion results the client
// accepted and, one at a time, fetches their Gerber, BOM and coordinate
// archives, unpacks them with the service key into folders below
// "tmpDownDir" of the cache folder and emits the result with those folders
// in place of the URLs. A stop ends a transfer in progress at once (the
// kind then fails). With nothing queued the thread sleeps on a condition
// that a new result and the stop wake.
class ZRThreadDownLoad : public QThread, public ResultDownloadWorker {
    Q_OBJECT
public:
    explicit ZRThreadDownLoad(QObject* parent = nullptr, const QString& key = QString());

    void AddResult(const QString& key, const ResultData& result) override;
    void SetKey(const QString& key) override;

    void SetStop() override;
    void WaitFinished() override;
    void ScheduleDeletion() override { deleteLater(); }

    // Fetches the kinds whose code is 0 and whose URL is set, in the order
    // Gerber, BOM, coordinates, into one result folder name: a fetched kind's
    // URL becomes its local folder, a failed one gets code -10 and an empty
    // URL. Emits processResult in every case.
    void ProcessDownResult(ResultData& result);
    // Downloads the archive at url as <base>/<kind>_<name><extension> and
    // unpacks it into <base>/<name>/<kind>, where base is `folder` or the
    // download folder and name, when empty, is made by MakeUniqueFolder
    // from the archive's file name. 0 unpacked (resultFolder set, archive
    // deleted), -1 download failed, -2 unpack failed (resultFolder empty).
    int DownHttpFile(const QString& url, const QString& folder, QString& resultFolder, const QString& kind,
                     QString& name);
    // name = the file name's stem, or stem_1, stem_2 ..., the first whose
    // folder below base does not exist yet; that folder is created.
    static void MakeUniqueFolder(const QString& base, const QString& fileName, QString& name);
    // The archive's file name: the last segment of the URL's decoded path,
    // with separators and ".." removed, "result" when nothing is left. A
    // name the server supplies so can never leave the download folder.
    static QString ArchiveFileName(const QString& url);
    // <working folder>/tmpDownDir/
    static QString DownloadFolder();

Q_SIGNALS:
    void processResult(ResultData result);

protected:
    void run() override;

private:
    // Waits for a queued result and gives the first, left queued; false
    // once stopping.
    bool WaitForFirst(QString& key, ResultData& result);
    QString Key() const;

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;  // a result was queued or the stop was asked
    QMap<QString, ResultData> m_queue;
    QString m_key;
    std::atomic<bool> m_stop{false};
};
