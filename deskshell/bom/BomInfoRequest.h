#pragma once

#include <QMap>
#include <QString>

// The BOM information record that the analysis window reports to the
// service after a full check, and its signed request: a compact JSON object
// with "version" "V1.1", the Base64 of the body, a timestamp and an
// upper-case MD5 signature over those three and the signing key. Qt Core
// only; one record belongs to the thread that builds and sends it.
struct BomInfoRequest {
    int usernum = 0;
    int componentcount = 0;
    int errorcount = 0;
    QString originalbom;  // the uploaded file's address; left out when empty
    QString md5;          // the file's MD5; left out when empty
    QString signKey;      // 16 characters, shared with the service
    QString version = QStringLiteral("V1.1");
    QString body;       // computed by signedJson when empty
    QString timestamp;  // seconds since 1970 UTC; computed when empty
    QString sign;       // computed by signedJson

    // The body: the numbers and the non-empty texts, names ascending, compact.
    QString bodyJson() const;
    // The signed request; fills body and timestamp when empty, and sign.
    QString signedJson();
    // "name=value" pairs in ascending name order joined by "&" (unescaped),
    // then "&Key=" and the key; "" for an empty map.
    static QString signRequestParams(const QMap<QString, QString>& parameters, const QString& key);
};
