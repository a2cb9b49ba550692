// The built Pellora from the program folder, with the real shell facade and
// audit items, on the bundled sample board: no display, no network, its
// data folders in a folder of the test process's own.
#include <QString>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "deskshell/shell/BoardKitManage.h"
#include "platform/testsupport/TestShaderCache.h"
#include "platform/testsupport/TestTempDir.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

const fs::path kProgramDir = PELLORA_PROGRAM_DIR;
const fs::path kBuildDir = PELLORA_BUILD_DIR;
const fs::path kSourceDir = PELLORA_SOURCE_DIR;
const std::string kSample = (kSourceDir / "samples/arduino-uno").string();

// Long enough for a cold audit of the sample on a loaded machine; a run that
// waits on a network service instead fails here rather than hanging the suite.
constexpr std::chrono::seconds kTimeLimit{240};

// This process's own folder: the runs' per-user folders and captured output.
const fs::path& Work() {
    static const platform::testing::TestTempDir dir("launcher-e2e");
    return dir.path();
}

// The program folder the runs start from: a copy of the built Pellora beside
// links to the rest of the built program folder, so that the run and audit
// logs it keeps beside itself are this process's alone (another copy of this
// test, or the built program run by hand, may be auditing at the same time).
const fs::path& ProgramDir() {
    static const fs::path folder = [] {
        const fs::path program = Work() / "program";
        fs::create_directories(program);
        for (const fs::directory_entry& e : fs::directory_iterator(kProgramDir)) {
            const fs::path name = e.path().filename();
            if (name == "Pellora")
                fs::copy_file(e.path(), program / name);
            else if (name != "AuditLog")
                fs::create_symlink(e.path(), program / name);
        }
        return program;
    }();
    return folder;
}

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

struct Outcome {
    int status = -1;  // the exit status; -1 when the program did not exit normally
    std::string out;
    std::string err;
    bool timedOut = false;
};

// The environment of the runs: no display and no platform choice, so that
// the program picks its own; the per-user folders in the build tree.
std::vector<std::string> RunEnvironment() {
    const fs::path home = Work();
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        if (name == "DISPLAY" || name == "WAYLAND_DISPLAY" || name == "QT_QPA_PLATFORM" || name == "HOME" ||
            name.rfind("XDG_", 0) == 0 || name == "MESA_SHADER_CACHE_DISABLE")
            continue;
        env.push_back(entry);
    }
    for (const char* sub : {"home", "runtime", "cache", "data", "config"}) fs::create_directories(home / sub);
    fs::permissions(home / "runtime", fs::perms::owner_all);
    env.push_back("HOME=" + (home / "home").string());
    env.push_back("XDG_RUNTIME_DIR=" + (home / "runtime").string());
    env.push_back("XDG_CACHE_HOME=" + (home / "cache").string());
    env.push_back("XDG_DATA_HOME=" + (home / "data").string());
    env.push_back("XDG_CONFIG_HOME=" + (home / "config").string());
    env.push_back(std::string("MESA_SHADER_CACHE_DISABLE=") + platform::testing::TestShaderCacheDisable());
    return env;
}

// Runs the program with an argument vector (no shell), its output captured,
// killed when it outlives the time limit.
Outcome RunProgram(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv = {}) {
    Outcome o;
    const fs::path capture = Work();
    const std::string outFile = (capture / "stdout.txt").string();
    const std::string errFile = (capture / "stderr.txt").string();
    std::vector<std::string> env = RunEnvironment();
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    std::vector<char*> args, envp;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return o;

    const auto deadline = std::chrono::steady_clock::now() + kTimeLimit;
    int wstatus = 0;
    while (waitpid(pid, &wstatus, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &wstatus, 0);
            o.timedOut = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!o.timedOut && WIFEXITED(wstatus)) o.status = WEXITSTATUS(wstatus);
    o.out = ReadText(outFile);
    o.err = ReadText(errFile);
    return o;
}

Outcome RunPellora(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {(ProgramDir() / "Pellora").string()};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProgram(argv);
}

std::string Today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char name[16];
    std::strftime(name, sizeof name, "%Y-%m-%d", &local);
    return name;
}

fs::path DateFolder(const std::string& day) { return ProgramDir() / "AuditLog" / day; }

// The lines of every file of one day's log folder.
std::map<std::string, std::vector<std::string>> LogLines(const std::string& day) {
    std::map<std::string, std::vector<std::string>> logs;
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(DateFolder(day), ec))
        if (e.is_regular_file()) logs[e.path().filename().string()] = Lines(ReadText(e.path()));
    return logs;
}

std::string Describe(const Outcome& o) {
    return "status " + std::to_string(o.status) + (o.timedOut ? " (killed at the time limit)" : "") +
           "\nstdout:\n" + o.out + "\nstderr:\n" + o.err;
}

