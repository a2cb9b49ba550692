// The component package table: the lookup over "standard" and the other
// types, alias comparison, cleaning, the text file, the insert statements
// and the table swapped while other threads look packages up.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "auditcore/bomsmt/SmtPackageInfo.h"
#include "auditcore/bomsmt/tests/bom_sheet_fixtures.h"
#include "boardkit/model/ZrPathUtil.h"
#include "boardkit/model/ZrStringUtil.h"
#include "platform/CodePage936.h"

using namespace bom_sheet_test;

namespace {

// Sets the three texts and leaves sizes and pins at their defaults, so a test fills in just the
// numbers it looks at.
SmtPackageSubComptype Package(const std::string& name, const std::string& alias, const std::string& regex) {
    SmtPackageSubComptype package;
    package.name = name;
    package.alias = alias;
    package.regex = regex;
    return package;
}

// "standard" with 0603 (alias 1608) and 0805; "sma" with its own body;
// "led" with smd-1206 and a name starting with "-"; "sot" with a fragment
// that is tried only when the text names the type.
SmtPackageTable SampleTable() {
    SmtPackageTable table;
    SmtPackageSubComptype p0603 = Package("0603", "", "0603");
    p0603.length = 1.6;
    p0603.pins = 2;
    table["standard"].subTypes = {p0603, Package("0805", "", "0805")};
    table["sma"].subTypes = {Package("sma", "", "sma")};
    table["led"].subTypes = {Package("smd-1206", "", "1206"), Package("-3528", "", "3528")};
    table["sot"].subTypes = {Package("sot-23", "", "23")};
    return table;
}

// Starting from "stale" shows that a miss clears the name. The result and a non-empty name have to
// agree, so a caller may test either.
std::string Lookup(SmtPackageInfoParser& parser, const std::string& text) {
    std::string name = "stale";
    const bool found = parser.GetPackageInfo(text, name);
    EXPECT_EQ(found, !name.empty()) << text;
    return found ? name : "<none>";
}

TEST(PackageTable, LookupByTypeAndOrder) {
    SmtPackageInfoParser parser;
    parser.SetPackageInfo(SampleTable());
    // The name given back is the piece found in the text, not the package's own name: smd-1206
    // answers "1206". That package needs smd in the text as well, so "led 1206 red" misses, while
    // -3528 has nothing before its dash and "led 3528" hits. A letter in front is accepted, as in
    // R0603, but X0603Y with one on each side is not.
    struct Case {
        const char* text;
        const char* name;
    } cases[] = {
        {"R0603", "0603"},         {"C-0805", "0805"},       {"X0603Y", "<none>"},
        {"10k 0603 1%", "0603"},   {"", "<none>"},           {"diode sma 0603", "sma"},
        {"diode sma0603", "sma"},  // the fragment read as an alias list comes first
        {"led 1206 red", "<none>"}, {"led smd 1206 red", "1206"}, {"led 3528", "3528"},
        {"part 23", "<none>"},  // the "sot" type name is absent: never tried
        {"sot 23", "23"},
    };
    for (const auto& c : cases) EXPECT_EQ(Lookup(parser, c.text), c.name) << c.text;
}

TEST(PackageTable, HitFillsRecordAndMissLeavesIt) {
    SmtPackageInfoParser parser;
    parser.SetPackageInfo(SampleTable());
    // The regex gets a value that is not in the table, so the check after the hit can tell that
    // this field is left alone while name, length and pins are filled in.
    SmtPackageSubComptype info;
    info.regex = "kept";
    std::string name;
    ASSERT_TRUE(parser.GetPackageInfo("R0603", name, info));
    EXPECT_EQ(info.name, "0603");
    EXPECT_DOUBLE_EQ(info.length, 1.6);
    EXPECT_EQ(info.pins, 2);
    EXPECT_EQ(info.regex, "kept");
    SmtPackageSubComptype untouched;
    untouched.name = "before";
    // A miss clears the name but leaves the record as it was, so the caller has to go by the
    // result and not by the record.
    EXPECT_FALSE(parser.GetPackageInfo("X0603Y", name, untouched));
    EXPECT_EQ(untouched.name, "before");
    EXPECT_TRUE(name.empty());
}

TEST(PackageTable, StandardAliasAndBrokenFragments) {
    SmtPackageTable table;
    // "(" is no valid regular expression and stands in front of 0402: a broken fragment may not
    // stop the search from reaching the packages behind it.
    table["standard"].subTypes = {Package("(", "", "("), Package("0402", "0402;1005", "0402")};
    table["diode"].subTypes = {Package("x", "", "[unclosed")};
    SmtPackageInfoParser parser;
    parser.SetPackageInfo(table);
    // Found through the alias of 0402, and the answer is the alias as it stands in the text.
    EXPECT_EQ(Lookup(parser, "cap 1005"), "1005");
    EXPECT_EQ(Lookup(parser, "diode x"), "<none>");  // the broken fragment is skipped
    // A long cell is looked up on its first 1 KiB only, and does not crash.
    EXPECT_EQ(Lookup(parser, "R0402 " + std::string(32767, '7')), "0402");
    // The designation begins after 32767 digits, far behind the part that is looked at, so it is
    // not found.
    EXPECT_EQ(Lookup(parser, std::string(32767, '7') + " R0402"), "<none>");
}

TEST(PackageTable, AliasCompareModes) {
    // In mode 0 the whole text has to equal an alias apart from case: sot23 fits SOT23, SOT23-5
    // does not. In mode 1 the blanks around 1005 do no harm, and the match comes back without
    // them. An empty text, an empty alias list and the broken expression "(" all give false.
    struct Case {
        const char* text;
        const char* aliases;
        int mode;
        bool result;
        const char* matched;
    } cases[] = {
        {" 1005 ", "0402;1005", 1, true, "1005"}, {"sot23", "SOT-23;SOT23", 0, true, "sot23"},
        {"SOT23-5", "SOT-23;SOT23", 0, false, ""}, {"", "a", 1, false, ""},
        {"abc", "", 0, false, ""},                {"x(", "(", 1, false, ""},
    };
    for (const auto& c : cases) {
        std::string matched = "stale";
        EXPECT_EQ(SmtPackageInfoParser::AliasCompare(c.text, c.aliases, matched, c.mode), c.result) << c.text;
        // The match keeps the spelling of the text, "sot23" and not the alias SOT23; a failed
        // comparison empties the stale value.
        EXPECT_EQ(matched, c.matched) << c.text;
    }
    // Changes the text in place. Each separator becomes one blank, the full-width parentheses too,
    // and the two characters 公制 together give a single blank. The closing bracket is not among the
    // separators and stays.
    std::string text = "a-b_c/d\\e=f(g)h公制i（j）k,l'm;n[o|p*q]";
    SmtPackageInfoParser::ClearDisturb(text);
    EXPECT_EQ(text, "a b c d e f g h i j k l m n o p q]");
}

class PackageFile : public ::testing::Test {
protected:
    // Stores the text in code page 936, as the parser reads it. The file name is the same for each
    // call, so a later call in a test replaces the earlier file.
    std::wstring Write(const std::string& utf8) {
        const std::string path = m_folder.Path("PackageInfoFormat.txt");
        WriteBytes(path, platform::Utf8ToCp936(utf8));
        return Wide(path);
    }
    Folder m_folder;
};

TEST_F(PackageFile, ReadsTypesAndPackages) {
    SmtPackageInfoParser parser;
    const std::wstring path = Write(
        "header;7\r\n"
        "0201,early,1,1,1,1,1,1,2\r\n"           // before the first type: dropped
        "STANDARD;3\r\n"
        "0603,1608,1.6,0.1,0.8,0.1,0.45,0.05,2\r\n"
        "0805,2012,2.0,0.1,1.25,0.1,0.5,0.05,2,1.5\r\n"
        "1206,3216,3,0,1.6,0,0.6,0,\r\n"          // eight pieces: ignored
        "电阻;x,y\r\n"                             // ";" and "," make a type line
        "diode;  12abc\r\n"
        "sma,,5,0,2.6,0,2.3,0,2\r\n"
        "diode;4\r\n"                              // repeated: packages emptied
        "sod-123,,3.7,0,1.6,0,1.1,0,2\r\n");
    // The type names are put into lower case, so the STANDARD line is found below as "standard".
    ASSERT_TRUE(parser.SetFilePath(path));
    SmtPackageTable table;
    ASSERT_TRUE(parser.GetAllPackageInfo(table));
    ASSERT_EQ(table.size(), 3u);
    // The heading has the shape of a type line, yet it makes no type.
    EXPECT_EQ(table.count("header"), 0u);
    const auto& standard = table.at("standard");
    EXPECT_EQ(standard.polarity, 3);
    ASSERT_EQ(standard.subTypes.size(), 2u);
    EXPECT_EQ(standard.subTypes[0].alias, "1608");
    // The fragment to search for is taken from the name piece, as the line has no piece of its own
    // for it.
    EXPECT_EQ(standard.subTypes[0].regex, "0603");
    EXPECT_DOUBLE_EQ(standard.subTypes[0].width, 0.8);
    // A package line has nine pieces and may have a tenth for pinspace. 0603 stops at nine and
    // keeps 0; 0805 ends in 1.5.
    EXPECT_DOUBLE_EQ(standard.subTypes[0].pinspace, 0);
    EXPECT_DOUBLE_EQ(standard.subTypes[1].pinspace, 1.5);
    EXPECT_EQ(standard.subTypes[1].pins, 2);
    // "x,y" is no number, so the polarity falls back to 0.
    EXPECT_EQ(table.at("电阻").polarity, 0);
    // The repeated diode line starts the type again: sma is gone, sod-123 is its single package
    // and the polarity is that of the later line.
    ASSERT_EQ(table.at("diode").subTypes.size(), 1u);
    EXPECT_EQ(table.at("diode").subTypes[0].name, "sod-123");
    EXPECT_EQ(table.at("diode").polarity, 4);
}

TEST_F(PackageFile, PathFailures) {
    SmtPackageInfoParser parser;
    parser.SetPackageInfo(SampleTable());
    EXPECT_FALSE(parser.SetFilePath(L""));
    SmtPackageTable table;
    // An empty path is refused before anything is changed, so the sample table is still there. A
    // missing file, in contrast, leaves the parser with no packages.
    EXPECT_TRUE(parser.GetAllPackageInfo(table));  // untouched
    EXPECT_FALSE(parser.SetFilePath(Wide(m_folder.Path("missing.txt"))));
    // The extra entry shows that the caller's table is emptied even when the answer is false.
    table["stale"] = {};
    EXPECT_FALSE(parser.GetAllPackageInfo(table));  // emptied
    EXPECT_TRUE(table.empty());
    // The result tells whether the file could be read, not whether it held packages.
    EXPECT_TRUE(parser.SetFilePath(Write("")));  // no usable line still reads
}

TEST_F(PackageFile, ProgramFolderFile) {
    // The file beside the test program (inside the build tree), removed again.
    const std::string path = ZrWStringToString(GetModuleDirW()) + "PackageInfoFormat.txt";
    WriteBytes(path, platform::Utf8ToCp936("types\nstandard;1\n0603,1608,1.6,0,0.8,0,0.45,0,2\n"));
    SmtPackageInfoParser parser;
    EXPECT_TRUE(parser.ReadPackageInfo());
    // Removed before the lookup, which works from the table in memory, so the file does not stay
    // behind for other tests.
    std::remove(path.c_str());
    EXPECT_EQ(Lookup(parser, "C 1608 X7R"), "1608");
}

TEST_F(PackageFile, InsertStatements) {
    Folder data;
    const std::string home = data.Path("");
    const char* old = std::getenv("XDG_DATA_HOME");
    // Copied at once, because the pointer from getenv may no longer be valid after setenv.
    const std::string saved = old ? old : "";
    ::setenv("XDG_DATA_HOME", home.c_str(), 1);
    SmtPackageTable table;
    // A type without packages gives no statement, so its 9 does not turn up in the expected text.
    table["empty"].polarity = 9;
    // The name is stripped of its expression signs for the name column, 0[6]03? giving 0603, and
    // goes unstripped into the regex column in place of "x". In the alias column "|" turns into
    // ";" and the brackets go, so a|b[1] gives a;b1.
    SmtPackageSubComptype standard = Package("0[6]03?", "a|b[1]", "x");
    standard.length = 1.6;
    standard.pins = 2;
    standard.pinspace = 0.5;
    table["standard"] = {5, {standard}};
    // The name column stops at "|" and loses the brackets, \s and the star, which leaves sod'1
    // with its quote doubled for SQL. The alias is written for "standard" but left empty for this
    // type.
    table["diode"] = {2, {Package("[s]od\\s'1*|rest", "ignored", "")}};
    SmtPackageInfoParser parser;
    parser.SetPackageInfo(table);
    parser.TransInsertSql();
    const std::string path = SmtPackageInfoParser::InsertSqlPath();
    EXPECT_EQ(path, home + "/Pellora/inserSql.txt");
    const std::string head =
        "INSERT INTO \"main\".\"tbl_sub_comptype\" (\"id\", \"comptypeid\", \"name\", \"alias\", \"regex\", "
        "\"length\", \"lengthrange\", \"width\", \"widthrange\", \"height\", \"heightrange\", \"pins\", "
        "\"pinspace\", \"pitch\", \"sort\", \"remark\", \"createtime\") VALUES (NULL, ";
    const std::string expected =
        head + "'2', 'sod''1', '', '[s]od\\s''1*|rest', '0.000', '0.000', '0.000', '0.000', '0.000', '0.000', "
               "'0', '0.000', '0', '0', '', '1618653696');\n\n" +
        "\n" + head +
        "'5', '0603', 'a;b1', '0[6]03?', '1.600', '0.000', '0.000', '0.000', '0.000', '0.000', '2', '0.500', "
        "'0', '0', '', '1618653696');\n\n";
    // The comparison is byte for byte, so it also fixes the order of the types, diode before
    // standard, and the blank lines between the statements.
    EXPECT_EQ(ReadBytes(path), expected);
    // A long package text is written whole: a cut statement is broken SQL.
    table.clear();
    table["diode"] = {1, {Package(std::string(2000, 'd'), "", "")}};
    parser.SetPackageInfo(table);
    parser.TransInsertSql();
    // The regex column stands right before the length, so finding all 2000 letters followed by
    // '0.000' shows that neither the text nor the rest of the statement was cut.
    EXPECT_NE(ReadBytes(path).find(std::string(2000, 'd') + "', '0.000'"), std::string::npos);
    // The environment is shared by all tests of the program, so the old value is put back. A
    // variable that was not set is removed, since an empty value is not the same as none.
    if (old) ::setenv("XDG_DATA_HOME", saved.c_str(), 1); else ::unsetenv("XDG_DATA_HOME");
}

TEST(PackageTable, EmptyTableAndCopies) {
    SmtPackageInfoParser parser;
    SmtPackageTable table;
    table["x"] = {};
    EXPECT_FALSE(parser.GetAllPackageInfo(table));
    EXPECT_TRUE(table.empty());
    parser.SetPackageInfo(SampleTable());
    // The copy holds a table of its own state: emptying the original afterwards does not reach it,
    // and assigning it back restores the lookup.
    SmtPackageInfoParser copy(parser);
    parser.SetPackageInfo({});
    EXPECT_EQ(Lookup(copy, "R0603"), "0603");
    EXPECT_EQ(Lookup(parser, "R0603"), "<none>");
    parser = copy;
    EXPECT_EQ(Lookup(parser, "C-0805"), "0805");
}

// One thread refills the table while others look up: every answer is that
// of one of the two tables, and nothing breaks (also under the sanitizers).
TEST(PackageTable, RefillWhileLookingUp) {
    SmtPackageInfoParser parser;
    SmtPackageTable other;
    other["standard"].subTypes = {Package("0805", "", "0805")};
    parser.SetPackageInfo(SampleTable());
    std::atomic<bool> stop{false};
    // Counted instead of checked in the threads; the main thread looks at the sum after all
    // readers have ended.
    std::atomic<int> wrong{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 3; ++t) {
        readers.emplace_back([&] {
            while (!stop) {
                std::string name;
                // The text names a package of both tables, so a lookup has to hit whichever is in
                // place. An empty name, as from a half-filled table, counts as wrong.
                parser.GetPackageInfo("R0603 C-0805", name);
                if (name != "0603" && name != "0805") ++wrong;
            }
        });
    }
    for (int i = 0; i < 300; ++i) parser.SetPackageInfo(i % 2 ? SampleTable() : other);
    // Has to come before the joins, as the readers loop until they see it.
    stop = true;
    for (auto& reader : readers) reader.join();
    EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
