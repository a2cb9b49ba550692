#include "deskshell/shell/ZrCredentialsFile.h"

#include <QDataStream>
#include <QFile>
#include <QIODevice>
#include <QSaveFile>

#include "deskshell/shell/ZrHistoryFile.h"
#include "platform/ProtectedData.h"

namespace zrcredentials {

namespace {

constexpr QDataStream::Version kStreamVersion = QDataStream::Qt_5_5;
constexpr int kElementCount = 6;
// The fewest bytes an element takes: its length.
constexpr qint64 kMinElementBytes = 4;
// Markers of the file's two ends; only their place matters when reading.
const char* const kLeadingMarker = "PelloraCred 2026";
const char* const kTrailingMarker = "Pellora mEnd";

platform::ProtectedData UserProtection()
{
    return platform::ProtectedData(platform::ProtectedData::DefaultKeyFile());
}

QString Base64Of(const QString& text)
{
    return QString::fromLatin1(text.toUtf8().toBase64());
}

QString TextOfBase64(const QString& element)
{
    return QString::fromUtf8(QByteArray::fromBase64(element.toLatin1()));
}

// The protected form of the password, "" for no password.
bool ProtectPassword(const QString& password, QString& element)
{
    element.clear();
    if (password.isEmpty()) return true;
    std::string blob;
    if (!UserProtection().Protect(password.toUtf8().toStdString(), blob)) return false;
    element = QString::fromStdString(blob);
    return true;
}

// The password of its element; `legacy` when the element is no protected
// value and was read as Base64 of the plain password. A protected value that
// does not unprotect (the key file lost or another user's) is no password:
// read as Base64 it would give bytes that automatic login would send.
QString PasswordOf(const QString& element, bool& legacy)
{
    legacy = false;
    if (element.isEmpty()) return QString();
    std::string plain;
    if (UserProtection().Unprotect(element.toStdString(), plain)) return QString::fromUtf8(plain.data(), int(plain.size()));
    if (platform::ProtectedData::IsProtected(element.toStdString())) return QString();
    legacy = true;
    return TextOfBase64(element);
}

}  // namespace

bool Encode(const ZrCredentials& credentials, const QString& mac, QByteArray& bytes)
{
    QString password;
    if (!ProtectPassword(credentials.password, password)) return false;
    const QStringList list{QString::fromLatin1(kLeadingMarker), mac, Base64Of(credentials.account), password,
                           Base64Of(credentials.autoLogin ? QStringLiteral("1") : QStringLiteral("0")),
                           QString::fromLatin1(kTrailingMarker)};
    QByteArray out;
    QDataStream stream(&out, QIODevice::WriteOnly);
    stream.setVersion(kStreamVersion);
    stream.setByteOrder(QDataStream::BigEndian);
    stream << list;
    bytes = out;
    return true;
}

QStringList DecodeList(const QByteArray& bytes)
{
    QStringList list;
    QDataStream in(bytes);
    in.setVersion(kStreamVersion);
    in.setByteOrder(QDataStream::BigEndian);
    qint32 count = 0;
    in >> count;
    if (in.status() != QDataStream::Ok || count < 0 ||
        qint64(count) * kMinElementBytes > in.device()->bytesAvailable())
        return list;
    for (qint32 i = 0; i < count; ++i) {
        QString element;
        if (!zrhistory::ReadString(in, element)) break;
        list.append(element);
    }
    return list;
}

bool Decode(const QByteArray& bytes, const QString& mac, ZrCredentials& credentials, bool& legacy)
{
    credentials = ZrCredentials();
    legacy = false;
    const QStringList list = DecodeList(bytes);
    if (list.size() != kElementCount || list.at(1) != mac) return false;
    credentials.account = TextOfBase64(list.at(2));
    credentials.password = PasswordOf(list.at(3), legacy);
    credentials.autoLogin = TextOfBase64(list.at(4)) == QLatin1String("1");
    return true;
}

bool Load(const QString& path, const QString& mac, ZrCredentials& credentials)
{
    credentials = ZrCredentials();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    // The file holds six short texts; a larger one is not ours.
    constexpr qint64 kMaxFileBytes = 1 << 20;
    if (file.size() > kMaxFileBytes) return false;
    bool legacy = false;
    if (!Decode(file.readAll(), mac, credentials, legacy)) {
        credentials = ZrCredentials();
        return false;
    }
    file.close();
    // The older form lies in the clear (Base64 only): replace it now rather
    // than at the next successful login.
    if (legacy) Save(path, mac, credentials);
    return true;
}

bool Save(const QString& path, const QString& mac, const ZrCredentials& credentials)
{
    QByteArray bytes;
    if (!Encode(credentials, mac, bytes)) return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

}  // namespace zrcredentials
