#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The login dialog's stored credentials.
struct ZrCredentials {
    QString account;
    QString password;  // empty when the password is not remembered
    bool autoLogin = false;
};

// The per-user credentials file "mm": one QStringList written with
// QDataStream at version Qt 5.5, big-endian (a 32-bit element count, then per
// element a 32-bit byte length, all bits set for a null string, and the
// UTF-16 code units). Six elements: a leading marker, the machine's MAC
// address text, the account as Base64 of its UTF-8 bytes, the protected
// password (or "" when it is not remembered), the automatic-login flag "1" or
// "0" as Base64, and a trailing marker.
//
// The password is never written in the clear: its element is the protected
// value of platform::ProtectedData. An element that does not unprotect is the
// older form, Base64 of the plain UTF-8 password; it is still read, and the
// file is then rewritten in the protected form at once.
namespace zrcredentials {

// The six elements; false (and `bytes` untouched) when the password cannot
// be protected, so that it is never stored in a weaker form.
bool Encode(const ZrCredentials& credentials, const QString& mac, QByteArray& bytes);

// The elements of the string list, read by hand: the count and each length
// are checked against the bytes left, so a damaged file allocates nothing
// large; reading stops at the first fault with the elements read before it.
QStringList DecodeList(const QByteArray& bytes);

// The credentials of a file's bytes: accepted only with exactly six elements
// whose element 1 equals `mac`. `legacy` is set when the password element is
// in the older plain form.
bool Decode(const QByteArray& bytes, const QString& mac, ZrCredentials& credentials, bool& legacy);

// Reads the file; a missing, damaged or foreign file gives false and empty
// credentials. A file with a legacy password is rewritten protected.
bool Load(const QString& path, const QString& mac, ZrCredentials& credentials);

// Writes the file whole through a save file: a failure leaves the old file.
bool Save(const QString& path, const QString& mac, const ZrCredentials& credentials);

}  // namespace zrcredentials
