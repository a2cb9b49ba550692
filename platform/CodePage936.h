#pragma once

#include <string>
#include <string_view>

// Conversion between UTF-8 (the program's narrow text) and code page 936
// (GBK), for files and peers that name that code page. Characters that the
// target cannot represent, and malformed input, become '?'. The conversions
// do not depend on the locale.
namespace platform {

std::string Utf8ToCp936(std::string_view utf8);
std::string Cp936ToUtf8(std::string_view gbk);

}  // namespace platform
