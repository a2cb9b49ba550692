#pragma once

#include <string>

#include <json/json.h>

// The one JSON writer and the one reader of the service messages, and the
// member rules every reply reader shares.
//
// Writing is compact: no blanks or line breaks, no final line feed, the
// members of every object in ascending byte order of their names, strings
// kept as UTF-8 bytes (no \u escapes) and numbers with enough digits that
// 0.1 stays 0.1.
std::string ServiceJsonWrite(const Json::Value& value);

// Lenient reading: comments allowed, any value at the root. Never throws: a
// text nested deeper than the reader allows reads as not JSON. false for an
// empty text or one that is not JSON.
bool ServiceJsonRead(const std::string& text, Json::Value& root);

// The member of that name when the value is an object that has it, else
// null. Safe on values of every type.
const Json::Value* ServiceJsonMember(const Json::Value& object, const char* name);

// Text-member rule: a string converted from UTF-8; a whole number (also a
// number with a zero fractional part) as its decimal digits, 64-bit values
// included; anything else, or a missing member, empty text.
std::string TextMember(const Json::Value& object, const char* name);
// The text-member rule applied to one value.
std::string TextOfValue(const Json::Value& value);

// Number-member rule: the text-member rule, and a number with a fractional
// part written with exactly two decimals.
std::string NumberMember(const Json::Value& object, const char* name);

// Embedded member: a string is taken unchanged (it holds JSON text in
// UTF-8); any other value, or none, leaves target as it was.
void ReadEmbeddedMember(const Json::Value& object, const char* name, std::string& target);

// Sets a non-empty text member as a JSON string converted to UTF-8.
void SetTextMember(Json::Value& object, const char* name, const std::string& text);
// Sets a non-empty embedded member as a JSON string, unchanged.
void SetEmbeddedMember(Json::Value& object, const char* name, const std::string& json);
