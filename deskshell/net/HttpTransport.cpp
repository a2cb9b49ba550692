/*
 * Prepares web requests and their TLS settings, runs a blocking post and holds the transfer
 * limits. A request comes from MakeRequest, and UseSystemTls or UseCaFileTls can then give it a
 * verifying configuration. PostAndWait adds no TLS settings of its own, so that step has to come
 * before the post. The limits are process-wide atomics behind getters and setters, so a changed
 * value applies to every later read.
 */
#include "deskshell/net/HttpTransport.h"

#include <atomic>
#include <memory>

#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslSocket>

#include "deskshell/net/ReplyTimeOut.h"

namespace http_transport {

const char* const kPostUserAgent = "Mozilla/5.0 (Windows NT 5.1; rv:10.0.1) Gecko/20100101 Firefox/10.0.1";
const char* const kDownloadUserAgent =
    "Mozilla/5.0 (Windows NT 6.1; WOW64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/65.0.3325.181 "
    "Safari/537.36";

namespace {

std::atomic<int> g_idleLimitMs{60000};
std::atomic<int> g_totalFactor{4};
std::atomic<qint64> g_maxReplyBytes{qint64(64) << 20};
// The cast comes before the shift because 2 << 30 is 2147483648, one more than a 32-bit int can
// hold.
std::atomic<qint64> g_maxDownloadBytes{qint64(2) << 30};

// Works on a copy of the default configuration, so the stricter settings reach only the requests
// given this result.
QSslConfiguration VerifyingConfiguration() {
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    tls.setProtocol(QSsl::SecureProtocols);
    return tls;
}

}  // namespace

bool IsHttps(const QUrl& url) {
    return url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
}

void UseSystemTls(QNetworkRequest& request) {
    if (IsHttps(request.url())) request.setSslConfiguration(VerifyingConfiguration());
}

bool UseCaFileTls(QNetworkRequest& request, const QString& caFile) {
    // On false the request is unchanged and has no CA restriction, so the caller has to check the
    // result before sending.
    if (!QFileInfo(caFile).isFile()) return false;
    QSslConfiguration tls = VerifyingConfiguration();
    // Only the CAs of the file are trusted (a path, never a wildcard).
    tls.setCaCertificates(QSslCertificate::fromPath(caFile, QSsl::Pem, QSslCertificate::PatternSyntax::FixedString));
    request.setSslConfiguration(tls);
    return true;
}

bool IsWebUrl(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

QNetworkRequest MakeRequest(const QString& url, const char* userAgent) {
    QNetworkRequest request(QUrl(url, QUrl::TolerantMode));
    request.setRawHeader("User-Agent", userAgent);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    return request;
}

int PostAndWait(const QNetworkRequest& request, const QByteArray& body, int timeoutMs, QByteArray* answer) {
    if (!IsWebUrl(request.url())) return QNetworkReply::ProtocolUnknownError;
    // Each call has its own manager, which lives until the return and ends the reply with it.
    auto manager = std::make_unique<QNetworkAccessManager>();
    QNetworkReply* reply = manager->post(request, body);
    auto* guard = new zrNetworkReplyTimeOut(reply);
    guard->Start(timeoutMs);
    // This blocks until the guard is finished; the status and the body are read afterwards, while
    // the manager still keeps the reply alive.
    guard->Exec();
    const int status = guard->Status();
    // On any other status the caller's answer is left untouched.
    if (status == 0 && answer) *answer = reply->readAll();
    // The manager takes the reply (and its guard) with it; an unfinished
    // reply is aborted.
    return status;
}

int TransferIdleLimitMs() {
    return g_idleLimitMs.load();
}

void SetTransferIdleLimitMs(int ms) {
    g_idleLimitMs.store(ms);
}

int TransferTotalFactor() {
    return g_totalFactor.load();
}

void SetTransferTotalFactor(int factor) {
    g_totalFactor.store(factor);
}

// The product is taken in 64 bits and capped at the largest int: with factor 4, 60000 gives 240000
// ms, while 600000000 would give 2400000000 and returns 2147483647.
int TransferTotalLimitMs(int idleLimitMs) {
    const qint64 total = qint64(idleLimitMs) * g_totalFactor.load();
    return total > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(total);
}

qint64 MaxReplyBytes() {
    return g_maxReplyBytes.load();
}

void SetMaxReplyBytes(qint64 bytes) {
    g_maxReplyBytes.store(bytes);
}

qint64 MaxDownloadBytes() {
    return g_maxDownloadBytes.load();
}

void SetMaxDownloadBytes(qint64 bytes) {
    g_maxDownloadBytes.store(bytes);
}

int TlsUnavailableStatus() {
    return QNetworkReply::SslHandshakeFailedError;
}

}  // namespace http_transport
