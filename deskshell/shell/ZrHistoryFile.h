#pragma once

#include <QByteArray>
#include <QList>

class QDataStream;
class QString;

#include "deskshell/shell/ZrRecentlyFile.h"

// The bytes of the recent-file list "history": a QDataStream of stream
// version Qt 5.5, big-endian: a 32-bit signed entry count, then per entry its
// path as a QString (32-bit byte length, all bits set for a null string,
// UTF-16 code units) followed by its URL list (32-bit element count, each URL
// as a byte array of its encoded form, all bits set for an invalid URL).
namespace zrhistory {

// One QString as QDataStream writes it at version Qt 5.5 (32-bit byte
// length, all bits set for a null string, UTF-16 code units, big-endian).
// False, without allocating, at a length the rest of the stream cannot hold
// or an odd length; the other small files of the interface read theirs with
// it too.
bool ReadString(QDataStream& in, QString& text);

QByteArray Encode(const QList<ZrRecentEntry>& entries);

// Reads every element by hand and stops at the first fault: a damaged or
// truncated file gives the entries read before it (an entry whose URL list
// breaks off keeps the URLs read so far). A count that the remaining bytes
// cannot hold is rejected before anything is allocated for it.
QList<ZrRecentEntry> Decode(const QByteArray& bytes);

}  // namespace zrhistory
