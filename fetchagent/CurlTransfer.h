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

// The limits that end a stalled transfer, in seconds: the whole GET, the
// connection of a download, and how long a download may move under one
// byte a second. The program keeps the defaults; tests shorten them.
struct CurlLimits {
    long getSeconds = 15;
    long connectSeconds = 15;
    long lowSpeedSeconds = 60;
};
CurlLimits GetCurlLimits();
void SetCurlLimits(const CurlLimits& limits);

// GET of the URL as it stands (nothing escaped), within 15 seconds, without
// following redirects; the body comes back as the text.
CurlResult CurlGetString(const std::string& url);

// Downloads the URL ("#" sent as "%23", then blanks as "%20") into the local
// path, following redirects. The bytes go to "<path>.part", which replaces
// the path only after a complete transfer; a failed one leaves no file at
// either name (an older file at the path is removed as well).
CurlResult CurlDownloadFile(const std::string& url, const std::string& localPath);
