// Runs from a program folder that has no AutoRun/AutoRun.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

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

    // A started program would be this process's child, unreaped, as soon as
    // the call returns (the next call reaps the children that have ended, so
    // each call is checked before the next): no child, so nothing could
    // write the record either.
    for (const wchar_t* params : {L"a b", static_cast<const wchar_t*>(nullptr)}) {
        AutoRunGenesis(params);
        errno = 0;
        EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
        EXPECT_EQ(errno, ECHILD);
    }
    EXPECT_NE(access(record.c_str(), F_OK), 0);
}

}  // namespace
