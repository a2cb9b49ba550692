#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "auditcore/bomsmt/ComponentText.h"
#include "auditcore/bomsmt/DesignatorList.h"
#include "boardkit/model/ZrStringUtil.h"

namespace {

struct PlacedPart {
    std::string designator;
    std::string footprint;
    std::string comment;
};

// The placement file of a public Protel board: every field in double
// quotes, separated by commas.
std::vector<PlacedPart> ReadPlacementFile(const std::filesystem::path& path) {
    std::vector<PlacedPart> parts;
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);  // headings
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<std::string> cells = SplitStr(line, "\",\"");
        if (cells.size() != 11) continue;
        for (std::string& cell : cells) ZrStringReplace(cell, "\"", "");
        parts.push_back(PlacedPart{cells[0], cells[1], cells[10]});
    }
    return parts;
}

std::string LettersOf(const std::string& designator) {
    std::string prefix;
    int number = 0;
    return ParseDesignator(designator, prefix, number) == 0 ? prefix : designator;
}

// What the row check reads from one placed part, written down by hand from
// the patterns: the kind of comment + footprint + designator, the value of
// the comment in its kind, its voltage and tolerance, and a value in other
// units that must compare equal.
struct Reading {
    ComponentKind kind;
    const char* value;
    const char* voltage;
    const char* tolerance;
    const char* sameValue;
};

const std::map<std::pair<std::string, std::string>, Reading>& ExpectedReadings() {
    static const std::map<std::pair<std::string, std::string>, Reading> kReadings = {
        {{"C", "100NF/50V"}, {0, "100NF", "50V", "", "0.1uF"}},
        {{"C", "10NF/500V"}, {0, "10NF", "500V", "", "0.01uf"}},
        {{"C", "10NF/50V"}, {0, "10NF", "50V", "", "10000pF"}},
        {{"C", "15PF/50V"}, {0, "15PF", "50V", "", "0.015nf"}},
        {{"C", "1NF/500V"}, {0, "1NF", "500V", "", "1000p"}},
        {{"E", "4.7UF/10V"}, {0, "4.7UF", "10V", "", "4700nF"}},
        {{"E", "10UF/25V(C)"}, {0, "10UF", "25V", "", "10uf"}},
        {{"E", "10UF/25V(LESR)"}, {0, "10UF", "25V", "", "0.01mf"}},
        {{"E", "100UF/16V( L ESR )"}, {0, "100UF", "16V", "", "100μF"}},
        {{"L", "100UH/0.5AWE"}, {2, "100UH", "", "", "0.1mh"}},
        {{"R", "1K 1%"}, {1, "1K", "", "1%", "1000r"}},
        {{"R", "1K2 1%"}, {1, "1K2", "", "1%", "1.2kr"}},
        {{"R", "1K5 1%"}, {1, "1K5", "", "1%", "1500"}},
        {{"R", "2K2 1%"}, {1, "2K2", "", "1%", "2.2k"}},
        {{"R", "2K4 5%"}, {1, "2K4", "", "5%", "2400r"}},
        {{"R", "3K3 1%"}, {1, "3K3", "", "1%", "3.3kr"}},
        {{"R", "*3K3 1%"}, {1, "", "", "1%", ""}},  // the star stands where a blank must
        {{"R", "10K 1%"}, {1, "10K", "", "1%", "0.01mr"}},
        {{"R", "22K 1%"}, {1, "22K", "", "1%", "22kr"}},
        {{"R", "100K 1%"}, {1, "100K", "", "1%", "0.1m"}},
        {{"R", "0R0"}, {1, "0R0", "", "", "0"}},
        {{"R", "0R0 5%"}, {1, "0R0", "", "5%", "0r"}},
        {{"R", "0R00 1%"}, {1, "0R00", "", "1%", "0"}},
        {{"R", "6R8 5%"}, {1, "6R8", "", "5%", "6.8r"}},
        {{"R", "15R 5%"}, {1, "15R", "", "5%", "15"}},
        {{"R", "22R 1%"}, {1, "22R", "", "1%", "22r"}},
        {{"R", "27R 1%"}, {1, "27R", "", "1%", "27r"}},
        {{"R", "43R 5%"}, {1, "43R", "", "5%", "43r"}},
        {{"R", "100R"}, {1, "100R", "", "", "0.1kr"}},
        {{"R", "100R 1%"}, {1, "100R", "", "1%", "0.1kr"}},
        {{"R", "220R 1%"}, {1, "220R", "", "1%", "220"}},
        {{"R", "240R 1%"}, {1, "240R", "", "1%", "240"}},
        {{"R", "390R 1%"}, {1, "390R", "", "1%", "0.39kr"}},
        {{"R", "430R 1%"}, {1, "430R", "", "1%", "430"}},
        {{"R", "470R 1%"}, {1, "470R", "", "1%", "0.47kr"}},
        {{"R", "680R 1%"}, {1, "680R", "", "1%", "680"}},
        // A relay (designator RL) reads as a resistor, and a test pad whose
        // comment is "C1" as a capacitor; their comments hold no value.
        {{"RL", "REL-DIL05-1C90-51D"}, {1, "", "", "", ""}},
        {{"XP", "C1"}, {0, "", "", "", ""}},
    };
    return kReadings;
}

