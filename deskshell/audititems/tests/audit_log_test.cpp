// The per-day audit log: cell forms, the files and lines writeAuditLog
// writes for the two track items under a fixed-date clock, and what happens
// when the log cannot be written.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTranslator>

#include <filesystem>
#include <memory>

#include "auditcore/copper/MinLineSpace.h"
#include "auditcore/copper/MinLineWidth.h"
#include "auditcore/testsupport/TestLocale.h"
#include "deskshell/audititems/ZrAuditContext.h"
#include "deskshell/audititems/ZrAuditMinLineSpace.h"
#include "deskshell/audititems/ZrAuditMinLineWidth.h"
#include "deskshell/audititems/tests/log_test_support.h"

namespace fs = std::filesystem;

namespace {

// The code-page-936 bytes of the track items' header texts.
const std::string kMinWidthGbk = "\xD7\xEE\xD0\xA1\xCF\xDF\xBF\xED";                     // 最小线宽
const std::string kTrackCountGbk = "\xCF\xDF\xB5\xBD\xCF\xDF\xCA\xFD\xC1\xBF";           // 线到线数量
const std::string kTrackMinGbk = "\xCF\xDF\xB5\xBD\xCF\xDF\xD7\xEE\xD0\xA1\xBE\xE0\xC0\xEB";  // 线到线最小距离
const std::string kPadCountGbk = "\xC5\xCC\xB5\xBD\xCF\xDF\xCA\xFD\xC1\xBF";             // 盘到线数量
const std::string kPadMinGbk = "\xC5\xCC\xB5\xBD\xCF\xDF\xD7\xEE\xD0\xA1\xBE\xE0\xC0\xEB";    // 盘到线最小距离
const std::string kPadPadCountGbk = "\xC5\xCC\xB5\xBD\xC5\xCC\xCA\xFD\xC1\xBF";          // 盘到盘数量
const std::string kPadPadMinGbk = "\xC5\xCC\xB5\xBD\xC5\xCC\xD7\xEE\xD0\xA1\xBE\xE0\xC0\xEB";  // 盘到盘最小距离

TEST(AuditLogCells, QuotingTimeAndDates) {
    const struct {
        const char* cell;
        const char* written;
    } cells[] = {
        {"/data/Gerber", "/data/Gerber"},
        {"", ""},
        {"a,b/Gerber", "\"a,b/Gerber\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\nlines", "\"two\nlines\""},
        {"cr\rhere", "\"cr\rhere\""},
        {"/板子/Gerber", "/板子/Gerber"},
    };
    for (const auto& c : cells) EXPECT_EQ(auditlog::QuoteCell(c.cell), c.written) << c.cell;

    const struct {
        std::uint32_t start;
        std::uint32_t end;
        const char* cell;
    } times[] = {
        {1000, 1250, "250"},
        {0xFFFFFF00u, 0x40u, "320"},  // the tick wrapped during the run
        {500, 500, "0"},
        {500, 400, "-100"},
    };
    for (const auto& t : times) EXPECT_EQ(auditlog::TimeCell(t.start, t.end), t.cell) << t.start;

    EXPECT_EQ(auditlog::DateFolderName({2027, 1, 5}), "2027-01-05");
    EXPECT_EQ(auditlog::LogFilePath("/opt/p", {2026, 12, 31}, "Min Track"), "/opt/p/AuditLog/2026-12-31/Min Track.csv");
    // A display name with characters no file name can hold still names one
    // file in the day's folder.
    EXPECT_EQ(auditlog::LogFilePath("/opt/p", {2026, 12, 31}, "Hole/Track Spacing"),
              "/opt/p/AuditLog/2026-12-31/Hole_Track Spacing.csv");
    EXPECT_EQ(auditlog::LogFileName("a\\b:c*d?e\"f<g>h|i\tj"), "a_b_c_d_e_f_g_h_i_j.csv");
    EXPECT_EQ(auditlog::LogFileName("过孔 Hole"), "过孔 Hole.csv");  // UTF-8 bytes are kept
}

TEST(AuditLogCells, NumbersIgnoreTheLocale) {
    const int tried = ForEachTestLocale(PELLORA_TEST_LOCALE_DIR, [](const char* name) {
        EXPECT_EQ(auditlog::Fixed3(3.543307), "3.543") << name;
        EXPECT_EQ(auditlog::Fixed3(1234567.0), "1234567.000") << name;
        EXPECT_EQ(auditlog::Int(-12345), "-12345") << name;
        EXPECT_EQ(auditlog::HeaderLine({"time"}), ",time\n") << name;
    });
    if (tried == 0) GTEST_SKIP() << "no test locale available";
}

// One item of each track class with a context, as a headless run makes them.
struct TrackItems {
    ZrAuditContext context;
    std::unique_ptr<ZrAuditMinLineWidth> width = std::make_unique<ZrAuditMinLineWidth>(&context);
    std::unique_ptr<ZrAuditMinLineSpace> space = std::make_unique<ZrAuditMinLineSpace>(&context);
    explicit TrackItems(const QString& path) {
        width->SetFilePath(path);
        space->SetFilePath(path);
        width->genLimit = space->genLimit = 0.254;
        width->upLimit = space->upLimit = 0.124;
        width->lowLimit = space->lowLimit = 0.0990001;
    }
};

TEST(AuditLog, HeaderOncePerFileAndDayThenOneRecordPerRun) {
    LogFolder log;
    TrackItems items(QStringLiteral("/in/Gerber"));
    items.width->GradeApertures({});

    log.source.date = {2026, 12, 16};  // the last line of the day, 23:59:59.9
    items.width->startTick = 1000;
    log.source.tick = 1250;
    items.width->writeAuditLog();
    std::vector<std::string> lines = log.Lines("Min Track");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "," + kMinWidthGbk + ",time");
    EXPECT_EQ(lines[1], "/in/Gerber,100,250");
    EXPECT_EQ(ReadAll(log.File("Min Track")).back(), '\n');

