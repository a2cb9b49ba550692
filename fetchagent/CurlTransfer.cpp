#include "fetchagent/CurlTransfer.h"

#include <cstdio>
#include <mutex>
#include <string>

namespace {

std::mutex g_limitsMutex;
CurlLimits g_limits;

CurlLimits Limits() {
    std::lock_guard<std::mutex> lock(g_limitsMutex);
    return g_limits;
}

constexpr int kMaxRedirects = 5;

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

// Where the body of a GET goes, with its cap.
struct StringSink {
    std::string body;
    long long cap = 0;
    bool tooLarge = false;
};

size_t AppendToString(char* data, size_t size, size_t count, void* target) {
    auto* sink = static_cast<StringSink*>(target);
    if (static_cast<long long>(sink->body.size() + size * count) > sink->cap) {
        sink->tooLarge = true;
        return 0;  // ends the transfer with a write error
    }
    sink->body.append(data, size * count);
    return size * count;
}

// Where a download goes, with its cap and ratio limit.
struct FileSink {
    std::FILE* file = nullptr;
    CURL* handle = nullptr;
    CurlLimits limits;
    long long written = 0;
    std::string failure;  // why the sink ended the transfer
};

bool ExpandsTooMuch(const FileSink& sink) {
    if (sink.limits.maxRatio <= 0 || sink.written <= sink.limits.ratioFloorBytes) return false;
    curl_off_t wire = 0;
    curl_easy_getinfo(sink.handle, CURLINFO_SIZE_DOWNLOAD_T, &wire);
    return wire >= 0 && sink.written / sink.limits.maxRatio > wire;
}

size_t WriteToFile(char* data, size_t size, size_t count, void* target) {
    auto* sink = static_cast<FileSink*>(target);
    sink->written += static_cast<long long>(size * count);
    if (sink->written > sink->limits.maxDownloadBytes) {
        sink->failure = "download larger than " + std::to_string(sink->limits.maxDownloadBytes) + " bytes";
        return 0;
    }
    if (ExpandsTooMuch(*sink)) {
        sink->failure = "download expands more than " + std::to_string(sink->limits.maxRatio) + " times";
        return 0;
    }
    return std::fwrite(data, size, count, sink->file);
}

// True when both URLs have the same scheme, host and port.
bool SameOrigin(const std::string& a, const std::string& b) {
    const auto part = [](CURLU* u, CURLUPart which) {
        char* text = nullptr;
        std::string value;
        if (curl_url_get(u, which, &text, CURLU_DEFAULT_PORT) == CURLUE_OK && text) value = text;
        curl_free(text);
        return value;
    };
    CURLU* ua = curl_url();
    CURLU* ub = curl_url();
    bool same = curl_url_set(ua, CURLUPART_URL, a.c_str(), 0) == CURLUE_OK &&
                curl_url_set(ub, CURLUPART_URL, b.c_str(), 0) == CURLUE_OK;
    for (CURLUPart which : {CURLUPART_SCHEME, CURLUPART_HOST, CURLUPART_PORT})
        same = same && part(ua, which) == part(ub, which);
    curl_url_cleanup(ua);
    curl_url_cleanup(ub);
    return same;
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
    if (status >= 300) {
        result.text = "HTTP " + std::to_string(status);
        return result;
    }
    result.success = true;
    return result;
}

}  // namespace

CurlLimits GetCurlLimits() {
    return Limits();
}

void SetCurlLimits(const CurlLimits& limits) {
    std::lock_guard<std::mutex> lock(g_limitsMutex);
    g_limits = limits;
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
    const CurlLimits limits = Limits();
    StringSink sink;
    sink.cap = limits.maxAnswerBytes;
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, AppendToString);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(handle, CURLOPT_TIMEOUT, limits.getSeconds);
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(sink.cap));
    SetCommonOptions(handle, headers);
    CurlResult result = Outcome(handle, curl_easy_perform(handle));
    if (sink.tooLarge) result.text = "answer larger than " + std::to_string(sink.cap) + " bytes";
    if (result.success) result.text = std::move(sink.body);
    return result;
}

namespace {

// One GET of `url` into the open file, without following redirects.
CurlResult DownloadOnce(const std::string& url, std::FILE* file, std::string& redirect) {
    CURL* handle = curl_easy_init();
    curl_slist* headers = nullptr;
    AutoCleanMyCurl guard(handle, headers);
    if (!handle) return CurlResult();
    headers = curl_slist_append(headers, kUserAgentLine);
    FileSink sink;
    sink.file = file;
    sink.handle = handle;
    sink.limits = GetCurlLimits();
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, WriteToFile);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(handle, CURLOPT_ACCEPT_ENCODING, "deflate");
    curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(sink.limits.maxDownloadBytes));
    // A stalled server must not hold the caller forever: no connection
    // within 15 s, under 1 byte/s for 60 s, or 240 s in all end the transfer.
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, sink.limits.connectSeconds);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, sink.limits.lowSpeedSeconds);
    curl_easy_setopt(handle, CURLOPT_TIMEOUT, sink.limits.downloadSeconds);
    SetCommonOptions(handle, headers);
    const CURLcode code = curl_easy_perform(handle);
    CurlResult result = Outcome(handle, code);
    if (code == CURLE_FILESIZE_EXCEEDED)
        result.text = "download larger than " + std::to_string(sink.limits.maxDownloadBytes) + " bytes";
    if (!sink.failure.empty()) result.text = sink.failure;
    long status = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    char* location = nullptr;
    redirect.clear();
    if (code == CURLE_OK && status >= 300 && status < 400 &&
        curl_easy_getinfo(handle, CURLINFO_REDIRECT_URL, &location) == CURLE_OK && location)
        redirect = location;
    if (code == CURLE_OK && status >= 300 && status < 400) result.text = "redirect refused: " + std::to_string(status);
    return result;
}

}  // namespace

CurlResult CurlDownloadFile(const std::string& url, const std::string& localPath) {
    InitCurlOnce();
    std::string current = ReplaceAll(ReplaceAll(url, "#", "%23"), " ", "%20");
    const std::string partPath = localPath + ".part";
    CurlResult result;
    for (int hop = 0; hop <= kMaxRedirects; ++hop) {
        std::FILE* file = std::fopen(partPath.c_str(), "wb");
        if (!file) return CurlResult();
        std::string redirect;
        result = DownloadOnce(current, file, redirect);
        const bool closed = std::fclose(file) == 0;
        if (result.success && !closed) result = CurlResult();
        // Only a redirect to the same scheme, host and port is followed.
        if (redirect.empty() || !SameOrigin(current, redirect)) break;
        current = redirect;
    }
    if (result.success && std::rename(partPath.c_str(), localPath.c_str()) != 0) result = CurlResult();
    if (!result.success) {
        // As the file would have been emptied by the transfer, an older
        // copy does not outlive a failed one.
        std::remove(partPath.c_str());
        std::remove(localPath.c_str());
    }
    return result;
}
