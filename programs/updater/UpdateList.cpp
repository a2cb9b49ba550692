/*
 * Turns the XML text of an update list into entries, works out which of them are needed and vets
 * their versions and paths. Parse only loads the file and hands its bytes to ParseText. Compare
 * and FindOlderEntry both match entries by exact path, but the first compares versions as plain
 * text and the second as numbers. The functions share no state: lists come in by reference and
 * results go out through the reference parameters.
 */
#include "programs/updater/UpdateList.h"

#include <QDomDocument>
#include <QDomElement>
#include <QFile>
#include <QVersionNumber>

namespace update_list {

bool ParseText(const QByteArray& text, ZRUpdateList& list) {
    list.clear();
    QDomDocument document;
    if (!document.setContent(text)) return false;
    const QDomElement files = document.documentElement().firstChildElement(QStringLiteral("files"));
    if (files.isNull()) return false;
    // The tag names of the children are not looked at; their attributes alone decide.
    for (QDomElement node = files.firstChildElement(); !node.isNull(); node = node.nextSiblingElement()) {
        ZRUpdateEntry entry;
        entry.ver = node.attribute(QStringLiteral("ver"));
        entry.path = node.attribute(QStringLiteral("path"));
        entry.md5 = node.attribute(QStringLiteral("md5"));
        bool number = false;
        const int type = node.attribute(QStringLiteral("type")).trimmed().toInt(&number);
        // " 1 " gives 1, while "abc" or a missing attribute fails the conversion and gives 0.
        entry.type = number ? type : 0;
        // An entry without an md5 is kept with an empty one, so users of the list must expect
        // that.
        if (!entry.path.isEmpty() && !entry.ver.isEmpty()) list.append(entry);
    }
    return !list.isEmpty();
}

bool Parse(const QString& path, ZRUpdateList& list) {
    list.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    return ParseText(file.readAll(), list);
}

bool Compare(const ZRUpdateList& oldList, const ZRUpdateList& newList, ZRUpdateList& needed) {
    needed.clear();
    for (const ZRUpdateEntry& entry : newList) {
        bool current = false;
        for (const ZRUpdateEntry& old : oldList) {
            // The version must be equal as text: "1.0" against "1.0.0" counts as different and
            // makes the entry needed, and so does a lower version. Paths found only in the old
            // list are not reported.
            if (old.path == entry.path && old.ver == entry.ver) {
                current = true;
                break;
            }
        }
        if (!current) needed.append(entry);
    }
    return !needed.isEmpty();
}

bool FindOlderEntry(const ZRUpdateList& installed, const ZRUpdateList& newList, ZRUpdateEntry& olderEntry,
                    ZRUpdateEntry& installedEntry) {
    for (const ZRUpdateEntry& entry : newList) {
        const QVersionNumber offered = QVersionNumber::fromString(entry.ver.trimmed());
        for (const ZRUpdateEntry& old : installed) {
            if (old.path != entry.path) continue;
            const QVersionNumber have = QVersionNumber::fromString(old.ver.trimmed());
            // An offered "1.9" against an installed "1.10" is older because 9 is less than 10 in
            // the second segment. A text with no leading number gives a null version and is
            // skipped. The output entries are written only on a match.
            if (offered.isNull() || have.isNull() || QVersionNumber::compare(offered, have) >= 0) continue;
            olderEntry = entry;
            installedEntry = old;
            return true;
        }
    }
    return false;
}

QString SafeRelativePath(const QString& path) {
    QString text = path;
    // Backslashes are converted first so that the checks below see every separator: "a\..\b"
    // becomes "a/../b" and is refused for its ".." part. A trailing slash is refused too, since it
    // leaves an empty last part.
    text.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (text.isEmpty() || text.startsWith(QLatin1Char('/')) || text.contains(QChar(0))) return QString();
    // "C:..." names a drive.
    if (text.size() >= 2 && text[1] == QLatin1Char(':')) return QString();
    for (const QString& part : text.split(QLatin1Char('/'))) {
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String("..")) return QString();
    }
    return text;
}

bool IsZipPath(const QString& path) {
    return path.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive);
}

}  // namespace update_list
