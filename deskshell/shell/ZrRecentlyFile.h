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
    QList<QUrl> urls;            // the opened file URLs
    QString folder;              // the job's folder at load time
    bool converted = false;      // converted from a native design file
    QStringList convertedPaths;  // Gerber folder, BOM path, pick-and-place path
    bool valid = true;           // true in every stored record
    uint optType = 0;
    QString setInfo;             // panel (set) information
};

// The application's recent-files object: per loaded job, its file record.
class ZrRecentlyFile : public QObject {
    Q_OBJECT

public:
    // Created on first use as a child of the application object.
    static ZrRecentlyFile* GetInstance();

    // A copy of the record of `id`; for an id without a record a default
    // record with `valid` false.
    ZrJobFileInfo GetJobFileInfo(uint id) const;
    // Replaces the record of `id` (the job loader reports its jobs here).
    void StoreJobFileInfo(uint id, const ZrJobFileInfo& info);

private:
    explicit ZrRecentlyFile(QObject* parent);

    QMap<uint, ZrJobFileInfo> fileRecords;
};
