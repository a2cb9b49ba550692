#pragma once

#include <string>

#include <json/json.h>

// The one way this library turns JSON values into text and text into JSON
// values.
//
// Writing keeps every byte of a string as it stands: names in code page 936
// must reach the file unchanged, where jsoncpp's classic writers would read
// them as UTF-8 and emit \u escapes of garbage. Numbers are written with 16
// significant digits, so 0.1 stays 0.1.
enum class JsonLayout {
    Styled,   // indented by three spaces, one member a line
    OneLine,  // no indentation, ends with a newline
};

std::string JsonToText(const Json::Value& value, JsonLayout layout);

// Parses the text with comments allowed (and kept); false when it does not
// parse (nesting too deep for the reader included), and root then holds
// whatever the parser left.
bool JsonFromText(const std::string& text, Json::Value& root);

// Code-page 936 text as stored in the files, from and to wide text.
std::string WideToJsonText(const std::wstring& text);
std::wstring JsonTextToWide(const std::string& text);

// The leading number of a stored text, as C atof reads it but independent of
// the locale: 0 when nothing converts.
double JsonTextToDouble(const std::string& text);

// A length in millimetres from a configuration text: the leading number, taken
// as mil (x 0.0254) when the text contains "mil" anywhere, else as millimetres.
// "4mil" and "3.5 mil" read as 0.1016 and 0.0889; text without a leading
// number gives 0. Every driver reads its length settings through this one
// function, so a limit means the same wherever it is configured.
double GetValFromString(const std::string& text);
