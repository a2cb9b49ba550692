/*
 * Filters an INI text line by line and rewrites a damaged file from the lines that pass.
 * repairIniFile reads the whole file, lets soundIniLines judge it, and with no line dropped leaves
 * the disk untouched. Otherwise it writes the backup, then the file, and hands one notice to
 * noteDamagedFile.
 */
#include "deskshell/settings/ZrIniSalvage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QList>
#include <QSaveFile>

#include "deskshell/settings/ZrDamagedFileNotice.h"

namespace {

bool HasControlBytes(const QByteArray& line) {
    // Without the cast a byte such as 0xC3 is negative where char is signed, and would count as a
    // control byte.
    for (char c : line)
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t') return true;
    return false;
}

bool IsUtf8(const QByteArray& line) {
    return QString::fromUtf8(line).toUtf8() == line;
}

bool IsSoundLine(const QByteArray& line) {
    const QByteArray text = line.trimmed();
    if (text.isEmpty()) return true;
    if (HasControlBytes(line) || !IsUtf8(line)) return false;
    if (text.startsWith(';') || text.startsWith('#')) return true;
    // Tested before the "=" rule, so "[a=b" is dropped although it holds an "="; "[]" fails on its
    // size of 2.
    if (text.startsWith('[')) return text.endsWith(']') && text.size() > 2;
    const int eq = text.indexOf('=');
    return eq > 0;
}

// QSaveFile writes to a temporary file and replaces the target in commit(), so a failed open or
// short write leaves the old content in place.
bool WriteWhole(const QString& path, const QByteArray& bytes) {
    QSaveFile out(path);
    return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size() && out.commit();
}

}  // namespace

QByteArray soundIniLines(const QByteArray& text, int* dropped) {
    *dropped = 0;
    QByteArray sound;
    QList<QByteArray> lines = text.split('\n');
    // The text after the last line end is a line too, unless it is empty.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    for (QByteArray line : lines) {
        // The "\r" of a CRLF ending goes first, or HasControlBytes would reject the line. One
        // elsewhere in the line still does.
        if (line.endsWith('\r')) line.chop(1);
        if (IsSoundLine(line)) {
            sound += line + '\n';
        } else {
            ++*dropped;
        }
    }
    return sound;
}

bool repairIniFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = file.readAll();
    file.close();
    int dropped = 0;
    const QByteArray sound = soundIniLines(bytes, &dropped);
    if (dropped == 0) return false;
    const bool kept = WriteWhole(path + QStringLiteral(".bad"), bytes);
    const bool written = WriteWhole(path, sound);
    const QString shown = QDir::toNativeSeparators(path);
    QString text = QCoreApplication::translate("ZrIniSalvage",
                                               "The settings file %1 is damaged: %2 damaged lines were left out "
                                               "and their settings taken from the defaults; the other settings "
                                               "were kept.")
                       .arg(shown)
                       .arg(dropped);
    if (kept) text += QLatin1Char(' ') + QCoreApplication::translate("ZrIniSalvage", "Its old content is kept in %1.")
                                             .arg(shown + QStringLiteral(".bad"));
    if (!written)
        text += QLatin1Char(' ') + QCoreApplication::translate("ZrIniSalvage", "The file could not be written again.");
    noteDamagedFile(path, text);
    return true;
}
