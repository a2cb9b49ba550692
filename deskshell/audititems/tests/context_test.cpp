/*
 * Checks the context that audit items share: its defaults, its lookups by name, and who frees what
 * it holds. Result records are filed by item, layer and kind, and the context deletes them when it
 * is destroyed. Hole items take one common analyser from the shared entries while they are built;
 * the first item destroyed frees it and leaves a null entry for the rest to find.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "auditcore/drillmask/DrillAnalyze.h"
#include "auditcore/framework/ResultBase.h"
#include "deskshell/audititems/ZrAuditContext.h"
#include "deskshell/audititems/ZrAuditHoleItem.h"
#include "deskshell/audititems/ZrAuditHost.h"

namespace {

TEST(AuditContextTest, NewContextDefaults) {
    ZrAuditContext context;
    EXPECT_EQ(context.boardThickness, 1.6);
    EXPECT_EQ(context.copperFactor, 0.0);
    EXPECT_EQ(context.minBgaPad, -1.0);
    EXPECT_EQ(context.holeCount, 0);
    EXPECT_EQ(context.layerCount, 0);
    EXPECT_EQ(context.step, nullptr);
    EXPECT_EQ(context.job, nullptr);
    EXPECT_TRUE(context.results.isEmpty());
    EXPECT_TRUE(context.kinds.isEmpty());
    EXPECT_TRUE(context.shared.isEmpty());
    // The typed accessors insert nothing.
    EXPECT_EQ(context.auditHost(), nullptr);
    EXPECT_EQ(context.drillAnalyze(), nullptr);
    EXPECT_EQ(context.ipcComparison(), nullptr);
    EXPECT_EQ(context.typesDevicesDlg(), nullptr);
    EXPECT_TRUE(context.shared.isEmpty());
    // A kind lookup of an unknown name inserts an empty list.
    EXPECT_TRUE(context.kinds["Min Track"].isEmpty());
    // The lookup above changed the map, so code that must leave it untouched has to ask with
    // contains() instead.
    EXPECT_TRUE(context.kinds.contains("Min Track"));
}

TEST(AuditContextTest, CopperFactorOfWeightTexts) {
    struct Case {
        const char* weight;
        double factor;
    };
    // The match is exact: a space or capitals give 0.0, the same as an unlisted weight. The two
    // hits equal the ounces above one, so "3oz" gives 2.0.
    for (const Case& c : std::vector<Case>{
             {"2oz", 1.0}, {"3oz", 2.0}, {"1oz", 0.0}, {"2 oz", 0.0}, {"", 0.0}, {"2OZ", 0.0}, {"4oz", 0.0}})
        EXPECT_EQ(copperFactorFromWeight(QString::fromLatin1(c.weight)), c.factor) << c.weight;
}

// A record that counts its deletions.
struct CountedRecord : ResultShowLayer {
    explicit CountedRecord(int* deletions) : deleted(deletions) {}
    // Records are deleted through a base pointer, so this count relies on the base destructor
    // being virtual.
    ~CountedRecord() override { ++*deleted; }
    int* deleted;
};

TEST(AuditContextTest, DestructorDeletesEveryRecordOnce) {
    int deletions = 0;
    int filed = 0;
    {
        // The inner block ends the context's life before the last check, while the counter outside
        // it is still alive for the records to write to.
        ZrAuditContext context;
        const char* items[] = {"Min Track", "Min Spacing"};
        const char* layers[] = {"gtl", "in1", "gbl"};
        for (const char* item : items)
            for (const char* layer : layers)
                for (int n = 0; n < 2; ++n) {
                    context.results[item][layer][n ? "pad" : "track"].push_back(new CountedRecord(&deletions));
                    ++filed;
                }
        // Indexing alone creates a kind with an empty list, which the destructor has to pass over
        // without counting anything.
        context.results["Min Track"]["gtl"]["empty kind"];
        EXPECT_EQ(deletions, 0);
    }
    // Two items, three layers and two records per kind pair make 12. A lower count would mean a
    // leak.
    EXPECT_EQ(deletions, filed);
}

class FakeHost : public ZrAuditHost {
public:
    void OnPCBSizeCal(bool, bool) override {}
    bool GetPCBSize(BoundBox&) override { return false; }
    QString GetGerberFilePath() override { return QString(); }
    QString GetBomFilePath() override { return QString(); }
    void CloseIpcComparison() override {}
    int SelectIpcPath() override { return -1; }
    void CompareIpc() override {}
    int IpcOpenCount() override { return 0; }
    int IpcShortCount() override { return 0; }
    QString IpcCountText() override { return QString(); }
    void SetIpcItemSol(ZrAnalysisItemSol*) override {}
    bool AnalyzeComponents(const QString&, AuditComponentCounts&) override { return false; }
};

TEST(AuditContextTest, AuditHostIsTheAuditWidgetEntry) {
    ZrAuditContext context;
    FakeHost host;
    EXPECT_FALSE(context.hasAuditHost());
    // The host lives on the stack, so the context may hold its address but must not delete it.
    context.setAuditHost(&host);
    EXPECT_EQ(context.auditHost(), &host);
    EXPECT_TRUE(context.shared.contains("AuditWidget"));
    EXPECT_TRUE(context.hasAuditHost());
}

class FakeHoleItem : public ZrAuditHoleItem {
public:
    using ZrAuditHoleItem::ZrAuditHoleItem;
    void Run() override {}
    DrillAnalyze* analyser() const { return drill; }
};

TEST(AuditContextTest, HoleItemsShareOneAnalyserReleasedOnce) {
    ZrAuditContext context;
    std::vector<std::unique_ptr<FakeHoleItem>> items;
    for (int i = 0; i < 8; ++i) items.push_back(std::make_unique<FakeHoleItem>(&context));
    DrillAnalyze* shared = context.drillAnalyze();
    ASSERT_NE(shared, nullptr);
    for (const auto& item : items) EXPECT_EQ(item->analyser(), shared);

    // Destroying one item frees the analyser for all eight. The key stays in the map with a null
    // value, which tells the remaining items that nothing is left to free.
    items.front().reset();
    EXPECT_TRUE(context.shared.contains("DrillAnalyze"));
    EXPECT_EQ(context.drillAnalyze(), nullptr);
    // The others find the entry null and release nothing (a second release
    // would be a double free under the sanitizers).
    items.clear();
    EXPECT_EQ(context.drillAnalyze(), nullptr);
}

TEST(AuditContextTest, ReleaseWithoutAnalyserDoesNothing) {
    ZrAuditContext context;
    // Both a context without an analyser and a null context have to be accepted.
    releaseSharedDrillAnalyze(&context);
    releaseSharedDrillAnalyze(nullptr);
    EXPECT_EQ(context.drillAnalyze(), nullptr);
    EXPECT_EQ(acquireSharedDrillAnalyze(nullptr), nullptr);
}

}  // namespace