// The sample board: a completed audit, one three-field line in the run log,
// a line in the per-item logs, and the printed count is what the facade
// returns for the same board in this process.
TEST(PelloraEndToEnd, AuditsTheBundledSample) {
    const int facadeResult =
        BoardKitManage::GetInstance()->RunNoUI(QStringLiteral("arduino-uno"), QString::fromStdString(kSample));
    ASSERT_GE(facadeResult, 0);
    const std::string day = Today();
    const auto before = LogLines(day);
    const Outcome o = RunPellora({"arduino-uno", kSample});
    ASSERT_GE(o.status, 0) << Describe(o);
    ASSERT_LE(o.status, 250) << Describe(o);
    if (Today() != day) GTEST_SKIP() << "the date turned during the run";

    const auto after = LogLines(day);
    const std::size_t runsBefore = before.count("all.csv") ? before.at("all.csv").size() : 0;
    ASSERT_EQ(after.at("all.csv").size(), runsBefore + 1) << Describe(o);
    const std::string line = after.at("all.csv").back();
    ASSERT_EQ(line.rfind(kSample + ",", 0), 0u) << line;
    EXPECT_TRUE(std::regex_match(line.substr(kSample.size()), std::regex(",-?[0-9]+,-?[0-9]+"))) << line;

    int itemLogsGrown = 0;
    for (const auto& [name, lines] : after) {
        if (name == "all.csv") continue;
        const std::size_t had = before.count(name) ? before.at(name).size() : 0;
        for (std::size_t i = had; i < lines.size(); ++i)
            if (lines[i].rfind(kSample + ",", 0) == 0) ++itemLogsGrown;
    }
    EXPECT_GT(itemLogsGrown, 0) << Describe(o);

    std::smatch m;
    const std::regex finished(R"(Pellora: audit finished in [0-9]+\.[0-9]{2} s: ([0-9]+) result entr(y|ies) \(status ([0-9]+)\))");
    ASSERT_TRUE(std::regex_search(o.out, m, finished)) << Describe(o);
    const int count = std::stoi(m[1]);
    EXPECT_EQ(count, facadeResult);
    EXPECT_EQ(std::stoi(m[3]), o.status);
    EXPECT_EQ(o.status, std::min(count, 250));
    EXPECT_NE(o.out.find("Pellora: auditing '" + kSample + "' as job 'arduino-uno'\n"), std::string::npos);
    EXPECT_NE(o.out.find("Pellora: run log " + (DateFolder(day) / "all.csv").string() + "\n"), std::string::npos);
    EXPECT_NE(o.out.find("Pellora: audit logs " + DateFolder(day).string() + "/ ("), std::string::npos);
    // The verdict: a line per item that ran, graded, then the score.
    EXPECT_TRUE(std::regex_search(o.out, std::regex(R"(\n  Min Track +\S.* (normal|warning|error) \(limit [^)]+\)\n)")))
        << Describe(o);
    EXPECT_TRUE(std::regex_search(o.out, std::regex(R"(\nPellora: score [0-9]+\n)"))) << Describe(o);
}

// Bad input: the status and the one line that says why; the run log records
// every run that got as far as the audit, and nothing for the usage line.
TEST(PelloraEndToEnd, BadInputExitsWithItsStatus) {
    const fs::path work = Work();
    const std::string text = (work / "notes.txt").string();
    std::ofstream(text) << "These are notes, not board data.\n";
    const std::string missing = (work / "no-such-board").string();
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err;
        std::size_t logged;
    };
    const std::vector<Case> cases = {
        {{"job", text}, 254, "Pellora: no board data could be read from '" + text + "'\n", 1},
        {{"job", missing}, 254,
         "Pellora: no board data could be read from '" + missing + "' (the path does not exist)\n", 1},
        {{"job"}, 251, "usage: Pellora JOB INPUT", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        const std::string day = Today();
        const auto before = LogLines(day);
        const Outcome o = RunPellora(c.args);
        EXPECT_EQ(o.status, c.status) << Describe(o);
        EXPECT_NE(o.err.find(c.err), std::string::npos) << Describe(o);
        EXPECT_EQ(o.out.find("audit finished"), std::string::npos) << Describe(o);
        const auto after = LogLines(day);
        const std::size_t had = before.count("all.csv") ? before.at("all.csv").size() : 0;
        const std::size_t has = after.count("all.csv") ? after.at("all.csv").size() : 0;
        EXPECT_EQ(has, had + c.logged);
    }
}

// The interactive start without a display says so instead of aborting.
TEST(PelloraEndToEnd, InteractiveStartWithoutDisplay) {
    const Outcome o = RunPellora({});
    EXPECT_EQ(o.status, 1) << Describe(o);
    EXPECT_EQ(o.err,
              "Pellora: no display for the user interface; give a job name and an input path to run the audit "
              "headless\n");
}

// The main command: the sample completes, bad input fails.
TEST(PelloraEndToEnd, RunScript) {
    const std::string script = (kSourceDir / "scripts/run.sh").string();
    const std::vector<std::string> env = {"PELLORA_BUILD_DIR=" + kBuildDir.string()};
    const Outcome sample = RunProgram({"/bin/bash", script}, env);
    EXPECT_EQ(sample.status, 0) << Describe(sample);
    EXPECT_NE(sample.out.find("Pellora: audit finished in "), std::string::npos) << Describe(sample);

    const Outcome bad = RunProgram({"/bin/bash", script, "job", "/nonexistent"}, env);
    EXPECT_EQ(bad.status, 254) << Describe(bad);
    EXPECT_NE(bad.err.find("(the path does not exist)"), std::string::npos) << Describe(bad);
}

}  // namespace
