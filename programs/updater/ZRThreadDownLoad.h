#pragma once

#include <atomic>

#include <QString>
#include <QThread>

#include "programs/updater/UpdateList.h"

// The update worker: compares the local update list with the signed list of
// the update server, downloads the changed files into the temporary folder,
// stops the main program, installs the files (or starts a downloaded
// installer), replaces the local list when everything succeeded and starts
// the main program again. Nothing downloaded is used before the server
// list's signature has been verified against the configured public key, and
// no file is installed whose MD5 differs from the signed list's.
class ZRThreadDownLoad : public QThread {
    Q_OBJECT
public:
    explicit ZRThreadDownLoad(QObject* parent = nullptr);

    // Asks the worker to stop after the current download attempt.
    void SetStopFlag(bool stop) { m_stop.store(stop); }
    // Whether the worker asks the application to quit when it is done
    // (default true).
    void SetQuitWhenDone(bool quit) { m_quitWhenDone = quit; }

    static bool ParseFileList(const QString& path, ZRUpdateList& list);
    static bool CompareFileList(const ZRUpdateList& oldList, const ZRUpdateList& newList, ZRUpdateList& needed);
    // One download attempt; true when the whole body arrived without an
    // error (an HTTP status of 400 or more is an error).
    bool DownloadFile(const QString& url, const QString& path);
    // Unpacks a zip archive into the folder (which must exist); no entry is
    // written outside it.
    static bool UnzipFile(const QString& archive, const QString& folder);
    // Unpacks the archive into a fresh folder beside it, named like it
    // without its extension, and copies that folder's content into the
    // target folder.
    static bool UnzipAndCopy(const QString& archive, const QString& targetFolder);
    // Copies the folder's files and subfolders (not hidden ones, not links)
    // into the target folder, overwriting; the first failure ends it.
    static bool CopyFolder(const QString& source, const QString& target);

Q_SIGNALS:
    void setTip(const QString& text);
    // Percent of the file received; negative while the total is unknown.
    void onDownLoadProgress(const QString& name, double percent);

public Q_SLOTS:
    void downLoadProgress(const QString& name, double percent);

protected:
    void run() override;

private:
    // Steps of run. Each returns whether the update goes on.
    bool DownloadServerList();
    bool DownloadEntries(const ZRUpdateList& needed);
    // True when the main program is to be started afterwards.
    bool Install(const ZRUpdateList& needed);
    void StopMainProgram();
    // Up to retryCount attempts, ending early on success or a stop.
    bool DownloadWithRetries(const QString& url, const QString& path, const QString& md5 = QString());
    void Tip(const char* key);

    ZRUpdateList m_oldList;
    std::atomic<bool> m_stop{false};
    bool m_quitWhenDone = true;
};
