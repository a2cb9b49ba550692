// The shipped track-width and hole-to-hole items run through the analysis
// thread on an imported board: the signals arrive as with fake items and
// each summary carries what the same items give in the headless audit.
// The hole analyser's header comes before any Qt header: its members named
// "slots" would otherwise meet Qt's keyword macro.
#include "auditcore/drillmask/DrillAnalyze.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QJsonObject>

#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrStep.h"
#include "deskshell/audititems/AuditStepPreparation.h"
#include "deskshell/audititems/AuditItemBuilder.h"
#include "deskshell/audititems/AuditItemRegistry.h"
#include "deskshell/auditrules/AuditRuleFile.h"
#include "deskshell/auditwindow/tests/analysis_fixture.h"

namespace {

// The built-in rules with only the track-width and hole-to-hole rules
// switched on, their limits raised above the sample's 8 mil tracks and its
// hole gaps so that both items grade findings.
QVector<AuditRuleEntry> StrictTrackAndHoleRules() {
    QVector<AuditRuleEntry> entries = readAuditRules(QString::fromLatin1(auditRuleResourcePath())).entries;
    for (AuditRuleEntry& entry : entries) {
        entry.rule["action"] = 0;
        if (entry.key == QLatin1String("MinLineWidth")) {
            entry.rule = QJsonObject{{"action", 1}, {"gen", 0.4}, {"up", 0.3}, {"low", 0.25}};
        } else if (entry.key == QLatin1String("HoleToHole")) {
            entry.rule = QJsonObject{{"action", 1},          {"gen", 2.0},           {"sameNetVia", 1.0},
                                     {"difNetVia_gen", 2.0}, {"difNetVia_up", 1.5},  {"difNetVia_low", 1.0},
                                     {"plugNet_gen", 2.0},   {"plugNet_up", 1.5},    {"plugNet_low", 1.0}};
        }
    }
    return entries;
}

// What the panels get of an item, read from the item itself.
ZrAnalysisItemSol ItemFigures(ZrAuditItem* item) {
    ZrAnalysisItemSol figures;
    figures.name = item->GetName();
    figures.state = item->GetState();
    figures.result = item->GetResult(&figures.isLength);
    figures.valuePrefix = item->GetResultValue().first;
    figures.value = item->GetResultValue().second;
    figures.description = item->GetDescription();
    item->GetInputValidator(&figures.editable, &figures.inputPattern, &figures.inputHint);
    return figures;
}

// The bundled sample board, imported into a workspace of its own.
struct SampleWorkspace {
    SampleWorkspace() : workspace(ImportHeadlessSet(folder)) {}
    ~SampleWorkspace() { workspace->Release(); }
    SampleWorkspace(const SampleWorkspace&) = delete;
    SampleWorkspace& operator=(const SampleWorkspace&) = delete;
    QString folder = QString::fromUtf8(PELLORA_SOURCE_DIR) + QStringLiteral("/samples/arduino-uno");
    ZrWorkspace* workspace;
};

TEST(AnalysisThreadRealItems, SummariesMatchTheHeadlessAudit) {
    registerAuditItems();
    SampleWorkspace board;
    QTemporaryDir scratch;
    ZrJob* job = board.workspace->GetCurJob();
    ASSERT_NE(job, nullptr);
    ASSERT_NE(job->GetWorkStep(), nullptr);
    const QString rulePath = scratch.path() + QStringLiteral("/sys.json");
    QString error;
    ASSERT_TRUE(writeAuditRules(rulePath, StrictTrackAndHoleRules(), &error)) << error.toStdString();

    ZrAuditContext context;
    context.job = job;
    context.step = job->GetWorkStep();
    context.layerCount = SignalLayerCount(job);
    AuditItemList list = createAuditItems(readAuditRules(rulePath), &context, QStringLiteral("en"));
    ASSERT_EQ(list.items.size(), 2u);
    ZrWorkspace::setInterrupt(false);
    ZrAnalysisThread thread;
    analysisfix::Recorder recorder(&thread);
    thread.SetWorkspace(board.workspace);
    thread.SetItems(list.items);
    analysisfix::RunToEnd(thread);

    ASSERT_EQ(recorder.sols.size(), 2);
    EXPECT_EQ(recorder.sols[0].key, "MinLineWidth");
    EXPECT_EQ(recorder.sols[1].key, "HoleToHole");
    EXPECT_EQ(recorder.lines.filter("AddEntry").size(), 2);
    EXPECT_EQ(recorder.lines.filter("ProgressRate").last(), "ProgressRate(2,2)");
    EXPECT_EQ(recorder.lines.back(), "StopState(true)");
    for (const ZrAnalysisItemSol& sol : recorder.sols) EXPECT_EQ(sol.state, 3) << sol.key.toStdString();

    // The desktop road computes the holes' drill attributes before the first
    // item (the general hole analysis), the headless road does not: give the
    // headless job the same model first.
    SampleWorkspace again;
    ZrStep* step = again.workspace->GetCurJob()->GetWorkStep();
    prepareAuditStep(step);
    std::unique_ptr<DrillAnalyze, void (*)(DrillAnalyze*)> general(DrillAnalyze::Create(),
                                                                    [](DrillAnalyze* d) { d->Release(); });
    general->step = step;
    general->ReAnalyzeGeneral();
    std::vector<ZrAnalysisItemSol> headless;
    RunHeadlessAuditOnJob(again.workspace->GetCurJob(), again.folder, rulePath, {},
                          [&headless](const std::vector<ZrAuditItem*>& items) {
                              for (ZrAuditItem* item : items) headless.push_back(ItemFigures(item));
                          });
    ASSERT_EQ(headless.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        const ZrAnalysisItemSol& got = recorder.sols[i];
        const ZrAnalysisItemSol& want = headless[static_cast<size_t>(i)];
        SCOPED_TRACE(got.key.toStdString());
        EXPECT_EQ(got.name, want.name);
        EXPECT_EQ(got.state, want.state);
        EXPECT_EQ(got.result, want.result);
        EXPECT_EQ(got.isLength, want.isLength);
        EXPECT_EQ(got.valuePrefix, want.valuePrefix);
        EXPECT_FLOAT_EQ(got.value, want.value);
        EXPECT_EQ(got.description, want.description);
        EXPECT_EQ(got.editable, want.editable);
        EXPECT_EQ(got.inputPattern, want.inputPattern);
        EXPECT_EQ(got.inputHint, want.inputHint);
    }
    for (ZrAuditItem* item : list.items) delete item;
}

}  // namespace
