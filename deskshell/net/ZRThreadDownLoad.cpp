/*
 * Works through a keyed queue of conversion results on its own thread and turns the archive URLs
 * in each into unpacked local folders. AddResult and SetStop wake run through m_changed; run
 * copies the first entry in key order, lets ProcessDownResult fetch its kinds through
 * DownHttpFile, and removes the entry once the result has been emitted. m_mutex guards the queue
 * and the key but is not held during a transfer, so other threads can queue results or set the key
 * meanwhile. The stop flag is atomic because the downloader is given it too, outside the lock.
 */
#include "deskshell/net/ZRThreadDownLoad.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QUrl>

#include "deskshell/net/QHttpDownLoad.h"
#include "deskshell/net/ResultQueue.h"
#include "deskshell/net/ServiceClientSettings.h"
#include "deskshell/net/ServiceText.h"
#include "deskshell/net/ZrZipUtil.h"
#include "platform/ThreadHandOver.h"

namespace {

// One result kind: its folder and archive prefix, its code and its URL.
struct ResultKind {
    const char* text;
    int ResultData::*code;
    QString ResultData::*url;
};

// The order counts: the first kind fetched from a result makes the folder name that the later ones
// share.
const ResultKind kResultKinds[] = {
    {"gerber", &ResultData::gerberresult, &ResultData::gerberurl},
    {"bom", &ResultData::bomresult, &ResultData::bomurl},
    {"coord", &ResultData::coordresult, &ResultData::coordurl},
};

constexpr int kFetchFailed = -10;

// The text before the last "." (the whole text without one).
QString Stem(const QString& fileName) {
    // Only the last dot counts: "job.tar.gz" gives "job.tar", and ".zip" gives an empty stem,
    // which MakeUniqueFolder replaces.
    const int dot = fileName.lastIndexOf('.');
    return dot < 0 ? fileName : fileName.left(dot);
}

// The text from the last "." on (the whole text without one).
QString Extension(const QString& fileName) {
    const int dot = fileName.lastIndexOf('.');
    return dot < 0 ? fileName : fileName.mid(dot);
}

}  // namespace

ZRThreadDownLoad::ZRThreadDownLoad(QObject* parent, const QString& key) : QThread(parent), m_key(key) {
    platform::ReleaseWhenFinished(this);
}

void ZRThreadDownLoad::AddResult(const QString& key, const ResultData& result) {
    std::lock_guard<std::mutex> lock(m_mutex);
    InsertWithUniqueKey(m_queue, key, result);
    m_changed.notify_all();
}

void ZRThreadDownLoad::SetStop() {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Set under the mutex although it is atomic: otherwise the flag and its notification could
    // fall between the check and the wait in WaitForFirst, and the thread would sleep on.
    m_stop.store(true);
    m_changed.notify_all();
}

void ZRThreadDownLoad::SetKey(const QString& key) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_key = key;
}

QString ZRThreadDownLoad::Key() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_key;
}

void ZRThreadDownLoad::WaitFinished() {
    WaitThreadFinished(*this);
}

bool ZRThreadDownLoad::WaitForFirst(QString& key, ResultData& result) {
    std::unique_lock<std::mutex> lock(m_mutex);
    // The stop is checked before the queue, so results still queued when it comes are not started.
    // The loop also covers wake-ups that bring no entry.
    while (!m_stop.load()) {
        if (CopyFirstEntry(m_queue, key, result)) return true;
        m_changed.wait(lock);
    }
    return false;
}

// The flag starts cleared at construction, so a stop requested before the
// loop began still ends it at once.
void ZRThreadDownLoad::run() {
    QString key;
    ResultData result;
    while (WaitForFirst(key, result)) {
        ProcessDownResult(result);
        std::lock_guard<std::mutex> lock(m_mutex);
        // Removed by key and not by position, since AddResult may have put an entry in front while
        // this one was processed.
        m_queue.remove(key);
    }
}

