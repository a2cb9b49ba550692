/*
 * Sorts the paths a user wants to open into one verdict. CheckOpenInput hands the paths in turn to
 * CheckOne until one is board data; CheckOne sends folders to CheckFolder and files to CheckFile,
 * and both rest on IsLayerFile, which goes by the file type the import driver reports. Folder
 * searches read the disk through ListEntries, so they share its sorted order and its skipping of
 * hidden names and links. No state is kept between calls.
 */
#include "auditcore/intake/OpenInputCheck.h"

#include <algorithm>
#include <filesystem>

#include "auditcore/intake/DesignFileCheck.h"
#include "auditcore/intake/FileKindTests.h"
#include "boardkit/camio/GerberImport.h"
#include "boardkit/model/ZrStringUtil.h"

namespace fs = std::filesystem;

namespace intake {
namespace {

struct FolderEntries {
    std::vector<std::string> files;
    std::vector<std::string> folders;
};

// The regular files and folders directly in a folder, in sorted order;
// hidden names and links are left out.
FolderEntries ListEntries(const std::string& folder) {
    FolderEntries out;
    std::error_code ec;
    // An unreadable folder gives an empty list, and an error midway keeps what was read so far,
    // since ec ends the loop instead of throwing.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.empty() || name[0] == '.') continue;
        // The status is that of the entry itself, not of a link's target. A link is then neither
        // file nor folder, so the search cannot run in circles through one.
        const fs::file_status st = it->symlink_status(ec);
        if (ec) break;
        if (fs::is_regular_file(st)) out.files.push_back(it->path().string());
        if (fs::is_directory(st)) out.folders.push_back(it->path().string());
    }
    std::sort(out.files.begin(), out.files.end());
    std::sort(out.folders.begin(), out.folders.end());
    return out;
}

bool HoldsLayerFileDirectly(const FolderEntries& entries) {
    return std::any_of(entries.files.begin(), entries.files.end(), IsLayerFile);
}

void CollectBelow(const std::string& folder, int depth, std::vector<std::string>& found) {
    // Direct subfolders of the job are depth 1, so with a limit of 4 job/a/b/c/d is still read and
    // job/a/b/c/d/e is not.
    if (depth > kJobFolderDepth) return;
    const FolderEntries entries = ListEntries(folder);
    for (const std::string& file : entries.files)
        if (IsLayerFile(file)) found.push_back(file);
    for (const std::string& sub : entries.folders) CollectBelow(sub, depth + 1, found);
}

bool IsTgz(const std::string& path) { return NameSuffix(path) == "tgz"; }

OpenInput CheckFolder(const std::string& folder) {
    if (IsOdbJobFolder(folder)) return OpenInput::Board;
    // NestedLayerFiles returns nothing for a folder with layer files of its own, so those need the
    // direct test.
    if (HoldsLayerFileDirectly(ListEntries(folder)) || !NestedLayerFiles(folder).empty()) return OpenInput::Board;
    return OpenInput::FolderWithoutBoard;
}

OpenInput CheckFile(const std::string& path, bool single) {
    std::error_code ec;
    // A failed size query sets ec and does not return 0, so such a file goes on to the tests
    // below.
    if (fs::file_size(path, ec) == 0 && !ec) return OpenInput::EmptyFile;
    if (IsTgz(path) || IsLayerFile(path)) return OpenInput::Board;
    if (single && DesignFileCheck(path).Recognize()) return OpenInput::DesignFile;
    return OpenInput::NotBoardFile;
}

OpenInput CheckOne(const std::string& path, bool single) {
    std::error_code ec;
    // Links are followed here, so a link the user picked counts as its target; a dangling one is
    // Missing.
    const fs::file_status st = fs::status(path, ec);
    if (path.empty() || !fs::exists(st)) return OpenInput::Missing;
    if (fs::is_directory(st)) return CheckFolder(path);
    return CheckFile(path, single);
}

}  // namespace

bool IsLayerFile(const std::string& path) {
    GerberImport* driver = GerberImport::Create();
    const FileType type = driver->GetFileType(ZrStringToWString(path));
    driver->Release();
    return type == FILE_RS274X || type == FILE_EXCELLON;
}

bool IsOdbJobFolder(const std::string& folder) {
    std::error_code ec;
    return fs::is_regular_file(fs::path(folder) / "matrix" / "matrix", ec);
}

std::vector<std::string> NestedLayerFiles(const std::string& folder) {
    const FolderEntries entries = ListEntries(folder);
    std::vector<std::string> found;
    if (HoldsLayerFileDirectly(entries)) return found;
    for (const std::string& sub : entries.folders) CollectBelow(sub, 1, found);
    return found;
}

OpenInput CheckOpenInput(const std::vector<std::string>& paths) {
    if (paths.empty()) return OpenInput::Missing;
    const bool single = paths.size() == 1;
    OpenInput first = OpenInput::Missing;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const OpenInput verdict = CheckOne(paths[i], single);
        if (verdict == OpenInput::Board) return verdict;
        // Without board data the first path decides: an empty file followed by a text file gives
        // EmptyFile.
        if (i == 0) first = verdict;
    }
    return first;
}

}  // namespace intake
