#pragma once

#include <cstdint>
#include <string>

#include <QString>

// Text conversions, number formatting and path splitting of the service
// client and its wire records.
//
// The wire records keep their narrow text in the system's ANSI code page,
// which on this system is UTF-8: the conversions keep their names and
// contracts (narrow text <-> QString <-> std::wstring) and lose no
// character. Malformed UTF-8 never reaches the wire: each malformed sequence
// becomes U+FFFD on the way.

std::string QStringToAnsi(const QString& text);
QString AnsiStringToQString(const std::string& text);
// The text as well-formed UTF-8.
std::string AnsiToUtf8(const std::string& text);
// The text up to its first zero byte, as well-formed UTF-8.
std::string Utf8ToAnsi(const std::string& text);
std::wstring AnsiToWide(const std::string& text);
std::string WideToAnsi(const std::wstring& text);
std::string WideToUtf8(const std::wstring& text);

// The number of a text as the C library's atoi, atoll and atof read it:
// leading blanks, a sign and the digits (for the double also a fraction and
// an exponent), 0 when the text does not start with a number; integers are
// kept within their type's range; the decimal point is "." whatever the
// locale.
int TextToInt(const std::string& text);
std::int64_t TextToInt64(const std::string& text);
double TextToDouble(const std::string& text);

// Decimal text ("%d").
std::string IntToText(int value);
// Two decimals ("%0.2f") with a point, whatever the locale.
std::string DoubleToText(double value);
// Fixed-point text with the given number of decimals and a point, whatever
// the locale.
std::string FixedToText(double value, int decimals);

// Splits at the last "/" of the path or, when there is none, at its last
// backslash: file name = the text after it, folder = the text up to and
// including it. Both are emptied first and stay empty for a path without a
// separator.
void SplitPath(const std::wstring& path, std::wstring& fileName, std::wstring& folder);
