#pragma once

#include <QString>
#include <QStringList>

// The widget-free rules of the BOM window's talk with the web shop: the
// signature of its requests, the request bodies and the reading of its
// replies, the search text of a row and the search and order page
// addresses.
namespace webshop {

// Paths of the shop's API below its host.
inline const char* packageInfoPath() { return "/capi/packageinfo"; }
inline const char* cartCountPath() { return "/capi/getCartGoodsNum"; }

// SHA-256 of "<name>=<value>&key=<key>" (UTF-8), as 64 upper-case hex digits.
QString Sign(const QString& name, const QString& value, const QString& key);

// The compact JSON body {"<name>": value, "sign": Sign(name, value, key)},
// in that order.
QString SignedBody(const QString& name, const QString& value, const QString& key);

// A package-information reply. `code`: -2 empty reply, -3 no "error_code"
// (also a reply that is no JSON object, or whose code is no integer), else
// the reply's code. The texts are set only with code 0 and a "data" object
// that has them.
struct PackageReply {
    int code = -3;
    bool hasPackage = false;
    QString package;
    bool hasDescription = false;
    QString description;
};
PackageReply ReadPackageReply(const QString& reply);

// The cart count of a reply: true with the count when the reply holds
// "error_code" 0 and "cart_number"; the number is the member read as text
// (0 when that is no decimal count, a JSON number included).
bool ReadCartCount(const QString& reply, int& count);
// The count as the cart button shows it: "+" above 99.
QString CartCountText(int count);

// The first non-empty text of the candidates (in search order), or "".
QString ChooseSearchText(const QStringList& candidates);
// The text percent-encoded three times in succession (RFC 3986: only the
// unreserved characters stay as they are).
QString EncodeSearchText(const QString& text);
// The search page: prefix, encoded text and ".html"; "" without a text.
QString SearchPageUrl(const QString& prefix, const QString& text);

// The order page: the page address, "?", then num, file_md5 and bom_file
// (the Base64 of the UTF-8 file address), every value percent-encoded so
// that none can add parameters or change on the way.
QString OrderPageUrl(const QString& page, const QString& sets, const QString& md5, const QString& fileUrl);

// A page of the web shop whose API is `apiHost` (same scheme, host and
// port) as the logged-in user's link: the page with "unionid" (the user's
// id) and "sign" (Sign over "unionid") added to its query; any other page,
// or no user, unchanged.
QString AccountPageUrl(const QString& page, const QString& apiHost, const QString& userId, const QString& key);
// True for a whole number from 1 upwards written in decimal digits only.
bool IsPurchaseSets(const QString& text);

}  // namespace webshop
