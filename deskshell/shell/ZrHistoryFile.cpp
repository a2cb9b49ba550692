#include "deskshell/shell/ZrHistoryFile.h"

#include <QDataStream>
#include <QIODevice>

namespace zrhistory {

namespace {

constexpr QDataStream::Version kStreamVersion = QDataStream::Qt_5_5;
constexpr quint32 kNullLength = 0xffffffffu;
// The fewest bytes an entry takes: a path length and a URL count.
constexpr qint64 kMinEntryBytes = 8;
// The fewest bytes a URL takes: its length.
constexpr qint64 kMinUrlBytes = 4;

qint64 Remaining(const QDataStream& in)
{
    return in.device()->bytesAvailable();
}

bool ReadLength(QDataStream& in, quint32& length)
{
    in >> length;
    return in.status() == QDataStream::Ok;
}

// A length-prefixed block, as QDataStream writes strings and byte arrays: a
// 32-bit byte length (all bits set: null) and that many bytes. False at a
// length the rest of the data cannot hold.
bool ReadBlock(QDataStream& in, QByteArray& raw, bool& isNull)
{
    quint32 length = 0;
    if (!ReadLength(in, length)) return false;
    isNull = length == kNullLength;
    if (isNull) return true;
    if (qint64(length) > Remaining(in)) return false;
    raw.resize(int(length));
    return in.readRawData(raw.data(), int(length)) == int(length);
}

// A URL written as the byte array of its encoded form.
bool ReadUrl(QDataStream& in, QUrl& url)
{
    QByteArray encoded;
    bool isNull = false;
    if (!ReadBlock(in, encoded, isNull)) return false;
    url = isNull ? QUrl() : QUrl::fromEncoded(encoded);
    return true;
}

// The URL list of one entry; false when it broke off (the URLs read so far
// stay in `urls`).
bool ReadUrls(QDataStream& in, QList<QUrl>& urls)
{
    quint32 count = 0;
    if (!ReadLength(in, count)) return false;
    if (qint64(count) * kMinUrlBytes > Remaining(in)) return false;
    for (quint32 i = 0; i < count; ++i) {
        QUrl url;
        if (!ReadUrl(in, url)) return false;
        urls.append(url);
    }
    return true;
}

}  // namespace

bool ReadString(QDataStream& in, QString& text)
{
    QByteArray raw;
    bool isNull = false;
    if (!ReadBlock(in, raw, isNull) || raw.size() % 2 != 0) return false;
    if (isNull) {
        text = QString();
        return true;
    }
    text = QString(raw.size() / 2, Qt::Uninitialized);
    QChar* out = text.data();
    const auto* bytes = reinterpret_cast<const unsigned char*>(raw.constData());
    for (int i = 0; i < text.size(); ++i) out[i] = QChar(ushort((bytes[2 * i] << 8) | bytes[2 * i + 1]));
    return true;
}

QByteArray Encode(const QList<ZrRecentEntry>& entries)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(kStreamVersion);
    out.setByteOrder(QDataStream::BigEndian);
    out << qint32(entries.size());
    for (const ZrRecentEntry& entry : entries) out << entry.path << entry.urls;
    return bytes;
}

QList<ZrRecentEntry> Decode(const QByteArray& bytes)
{
    QList<ZrRecentEntry> entries;
    QDataStream in(bytes);
    in.setVersion(kStreamVersion);
    in.setByteOrder(QDataStream::BigEndian);
    qint32 count = 0;
    in >> count;
    if (in.status() != QDataStream::Ok || count < 0 || qint64(count) * kMinEntryBytes > Remaining(in))
        return entries;
    for (qint32 i = 0; i < count; ++i) {
        ZrRecentEntry entry;
        if (!ReadString(in, entry.path)) break;
        const bool whole = ReadUrls(in, entry.urls);
        entries.append(entry);
        if (!whole) break;
    }
    return entries;
}

}  // namespace zrhistory
