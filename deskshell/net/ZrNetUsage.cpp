// The facade's usage records: stamped, kept in order and uploaded in
// batches to the service's statistics address.
#include <algorithm>

#include "deskshell/net/NetFacadeSettings.h"
#include "deskshell/net/ZrNetConnect.h"
#include "deskshell/net/zrDataTransManagement.h"
#include "deskshell/shell/ZrLog.h"

namespace {

// The record that brings the waiting list to 50 sets off the upload.
constexpr int kBatchLimit = 50;
constexpr int kUsageTimeId = 1;
// A record with one of these ids is uploaded at once and takes the records already waiting with
// it.
const int kImmediateIds[] = {2, 3, 4, 5, 6, 7, 33, 34, 35, 44, 45, 46, 47, 48, 49, 50, 53, 54, 55};

bool IsImmediate(int id) {
    return std::find(std::begin(kImmediateIds), std::end(kImmediateIds), id) != std::end(kImmediateIds);
}

}  // namespace

// The fixed "+0000" holds because the time is converted to UTC first: 10:00:00 in a +0800 zone is
// written as "02:00:00 +0000".
QString ZrNetConnect::RecordTime(const QDateTime& time) {
    return time.toUTC().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss ")) + QStringLiteral("+0000");
}

// The hook sees the record before the login check and without a time stamp, so it also gets
// records that are then dropped.
void ZrNetConnect::AddOperationRecord(const ZrOperationInfo& record) {
    if (m_recordHook) m_recordHook(record);
    if (GetLoginState() != 1) return;  // nobody logged in: dropped
    ZrOperationInfo stamped = record;
    stamped.time = RecordTime(QDateTime::currentDateTime());
    bool upload = IsImmediate(record.operationId);
    {
        QMutexLocker lock(&m_recordsMutex);
        m_records.append(stamped);
        // Read under the lock, so the size includes the record just added: 49 waiting plus this
        // one reach the limit.
        upload = upload || m_records.size() >= kBatchLimit;
    }
    // Called after the lock's scope has ended, because UploadOperationRecords takes the same
    // mutex.
    if (upload) UploadOperationRecords();
}

void ZrNetConnect::RecordUsageTime() {
    ZrOperationInfo record(kUsageTimeId);
    // Without a start time the record keeps the default usageSeconds of ZrOperationInfo.
    if (m_startTime.isValid()) record.usageSeconds = m_startTime.secsTo(QDateTime::currentDateTime());
    AddOperationRecord(record);
}

void ZrNetConnect::SetStartTime() {
    m_startTime = QDateTime::currentDateTime();
}

int ZrNetConnect::PendingRecordCount() const {
    QMutexLocker lock(&m_recordsMutex);
    return m_records.size();
}

OperationRecorde ZrNetConnect::RecordeOf(const ZrOperationInfo& record) const {
    OperationRecorde r;
    r.ip = m_ip;
    r.mac = m_mac;
    r.operationtype = QString::number(record.operationId);
    // An id without a name takes the text stored under "10000", or an empty one when that is
    // missing too.
    r.desc = m_operationNames.value(r.operationtype, m_operationNames.value(QStringLiteral("10000")));
    // 120 seconds of use add "[120]" to the description.
    if (record.operationId == kUsageTimeId) r.desc += QStringLiteral("[%1]").arg(record.usageSeconds);
    r.layercnt = QString::number(record.layerCount);
    r.firstlogin = static_cast<int>(record.firstLogin);
    r.boardthick = static_cast<int>(record.boardThickness);
    r.impecalculation = static_cast<int>(record.impedanceCalculations);
    r.impeexport = static_cast<int>(record.impedanceExport);
    r.bommd5 = record.bomMd5;
    r.creattime = record.time;
    return r;
}

void ZrNetConnect::UploadOperationRecords() {
    // The list is taken out under the lock and posted without it, so that
    // the other thread keeps adding records while the post blocks.
    QVector<ZrOperationInfo> batch;
    QString user;
    {
        QMutexLocker lock(&m_recordsMutex);
        batch.swap(m_records);
        // Copied under the same lock as the batch, so one name goes on all of its records.
        user = m_userDisplayName;
    }
    // Another thread may have taken the records between the caller's check and the swap.
    if (batch.isEmpty()) return;
    QVector<OperationRecorde> records;
    records.reserve(batch.size());
    for (const ZrOperationInfo& record : batch) {
        records.append(RecordeOf(record));
        records.back().unionuser = user;
    }
    int encrypt = 1;
    const int result =
        zrDataTransManagement::GetInstance()->UploadOperationdata(records, net_facade_settings::OperationUrl(), encrypt);
    // The batch has left m_records by now; a failed post is logged and its records are not queued
    // again.
    if (result != 0) ZrLogInfo(QStringLiteral("UploadOperationdata: %1").arg(result));
}
