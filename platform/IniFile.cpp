/*
 * Looks up one value by scanning the settings text line by line until the key is found or its
 * section ends. The file version only reads the bytes and hands them to the text version, and both
 * cut the default to maxChars just like a found value.
 */
#include "platform/IniFile.h"

#include <fstream>
#include <iterator>
#include <sstream>

namespace platform {
namespace {

std::string Trim(const std::string& s) {
    const char* blanks = " \t\r\n";
    const std::size_t b = s.find_first_not_of(blanks);
    if (b == std::string::npos) return std::string();
    const std::size_t e = s.find_last_not_of(blanks);
    return s.substr(b, e - b + 1);
}

// ASCII case folding only, independent of the locale.
bool SameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// The first maxChars code points of UTF-8 text.
std::string CutCodePoints(const std::string& s, std::size_t maxChars) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // Bytes of the form 10xxxxxx continue a character and are not counted, so a cut falls
        // before a lead byte: "añb" cut to 2 keeps the three bytes of "añ".
        if ((static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) continue;
        if (count == maxChars) return s.substr(0, i);
        ++count;
    }
    return s;
}

}  // namespace

std::string GetProfileString(const std::string& path, const std::string& section, const std::string& key,
                             const std::string& defaultValue, std::size_t maxChars) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return CutCodePoints(defaultValue, maxChars);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return GetProfileStringFromText(text, section, key, defaultValue, maxChars);
}

std::string GetProfileStringFromText(const std::string& text, const std::string& section, const std::string& key,
                                     const std::string& defaultValue, std::size_t maxChars) {
    std::istringstream in(text);
    std::string line;
    bool inSection = false;
    bool first = true;
    while (std::getline(in, line)) {
        // A byte order mark left in place would hide a '[' at the start of the first line.
        if (first && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
        first = false;
        const std::string t = Trim(line);
        if (t.empty() || t[0] == ';') continue;
        if (t[0] == '[') {
            const std::size_t close = t.find(']');
            // For "[ Main ]" close is 7, so the six characters between the brackets are taken and
            // trimmed to "Main". Without a ']' the rest of the line is the name.
            const std::string name = Trim(t.substr(1, close == std::string::npos ? std::string::npos : close - 1));
            if (inSection) break;  // only the first matching section is read
            inSection = SameName(name, section);
            continue;
        }
        if (!inSection) continue;
        const std::size_t eq = t.find('=');
        if (eq == std::string::npos) continue;
        // Only the first '=' separates, so "path = a=b" yields "a=b". A key with nothing after '='
        // yields an empty string, not the default.
        if (SameName(Trim(t.substr(0, eq)), key)) return CutCodePoints(Trim(t.substr(eq + 1)), maxChars);
    }
    return CutCodePoints(defaultValue, maxChars);
}

}  // namespace platform
