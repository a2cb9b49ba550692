/*
 * Keeps the list of recently opened jobs, newest first, and a record of each reported job by its
 * id. The two update slots put the job in front, announce and save the list, then store the
 * record. OpenRecentFile sends an entry's URLs out for opening, or removes the entry when its path
 * is gone. LoadHistory fills the list from the history file in the data folder, and ListChanged
 * writes it back after changes.
 */
#include "deskshell/shell/ZrRecentlyFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QSaveFile>

#include <algorithm>

#include "deskshell/shell/ZrApp.h"
#include "deskshell/shell/ZrHistoryFile.h"
#include "deskshell/shell/ZrLog.h"
#include "deskshell/shell/ZrMessageBox.h"

namespace {

constexpr int kMaxEntries = 10;
// The operation type of a job opened directly from its files.
constexpr uint kOpenedFromFiles = 6;

// Two URL lists with the same URLs, the order aside.
bool SameUrls(QList<QUrl> a, QList<QUrl> b)
{
    if (a.size() != b.size()) return false;
    // Sorting works on copies, so the callers' lists keep their order. Repeated URLs count: a, a,
    // b differs from a, b, b.
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    return a == b;
}

bool IsArchiveName(const QFileInfo& file)
{
    // The suffix is what follows the last dot: "job.TGZ" is an archive, "job.tar.gz" is not.
    return file.suffix().compare(QLatin1String("tgz"), Qt::CaseInsensitive) == 0;
}

}  // namespace

ZrRecentlyFile::ZrRecentlyFile(QObject* parent) : QObject(parent) {}

ZrRecentlyFile* ZrRecentlyFile::GetInstance()
{
    // The application object becomes the parent, so it has to exist before the first call.
    static ZrRecentlyFile* instance = new ZrRecentlyFile(QCoreApplication::instance());
    return instance;
}

QString ZrRecentlyFile::HistoryFilePath()
{
    const QString folder = ZrApp::GetInstance()->GetDataPath();
    // Without a data folder the path is empty; LoadHistory then yields an empty list and
    // SaveHistory logs a warning.
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/history");
}

void ZrRecentlyFile::LoadHistory()
{
    m_entries.clear();
    QFile file(HistoryFilePath());
    if (!HistoryFilePath().isEmpty() && file.open(QIODevice::ReadOnly)) {
        // Entries whose path has vanished are left out of the list in memory; the history file
        // keeps them until the next save.
        for (const ZrRecentEntry& entry : zrhistory::Decode(file.readAll()))
            if (QFile::exists(entry.path)) m_entries.append(entry);
    }
    Q_EMIT UpdateFileList(EntryPaths());
}

void ZrRecentlyFile::SaveHistory()
{
    const QString path = HistoryFilePath();
    const QByteArray bytes = zrhistory::Encode(m_entries);
    // QSaveFile replaces the old file only on commit, so a failed write leaves the previous list
    // intact.
    QSaveFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        ZrLogWarn(QStringLiteral("cannot write the recent-file list %1").arg(path));
}

QStringList ZrRecentlyFile::EntryPaths() const
{
    QStringList paths;
    for (const ZrRecentEntry& entry : m_entries) paths.append(entry.path);
    return paths;
}

void ZrRecentlyFile::ListChanged()
{
    Q_EMIT UpdateFileList(EntryPaths());
    SaveHistory();
}

bool ZrRecentlyFile::PutInFront(const QString& path, const QList<QUrl>& urls)
{
    for (int i = 0; i < m_entries.size(); ++i) {
        // Path and URLs must both match, so one folder opened with two different sets of files has
        // two entries.
        if (m_entries[i].path == path && SameUrls(m_entries[i].urls, urls)) {
            // With A, B, C in the list, reopening C gives C, A, B and returns false, as nothing
            // was added.
            m_entries.move(i, 0);
            return false;
        }
    }
    // An eleventh entry pushes out the last one, which was used longest ago.
    m_entries.prepend(ZrRecentEntry{path, urls});
    while (m_entries.size() > kMaxEntries) m_entries.removeLast();
    return true;
}

