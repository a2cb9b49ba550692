#pragma once

#include <string>
#include <vector>

#include <QVector>

#include "deskshell/net/ServiceRecords.h"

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
    // each record; "optrecord" is null for an empty list.
    static std::string ListToJson(const std::vector<ServiceUsageRecord>& list);
};
