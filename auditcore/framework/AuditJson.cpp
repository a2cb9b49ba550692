/*
 * Turns JSON values into text and back through jsoncpp, and converts stored code page 936 strings
 * to and from wide text by way of UTF-8. Numbers held as texts are read under a fixed "C" locale,
 * so "0.5" gives the same value whatever locale the process has set.
 */
#include "auditcore/framework/AuditJson.h"

#include <clocale>
#include <cstdlib>
#include <locale.h>
#include <memory>
#include <sstream>

#include "boardkit/model/ZrStringUtil.h"
#include "platform/CodePage936.h"

std::string JsonToText(const Json::Value& value, JsonLayout layout) {
    Json::StreamWriterBuilder builder;
    builder["emitUTF8"] = true;
    builder["precision"] = 16;
    builder["precisionType"] = "significant";
    if (layout == JsonLayout::Styled) {
        builder["indentation"] = "   ";
        return Json::writeString(builder, value);
    }
    builder["indentation"] = "";
    return Json::writeString(builder, value) + "\n";
}

bool JsonFromText(const std::string& text, Json::Value& root) {
    Json::CharReaderBuilder builder;
    builder["allowComments"] = true;
    builder["collectComments"] = true;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    // The reader raises an exception for input nested too deeply; that is
    // input that does not parse, whoever reads it.
    try {
        return reader->parse(text.data(), text.data() + text.size(), &root, &errors);
    } catch (const std::exception&) {
        // An exception can leave root partly filled, so it becomes null here; a plain parse
        // failure returns without this reset.
        root = Json::Value();
        return false;
    }
}

std::string WideToJsonText(const std::wstring& text) { return platform::Utf8ToCp936(ZrWStringToString(text)); }

std::wstring JsonTextToWide(const std::string& text) { return ZrStringToWString(platform::Cp936ToUtf8(text)); }

double JsonTextToDouble(const std::string& text) {
    // Made on the first call and kept for the whole run; later calls share it.
    static locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
    return strtod_l(text.c_str(), nullptr, cLocale);
}

double GetValFromString(const std::string& text) {
    const double value = JsonTextToDouble(text);
    // The search is case-sensitive: "10mil" gives 10 * 25.4 / 1000 = 0.254.
    if (text.find("mil") != std::string::npos)
        return value * 25.4 / 1000.0;
    return value;
}