    // The same day again, through the facade's free function, across a wrap
    // of the 32-bit tick: one more record line, no second header.
    items.width->startTick = 0xFFFFFFF0u;
    log.source.tick = 0x10u;
    writeAuditLog(items.width.get());
    writeAuditLog(nullptr);
    lines = log.Lines("Min Track");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2], "/in/Gerber,100,32");

    // 00:00:00.1 of the next day starts a new folder with its own header.
    const std::string firstDay = log.File("Min Track");
    log.source.date = {2026, 12, 17};
    items.width->writeAuditLog();
    EXPECT_EQ(log.Lines("Min Track").size(), 2u);
    EXPECT_EQ(log.Lines("Min Track")[0], "," + kMinWidthGbk + ",time");
    EXPECT_EQ(fs::path(log.File("Min Track")).parent_path().filename(), "2026-12-17");
    EXPECT_TRUE(fs::exists(firstDay));
    EXPECT_TRUE(log.source.warnings.empty());
}

TEST(AuditLog, SpacingColumnsWithAndWithoutFindings) {
    LogFolder log;
    TrackItems items(QStringLiteral("/in/Gerber"));
    items.space->startTick = 10;
    log.source.tick = 17;

    // No findings: the default first cell and three zero counts.
    items.space->GradeFindings({}, {}, {});
    items.space->writeAuditLog();
    std::vector<std::string> lines = log.Lines("Min Spacing");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "," + kMinWidthGbk + "," + kTrackCountGbk + "," + kTrackMinGbk + "," + kPadCountGbk + "," +
                            kPadMinGbk + "," + kPadPadCountGbk + "," + kPadPadMinGbk + ",time");
    // Each kind keeps both its cells, the smallest distance empty.
    EXPECT_EQ(lines[1], "/in/Gerber,100,0,,0,,0,,7");
    EXPECT_EQ(SplitCsv(lines[1]).size(), SplitCsv(lines[0]).size());

    // Two track-to-track findings and one pad-to-pad finding: the analyser's
    // overall list (nearest first) gives the first cell in mil, each kind
    // its count and, when it has findings, its smallest distance in mm.
    MinLineSpace& analyser = *items.space->analyser;
    const auto finding = [&analyser](double distance) {
        auto* f = new MinLineSpaceResult;
        f->dDistance = distance;
        f->point2 = AcGePoint2d(distance, 0.0);
        analyser.vecResult.push_back(f);
        return f;
    };
    MinLineSpaceResult* padPad = finding(0.1);
    MinLineSpaceResult* near = finding(0.12);
    MinLineSpaceResult* far = finding(0.2);
    analyser.vecSegSeg = {far, near};
    analyser.vecPadPad = {padPad};
    items.space->GradeFindings(analyser.vecSegSeg, analyser.vecSegPad, analyser.vecPadPad);
    items.space->writeAuditLog();
    lines = log.Lines("Min Spacing");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2], "/in/Gerber,3.937,2,0.120,0,,1,0.100,7");
}

