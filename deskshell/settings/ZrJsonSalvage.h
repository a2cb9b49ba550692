#pragma once

#include <QByteArray>
#include <QJsonObject>

// Reading what is sound of a JSON file that does not parse as a whole
// (cut short, or broken in the middle), so that a damaged settings file
// loses only what the damage took.

// The index of the last byte of the JSON value that begins at `at` (an
// object, array, string or scalar), strings and nesting followed; -1 when
// the text ends first.
int jsonValueEnd(const QByteArray& text, int at);

// The members of the text's top-level object, in file order, up to the
// first member that is not whole or does not parse alone.
QJsonObject soundObjectMembers(const QByteArray& text);

// Whether `path` is named for the first time in this process: a damaged
// file is told of once.
bool firstWordOnDamagedFile(const QString& path);
