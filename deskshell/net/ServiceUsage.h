#pragma once

#include <string>
#include <vector>

#include <QString>
#include <QVector>

#include "deskshell/net/ServiceRecords.h"

// Which keys a usage record carries: the user interface's twelve, or the
// eight of the install reporter (without "boardthick", "impecalculation",
// "impeexport" and "bommd5").
enum class UsageRecordForm { Full, EightFields };

// The wire form of one usage-statistics record in an upload batch.
struct ServiceUsageRecord {
    std::string unionuser;
    std::string ip;
    std::string operationtype;
    std::string desc;
    std::string layercnt;
    int firstlogin = 0;
    int boardthick = 0;
    int impecalculation = 0;
    int impeexport = 0;
    std::string bommd5;
    std::string mac;
    std::string creattime;

    // Appends the wire form of every record, in order.
    static void FromOperationRecordes(const QVector<OperationRecorde>& records, std::vector<ServiceUsageRecord>& list);
    // {"optrecord":[...]} with the non-empty texts and the four integers of
    // each record (in the eight-field form: only "firstlogin"); "optrecord"
    // is null for an empty list.
    static std::string ListToJson(const std::vector<ServiceUsageRecord>& list,
                                  UsageRecordForm form = UsageRecordForm::Full);
};

// Posts the records to the URL as JSON, enciphered into {"log": ...} when
// encrypt is exactly 1, waiting at most 2000 ms for the answer; returns the
// post's result (0 success).
int UploadUsageRecords(const QVector<OperationRecorde>& records, const QString& url, int encrypt,
                       UsageRecordForm form = UsageRecordForm::Full);
