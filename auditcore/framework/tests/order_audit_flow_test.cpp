/*
 * Drives the audit flow in process, with archives written to a temporary folder and scripted
 * actions standing in for the real checkers. A typical test fills the configuration and the
 * behaviours, writes an archive, then calls Parse followed by StartAudit, and judges the run by
 * its return code, the JSON result beside the archive and the CSV row in the program folder's log.
 * The behaviours reach the flow through an action factory that copies them into new actions when
 * the flow calls it, so they must be set before that.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "auditcore/framework/AuditJson.h"
#include "auditcore/framework/AutoGcAuditFlow.h"
#include "auditcore/framework/GcAuditActionBase.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/model/ZrStringUtil.h"
#include "order_job_fixture.h"
#include "auditcore/framework/tests/packed_copy_util.h"

namespace fs = std::filesystem;

namespace {

// What a test action does when it runs.
struct Behaviour {
    std::string problem;  // raises the problem flag with this text when set
    bool raise = false;   // throws from StartAction
    Json::Value result;
};

// Plays back a Behaviour. It holds its own copy, so later changes to the map don't reach an action
// already made, but it keeps the key as a bare pointer, which needs text that outlives it, such as
// the literals in kKeys.
class TestAction : public GcAuditActionBase {
public:
    TestAction(const char* key, const Behaviour& behaviour) : m_key(key), m_behaviour(behaviour) {}
    bool StartAction() override {
        if (m_behaviour.raise) throw std::runtime_error("checker failed");
        m_bProblem = !m_behaviour.problem.empty();
        m_strProblem = m_behaviour.problem;
        // Notes whether the flow had wired job, edit step and order before the start. SaveJsonData
        // swaps the findings for an error text if not, so a wiring mistake shows up in the result.
        m_sawEditStep = m_pEditStep != nullptr && m_pOrderInfo != nullptr && m_pJob != nullptr;
        SaveJsonData();
        return true;
    }
    const char* GetActionKey() override { return m_key; }
    // The action frees itself, so it must come from new and must not be touched after this call.
    void Release() override { delete this; }
    void SaveJsonData() override {
        m_result = m_behaviour.result;
        if (!m_sawEditStep) m_result = "missing job, step or order";
    }

private:
    const char* m_key;
    Behaviour m_behaviour;
    bool m_sawEditStep = false;
};

// The actions are created in this order, and tests lean on it: line2Pad gets its log column before
// drill throws, and the drill text stands before the signal text in the comment.
const char* const kKeys[] = {"line2Pad", "drill", "rout", "signal", "soldMask", "silk", "board", "set"};

// A program folder with a configuration, an archive beside it and a flow
// whose actions are the test actions.
struct OrderRun {
    platform::testing::TestTempDir dir{"pellora_order"};
    std::map<std::string, Behaviour> behaviours;
    AutoGcAuditFlow flow;

    OrderRun() {
        flow.SetProgramFolder(dir.Path("program"));
        fs::create_directories(dir.Path("program"));
        // Captures this, so an OrderRun must stay where it was built; a copy's flow would still
        // read the first one's behaviours.
        flow.SetActionFactory([this] {
            std::vector<GcAuditActionBase*> actions;
            // operator[] adds a default Behaviour for a key the test never named, giving an action
            // that raises nothing and yields null. All the actions are made on each call; the
            // configuration decides which of them run.
            for (const char* key : kKeys) actions.push_back(new TestAction(key, behaviours[key]));
            return actions;
        });
    }
    void Config(const std::string& text) { dir.Write("program/GcAuditConfig.json", text); }
    bool Parse(const std::string& archive, const std::string& order) {
        std::string program = "order_audit";
        std::vector<char*> argv{program.data(), const_cast<char*>(archive.c_str()), const_cast<char*>(order.c_str())};
        return flow.ParseCmdLine(3, argv.data());
    }
    std::vector<std::vector<std::string>> Log() const {
        // Reads the first file found, as the tests expect a single log file. Row 0 is the header
        // and each audit adds a row. Without an auditLog folder the iterator throws, so call this
        // after StartAudit.
        for (const auto& entry : fs::directory_iterator(dir.Path("program/auditLog")))
            return ReadCsv(ReadFileBytes(entry.path().string()));
        return {};
    }
    Json::Value Result() const {
        Json::Value value;
        JsonFromText(ReadFileBytes(ZrWStringToString(flow.GetResultPath())), value);
        return value;
    }
};

}  // namespace

TEST(OrderAuditFlow, CommandLineNeedsThreeArgumentsAndAnOrderObject) {
    AutoGcAuditFlow flow;
    std::string a = "prog", b = "/orders/B77.tgz", c = "{}", d = "extra";
    std::vector<char*> argv{a.data(), b.data(), c.data(), d.data()};
    EXPECT_FALSE(flow.ParseCmdLine(2, argv.data()));
    EXPECT_FALSE(flow.ParseCmdLine(4, argv.data()));
    EXPECT_FALSE(flow.ParseCmdLine(0, static_cast<char**>(nullptr)));
    // A hundred thousand open brackets could drive a recursive parser without a depth limit out of
    // stack; the text has to be refused like the other broken ones.
    const std::string deep = "{\"a\": " + std::string(100000, '[');
    for (const std::string& order : {std::string("{\"copperThick\": "), std::string("not json"), std::string("[1, 2]"),
                                     std::string("\"text\""), std::string(), deep}) {
        std::string text = order;
        std::vector<char*> args{a.data(), b.data(), text.data()};
        AutoGcAuditFlow other;
        EXPECT_FALSE(other.ParseCmdLine(3, args.data())) << order.substr(0, 20);
        EXPECT_EQ(other.GetOrderInfo(), nullptr);
    }
}

TEST(OrderAuditFlow, PathsAndTheOrderRecord) {
    // Backslashes in the path become slashes, while letter case stays. The job name loses one
    // archive suffix, matched in either case, with .tar.gz taken as a unit: x.tar.gz gives x,
    // a.b.zip gives a.b. A name without a dot is kept whole, .tgz alone leaves an empty name, and
    // a bare file name gets the folder ".".
    struct Case {
        const char* archive;
        const wchar_t* jobPath;
        const wchar_t* folder;
        const wchar_t* job;
    } cases[] = {
        {"/orders/B77.tgz", L"/orders/B77.tgz", L"/orders", L"B77"},
        {"D:\\orders\\B77.TGZ", L"D:/orders/B77.TGZ", L"D:/orders", L"B77"},
        {"/o/x.tar.gz", L"/o/x.tar.gz", L"/o", L"x"},
        {"/o/x.Tar.Gz", L"/o/x.Tar.Gz", L"/o", L"x"},
        {"/o/a.b.zip", L"/o/a.b.zip", L"/o", L"a.b"},
        {"/o/tgz", L"/o/tgz", L"/o", L"tgz"},
        {"/o/.tgz", L"/o/.tgz", L"/o", L""},
        {"B77.tgz", L"B77.tgz", L".", L"B77"},
    };
    for (const Case& c : cases) {
        OrderRun run;
        ASSERT_TRUE(run.Parse(c.archive, R"({"copperThick": 2, "original": "1"})")) << c.archive;
        EXPECT_EQ(run.flow.GetJobPath(), c.jobPath);
        // The folder and job name are settled when the audit starts; the
        // archive does not exist, so the read fails.
        EXPECT_EQ(run.flow.StartAudit(), AutoGcAuditFlow::kReadFailed) << c.archive;
        EXPECT_EQ(run.flow.GetFolder(), c.folder) << c.archive;
        EXPECT_EQ(run.flow.GetJobName(), c.job) << c.archive;
    }
    OrderRun run;
    ASSERT_TRUE(run.Parse("/orders/B77.tgz", R"({"copperThick": "2"})"));
    run.flow.StartAudit();
    EXPECT_EQ(run.flow.GetResultPath(), L"/orders/B77.json");
    ASSERT_NE(run.flow.GetOrderInfo(), nullptr);
    EXPECT_DOUBLE_EQ(run.flow.GetOrderInfo()->copperThick, 2.0);
    EXPECT_FALSE(run.flow.GetOrderInfo()->original);  // a missing "original" is no "1"
}

TEST(OrderAuditFlow, CsvFieldsFollowRfc4180) {
    struct Case {
        const wchar_t* text;
        const wchar_t* field;
    } cases[] = {
        {L"plain", L"plain"},
        {L"", L""},
        {L"a,b", L"\"a,b\""},
        {L"say \"x\"", L"\"say \"\"x\"\"\""},
        {L"line\nbreak", L"\"line\nbreak\""},
        {L"cr\r", L"\"cr\r\""},
    };
    for (const Case& c : cases) EXPECT_EQ(AutoGcAuditFlow::CsvField(c.text), c.field);
}

TEST(OrderAuditFlow, EarlyStopsReturnTheirCodesAndLogWhatWasReached) {
    struct Case {
        const char* name;
        std::vector<std::string> steps;  // empty: no archive at all
        const char* config;              // null: no configuration file
        int code;
        // Stops for a missing archive or edit step come before the nets column and give 4; the
        // configuration stops come after it and give 5.
        std::size_t columns;             // order, path, parse, [nets], total
    } cases[] = {
        {"no archive", {}, "{}", AutoGcAuditFlow::kReadFailed, 4},
        {"no edit step", {"pcb", "set"}, "{}", AutoGcAuditFlow::kNoEditStep, 4},
        {"no configuration", {"edit"}, nullptr, AutoGcAuditFlow::kNoConfig, 5},
        {"broken configuration", {"edit"}, "{\"drill\": {\"action\": 1}", AutoGcAuditFlow::kNoConfig, 5},
        {"configuration no object", {"edit"}, "[1]", AutoGcAuditFlow::kNoConfig, 5},
        {"configuration nested too deeply", {"edit"}, nullptr, AutoGcAuditFlow::kNoConfig, 5},
    };
    for (const Case& c : cases) {
        OrderRun run;
        std::string archive = run.dir.Path("orders/b77.tgz");
        if (!c.steps.empty()) {
            OrderJobSpec spec;
            spec.steps = c.steps;
            archive = WriteOrderJob(run.dir, "orders/b77.tgz", spec);
            ASSERT_FALSE(archive.empty());
        }
        if (c.config) run.Config(c.config);
        // Built here because the text is too long for the table. The row is found by its name:
        // renamed, it would run without any configuration and still pass, since both cases expect
        // kNoConfig and 5 columns.
        if (std::string(c.name) == "configuration nested too deeply") run.Config(std::string(100000, '['));
        ASSERT_TRUE(run.Parse(archive, "{}")) << c.name;
        EXPECT_EQ(run.flow.StartAudit(), c.code) << c.name;
        EXPECT_FALSE(fs::exists(run.dir.Path("orders/b77.json"))) << c.name;
        const auto log = run.Log();
        ASSERT_EQ(log.size(), 2u) << c.name;
        EXPECT_EQ(log[1].size(), c.columns) << c.name;
        EXPECT_EQ(log[1][0], "{}");
        EXPECT_EQ(log[1][1], archive);
    }
}

// Matching ignores case, yet the step keeps the spelling of the job: Edit is found as the edit
// step and still reports Edit. An absent set step gives null and doesn't stop the audit.
TEST(OrderAuditFlow, StepNamesAreComparedInLowerCase) {
    OrderRun run;
    OrderJobSpec spec;
    spec.steps = {"ORIG", "Edit", "pcb"};
    const std::string archive = WriteOrderJob(run.dir, "orders/b77.tgz", spec);
    run.Config("{}");
    ASSERT_TRUE(run.Parse(archive, "{}"));
    ASSERT_EQ(run.flow.StartAudit(), AutoGcAuditFlow::kDone);
    ASSERT_NE(run.flow.GetEditStep(), nullptr);
    EXPECT_EQ(std::wstring(run.flow.GetEditStep()->GetStepName()), L"Edit");
    ASSERT_NE(run.flow.GetOrigStep(), nullptr);
    EXPECT_EQ(run.flow.GetSetStep(), nullptr);
}

TEST(OrderAuditFlow, EnabledActionsFillTheResultAndOneColumnEach) {
    OrderRun run;
    const std::string archive = WriteOrderJob(run.dir, "orders/b77.tgz");
    // Only the integer 1 and true switch an action on: drill and silk run, while 0, the text "1",
    // 2 and a missing entry leave the rest off.
    run.Config(R"({"drill": {"action": 1, "item": {}}, "silk": {"action": true}, "rout": {"action": 0},
                   "signal": {"action": "1"}, "set": {"action": 2}})");
    run.behaviours["drill"].result["holes"] = 3;
    run.behaviours["silk"].result = Json::Value();  // an action that writes no findings
    // The comma and the quotes force the log to quote this field. The \n is a JSON escape of two
    // characters, so the row holds no real line break.
    const std::string order = "{\"remark\": \"a, \\\"quoted\\\"\\nline\", \"negative\": \"负片\"}";
    ASSERT_TRUE(run.Parse(archive, order));
    ASSERT_EQ(run.flow.StartAudit(), AutoGcAuditFlow::kDone);

    const Json::Value result = run.Result();
    EXPECT_EQ(result["drill"]["holes"].asInt(), 3);
    ASSERT_TRUE(result.isMember("silk"));
    // A null member tells an action that ran without findings from one that didn't run, whose key
    // is absent.
    EXPECT_TRUE(result["silk"].isNull());
    for (const char* key : {"line2Pad", "rout", "signal", "soldMask", "board", "set", "comment"})
        EXPECT_FALSE(result.isMember(key)) << key;
    EXPECT_EQ(result["orderInfo"]["negative"].asString(), WideToJsonText(L"负片"));

    // The packed copy unpacks to the result file.
    const std::string resultPath = run.dir.Path("orders/b77.json");
    EXPECT_EQ(UnpackedBytes(resultPath + ".zip"), ReadFileBytes(resultPath));

    // Header in code page 936, then order, path, parse, nets, two actions,
    // total; the order stays one field.
    const auto log = run.Log();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].size(), 10u);
    EXPECT_EQ(log[0][0], WideToJsonText(L"路径"));
    ASSERT_EQ(log[1].size(), 7u);
    EXPECT_EQ(log[1][0], WideToJsonText(ZrStringToWString(order)));
    EXPECT_EQ(log[1][1], archive);
    for (std::size_t i = 2; i < 7; ++i) EXPECT_GE(std::stoi(log[1][i]), 0) << i;
}

TEST(OrderAuditFlow, CommentNamesProblemsOfANegativeOrder) {
    struct Case {
        const char* negative;
        bool problem;
        bool comment;
    } cases[] = {
        {"负片", true, true},
        {"正片", true, false},
        {"负片", false, false},
        {"", false, false},
    };
    for (const Case& c : cases) {
        OrderRun run;
        const std::string archive = WriteOrderJob(run.dir, "orders/b77.tgz");
        run.Config(R"({"drill": {"action": 1}, "signal": {"action": 1}})");
        if (c.problem) {
            // The texts are joined as they stand, each bringing its own comma: prefix, drill text,
            // signal text, then one line end.
            run.behaviours["drill"].problem = "金属孔太大,";
            run.behaviours["signal"].problem = "孔环小于4mil,";
        }
        ASSERT_TRUE(run.Parse(archive, std::string("{\"negative\": \"") + c.negative + "\"}"));
        ASSERT_EQ(run.flow.StartAudit(), AutoGcAuditFlow::kDone);
        const Json::Value result = run.Result();
        EXPECT_EQ(result.isMember("comment"), c.comment) << c.negative << c.problem;
        if (c.comment) {
            EXPECT_EQ(result["comment"].asString(), WideToJsonText(L"正负片错误:金属孔太大,孔环小于4mil,\r\n"));
        }
    }
}

TEST(OrderAuditFlow, AnExceptionInAnActionReturnsTenAndStillLogs) {
    OrderRun run;
    const std::string archive = WriteOrderJob(run.dir, "orders/b77.tgz");
    // line2Pad runs first and gets its column; drill throws and gets none, which makes 2 + 2 + 1 +
    // 1 = 6 columns. No result file is written.
    run.Config(R"({"line2Pad": {"action": 1}, "drill": {"action": 1}})");
    run.behaviours["drill"].raise = true;
    ASSERT_TRUE(run.Parse(archive, "{}"));
    EXPECT_EQ(run.flow.StartAudit(), AutoGcAuditFlow::kActionFailed);
    EXPECT_FALSE(fs::exists(run.dir.Path("orders/b77.json")));
    const auto log = run.Log();
    ASSERT_EQ(log.size(), 2u);
    // order, path, parse, nets, line2Pad, total
    EXPECT_EQ(log[1].size(), 6u);
}

TEST(OrderAuditFlow, LogHeaderIsWrittenOncePerDay) {
    OrderRun first;
    first.Config("{}");
    ASSERT_TRUE(first.Parse(first.dir.Path("missing.tgz"), "{}"));
    first.flow.StartAudit();
    AutoGcAuditFlow second;
    // Shares the first run's program folder, and with it the log file, which a second OrderRun
    // would not. No factory is set, as the audit ends before actions matter.
    second.SetProgramFolder(first.dir.Path("program"));
    std::string a = "p", b = first.dir.Path("missing.tgz"), c = "{\"n\": 1}";
    std::vector<char*> argv{a.data(), b.data(), c.data()};
    ASSERT_TRUE(second.ParseCmdLine(3, argv.data()));
    second.StartAudit();
    const auto log = first.Log();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[2][0], "{\"n\": 1}");
}

TEST(OrderAuditFlow, ImpedancePicturesAreListedWithSlashes) {
    OrderRun run;
    OrderJobSpec spec;
    spec.extraCopper = {"gtl-1"};
    const std::string archive = WriteOrderJob(run.dir, "orders/b77.tgz", spec);
    run.Config("{}");
    ASSERT_TRUE(run.Parse(archive, "{}"));
    ASSERT_EQ(run.flow.StartAudit(), AutoGcAuditFlow::kDone);
    const Json::Value result = run.Result();
    ASSERT_EQ(result["impedImage"].size(), 1u);
    const std::string picture = result["impedImage"][0].asString();
    EXPECT_EQ(picture.find('\\'), std::string::npos);
    // rfind with position 0 is a starts-with test: the picture lies under the archive's own
    // folder.
    EXPECT_EQ(picture.rfind(run.dir.Path("orders/"), 0), 0u) << picture;
    EXPECT_TRUE(fs::exists(picture)) << picture;
    EXPECT_FALSE(result.isMember("BGAImage"));  // no pad arrays
}
