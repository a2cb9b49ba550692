#pragma once

#include <string>

#include <curl/curl.h>

// Blocking HTTP transfers over libcurl's easy interface, shared by every
// loader of the job download library.

// The outcome of one transfer.
struct CurlResult {
    bool success = false;
    // GET: the body on success. Download: empty on success. After a failure
    // libcurl's text for its code, "HTTP <status>" for an answer of status
    // 400 or more, or empty when no handle was made or the file did not open.
    std::string text;
};

// Releases the easy handle and the header list of one transfer when it ends.
class AutoCleanMyCurl {
public:
    AutoCleanMyCurl(CURL*& handle, curl_slist*& headers) : m_handle(handle), m_headers(headers) {}
    virtual ~AutoCleanMyCurl();
    AutoCleanMyCurl(const AutoCleanMyCurl&) = delete;
    AutoCleanMyCurl& operator=(const AutoCleanMyCurl&) = delete;

private:
    CURL*& m_handle;
    curl_slist*& m_headers;
};

// The text with every occurrence of `what` replaced by `by` (an empty `what`
// changes nothing).
std::string ReplaceAll(std::string text, const std::string& what, const std::string& by);

// The limits of a transfer: in seconds the whole GET, the connection of a
// download, how long a download may move under one byte a second (its idle
// limit) and the whole download (a few times the idle limit, so that a peer
// sending a byte now and then cannot hold it); the largest GET answer and
// downloaded file in bytes; and how many times its bytes on the wire a
// content-encoded download may grow when decoded (checked past the floor).
// The program keeps the defaults; tests shorten them.
struct CurlLimits {
    long getSeconds = 15;
    long connectSeconds = 15;
    long lowSpeedSeconds = 60;
    long downloadSeconds = 240;
    long long maxAnswerBytes = 64LL << 20;
    long long maxDownloadBytes = 2LL << 30;
    long long maxRatio = 200;
    long long ratioFloorBytes = 64LL << 20;
};
CurlLimits GetCurlLimits();
void SetCurlLimits(const CurlLimits& limits);

// GET of the URL as it stands (nothing escaped), within 15 seconds, without
// following redirects (a redirect answer fails as "HTTP <status>"); the body
// comes back as the text. An answer over the cap fails.
CurlResult CurlGetString(const std::string& url);

// Downloads the URL ("#" sent as "%23", then blanks as "%20") into the local
// path, following redirects to the same scheme, host and port only (five at
// most; any other fails as "redirect refused: <status>"). The bytes go to
// "<path>.part", which replaces the path only after a complete transfer; a
// failed one leaves no file at either name (an older file at the path is
// removed as well). A file over the cap fails as "download larger than N
// bytes", a decoded body that outgrows its wire bytes by more than the
// ratio as "download expands more than N times".
CurlResult CurlDownloadFile(const std::string& url, const std::string& localPath);
