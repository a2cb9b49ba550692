/*
 * Uploads a BOM file and then reports its counts and address to a service, at most once per file
 * hash in a given ledger. RunBomInfoUpload reserves the hash in the ledger, calls the upload and
 * post functions it was given, and ends by marking the hash as uploaded or releasing it. The
 * ledger's methods lock one mutex, so runs on several threads can share it.
 */
#include "deskshell/bom/BomInfoUpload.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>

#include "deskshell/bom/BomInfoRequest.h"
#include "deskshell/net/ZrNetConnect.h"

namespace {

constexpr int kPostTimeoutMs = 2000;
constexpr int kPostAttempts = 2;

// Posts the record; true when the service answered status "0".
bool PostRecord(const BomUploadJob& job, int usernum, const QString& md5, const QString& address,
                const BomUploadServices& services)
{
    BomInfoRequest request;
    request.usernum = usernum;
    request.componentcount = job.componentCnt;
    request.errorcount = job.errorCnt;
    request.originalbom = address;
    request.md5 = md5;
    request.signKey = job.signKey;
    // Signed once before the loop, so a repeated attempt sends the same timestamp and signature.
    const QString envelope = request.signedJson();
    for (int attempt = 0; attempt < kPostAttempts; ++attempt) {
        QString reply;
        // Both must hold: the post itself returns 0 and the reply carries the status text "0".
        if (services.post(envelope, job.url, reply) == 0 && BomInfoReplyStatus(reply) == QLatin1String("0"))
            return true;
    }
    return false;
}

}  // namespace

bool BomUploadLedger::isUploaded(const QString& md5) const
{
    QMutexLocker lock(&uploadGuard);
    return uploadTimes.contains(md5);
}

void BomUploadLedger::markUploaded(const QString& md5)
{
    QMutexLocker lock(&uploadGuard);
    // Leaving inProgress and entering uploadTimes happen under one lock, so no other thread can
    // reserve the hash in between. The first upload time is kept.
    inProgress.remove(md5);
    if (!md5.isEmpty() && !uploadTimes.contains(md5))
        uploadTimes.insert(md5, static_cast<quint32>(QDateTime::currentSecsSinceEpoch()));
}

bool BomUploadLedger::reserve(const QString& md5)
{
    QMutexLocker lock(&uploadGuard);
    // Test and insert share one lock, so of two threads with the same hash only one gets true.
    // That caller must end with markUploaded or release, or the hash stays blocked.
    if (md5.isEmpty() || uploadTimes.contains(md5) || inProgress.contains(md5))
        return false;
    inProgress.insert(md5);
    return true;
}

void BomUploadLedger::release(const QString& md5)
{
    QMutexLocker lock(&uploadGuard);
    inProgress.remove(md5);
}

BomUploadServices NetworkUploadServices()
{
    BomUploadServices services;
    services.fileMd5 = [](const QString& path) { return ZrNetConnect::GetFileMd5(path); };
    services.uploadFile = [](const QString& path, QString& address) {
        QString spare;
        return ZrNetConnect::GetInstance()->UploadFileServer(path, address, spare, QStringLiteral("xls"));
    };
    services.post = [](const QString& body, const QString& url, QString& reply) {
        return ZrNetConnect::HttpPost(body, url, reply, kPostTimeoutMs);
    };
    return services;
}

QString BomInfoReplyStatus(const QString& reply)
{
    // A reply that is not valid JSON gives a null document and so "", which PostRecord counts as a
    // failed attempt.
    const QJsonDocument document = QJsonDocument::fromJson(reply.toUtf8());
    // toString gives "" for a member that is no text (a number 0 included).
    return document.isObject() ? document.object().value(QStringLiteral("status")).toString() : QString();
}

BomUploadOutcome RunBomInfoUpload(const BomUploadJob& job, BomUploadLedger& ledger,
                                  const BomUploadServices& services)
{
    if (job.filePath.isEmpty())
        return BomUploadOutcome::NoFile;
    const QString md5 = services.fileMd5(job.filePath);
    if (md5.isEmpty())
        return BomUploadOutcome::NoFile;
    // An early way out only; another run may still take the hash before reserve below, which makes
    // the binding decision.
    if (ledger.isUploaded(md5))
        return BomUploadOutcome::AlreadyDone;
    // A record filed under a user number the id does not hold would be
    // wrong: an id that is no decimal integer sends nothing at all.
    bool decimal = false;
    const int usernum = job.userId.toInt(&decimal, 10);
    // Returns before anything is reserved, so there is nothing to release. "12a" or an empty id
    // ends here.
    if (!decimal)
        return BomUploadOutcome::BadUser;
    // AlreadyDone therefore also covers a file that another run is still uploading.
    if (!ledger.reserve(md5))
        return BomUploadOutcome::AlreadyDone;
    QString address;
    if (services.uploadFile(job.filePath, address) != 0 || address.isEmpty()) {
        ledger.release(md5);
        return BomUploadOutcome::UploadFailed;
    }
    if (!PostRecord(job, usernum, md5, address, services)) {
        // Releasing lets a later run try again, and that run uploads the file anew because the
        // address is not kept.
        ledger.release(md5);
        return BomUploadOutcome::Refused;
    }
    ledger.markUploaded(md5);
    return BomUploadOutcome::Reported;
}
