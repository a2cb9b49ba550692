/*
 * Checks the order rules as plain functions, without a dialog: the smallest quantity for a board
 * size, the verdict on a typed count, the thicknesses offered per layer count, and the fields sent
 * for a valuation. The tests are tables of input and expected result, with the failing row
 * printed. Valuation takes parsed JSON, a layer count and a function that turns ids into texts, so
 * a fixed English table stands in for the dialog's buttons here. Bad input has a defined outcome
 * throughout: the previous minimum, a verdict, or the start values.
 */
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

#include <climits>
#include <cmath>
#include <map>

#include "deskshell/orders/OrderRules.h"

using namespace zrorders;

namespace {

// English button texts by id, as the order dialog shows them.
QString EnglishText(int id) {
    // The position in the array is the id, so entry 0 is just a filler and inserting a text would
    // shift the ones after it. White and Black occur twice, as masks 7 and 5 and as silkscreens 8
    // and 9.
    static const char* const texts[] = {"",    "Green", "Blue",         "Red",              "Yellow", "Black",
                                        "Matt Black", "White", "White", "Black",            "Tenting Vias",
                                        "Vias not covered", "HASL",     "Lead free HASL",   "ENIG",   "OSP",
                                        "1U",  "2U",    "3U"};
    // The upper bound 18 has to follow the length of the array. An id such as 99 gives an empty
    // text and does not read past the end.
    return id >= 0 && id <= 18 ? QString::fromLatin1(texts[id]) : QString();
}

// Text that does not parse becomes an empty object, so a slip in a test string shows up as absent
// keys and not as an error.
QJsonObject Json(const char* text) { return QJsonDocument::fromJson(text).object(); }

}  // namespace

TEST(OrderQuantityRules, MinimumFromTheBoardArea) {
    // Sizes are in millimeters, and the minimum is the count that reaches 10 square meters. 300 x
    // 250 is 0.075 square meters: 10 / 0.075 = 133.3, up to 134, and on to the next multiple of 5,
    // 135. 10000 x 10000 is 100 square meters, so 0.1 becomes 1 piece and 5 after rounding.
    const struct {
        double length, width;
        int minimum, rounded;
    } cases[] = {{100, 80, 1250, 1250}, {160, 100, 625, 625}, {300, 250, 134, 135}, {10000, 10000, 1, 5}};
    for (const auto& c : cases) {
        QuantityMinimum m;
        ASSERT_TRUE(ComputeQuantityMinimum(c.length, c.width, m)) << c.length;
        EXPECT_EQ(m.minimum, c.minimum) << c.length << "x" << c.width;
        EXPECT_EQ(m.rounded, c.rounded) << c.length << "x" << c.width;
    }
}

TEST(OrderQuantityRules, AreaWithoutFiniteMinimumKeepsThePreviousOne) {
    // Covers a zero area, one negative side in either place, and values that are no finite number.
    // None of them may reach the division as if it were a real board.
    const double cases[][2] = {{0, 0}, {0, 50}, {-5, 20}, {20, -5}, {NAN, 3}, {INFINITY, 2}};
    for (const auto& c : cases) {
        // Filled with known values beforehand, so the checks can tell "left alone" from "reset to
        // zero".
        QuantityMinimum m{134, 135};
        EXPECT_FALSE(ComputeQuantityMinimum(c[0], c[1], m)) << c[0] << "x" << c[1];
        EXPECT_EQ(m.minimum, 134);
        EXPECT_EQ(m.rounded, 135);
    }
    // A tiny board is clamped: the rounded count is a multiple of 5 inside int.
    QuantityMinimum tiny;
    // 1e-9 x 1e-9 mm is 1e-24 square meters, so the plain result would be 1e25 pieces, far beyond
    // int.
    ASSERT_TRUE(ComputeQuantityMinimum(1e-9, 1e-9, tiny));
    EXPECT_GT(tiny.minimum, 0);
    EXPECT_GE(tiny.rounded, tiny.minimum);
    EXPECT_EQ(tiny.rounded % kQuantityStep, 0);
    // With a step of 5 just one value passes: INT_MAX is 2147483647, and 2147483645 is the sole
    // multiple of 5 above 2147483642.
    EXPECT_GT(tiny.rounded, INT_MAX - kQuantityStep);
}

