#pragma once

#include <string>

#include <json/json.h>

#include "geometry/AcGePoint2d.h"

class ZrLayerref;

// Shared by the report actions: how their JSON writes texts, numbers and
// points, and how their settings are read.
namespace ReportJson {

// Wide text as code-page 936 bytes.
std::string ReportText(const wchar_t* text);
// Millimetres with three decimals.
std::string ReportNumber(double value);
// Millimetres shown in mil with three decimals.
std::string ReportMil(double millimetres);
// The name of the layer in step's layer in code page 936; "" without one.
std::string ReportLayerName(const ZrLayerref* layer);
// {"x", "y"} as three-decimal texts.
Json::Value ReportPoint(const AcGePoint2d& point);
// "正常": nothing found.
const std::string& ReportNormalText();

// A length setting: a JSON number, or a text read as millimetres (mil when
// it contains "mil"). False, leaving the value as it is, when the key is
// absent or holds no number or text.
bool ReadConfigLength(const Json::Value& config, const char* key, double& value);
// A whole-number setting; false, leaving the value, when absent or not a
// whole number.
bool ReadConfigInt(const Json::Value& config, const char* key, int& value);

}  // namespace ReportJson
