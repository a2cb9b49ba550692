#pragma once

#include <QByteArray>
#include <QNetworkRequest>
#include <QString>
#include <QUrl>

// The pieces the service client's HTTP requesters share: the User-Agent
// texts the peers expect, the TLS set-up of an https request, the blocking
// post with the reply guard, and the idle limit of long transfers.
namespace http_transport {

// The browser texts the service's web peers look at.
extern const char* const kPostUserAgent;
extern const char* const kDownloadUserAgent;

// True when the URL's scheme is https (in any letter case).
bool IsHttps(const QUrl& url);

// An https request verifies the peer's chain and host name against the
// system's trusted roots, with the platform's secure TLS versions only.
// Plain http requests are left as they are.
void UseSystemTls(QNetworkRequest& request);
// An https request verifies its peer against the PEM certificates of the
// CA file only. False (nothing set) when the file does not exist.
bool UseCaFileTls(QNetworkRequest& request, const QString& caFile);

// A request for the URL (parsed leniently) with the User-Agent header.
QNetworkRequest MakeRequest(const QString& url, const char* userAgent);

// Posts the body and waits with a reply guard of `timeoutMs` (an idle
// limit). Returns the guard's status: 0, the reply's error number, or 4
// when the limit ran out. On 0 the whole answer body goes to `answer`.
int PostAndWait(const QNetworkRequest& request, const QByteArray& body, int timeoutMs, QByteArray* answer);

// The idle limit (ms) of downloads and multipart uploads: a transfer that
// moves no byte for this long ends as failed. 60 s; tests may shorten it.
int TransferIdleLimitMs();
void SetTransferIdleLimitMs(int ms);

// The status a request gets when it cannot be made safe to send (an https
// URL without its CA file): QNetworkReply::SslHandshakeFailedError.
int TlsUnavailableStatus();

}  // namespace http_transport
