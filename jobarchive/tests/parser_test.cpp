/*
 * Checks the text readers of a job folder from the bottom up: first the string and number helpers,
 * then the matrix and misc/info parsers. The parser tests write small files into a temporary job
 * folder, parse them into key maps and hand those maps to MatrixLayerType or JobUnitCode. Expected
 * values pin how odd input is treated, such as stray white space, extra equals signs, unclosed
 * blocks and missing folders.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "jobarchive/MatrixParser.h"
#include "jobarchive/Parser.h"
#include "test_job_dir.h"

namespace {

TEST(OdbText, SplitStringKeepsInnerEmptyPieces) {
    struct Case {
        std::string text, sep;
        std::vector<std::string> pieces;
    };
    // Leading and inner empty pieces are kept but a trailing one is dropped, so " a" gives two
    // pieces and "a " gives one. Empty text gives no pieces at all.
    const Case cases[] = {
        {"a b", " ", {"a", "b"}},
        {"a  b", " ", {"a", "", "b"}},
        {" a", " ", {"", "a"}},
        {"a ", " ", {"a"}},
        {"", " ", {}},
        {"NAME=A=B", "=", {"NAME", "A", "B"}},
        {"JOB_NAME=", "=", {"JOB_NAME"}},
    };
    for (const Case& c : cases) EXPECT_EQ(SplitString(c.text, c.sep), c.pieces) << c.text;
}

TEST(OdbText, FieldsSplitOnRunsOfBlanksAndTrimSpacesTakesAllWhiteSpace) {
    EXPECT_EQ(SplitFields("1  2\t3 "), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_TRUE(SplitFields("   ").empty());
    const std::pair<std::string, std::string> trims[] = {
        {"MM\r", "MM"}, {"\tMM ", "MM"}, {"  COL=1  ", "COL=1"}, {" \r\t", ""}, {"a b", "a b"}};
    for (auto [in, out] : trims) {
        std::string t = in;
        TrimSpaces(t);
        EXPECT_EQ(t, out);
    }
    EXPECT_TRUE(StartsWith("STEP {", "STEP {"));
    EXPECT_FALSE(StartsWith("STEP", "STEP {"));
}

TEST(OdbText, NumbersReadTheirLeadingPart) {
    // Reading stops at the first character that cannot extend the number: "1.2.3" gives 1.2, and
    // "2e" gives 2 because the exponent has no digits. Text without a leading number gives 0, not
    // an error.
    const std::pair<const char*, double> cases[] = {
        {"1.5", 1.5}, {"-2.25x", -2.25}, {"+3", 3}, {".5", 0.5}, {"abc", 0}, {"", 0}, {"1e-3", 1e-3},
        {"2e", 2},    {"600.0", 600},   {"-", 0}, {"1.2.3", 1.2},
    };
    for (auto [text, value] : cases) EXPECT_DOUBLE_EQ(ReadOdbNumber(text), value) << text;
    EXPECT_EQ(ReadOdbInt("45.9"), 45);
    EXPECT_EQ(ReadOdbInt("-7"), -7);
    // A value too large for a 32-bit int is clamped to the maximum instead of wrapping.
    EXPECT_EQ(ReadOdbInt("99999999999999"), 2147483647);
    EXPECT_DOUBLE_EQ(UnitFactor(0), 0.0254);
    EXPECT_DOUBLE_EQ(UnitFactor(1), 25.4);
    EXPECT_DOUBLE_EQ(UnitFactor(2), 1.0);
    EXPECT_DOUBLE_EQ(UnitFactor(3), 0.001);
}

TEST(MatrixReader, ReadsBlocksAsTheFileWritesThem) {
    TestJobDir job;
    // Three layers survive from this text. The indented " LAYER {" opens no block, the empty block
    // is not stored, and the last one is lost because it is never closed. "}xyz" still closes its
    // block, and the two layers named "top" are both kept.
    job.Write("matrix/matrix",
              "\n"
              "STEP {\r\n"
              "    COL=1\r\n"
              "    NAME=PCB\t\r\n"
              "}\r\n"
              " LAYER {\n"
              "    NAME=ignored\n"
              "}\n"
              "LAYER {\n"
              "    NAME=A=B\n"
              "    CONTEXT=MISC\n"
              "    TYPE=SIGNAL\n"
              "    NOEQUALS\n"
              "}xyz\n"
              "LAYER {\n"
              "    NAME=top\n"
              "    TYPE=SIGNAL\n"
              "    x}=1\n"
              "}\n"
              "LAYER {\n"
              "    NAME=top\n"
              "    TYPE=SOLDER_MASK\n"
              "}\n"
              "LAYER {\n"
              "}\n"
              "LAYER {\n"
              "    NAME=never_closed\n");
    MatrixLists lists;
    MatrixParser(job.Wide()).Parse(lists);
    ASSERT_EQ(lists.steps.size(), 1u);
    EXPECT_EQ(lists.steps[0], (OdbKeyMap{{"COL", "1"}, {"NAME", "PCB"}}));
    ASSERT_EQ(lists.layers.size(), 3u);
    // The line NAME=A=B is cut at its last equals sign, so this layer has no plain NAME key.
    EXPECT_EQ(lists.layers[0].at("NAME=A"), "B");
    EXPECT_EQ(lists.layers[0].count("NOEQUALS"), 0u);
    // TYPE=SIGNAL is overruled by CONTEXT=MISC here, while the next layer has no CONTEXT and still
    // counts as a signal layer.
    EXPECT_EQ(MatrixLayerType(lists.layers[0]), LAYER_OTHER);
    // A brace later in the line does not close the block.
    EXPECT_EQ(lists.layers[1].at("NAME"), "top");
    EXPECT_EQ(lists.layers[1].at("x}"), "1");
    EXPECT_EQ(MatrixLayerType(lists.layers[1]), LAYER_SIGNAL);
    EXPECT_EQ(MatrixLayerType(lists.layers[2]), LAYER_SOLDER_MASK);

    // The list starts with a stale entry to show that Parse empties it even when the matrix cannot
    // be found.
    MatrixLists none;
    none.steps.push_back({});
    MatrixParser(job.Wide() + L"/missing").Parse(none);
    EXPECT_TRUE(none.steps.empty());
    EXPECT_TRUE(none.layers.empty());
}

TEST(MatrixReader, LayerTypes) {
    // Types match as whole words: ROUT is known, ROUTING falls to LAYER_OTHER. The null entry
    // stands for a layer without a TYPE key.
    const std::tuple<const char*, const char*, LayerType> cases[] = {
        {"BOARD", "SIGNAL", LAYER_SIGNAL},     {"BOARD", "SOLDER_MASK", LAYER_SOLDER_MASK},
        {"BOARD", "SILK_SCREEN", LAYER_SILK_SCREEN}, {"BOARD", "DRILL", LAYER_DRILL},
        {"BOARD", "ROUT", LAYER_ROUT},          {"BOARD", "SOLDER_PASTE", LAYER_SOLDER_PASTE},
        {"BOARD", "MASK", LAYER_MASK},          {"BOARD", "ROUTING", LAYER_OTHER},
        {"BOARD", "MIXED", LAYER_OTHER},        {"MISC", "SIGNAL", LAYER_OTHER},
        {"BOARD", nullptr, LAYER_OTHER},
    };
    for (auto [context, type, expected] : cases) {
        OdbKeyMap layer{{"CONTEXT", context}};
        if (type) layer["TYPE"] = type;
        EXPECT_EQ(MatrixLayerType(layer), expected) << context << " " << (type ? type : "-");
    }
}

TEST(MiscInfoReader, KeysAndValuesTrimmedOddLinesIgnored) {
    TestJobDir job;
    // Unlike in the matrix, a line with two equals signs is dropped here, as are "JOB_NAME=" and
    // "nothing", which lack a value.
    job.Write("misc/info", "JOB_NAME=\r\nUNITS=MM \r\nNAME=A=B\nODB_VERSION_MAJOR=8\r\nnothing\n\tSAVE_APP=x\t\n");
    OdbKeyMap info;
    MiscInfoParser(job.Wide()).Parse(info);
    EXPECT_EQ(info, (OdbKeyMap{{"UNITS", "MM"}, {"ODB_VERSION_MAJOR", "8"}, {"SAVE_APP", "x"}}));
    EXPECT_EQ(JobUnitCode(info), ODB_UNIT_MM);

    // Only upper-case MM yields 2. Lower-case mm and an empty file both fall back to 1, the code
    // for INCH.
    const std::pair<const char*, int> units[] = {
        {"UNITS=MM\n", 2}, {"UNITS=MM\r\n", 2}, {"UNITS=MM\t\n", 2}, {"UNITS=INCH\n", 1}, {"UNITS=mm\n", 1}, {"", 1}};
    for (auto [text, code] : units) {
        TestJobDir j;
        j.Write("misc/info", text);
        OdbKeyMap m;
        MiscInfoParser(j.Wide()).Parse(m);
        EXPECT_EQ(JobUnitCode(m), code) << text;
    }
    OdbKeyMap missing;
    MiscInfoParser(job.Wide() + L"/none").Parse(missing);
    EXPECT_TRUE(missing.empty());
}

}  // namespace