void ZRThreadDownLoad::ProcessDownResult(ResultData& result) {
    ServiceLog("processdownresult " + QStringToAnsi(result.md5));
    // Empty for the first kind, which has DownHttpFile choose a folder name; the later kinds reuse
    // it and so unpack side by side, as job/gerber and job/bom. The name is kept even when the
    // first download fails.
    QString name;
    for (const ResultKind& kind : kResultKinds) {
        QString& url = result.*kind.url;
        // A kind skipped here keeps the code and URL it came with.
        if (result.*kind.code != 0 || url.isEmpty()) continue;
        QString folder;
        if (DownHttpFile(url, QString(), folder, QString::fromLatin1(kind.text), name) == 0) {
            url = folder;
        } else {
            url.clear();
            result.*kind.code = kFetchFailed;
        }
    }
    platform::EmitAcross([&] { Q_EMIT processResult(result); });
    ServiceLog("processdownresult out " + QStringToAnsi(result.md5));
}

int ZRThreadDownLoad::DownHttpFile(const QString& url, const QString& folder, QString& resultFolder,
                                   const QString& kind, QString& name) {
    const QString fileName = ArchiveFileName(url);
    // Ends in a slash either way, because names are appended to it directly.
    QString base = folder.isEmpty() ? DownloadFolder() : folder + '/';
    if (folder.isEmpty()) QDir().mkpath(base);
    if (name.isEmpty()) MakeUniqueFolder(base, fileName, name);

    // For "job.zip", the kind "gerber" and the folder name "job_1" this is gerber_job_1.zip, next
    // to the folder job_1 and not inside it.
    const QString archive = base + kind + '_' + name + Extension(fileName);
    QHttpDownLoad downloader;
    // A stop (the client's exit) ends a transfer in progress at once.
    downloader.SetStopFlag(&m_stop);
    if (downloader.downLoadFile(url, archive) != 0) {
        ServiceLog("DownHttpFile down Error " + QStringToAnsi(url));
        return -1;
    }
    const QString target = kind.isEmpty() ? base + name : base + name + '/' + kind;
    QDir().mkpath(target);
    ZrZipUtil zip;
    std::string refusal;
    // The key is read at each unpack, so one given to SetKey meanwhile applies from the next
    // archive on.
    if (!zip.UnzipToFolder(archive.toStdWString(), target.toStdWString(), QStringToAnsi(Key()), ZrZipUtil::UnzipLimits(),
                           &refusal)) {
        ServiceLog("DownHttpFile Dec Error " + QStringToAnsi(target) + (refusal.empty() ? "" : ": " + refusal));
        resultFolder.clear();
        return -2;
    }
    resultFolder = target;
    // Reached only after a successful unpack; a failed one leaves the archive on disk.
    QFile::remove(archive);
    return 0;
}

void ZRThreadDownLoad::MakeUniqueFolder(const QString& base, const QString& fileName, QString& name) {
    QString stem = Stem(fileName);
    // With an empty stem the loop below would test the base folder itself and end up with names
    // like "_1".
    if (stem.isEmpty()) stem = QStringLiteral("result");
    name = stem;
    for (int suffix = 1; QDir(base + name).exists(); ++suffix) name = QStringLiteral("%1_%2").arg(stem).arg(suffix);
    QDir().mkpath(base + name);
}

QString ZRThreadDownLoad::ArchiveFileName(const QString& url) {
    QString name = QUrl(url).fileName(QUrl::FullyDecoded);
    static const QRegularExpression kSeparator(QStringLiteral("[/\\\\]"));
    // Decoding can bring in backslashes that QUrl does not treat as separators: "a%5Cb.zip"
    // becomes "a\b.zip" and is cut to "b.zip". Without a separator the index is -1 and the whole
    // name stays.
    name = name.mid(name.lastIndexOf(kSeparator) + 1);
    name.remove(QStringLiteral(".."));
    name.remove(QRegularExpression(QStringLiteral("[\\x00-\\x1f]")));
    // Taking ".." out of "..." leaves ".", which would name the folder itself, hence the second
    // test.
    if (name.isEmpty() || name == QStringLiteral(".")) name = QStringLiteral("result");
    return name;
}

QString ZRThreadDownLoad::DownloadFolder() {
    return QString::fromStdString(ServiceClientSettings::Instance().WorkingDir()) + QStringLiteral("/tmpDownDir/");
}
