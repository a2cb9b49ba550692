#pragma once

#include <functional>
#include <vector>

#include <QString>
#include <QStringList>

#include <sys/types.h>

// The operating-system services of the updater: finding and stopping the
// main program, starting programs, waiting with events and the file and
// folder helpers of the installation step.

// Every process whose executable (/proc/<pid>/exe) is exactly this path.
// Only the exact path matches: a program that merely has the text in its
// path is never taken for the main program.
std::vector<pid_t> FindProcessByPath(const QString& path);

// Asks the process to end (SIGTERM) so that it can save its work, waits up
// to `graceMs` for it to go, then kills it (SIGKILL). True when the process
// is gone (or was never there).
bool TerminateProcessById(pid_t pid, int graceMs = 5000);

// Nothing to enable on Linux: a user may signal their own processes.
bool EnableDebugPrivilege();

// How RunProgram starts a program: mode 1 plainly ("open"); any other mode
// ("RunAs") through pkexec when the program folder is not writable by the
// user, else plainly.
using ProgramStarter = std::function<void(const QString& path, int mode, const QStringList& arguments)>;

// Starts the program with the arguments as an argument vector (never
// through a shell); does not wait and reports nothing.
void RunProgram(const QString& path, int mode, const QStringList& arguments = QStringList());
// Replaces how RunProgram starts programs (tests record the calls); an
// empty starter restores the real one.
void SetProgramStarter(ProgramStarter starter);
// The real start, without the replacement: posix_spawn of the program, or
// of pkexec with the program as its first argument when `elevated`.
bool SpawnProgram(const QString& path, const QStringList& arguments, bool elevated);

// Runs a local event loop for the given time.
void SleepWithEvents(int ms);

// Copies source over target: false when the source is missing; the target's
// folder is made when missing; an existing target is replaced only with
// `overwrite`. The content goes to a temporary name beside the target, which
// is then renamed over it, so the target is never half written. A replaced
// file keeps its mode; a new file is 0755 when it starts like an executable
// ("\x7fELF" or "#!"), 0644 otherwise.
bool CopyFileOverwrite(const QString& source, const QString& target, bool overwrite);

// False for an empty path, true when the folder does not exist; otherwise
// removes its content (links are removed, never followed), the folder and
// any parents left empty. Returns whether the folder itself was removed.
bool RemoveDirRecursive(const QString& folder);

// Makes `root` and the folders from it down to `folder` (which lies inside
// it), each a real folder (no link) owned by this user and closed to others
// (0700). False when one of them is a link, belongs to someone else or
// cannot be made so: in a shared temporary folder another user could
// otherwise swap what was downloaded and checked before it is installed.
bool MakePrivateFolder(const QString& root, const QString& folder);

// Whether a file or folder exists at the path.
bool FileExists(const QString& path);

// The files and folders of a folder, sorted by name, without "." and "..",
// hidden entries (names starting with ".") and links.
QStringList ListFolderEntries(const QString& folder);
