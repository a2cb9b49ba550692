#include <gtest/gtest.h>

#include "fetchagent/AttachentFile.h"
#include "fetchagent/tests/fetch_test_support.h"

namespace {

using fetchtest::FetchTest;
namespace fs = std::filesystem;

// Attachments go below the local root of a settings file beside the
// program; the server answers every path with the same bytes.
class AttachmentTest : public FetchTest {
protected:
    void SetUp() override {
        FetchTest::SetUp();
        local = root / "attachments";
        fetchtest::WriteBytes(program / "attach.ini", "[Client]\nlocal=" + local.string() + "\n");
        netkit::HttpReply reply;
        reply.body = "attachment bytes";
        server.SetDefaultReply(reply);
    }
    AttachentFile Make(const std::string& sub, const std::string& name) const {
        AttachentFile file;
        file.iniFile = "attach.ini";
        file.subFolder = sub;
        file.fileName = name;
        file.url = base + "/files/" + name;
        return file;
    }
    fs::path local;
};

TEST_F(AttachmentTest, StoresBelowTheRootInANewFolderTree) {
    AttachentFile file = Make("2026/order 7/customer", "drawing.pdf");
    ASSERT_EQ(file.DownLoadFile(), 0);
    const std::string expected = local.string() + "/2026/order 7/customer/attach/drawing.pdf";
    EXPECT_EQ(file.localPath, expected);
    EXPECT_EQ(fetchtest::ReadAll(expected), "attachment bytes");

    // Again: the root is read anew and the file fetched into the same place.
    AttachentFile copy(file);
    copy.localPath.clear();
    ASSERT_EQ(copy.DownLoadFile(), 0);
    EXPECT_EQ(copy.localPath, expected);
    EXPECT_EQ(server.Requests().size(), 2);
    EXPECT_EQ(server.Requests().back().target, "/files/drawing.pdf");
}

TEST_F(AttachmentTest, FailuresGiveOne) {
    struct Case {
        const char* ini;  // settings file name
        const char* sub;
        const char* name;
        bool served;
    };
    fetchtest::WriteBytes(program / "empty.ini", "[Client]\nother=1\n");
    const Case cases[] = {
        {"missing.ini", "a", "x.pdf", true}, {"empty.ini", "a", "x.pdf", true}, {"attach.ini", "../out", "x.pdf", true},
        {"attach.ini", "a/../../out", "x.pdf", true}, {"attach.ini", "a\\b", "x.pdf", true},
        {"attach.ini", "a", "../x.pdf", true},  {"attach.ini", "a", "", true}, {"attach.ini", "a", "x.pdf", false},
    };
    for (const Case& c : cases) {
        netkit::HttpReply reply;
        reply.status = c.served ? 200 : 404;
        server.SetDefaultReply(reply);
        AttachentFile file = Make(c.sub, c.name);
        file.iniFile = c.ini;
        EXPECT_EQ(file.DownLoadFile(), 1) << c.ini << " " << c.sub << " " << c.name;
        // localPath keeps the root (empty when there is none).
        EXPECT_TRUE(file.localPath.empty() || file.localPath == local.string()) << file.localPath;
    }
    // Only the refused download reached the server; nothing left the root.
    EXPECT_EQ(server.Requests().size(), 1);
    EXPECT_FALSE(fs::exists(root / "out"));
    EXPECT_FALSE(fs::exists(local / "x.pdf"));
    EXPECT_FALSE(fs::exists(local / "a" / "attach" / "x.pdf"));
}

}  // namespace
