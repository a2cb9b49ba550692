/*
 * Builds signed requests and page addresses for the web shop and reads its replies, without
 * sending anything itself. The functions share no state, so a result depends on the arguments
 * alone. Sign is the common root: SignedBody puts its digest into a JSON body and AccountPageUrl
 * into a query, both over the raw value before escaping or encoding. The two reply readers go
 * through ReadObject and then ReadErrorCode, and take further members only with code 0. Search
 * texts pass through Encoded three times, the order page's values and the user id once.
 */
#include "deskshell/bom/WebShopRules.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <QUrlQuery>

namespace webshop {

namespace {

// A value as JSON text (a quoted, escaped string).
QString JsonString(const QString& value)
{
    // The array wrapper lends the value Qt's own escaping: A"B becomes ["A\"B"] and leaves here as
    // "A\"B".
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    // "[...]" without its brackets.
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

// The reply as a JSON object; false when it is none.
bool ReadObject(const QString& reply, QJsonObject& object)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(reply.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    object = document.object();
    return true;
}

// "error_code" as an integer: a JSON number with an integer value, or a
// text of decimal digits. False when missing or of another kind.
bool ReadErrorCode(const QJsonObject& object, int& code)
{
    // A missing member gives an undefined value, neither number nor text, and so reaches the final
    // false.
    const QJsonValue value = object.value(QStringLiteral("error_code"));
    if (value.isDouble()) {
        const double number = value.toDouble();
        code = static_cast<int>(number);
        return static_cast<double>(code) == number;
    }
    if (value.isString()) {
        bool ok = false;
        code = value.toString().trimmed().toInt(&ok);
        return ok;
    }
    return false;
}

QString Encoded(const QString& value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

}  // namespace

QString Sign(const QString& name, const QString& value, const QString& key)
{
    const QString text = name + QLatin1Char('=') + value + QStringLiteral("&key=") + key;
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex().toUpper());
}

QString SignedBody(const QString& name, const QString& value, const QString& key)
{
    // Joined as text because QJsonObject sorts its keys: with the name "unionid" it would write
    // "sign" first.
    return QLatin1Char('{') + JsonString(name) + QLatin1Char(':') + JsonString(value) + QStringLiteral(",\"sign\":") +
           JsonString(Sign(name, value, key)) + QLatin1Char('}');
}

PackageReply ReadPackageReply(const QString& reply)
{
    PackageReply result;
    if (reply.isEmpty()) {
        result.code = -2;
        return result;
    }
    QJsonObject object;
    int code = 0;
    if (!ReadObject(reply, object) || !ReadErrorCode(object, code)) {
        result.code = -3;
        return result;
    }
    result.code = code;
    // A non-zero code is passed on without texts, even when "data" came with it.
    if (code != 0)
        return result;
    const QJsonValue data = object.value(QStringLiteral("data"));
    if (!data.isObject())
        return result;
    const QJsonObject fields = data.toObject();
    // Presence is kept apart from the text: an "encap" that is empty or no string still sets
    // hasPackage, with an empty package.
    if (fields.contains(QStringLiteral("encap"))) {
        result.hasPackage = true;
        result.package = fields.value(QStringLiteral("encap")).toString();
    }
    if (fields.contains(QStringLiteral("goods_desc"))) {
        result.hasDescription = true;
        result.description = fields.value(QStringLiteral("goods_desc")).toString();
    }
    return result;
}

bool ReadCartCount(const QString& reply, int& count)
{
    QJsonObject object;
    int code = 0;
    // `count` is written only after these checks pass, so the caller's value survives a failed
    // read.
    if (reply.isEmpty() || !ReadObject(reply, object) || !ReadErrorCode(object, code) || code != 0 ||
        !object.contains(QStringLiteral("cart_number")))
        return false;
    // Read as text: a number given as a JSON number reads as "" and so as 0.
    count = object.value(QStringLiteral("cart_number")).toString().toInt();
    return true;
}

QString CartCountText(int count)
{
    return count > 99 ? QStringLiteral("+") : QString::number(count);
}

QString ChooseSearchText(const QStringList& candidates)
{
    for (const QString& text : candidates)
        if (!text.isEmpty())
            return text;
    return QString();
}

QString EncodeSearchText(const QString& text)
{
    QString encoded = text;
    // Each pass also encodes the % signs of the one before: "a b" gives a%20b, then a%2520b, then
    // a%252520b.
    for (int i = 0; i < 3; ++i)
        encoded = Encoded(encoded);
    return encoded;
}

QString SearchPageUrl(const QString& prefix, const QString& text)
{
    if (text.isEmpty())
        return QString();
    return prefix + EncodeSearchText(text) + QStringLiteral(".html");
}

QString OrderPageUrl(const QString& page, const QString& sets, const QString& md5, const QString& fileUrl)
{
    QUrlQuery query;
    // Values go in already encoded; QUrlQuery keeps percent-encodings.
    query.addQueryItem(QStringLiteral("num"), Encoded(sets));
    query.addQueryItem(QStringLiteral("file_md5"), Encoded(md5));
    // Base64 can hold "+", "/" and "="; a bare "+" would reach a form decoder as a blank.
    query.addQueryItem(QStringLiteral("bom_file"), Encoded(QString::fromLatin1(fileUrl.toUtf8().toBase64())));
    return page + QLatin1Char('?') + query.query(QUrl::FullyEncoded);
}

QString AccountPageUrl(const QString& page, const QString& apiHost, const QString& userId, const QString& key)
{
    QUrl url(page, QUrl::StrictMode);
    const QUrl api(apiHost.trimmed(), QUrl::StrictMode);
    // port(443) makes an address without a port equal to one that states 443. The host test keeps
    // two addresses without a host from counting as the same site.
    if (userId.isEmpty() || !url.isValid() || !api.isValid() || url.host().isEmpty() ||
        url.scheme().compare(api.scheme(), Qt::CaseInsensitive) != 0 ||
        url.host().compare(api.host(), Qt::CaseInsensitive) != 0 || url.port(443) != api.port(443))
        return page;
    QUrlQuery query(url);
    // Removed before adding, so that an account already in the page's query does not stand beside
    // the new one.
    query.removeAllQueryItems(QStringLiteral("unionid"));
    query.removeAllQueryItems(QStringLiteral("sign"));
    query.addQueryItem(QStringLiteral("unionid"), Encoded(userId));
    query.addQueryItem(QStringLiteral("sign"), Sign(QStringLiteral("unionid"), userId, key));
    url.setQuery(query);
    return url.toString(QUrl::FullyEncoded);
}

bool IsPurchaseSets(const QString& text)
{
    // Nine digits reach 999999999, which fits an int, so toInt below cannot overflow. "000" passes
    // the digit loop and fails the last test.
    if (text.isEmpty() || text.size() > 9)
        return false;
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return text.toInt() >= 1;
}

}  // namespace webshop
