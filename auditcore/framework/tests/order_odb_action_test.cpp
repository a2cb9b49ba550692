#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "auditcore/framework/GcAuditActionRegistry.h"
#include "auditcore/framework/GcAuditActions.h"
#include "auditcore/intake/LayerAnalyze.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/model/ZrStringUtil.h"
#include "jobarchive/JobArchive.h"
#include "platform/testsupport/TestTempDir.h"
#include "order_action_support.h"

namespace {

namespace fs = std::filesystem;

// A small ODB++ job folder in millimetres: step "edit" with a 50 x 50
// profile, outer copper with pads over the holes, a top mask with openings
// and "drl" holding a 6 mm plated hole and a 0.3 mm via (".drill" options
// 0 plated, 2 via).
class OdbJob {
public:
    OdbJob() {
        Write("matrix/matrix",
              "STEP {\n COL=1\n NAME=EDIT\n}\n"
              "LAYER {\n ROW=1\n CONTEXT=BOARD\n TYPE=SIGNAL\n NAME=gtl\n POLARITY=POSITIVE\n}\n"
              "LAYER {\n ROW=2\n CONTEXT=BOARD\n TYPE=SOLDER_MASK\n NAME=gts\n POLARITY=POSITIVE\n}\n"
              "LAYER {\n ROW=3\n CONTEXT=BOARD\n TYPE=SIGNAL\n NAME=gbl\n POLARITY=POSITIVE\n}\n"
              "LAYER {\n ROW=4\n CONTEXT=BOARD\n TYPE=DRILL\n NAME=drl\n POLARITY=POSITIVE\n}\n");
        Write("misc/info", "JOB_NAME=order\nUNITS=MM\n");
        Write("steps/edit/profile", "UNITS=MM\nS P 0\nOB 0 0 I\nOS 50 0\nOS 50 50\nOS 0 50\nOS 0 0\nOE\nSE\n");
        const std::string pads = "UNITS=MM\n$0 r7000\n$1 r600\nP 10 10 0 P 0 0\nP 30 10 1 P 0 0\n";
        Write("steps/edit/layers/gtl/features", pads);
        Write("steps/edit/layers/gbl/features", pads);
        Write("steps/edit/layers/gts/features", pads);
        Write("steps/edit/layers/drl/features",
              "UNITS=MM\n$0 r6000\n$1 r300\n@0 .drill\nP 10 10 0 P 0 0;0=0\nP 30 10 1 P 0 0;0=2\n");
    }
    // The job's folder; the reader's work folder beside it stays inside the
    // test's own folder too.
    std::wstring Path() const { return ZrStringToWString(m_root.string()); }

private:
    void Write(const std::string& relative, const std::string& text) const { m_dir.Write("job/" + relative, text); }
    platform::testing::TestTempDir m_dir{"pellora_order_odb"};
    fs::path m_root = m_dir / "job";
};

// Every action of the registry that is listed runs on the read job as the
// driver runs them: config section, job, edit step, order.
TEST(OrderActionsOnOdbJob, ReadJobAuditedByEveryAction) {
    OdbJob files;
    ZrJob* job = ZrJob::Create();
    JobArchive reader(files.Path(), files.Path() + L"_work");
    reader.SetThisJob(job);
    std::atomic<int> done{0}, total{0};
    ASSERT_TRUE(reader.Parse(done, total)) << reader.GetReason();
    ZrStep* edit = nullptr;
    for (ZrStep* step : job->GetSteps())
        if (LayerNameEquals(step->GetStepName(), L"edit")) edit = step;  // the driver compares in lower case
    ASSERT_NE(edit, nullptr);
    edit->ExtractBoardNet(0.000254);

    const Json::Value config = ParseJson(R"({
        "line2Pad": {"action": 1},
        "drill": {"action": 1, "item": {"general": {"action": 1, "minHole": "0.2", "maxPth": "236mil"}}},
        "rout": {"action": 1, "item": {"missRout": {"action": 1}}},
        "soldMask": {"action": 1, "item": {"missMask": {"action": 1}}},
        "silk": {"action": 1, "item": {"silkToMask": {"action": 1, "limit": "3.5mil"}}},
        "board": {"action": 1, "item": {"outProf": 1, "deleteProf": 1}},
        "set": {"action": 1}
    })");
    GcOrderInfo order = OrderFrom(R"({"setLength": "5", "setHeight": "5", "oilColor": "绿色"})");
    std::vector<GcAuditActionBase*> actions = CreateGcAuditActions();
    Json::Value results(Json::objectValue);
    std::string problems;
    for (GcAuditActionBase* action : actions) {
        const std::string key = action->GetActionKey();
        if (!config.isMember(key)) continue;  // another developer's action
        action->SetConfig(config[key]);
        action->m_pJob = job;
        action->m_pEditStep = edit;
        action->m_pOrderInfo = &order;
        ASSERT_TRUE(action->m_bEnable) << key;
        ASSERT_TRUE(action->StartAction()) << key;
        results[key] = action->m_result;
        if (action->m_bProblem) problems += action->m_strProblem;
    }
    for (GcAuditActionBase* action : actions) action->Release();

    EXPECT_EQ(problems, "金属孔太大,");
    EXPECT_TRUE(results["line2Pad"].isNull());
    const Json::Value& drill = results["drill"];
    ASSERT_EQ(drill["holeTable"].size(), 1u);
    const Json::Value& tools = drill["holeTable"][0]["drlTable"];
    ASSERT_EQ(tools.size(), 2u);
    EXPECT_EQ(tools[0]["size"], "0.300");
    EXPECT_EQ(tools[1]["size"], "6.000");
    EXPECT_EQ(drill["gen"]["holeCount"], 2);
    EXPECT_EQ(drill["gen"]["maxHole"], "6.000");
    EXPECT_TRUE(results["rout"]["comment"].isString());
    EXPECT_EQ(results["silk"]["gen"]["MaskDist"], "1000.000");  // no silk layer
    EXPECT_EQ(results["soldMask"]["gen"]["BridgeSpace"], "1000.000");
    EXPECT_EQ(results["board"]["comment"], Gbk("没有gko层;\r\n"));
    EXPECT_EQ(results["set"]["setWidth"], "50.000");
    EXPECT_EQ(results["set"]["comment"], "");
    job->Release();
}

}  // namespace