TEST(AuditLog, PathIsOneUtf8Cell) {
    LogFolder log;
    const struct {
        const char* path;
        const char* written;
    } cases[] = {
        {"/data/a,b/板子 Gerber", "\"/data/a,b/板子 Gerber\""},
        {"/data/\"q\"", "\"/data/\"\"q\"\"\""},
        {"/data/Ærø/Gerber", "/data/Ærø/Gerber"},
    };
    for (const auto& c : cases) {
        TrackItems items(QString::fromUtf8(c.path));
        items.width->GradeApertures({});
        items.width->writeAuditLog();
        const std::vector<std::string> lines = log.Lines("Min Track");
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back().substr(0, std::string(c.written).size()), c.written);
        const std::vector<std::string> cells = SplitCsv(lines.back());
        ASSERT_EQ(cells.size(), 3u) << lines.back();
        EXPECT_EQ(cells[0], c.path);
        EXPECT_EQ(cells[1], "100");
    }
}

TEST(AuditLog, UnwritableFolderIsWarnedAboutAndTheRunGoesOn) {
    LogFolder log;
    // The program folder is a plain file, so no log folder can be made in it.
    const std::string blocked = log.temp.Path("blocked");
    WriteAll(blocked, "x");
    log.source.dir = blocked;
    TrackItems items(QStringLiteral("/in/Gerber"));
    items.width->GradeApertures({});
    items.width->writeAuditLog();
    ASSERT_EQ(log.source.warnings.size(), 1u);
    EXPECT_NE(log.source.warnings[0].find(blocked + "/AuditLog/2026-12-16/Min Track.csv"), std::string::npos)
        << log.source.warnings[0];

    // The next item still writes once the folder can be made.
    log.source.dir = log.temp.Path("program");
    fs::create_directory(log.source.dir);
    items.space->GradeFindings({}, {}, {});
    items.space->writeAuditLog();
    EXPECT_EQ(log.Lines("Min Spacing").size(), 2u);
    EXPECT_EQ(log.source.warnings.size(), 1u);
}

TEST(AuditLog, FileIsNamedByTheTranslatedItemName) {
    // A headless run has the English translation installed.
    QTranslator english;
    ASSERT_TRUE(english.load(QStringLiteral(":/translate/deskshell_en")));
    QCoreApplication::installTranslator(&english);
    LogFolder log;
    TrackItems items(QStringLiteral("/in/Gerber"));
    items.width->GradeApertures({});
    items.width->writeAuditLog();
    items.space->GradeFindings({}, {}, {});
    items.space->writeAuditLog();
    QCoreApplication::removeTranslator(&english);
    EXPECT_EQ(log.Lines("Min. Track Width").size(), 2u);
    EXPECT_EQ(log.Lines("Min. Track Spacing").size(), 2u);
}

}  // namespace
