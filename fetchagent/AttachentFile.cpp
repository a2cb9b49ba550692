/*
 * Fetches one attachment into a folder below a root read from the settings file. The sub folder
 * and file name are checked before they become part of a path, then the folders are made and the
 * transfer runs. The first step that fails ends the call with 1.
 */
#include "fetchagent/AttachentFile.h"

#include <filesystem>
#include <system_error>

#include "fetchagent/CurlTransfer.h"
#include "fetchagent/FetchCommon.h"
#include "platform/IniFile.h"

namespace fs = std::filesystem;

namespace {

// Every "/"-separated component of the sub folder must be a plain name (an
// empty sub folder stands for the root itself).
bool SafeSubFolder(const std::string& subFolder) {
    if (subFolder.empty()) return true;
    std::size_t start = 0;
    while (true) {
        // For the last component end is npos, and the oversized count makes substr take the rest.
        const std::size_t end = subFolder.find('/', start);
        if (!fetchagent::IsSafeLocalName(subFolder.substr(start, end - start))) return false;
        if (end == std::string::npos) return true;
        start = end + 1;
    }
}

}  // namespace

int AttachentFile::ReadConfig() {
    localPath = platform::GetProfileString(fetchagent::ProgramFolder() + iniFile, "Client", "local", "", 255);
    return localPath.empty() ? 1 : 0;
}

int AttachentFile::DownLoadFile() {
    // The root is read anew on each call because a successful one leaves the file's path in
    // localPath.
    if (ReadConfig() != 0) return 1;
    if (!SafeSubFolder(subFolder) || !fetchagent::IsSafeLocalName(fileName)) return 1;
    std::string path = localPath + "/" + subFolder;
    std::error_code ec;
    if (!fs::is_directory(path, ec)) {
        fs::create_directories(path, ec);
        if (ec) return 1;
    }
    path += "/attach";
    if (!fetchagent::MakeFolder(path)) return 1;
    path += "/" + fileName;
    if (!CurlDownloadFile(url, path).success || !fetchagent::FileReadWritable(path)) return 1;
    localPath = path;
    return 0;
}
