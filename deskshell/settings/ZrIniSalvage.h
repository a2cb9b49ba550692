#pragma once

#include <QByteArray>
#include <QString>

// Reading what is sound of a damaged INI settings file (the shortcut file):
// QSettings reads past damage silently, so a broken section header moves the
// keys after it out of their section, and the next save writes them there
// for good.

// The sound lines of an INI text, each ended by "\n": empty lines, comments
// (";" or "#"), whole section headers and "key=value" lines, all valid UTF-8
// without control characters. `dropped` counts the other lines: a section
// header without its "]", a line without "=" or with an empty key, a line
// with control characters or bytes that are not UTF-8.
QByteArray soundIniLines(const QByteArray& text, int* dropped);

// Repairs the INI file at `path` when it holds damaged lines: its bytes are
// kept once as "<path>.bad", the file is written again (beside and renamed)
// with its sound lines only, and the damage is logged once. Returns whether
// the file was damaged. A file that cannot be read is left alone.
bool repairIniFile(const QString& path);
