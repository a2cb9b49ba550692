/*
 * Turns the loaders' raw inputs, such as a settings file, a command-line text, a service reply or
 * a packed file, into checked values, and makes the folders that downloads go into. Failures come
 * back as return values, so each caller words its own message. Nothing is kept between calls
 * except the substitute program folder, which a mutex guards.
 */
#include "fetchagent/FetchCommon.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>

#include "auditcore/framework/AuditJson.h"
#include "auditcore/framework/AuditResultInfo.h"
#include "boardkit/model/ZrCompress.h"
#include "platform/Folders.h"
#include "platform/IniFile.h"

namespace fetchagent {

namespace {

std::mutex g_folderMutex;
std::string g_folderForTests;

}  // namespace

std::string ProgramFolder() {
    {
        // The string is copied while the lock is held, since another thread may be replacing it.
        std::lock_guard<std::mutex> lock(g_folderMutex);
        if (!g_folderForTests.empty()) return g_folderForTests + "/";
    }
    return platform::ProgramDir() + "/";
}

void SetProgramFolderForTests(const std::string& folder) {
    std::lock_guard<std::mutex> lock(g_folderMutex);
    g_folderForTests = folder;
}

std::string ServiceAddress(const char* fileName) {
    return platform::GetProfileString(ProgramFolder() + fileName, "Client", "domainUrl", "", 255);
}

bool IsSafeLocalName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    return name.find('/') == std::string::npos && name.find('\\') == std::string::npos;
}

void SplitNameList(std::string list, const std::string& separator, std::vector<std::string>& names) {
    std::size_t at = list.find(separator);
    if (at == std::string::npos) {
        if (!list.empty()) names.push_back(list);
        return;
    }
    while (at != std::string::npos) {
        names.push_back(list.substr(0, at));
        list.erase(0, at + separator.size());
        at = list.find(separator);
    }
    names.push_back(list);
}

bool HasKeyAndSign(const std::string& parameter) {
    return parameter.find("key") != std::string::npos && parameter.find("sign") != std::string::npos;
}

std::string QueryPart(const std::string& parameter) {
    const std::size_t at = parameter.find("key");
    if (at == std::string::npos) return std::string();
    // The length leaves out the last character: for key=1&sign=2" (13 characters, at 0) it is 12,
    // which drops the quote. A match has at least three characters, so the subtraction cannot go
    // below zero.
    return parameter.substr(at, parameter.size() - 1 - at);
}

bool ParseServiceReply(const std::string& body, Json::Value& data) {
    Json::Value root;
    if (!JsonFromText(body, root) || !root.isObject()) return false;
    const Json::Value* code = root.find("code", "code" + 4);
    if (!code || !code->isInt() || code->asInt() == 0) return false;
    const Json::Value* found = root.find("data", "data" + 4);
    // A reply without "data" gives an empty object, whose keys then all read as "". A "data" of
    // null is found but is no object, so it fails.
    data = found ? *found : Json::Value(Json::objectValue);
    return data.isObject();
}

bool ReadReplyText(const Json::Value& data, const char* key, std::string& out) {
    out.clear();
    const Json::Value* v = data.find(key, key + std::char_traits<char>::length(key));
    if (!v || v->isNull()) return true;
    if (!v->isString()) return false;
    out = v->asString();
    return true;
}

// Only the leading number counts: "8x" gives 8, "0" gives 5 and "100" gives 32. A number too large
// for long comes back from strtol as the largest long and so also ends at 32.
int WorkerCountSetting(const std::string& text) {
    constexpr int kDefault = 5;
    constexpr int kMost = 32;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || end == text.c_str() || value < 1) return kDefault;
    return value > kMost ? kMost : static_cast<int>(value);
}

bool MakeFolder(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) == 0) return S_ISDIR(info.st_mode);
    // Another thread or process may make the folder between the stat and the mkdir, so EEXIST
    // counts as success.
    return mkdir(path.c_str(), 0777) == 0 || errno == EEXIST;
}

bool MakeJobFolder(const std::string& cache, const std::string& id, std::string& path) {
    // path is set before each attempt, so after a failure it names the folder for FolderError.
    path = cache;
    if (!MakeFolder(path)) return false;
    path += "/" + id;
    // A job id that is no plain name would lead outside the cache.
    return IsSafeLocalName(id) && MakeFolder(path);
}

std::string FolderError(const std::string& path) {
    return "创建目录" + path + "失败，请确定本地磁盘有足够空间";
}

bool FileReadWritable(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), R_OK | W_OK) == 0;
}

int LoadPackedResult(const std::string& path, ZrJob* job, AuditResultInfo*& result) {
    result = nullptr;
    char* unpacked = nullptr;
    ZrCompress compress;
    const int n = compress.DecompressFileToMemory(path.c_str(), unpacked);
    if (n < 0) return 1;
    // The text keeps every unpacked byte and gains a terminating zero.
    std::string text(unpacked, static_cast<std::size_t>(n));
    delete[] unpacked;
    AuditResultInfo* loaded = AuditResultInfo::Create(job);
    if (loaded->LoadAuditResult(text.c_str()) != 0) {
        loaded->Release();
        return 2;
    }
    // The caller's pointer stays null until the text has parsed, so it never refers to the object
    // released above.
    result = loaded;
    return 0;
}

}  // namespace fetchagent
