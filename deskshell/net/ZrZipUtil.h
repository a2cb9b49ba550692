#pragma once

#include <cstdint>
#include <string>

#include "platform/Archive.h"

// Packs files and folders into zip archives and unpacks them, over minizip.
// Paths are wide text (converted to UTF-8 for the file system); the password
// is narrow text: empty writes plain entries, otherwise the zip format's
// traditional password encryption. Entry names use "\" between folder levels.
// The tool keeps nothing between calls; make one on the stack for each use.
class ZrZipUtil {
public:
    // An open archive being written (minizip's zipFile).
    using ZipHandle = void*;

    // Stores the file under its file name (after the last "/", or after the
    // last "\" when there is no "/"). The archive is written under a
    // temporary name beside the target and renamed on success, so a failure
    // leaves no partial archive behind. False when a path is empty, the
    // source cannot be read or the archive cannot be written.
    bool ZipFile(const std::wstring& source, const std::wstring& archive, const std::string& password);
    // Stores the folder's tree with names relative to it (an empty folder
    // gives an empty archive and true). Written atomically as ZipFile.
    bool ZipFolder(const std::wstring& folder, const std::wstring& archive, const std::string& password);
    // Adds the tree of `folder` to an open archive, entry names starting with
    // `prefix` (and "\" when it is not empty): a folder entry for each
    // subfolder, then its contents, in the order platform::ListDir lists them.
    // Symbolic links are not followed and not stored.
    bool AddFolderToZip(const std::wstring& folder, const std::wstring& prefix, ZipHandle zip);
    // Extracts every entry below `target` (created when missing). Stored names
    // may use "\" or "/"; "..", ".", empty parts, a leading "/" and drive
    // letters are dropped, so nothing is written outside the target; link
    // entries are skipped. False when a path is empty, the archive cannot be
    // opened or listed, or it has entries and none could be extracted (wrong
    // password, corrupt data); entries that fail beside others are skipped.
    // An archive past one of the limits is refused at that point: false, the
    // entry being written removed, and `reason` (when given) says which limit.
    bool UnzipToFolder(const std::wstring& archive, const std::wstring& target, const std::string& password,
                       const platform::ArchiveLimits& limits = UnzipLimits(), std::string* reason = nullptr);
    // The limits of an unpacking by default: those of platform::Extract, but
    // an entry at most 1 GiB and the ratio checked past the first 8 MiB
    // written (the tool unpacks downloaded conversion results, none near
    // either).
    static platform::ArchiveLimits UnzipLimits();

private:
    // The password of the archive ZipFolder is writing, for the entries the
    // walk adds; empty outside that call.
    std::string m_password;
};
