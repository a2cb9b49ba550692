// The board view's audit record: its defaults, and that it deletes the
// items before the context they refer to.
#include <gtest/gtest.h>

#include <QStringList>

#include "auditcore/framework/ResultBase.h"
#include "deskshell/audititems/ZrAuditContext.h"
#include "deskshell/audititems/ZrAuditItem.h"
#include "deskshell/boardview/ZrViewAuditState.h"

namespace {

QStringList& DeletionLog() {
    static QStringList log;
    return log;
}

// An item that, when deleted, reads its context (a use after free, which
// the sanitizers report, if the context went first) and logs itself.
class LoggingItem : public ZrAuditItem {
public:
    using ZrAuditItem::ZrAuditItem;
    ~LoggingItem() override { DeletionLog() << QStringLiteral("item %1").arg(context->holeCount); }
    void Run() override {}
};

// A record the context deletes with itself.
struct LoggingRecord : ResultBase {
    ~LoggingRecord() override { DeletionLog() << QStringLiteral("context"); }
    Json::Value ToJson() override { return Json::Value(); }
    std::wstring GetValueText(int) override { return std::wstring(); }
};

TEST(JobAuditData, StartsEmpty) {
    ZrJobAuditData data;
    EXPECT_TRUE(data.results.isEmpty());
    EXPECT_EQ(data.context, nullptr);
    EXPECT_TRUE(data.items.empty());
    EXPECT_FALSE(data.stopped);
    EXPECT_EQ(data.layerCount, 0);
    EXPECT_TRUE(data.layerNames.isEmpty());
    EXPECT_FALSE(data.auditStarted);
    EXPECT_EQ(data.boardWidth, 0.0);
    EXPECT_EQ(data.boardHeight, 0.0);
    EXPECT_EQ(data.valuation, nullptr);
    EXPECT_EQ(data.ipcTool, nullptr);
    EXPECT_EQ(data.typesDevices, nullptr);
}

TEST(JobAuditData, DeletesTheItemsBeforeTheContext) {
    DeletionLog().clear();
    {
        ZrViewAuditRun data;
        data.context = new ZrAuditContext();
        data.context->holeCount = 7;
        data.context->results["Item"]["L1"]["Kind"].push_back(new LoggingRecord());
        data.items = {new LoggingItem(data.context), new LoggingItem(data.context)};
    }
    EXPECT_EQ(DeletionLog(), (QStringList{"item 7", "item 7", "context"}));

    // Releasing a run leaves an empty record that can take the next one.
    DeletionLog().clear();
    ZrJobAuditData data;
    data.context = new ZrAuditContext();
    data.items = {new LoggingItem(data.context)};
    data.ReleaseRun();
    EXPECT_EQ(DeletionLog(), (QStringList{"item 0"}));
    EXPECT_EQ(data.context, nullptr);
    EXPECT_TRUE(data.items.empty());
}

}  // namespace
