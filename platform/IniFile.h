#pragma once

#include <cstddef>
#include <string>

// Reading of settings files with the profile semantics of Windows: section
// and key names compared without regard to letter case, blanks around names
// and values trimmed, ';' starting a comment line, the first matching section
// and key winning. Text is UTF-8.
namespace platform {

// The value of the key in the section of the file, at most maxChars
// characters (code points) long; the default when the file, the section or
// the key is missing.
std::string GetProfileString(const std::string& path, const std::string& section, const std::string& key,
                             const std::string& defaultValue, std::size_t maxChars);

// The same lookup in the text of a settings file that the caller has read
// (and decoded to UTF-8, for files kept in another code page).
std::string GetProfileStringFromText(const std::string& text, const std::string& section, const std::string& key,
                                     const std::string& defaultValue, std::size_t maxChars);

}  // namespace platform
