/*
 * Converts text between QString, narrow and wide strings, turns numbers into text and back, and
 * splits paths. The narrow side is UTF-8 throughout, so the other text conversions are built on
 * QStringToAnsi and AnsiStringToQString. The number functions report no error: unreadable input
 * gives 0.
 */
#include "deskshell/net/ServiceText.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <clocale>
#include <cstdlib>

#include <locale.h>

std::string QStringToAnsi(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

QString AnsiStringToQString(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

std::string AnsiToUtf8(const std::string& text) {
    return QStringToAnsi(AnsiStringToQString(text));
}

// Without a zero byte, find returns npos and substr keeps the whole text.
std::string Utf8ToAnsi(const std::string& text) {
    return AnsiToUtf8(text.substr(0, text.find('\0')));
}

std::wstring AnsiToWide(const std::string& text) {
    return AnsiStringToQString(text).toStdWString();
}

std::string WideToAnsi(const std::wstring& text) {
    return QStringToAnsi(QString::fromStdWString(text));
}

std::string WideToUtf8(const std::wstring& text) {
    return WideToAnsi(text);
}

// Reads 64 bits first and then clamps, so "3000000000" gives 2147483647 instead of wrapping;
// "12abc" gives 12.
int TextToInt(const std::string& text) {
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

std::int64_t TextToInt64(const std::string& text) {
    return std::strtoll(text.c_str(), nullptr, 10);
}

double TextToDouble(const std::string& text) {
    // Created once, on the first call, and kept for the life of the process.
    static const locale_t kClassic = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return strtod_l(text.c_str(), nullptr, kClassic);
}

std::string IntToText(int value) {
    return std::to_string(value);
}

std::string FixedToText(double value, int decimals) {
    // The largest double has 309 integer digits; with sign and point that leaves room for 89
    // decimals. Text that does not fit comes back empty.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (result.ec != std::errc()) return std::string();
    return std::string(buffer, result.ptr);
}

std::string DoubleToText(double value) {
    return FixedToText(value, 2);
}

// The outputs are cleared before the path is read, so neither may be the same object as path.
// "/a/b.zip" gives "b.zip" and "/a/"; a path ending in "/" gives an empty file name.
void SplitPath(const std::wstring& path, std::wstring& fileName, std::wstring& folder) {
    fileName.clear();
    folder.clear();
    std::size_t cut = path.rfind(L'/');
    if (cut == std::wstring::npos) cut = path.rfind(L'\\');
    if (cut == std::wstring::npos) return;
    fileName = path.substr(cut + 1);
    folder = path.substr(0, cut + 1);
}
