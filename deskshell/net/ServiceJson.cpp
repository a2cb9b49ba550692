#include "deskshell/net/ServiceJson.h"

#include <cmath>
#include <memory>

#include "auditcore/framework/AuditJson.h"
#include "deskshell/net/ServiceText.h"

std::string ServiceJsonWrite(const Json::Value& value) {
    // The shared one-line layout ends with a line feed, which no service
    // message carries.
    std::string text = JsonToText(value, JsonLayout::OneLine);
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

bool ServiceJsonRead(const std::string& text, Json::Value& root) {
    root = Json::Value();
    if (text.empty()) return false;
    // Comments are skipped, not kept: a reply's "result" object is written
    // again, and a kept comment would come out inside the compact text.
    Json::CharReaderBuilder builder;
    builder["allowComments"] = true;
    builder["collectComments"] = false;
    builder["strictRoot"] = false;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    try {
        if (reader->parse(text.data(), text.data() + text.size(), &root, &errors)) return true;
    } catch (const std::exception&) {
        // The reader throws for input nested deeper than its limit.
    }
    root = Json::Value();
    return false;
}

const Json::Value* ServiceJsonMember(const Json::Value& object, const char* name) {
    if (!object.isObject()) return nullptr;
    return object.find(name, name + std::char_traits<char>::length(name));
}

std::string TextOfValue(const Json::Value& value) {
    if (value.isString()) return Utf8ToAnsi(value.asString());
    // Whole numbers outside 32 bits keep their 64-bit digits; a real too
    // large for 64 bits has no such digits and gives empty text.
    if (value.isInt64()) return std::to_string(value.asInt64());
    if (value.isUInt64()) return std::to_string(value.asUInt64());
    return std::string();
}

std::string TextMember(const Json::Value& object, const char* name) {
    const Json::Value* member = ServiceJsonMember(object, name);
    return member ? TextOfValue(*member) : std::string();
}

std::string NumberMember(const Json::Value& object, const char* name) {
    const Json::Value* member = ServiceJsonMember(object, name);
    if (!member) return std::string();
    if (member->type() == Json::realValue) {
        double whole = 0;
        const double value = member->asDouble();
        if (std::isfinite(value) && std::modf(value, &whole) != 0) return DoubleToText(value);
    }
    return TextOfValue(*member);
}

void ReadEmbeddedMember(const Json::Value& object, const char* name, std::string& target) {
    const Json::Value* member = ServiceJsonMember(object, name);
    if (member && member->isString()) target = member->asString();
}

void SetTextMember(Json::Value& object, const char* name, const std::string& text) {
    if (!text.empty()) object[name] = AnsiToUtf8(text);
}

void SetEmbeddedMember(Json::Value& object, const char* name, const std::string& json) {
    if (!json.empty()) object[name] = json;
}