void ZrRecentlyFile::OnUpdateFileList(uint id, QList<QUrl> filelists)
{
    if (filelists.isEmpty()) return;
    // A .tgz archive is listed by its own path, a set of files by their folder.
    QString entryPath = filelists.first().toLocalFile();
    m_currentFilePath = entryPath;
    // The first URL that is an existing file decides: /jobs/a/top.gbr is listed as /jobs/a,
    // /jobs/b.tgz as itself. If none exists, the first URL's local path stands.
    for (const QUrl& url : filelists) {
        const QFileInfo file(url.toLocalFile());
        if (!file.isFile()) continue;
        if (IsArchiveName(file)) {
            entryPath = url.toLocalFile();
            m_currentFilePath = file.absoluteFilePath();
        } else {
            entryPath = file.absolutePath();
            m_currentFilePath = entryPath;
        }
        break;
    }
    const bool added = PutInFront(entryPath, filelists);
    ListChanged();
    m_converted = false;

    ZrJobFileInfo record;
    record.path = added ? entryPath : m_currentFilePath;
    // A reopened job's record carries no URLs; they remain in its list entry.
    if (added) record.urls = filelists;
    record.folder = m_currentFilePath;
    record.optType = kOpenedFromFiles;
    // A second report with the same id replaces the earlier record, including its setInfo.
    m_fileRecords.insert(id, record);
}

void ZrRecentlyFile::OnUpdatePCBFileList(uint id, QString name, QList<QUrl> filelists, QStringList urls, uint opttype)
{
    if (filelists.isEmpty()) return;
    // The name serves as the entry's path, so LoadHistory keeps this entry only if the name is an
    // existing path.
    const bool added = PutInFront(name, filelists);
    m_currentFilePath = QFileInfo(filelists.first().toLocalFile()).absolutePath();
    ListChanged();
    m_converted = true;
    m_convertedPaths = urls;

    ZrJobFileInfo record;
    record.path = name;
    if (added) record.urls = filelists;
    record.folder = m_currentFilePath;
    record.converted = true;
    record.convertedPaths = urls;
    record.optType = opttype;
    m_fileRecords.insert(id, record);
}

void ZrRecentlyFile::OpenRecentFile(const int& index)
{
    if (index < 0 || index >= m_entries.size()) return;
    if (QFile::exists(m_entries[index].path)) {
        // The order is not changed here; the entry moves to the front when the opened job is
        // reported to an update slot.
        Q_EMIT OpenFileList(m_entries[index].urls);
        return;
    }
    // A copy, because a reference into the list could dangle once the list changes.
    const ZrRecentEntry vanished = m_entries[index];
    {
        ZrMessageBox box;
        box.setText(tr("The file does not exist !"));
        box.addButton(QMessageBox::Ok);
        box.exec();
    }
    // The box ran an event loop, in which a loading job may have reordered
    // the list: the entry is found again rather than taken by its index.
    for (int i = 0; i < m_entries.size(); ++i) {
        // If the entry has already left the list, nothing is removed.
        if (m_entries[i].path == vanished.path && m_entries[i].urls == vanished.urls) {
            m_entries.removeAt(i);
            break;
        }
    }
    ListChanged();
}

QString ZrRecentlyFile::GetLatestFilePath() const
{
    return m_entries.isEmpty() ? QString() : m_entries.first().path;
}

ZrJobFileInfo ZrRecentlyFile::GetJobFileInfo(uint id) const
{
    auto it = m_fileRecords.constFind(id);
    // Looking the id up with constFind avoids adding an empty record for an unknown id; the caller
    // tells that case by `valid` being false.
    if (it != m_fileRecords.constEnd()) return it.value();
    ZrJobFileInfo missing;
    missing.valid = false;
    return missing;
}

bool ZrRecentlyFile::SetJobSetInfo(uint id, const QString& info)
{
    auto it = m_fileRecords.find(id);
    // Unlike StoreJobFileInfo, this creates no record: an unknown id returns false and the text is
    // dropped.
    if (it == m_fileRecords.end()) return false;
    it->setInfo = info;
    return true;
}

void ZrRecentlyFile::StoreJobFileInfo(uint id, const ZrJobFileInfo& info)
{
    m_fileRecords.insert(id, info);
}
