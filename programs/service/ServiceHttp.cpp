#include "programs/service/ServiceHttp.h"

#include <httplib.h>

#include "deskshell/net/ServiceJson.h"

namespace service_http {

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

}  // namespace service_http
