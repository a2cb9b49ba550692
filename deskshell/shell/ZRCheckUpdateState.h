#pragma once

#include <atomic>

#include <QObject>
#include <QString>
#include <QThread>
#include <QVector>

class QWidget;

// One file of an update list: its version, its path in the installation and
// its digest.
struct ZrUpdateEntry {
    QString ver;
    QString path;
    QString md5;
};

// The update check: downloads the update server's copy of the update list
// "updata.xml" and compares it with the list beside the program. The server
// is a setting ("update_url" and "update_channel" of the [service] group of
// the service client's settings file); without one there is no update.
class ZRCheckUpdateState : public QObject {
    Q_OBJECT
public:
    explicit ZRCheckUpdateState(QObject* parent = nullptr);
    ~ZRCheckUpdateState() override;

    // True when the server's list has an entry whose path and version pair
    // the local list lacks. Every failure (no server, two failed downloads,
    // an unreadable server list) is false. Blocks until the downloads end,
    // keeping the thread's events flowing.
    bool CheckUpdate();

    // The folder of the local list; the program's folder unless set.
    void SetProgramDir(const QString& folder) { m_programDir = folder; }
    // The private download folder: "tmpUpdata/<channel>" in the user's cache
    // folder, each level of mode 0700 (the system temporary folder is shared
    // with every local user).
    static QString DownloadFolder(const QString& channel);

    // The entries of an update list file; false when it cannot be opened, is
    // no XML or has no "files" element. Entries with an empty "ver" or
    // "path" are skipped.
    static bool ReadList(const QString& path, QVector<ZrUpdateEntry>& entries);
    // The entries of `server` whose path and version pair `local` lacks.
    static QVector<ZrUpdateEntry> NeededEntries(const QVector<ZrUpdateEntry>& local,
                                                const QVector<ZrUpdateEntry>& server);

private:
    QString m_programDir;
};

// Starts `program` with `parameters` as its one argument (none when empty;
// never through a shell) and returns at once. When the program's folder is
// not writable by the user and pkexec is installed, the program is started
// through pkexec so that it may replace its files. True when it started.
bool RunProgramAsAdmin(const QString& program, const QString& parameters);

// Starts the updater "Update" of `programDir` with `parameters` (as
// RunProgramAsAdmin takes them); when it does not start, tells the user in a
// message box (child of `parent`) and returns false, so that the caller
// keeps running instead of quitting.
bool StartUpdater(const QString& programDir, QWidget* parent, const QString& parameters = QString());

// Sleeps the calling thread `ms` milliseconds.
void SleepMs(int ms);

// A thread for a background update check; its owner stops it with SetStop
// and WaitFinished before deleting it. Its run body does nothing.
class ZRCheckUpdateThread : public QThread {
    Q_OBJECT
public:
    explicit ZRCheckUpdateThread(QObject* parent = nullptr) : QThread(parent) {}

    void SetStop(bool stop) { m_stop = stop; }
    // Returns once the thread is not running (finished or never started),
    // looking every 100 ms.
    void WaitFinished();

Q_SIGNALS:
    void sendUpdateMsg(int flag);

protected:
    void run() override {}

private:
    std::atomic<bool> m_stop{false};
};
