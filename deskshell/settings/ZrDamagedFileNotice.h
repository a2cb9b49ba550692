#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Telling the user, once per file and in the window, that a settings file
// of theirs was damaged and what was made of it. The readers of settings
// files run before the main window exists (and in the headless run, which
// has none): they hand their notice over here, where it waits until a
// window tells it. The main window, once shown, tells what waits and every
// later notice as it comes, from the event loop (never inside the read).

// Receives one notice text at a time, to show it to the user.
using DamagedFileTeller = std::function<void(const QString& text)>;

// Hands over the notice about the damaged file at `path`; the text names the
// file and says what was read and what came from the defaults. The text is
// logged as a warning. False, and nothing is done, when this file was
// already told of in this process.
bool noteDamagedFile(const QString& path, const QString& text);

// Who tells the user from now on; an empty teller lets the notices wait.
// The waiting ones are told from the event loop, in the order they came.
void setDamagedFileTeller(DamagedFileTeller teller);

// The notices not yet told, in order; they are told no more.
QStringList takeDamagedFileNotices();
