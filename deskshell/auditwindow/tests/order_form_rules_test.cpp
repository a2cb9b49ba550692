// The rules that turn the result table into order classes and a valuation
// reply into display texts, as tables.
#include <gtest/gtest.h>

#include "deskshell/auditwindow/OrderFormRules.h"

using namespace orderform;

// One layer is the exception to the rounding: 1 stays 1, while 3 becomes 4 and 5 becomes 6. Zero
// and negative input also give 1, so the service is never sent a count below one.
TEST(OrderFormRules, LayerCountsSentRoundOddCountsUpByOne) {
    const struct {
        int typed, sent;
    } cases[] = {{-3, 1}, {0, 1}, {1, 1}, {2, 2}, {3, 4}, {4, 4}, {5, 6}, {7, 8}, {12, 12}};
    for (const auto& c : cases) EXPECT_EQ(SentLayerCount(c.typed), c.sent) << c.typed;
}

TEST(OrderFormRules, LengthsReadOnlyFromTextsWithAUnit) {
    // One mil is 0.0254 mm, so 0.127 mm reads as 5 mil and 8 mil as 0.2032 mm. A bare number is
    // refused because its unit would be unclear.
    const struct {
        const char* text;
        bool toMil;
        bool read;
        double value;
    } cases[] = {
        {"0.127mm", true, true, 5.0},   {"0.127 mm", true, true, 5.0}, {"0.2mm", false, true, 0.2},
        {"8mil", false, true, 0.2032},  {"8 mil", true, true, 8.0},    {"7.87mil", true, true, 7.87},
        {"No analysis", true, false, 0}, {"mm", true, false, 0},       {"1.2.3mm", true, false, 0},
        {"", false, false, 0},          {"5", true, false, 0},         {"abcmm", true, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // A start value no case expects, so a reading that reports success without storing a
        // length fails the check below.
        double value = -99;
        EXPECT_EQ(ReadLength(QString::fromUtf8(c.text), c.toMil, value), c.read);
        if (c.read) {
            EXPECT_NEAR(value, c.value, 1e-9);
        }
        // ParseLength has no way to report a failure and gives 0 instead, so a caller cannot tell
        // an unreadable text from a real zero.
        EXPECT_NEAR(ParseLength(QString::fromUtf8(c.text), c.toMil), c.read ? c.value : 0.0, 1e-9);
    }
    // A better-than result, an empty row and a text without a length take
    // the class default.
    EXPECT_EQ(RowLength(">0.1 mm", true, 7.0), 7.0);
    EXPECT_EQ(RowLength("", true, 7.0), 7.0);
    EXPECT_EQ(RowLength("No analysis", false, 0.6), 0.6);
    // 0.15 / 0.0254 is 5.9055 mil, so the default of 7 is not used when the text has a length.
    EXPECT_NEAR(RowLength("0.15 mm", true, 7.0), 5.905511811, 1e-6);
}

TEST(OrderFormRules, TrackClassesFollowTheLayerCount) {
    // A class begins at its own value: 6 mil is class 6, 5.99 is class 5. The lowest class depends
    // on the layers: 5 for one, 4 for two and 3.5 for four. The last row computes 5 mil from
    // metric and must not slip below the limit.
    const struct {
        double mil;
        int layers;
        const char* cls;
    } cases[] = {
        {7, 1, "6"},   {6, 1, "6"},   {5.99, 1, "5"}, {3, 1, "5"},   {6, 2, "6"},   {5, 2, "5"},
        {4.9, 2, "4"}, {2, 2, "4"},   {6.5, 4, "6"},  {5, 4, "5"},   {4.5, 4, "4"}, {4, 6, "4"},
        {3.9, 4, "3.5"}, {127.0 / 25.4, 4, "5"},
    };
    for (const auto& c : cases) EXPECT_EQ(TrackClass(c.mil, c.layers), c.cls) << c.mil << " mil, " << c.layers;
}

TEST(OrderFormRules, HoleClassesFollowLayersAndThickness) {
    // For small holes the thickness decides: 0.16 mm in four layers is class 0.2 on a 1.6 board
    // but 0.15 on a 1.0 board. A single layer gives 0.3 even for a 0.1 mm hole.
    const struct {
        double mm;
        int layers;
        const char* thickness;
        const char* cls;
    } cases[] = {
        {0.1, 1, "1.6", "0.3"},  {0.3, 4, "1.6", "0.3"},  {0.275, 4, "1.0", "0.3"}, {0.25, 4, "1.6", "0.25"},
        {0.2, 4, "1.6", "0.2"},  {0.2, 4, "1.0", "0.2"},  {0.16, 4, "1.6", "0.2"},  {0.16, 4, "1.0", "0.15"},
        {0.1, 2, "2.0", "0.2"},  {0.1, 2, "2.5", "0.2"},  {0.1, 2, "0.8", "0.15"},  {0.6, 2, "1.2", "0.3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HoleClass(c.mm, c.layers, c.thickness), c.cls) << c.mm << " mm, " << c.layers << ", " << c.thickness;
}

TEST(OrderFormRules, BgaSizesAndHoleCounts) {
    EXPECT_EQ(BgaClass(false, 0.5), "0");
    EXPECT_EQ(BgaClass(true, -1), "0");
    EXPECT_EQ(BgaClass(true, 0.35), "0.35");
    EXPECT_EQ(BgaClass(true, 0.3), "0.25");

    EXPECT_EQ(CentimetreText(50), "5.00");
    EXPECT_EQ(CentimetreText(20), "2.00");
    EXPECT_EQ(CentimetreText(-1), "0.00");
    // 123.456 mm is 12.3456 cm, rounded to two places.
    EXPECT_EQ(CentimetreText(123.456), "12.35");

    EXPECT_EQ(HoleCountText("", 3, 100), "0");
    EXPECT_EQ(HoleCountText("1200PCS;", 3, 100), "0");
    // The result is the product of the two numbers, 3 * 100. The 1200 in the text is not used; the
    // text only decides whether the count is 0.
    EXPECT_EQ(HoleCountText("1200PCS;5.6", 3, 100), "300");
    EXPECT_EQ(HoleCountText("1200", 2, 7), "14");
}

TEST(OrderFormRules, SizeTextsNeedOneNumberEachSideOfAnUpperCaseX) {
    const struct {
        const char* text;
        bool read;
        double w, h;
    } cases[] = {
        {"50X20mm", true, 50, 20},   {"50.5X20.25mm", true, 50.5, 20.25}, {"0X0mm", true, 0, 0},
        {".5X2.mm", true, 0.5, 2},   {"50x20mm", false, 0, 0},           {"1.2.3X4mm", false, 0, 0},
        {"50X20", false, 0, 0},      {" 50X20mm", false, 0, 0},          {"X20mm", false, 0, 0},
        {"50X20mmm", false, 0, 0},   {"50X.mm", false, 0, 0},            {"5,0X20mm", false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Start values that no size has, which show that a refused text leaves both outputs
        // untouched.
        double w = -7;
        double h = -7;
        EXPECT_EQ(ParseSizeText(QString::fromUtf8(c.text), w, h), c.read);
        EXPECT_EQ(w, c.read ? c.w : -7);
        EXPECT_EQ(h, c.read ? c.h : -7);
    }
    EXPECT_EQ(SizeText(50, 20), "50.00X20.00mm");
}

TEST(OrderFormRules, PricesReadAsDecimals) {
    EXPECT_EQ(OriginalPrice("5", "120"), "125");
    EXPECT_EQ(OriginalPrice("5.5", "120.25"), "125.75");
    EXPECT_EQ(OriginalPrice("0", "88.00"), "88");
    EXPECT_EQ(OriginalPrice("", "abc"), "0");
    // An unreadable part counts as 0, so the sum is just the other price.
    EXPECT_EQ(OriginalPrice("1.2.3", "10"), "10");
    EXPECT_EQ(AreaText("12345"), "1.2345");
    // Areas are divided by 10000 and shown with four places: 2.6 gives 0.00026, which rounds to
    // 0.0003.
    EXPECT_EQ(AreaText("2.6"), "0.0003");
    EXPECT_EQ(AreaText("n/a"), "0.0000");
    double v = 0;
    // Exponents and "nan" are refused, although common number parsers accept them.
    EXPECT_FALSE(ReadDecimal("1e5", v));
    EXPECT_FALSE(ReadDecimal("nan", v));
    EXPECT_TRUE(ReadDecimal("-3.25", v));
    EXPECT_EQ(v, -3.25);
}

TEST(OrderFormRules, CostPairsKeepOnlyChargedFees) {
    ZrNetOrderValuationResult reply;
    EXPECT_EQ(CostPairs(reply), (QList<QPair<QString, QString>>{{"Project Cost", "0"}}));

    reply.gch = "30";
    // A fee of "0" counts as not charged, so no pair is expected for it below.
    reply.clc = "0";
    reply.copperfee = "12";
    reply.sprayfee = "8";
    reply.testfee = "5";
    reply.viasfee = "4";
    reply.colorfee = "3";
    reply.plate = "2";
    reply.zkfee = "1";
    const struct {
        int code;
        const char* finish;
    } finishes[] = {{12, nullptr}, {13, "Wuqian Cost"}, {14, "Chenjing Cost"}, {15, "OSP Cost"}};
    // The spray fee is 8 in all four runs. Code 12 has no name for it, so the pair is left out and
    // the test cost moves up to its place.
    for (const auto& f : finishes) {
        SCOPED_TRACE(f.code);
        reply.surfaceCode = f.code;
        const QList<QPair<QString, QString>> pairs = CostPairs(reply);
        QStringList names;
        for (const auto& p : pairs) names << p.first;
        QStringList expected{"Project Cost", "Tonghou Cost"};
        if (f.finish) expected << f.finish;
        expected << "Test Cost" << "Guokong Cost" << "Color Cost" << "Feilin Cost" << "Zhankong Cost";
        EXPECT_EQ(names, expected);
        if (f.finish) {
            EXPECT_EQ(pairs[2].second, "8");
        }
    }
}
