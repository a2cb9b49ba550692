#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/tests/temp_dir.h"
#include "programs/launcher/Launcher.h"
#include "programs/launcher/tests/fake_host.h"

namespace {

namespace fs = std::filesystem;
using launcher::QtPlatformChoice;
using launcher::RunLauncher;

const std::string kDay = "AuditLog/2025-03-02";

// A program folder of its own and a fake host that points there.
struct LauncherRun {
    TempDir dir;
    FakeHost host;
    std::ostringstream out;
    std::ostringstream err;

    LauncherRun() { host.programDir = dir.path(); }

    int Run(const std::vector<std::string>& args) { return RunLauncher(args, host, out, err); }
    std::string Log(const std::string& day = kDay) const { return ReadAll(dir.Path(day + "/all.csv")); }
    bool HasAuditLog() const { return fs::exists(dir.Path("AuditLog")); }
};

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The argument lists and the facade's results, through the whole launcher:
// the calls made, the exit status, the run-log line and what the user reads.
TEST(Launcher, ArgumentListsAndResults) {
    using Audit = std::function<int(const std::string&, const std::string&)>;
    const auto returns = [](int n) -> Audit { return [n](const std::string&, const std::string&) { return n; }; };
    struct Case {
        const char* what;
        std::vector<std::string> args;
        Audit audit;
        int status;
        std::vector<std::string> calls;
        const char* logLine;  // the whole run log; null: no AuditLog folder at all
        const char* out;      // a part of standard output ("" for none expected)
        const char* err;      // a part of standard error ("" for none expected)
    };
    const std::vector<std::string> audited = {"RunNoUI(job,in)"};
    const std::vector<Case> cases = {
        {"interactive", {"Pellora"}, nullptr, 3,
         {"SetWindowIcon(:/ZrZiviDuzor/corvane_icon.png)", "SetAppStatus(false)", "ShowNoLoginWidget", "RunEventLoop"},
         nullptr, "", ""},
        {"one argument", {"Pellora", "job"}, nullptr, 251, {}, nullptr, "", "usage: Pellora JOB INPUT"},
        {"count", {"Pellora", "job", "in"}, returns(17), 17, audited, "in,1000,5810\n",
         "Pellora: audit finished in 4.81 s: 17 result entries (status 17)", ""},
        {"extras ignored", {"Pellora", "job", "in", "extra", "more"}, returns(4), 4, audited, "in,1000,5810\n",
         "4 result entries (status 4)", ""},
        {"no findings", {"Pellora", "job", "in"}, returns(0), 0, audited, "in,1000,5810\n",
         "0 result entries (status 0)", ""},
        {"one finding", {"Pellora", "job", "in"}, returns(1), 1, audited, "in,1000,5810\n",
         "1 result entry (status 1)", ""},
        {"largest count", {"Pellora", "job", "in"}, returns(250), 250, audited, "in,1000,5810\n",
         "250 result entries (status 250)", ""},
        {"count above", {"Pellora", "job", "in"}, returns(251), 250, audited, "in,1000,5810\n",
         "251 result entries (status 250)", ""},
        {"count far above", {"Pellora", "job", "in"}, returns(300), 250, audited, "in,1000,5810\n",
         "300 result entries (status 250)", ""},
        {"256 is not 0", {"Pellora", "job", "in"}, returns(256), 250, audited, "in,1000,5810\n",
         "256 result entries (status 250)", ""},
        {"no job", {"Pellora", "job", "in"}, returns(-1), 255, audited, "in,1000,5810\n", "",
         "Pellora: no job could be opened from 'in'\n"},
        {"no board data, missing path", {"Pellora", "job", "in"}, returns(-2), 254, audited, "in,1000,5810\n", "",
         "Pellora: no board data could be read from 'in' (the path does not exist)\n"},
        {"no rules", {"Pellora", "job", "in"}, returns(-3), 252, audited, "in,1000,5810\n", "",
         "Pellora: no audit rules could be read from '"},
        {"unknown negative", {"Pellora", "job", "in"}, returns(-7), 253, audited, "in,1000,5810\n", "",
         "the audit stopped with an error: unknown result -7"},
        {"exception", {"Pellora", "job", "in"},
         [](const std::string&, const std::string&) -> int { throw std::runtime_error("out of memory"); }, 253, audited,
         "in,1000,\n", "", "Pellora: the audit stopped with an error: out of memory\n"},
        {"foreign exception", {"Pellora", "job", "in"},
         [](const std::string&, const std::string&) -> int { throw 42; }, 253, audited, "in,1000,\n", "",
         "Pellora: the audit stopped with an error: an unknown exception\n"},
        {"UTF-8 and commas kept", {"Pellora", "板", "/tmp/a b,c/板.gbr"}, returns(2), 2,
         {"RunNoUI(板,/tmp/a b,c/板.gbr)"}, "/tmp/a b,c/板.gbr,1000,5810\n",
         "Pellora: auditing '/tmp/a b,c/板.gbr' as job '板'", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LauncherRun run;
        run.host.loopResult = 3;
        if (c.audit) run.host.audit = c.audit;
        EXPECT_EQ(run.Run(c.args), c.status);
        EXPECT_EQ(run.host.calls, c.calls);
        if (c.logLine) EXPECT_EQ(run.Log(), c.logLine);
        else EXPECT_FALSE(run.HasAuditLog());
        EXPECT_NE(run.out.str().find(c.out), std::string::npos) << run.out.str();
        EXPECT_NE(run.err.str().find(c.err), std::string::npos) << run.err.str();
        if (*c.err == '\0') {
            EXPECT_EQ(run.err.str(), "");
        }
        // A failure is one line on standard error, never a report of a finished audit.
        if (c.status > 250 && c.logLine) {
            EXPECT_EQ(Lines(run.err.str()).size(), 1u) << run.err.str();
            EXPECT_EQ(run.out.str().find("audit finished"), std::string::npos);
        }
    }
}

// "No board data" says whether the path exists; the rules message names the
// rule file the run looked for (the user's own, not the program folder's);
// the run's warnings go to standard error whatever the result.
TEST(Launcher, FailureMessagesNameThePaths) {
    LauncherRun run;
    WriteAll(run.dir.Path("notes.txt"), "not a board\n");
    run.host.audit = [](const std::string&, const std::string&) { return -2; };
    EXPECT_EQ(run.Run({"Pellora", "job", run.dir.Path("notes.txt")}), 254);
    EXPECT_EQ(run.err.str(), "Pellora: no board data could be read from '" + run.dir.Path("notes.txt") + "'\n");

    LauncherRun rules;
    rules.host.audit = [](const std::string&, const std::string&) { return -3; };
    rules.host.rulesPath = "/home/u/.local/share/Pellora/sys.json";
    EXPECT_EQ(rules.Run({"Pellora", "job", "in"}), 252);
    EXPECT_EQ(rules.err.str(), "Pellora: no audit rules could be read from '/home/u/.local/share/Pellora/sys.json'\n");

    for (int result : {3, -2}) {
        LauncherRun warned;
        warned.host.audit = [result](const std::string&, const std::string&) { return result; };
        warned.host.warnings = {"The file ends early (its end-of-file command is missing), only what it holds was "
                                "loaded: top.gbr"};
        warned.Run({"Pellora", "job", "in"});
        EXPECT_EQ(Lines(warned.err.str()).front(),
                  "Pellora: warning: The file ends early (its end-of-file command is missing), only what it holds "
                  "was loaded: top.gbr")
            << result;
    }
}

// The ticks are the low 32 bits printed signed; the duration comes from the
// whole tick, also across the point where the low bits turn negative.
TEST(Launcher, TicksInTheLogAndTheDuration) {
    struct Case {
        std::uint64_t start, end;
        const char* line;
        const char* seconds;
    };
    const std::vector<Case> cases = {
        {0, 0, "in,0,0\n", "in 0.00 s"},
        {0x7ffffffbull, 0x80000005ull, "in,2147483643,-2147483643\n", "in 0.01 s"},
        {0x80000000ull, 0x80000000ull + 12345, "in,-2147483648,-2147471303\n", "in 12.35 s"},
        {0x1fffffffeull, 0x200000001ull, "in,-2,1\n", "in 0.00 s"},
        {0x500000064ull, 0x500000064ull + 994, "in,100,1094\n", "in 0.99 s"},
        {1000, 1995, "in,1000,1995\n", "in 1.00 s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        LauncherRun run;
        run.host.ticks = {c.start, c.end};
        EXPECT_EQ(run.Run({"Pellora", "job", "in"}), 0);
        EXPECT_EQ(run.Log(), c.line);
        EXPECT_NE(run.out.str().find(c.seconds), std::string::npos) << run.out.str();
    }
}

// While the audit runs, the user has been told what runs and the start of
// the line is already in the file.
TEST(Launcher, StartOfTheLineIsWrittenBeforeTheAudit) {
    LauncherRun run;
    std::string logDuringRun, outDuringRun;
    run.host.audit = [&](const std::string&, const std::string&) {
        logDuringRun = run.Log();
        outDuringRun = run.out.str();
        return 5;
    };
    EXPECT_EQ(run.Run({"Pellora", "arduino-uno", "samples/arduino-uno"}), 5);
    EXPECT_EQ(logDuringRun, "samples/arduino-uno,1000");
    EXPECT_EQ(outDuringRun, "Pellora: auditing 'samples/arduino-uno' as job 'arduino-uno'\n");
    EXPECT_EQ(run.Log(), "samples/arduino-uno,1000,5810\n");
}

// The folders are made when missing; runs of one day share one file, and a
// run across midnight stays in the folder of its start.
TEST(Launcher, RunLogFoldersAndDays) {
    LauncherRun run;
    run.host.ticks = {10, 20, 30, 40, 50, 60};
    run.host.dates = {{2025, 3, 2}, {2025, 3, 2}, {2025, 3, 3}};
    ASSERT_FALSE(run.HasAuditLog());
    EXPECT_EQ(run.Run({"Pellora", "a", "first"}), 0);
    EXPECT_TRUE(fs::is_directory(run.dir.Path(kDay)));
    EXPECT_EQ(run.Run({"Pellora", "b", "second"}), 0);
    EXPECT_EQ(run.Log(), "first,10,20\nsecond,30,40\n");
    EXPECT_EQ(run.Run({"Pellora", "c", "third"}), 0);
    EXPECT_EQ(run.Log("AuditLog/2025-03-03"), "third,50,60\n");

    // The date is read when the log opens, not after the run.
    LauncherRun midnight;
    midnight.host.dates = {{2024, 12, 31}, {2025, 1, 1}};
    EXPECT_EQ(midnight.Run({"Pellora", "job", "in"}), 0);
    EXPECT_EQ(midnight.Log("AuditLog/2024-12-31"), "in,1000,5810\n");
    EXPECT_FALSE(fs::exists(midnight.dir.Path("AuditLog/2025-01-01")));
    EXPECT_NE(midnight.out.str().find("AuditLog/2024-12-31/all.csv"), std::string::npos);
}

// When the run log cannot be written the audit still runs and reports, after
// one warning line, whatever stands in the way.
TEST(Launcher, UnwritableRunLogWarnsOnceAndRuns) {
    struct Case {
        const char* what;
        std::function<void(const TempDir&)> setup;
        bool asRootToo;
    };
    const std::vector<Case> cases = {
        {"AuditLog is a file", [](const TempDir& d) { WriteAll(d.Path("AuditLog"), "x"); }, true},
        {"date folder is a file",
         [](const TempDir& d) {
             fs::create_directory(d.Path("AuditLog"));
             WriteAll(d.Path(kDay), "x");
         },
         true},
        {"all.csv is a folder", [](const TempDir& d) { fs::create_directories(d.Path(kDay + "/all.csv")); }, true},
        {"full disk",
         [](const TempDir& d) {
             fs::create_directories(d.Path(kDay));
             fs::create_symlink("/dev/full", d.Path(kDay + "/all.csv"));
         },
         true},
        {"read-only program folder", [](const TempDir& d) { fs::permissions(d.path(), fs::perms::owner_read | fs::perms::owner_exec); },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.asRootToo && ::geteuid() == 0) continue;  // root writes anyway
        LauncherRun run;
        c.setup(run.dir);
        run.host.audit = [](const std::string&, const std::string&) { return 17; };
        EXPECT_EQ(run.Run({"Pellora", "job", "in"}), 17);
        EXPECT_EQ(run.host.calls, std::vector<std::string>{"RunNoUI(job,in)"});
        const std::vector<std::string> warnings = Lines(run.err.str());
        ASSERT_EQ(warnings.size(), 1u) << run.err.str();
        EXPECT_EQ(warnings[0].rfind("Pellora: warning: the run log is not written", 0), 0u) << warnings[0];
        EXPECT_NE(run.out.str().find("17 result entries (status 17)"), std::string::npos);
        EXPECT_EQ(run.out.str().find("Pellora: run log"), std::string::npos);
    }

    LauncherRun unknownFolder;
    unknownFolder.host.programDir.clear();
    unknownFolder.host.audit = [](const std::string&, const std::string&) -> int { throw std::runtime_error("x"); };
    EXPECT_EQ(unknownFolder.Run({"Pellora", "job", "in"}), 253);
    EXPECT_EQ(Lines(unknownFolder.err.str()).size(), 2u) << unknownFolder.err.str();
}

// After a finished audit the items' lines and the score stand under the
// finish line; a failed run prints none of them, and the exit status stays
// the count.
TEST(Launcher, SummaryFollowsTheFinishLine) {
    const std::vector<std::string> summary = {"Min Track      >8 mil           normal (limit 8 mil)",
                                              "IPC Net Check  Off: 1 Short: 0  warning", "score 97"};
    LauncherRun run;
    run.host.summary = summary;
    run.host.audit = [](const std::string&, const std::string&) { return 3; };
    EXPECT_EQ(run.Run({"Pellora", "job", "in"}), 3);
    const std::vector<std::string> lines = Lines(run.out.str());
    ASSERT_GE(lines.size(), 5u) << run.out.str();
    EXPECT_EQ(lines[1].rfind("Pellora: audit finished in ", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2], "  " + summary[0]);
    EXPECT_EQ(lines[3], "  " + summary[1]);
    EXPECT_EQ(lines[4], "Pellora: score 97");

    LauncherRun failed;
    failed.host.summary = summary;
    failed.host.audit = [](const std::string&, const std::string&) { return -2; };
    EXPECT_EQ(failed.Run({"Pellora", "job", "in"}), 254);
    EXPECT_EQ(failed.out.str().find("score"), std::string::npos) << failed.out.str();
}

// The audit-log list names the files of the date folder that this run wrote,
// in name order, and neither the run log nor older files.
TEST(Launcher, AuditLogListNamesThisRunsFiles) {
    LauncherRun run;
    fs::create_directories(run.dir.Path(kDay));
    WriteAll(run.dir.Path(kDay + "/Older.csv"), "before\n");
    fs::last_write_time(run.dir.Path(kDay + "/Older.csv"), fs::file_time_type::clock::now() - std::chrono::hours(2));
    run.host.audit = [&](const std::string&, const std::string& input) {
        WriteAll(run.dir.Path(kDay + "/MinLineWidth.csv"), input + ",1,2\n");
        WriteAll(run.dir.Path(kDay + "/MinLineSpace.csv"), input + ",1,2\n");
        fs::create_directory(run.dir.Path(kDay + "/folder"));
        return 12;
    };
    EXPECT_EQ(run.Run({"Pellora", "job", "in"}), 12);
    const std::vector<std::string> lines = Lines(run.out.str());
    ASSERT_EQ(lines.size(), 4u) << run.out.str();
    EXPECT_EQ(lines[2], "Pellora: run log " + run.dir.Path(kDay + "/all.csv"));
    EXPECT_EQ(lines[3], "Pellora: audit logs " + run.dir.Path(kDay) + "/ (MinLineSpace.csv, MinLineWidth.csv)");

    LauncherRun none;
    EXPECT_EQ(none.Run({"Pellora", "job", "in"}), 0);
    EXPECT_NE(none.out.str().find(kDay + "/ (none)"), std::string::npos) << none.out.str();
}

// The platform plugin: offscreen whenever no window is shown, Qt's own
// choice when one is set or a display exists, a stop otherwise.
TEST(Launcher, QtPlatformChoice) {
    struct Case {
        int argc;
        const char* qpa;
        const char* display;
        const char* wayland;
        QtPlatformChoice expected;
    };
    const std::vector<Case> cases = {
        {3, nullptr, nullptr, nullptr, QtPlatformChoice::Offscreen},
        {5, nullptr, ":0", nullptr, QtPlatformChoice::Offscreen},
        {2, nullptr, nullptr, nullptr, QtPlatformChoice::Offscreen},
        {3, "", nullptr, nullptr, QtPlatformChoice::Offscreen},
        {3, "xcb", ":0", nullptr, QtPlatformChoice::AsConfigured},
        {1, "offscreen", nullptr, nullptr, QtPlatformChoice::AsConfigured},
        {1, nullptr, ":0", nullptr, QtPlatformChoice::AsConfigured},
        {1, nullptr, nullptr, "wayland-0", QtPlatformChoice::AsConfigured},
        {1, nullptr, "", "", QtPlatformChoice::NoDisplay},
        {1, nullptr, nullptr, nullptr, QtPlatformChoice::NoDisplay},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.argc << " " << (c.qpa ? c.qpa : "-") << " " << (c.display ? c.display : "-"));
        EXPECT_EQ(launcher::ChooseQtPlatform(c.argc, c.qpa, c.display, c.wayland), c.expected);
    }
}

}  // namespace
