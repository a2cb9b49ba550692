/*
 * Tests the report actions through their common base class: creation from the table, reading of
 * settings, and starting without a work step. Make wraps a table entry in an owning pointer, and
 * the tests name an action by its table index, so a change of the table's order affects the
 * numbers throughout. Settings of the concrete classes are read back through dynamic_cast. No test
 * here builds a board, so measured results are not covered.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "auditcore/copper/AreaAnalyze.h"
#include "auditcore/copper/MinLineWidth.h"
#include "auditcore/copper/TestPoint.h"
#include "auditcore/drillmask/DrillAnalyze.h"
#include "auditcore/drillmask/SilkAnalyze.h"
#include "auditcore/framework/AuditJson.h"
#include "auditcore/framework/ReportActions.h"
#include "boardkit/model/ZrJob.h"
#include "platform/CodePage936.h"
#include "auditcore/framework/tests/report_text_util.h"
#include "platform/testsupport/TestTempDir.h"

namespace {

// Actions are given back through Release, not delete; unique_ptr does not call this for a null
// pointer.
struct ActionDeleter {
    void operator()(ActionBase* a) const { a->Release(); }
};
using ActionPtr = std::unique_ptr<ActionBase, ActionDeleter>;

// The table holds functions that make an action, so each call gives a new one. The index is not
// checked and must be below kReportActionCount.
ActionPtr Make(int index) {
    return ActionPtr(ReportActionTable()[index]());
}

Json::Value Parse(const std::string& text) {
    Json::Value v;
    EXPECT_TRUE(JsonFromText(text, v)) << text;
    return v;
}

TEST(ReportActions, TableMakesTheElevenActionsInReportOrderWithTheirKeys) {
    // The keys are written in UTF-8 and converted by Gbk before comparing, because the actions
    // return them as code page 936 bytes.
    const char* keys[kReportActionCount] = {u8"层信息", u8"尺寸",     u8"最小线宽", u8"最小线距",
                                            u8"孔分析", u8"最小焊盘", u8"铜到板边", u8"丝印分析",
                                            u8"测试点", u8"金面积",   u8"图片快照"};
    std::set<std::string> seen;
    for (int i = 0; i < kReportActionCount; ++i) {
        ActionPtr a = Make(i);
        ASSERT_TRUE(a) << i;
        EXPECT_EQ(std::string(a->GetActionKey()), Gbk(keys[i])) << i;
        // A new action must be off and hold no job, result or message until it is configured and
        // started.
        EXPECT_FALSE(a->enabled);
        EXPECT_TRUE(a->result.isNull());
        EXPECT_EQ(a->job, nullptr);
        EXPECT_TRUE(a->message.empty());
        seen.insert(a->GetActionKey());
    }
    // Equal sizes show that no two actions share a key.
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(kReportActionCount));
    // The bytes themselves, not what some source encoding made of them.
    EXPECT_EQ(std::string(Make(0)->GetActionKey()), "\xb2\xe3\xd0\xc5\xcf\xa2");
}

// One setting of one action: where it lives and what it is when made.
struct Setting {
    // Index into the report action table; it must fit the class whose member the reader takes.
    int action;
    const char* key;
    double made;
    std::function<double(ActionBase*)> read;
};

// Turns a pointer to a member into a reader that works on the base class. If the action at the
// row's index is of another class, the cast gives null and the read is invalid, so index and
// member have to agree.
template <typename T>
std::function<double(ActionBase*)> Member(double T::*member) {
    return [member](ActionBase* a) { return dynamic_cast<T*>(a)->*member; };
}

// The defaults are in millimetres. These 14 settings are each tried with the ten forms of the test
// below.
std::vector<Setting> LengthSettings() {
    return {
        {2, "limit", 0.254, Member(&ActionMinSegWidth::limit)},
        {3, "limit", 0.254, Member(&ActionMinSegDistance::limit)},
        {4, "viaHoleLimitS", 0.2, Member(&ActionHoleData::viaHoleLimitS)},
        {4, "viaHoleLimitD", 0.3, Member(&ActionHoleData::viaHoleLimitD)},
        {4, "plugHoleLimit", 0.45, Member(&ActionHoleData::plugHoleLimit)},
        {4, "viaHoleSegLimit", 0.25, Member(&ActionHoleData::viaHoleSegLimit)},
        {4, "plugHoleSegLimit", 0.35, Member(&ActionHoleData::plugHoleSegLimit)},
        {4, "ringLimit", 0.01, Member(&ActionHoleData::ringLimit)},
        {5, "regLimit", 0.25, Member(&ActionMinPad::regLimit)},
        {5, "tripLimit", 0.2, Member(&ActionMinPad::tripLimit)},
        {6, "limit", 0.254, Member(&ActionCopperToEdge::limit)},
        {7, "widLimit", 0.1, Member(&ActionSilkAnalyze::widLimit)},
        {7, "hetLimit", 0.8, Member(&ActionSilkAnalyze::hetLimit)},
        {7, "block", 6.0, Member(&ActionSilkAnalyze::block)},
    };
}

TEST(ReportActions, EveryLengthSettingKeepsItsDefaultWhenAbsentAndReadsNumbersTextsAndMil) {
    // Values that are neither number nor text keep the default, while a text without a number
    // gives 0 instead. Mil is converted with or without a space: 4 * 0.0254 = 0.1016 and 3.5 *
    // 0.0889 / 3.5 = 0.0889.
    struct Form {
        const char* value;  // JSON of the setting; null: the key is absent
        double want;        // NaN: the default stays
    } forms[] = {
        {nullptr, NAN},   {"null", NAN},        {"true", NAN},           {"[1]", NAN},     {"0.5", 0.5},
        {"\"0.5\"", 0.5}, {"\"4mil\"", 0.1016}, {"\"3.5 mil\"", 0.0889}, {"\"abc\"", 0.0}, {"0", 0.0},
    };
    for (const Setting& s : LengthSettings()) {
        for (const Form& f : forms) {
            // A new action for each form, so a value set by one form cannot pass for the default
            // in the next.
            ActionPtr a = Make(s.action);
            std::string text = "{\"action\": true";
            if (f.value) text += std::string(", \"") + s.key + "\": " + f.value;
            Json::Value config = Parse(text + "}");
            a->SetConfig(config);
            EXPECT_TRUE(a->enabled);
            // NaN marks "keep the default" because 0 is itself an expected value; it needs isnan,
            // as NaN does not equal itself.
            const double want = std::isnan(f.want) ? s.made : f.want;
            EXPECT_NEAR(s.read(a.get()), want, 1e-12) << s.action << " " << s.key << " " << (f.value ? f.value : "-");
        }
    }
}

TEST(ReportActions, ActionFlagAndWholeNumbersFollowTheirKeys) {
    // The sizes are read even when the action is off. Unlike the lengths, a text such as "800" is
    // not converted and gives 0, and 1.5 is cut to 1. The key is spelled "heigth" and has to be
    // written that way in the configuration.
    struct Case {
        const char* config;
        bool enabled;
        int width;
        int heigth;
    } cases[] = {
        {"{}", false, 0, 0},
        {"null", false, 0, 0},
        {"\"text\"", false, 0, 0},
        {"{\"action\": false, \"width\": 800}", false, 800, 0},
        {"{\"action\": true, \"width\": 800, \"heigth\": 600}", true, 800, 600},
        {"{\"action\": 1, \"width\": \"800\", \"heigth\": 1.5}", true, 0, 1},
    };
    for (const Case& c : cases) {
        ActionPtr a = Make(10);
        Json::Value config = Parse(c.config);
        a->SetConfig(config);
        auto* snap = dynamic_cast<ActionSnapshot*>(a.get());
        ASSERT_TRUE(snap);
        EXPECT_EQ(snap->enabled, c.enabled) << c.config;
        EXPECT_EQ(snap->width, c.width) << c.config;
        EXPECT_EQ(snap->heigth, c.heigth) << c.config;
    }
}

TEST(ReportActions, WithoutAWorkStepOnlyLayerDataSpacingAndSnapshotRun) {
    ZrJob* job = ZrJob::Create();
    job->SetJobName(L"nostep");
    for (int i = 0; i < kReportActionCount; ++i) {
        // A job without steps and no job at all must behave alike.
        for (ZrJob* j : {job, static_cast<ZrJob*>(nullptr)}) {
            ActionPtr a = Make(i);
            a->job = j;
            const bool runs = i == 0 || i == 3 || i == 10;
            EXPECT_EQ(a->StartAction(), runs) << i;
            if (!runs) {
                // A refused start leaves the result null, so nothing half filled can reach the
                // report.
                EXPECT_TRUE(a->result.isNull()) << i;
            }
        }
    }
    ActionPtr layers = Make(0);
    layers->job = job;
    layers->StartAction();
    EXPECT_EQ(layers->result["LayerCount"].asInt(), 0);
    // The key is tested first because operator[] on a non-const value adds an absent key as null;
    // a null alone would not show that the action wrote it.
    EXPECT_TRUE(layers->result.isMember("LayerInfo"));
    EXPECT_TRUE(layers->result["LayerInfo"].isNull());
    ActionPtr spacing = Make(3);
    spacing->job = job;
    spacing->StartAction();
    // With nothing to measure the spacing counts as normal, and the detail key is left out.
    EXPECT_EQ(spacing->result["val"].asString(), Gbk(u8"正常"));
    EXPECT_FALSE(spacing->result.isMember("segseg"));
    job->Release();
}

TEST(ReportActions, SnapshotFormsTheTwoPictureNamesAndWritesNothing) {
    ZrJob* job = ZrJob::Create();
    job->SetJobName(L"board7");
    ActionPtr a = Make(10);
    auto* snap = dynamic_cast<ActionSnapshot*>(a.get());
    snap->job = job;
    const platform::testing::TestTempDir out("snapshot");
    snap->outputFolder = out.path().wstring();
    EXPECT_TRUE(snap->StartAction());
    // The names are the output folder, the job name and "_top.png" or "_bot.png".
    EXPECT_EQ(snap->topPicture, (out / "board7_top.png").wstring());
    EXPECT_EQ(snap->botPicture, (out / "board7_bot.png").wstring());
    // A successful start forms the names alone, so the folder must still be empty.
    EXPECT_TRUE(std::filesystem::is_empty(out.path()));
    EXPECT_TRUE(snap->result.isNull());
    job->Release();
}

}  // namespace
