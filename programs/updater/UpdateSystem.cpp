/*
 * Wraps the Linux calls the updater needs to find, stop and start programs and to install files.
 * Processes are found through /proc and stopped with signals, while programs are started through a
 * replaceable starter, the only state kept here, guarded by a mutex. The file helpers check what
 * is really at a path, links included, before they replace, remove or trust it. Failures come back
 * as false or an empty result, except from RunProgram, which reports nothing.
 */
#include "programs/updater/UpdateSystem.h"

#include <cerrno>
#include <csignal>
#include <mutex>
#include <string>

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

namespace {

std::mutex g_starterMutex;
ProgramStarter g_starter;

// The target of a /proc link, or empty.
QString ReadLinkText(const QString& link) {
    const QByteArray path = QFile::encodeName(link);
    std::string buffer(4096, '\0');
    const ssize_t length = readlink(path.constData(), &buffer[0], buffer.size());
    // readlink cuts a long target without saying so, so a result that fills all 4096 bytes is
    // treated as a failure.
    if (length <= 0 || static_cast<std::size_t>(length) >= buffer.size()) return QString();
    buffer.resize(static_cast<std::size_t>(length));
    return QFile::decodeName(QByteArray::fromStdString(buffer));
}

bool ProcessAlive(pid_t pid) {
    // A child of ours that has ended is reaped here, or it would stay a
    // zombie that kill(pid, 0) still finds.
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return false;
    // EPERM means that the process exists but may not be signalled by this user, so it counts as
    // alive.
    return kill(pid, 0) == 0 || errno == EPERM;
}

void SleepMs(int ms) {
    // nanosleep needs the nanoseconds below one billion: 1500 ms becomes 1 s and 500000000 ns.
    timespec pause{ms / 1000, (ms % 1000) * 1000000L};
    nanosleep(&pause, nullptr);
}

bool FolderWritable(const QString& folder) {
    return access(QFile::encodeName(folder).constData(), W_OK) == 0;
}

// Whether the content starts like a program the system runs.
bool LooksExecutable(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray head = file.read(4);
    return head.startsWith("\x7f" "ELF") || head.startsWith("#!");
}

}  // namespace

std::vector<pid_t> FindProcessByPath(const QString& path) {
    std::vector<pid_t> found;
    // The path is made absolute but its links are not resolved, while /proc gives the resolved
    // target; callers must pass the real path.
    const QString wanted = QFileInfo(path).absoluteFilePath();
    const QStringList entries = QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool number = false;
        const long pid = entry.toLong(&number);
        if (!number || pid <= 0) continue;
        if (ReadLinkText("/proc/" + entry + "/exe") == wanted) found.push_back(static_cast<pid_t>(pid));
    }
    return found;
}

bool TerminateProcessById(pid_t pid, int graceMs) {
    // kill() takes 0 or a negative number as a group of processes, so these must never reach it.
    if (pid <= 0) return false;
    if (kill(pid, SIGTERM) != 0) return errno == ESRCH;
    constexpr int kStepMs = 20;
    for (int waited = 0; waited < graceMs; waited += kStepMs) {
        if (!ProcessAlive(pid)) return true;
        SleepMs(kStepMs);
    }
    // The process may have ended during the last sleep, so it is checked once more before the
    // kill.
    if (!ProcessAlive(pid)) return true;
    kill(pid, SIGKILL);
    // SIGKILL does not take effect at once; the process gets up to a second to disappear before
    // the result is false.
    for (int waited = 0; waited < 1000; waited += kStepMs) {
        if (!ProcessAlive(pid)) return true;
        SleepMs(kStepMs);
    }
    return false;
}

bool EnableDebugPrivilege() {
    return true;
}

bool SpawnProgram(const QString& path, const QStringList& arguments, bool elevated) {
    std::vector<QByteArray> texts;
    if (elevated) texts.push_back(QByteArrayLiteral("/usr/bin/pkexec"));
    texts.push_back(QFile::encodeName(path));
    for (const QString& argument : arguments) texts.push_back(argument.toUtf8());
    std::vector<char*> argv;
    // argv holds raw pointers into texts, so texts is filled completely first and must stay
    // unchanged until the spawn.
    for (QByteArray& text : texts) argv.push_back(text.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    // Success means only that the process was started. It is not waited for, and its exit code is
    // not seen.
    return posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) == 0;
}

void SetProgramStarter(ProgramStarter starter) {
    std::lock_guard<std::mutex> lock(g_starterMutex);
    g_starter = std::move(starter);
}

void RunProgram(const QString& path, int mode, const QStringList& arguments) {
    // The starter is copied under the lock and called after its release, so a starter that itself
    // calls RunProgram or SetProgramStarter does not deadlock.
    ProgramStarter starter;
    {
        std::lock_guard<std::mutex> lock(g_starterMutex);
        starter = g_starter;
    }
    if (starter) {
        starter(path, mode, arguments);
        return;
    }
    const bool elevated = mode != 1 && !FolderWritable(QFileInfo(path).absolutePath());
    SpawnProgram(path, arguments, elevated);
}

