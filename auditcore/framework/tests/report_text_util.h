#pragma once

#include <fstream>
#include <iterator>
#include <string>

#include "boardkit/model/ZrStringUtil.h"
#include "platform/CodePage936.h"

// Text helpers shared by the audit driver tests: the code pages of the
// result and configuration files, and files read whole.

// Text of the result file (code page 936) for a UTF-8 literal.
inline std::string Gbk(const std::string& utf8) {
    return platform::Utf8ToCp936(utf8);
}

// UTF-8 of a wide literal.
inline std::string U8(const wchar_t* text) {
    return ZrWStringToString(text);
}

// The bytes of a file, empty when it cannot be read.
inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