TEST(OrderQuantityRules, TypedCountsAndTheirMessages) {
    // The order of the checks shows in the rows: 7 against a minimum of 10 breaks both rules and
    // is reported as below the minimum. 134 against 134 is enough but no multiple of 5, and 135
    // passes.
    const struct {
        const char* typed;
        int minimum;
        QuantityVerdict verdict;
        const char* message;
    } cases[] = {
        {"130", 134, QuantityVerdict::BelowMinimum,
         "At least 134 pieces are greater than 10 square meters, and the number is a multiple of 5 !"},
        {"134", 134, QuantityVerdict::NotMultiple, "The number is a multiple of 5 !"},
        {"135", 134, QuantityVerdict::Accepted, ""},
        {"7", 10, QuantityVerdict::BelowMinimum,
         "At least 10 pieces are greater than 10 square meters, and the number is a multiple of 5 !"},
        {"", 10, QuantityVerdict::Empty, "Please enter another quantity!"},
        {"10", 10, QuantityVerdict::Accepted, ""},
    };
    for (const auto& c : cases) {
        const QuantityVerdict v = CheckQuantity(c.typed, c.minimum);
        EXPECT_EQ(v, c.verdict) << c.typed;
        // Converting to std::string makes this a comparison of texts; an accepted count must give
        // an empty message.
        EXPECT_EQ(QuantityMessage(v, c.minimum).toStdString(), c.message) << c.typed;
    }
}

TEST(OrderThicknessRules, ListByLayerCount) {
    // The thinnest choice rises with the layers: 0.6 up to five, 1.0 at six, 1.2 from seven to
    // eleven and 1.6 at twelve. 2.5 joins at four. Fourteen has no narrowed list and gets the full
    // one.
    const struct {
        int layers;
        QStringList offered;
    } cases[] = {
        {1, {"0.6", "0.8", "1.0", "1.2", "1.6", "2.0"}},
        {2, {"0.6", "0.8", "1.0", "1.2", "1.6", "2.0"}},
        {3, {"0.6", "0.8", "1.0", "1.2", "1.6", "2.0"}},
        {4, {"0.6", "0.8", "1.0", "1.2", "1.6", "2.0", "2.5"}},
        {5, {"0.6", "0.8", "1.0", "1.2", "1.6", "2.0", "2.5"}},
        {6, {"1.0", "1.2", "1.6", "2.0", "2.5"}},
        {7, {"1.2", "1.6", "2.0", "2.5"}},
        {8, {"1.2", "1.6", "2.0", "2.5"}},
        {11, {"1.2", "1.6", "2.0", "2.5"}},
        {12, {"1.6", "2.0", "2.5"}},
        {14, {"0.6", "0.8", "1.0", "1.2", "1.6", "2.0", "2.5"}},
    };
    for (const auto& c : cases) EXPECT_EQ(ThicknessChoices(c.layers), c.offered) << c.layers;
}

