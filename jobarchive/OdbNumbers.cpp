/*
 * Formats numbers as fixed-point text, with lengths converted from millimetres to inches first.
 */
#include "jobarchive/OdbNumbers.h"

#include <cstdio>

std::string OdbFixed(double value, int decimals) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    const std::string text = buffer;
    // Only "-", "0" and "." means the value rounded to zero: -0.0000001 with six decimals prints
    // "-0.000000" and is returned as "0.000000".
    if (text.find_first_not_of("-0.") == std::string::npos && text[0] == '-') return text.substr(1);
    return text;
}

std::string OdbInch(double mm) {
    constexpr double kMmPerInch = 25.4;
    constexpr int kDecimals = 9;
    return OdbFixed(mm / kMmPerInch, kDecimals);
}