void SleepWithEvents(int ms) {
    // Other events are handled during the wait, so slots can run before this returns and callers
    // must be ready for that.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool CopyFileOverwrite(const QString& source, const QString& target, bool overwrite) {
    const QFileInfo sourceInfo(source);
    if (!sourceInfo.exists() || !sourceInfo.isFile()) return false;
    const QFileInfo targetInfo(target);
    if (targetInfo.exists() && !overwrite) return false;
    if (!QDir().mkpath(targetInfo.absolutePath())) return false;

    struct stat old {};
    // lstat looks at the target itself, so a link there does not count as a file being replaced;
    // the rename then replaces the link and leaves what it points to alone.
    const bool replacing = lstat(QFile::encodeName(target).constData(), &old) == 0 && S_ISREG(old.st_mode);
    const mode_t mode = replacing ? (old.st_mode & 07777) : (LooksExecutable(source) ? 0755 : 0644);

    // The temporary name lies in the target's folder so that the rename stays on one file system.
    // One left by an interrupted run is removed first, because QFile::copy would refuse it.
    const QString temporary = targetInfo.absolutePath() + "/." + targetInfo.fileName() + ".updating";
    QFile::remove(temporary);
    if (!QFile::copy(source, temporary)) return false;
    const QByteArray temporaryName = QFile::encodeName(temporary);
    // The mode is set before the rename, so the target never appears with the wrong permissions.
    if (chmod(temporaryName.constData(), mode) != 0 ||
        rename(temporaryName.constData(), QFile::encodeName(target).constData()) != 0) {
        QFile::remove(temporary);
        return false;
    }
    return true;
}

QStringList ListFolderEntries(const QString& folder) {
    const QDir dir(folder);
    QStringList entries;
    for (const QFileInfo& info : dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::System,
                                                   QDir::Name)) {
        if (info.fileName().startsWith('.') || info.isSymLink()) continue;
        entries.append(info.fileName());
    }
    return entries;
}

namespace {

// Removes the folder with everything in it, hidden entries and links too (a
// link itself, never what it points to).
bool RemoveTree(const QString& folder) {
    const QDir dir(folder);
    for (const QFileInfo& entry :
         dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        // isDir() follows links, so without the second test a link to a folder would have the
        // contents of its target deleted.
        if (entry.isDir() && !entry.isSymLink()) {
            RemoveTree(entry.absoluteFilePath());
        } else {
            QFile::remove(entry.absoluteFilePath());
        }
    }
    const QFileInfo info(folder);
    // Single removals above are not checked; rmdir succeeds only on an empty folder, so anything
    // left behind shows up here.
    return info.dir().rmdir(info.fileName());
}

}  // namespace

bool RemoveDirRecursive(const QString& folder) {
    if (folder.isEmpty()) return false;
    const QFileInfo info(QFileInfo(folder).absoluteFilePath());
    if (!info.exists() && !info.isSymLink()) return true;
    if (info.isSymLink() || !info.isDir()) return false;
    if (!RemoveTree(info.absoluteFilePath())) return false;
    // Parents the removal left empty go as well.
    QDir parent = info.dir();
    // If /t/a/b/c is removed and a and b held nothing else, b and then a go too; the climb stops
    // at the first parent with another entry or one that cannot be removed.
    while (parent.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).isEmpty()) {
        const QString name = parent.dirName();
        if (!parent.cdUp() || !parent.rmdir(name)) break;
    }
    return true;
}

bool MakePrivateFolder(const QString& root, const QString& folder) {
    const QString top = QDir::cleanPath(root);
    QString path = QDir::cleanPath(folder);
    // Cleaning has already resolved any ".." parts, and the added "/" keeps "/t/ab" from passing
    // as a folder inside "/t/a".
    if (path != top && !path.startsWith(top + "/")) return false;
    QStringList chain;
    // The walk goes from the deepest folder up but prepends, so the root comes first: "/t/u",
    // "/t/u/x", "/t/u/x/y". Each folder is thus checked before anything is made inside it.
    for (; path.size() >= top.size(); path = QFileInfo(path).path()) {
        chain.prepend(path);
        if (path == top) break;
    }
    for (const QString& step : chain) {
        const QByteArray name = QFile::encodeName(step);
        // mkdir makes one level only, so the parent of the root must exist. An existing name is
        // accepted here and judged by the lstat below.
        if (mkdir(name.constData(), 0700) != 0 && errno != EEXIST) return false;
        struct stat info {};
        if (lstat(name.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid()) return false;
        if ((info.st_mode & 077) != 0 && chmod(name.constData(), 0700) != 0) return false;
    }
    return true;
}

bool FileExists(const QString& path) {
    return QFileInfo::exists(path);
}