TEST(OrderValuationRules, FileFieldsAsSent) {
    // Left open on purpose: each row adds its last field and the closing brace, so the base does
    // not parse on its own.
    const char* base =
        R"({"Quantity":"50","PCB Thickness":"1.2","Solder Mask Color":2,"Via Process":11,"Surface Finish":13,)";
    const struct {
        std::string file;
        int layers;
        const char* field;
        const char* sent;
    } cases[] = {
        {std::string(base) + R"("Finished Copper Weight":{"Outer layer":"2oz","Inner layer":"2oz"}})", 2,
         "insidecopper", "0"},
        {std::string(base) + R"("Finished Copper Weight":{"Outer layer":"1oz","Inner layer":"2oz"}})", 4, "copper",
         "1"},
        {std::string(base) + R"("Finished Copper Weight":{"Outer layer":"1oz","Inner layer":"2oz"}})", 4,
         "insidecopper", "1"},
        {std::string(base) + R"("Finished Copper Weight":{"Outer layer":"2oz","Inner layer":"2oz"}})", 4,
         "insidecopper", "2"},
        {std::string(base) + R"("Finished Copper Weight":{"Outer layer":"2oz","Inner layer":"1oz"}})", 4, "copper",
         "2"},
        // Only "2oz" prices as two ounces; any other outer text is the start value.
        {std::string(base) + R"("Finished Copper Weight":{"Outer layer":"0.5oz"}})", 4, "copper", "1"},
        {std::string(base) + R"("Finished Copper Weight":{"Outer layer":"0.5oz"}})", 4, "insidecopper", "0.5"},
        {std::string(base) + R"("ENIG Weight":18})", 2, "cjh", "3"},
        {std::string(base) + R"("ENIG Weight":4})", 2, "cjh", "1"},
        {std::string(base) + "\"Silkscreen\":8}", 2, "cjh", "1"},
        {std::string(base) + "\"Silkscreen\":8}", 2, "bcount", "50"},
        {std::string(base) + "\"Silkscreen\":8}", 2, "bheight", "1.2"},
        {std::string(base) + "\"Silkscreen\":8}", 2, "color", "Blue"},
        {std::string(base) + "\"Silkscreen\":8}", 2, "cover", "Vias not covered"},
        {std::string(base) + "\"Silkscreen\":8}", 2, "spray", "Lead free HASL"},
        {R"({"Solder Mask Color":7,"Silkscreen":8,"Via Process":10,"Surface Finish":12})", 2, "charcolor", "Black"},
        {R"({"Solder Mask Color":7,"Via Process":10,"Surface Finish":12})", 2, "color", "White"},
        {R"({"Quantity":"abc","Solder Mask Color":1,"Via Process":10,"Surface Finish":12})", 2, "bcount", "5"},
        {R"({"Quantity":50,"Solder Mask Color":1,"Via Process":10,"Surface Finish":12})", 2, "bcount", "5"},
    };
    // Rows worth knowing before a change: two layers send inner copper "0" whatever the file says,
    // and at four layers an inner "2oz" under an outer "1oz" is sent as "1". ENIG weight 18 gives
    // "3", while 4, which is no weight id, and an absent weight both give "1". A quantity that is
    // not a numeric text becomes "5".
    for (const auto& c : cases) {
        const ValuationFields f = ValuationFromFile(Json(c.file.c_str()), c.layers, EnglishText);
        // Lets a row name the field it checks. A misspelled name makes at() throw, where
        // operator[] on a plain map would quietly compare with an empty text.
        const std::map<std::string, QString> sent{{"bcount", f.bcount},   {"bheight", f.bheight},
                                                  {"color", f.color},     {"charcolor", f.charcolor},
                                                  {"spray", f.spray},     {"cover", f.cover},
                                                  {"copper", f.copper},   {"insidecopper", f.insidecopper},
                                                  {"cjh", f.cjh}};
        EXPECT_EQ(sent.at(c.field).toStdString(), c.sent) << c.file << " -> " << c.field;
    }
}

TEST(OrderValuationRules, UnusableIdsGiveTheStartValues) {
    // One id is out of its group in each of the first three: 99 is no mask, 3 is a mask and no via
    // process, 16 is an ENIG weight and no finish. The last file has none of the ids.
    const char* files[] = {
        R"({"Quantity":"50","Solder Mask Color":99,"Via Process":10,"Surface Finish":12})",
        R"({"Quantity":"50","Solder Mask Color":1,"Via Process":3,"Surface Finish":12})",
        R"({"Quantity":"50","Solder Mask Color":1,"Via Process":10,"Surface Finish":16})",
        R"({"Quantity":"50"})",
    };
    // Both counts are run because inner copper is the one start value that depends on the layers:
    // "0.5" above two, otherwise "0".
    for (int layers : {2, 4}) {
        const ValuationFields start = StartValuation(layers, EnglishText);
        EXPECT_EQ(start.bcount, "5");
        EXPECT_EQ(start.bheight, "1.6");
        EXPECT_EQ(start.color, "Green");
        EXPECT_EQ(start.charcolor, "White");
        EXPECT_EQ(start.cover, "Tenting Vias");
        EXPECT_EQ(start.spray, "HASL");
        EXPECT_EQ(start.surfaceCode, 12);
        EXPECT_EQ(start.copper, "1");
        EXPECT_EQ(start.insidecopper, layers > 2 ? "0.5" : "0");
        EXPECT_EQ(start.cjh, "1");
        for (const char* file : files) {
            const ValuationFields f = ValuationFromFile(Json(file), layers, EnglishText);
            // Each file holds a usable "50", so getting "5" proves that the fallback replaces the
            // whole set and does not mix file values with start values.
            EXPECT_EQ(f.bcount, start.bcount) << file;
            EXPECT_EQ(f.bheight, start.bheight) << file;
            EXPECT_EQ(f.color, start.color) << file;
            EXPECT_EQ(f.spray, start.spray) << file;
            EXPECT_EQ(f.surfaceCode, start.surfaceCode) << file;
            EXPECT_EQ(f.insidecopper, start.insidecopper) << file;
        }
    }
}
