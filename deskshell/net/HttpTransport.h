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

// True when the URL's scheme is http or https: the only addresses fetched
// (a URL out of a server's reply may name anything, file:// included).
bool IsWebUrl(const QUrl& url);

// A request for the URL (parsed leniently) with the User-Agent header. A
// redirect is followed only to the same scheme, host and port; any other
// ends the reply with QNetworkReply::InsecureRedirectError.
QNetworkRequest MakeRequest(const QString& url, const char* userAgent);

// Posts the body and waits with a reply guard of `timeoutMs` (an idle
// limit; the whole post has TransferTotalLimitMs of it). Returns the guard's
// status: 0, the reply's error number, 4 when a limit ran out, or
// kTooLargeStatus. A URL that is not http(s) sends nothing and gives
// QNetworkReply::ProtocolUnknownError. On 0 the whole answer body goes to
// `answer`.
int PostAndWait(const QNetworkRequest& request, const QByteArray& body, int timeoutMs, QByteArray* answer);

// The idle limit (ms) of downloads and multipart uploads: a transfer that
// moves no byte for this long ends as failed. 60 s; tests may shorten it.
int TransferIdleLimitMs();
void SetTransferIdleLimitMs(int ms);

// Every transfer also ends after its total limit, the idle limit times this
// factor (4 by default), so that a peer sending a byte now and then cannot
// hold it for ever.
int TransferTotalFactor();
void SetTransferTotalFactor(int factor);
int TransferTotalLimitMs(int idleLimitMs);

// The largest answer a post or upload keeps in memory (64 MiB) and the
// largest file a download writes (2 GiB); a transfer that announces or
// delivers more ends as too large. Tests may lower them.
qint64 MaxReplyBytes();
void SetMaxReplyBytes(qint64 bytes);
qint64 MaxDownloadBytes();
void SetMaxDownloadBytes(qint64 bytes);

// The status of an answer over MaxReplyBytes (outside Qt's error numbers).
constexpr int kTooLargeStatus = 1000;

// The status a request gets when it cannot be made safe to send (an https
// URL without its CA file): QNetworkReply::SslHandshakeFailedError.
int TlsUnavailableStatus();

}  // namespace http_transport
