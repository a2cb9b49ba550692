// The facade's component package database: the download of a newer
// database the login names, its check and installation, and the load of the
// installed one.
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <QCoreApplication>

#include <atomic>
#include <cstdio>

#include "deskshell/net/QHttpDownLoad.h"
#include "deskshell/net/ZrNetConnect.h"
#include "deskshell/net/zrPackageLoad.h"
#include "deskshell/shell/ZrLog.h"

namespace {

constexpr int kDeferredLoadMs = 100;
// How long quitting waits for a package download that is still running.
constexpr unsigned long kQuitWaitMs = 3000;

// A name beside the destination that no other copy uses.
QString UniquePartialName(const QString& destination) {
    static std::atomic<unsigned> counter{0};
    return QStringLiteral("%1.part-%2-%3")
        .arg(destination)
        .arg(QCoreApplication::applicationPid())
        .arg(counter.fetch_add(1));
}

}  // namespace

QString ZrNetConnect::InstalledPackagePath() const {
    return m_dataPath + QStringLiteral("/dfmbominfo.db");
}

QString ZrNetConnect::ServiceFolder() const {
    const QString folder = m_dataPath + QStringLiteral("/service");
    if (!QDir(folder).exists()) QDir().mkpath(folder);
    return folder;
}

// "<seconds since 1970>_<n><suffix>" in the service folder: two downloads
// started within one second never share a file.
QString ZrNetConnect::UniqueServiceFile(const QString& suffix) const {
    static std::atomic<unsigned> counter{0};
    const QString folder = ServiceFolder();
    const QString seconds = QString::number(QDateTime::currentSecsSinceEpoch());
    for (;;) {
        const QString path = QStringLiteral("%1/%2_%3%4").arg(folder, seconds).arg(counter.fetch_add(1)).arg(suffix);
        if (!QFileInfo::exists(path)) return path;
    }
}

void ZrNetConnect::UpdatePackageFile() {
    ZrLogInfo(QStringLiteral("UpdatePackageFile()"));
    if (m_dbUrl.isEmpty()) {
        QTimer::singleShot(kDeferredLoadMs, this, &ZrNetConnect::loadPackage);
        return;
    }
    auto* thread = new QSimpleFileDownThread();
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    // A download still running when the program quits would outlive the
    // event loop that deletes it: quitting waits for it a moment and frees
    // it (a thread still running then is left to end with the process).
    connect(qApp, &QCoreApplication::aboutToQuit, thread, [thread] {
        if (thread->wait(kQuitWaitMs)) delete thread;
    });
    const QString candidate = UniqueServiceFile(QStringLiteral(".db"));
    // A failed download reports no path but may have left part of the file.
    connect(thread, &QSimpleFileDownThread::fileDownFinish, this, [this, candidate](const QString& path) {
        packageFileDownFinish(path);
        if (path.isEmpty()) QFile::remove(candidate);
    });
    ZrLogInfo(m_dbUrl + QLatin1Char(' '));
    thread->SetParam(m_dbUrl, candidate);
    thread->start(QThread::InheritPriority);
}

void ZrNetConnect::loadPackage() {
    zrPackageLoad loader;
    loader.Load(InstalledPackagePath());
}

void ZrNetConnect::packageFileDownFinish(QString path) {
    ZrLogInfo(path);
    // A failed download keeps the installed database, which may be newer
    // than the program folder's.
    zrPackageLoad loader;
    if (!path.isEmpty() && loader.Load(path)) {
        ZrLogInfo(InstalledPackagePath());
        CopyFileToPath(path, InstalledPackagePath(), true);
    } else {
        loadPackage();
    }
    if (!path.isEmpty()) QFile::remove(path);
}

bool ZrNetConnect::CopyFileToPath(const QString& source, const QString& destination, bool replace) {
    if (!QFileInfo::exists(source)) return false;
    const QFileInfo target(destination);
    if (!target.dir().exists()) QDir().mkpath(target.absolutePath());
    if (target.exists() && !replace) return false;
    // Copied beside the destination first and renamed over it, so that a
    // failed copy leaves the destination as it was.
    const QString partial = UniquePartialName(destination);
    if (!QFile::copy(source, partial)) {
        QFile::remove(partial);
        return false;
    }
    if (std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(destination).constData()) != 0) {
        QFile::remove(partial);
        return false;
    }
    return true;
}
