/*
 * Carries out one update pass on a worker thread; run holds the order of steps and the other
 * methods do them. The installed list goes into m_oldList, the server's list is downloaded and
 * verified, and the comparison of the two gives the entries that are first downloaded and then
 * installed. An entry keeps its relative path under tempDir, which is how Install finds what
 * DownloadEntries stored. Addresses, folders and the retry count come from ZRUpdateConfig, so that
 * must be filled before the thread starts. m_stop is shared with other threads, and texts and
 * progress leave as signals.
 */
#include "programs/updater/ZRThreadDownLoad.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "deskshell/net/QHttpDownLoad.h"
#include "platform/Archive.h"
#include "programs/updater/UpdateSignature.h"
#include "programs/updater/UpdateSystem.h"
#include "programs/updater/ZRUpdateConfig.h"

namespace {

constexpr int kRestartDelayMs = 1000;

// The MD5 digest of the file's content as 32 hexadecimal digits, or empty.
QString FileMd5(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return QString();
    QCryptographicHash hash(QCryptographicHash::Md5);
    // addData reads the file through to its end without holding it in memory as a whole. A failed
    // read gives an empty digest, which matches no listed one, because DownloadEntries turns away
    // entries without an MD5.
    if (!hash.addData(&file)) return QString();
    return QString::fromLatin1(hash.result().toHex());
}

}  // namespace

ZRThreadDownLoad::ZRThreadDownLoad(QObject* parent) : QThread(parent) {}

bool ZRThreadDownLoad::ParseFileList(const QString& path, ZRUpdateList& list) {
    return update_list::Parse(path, list);
}

bool ZRThreadDownLoad::CompareFileList(const ZRUpdateList& oldList, const ZRUpdateList& newList,
                                       ZRUpdateList& needed) {
    return update_list::Compare(oldList, newList, needed);
}

void ZRThreadDownLoad::downLoadProgress(const QString& name, double percent) {
    Q_EMIT onDownLoadProgress(name, percent);
}

void ZRThreadDownLoad::Tip(const char* key) {
    // The key doubles as the text shown when no translation for it is installed.
    Q_EMIT setTip(QCoreApplication::translate("ZRThreadDownLoad", key));
}

bool ZRThreadDownLoad::DownloadFile(const QString& url, const QString& path) {
    QHttpDownLoad downloader;
    // The downloader gets the address of the flag, not its value, so a SetStopFlag from another
    // thread is visible during the transfer.
    downloader.SetStopFlag(&m_stop);
    // Progress as percent of a known total, negative while it is unknown.
    connect(&downloader, &QHttpDownLoad::downLoadBytes, this,
            [this](const QString& name, qint64 received, qint64 total) {
                // 6000 of 24000 bytes gives 25.0; a total of 0 or below gives -1.0 and avoids a
                // division by zero.
                const double percent = total > 0 ? static_cast<double>(received) * 100.0 / static_cast<double>(total)
                                                 : -1.0;
                // The lambda runs on the emitting thread, while this object belongs to the thread
                // that created it. The queued call moves the report there. The slot is looked up
                // by name, so renaming it or changing its parameter types breaks the call at run
                // time, not at compile time.
                QMetaObject::invokeMethod(this, "downLoadProgress", Qt::QueuedConnection, Q_ARG(QString, name),
                                          Q_ARG(double, percent));
            }, Qt::DirectConnection);
    QDir().mkpath(QFileInfo(path).absolutePath());
    return downloader.downLoadFile(url, path) == 0;
}

bool ZRThreadDownLoad::DownloadWithRetries(const QString& url, const QString& path, const QString& md5) {
    const ZRUpdateConfig& config = ZRUpdateConfig::GetInstance();
    for (int attempt = 0; attempt < config.retryCount && !m_stop.load(); ++attempt) {
        if (!DownloadFile(url, path)) continue;
        // A null md5, the default argument, skips the digest check; the list and its signature are
        // fetched that way. A mismatch uses up one attempt and the file is fetched again. Case is
        // ignored because toHex gives small letters while a list may use capitals.
        if (md5.isNull() || FileMd5(path).compare(md5, Qt::CaseInsensitive) == 0) return true;
    }
    return false;
}

bool ZRThreadDownLoad::UnzipFile(const QString& archive, const QString& folder) {
    const int result = platform::Extract(QFile::encodeName(archive).toStdString(),
                                         QFile::encodeName(folder).toStdString(), platform::kExtractDeadline, nullptr,
                                         platform::kFormatZip);
    return result == platform::kArchiveOk;
}

bool ZRThreadDownLoad::UnzipAndCopy(const QString& archive, const QString& targetFolder) {
    const QFileInfo info(archive);
    const QString name = info.fileName();
    const int dot = name.lastIndexOf('.');
    const QString unpackFolder = info.absolutePath() + "/" + (dot > 0 ? name.left(dot) : name);
    // Files left by an earlier run would otherwise be copied into the target along with the
    // archive's own.
    RemoveDirRecursive(unpackFolder);
    if (!QDir().mkpath(unpackFolder)) return false;
    if (!UnzipFile(archive, unpackFolder)) return false;
    return CopyFolder(unpackFolder, targetFolder);
}

bool ZRThreadDownLoad::CopyFolder(const QString& source, const QString& target) {
    // With an empty folder name the joined paths below would start at the file system's root.
    if (source.isEmpty() || target.isEmpty()) return false;
    for (const QString& name : ListFolderEntries(source)) {
        const QString from = source + "/" + name;
        const QString to = target + "/" + name;
        // Folders are merged: files that exist just in the target stay, and what was copied before
        // a failure is not taken back.
        const bool ok = QFileInfo(from).isDir() ? CopyFolder(from, to) : CopyFileOverwrite(from, to, true);
        if (!ok) return false;
    }
    return true;
}

