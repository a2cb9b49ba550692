#include "fetchagent/CurlTransfer.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>

namespace {

std::atomic<long> g_getSeconds{CurlLimits().getSeconds};
std::atomic<long> g_connectSeconds{CurlLimits().connectSeconds};
std::atomic<long> g_lowSpeedSeconds{CurlLimits().lowSpeedSeconds};

// The one header line both transfers send.
constexpr const char* kUserAgentLine =
    "User-Agent:Mozilla/5.0 (Windows NT 6.1; WOW64) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/65.0.3325.181 Safari/537.36";

// URLs of the job services' replies are used as they come, so only plain
// and secure HTTP may be spoken, redirects included.
constexpr const char* kAllowedProtocols = "http,https";

// libcurl's process-wide set-up, done once before the first handle.
void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

size_t AppendToString(char* data, size_t size, size_t count, void* target) {
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

size_t WriteToFile(char* data, size_t size, size_t count, void* target) {
    return std::fwrite(data, size, count, static_cast<std::FILE*>(target));
}

// Options both transfers share: the header line, the protocols, no signals.
void SetCommonOptions(CURL* handle, curl_slist* headers) {
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, kAllowedProtocols);
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, kAllowedProtocols);
}

// The result of a finished perform: libcurl's code first, then the HTTP
// status (an error page is no success).
CurlResult Outcome(CURL* handle, CURLcode code) {
    CurlResult result;
    if (code != CURLE_OK) {
        result.text = curl_easy_strerror(code);
        return result;
    }
    long status = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    if (status >= 400) {
        result.text = "HTTP " + std::to_string(status);
        return result;
    }
    result.success = true;
    return result;
}

}  // namespace

CurlLimits GetCurlLimits() {
    CurlLimits limits;
    limits.getSeconds = g_getSeconds.load();
    limits.connectSeconds = g_connectSeconds.load();
    limits.lowSpeedSeconds = g_lowSpeedSeconds.load();
    return limits;
}

void SetCurlLimits(const CurlLimits& limits) {
    g_getSeconds.store(limits.getSeconds);
    g_connectSeconds.store(limits.connectSeconds);
    g_lowSpeedSeconds.store(limits.lowSpeedSeconds);
}

AutoCleanMyCurl::~AutoCleanMyCurl() {
    if (m_handle) curl_easy_cleanup(m_handle);
    if (m_headers) curl_slist_free_all(m_headers);
    m_handle = nullptr;
    m_headers = nullptr;
}

std::string ReplaceAll(std::string text, const std::string& what, const std::string& by) {
    if (what.empty()) return text;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + by.size()))
        text.replace(at, what.size(), by);
    return text;
}

CurlResult CurlGetString(const std::string& url) {
    InitCurlOnce();
    CURL* handle = curl_easy_init();
    curl_slist* headers = nullptr;
    AutoCleanMyCurl guard(handle, headers);
    if (!handle) return CurlResult();
    headers = curl_slist_append(headers, kUserAgentLine);
    std::string body;
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, AppendToString);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(handle, CURLOPT_TIMEOUT, g_getSeconds.load());
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
    SetCommonOptions(handle, headers);
    CurlResult result = Outcome(handle, curl_easy_perform(handle));
    if (result.success) result.text = std::move(body);
    return result;
}

CurlResult CurlDownloadFile(const std::string& url, const std::string& localPath) {
    InitCurlOnce();
    const std::string escaped = ReplaceAll(ReplaceAll(url, "#", "%23"), " ", "%20");
    CURL* handle = curl_easy_init();
    curl_slist* headers = nullptr;
    AutoCleanMyCurl guard(handle, headers);
    if (!handle) return CurlResult();
    const std::string partPath = localPath + ".part";
    std::FILE* file = std::fopen(partPath.c_str(), "wb");
    if (!file) return CurlResult();
    headers = curl_slist_append(headers, kUserAgentLine);
    curl_easy_setopt(handle, CURLOPT_URL, escaped.c_str());
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, WriteToFile);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, file);
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle, CURLOPT_ACCEPT_ENCODING, "deflate");
    // A stalled server must not hold the caller forever: no connection
    // within 15 s, or under 1 byte/s for 60 s, ends the transfer.
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, g_connectSeconds.load());
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, g_lowSpeedSeconds.load());
    SetCommonOptions(handle, headers);
    CurlResult result = Outcome(handle, curl_easy_perform(handle));
    const bool closed = std::fclose(file) == 0;
    if (result.success && !closed) result = CurlResult();
    if (result.success && std::rename(partPath.c_str(), localPath.c_str()) != 0) result = CurlResult();
    if (!result.success) {
        // As the file would have been emptied by the transfer, an older
        // copy does not outlive a failed one.
        std::remove(partPath.c_str());
        std::remove(localPath.c_str());
    }
    return result;
}
