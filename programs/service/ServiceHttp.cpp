/*
 * Builds the JSON replies of the HTTP areas and makes outside text fit for HTML or for a file
 * name; SendCode shapes its object and leaves status and body to SendJson.
 */
#include "programs/service/ServiceHttp.h"

#include <httplib.h>

#include <cctype>

#include "deskshell/net/ServiceJson.h"

namespace service_http {

namespace {

constexpr std::size_t kMaxNameLength = 100;

}  // namespace

void SendJson(httplib::Response& response, int status, const Json::Value& value) {
    response.status = status;
    response.set_content(ServiceJsonWrite(value), "application/json");
}

void SendCode(httplib::Response& response, int status, const std::string& code, const std::string& message) {
    Json::Value value(Json::objectValue);
    value["code"] = code;
    value["msg"] = message;
    SendJson(response, status, value);
}

std::string HtmlEscape(const std::string& text) {
    std::string escaped;
    for (char c : text) {
        switch (c) {
            case '&': escaped += "&amp;"; break;
            case '<': escaped += "&lt;"; break;
            case '>': escaped += "&gt;"; break;
            case '"': escaped += "&quot;"; break;
            case '\'': escaped += "&#39;"; break;
            default: escaped += c;
        }
    }
    return escaped;
}

std::string SafeFileName(const std::string& given) {
    const std::size_t slash = given.find_last_of("/\\");
    std::string name = slash == std::string::npos ? given : given.substr(slash + 1);
    // isalnum needs the unsigned cast: a negative char is undefined there.
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != '_') c = '_';
    // Keeps the end, so that the extension survives: of 130 characters the first 30 go.
    if (name.size() > kMaxNameLength) name = name.substr(name.size() - kMaxNameLength);
    // Tested last, since the steps before can leave nothing or only dots: "boards/" and ".." both
    // become "file".
    if (name.empty() || name.find_first_not_of('.') == std::string::npos) name = "file";
    return name;
}

}  // namespace service_http
