/*
 * Drives the audit report end to end on a real board and reads the outcome back from disk. The
 * test copies the set to a scratch folder, writes a configuration that switches the actions on,
 * imports the files into a job and hands the job to the dispatcher for running and saving. The
 * saved JSON is then compared with its packed copy, with digests from md5sum and with a Python
 * script, the last two started as child processes. Steps whose data or tools are absent are left
 * out.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "auditcore/framework/AuditDispatch.h"
#include "auditcore/framework/AuditJson.h"
#include "auditcore/intake/GerberSetIntake.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/model/ZrStringUtil.h"
#include "platform/CodePage936.h"
#include "auditcore/framework/tests/packed_copy_util.h"
#include "auditcore/framework/tests/report_text_util.h"
#include "platform/testsupport/TestTempDir.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Runs the program with the arguments; its standard output goes to the file
// when one is given. Returns the exit status, -1 when it could not run.
int RunProgram(const std::vector<std::string>& argv, const std::string& stdoutFile = std::string()) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!stdoutFile.empty())
        posix_spawn_file_actions_addopen(&actions, 1, stdoutFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    // posix_spawn takes args[0] as a path without searching PATH, so callers give full paths. It
    // returns the error number directly, 0 meaning that the child was started.
    const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    // A child ended by a signal has no exit status and gives -1, which a real status of 0 to 255
    // can't equal.
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

}  // namespace

// A real two-layer board (Arduino Uno, from tracespace's fixtures) through
// the whole report: intake, every action, the layer pictures, the result
// file and its packed copy, then the acceptance script on the result.
TEST(ReportDispatchRealSet, ArduinoUnoWithEveryAction) {
    const fs::path source = fs::path(PELLORA_TESTDATA_DIR) / "tracespace/packages/fixtures/boards/arduino-uno";
    if (!fs::exists(source)) GTEST_SKIP() << "no test data";
    // The layer item packs every source file beside itself, so the set is
    // read from a copy.
    const platform::testing::TestTempDir dir("report_real_arduino");
    const fs::path work = dir.path();
    fs::create_directories(work / "set");
    fs::create_directories(work / "out");
    const std::vector<std::string> files = {"arduino-uno.cmp", "arduino-uno.sol", "arduino-uno.stc", "arduino-uno.sts",
                                            "arduino-uno.plc", "arduino-uno.gko", "arduino-uno.drd"};
    std::wstring list;
    for (const std::string& f : files) {
        fs::copy_file(source / f, work / "set" / f);
        list += (work / "set" / f).wstring() + L"\n";
    }
    std::string members;
    for (const wchar_t* key : {L"层信息", L"尺寸", L"最小线宽", L"最小线距", L"孔分析", L"最小焊盘", L"铜到板边",
                               L"丝印分析", L"测试点", L"金面积", L"图片快照"}) {
        // The comma goes before each entry but the first, so none trails after the last one and
        // the text stays valid JSON.
        if (!members.empty()) members += ",";
        members += "\"" + U8(key) + "\":{\"action\":true}";
    }
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before the dispatcher is given this folder.
    std::ofstream(work / "AuditListSimple.ini", std::ios::binary)
        << platform::Utf8ToCp936("{\"AutoAudit\":{\"1oz\":{" + members + "}}}");

    ZrJob* job = ZrJob::Create();
    job->SetJobName(L"arduino-uno");
    std::string warning;
    ASSERT_TRUE(AutoPrase(job, list, warning, false)) << warning;
    // If the import marked no step as the work step, the last one is chosen before the job goes to
    // the dispatcher.
    if (!job->GetWorkStep()) job->GetSteps().back()->SetWork(true);
    {
        // The inner scope destroys the dispatcher before the job it was given is released.
        AuditDispatch dispatch;
        dispatch.configFolder = work.string();
        dispatch.outputFolder = (work / "out").wstring();
        ASSERT_TRUE(dispatch.Init(job, 1.6, 1, 1));
        dispatch.Actions();
        dispatch.SaveResult();
        EXPECT_EQ(dispatch.pictureRecords.size(), files.size());
        for (const std::wstring& path : dispatch.picturePaths) EXPECT_TRUE(fs::exists(path));
    }
    job->Release();

    const std::string result = (work / "out" / "arduino-uno.json").string();
    const std::string text = ReadBytes(result);
    Json::Value root;
    ASSERT_TRUE(JsonFromText(text, root));
    EXPECT_EQ(UnpackedBytes(result + ".zip"), text);
    for (const wchar_t* key : {L"层信息", L"尺寸", L"最小线宽", L"最小线距", L"孔分析", L"测试点", L"金面积"})
        EXPECT_TRUE(root.isMember(WideToJsonText(key))) << U8(key);
    EXPECT_EQ(root["layerImageInfo"].size(), files.size());

    // "fileMD5" is md5sum's digest of the packed copy beside each source.
    const Json::Value& layers = root[WideToJsonText(L"层信息")]["LayerInfo"];
    // An empty list would let the loop below pass without comparing a digest, so the count is
    // required first.
    ASSERT_EQ(layers.size(), files.size());
    if (access("/usr/bin/md5sum", X_OK) == 0) {
        for (const Json::Value& layer : layers) {
            const std::string packed = (work / "set" / layer["oldName"].asString()).string() + ".zip";
            const std::string digest = (work / "digest.txt").string();
            ASSERT_EQ(RunProgram({"/usr/bin/md5sum", packed}, digest), 0) << packed;
            // md5sum prints the 32 hex digits first and the file name after them.
            EXPECT_EQ(ReadBytes(digest).substr(0, 32), layer["fileMD5"].asString()) << packed;
        }
    }

    // By now the checks above have run, and a failure among them still fails the test in spite of
    // the skip.
    if (access("/usr/bin/python3", X_OK) != 0) GTEST_SKIP() << "no /usr/bin/python3 for the acceptance script";
    const std::string script = std::string(PELLORA_SOURCE_DIR) + "/scripts/report_acceptance.py";
    EXPECT_EQ(RunProgram({"/usr/bin/python3", script, result, "--outline", (work / "set" / "arduino-uno.gko").string(),
                   "--copper-layers", "2"}),
              0);
}
