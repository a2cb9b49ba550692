#pragma once

#include <QString>
#include <QVector>

// One file of an update list.
struct ZRUpdateEntry {
    int type = 0;  // 1: an installer to start; 0: an ordinary file
    QString ver;
    QString path;
    QString md5;
};

using ZRUpdateList = QVector<ZRUpdateEntry>;

namespace update_list {

// Clears the list and reads the file: the root's first "files" element,
// every child element of it one entry with the attributes "ver", "path",
// "md5" and "type" (decimal, 0 when missing or not a number). Entries
// without a path or a ver are dropped. A missing, unreadable or malformed
// file, or one without "files", gives an empty list. True when at least one
// entry was read.
bool Parse(const QString& path, ZRUpdateList& list);
// The same over the text of a list.
bool ParseText(const QByteArray& text, ZRUpdateList& list);

// Fills `needed` with the entries of the new list, in its order, that the
// old list does not hold with the same path and ver (all of them when the
// old list is empty). True when something is needed.
bool Compare(const ZRUpdateList& oldList, const ZRUpdateList& newList, ZRUpdateList& needed);

// An entry of the new list whose "ver" is older than the installed entry of
// the same path: a replayed old list (its signature covers only its bytes,
// with no date) must not take the program back. Versions compare by their
// dotted numbers ("1.10" is newer than "1.9"); texts without numbers never
// count as older. True and the two entries when there is one.
bool FindOlderEntry(const ZRUpdateList& installed, const ZRUpdateList& newList, ZRUpdateEntry& olderEntry,
                    ZRUpdateEntry& installedEntry);

// The entry's path as a relative path with "/" separators ("\" becomes
// "/"), or empty when it is unsafe: absolute, with a drive letter, with an
// empty or "." or ".." component, or with a NUL character. Such an entry
// is refused: it would reach outside the program folder.
QString SafeRelativePath(const QString& path);

// Whether the path names a zip archive: ends with ".zip" in any letter case.
bool IsZipPath(const QString& path);

}  // namespace update_list
