#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

// The file record of one loaded job: where its files came from.
struct ZrJobFileInfo {
    QString path;                // the entry path the job was opened from
    QList<QUrl> urls;            // the opened file URLs (empty for a reopened entry)
    QString folder;              // the job's folder at load time
    bool converted = false;      // converted from a native design file
    QStringList convertedPaths;  // Gerber folder, BOM path, pick-and-place path
    bool valid = true;           // true in every stored record
    uint optType = 0;            // 6 for files opened directly
    QString setInfo;             // panel (set) information
};

// One design of the recent-file list: the folder of a Gerber set, the path
// of a .tgz archive or of a converted design file, and the files opened.
struct ZrRecentEntry {
    QString path;
    QList<QUrl> urls;
};

// The application's recently opened designs, kept in the per-user file
// "history" (most recent first, at most 10), and per loaded job its file
// record. Main thread only; the loading thread reports through the slots by
// queued connections.
class ZrRecentlyFile : public QObject {
    Q_OBJECT

public:
    // Created on first use as a child of the application object.
    static ZrRecentlyFile* GetInstance();

    // Replaces the entries with those of "history" whose paths still exist
    // (the file is not rewritten) and emits UpdateFileList.
    void LoadHistory();
    // Writes the entries to "history"; a failure leaves the old file.
    void SaveHistory();
    // Reopens entry `index`: OpenFileList when its path exists, otherwise a
    // message, and the entry leaves the list.
    void OpenRecentFile(const int& index);

    // Path of the most recent entry, "" when there is none.
    QString GetLatestFilePath() const;
    QString GetCurrentFilePath() const { return m_currentFilePath; }
    void SetCurrentFilePath(const QString& path) { m_currentFilePath = path; }
    // True when the job loaded last came from a design-file conversion.
    bool IsPCBFile() const { return m_converted; }
    // The converted Gerber folder and BOM path of the last conversion, ""
    // when there are fewer.
    QString GetFirstPCBPath() const { return m_convertedPaths.value(0); }
    QString GetSecondPCBPath() const { return m_convertedPaths.value(1); }

    // A copy of the record of `id`; for an id without a record a default
    // record with `valid` false.
    ZrJobFileInfo GetJobFileInfo(uint id) const;
    // Stores the panel information of the record of `id`; false, and
    // nothing stored, when there is no record.
    bool SetJobSetInfo(uint id, const QString& info);
    // Replaces the record of `id`.
    void StoreJobFileInfo(uint id, const ZrJobFileInfo& info);

    // The file the entries are kept in: "history" of the data folder, ""
    // while the data folder is not known.
    static QString HistoryFilePath();

public Q_SLOTS:
    // Job `id` was opened from `filelists`; an empty list changes nothing.
    void OnUpdateFileList(uint id, QList<QUrl> filelists);
    // Job `id` was converted from the design file `name` opened as
    // `filelists`; `urls` holds the converted Gerber folder, BOM path and
    // pick-and-place path.
    void OnUpdatePCBFileList(uint id, QString name, QList<QUrl> filelists, QStringList urls, uint opttype);

Q_SIGNALS:
    // The entry paths in order, after every change.
    void UpdateFileList(QStringList filelists);
    // The files of an entry to reopen.
    void OpenFileList(QList<QUrl> filelists);

private:
    explicit ZrRecentlyFile(QObject* parent);

    // Moves the entry (path, urls) to the front, or puts a new one there and
    // drops the oldest beyond the limit. True when the entry is new.
    bool PutInFront(const QString& path, const QList<QUrl>& urls);
    QStringList EntryPaths() const;
    // Announces the changed list and saves it.
    void ListChanged();

    QList<ZrRecentEntry> m_entries;
    QString m_currentFilePath;
    bool m_converted = false;
    QStringList m_convertedPaths;
    QMap<uint, ZrJobFileInfo> m_fileRecords;
};
