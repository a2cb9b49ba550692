// The INI reader: a section and key taken from the first line, looked up in
// the text and in the file.
#include <string>

#include "fuzz/FuzzTarget.h"
#include "platform/IniFile.h"

PELLORA_FUZZ_TARGET(ini) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::size_t eol = text.find('\n');
    const std::string first = text.substr(0, eol);
    const std::size_t dot = first.find('.');
    const std::string section = first.substr(0, dot);
    const std::string key = dot == std::string::npos ? "key" : first.substr(dot + 1);
    platform::GetProfileStringFromText(text, section, key, "default", 256);
    fuzz::TempFile file(data, size, ".ini");
    platform::GetProfileString(file.Path(), section, key, "", 65536);
    return 0;
}
