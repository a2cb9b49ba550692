#pragma once

#include <QMap>
#include <QMutex>
#include <QSet>
#include <QString>

#include <functional>

// The report of a fully checked BOM to the service: the file is uploaded to
// the file server once per content (its MD5), then a signed BOM information
// record is posted, once more when the service refuses it. Qt Core only;
// the window supplies the services and runs it on a worker thread.

// The window's record of the file contents the service accepted, shared
// with the upload workers so that a worker outliving its window still finds
// it. A content is reserved while a worker reports it, so that two checks
// whose uploads overlap report it once.
class BomUploadLedger {
public:
    bool isUploaded(const QString& md5) const;
    // Stores md5 with the current time when it is not empty and not yet
    // held; ends a reservation of it.
    void markUploaded(const QString& md5);
    // Reserves md5 for one worker: false when it is empty, uploaded or
    // reserved by another worker.
    bool reserve(const QString& md5);
    // Ends a reservation without marking (the report failed).
    void release(const QString& md5);

private:
    mutable QMutex uploadGuard;
    QMap<QString, quint32> uploadTimes;  // MD5 -> upload time, seconds since 1970
    QSet<QString> inProgress;
};

// What one upload needs, copied on the window's thread.
struct BomUploadJob {
    QString filePath;
    int componentCnt = 0;
    int errorCnt = 0;
    QString userId;  // the logged-in user's id
    QString signKey;
    QString url;  // the service's API host + "/bominfo"
};

// The outside services the upload uses; the window's defaults go through
// the network facade.
struct BomUploadServices {
    std::function<QString(const QString& path)> fileMd5;
    // 0 with the file's address on the file server.
    std::function<int(const QString& path, QString& address)> uploadFile;
    // 0 with the reply text.
    std::function<int(const QString& body, const QString& url, QString& reply)> post;
};
BomUploadServices NetworkUploadServices();

enum class BomUploadOutcome {
    NoFile,        // empty path or unreadable file
    AlreadyDone,   // the content was reported or is being reported
    BadUser,       // the user id is no decimal integer: nothing is sent
    UploadFailed,  // the file server refused the file
    Refused,       // two posts without status "0"
    Reported,      // the service accepted the record; the content is marked
};

// The "status" of a reply as text: empty when it is missing, not a text or
// the reply is no JSON object.
QString BomInfoReplyStatus(const QString& reply);

BomUploadOutcome RunBomInfoUpload(const BomUploadJob& job, BomUploadLedger& ledger,
                                  const BomUploadServices& services);
