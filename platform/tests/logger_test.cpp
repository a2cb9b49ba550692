/*
 * Drives the process-wide logger through its public functions and looks at what reaches the
 * destinations. Lines are caught either in memory by a Recorder or in a real log file under a
 * TempDir. Since destinations and level are shared by the whole process, the fixture resets both
 * after each test.
 */
#include <gtest/gtest.h>

#include <regex>
#include <vector>

#include "platform/Logger.h"
#include "temp_dir.h"

using namespace platform::log;

namespace {

// Keeps a pointer to a vector owned by the test body. That vector is gone before TearDown removes
// the destination, so nothing may be logged in between.
class Recorder : public Destination {
public:
    explicit Recorder(std::vector<std::string>* lines) : m_lines(lines) {}
    void write(const std::string& line) override { m_lines->push_back(line); }

private:
    std::vector<std::string>* m_lines;
};

// Every test leaves the process-wide logger as it found it: no destination.
class LoggerTest : public ::testing::Test {
protected:
    void TearDown() override {
        // A test that adds a destination under a new name must have the name listed here, or it
        // stays registered for later tests. Names a test did not add are removed too, so removing
        // an unknown name has to be harmless.
        for (const char* name : {"a", "b", "file"}) RemoveDestination(name);
        SetLevel(Level::Trace);
    }
};

}  // namespace

TEST_F(LoggerTest, LineHasLevelLocalTimeWithMillisecondsAndMessage) {
    const struct {
        Level level;
        const char* name;
    } cases[] = {{Level::Trace, "TRACE"}, {Level::Debug, "DEBUG"}, {Level::Info, "INFO"},
                 {Level::Warn, "WARN"},   {Level::Error, "ERROR"}, {Level::Fatal, "FATAL"}};
    // The anchors make the whole line count, so a line break at the end of FormatLine's result
    // would fail.
    const std::regex shape(R"(^([A-Z]+) \d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3} message with spaces$)");
    for (const auto& c : cases) {
        const std::string line = FormatLine(c.level, std::chrono::system_clock::now(), "message with spaces");
        std::smatch m;
        ASSERT_TRUE(std::regex_match(line, m, shape)) << line;
        EXPECT_EQ(m[1].str(), c.name);
    }
    // The milliseconds of the time point, padded to three digits.
    const auto when = std::chrono::system_clock::time_point(std::chrono::milliseconds(1234567890007));
    // 1234567890007 ms is 1234567890 s and 7 ms, which must print as .007 and not .7. Only the
    // last six characters are compared, so the local time zone does not matter.
    const std::string line = FormatLine(Level::Info, when, "x");
    EXPECT_EQ(line.substr(line.size() - 6), ".007 x");
}

TEST_F(LoggerTest, NamedDestinationAddedTwiceReceivesEachLineOnce) {
    std::vector<std::string> first, second, other;
    AddDestination("a", std::make_unique<Recorder>(&first));
    AddDestination("a", std::make_unique<Recorder>(&second));
    AddDestination("b", std::make_unique<Recorder>(&other));
    Write(Level::Info, "hello");
    // The second destination named "a" replaced the first before anything was written.
    EXPECT_TRUE(first.empty());
    ASSERT_EQ(second.size(), 1u);
    ASSERT_EQ(other.size(), 1u);
    EXPECT_EQ(second[0], other[0]);

    SetLevel(Level::Warn);
    Write(Level::Info, "dropped");
    Write(Level::Error, "kept");
    // "hello" and "kept" make two; "dropped" lies below Warn.
    ASSERT_EQ(second.size(), 2u);
    EXPECT_NE(second[1].find("ERROR"), std::string::npos);
}

TEST_F(LoggerTest, FileRotatesBeforeTheLimitKeepingTheConfiguredOldFiles) {
    TempDir dir;
    const std::string log = dir.Path("log.txt");
    AddDestination("file", MakeFileDestination(log, 200, 1));
    // The level, time and spaces take 29 characters and the message 36 or 37, so at most three
    // lines fit in 200 bytes. Twenty lines therefore force several rotations, enough to show that
    // no second old file appears.
    for (int i = 0; i < 20; ++i) Write(Level::Info, "line " + std::to_string(i) + std::string(30, 'x'));
    RemoveDestination("file");

    const std::string current = ReadAll(log);
    const std::string old = ReadAll(log + ".1");
    EXPECT_LE(current.size(), 200u);
    EXPECT_LE(old.size(), 200u);
    EXPECT_FALSE(old.empty());
    EXPECT_FALSE(std::filesystem::exists(log + ".2"));
    // The newest line is in the current file, the lines before it in the old one.
    EXPECT_NE(current.find("line 19"), std::string::npos);
    EXPECT_EQ(current.find("line 0 "), std::string::npos);
    EXPECT_EQ(old.find("line 19"), std::string::npos);

    // A reopened destination continues the current file's size.
    AddDestination("file", MakeFileDestination(log, 200, 1));
    Write(Level::Info, "after reopening");
    RemoveDestination("file");
    EXPECT_LE(ReadAll(log).size(), 200u);
    EXPECT_NE(ReadAll(log).find("after reopening"), std::string::npos);
}

TEST_F(LoggerTest, FileThatCannotBeOpenedDropsLines) {
    // The parent folder does not exist, so the file cannot be created. The test passes if neither
    // adding the destination nor writing to it throws or crashes.
    AddDestination("file", MakeFileDestination("/nonexistent-folder/x/log.txt", 100, 1));
    Write(Level::Error, "nowhere to go");
    SUCCEED();
}
