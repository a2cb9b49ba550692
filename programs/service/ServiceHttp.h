#pragma once

#include <string>

#include <json/json.h>

namespace httplib {
struct Response;
}

// Small pieces the HTTP areas share.
namespace service_http {

// The body of a refused request beyond its status (64 MiB).
inline constexpr std::size_t kMaxBodyBytes = std::size_t{64} << 20;

// Sets the status and a compact JSON body.
void SendJson(httplib::Response& response, int status, const Json::Value& value);
// {"code":"<code>","msg":"<message>"} with the status.
void SendCode(httplib::Response& response, int status, const std::string& code, const std::string& message);
// The text with &, <, >, " and ' written as character references.
std::string HtmlEscape(const std::string& text);

// The last component of a name a desktop gave (it may send a whole local
// path), reduced to letters, digits, ".", "-" and "_", at most 100
// characters; "file" for a name with nothing left.
std::string SafeFileName(const std::string& given);

}  // namespace service_http
