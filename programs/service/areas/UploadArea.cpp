// Uploads: the desktop's files (BOM workbooks, an order's PCB data, design
// files for conversion) stored under "files" of the service's folder with a
// row each, served back at the address the reply names; and the signed BOM
// information reports.
#include <httplib.h>

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>

#include "auditcore/intake/MD5.h"
#include "deskshell/net/ServiceJson.h"
#include "deskshell/net/ServiceState.h"
#include "deskshell/net/ServiceText.h"
#include "programs/service/ServiceContext.h"
#include "programs/service/ServiceHttp.h"
#include "programs/service/ServiceLogFile.h"
#include "programs/service/ServiceRoutes.h"
#include "programs/service/ServiceSecrets.h"
#include "programs/service/ServiceStore.h"
#include "programs/service/ServiceWire.h"
#include "programs/service/areas/OrderAreaParts.h"
#include "programs/service/areas/ServiceAreaList.h"

namespace {

using service_wire::CodeBody;

// Creates the file and writes it whole, and fails if the path already exists, so a stored file is
// not overwritten. True means that the bytes were also flushed to disk and the close succeeded.
bool WriteNewFile(const std::string& path, const std::string& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    std::size_t done = 0;
    // write may take fewer bytes than asked, so the rest is offered again from where it stopped;
    // empty content skips the loop and still counts as whole.
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written <= 0) break;
        done += static_cast<std::size_t>(written);
    }
    const bool whole = done == bytes.size() && ::fsync(fd) == 0;
    // The close comes first in the condition so that it also runs after a failed write; the other
    // way round the descriptor would stay open.
    return ::close(fd) == 0 && whole;
}

// The reply text of an upload: the body itself, as the upload reader reads it.
void SendBody(httplib::Response& response, const ServiceBody& body) {
    response.set_content(body.ToJson(), "application/json");
}

// Stores the file part; the stored name, or empty when it failed.
std::string StoreFile(ServiceContext& context, std::int64_t account, const std::string& kind,
                      const httplib::MultipartFormData& file) {
    UploadRow row;
    row.accountId = account;
    row.kind = kind;
    // This name becomes part of both the disk path and the download address, so it must keep to
    // the characters that the /files/ pattern in RegisterUploadArea accepts.
    row.name = service_http::SafeFileName(file.filename);
    // The random part makes the stored file's address unguessable.
    row.storedName = service_secrets::NewToken().substr(0, 24) + "-" + row.name;
    row.size = static_cast<std::int64_t>(file.content.size());
    MD5 digest;
    digest.update(file.content);
    row.md5 = digest.toString();
    const std::string path = context.config.dataDir + "/files/" + row.storedName;
    // The file is written before its row, so a row is added only for content that is fully on
    // disk. If the row cannot be added, the file is removed again, as ServeFile would not hand it
    // out without one.
    if (!WriteNewFile(path, file.content)) return std::string();
    if (context.store.AddUpload(row) == 0) {
        std::remove(path.c_str());
        return std::string();
    }
    return row.storedName;
}

// Takes a multipart form with the signed request in "req_data" and the content in "file". The
// checks run from form and signature to token, and nothing is stored until all have passed.
void Upload(ServiceContext& context, const httplib::Request& request, httplib::Response& response) {
    ServiceEnvelope envelope;
    const std::string text = request.has_file("req_data") ? request.get_file_value("req_data").content : std::string();
    if (!request.has_file("file") || !service_wire::ReadRequest(text, envelope) ||
        !service_wire::SignatureHolds(envelope)) {
        context.log.Line("upload refused: no file, or a request that is unreadable or not signed");
        response.status = 400;
        SendBody(response, CodeBody(service_wire::kBadRequest, service_wire::kBadRequestText));
        return;
    }
    // Logged only after the signature held; a refused request leaves just the fixed line above.
    context.log.Request("upload", text);
    const std::int64_t account = service_wire::AccountOfToken(context, envelope.body.token);
    // 0 stands for a token without an account. That reply sets no HTTP status, so it goes out as
    // 200 and only the code in the body tells of the refusal.
    if (account == 0) {
        // Code 4 with the number in the message: the desktop's sign of a
        // token the service does not know.
        SendBody(response, CodeBody("4", std::string(service_wire::kInvalidToken) + " " + service_wire::kInvalidTokenText));
        return;
    }
    // The "type" part is optional; without it the upload is stored with an empty kind.
    const std::string kind = request.has_file("type") ? request.get_file_value("type").content : std::string();
    const std::string stored = StoreFile(context, account, kind, request.get_file_value("file"));
    if (stored.empty()) {
        response.status = 500;
        SendBody(response, CodeBody(service_wire::kNotOffered, "the file could not be stored"));
        return;
    }
    context.log.Line("upload stored: " + stored);
    // The plain answer, used when the request names no conversion; otherwise ConversionUploadReply
    // replaces the whole body, address included.
    ServiceBody body = CodeBody("0", "stored");
    body.data.pcburl = context.HttpBase() + "/files/" + stored;
    // A design file sent for conversion: the conversion area answers.
    if (!envelope.body.transtype.empty()) body = ConversionUploadReply(account, stored, envelope.body);
    SendBody(response, body);
}

