/*
 * Tests the runner as a separate process, the way the batch program starts it. A RunnerFolder
 * gives each test its own copy of the executable with an optional configuration; Start launches it
 * with the given arguments and hands back the exit code. The checks then read what the process
 * left on disk: the JSON result and its packed copy beside the archive, and the CSV log in the
 * program folder. The last test feeds it a sample ODB++ job, renamed by RenamedJob to the step and
 * layer names the audit looks for.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "auditcore/framework/AuditJson.h"
#include "order_job_fixture.h"
#include "auditcore/framework/tests/packed_copy_util.h"

// Passed to posix_spawn so the runner gets the test's environment; POSIX leaves the declaration to
// the program.
extern char** environ;

namespace fs = std::filesystem;

namespace {

// A program folder holding a copy of the runner (and, when given, its
// configuration), so that every test has its own "auditLog".
struct RunnerFolder {
    platform::testing::TestTempDir dir{"pellora_order"};
    std::string runner;

    explicit RunnerFolder(const char* config) {
        fs::create_directories(dir.Path("program"));
        runner = dir.Path("program/order_audit_runner");
        // main sets no program folder, and the tests expect configuration and log beside the
        // executable, so a copy is what keeps the runs apart.
        fs::copy_file(ORDER_AUDIT_RUNNER, runner);
        if (config) dir.Write("program/GcAuditConfig.json", config);
    }

    // Starts the runner with the arguments and waits for its exit code.
    int Start(const std::vector<std::string>& args) const {
        std::vector<char*> argv{const_cast<char*>(runner.c_str())};
        for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Silences standard output only; messages on standard error still reach the test's output.
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        const int spawned = posix_spawn(&pid, runner.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        // posix_spawn returns the error number itself. Failures here become -1, which no exit code
        // can equal, and a runner killed by a signal is reported the same way.
        if (spawned != 0) return -1;
        int status = 0;
        if (waitpid(pid, &status, 0) != pid) return -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::vector<std::vector<std::string>> Log() const {
        // A refused command line leaves no auditLog folder, and the iterator would throw on a
        // missing one.
        if (!fs::exists(dir.Path("program/auditLog"))) return {};
        for (const auto& entry : fs::directory_iterator(dir.Path("program/auditLog")))
            return ReadCsv(ReadFileBytes(entry.path().string()));
        return {};
    }
};

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The files of a real job folder, with its step and layers renamed to the
// short names the audit expects (folder names and matrix values).
std::vector<std::pair<std::string, std::string>> RenamedJob(const fs::path& folder, const std::string& jobName,
                                                            const std::map<std::string, std::string>& names) {
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        std::string relative;
        // Goes by whole path parts, so steps/pcb/profile becomes steps/edit/profile while a file
        // merely containing pcb in its name is left alone. Lookup is in lower case; a part without
        // a new name keeps its spelling.
        for (const fs::path& part : fs::relative(entry.path(), folder)) {
            const auto renamed = names.find(Lower(part.string()));
            relative += (relative.empty() ? "" : "/") + (renamed == names.end() ? part.string() : renamed->second);
        }
        std::string body = ReadFileBytes(entry.path().string());
        // The matrix names the steps and layers again, so its values must change along with the
        // folders or the two would disagree.
        if (relative == "matrix/matrix") {
            std::string out;
            std::size_t pos = 0;
            while (pos < body.size()) {
                std::size_t end = body.find('\n', pos);
                // A last line without a line feed ends at the text's end; it gains one when
                // written back.
                if (end == std::string::npos) end = body.size();
                std::string line = body.substr(pos, end - pos);
                const std::size_t eq = line.find('=');
                if (eq != std::string::npos) {
                    // The whole value after = has to match: NAME=F.Cu becomes NAME=gtl, but a
                    // trailing space or carriage return would leave the line as it is.
                    const auto renamed = names.find(Lower(line.substr(eq + 1)));
                    if (renamed != names.end()) line = line.substr(0, eq + 1) + renamed->second;
                }
                out += line + "\n";
                pos = end + 1;
            }
            body = out;
        }
        files.emplace_back(jobName + "/" + relative, body);
    }
    return files;
}

}  // namespace

TEST(OrderAuditRunner, RefusedCommandLinesExitWithOne) {
    RunnerFolder folder("{}");
    // Start adds the program name, so these are counts of 1, 2 and 4; the last call has the right
    // count but broken JSON.
    EXPECT_EQ(folder.Start({}), 1);
    EXPECT_EQ(folder.Start({folder.dir.Path("a.tgz")}), 1);
    EXPECT_EQ(folder.Start({folder.dir.Path("a.tgz"), "{}", "more"}), 1);
    EXPECT_EQ(folder.Start({folder.dir.Path("a.tgz"), "{\"negative\": "}), 1);
    // No log at all: the refusal comes before the audit starts.
    EXPECT_TRUE(folder.Log().empty());
}

TEST(OrderAuditRunner, ExitCodesOfStoppedAudits) {
    struct Case {
        const char* name;
        const char* config;
        bool archive;
        std::vector<std::string> steps;
        int code;
    } cases[] = {
        {"unreadable archive", "{}", false, {"edit"}, 2},
        {"no edit step", "{}", true, {"pcb"}, 3},
        {"no configuration", nullptr, true, {"edit"}, 4},
        {"configuration does not parse", "{\"drill\": ", true, {"edit"}, 4},
    };
    for (const Case& c : cases) {
        RunnerFolder folder(c.config);
        OrderJobSpec spec;
        spec.steps = c.steps;
        // The unreadable case is a file that exists but holds no archive, unlike the missing file
        // of the in-process tests.
        const std::string archive =
            c.archive ? WriteOrderJob(folder.dir, "orders/b77.tgz", spec) : folder.dir.Write("orders/b77.tgz", "junk");
        EXPECT_EQ(folder.Start({archive, "{}"}), c.code) << c.name;
        EXPECT_FALSE(fs::exists(folder.dir.Path("orders/b77.json"))) << c.name;
        EXPECT_EQ(folder.Log().size(), 2u) << c.name;
    }
}

TEST(OrderAuditRunner, AuditsAWrittenJobEndToEnd) {
    RunnerFolder folder("{}");
    const std::string archive = WriteOrderJob(folder.dir, "orders/B77.tgz");
    const std::string order = "{\"copperThick\": \"2\", \"remark\": \"a, \\\"b\\\"\\r\\nc\"}";
    ASSERT_EQ(folder.Start({archive, order}), 0);

    const std::string resultPath = folder.dir.Path("orders/B77.json");
    Json::Value result;
    ASSERT_TRUE(JsonFromText(ReadFileBytes(resultPath), result));
    EXPECT_EQ(result["orderInfo"]["copperThick"].asString(), "2");
    // Written in the styled layout.
    EXPECT_NE(ReadFileBytes(resultPath).find("\n   \"orderInfo\""), std::string::npos);

    EXPECT_EQ(UnpackedBytes(resultPath + ".zip"), ReadFileBytes(resultPath));

    const auto log = folder.Log();
    ASSERT_EQ(log.size(), 2u);
    ASSERT_GE(log[1].size(), 5u);
    EXPECT_EQ(log[1][0], order);
    EXPECT_EQ(log[1][1], archive);
}

TEST(OrderAuditRunner, ADrillOnlyConfigurationGivesOneActionKeyAndColumn) {
    RunnerFolder folder(R"({"drill": {"action": 1, "item": {"general": {"action": true, "maxPth": "236mil"},
                                                             "missHole": {"action": true}}}})");
    const std::string archive = WriteOrderJob(folder.dir, "orders/b77.tgz");
    ASSERT_EQ(folder.Start({archive, "{\"copperThick\": 1}"}), 0);
    Json::Value result;
    ASSERT_TRUE(JsonFromText(ReadFileBytes(folder.dir.Path("orders/b77.json")), result));
    std::vector<std::string> keys;
    // Members that are not action keys are set aside; what remains must be drill alone.
    for (const std::string& key : result.getMemberNames())
        if (key != "orderInfo" && key != "impedImage" && key != "BGAImage") keys.push_back(key);
    EXPECT_EQ(keys, std::vector<std::string>{"drill"});
    EXPECT_TRUE(result["drill"].isObject());
    EXPECT_TRUE(result.isMember("orderInfo"));
    const auto log = folder.Log();
    ASSERT_EQ(log.size(), 2u);
    // order, path, parse, nets, drill, total
    EXPECT_EQ(log[1].size(), 6u);
}

TEST(OrderAuditRunner, AuditsARenamedRealJob) {
    const fs::path job = fs::path(PELLORA_TESTDATA_DIR) / "odbpp-kicad/samples/odb-kitchen-sink";
    if (!fs::exists(job / "matrix/matrix")) GTEST_SKIP() << "no real ODB++ job at " << job;
    // Every action of the shipped configuration runs.
    RunnerFolder folder(ReadFileBytes(std::string(PELLORA_SOURCE_DIR) + "/resources/GcAuditConfig.json").c_str());
    const std::map<std::string, std::string> names{
        {"pcb", "edit"},         {"f.cu", "gtl"},          {"b.cu", "gbl"}, {"f.mask", "gts"},
        {"b.mask", "gbs"},       {"f.silkscreen", "gto"},  {"b.silkscreen", "gbo"},
        {"edge.cuts", "gko"},    {"drill_plated_f.cu-b.cu", "drl"},
    };
    const std::string archive = folder.dir.Path("orders/kitchen.tgz");
    fs::create_directories(folder.dir.Path("orders"));
    ASSERT_TRUE(WriteTgz(archive, RenamedJob(job, "kitchen", names)));
    ASSERT_EQ(folder.Start({archive, "{\"signLayerCount\": 2}"}), 0);
    Json::Value result;
    ASSERT_TRUE(JsonFromText(ReadFileBytes(folder.dir.Path("orders/kitchen.json")), result));
    EXPECT_EQ(result["orderInfo"]["signLayerCount"].asInt(), 2);
    EXPECT_TRUE(fs::exists(folder.dir.Path("orders/kitchen.json.zip")));
    // Counted from the result, so the switches of the shipped configuration can change without
    // touching this test.
    std::size_t actionKeys = 0;
    for (const char* key : {"line2Pad", "drill", "rout", "signal", "soldMask", "silk", "board", "set"})
        actionKeys += result.isMember(key) ? 1 : 0;
    // Without this, a configuration that ran nothing would pass the column check below with 5
    // columns.
    EXPECT_GE(actionKeys, 1u);
    const auto log = folder.Log();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1][1], archive);
    // order, path, parse, nets, one column per action that ran, total
    EXPECT_EQ(log[1].size(), 5u + actionKeys);
}
