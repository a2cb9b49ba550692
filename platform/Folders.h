#pragma once

#include <string>
#include <vector>

// Folder helpers at the operating-system boundary. Paths are UTF-8 with "/".
namespace platform {

// One entry of a folder listing.
struct DirEntry {
    std::string name;
    bool isDir = false;      // a real folder (a link to a folder is not one)
    bool isFile = false;     // a regular file (a link to a file is not one)
    bool isSymlink = false;  // links are listed but never followed
};

// The entries of `folder` without "." and "..", sorted case-insensitively
// (ASCII letters folded to upper case as Windows does, independent of the
// locale), then ordinally, so the
// order is the same on every machine. False when the folder cannot be listed.
bool ListDir(const std::string& folder, std::vector<DirEntry>& entries);

// The ordering ListDir uses.
bool DirNameLess(const std::string& a, const std::string& b);

// Removes everything inside `folder`; the folder itself stays. Refuses (false,
// nothing removed) an empty path, "/", the home folder, a path that is not a
// folder and a link to a folder. Links inside are removed, never followed.
bool ClearDir(const std::string& folder);

// Copies a regular file. Without `overwrite` an existing target makes it fail.
// A source that is a link is refused rather than followed.
bool CopyFile(const std::string& from, const std::string& to, bool overwrite);

// True when `path`, with every part that exists resolved on disk (links
// included) and the rest normalised, is `root` (resolved the same way) or
// lies below it. An empty path or root is never inside.
bool ResolvesInside(const std::string& path, const std::string& root);

// The folder of the running executable, without a trailing "/".
std::string ProgramDir();

// The user's data folder: $XDG_DATA_HOME when it is an absolute path, else
// $HOME/.local/share; without a trailing "/".
std::string UserDataHome();

// Where the local service program keeps its database, files and
// certificates unless told otherwise: "Pellora/localservice" in the user's
// data folder. (The desktop's own "Pellora/service" holds downloads that it
// deletes when they are old, so the service keeps out of it.)
std::string LocalServiceDataDir();

}  // namespace platform
