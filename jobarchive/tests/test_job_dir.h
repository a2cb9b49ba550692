#pragma once

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>

#include "boardkit/model/ZrStringUtil.h"

// A temporary job folder, removed with the object.
class TestJobDir {
public:
    TestJobDir() {
        static std::atomic<int> serial{0};
        m_root = std::filesystem::temp_directory_path() /
                 ("pellora_odb_" + std::to_string(::getpid()) + "_" + std::to_string(serial++));
        std::filesystem::remove_all(m_root);
        std::filesystem::create_directories(m_root);
    }
    ~TestJobDir() {
        std::error_code ec;
        std::filesystem::remove_all(m_root, ec);
    }
    TestJobDir(const TestJobDir&) = delete;
    TestJobDir& operator=(const TestJobDir&) = delete;

    // Writes the bytes to the path below the folder, making its folders.
    std::string Write(const std::string& relative, const std::string& bytes) const {
        const std::filesystem::path p = m_root / relative;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
        return p.string();
    }
    std::string Path(const std::string& relative = "") const { return (m_root / relative).string(); }
    std::wstring Wide() const { return ZrStringToWString(m_root.string()); }
    const std::filesystem::path& Root() const { return m_root; }

private:
    std::filesystem::path m_root;
};
