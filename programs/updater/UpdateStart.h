#pragma once

#include <QString>

class QApplication;

namespace update_start {

// The working copy's path beside the program: the file name cut at its last
// "." with "_Old" before the extension ("Update.bin" -> "Update_Old.bin"),
// or "_Old" appended to a name without one ("Update" -> "Update_Old").
QString WorkingCopyPath(const QString& programPath);

// Replaces the working copy with a copy of the program and starts it with
// the argument "old" (RunProgram mode 0). A failed copy is not reported;
// the start is still tried.
void StartWorkingCopy(const QString& programPath);

// Takes the machine-wide update lock: an flock on
// <system temporary folder>/ZRZiviDuzorUpdate.exe.lock (opened without
// following a link), held until the process ends. False when another
// process holds it (or it cannot be opened).
bool AcquireSingleInstance();

// Reads the style sheet resource up to its first NUL byte, makes a palette
// of the colour named by the seven characters at index 20 and sets the
// sheet. Nothing happens when the resource is missing.
void LoadStyleSheet(QApplication& application, const QString& resource);

// Installs the Chinese translation when the system locale's language is
// Chinese, the English one otherwise (a missing file leaves the defaults).
void InstallTranslation(QApplication& application);

// The window title: "maintitle" translated.
QString MainTitle();

}  // namespace update_start