void ServeFile(ServiceContext& context, const httplib::Request& request, httplib::Response& response) {
    UploadRow row;
    const std::string name = request.matches[1];
    FILE* file = nullptr;
    // The row is looked up first: a file on disk without a row is answered with 404, just like a
    // row whose file cannot be opened. The name holds no "/", since the route's pattern admits
    // none.
    if (context.store.FindUpload(name, row)) file = std::fopen((context.config.dataDir + "/files/" + name).c_str(), "rb");
    if (!file) {
        response.status = 404;
        return;
    }
    std::string bytes(static_cast<std::size_t>(row.size), '\0');
    const std::size_t read = std::fread(&bytes[0], 1, bytes.size(), file);
    std::fclose(file);
    // The buffer was sized from the row; if the file turns out shorter, the reply is cut to the
    // bytes actually read and not padded with zeros.
    bytes.resize(read);
    response.set_content(bytes, "application/octet-stream");
}

// The digest the BOM report's sender made: MD5 of its three members and the
// service key, upper-case.
std::string BomSign(const std::string& body, const std::string& timestamp, const std::string& version) {
    MD5 digest;
    // The order of the members is part of the digest, and `body` is the Base64 text as it was
    // sent, not the JSON inside it.
    digest.update("body=" + body + "&timestamp=" + timestamp + "&version=" + version +
                  "&Key=" + ServiceState::Instance().ServiceKey());
    std::string text = digest.toString();
    // The sign is compared as plain text, so the case must agree: "9f" has to become "9F".
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// These replies have a "status" and a "msg" member instead of the upload's body; the number is the
// HTTP status, the code the text inside the JSON.
void SendStatus(httplib::Response& response, int status, const std::string& code, const std::string& message) {
    Json::Value reply(Json::objectValue);
    reply["status"] = code;
    reply["msg"] = message;
    service_http::SendJson(response, status, reply);
}

// Opens a report in two layers: an outer object with "body", "timestamp", "version" and "sign",
// and the JSON that is Base64-encoded in "body". The row is filled only after the last check, so a
// refused report leaves it untouched.
bool ReadBomReport(const std::string& text, BomReportRow& row) {
    Json::Value request;
    if (!ServiceJsonRead(text, request) || !request.isObject()) return false;
    const std::string body = TextMember(request, "body");
    std::string json;
    Json::Value report;
    // The sign is compared first, and the short-circuit keeps a wrongly signed body from being
    // decoded at all.
    if (TextMember(request, "sign") != BomSign(body, TextMember(request, "timestamp"), TextMember(request, "version")) ||
        !service_wire::Base64Decode(body, json) || !ServiceJsonRead(json, report) || !report.isObject()) {
        return false;
    }
    const Json::Value* usernum = ServiceJsonMember(report, "usernum");
    // The user number must be a JSON integer: 12 is taken, "12" in quotes is refused. The two
    // counts below are converted from text and do not cause a refusal here.
    if (!usernum || !usernum->isInt64()) return false;
    row.usernum = usernum->asInt64();
    row.componentcount = TextToInt64(TextMember(report, "componentcount"));
    row.errorcount = TextToInt64(TextMember(report, "errorcount"));
    row.originalbom = TextMember(report, "originalbom");
    row.md5 = TextMember(report, "md5");
    return true;
}

void BomInfo(ServiceContext& context, const httplib::Request& request, httplib::Response& response) {
    BomReportRow row;
    if (!ReadBomReport(request.body, row)) {
        context.log.Line("BOM information refused: unreadable or wrongly signed");
        SendStatus(response, 400, service_wire::kBadRequest, service_wire::kBadRequestText);
        return;
    }
    // Unlike an unreadable report, which gets 400, a storage failure gets 500, so the sender can
    // tell the two apart.
    if (!context.store.AddBomReport(row)) {
        SendStatus(response, 500, service_wire::kNotOffered, "the report could not be stored");
        return;
    }
    context.log.Line("BOM information stored for user " + std::to_string(static_cast<long long>(row.usernum)));
    SendStatus(response, 200, "0", "BOM information stored");
}

}  // namespace

// The handlers hold the context by reference, so it must outlive the server that keeps them.
void RegisterUploadArea(ServiceRoutes& routes, ServiceContext& context) {
    routes.Api().Post("/upload", [&context](const httplib::Request& request, httplib::Response& response) {
        Upload(context, request, response);
    });
    // The pattern mirrors the names StoreFile makes: 24 upper-case hexadecimal digits, a dash and
    // the file name, as in "0123456789ABCDEF01234567-bom.xlsx". Changing either side alone would
    // make stored files unreachable.
    routes.Api().Get(R"(/files/([0-9A-F]{24}-[A-Za-z0-9._-]+))",
                     [&context](const httplib::Request& request, httplib::Response& response) {
                         ServeFile(context, request, response);
                     });
    routes.Api().Post("/bominfo", [&context](const httplib::Request& request, httplib::Response& response) {
        BomInfo(context, request, response);
    });
}