TEST(PlacementCommentTest, CommentsOfARealPlacementFile) {
    const std::filesystem::path file = std::filesystem::path(PELLORA_TESTDATA_DIR) /
                                       "gerbv/example/protel-pnp/Pick_Place_for_SE_SG_IF_V2.csv";
    if (!std::filesystem::exists(file)) GTEST_SKIP() << "no test data at " << file;
    const std::vector<PlacedPart> parts = ReadPlacementFile(file);
    ASSERT_GT(parts.size(), 250u);
    std::map<ComponentKind, int> kinds;
    for (const PlacedPart& part : parts) {
        const std::string where = part.designator + " '" + part.comment + "'";
        const ComponentKind kind = GetComponentKind(part.comment + " " + part.footprint + " " + part.designator);
        ++kinds[kind];
        const auto expected = ExpectedReadings().find({LettersOf(part.designator), part.comment});
        if (expected == ExpectedReadings().end()) {
            EXPECT_EQ(kind, kComponentNone) << where;  // no other part of the board is a passive
            continue;
        }
        const Reading& r = expected->second;
        ASSERT_EQ(kind, r.kind) << where;
        std::string value;
        std::string voltage;
        std::string tolerance;
        if (kind == kComponentCapacitor) ParseCapacitance(part.comment, value);
        if (kind == kComponentResistor) ParseResistance(part.comment, true, value);
        if (kind == kComponentInductor) ParseInductance(part.comment, value);
        ParseVoltage(part.comment, voltage);
        ParseTolerance(part.comment, tolerance);
        EXPECT_EQ(value, r.value) << where;
        EXPECT_EQ(voltage, r.voltage) << where;
        EXPECT_EQ(tolerance, r.tolerance) << where;
        EXPECT_EQ(CompareComponentValue(value, r.sameValue, kind), value.empty() ? 0 : 1) << where;
    }
    // Capacitors C and E, the test pads named C1, resistors R and the relay,
    // and the one inductor.
    EXPECT_EQ(kinds[kComponentCapacitor], 37 + 11 + 2) << "capacitors";
    EXPECT_EQ(kinds[kComponentResistor], 80 + 1) << "resistors";
    EXPECT_EQ(kinds[kComponentInductor], 1) << "inductors";
}

TEST(PlacementCommentTest, DifferentValuesOfTheFileCompareUnequal) {
    EXPECT_EQ(CompareComponentValue("100NF", "10NF", kComponentCapacitor), -1);
    EXPECT_EQ(CompareComponentValue("1K2", "12K", kComponentResistor), -1);
    EXPECT_EQ(CompareComponentValue("6R8", "68R", kComponentResistor), -1);
    EXPECT_EQ(CompareComponentValue("1K", "1000R", kComponentResistor), 1);
}

}  // namespace
