/*
 * Turns the program's usage records into one JSON document and posts it. UploadUsageRecords drives
 * the path: FromOperationRecordes converts the texts to UTF-8, ListToJson builds the document in
 * the chosen form, and the result is enciphered on request before it goes to the HTTP client. The
 * form passed in must suit the receiver, since it decides which keys are written.
 */
#include "deskshell/net/ServiceUsage.h"

#include "deskshell/net/ServiceCipher.h"
#include "deskshell/net/ServiceJson.h"
#include "deskshell/net/ServiceText.h"
#include "deskshell/net/zrHttpUploadManage.h"

// The list is not cleared first, so records already in it stay in front of the new ones.
void ServiceUsageRecord::FromOperationRecordes(const QVector<OperationRecorde>& records,
                                               std::vector<ServiceUsageRecord>& list) {
    for (const OperationRecorde& record : records) {
        ServiceUsageRecord wire;
        wire.unionuser = QStringToAnsi(record.unionuser);
        wire.ip = QStringToAnsi(record.ip);
        wire.operationtype = QStringToAnsi(record.operationtype);
        wire.desc = QStringToAnsi(record.desc);
        wire.layercnt = QStringToAnsi(record.layercnt);
        wire.firstlogin = record.firstlogin;
        wire.boardthick = record.boardthick;
        wire.impecalculation = record.impecalculation;
        wire.impeexport = record.impeexport;
        wire.bommd5 = QStringToAnsi(record.bommd5);
        wire.mac = QStringToAnsi(record.mac);
        wire.creattime = QStringToAnsi(record.creattime);
        list.push_back(wire);
    }
}

std::string ServiceUsageRecord::ListToJson(const std::vector<ServiceUsageRecord>& list, UsageRecordForm form) {
    Json::Value records;  // null while the list is empty
    for (const ServiceUsageRecord& wire : list) {
        Json::Value object(Json::objectValue);
        SetTextMember(object, "unionuser", wire.unionuser);
        SetTextMember(object, "ip", wire.ip);
        SetTextMember(object, "operationtype", wire.operationtype);
        SetTextMember(object, "desc", wire.desc);
        SetTextMember(object, "layercnt", wire.layercnt);
        SetTextMember(object, "mac", wire.mac);
        if (form == UsageRecordForm::Full) SetTextMember(object, "bommd5", wire.bommd5);
        SetTextMember(object, "creattime", wire.creattime);
        // Integers are written even when they are 0, unlike empty texts.
        object["firstlogin"] = wire.firstlogin;
        if (form == UsageRecordForm::Full) {
            object["boardthick"] = wire.boardthick;
            object["impecalculation"] = wire.impecalculation;
            object["impeexport"] = wire.impeexport;
        }
        // The first append turns the null value into an array.
        records.append(object);
    }
    Json::Value document(Json::objectValue);
    document["optrecord"] = records;
    return ServiceJsonWrite(document);
}

// Base64 text has no quotes or backslashes, so it can be placed between the quotes of "log"
// without escaping. An empty batch is not held back: it is posted with "optrecord" null.
int UploadUsageRecords(const QVector<OperationRecorde>& records, const QString& url, int encrypt,
                       UsageRecordForm form) {
    std::vector<ServiceUsageRecord> list;
    ServiceUsageRecord::FromOperationRecordes(records, list);
    std::string document = ServiceUsageRecord::ListToJson(list, form);
    // Enciphered, the document travels as the Base64 text of one member.
    if (encrypt == 1) document = "{\"log\":\"" + AesCbcEncryptBase64(document) + "\"}";
    zrHttpUploadManage http;
    return http.PostJson(document, url.toStdString());
}
