/*
 * Checks how setting texts become millimetres and how JSON text is parsed or refused.
 */
#include <gtest/gtest.h>

#include "auditcore/framework/AuditJson.h"

// One mil is 0.0254 mm, so "4mil" gives 0.1016; text without a leading number gives 0.
TEST(GetValFromString, ReadsMillimetresAndMil) {
    struct Case {
        const char* text;
        double mm;
    } cases[] = {
        {"4mil", 0.1016},  {"0.1", 0.1},   {"3.5 mil", 0.0889}, {"", 0.0},
        {"mil", 0.0},      {"abc", 0.0},   {" 2.5", 2.5},       {"236mil", 5.9944},
        {"0.5mil", 0.0127}, {"-1", -1.0},  {"1e-1", 0.1},       {"6 mm", 6.0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(GetValFromString(c.text), c.mm, 1e-12) << '"' << c.text << '"';
}

// A failed parse must return false and leave the root null; comments are accepted.
TEST(JsonFromText, NestingTooDeepIsTextThatDoesNotParse) {
    Json::Value root;
    EXPECT_FALSE(JsonFromText(std::string(100000, '['), root));
    EXPECT_TRUE(root.isNull());
    EXPECT_TRUE(JsonFromText("// kept\n{\"a\": [1, 2]}", root));
    EXPECT_EQ(root["a"][1].asInt(), 2);
}
