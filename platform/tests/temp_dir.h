/*
 * Gives tests a scratch folder and helpers that read or write a whole file as bytes; a file that
 * cannot be opened reads as an empty string.
 */
#pragma once

#include <fstream>
#include <sstream>
#include <string>

#include "platform/testsupport/TestTempDir.h"

// A fresh folder for one test, removed afterwards.
using TempDir = platform::testing::TestTempDir;

inline std::string ReadAll(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

inline void WriteAll(const std::string& path, const std::string& data) {
    std::ofstream f(path, std::ios::binary);
    f << data;
}
