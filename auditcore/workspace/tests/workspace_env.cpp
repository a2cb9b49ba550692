#include "workspace_env.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "boardkit/model/ZrLayer.h"
#include "platform/testsupport/TestShaderCache.h"

namespace workspace_env {
namespace {

std::string g_home;

class Environment : public ::testing::Environment {
public:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "pellora-ws-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        g_home = pattern;
        setenv("HOME", g_home.c_str(), 1);
        setenv("XDG_DATA_HOME", (g_home + "/data").c_str(), 1);
        setenv("XDG_CACHE_HOME", (g_home + "/cache").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", g_home.c_str(), 1);
        platform::testing::UseTestShaderCache();
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(g_home, ec);
    }
};

const auto* const kRegistered = ::testing::AddGlobalTestEnvironment(new Environment);

}  // namespace

std::string Home() {
    return g_home;
}

std::string DataFolder() {
    return g_home + "/data/Pellora";
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

}  // namespace workspace_env
