#include "deskshell/net/ServiceText.h"

#include <charconv>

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

std::string IntToText(int value) {
    return std::to_string(value);
}

std::string FixedToText(double value, int decimals) {
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (result.ec != std::errc()) return std::string();
    return std::string(buffer, result.ptr);
}

std::string DoubleToText(double value) {
    return FixedToText(value, 2);
}

void SplitPath(const std::wstring& path, std::wstring& fileName, std::wstring& folder) {
    fileName.clear();
    folder.clear();
    std::size_t cut = path.rfind(L'/');
    if (cut == std::wstring::npos) cut = path.rfind(L'\\');
    if (cut == std::wstring::npos) return;
    fileName = path.substr(cut + 1);
    folder = path.substr(0, cut + 1);
}
