#pragma once

#include <string>

#include "geometry/AcGePoint2d.h"

// Path, folder, ordering and process helpers shared by every library.
//
// The pure path helpers keep their string behaviour ("/" and "\" turned into
// each other as named); calls into the operating system use "/". The three
// helpers that return a character pointer return a buffer of the calling
// thread, sized to the result, that stays valid until the next call of the
// same helper on that thread.

// Every "/" turned into "\".
std::string StandardPath(const char* path);
// Every "\" turned into "/".
std::string StandardPathPos(const char* path);
std::wstring StandardPathCString(const std::wstring& path);
// UTF-8 to wide text, every "/" turned into "\".
std::wstring StandardPathString(const std::string& path);
// UTF-8 to wide text, every "\" turned into "/".
std::wstring StandardPathStringPos(const std::string& path);

// The folder of the running executable, with a trailing "/".
const wchar_t* GetModuleDirW();

// Folder choice. The desktop shell installs a chooser that shows a folder
// dialog with the given title and returns the chosen folder, or the empty
// text when the user cancels.
using ZrFolderChooser = std::wstring (*)(void* ownerWindow, const wchar_t* title);
void SetFileSaveDirHook(ZrFolderChooser chooser);
// Asks the installed chooser with the title "选择目录"; without one
// (headless runs, tests) the empty text.
const wchar_t* GetFileSaveDir(void* ownerWindow);

// The folder part of a path: "/" turned into "\", then everything from the
// last "\" on removed; the empty text for a path without "\".
const wchar_t* GetDirFromPath(const wchar_t* path);

// Sorting predicates for point lists with a 1e-8 margin: rows by y, then x;
// and columns by x, then y.
bool ComparePointYX(const AcGePoint2d& a, const AcGePoint2d& b);
bool ComparePointXY(const AcGePoint2d& a, const AcGePoint2d& b);

// Starts "<program folder>/AutoRun/AutoRun" without waiting for it. The
// parameter text is split into arguments the way a Windows program's runtime
// splits its command line (blanks separate, double quotes group, backslashes
// escape quotes) and handed over as an argument vector; no shell is involved.
// Nothing happens when the program is absent, and nothing is reported.
void AutoRunGenesis(const wchar_t* params);
