/*
 * Builds the signed JSON text for one BOM record. signedJson encodes the output of bodyJson as
 * Base64, signs it together with version and timestamp through signRequestParams, and writes all
 * four values into one object. The signing key enters the digest but not the JSON.
 */
#include "deskshell/bom/BomInfoRequest.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

QString BomInfoRequest::bodyJson() const
{
    // QJsonObject keeps its members sorted by name.
    QJsonObject object;
    // The three numbers are written even when they are 0, unlike the texts below.
    object.insert(QStringLiteral("usernum"), usernum);
    object.insert(QStringLiteral("componentcount"), componentcount);
    object.insert(QStringLiteral("errorcount"), errorcount);
    if (!originalbom.isEmpty())
        object.insert(QStringLiteral("originalbom"), originalbom);
    if (!md5.isEmpty())
        object.insert(QStringLiteral("md5"), md5);
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QString BomInfoRequest::signedJson()
{
    // A body already present is kept, so fields changed after the first call take effect only once
    // body is cleared.
    if (body.isEmpty())
        body = QString::fromLatin1(bodyJson().toUtf8().toBase64());
    if (timestamp.isEmpty())
        timestamp = QString::number(QDateTime::currentSecsSinceEpoch());
    QMap<QString, QString> parameters;
    parameters.insert(QStringLiteral("version"), version);
    parameters.insert(QStringLiteral("body"), body);
    parameters.insert(QStringLiteral("timestamp"), timestamp);
    // The signed text reads "body=...&timestamp=...&version=V1.1&Key=...". The sign is added
    // afterwards, as it cannot cover itself.
    const QByteArray digest =
        QCryptographicHash::hash(signRequestParams(parameters, signKey).toUtf8(), QCryptographicHash::Md5);
    sign = QString::fromLatin1(digest.toHex()).toUpper();
    QJsonObject object;
    for (auto it = parameters.cbegin(); it != parameters.cend(); ++it)
        object.insert(it.key(), it.value());
    object.insert(QStringLiteral("sign"), sign);
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QString BomInfoRequest::signRequestParams(const QMap<QString, QString>& parameters, const QString& key)
{
    if (parameters.isEmpty())
        return QString();
    // QMap iterates its names in ascending order.
    QStringList pairs;
    for (auto it = parameters.cbegin(); it != parameters.cend(); ++it)
        pairs << it.key() + QLatin1Char('=') + it.value();
    return pairs.join(QLatin1Char('&')) + QStringLiteral("&Key=") + key;
}
