/*
 * Blocking JSON posts and multipart file uploads to the web service. Both kinds of exchange go
 * through PrepareRequest first, and nothing is sent if it refuses. A post hands back the transport
 * status, while an upload reads the service's answer and reduces it to a small result code.
 * uploadFileWithRetry sits on top: it takes the address from the process-wide settings, repeats an
 * upload that returned 1 and renumbers the outcome for its callers.
 */
#include "deskshell/net/zrHttpUploadManage.h"

#include <memory>

#include <QFile>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include "deskshell/net/HttpTransport.h"
#include "deskshell/net/LogMasking.h"
#include "deskshell/net/ReplyTimeOut.h"
#include "deskshell/net/ServiceBody.h"
#include "deskshell/net/ServiceClientSettings.h"

namespace {

constexpr int kPostJsonTimeoutMs = 2000;

QString CaFilePath() {
    return QString::fromStdString(ServiceClientSettings::Instance().AppDir()) + QStringLiteral("/velmora.crt");
}

// The request with its User-Agent and, for https, the CA file's TLS set-up.
// False when the URL is https and the CA file is missing: nothing may be
// sent then.
bool PrepareRequest(const std::string& url, QNetworkRequest& request) {
    request = http_transport::MakeRequest(QString::fromStdString(url), http_transport::kPostUserAgent);
    // An empty URL skips the TLS set-up and is not refused here.
    if (url.empty()) return true;
    // A failed set-up stops https only; a plain http URL goes on whatever this call returns.
    const bool tls = http_transport::UseCaFileTls(request, CaFilePath());
    return tls || !http_transport::IsHttps(request.url());
}

// Shared by both posts. A null `answer` means the caller wants the status alone, so no body is
// asked for.
int PostJsonWith(const std::string& json, const std::string& url, int timeoutMs, std::string* answer) {
    QNetworkRequest request;
    if (!PrepareRequest(url, request)) return http_transport::TlsUnavailableStatus();
    request.setRawHeader("Content-Type", "application/json");
    QByteArray body;
    const int status = http_transport::PostAndWait(request, QByteArray::fromStdString(json), timeoutMs, answer ? &body : nullptr);
    if (status == 0 && answer) {
        *answer = body.toStdString();
        ServiceLog("postdata recvdata " + MaskSecrets(*answer));
    }
    return status;
}

// The file path as the filename attribute: the whole path as given, with
// `"` escaped and CR and LF dropped, so that the header stays one well-formed
// line whatever a Linux file name holds.
QByteArray FileNameAttribute(const std::string& path) {
    QByteArray text;
    for (char c : path) {
        if (c == '\r' || c == '\n') continue;
        if (c == '"') text += '\\';
        text += c;
    }
    return text;
}

QHttpPart TextPart(const QByteArray& name, const std::string& text) {
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentDispositionHeader, QByteArray("form-data; name=\"" + name + "\""));
    part.setBody(QByteArray::fromStdString(text));
    return part;
}

// The form's result code from the answer's "code" and "msg".
int AnswerResult(const ServiceBody& body, std::string& result) {
    if (body.code == "0") return 0;
    if (body.code == "5") return 2;
    if (body.code == "10") {
        result = body.data.result;
        return 3;
    }
    if (body.code == "4" && body.msg.find("1005") != std::string::npos) return 4;
    if (body.code == "4" && body.msg.find("1011") != std::string::npos) return 5;
    return 1;
}

}  // namespace

zrHttpUploadManage::zrHttpUploadManage(QObject* parent) : QObject(parent) {}

int zrHttpUploadManage::PostJson(const std::string& json, const std::string& url) {
    return PostJsonWith(json, url, kPostJsonTimeoutMs, nullptr);
}

int zrHttpUploadManage::PostJsonReply(const std::string& json, const std::string& url, std::string& answer,
                                      int timeoutMs) {
    return PostJsonWith(json, url, timeoutMs, &answer);
}

int zrHttpUploadManage::UploadMultipart(const std::string& requestDocument, const std::string& filePath,
                                        const std::string& url, std::string& pcburl, std::string& pushdata,
                                        std::string& result, const std::string& type) {
    QNetworkRequest request;
    if (!PrepareRequest(url, request)) return 1;
    auto file = std::make_unique<QFile>(QString::fromStdString(filePath));
    if (!file->open(QIODevice::ReadOnly)) return 1;

    auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    form->append(TextPart("req_data", requestDocument));
    if (!type.empty()) form->append(TextPart("type", type));
    QHttpPart filePart;
    filePart.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QByteArray("form-data; name=\"file\"; filename=\"" + FileNameAttribute(filePath) + "\""));
    // The part only borrows the device, so the open file must outlive the transfer. The form
    // becomes its owner here; until then the unique_ptr closes it on an early return.
    filePart.setBodyDevice(file.get());
    file.release()->setParent(form);
    form->append(filePart);

    QNetworkAccessManager manager;
    QNetworkReply* reply = manager.post(request, form);
    // Completes the ownership chain: the manager owns the reply, the reply the form, the form the
    // file. All go when the local manager does, so the answer has to be read before returning.
    form->setParent(reply);
    auto* guard = new QNetworkReplyTimeOut(reply);
    guard->Start(http_transport::TransferIdleLimitMs());
    guard->Exec();
    const int status = guard->Status();

    int code = 1;
    if (status == 0) {
        const std::string answer = reply->readAll().toStdString();
        ServiceLog("uploadfile recvdata " + MaskSecrets(answer));
        ServiceBody body;
        if (body.FromJson(answer) == 0) {
            code = AnswerResult(body, result);
            // Empty members leave the caller's strings alone, so a value from a first attempt
            // survives a second one that brings none.
            if (!body.data.pcburl.empty()) pcburl = body.data.pcburl;
            if (!body.data.pushdata.empty()) pushdata = body.data.pushdata;
        }
    }
    // Logs the transport status, not the returned code: an upload the service turned down still
    // shows 0.
    ServiceLog("uploadfile web code " + std::to_string(status));
    return code;
}

int uploadFileWithRetry(const std::string& envelope, const std::string& filePath, std::string& pcburl,
                        std::string& pushdata, std::string& result, const std::string& type) {
    const std::string url = ServiceClientSettings::Instance().UploadUrl();
    // 1 is kept for this case, since kMapped never yields it.
    if (url.empty()) return 1;
    int upload = 1;
    for (int attempt = 0; attempt < 2 && upload == 1; ++attempt) {
        zrHttpUploadManage manager;
        upload = manager.UploadMultipart(envelope, filePath, url, pcburl, pushdata, result, type);
    }
    // Indexed by the upload's result: service code "10" gives 3 and leaves as 4, and two failed
    // attempts give 1 and leave as 2.
    static const int kMapped[] = {0, 2, 3, 4, 5, 6};
    return upload >= 0 && upload <= 5 ? kMapped[upload] : 2;
}
