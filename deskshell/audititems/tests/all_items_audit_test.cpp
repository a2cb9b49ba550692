// The headless audit of every registered item with the shipped rules on
// real board sets: one log file per item with its header and one record
// line per run, the same figures on a second run, and the run's count.
#include <gtest/gtest.h>

#include <QJsonObject>
#include <QSet>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "auditcore/framework/ResultBase.h"
#include "deskshell/audititems/AuditItemRegistry.h"
#include "deskshell/audititems/ZrAuditContext.h"
#include "deskshell/audititems/ZrAuditItem.h"
#include "deskshell/audititems/tests/log_test_support.h"
#include "deskshell/auditrules/AuditRuleFile.h"
#include "deskshell/testsupport/HeadlessAudit.h"

namespace fs = std::filesystem;

namespace {

std::string ShippedRulePath() {
    return std::string(PELLORA_SOURCE_DIR) + "/resources/data/sys_reset.json";
}

// The items the shipped rules enable and the registry builds, by key, with
// the name of the log file each one writes.
std::map<std::string, std::string> EnabledItemFiles() {
    registerAuditItems();
    std::map<std::string, std::string> files;
    const AuditRuleList rules = readAuditRules(QString::fromStdString(ShippedRulePath()));
    for (const auto& entry : rules.entries) {
        if (entry.rule.value("action").toInt(0) != 1 || !auditItemRegistry.contains(entry.key)) continue;
        ZrAuditContext context;
        std::unique_ptr<ZrAuditItem> item(auditItemRegistry.value(entry.key)(&context));
        files[entry.key.toStdString()] = item->GetName().toStdString();
    }
    return files;
}

// Items whose log has no header line.
bool HasLogHeader(const std::string& key) {
    static const QSet<QString> none{"IPCComparison", "PCBSize", "TestPoint", "RoutCheck"};
    return !none.contains(QString::fromStdString(key));
}

// The record line with its time cell blanked: the last cell; the rout item
// has none.
std::string WithoutTime(const std::string& key, const std::string& line) {
    std::vector<std::string> cells = SplitCsv(line);
    if (key == "RoutCheck" || cells.size() < 2) return line;
    cells[cells.size() - 1] = "<time>";
    std::string joined;
    for (const std::string& cell : cells) joined += cell + "|";
    return joined;
}

// The number of items that filed at least one record.
int ItemsWithRecords(const ZrAuditContext& context) {
    int items = 0;
    for (const auto& layers : context.results) {
        bool any = false;
        for (const auto& kinds : layers)
            for (const auto& records : kinds) any = any || !records.empty();
        items += any;
    }
    return items;
}

void AuditTwice(const fs::path& set, const char* probe) {
    if (!fs::exists(set / probe)) GTEST_SKIP() << "no test data at " << set;
    const std::map<std::string, std::string> files = EnabledItemFiles();
    // The shipped rules switch every one of the 24 items on.
    EXPECT_EQ(files.size(), 24u);
    LogFolder log;
    const QString input = QString::fromStdString(set.string());
    const QString rules = QString::fromStdString(ShippedRulePath());

    int withRecords[2] = {-1, -1};
    int counts[2] = {0, 0};
    std::map<std::string, std::vector<std::string>> firstBlock;
    for (int run = 0; run < 2; ++run) {
        counts[run] =
            RunHeadlessAudit(input, rules, [&](const ZrAuditContext& c) { withRecords[run] = ItemsWithRecords(c); });
        EXPECT_EQ(counts[run], withRecords[run]) << "run " << run;
        for (const auto& [key, name] : files) {
            SCOPED_TRACE(key);
            const std::vector<std::string> lines = log.Lines(name);
            const std::size_t header = HasLogHeader(key) ? 1 : 0;
            ASSERT_GT(lines.size(), header);
            if (header) {
                EXPECT_EQ(lines[0].rfind(",", 0), 0u) << lines[0];
            }
            const std::vector<std::string> block(lines.begin() + header, lines.end());
            if (run == 0) {
                // One record line, then only the extra lines some items add.
                EXPECT_EQ(SplitCsv(block[0]).front(), set.string());
                // The record's cells stand under the header's: as many.
                if (header) {
                    EXPECT_EQ(SplitCsv(block[0]).size(), SplitCsv(lines[0]).size()) << key << "\n"
                                                                                    << lines[0] << "\n"
                                                                                    << block[0];
                }
                for (std::size_t i = 1; i < block.size(); ++i) EXPECT_EQ(block[i].rfind(",", 0), 0u) << block[i];
                firstBlock[key] = block;
                continue;
            }
            const std::vector<std::string>& first = firstBlock[key];
            ASSERT_EQ(block.size(), 2 * first.size());
            EXPECT_EQ(WithoutTime(key, block[first.size()]), WithoutTime(key, first[0]));
            for (std::size_t i = 1; i < first.size(); ++i) EXPECT_EQ(block[first.size() + i], first[i]);
        }
    }
    EXPECT_GT(counts[0], 0);
    EXPECT_EQ(counts[0], counts[1]);
}

TEST(AllItemsAudit, AllegroSetTwice) {
    AuditTwice(fs::path(PELLORA_TESTDATA_DIR) / "gerbonara/tests/resources/allegro", "08_057494d-ipc356.ipc");
}

TEST(AllItemsAudit, KicadSetTwice) {
    AuditTwice(fs::path(PELLORA_TESTDATA_DIR) / "gerbonara/tests/resources/kicad-older", "chibi_2024-Edge.Cuts.gbr");
}

}  // namespace