// The server list and its signature; the list is usable only when the
// signature over its exact bytes verifies against the configured key.
bool ZRThreadDownLoad::DownloadServerList() {
    const ZRUpdateConfig& config = ZRUpdateConfig::GetInstance();
    // The download folder is ours alone, or nothing is downloaded.
    if (!QDir().mkpath(QFileInfo(config.tempRoot).path()) || !MakePrivateFolder(config.tempRoot, config.tempDir)) {
        return false;
    }
    Tip("downStartTip");
    // The server's updata.xml is stored as updata_new.xml, so its signature becomes
    // updata_new.xml.sig here, although the server calls it updata.xml.sig.
    const QString listPath = config.tempDir + config.newListName;
    const QString signaturePath = listPath + QStringLiteral(".sig");
    // A signature from an earlier run must not stand in for the one fetched below.
    QFile::remove(signaturePath);
    if (!DownloadWithRetries(config.baseUrl + config.listName, listPath)) return false;
    if (config.publicKeyPath.isEmpty() || !FileExists(config.publicKeyPath)) return false;
    if (!DownloadWithRetries(config.baseUrl + config.SignatureName(), signaturePath)) return false;
    return update_signature::VerifyFile(listPath, signaturePath, config.publicKeyPath);
}

void ZRThreadDownLoad::StopMainProgram() {
    const ZRUpdateConfig& config = ZRUpdateConfig::GetInstance();
    for (pid_t pid : FindProcessByPath(config.programDir + "/" + config.mainProgram)) {
        EnableDebugPrivilege();
        TerminateProcessById(pid);
    }
}

bool ZRThreadDownLoad::DownloadEntries(const ZRUpdateList& needed) {
    const ZRUpdateConfig& config = ZRUpdateConfig::GetInstance();
    Tip("downfile");
    bool all = true;
    for (const ZRUpdateEntry& entry : needed) {
        if (m_stop.load()) break;
        const QString path = update_list::SafeRelativePath(entry.path);
        // A path that would leave the folders counts as failed.
        if (path.isEmpty() || entry.md5.isEmpty() ||
            !DownloadWithRetries(config.baseUrl + path, config.tempDir + path, entry.md5)) {
            all = false;
        }
    }
    // Leaving the loop on a stop keeps all true, so the flag has to be checked again.
    return all && !m_stop.load();
}

bool ZRThreadDownLoad::Install(const ZRUpdateList& needed) {
    const ZRUpdateConfig& config = ZRUpdateConfig::GetInstance();
    // Type 1 counts when the entry is the sole one needed; among several it is installed like an
    // ordinary file.
    if (needed.size() == 1 && needed.first().type == 1) {
        // A downloaded installer replaces the whole update; it is started
        // (verified by its signed digest) and the main program is not.
        const QString installer = config.tempDir + update_list::SafeRelativePath(needed.first().path);
        QFile::setPermissions(installer, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                             QFileDevice::ReadGroup | QFileDevice::ExeGroup |
                                             QFileDevice::ReadOther | QFileDevice::ExeOther);
        RunProgram(installer, 0);
        return false;
    }
    Tip("updatestart");
    bool all = true;
    for (const ZRUpdateEntry& entry : needed) {
        const QString path = update_list::SafeRelativePath(entry.path);
        const QString downloaded = config.tempDir + path;
        // An archive's content goes to the root of the program folder, wherever the archive was
        // listed: a.txt inside lib/pack.zip becomes a.txt, not lib/a.txt.
        const bool ok = update_list::IsZipPath(path)
                            ? UnzipAndCopy(downloaded, config.programDir)
                            : CopyFileOverwrite(downloaded, config.programDir + "/" + path, true);
        all = all && ok;
    }
    // The list is copied last and after full success. If a file failed, the old list stays, so the
    // next run finds the same entries needed again.
    if (all) CopyFileOverwrite(config.tempDir + config.newListName, config.programDir + "/" + config.listName, true);
    return true;
}

void ZRThreadDownLoad::run() {
    m_stop.store(false);
    EnableDebugPrivilege();
    const ZRUpdateConfig& config = ZRUpdateConfig::GetInstance();
    // The result can be ignored: a missing or unusable list leaves m_oldList empty, and then the
    // whole server list counts as needed.
    ParseFileList(config.programDir + "/" + config.listName, m_oldList);
    Tip("checkStartTip");

    bool startMain = true;
    ZRUpdateList newList;
    ZRUpdateList needed;
    if (!config.baseUrl.isEmpty() && DownloadServerList()) {
        Tip("compareList");
        ParseFileList(config.tempDir + config.newListName, newList);
        ZRUpdateEntry older, installed;
        // This must come before the comparison, which treats a different version as a change and
        // would accept a lower one too.
        if (update_list::FindOlderEntry(m_oldList, newList, older, installed)) {
            // Nothing of an older list is installed; the tip says why.
            Q_EMIT setTip(QCoreApplication::translate("ZRThreadDownLoad", "olderList") +
                          QStringLiteral(" (%1: %2 < %3)").arg(older.path, older.ver, installed.ver));
        } else if (CompareFileList(m_oldList, newList, needed)) {
            StopMainProgram();
            if (DownloadEntries(needed)) startMain = Install(needed);
        }
    }
    if (startMain) {
        SleepWithEvents(kRestartDelayMs);
        RunProgram(config.programDir + "/" + config.mainProgram, 1);
    }
    if (m_quitWhenDone) {
        // run is on the worker thread, so quit is queued to the thread of the application object.
        QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
    }
}
