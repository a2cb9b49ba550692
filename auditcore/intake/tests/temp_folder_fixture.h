#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/testsupport/TestTempDir.h"

// A test with a fresh folder of its own under the temporary folder, removed
// afterwards, and files written into it by name.
class TempFolderTest : public ::testing::Test {
protected:
    std::string Write(const std::string& name, const std::string& data) {
        const std::string path = m_dir + "/" + name;
        std::ofstream(path, std::ios::binary) << data;
        return path;
    }
    platform::testing::TestTempDir m_folder{"pellora_intake"};
    std::string m_dir = m_folder.Path();
};
