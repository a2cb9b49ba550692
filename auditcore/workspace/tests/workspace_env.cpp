/*
 * Gives the test program one temporary home folder, shared by the tests that run in it. Linking
 * this code in is enough: a static initializer registers the environment, googletest calls SetUp
 * before the first test, and the path functions build on the folder name stored there.
 */
#include "workspace_env.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "boardkit/model/ZrLayer.h"
#include "platform/testsupport/TestShaderCache.h"
#include "platform/testsupport/TestTempDir.h"

namespace workspace_env {
namespace {

std::unique_ptr<platform::testing::TestTempDir> g_folder;
std::string g_home;

class Environment : public ::testing::Environment {
public:
    void SetUp() override {
        g_folder = std::make_unique<platform::testing::TestTempDir>("pellora-ws");
        g_home = g_folder->Path();
        setenv("HOME", g_home.c_str(), 1);
        setenv("XDG_DATA_HOME", (g_home + "/data").c_str(), 1);
        setenv("XDG_CACHE_HOME", (g_home + "/cache").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", g_home.c_str(), 1);
        platform::testing::UseTestShaderCache();
    }
    void TearDown() override { g_folder.reset(); }
};

// The pointer exists so that registration runs during static initialization; googletest owns and
// deletes the environment.
const auto* const kRegistered = ::testing::AddGlobalTestEnvironment(new Environment);

}  // namespace

std::string Home() {
    return g_home;
}

std::string DataFolder() {
    return g_home + "/data/Pellora";
}

// A missing file gives an empty string, just as an empty one does.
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
