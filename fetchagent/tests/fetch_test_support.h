#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <QByteArray>
#include <QString>

#include "boardkit/model/ZrCompress.h"
#include "boardkit/model/ZrObject.h"
#include "deskshell/testsupport/netkit/HttpTestServer.h"
#include "fetchagent/FetchCommon.h"
#include "platform/testsupport/TestTempDir.h"

namespace fetchtest {

namespace fs = std::filesystem;

inline void WriteBytes(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The bytes packed as ZrCompress packs a file.
inline std::string Packed(const std::string& bytes) {
    char* out = nullptr;
    const int n = ZrCompress().CompressMemory(bytes.data(), static_cast<int>(bytes.size()), out);
    std::string packed = n > 0 ? std::string(out, static_cast<std::size_t>(n)) : std::string();
    delete[] out;
    return packed;
}

inline std::size_t CountLinks(list_head* head) {
    std::size_t n = 0;
    for (list_head* p = head->next; p != head; p = p->next) ++n;
    return n;
}

// Requests whose path starts with the prefix.
inline int RequestsUnder(const netkit::HttpTestServer& server, const QByteArray& prefix) {
    int n = 0;
    for (const netkit::HttpRequest& r : server.Requests())
        if (r.Path().startsWith(prefix)) ++n;
    return n;
}

// Every test runs with a program folder of its own (settings files and the
// cache beside it), a loopback server and no proxy from the environment, so
// no transfer can leave the machine.
class FetchTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY", "all_proxy"})
            unsetenv(name);
        setenv("no_proxy", "*", 1);
        setenv("NO_PROXY", "*", 1);
        program = root / "program";
        fs::create_directories(program);
        fetchagent::SetProgramFolderForTests(program.string());
        ASSERT_TRUE(server.Listening());
        base = server.BaseUrl().toStdString();
    }
    void TearDown() override { fetchagent::SetProgramFolderForTests(""); }

    // Everything under the test's folder outside the program's cache and
    // the served files, as relative paths (to see nothing escaped).
    std::vector<std::string> FilesOutside(const std::vector<fs::path>& allowed) const {
        std::vector<std::string> out;
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            bool inside = false;
            for (const fs::path& a : allowed) {
                const std::string rel = fs::relative(entry.path(), a).string();
                if (rel == "." || rel.rfind("..", 0) != 0) inside = true;
            }
            if (!inside) out.push_back(fs::relative(entry.path(), root).string());
        }
        return out;
    }

    platform::testing::TestTempDir folder{"fetch"};
    fs::path root = folder.path();
    fs::path program;
    netkit::HttpTestServer server;
    std::string base;
};

}  // namespace fetchtest
