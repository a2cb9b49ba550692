/*
 * Checks how ZrLineReader splits text into lines, from a string in memory and from a file on disk.
 * The first test runs a table of texts through one draining helper; the second steps through a
 * file by hand to watch the line count and the end state.
 */
#include "boardkit/model/ZrLineReader.h"
#include "platform/testsupport/TestTempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Stops at the first false from NextLine, so an empty line counts as a line: "\n\n" gives two
// empty strings, while "" gives none.
std::vector<std::string> Lines(const std::string& text)
{
    ZrLineReader reader(text);
    std::vector<std::string> lines;
    std::string line;
    while (reader.NextLine(line)) lines.push_back(line);
    return lines;
}

}  // namespace

TEST(LineReader, EndingsOfEveryKind)
{
    using V = std::vector<std::string>;
    const struct {
        std::string text;
        V lines;
    } cases[] = {
        {"", V{}},
        {"a", V{"a"}},
        {"a\n", V{"a"}},
        {"a\r\nb\r\n", V{"a", "b"}},
        {"a\r\nb", V{"a", "b"}},
        {"a\rb\n", V{"a\rb"}},  // a CR inside a line stays
        {"a\r", V{"a"}},
        {"\n\n", V{"", ""}},
        {"\r\n", V{""}},
        {std::string("x\0y\n", 4), V{std::string("x\0y", 3)}},
    };
    for (const auto& c : cases) EXPECT_EQ(Lines(c.text), c.lines) << "text of " << c.text.size() << " bytes";
}

TEST(LineReader, CountsLinesAndReadsFiles)
{
    const platform::testing::TestTempDir dir("line_reader");
    const std::string path = dir.Path("line_reader_test.txt");
    {
        // Binary mode keeps the CR LF pairs byte for byte on every platform.
        std::ofstream out(path, std::ios::binary);
        out << "G04 first*\r\nX0Y0D02*\r\nM02*";
    }
    ZrLineReader reader;
    ASSERT_TRUE(reader.OpenFile(path));
    std::string line;
    ASSERT_TRUE(reader.NextLine(line));
    ASSERT_TRUE(reader.NextLine(line));
    EXPECT_EQ(line, "X0Y0D02*");
    EXPECT_EQ(reader.LineNumber(), 2u);
    ASSERT_TRUE(reader.NextLine(line));
    EXPECT_EQ(line, "M02*");
    // The last line has no terminator, so the end is reached as soon as it is read.
    EXPECT_TRUE(reader.AtEnd());
    EXPECT_FALSE(reader.NextLine(line));
    std::remove(path.c_str());

    // With the file gone the open fails, and the reader must yield no lines afterwards.
    EXPECT_FALSE(reader.OpenFile(path));
    EXPECT_FALSE(reader.NextLine(line));
}
