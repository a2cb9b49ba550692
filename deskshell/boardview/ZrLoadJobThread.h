#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QUrl>
#include <atomic>
#include <string>

#include "deskshell/boardview/ZrConvertResult.h"

class ZrStep;
class ZrWorkspace;

// Opens a design away from the user interface: a Gerber/Excellon set, an
// ODB++ archive, or one native design file the online service converts to
// Gerber data first. It has the workspace import it, measures the board
// outline, names the job, reports the files to the recent-file list and
// queues usage records. One thread per open or append; the board view sets
// the fields before start and deletes the thread when it finishes.
class ZrLoadJobThread : public QThread {
    Q_OBJECT
public:
    explicit ZrLoadJobThread(QObject* parent = nullptr);
    ~ZrLoadJobThread() override;

    bool append = false;
    ZrWorkspace* workspace = nullptr;
    QList<QUrl> urls;
    quint32 jobId = 0;

    // Called on the main thread: copies the result, then marks it done (the
    // copy is published before the flag) and emits ConvertCount.
    void SetConvertResult(const ZrConvertResult& result);
    bool HasConvertResult() const { return m_done.load(std::memory_order_acquire) != 0; }

    // The local paths, native separators, each followed by a line feed.
    static std::wstring PathList(const QList<QUrl>& urls);
    // "<cache>/Decompress/YYYY-MM-DD".
    static QString DecompressFolder(const QString& cachePath, const QDate& day);
    // The first path that is a file whose suffix is "tgz" in any letter case
    // or a folder holding an ODB++ job ("matrix/matrix"), or "".
    static QString ArchivePath(const QList<QUrl>& urls);
    // The board's width and height from its outline (AutoPCBSize), or -2.0
    // and -1.0 when no outline is found.
    static void InitialBoardSize(ZrStep* step, double& width, double& height);

Q_SIGNALS:
    void StartType(const int& type);
    void ConvertCount(int code);
    void InitialPCBSize(const double& width, const double& height);
    void UpdateFileList(quint32 id, const QList<QUrl> urls);
    // Files that end before their end-of-file command: what they hold was
    // loaded (local paths, native separators).
    void FilesEndEarly(const QStringList paths);
    // A warning of the load to show (an archive read as far as it was sound).
    void LoadWarning(const QString text);
    // The input could not be read; the open job stays.
    void OpenFailed(const QString text);
    void UpdatePCBFileList(quint32 id, const QString name, const QList<QUrl> urls, const QStringList paths,
                           quint32 type);

protected:
    void run() override;
    // Uploads the design file for conversion; the service client's upload.
    virtual int UpLoadFile(const QString& path, QString& md5, QString& designType);
    // The day that names the archive's folder.
    virtual QDate Today() const { return QDate::currentDate(); }
    // The service client's cache folder.
    virtual QString CachePath() const;

private:
    // True when the input replaced the open job.
    bool ImportOpen(const std::wstring& paths);
    // Whether one of the inputs is a layer file or a folder holding one.
    bool HoldsLayerFile(const std::wstring& paths) const;
    // The path list of the Gerber import: the layer files in the subfolders
    // of a single job folder, else the paths as given.
    std::wstring GerberPaths(const std::wstring& paths) const;
    void NameAfterFolder();
    // True when the conversion loaded the job (the plain completion is
    // then skipped).
    bool Convert();
    bool WaitForResult();
    void ReportBoardSize();
    void ReportTruncatedFiles();
    void PlainCompletion();
    int LayerCount() const;
    int SignalLayerCount() const;
    void QueueUsage(int operationId, qint64 firstValue) const;

    ZrConvertResult m_result;
    std::atomic<int> m_done{0};
};
