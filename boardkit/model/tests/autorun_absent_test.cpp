// Runs from a program folder that has no AutoRun/AutoRun.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "boardkit/model/ZrPathUtil.h"
#include "boardkit/model/ZrStringUtil.h"
#include "platform/testsupport/TestTempDir.h"

namespace {

TEST(ZrAutoRunAbsentTest, NothingHappensWithoutTheProgram) {
    const std::string dir = ZrWStringToUTF8(GetModuleDirW());
    ASSERT_NE(access((dir + "AutoRun/AutoRun").c_str(), F_OK), 0);
    const platform::testing::TestTempDir scratch("autorun");
    const std::string record = scratch.Path("autorun-record");
    setenv("PELLORA_AUTORUN_RECORD", record.c_str(), 1);

    AutoRunGenesis(L"a b");
    AutoRunGenesis(nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));

    // No child was started and nothing was written.
    errno = 0;
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
    EXPECT_NE(access(record.c_str(), F_OK), 0);
}

}  // namespace
