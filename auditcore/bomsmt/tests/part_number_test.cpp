/*
 * Checks six part-number decoders, reached through a common base, with literal numbers and the
 * fields each must give. A table drives them one by one: Parse runs first and says whether the
 * number is recognised, and the getters are then read from the same object. Further tests reuse
 * one object for several numbers, feed in malformed text, call the code lookups directly, and try
 * the decoders in a fixed order until one accepts. No test data on disk is needed.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "auditcore/bomsmt/PartNumber.h"
#include "auditcore/bomsmt/BomText.h"

namespace {

enum class Decoder { Catalog, ChipMultilayer, E24, ERJ, RK73, SFR };

// Returns a fresh decoder on each call, so no fields carry over from an earlier row or text. A new
// enumerator needs its own case here: without one, control falls through to the null return.
std::unique_ptr<PartNumberBase> MakeDecoder(Decoder which) {
    switch (which) {
        case Decoder::Catalog: return std::make_unique<CatalogPartNumber>();
        case Decoder::ChipMultilayer: return std::make_unique<ChipMultilayerPartNumber>();
        case Decoder::E24: return std::make_unique<E24PartNumber>();
        case Decoder::ERJ: return std::make_unique<ERJPartNumber>();
        case Decoder::RK73: return std::make_unique<RK73PartNumber>();
        case Decoder::SFR: return std::make_unique<SFRPartNumber>();
    }
    // Reached only when no case matches. The table test asserts against null, but the other
    // callers dereference the result unchecked.
    return nullptr;
}

// For a recognised number, an empty string demands that the field be empty. For an unrecognised
// one the four strings are mere fillers, since the test never compares them.
struct DecodeCase {
    Decoder decoder;
    const char* number;
    bool recognised;
    const char* caseSize;
    const char* value;
    const char* voltage;
    const char* tolerance;
};

// Worked example: "cga3e2x7r1h104k080aa" has size code 3 for 0603, 1h for 50v, 104 for 10 x 10^4 =
// 100000pf and k for 10%. Upper-case twins must decode to the same lower-case text. A recognised
// number may still leave fields empty, when a code is not listed or the number ends early.
const DecodeCase kDecodeCases[] = {
    {Decoder::Catalog, "cga3e2x7r1h104k080aa", true, "0603", "100000pf", "50v", "10%"},
    {Decoder::Catalog, "CGA3E2X7R1H104K080AA", true, "0603", "100000pf", "50v", "10%"},
    {Decoder::Catalog, "cga7x2x7r0j4r7c080aa", true, "", "4.7pf", "6.3v", "0.25pf"},  // size 7 not listed
    {Decoder::Catalog, "cga3e2x7r1h104k080a", false, "", "", "", ""},                  // 19 characters
    {Decoder::Catalog, "cgb3e2x7r1h104k080aa", false, "", "", "", ""},
    {Decoder::ChipMultilayer, "grm188r71h104ka93d", true, "0603", "100000pf", "", ""},
    {Decoder::ChipMultilayer, "GRM188R71H104KA93D", true, "0603", "100000pf", "", ""},
    {Decoder::ChipMultilayer, "gjm1555c1h1r0bb01d", true, "0402", "1pf", "", ""},
    {Decoder::ChipMultilayer, "ll0188r71h104ka93d", false, "", "", "", ""},  // "ll" takes a, l, m, r
    {Decoder::ChipMultilayer, "gr5188r71h104ka93d", false, "", "", "", ""},
    {Decoder::ChipMultilayer, "grm188r71h104ka93", false, "", "", "", ""},  // 17 characters
    {Decoder::E24, "era3aeb103v", true, "0603", "10000r", "", "0.1%"},
    {Decoder::E24, "ERA3AEB103V", true, "0603", "10000r", "", "0.1%"},
    {Decoder::E24, "era9aex4r7v", true, "", "4.7r", "", ""},
    {Decoder::E24, "erj3aeb103v", false, "", "", "", ""},
    {Decoder::ERJ, "erj-3geyj103v", true, "0603", "10000r", "", "5%"},
    {Decoder::ERJ, "ERJ-3GEYJ103V", true, "0603", "10000r", "", "5%"},
    {Decoder::ERJ, "erj-2rkf1002x", true, "0402", "10000r", "", "1%"},
    {Decoder::ERJ, "erj12zyj103u", true, "2010", "10000r", "", "5%"},
    {Decoder::ERJ, "erj12yj103u", true, "1812", "10000r", "", "5%"},
    {Decoder::ERJ, "erj-3gexq103v", true, "0603", "10000r", "", ""},  // tolerance letter q is not listed
    {Decoder::ERJ, "erj-9ggyj103v", false, "", "", "", ""},            // size 9g is not listed
    {Decoder::ERJ, "erj3gef103", false, "", "", "", ""},              // 10 characters
    {Decoder::ERJ, "erj-3ge-----", false, "", "", "", ""},            // too short without the hyphens
    {Decoder::RK73, "rk73h1jttd1002f", true, "0603", "10000r", "", "1%"},
    {Decoder::RK73, "RK73H1JTTD1002F", true, "0603", "10000r", "", "1%"},
    {Decoder::RK73, "rk73z1jttd", true, "0603", "", "", ""},
    {Decoder::RK73, "rk73h1jttdd1002f", true, "0603", "10000r", "", "1%"},  // "tdd" skipped as three
    {Decoder::RK73, "rk73hw3a2rttp4r7j", true, "2512", "4.7r", "", "5%"},
    {Decoder::RK73, "rk73h1jltd1002f", true, "0603", "", "", ""},  // no terminal mark
    {Decoder::RK73, "rk73h1jtxx1002f", true, "0603", "", "", ""},  // no packaging code
    {Decoder::RK73, "rk73h9xttd1002f", false, "", "", "", ""},
    {Decoder::RK73, "rk73h1jtt", false, "", "", "", ""},              // 9 characters
    {Decoder::RK73, "rk73h1jttd1002f12345", false, "", "", "", ""},   // 20 characters
    {Decoder::SFR, "sfr01mzpj103", true, "0402", "10000r", "", "5%"},
    {Decoder::SFR, "SFR01MZPJ103", true, "0402", "10000r", "", "5%"},
    {Decoder::SFR, "sfr03mzpf1002", true, "0603", "10000r", "", "1%"},
    {Decoder::SFR, "sfr07mzpf100", true, "", "10r", "", "1%"},  // only three of the four characters
    {Decoder::SFR, "sfr01mzpg103", false, "", "", "", ""},
    {Decoder::SFR, "sfr01mzpj10", false, "", "", "", ""},  // 11 characters
};

TEST(PartNumberTest, DecodersReadTheirSchemes) {
    for (const DecodeCase& c : kDecodeCases) {
        const auto decoder = MakeDecoder(c.decoder);
        ASSERT_NE(decoder, nullptr);
        // The number is streamed into each message because the rows share one loop; a failed
        // EXPECT lets the remaining rows run.
        EXPECT_EQ(decoder->Parse(c.number), c.recognised) << c.number;
        if (!c.recognised) continue;
        EXPECT_EQ(decoder->GetCaseSize(), c.caseSize) << c.number;
        EXPECT_EQ(decoder->GetValue(), c.value) << c.number;
        EXPECT_EQ(decoder->GetVoltage(), c.voltage) << c.number;
        EXPECT_EQ(decoder->GetTolerance(), c.tolerance) << c.number;
    }
}

TEST(PartNumberTest, EveryParseStartsFromEmptyFields) {
    // One decoder object serves a whole sheet: a field the next number does
    // not yield must not keep the previous number's text.
    ERJPartNumber erj;
    ASSERT_TRUE(erj.Parse("erj-3geyj103v"));
    ASSERT_EQ(erj.GetTolerance(), "5%");
    // Still recognised although q names no tolerance, so an old "5%" could survive here unless
    // Parse clears it. The value is present again because 103 does decode.
    ASSERT_TRUE(erj.Parse("erj-3gexq103v"));
    EXPECT_EQ(erj.GetTolerance(), "");
    EXPECT_EQ(erj.GetValue(), "10000r");

    RK73PartNumber rk73;
    ASSERT_TRUE(rk73.Parse("rk73h1jttd1002f"));
    // This number stops after its packaging code, so Parse succeeds without reaching a value or
    // tolerance.
    ASSERT_TRUE(rk73.Parse("rk73z1jttd"));
    EXPECT_EQ(rk73.GetValue(), "");
    EXPECT_EQ(rk73.GetTolerance(), "");

    CatalogPartNumber catalog;
    ASSERT_TRUE(catalog.Parse("cga3e2x7r1h104k080aa"));
    // Same length and prefix as the number before, but xx and x are in neither the voltage nor the
    // tolerance table.
    ASSERT_TRUE(catalog.Parse("cga3e2x7rxx104x080aa"));
    EXPECT_EQ(catalog.GetVoltage(), "");
    EXPECT_EQ(catalog.GetTolerance(), "");
}

TEST(PartNumberTest, AnyTextIsSafeForEveryDecoder) {
    // The lengths are chosen to get past length checks: 20 bytes of 0xff fit the catalog length
    // and 18 letters g the multilayer one. The hyphen runs look long enough but shrink once
    // hyphens are dropped, "erj12" plus twenty of them to five characters.
    const std::string texts[] = {"", "e", "erj", "erj-------", "erj------------", "rk73", "rk73z",
                                 "rk73h1j", "rk73hw3a2", "rk73hw3a2rt", "sfr", "sfr01", "cga",
                                 std::string(20, '\xff'), std::string(18, 'g'), "erj12" + std::string(20, '-')};
    for (const Decoder d : {Decoder::Catalog, Decoder::ChipMultilayer, Decoder::E24, Decoder::ERJ, Decoder::RK73,
                            Decoder::SFR}) {
        const auto decoder = MakeDecoder(d);
        // Only the absence of an exception is checked; the result of Parse is ignored, as some of
        // these texts are recognised.
        for (const std::string& t : texts) EXPECT_NO_THROW(decoder->Parse(t)) << t;
    }
    RK73PartNumber rk73;
    EXPECT_TRUE(rk73.Parse("rk73hw3a2rt"));  // ends after the terminal mark
    EXPECT_EQ(rk73.GetCaseSize(), "2512");
    EXPECT_EQ(rk73.GetValue(), "");
}

TEST(PartNumberTest, ValueCodesAndTables) {
    // Three digits mean two figures and a power of ten, four digits three figures and a power:
    // 1002 is 100 x 10^2. An r marks the decimal point, so r47 is 0.47. Results carry five
    // decimals, which the decoders' own values do not show. A code of five digits gives zero,
    // while one of two gives empty text.
    const std::pair<const char*, const char*> codes[] = {
        {"4r7", "4.70000"},   {"r47", "0.47000"},   {"1002", "10000.00000"}, {"104", "100000.00000"},
        {"10002", "0.00000"}, {"47", ""},           {"", ""},                {"1r0", "1.00000"},
        {"10x", "10.00000"},  {"0r00", "0.00000"},  {"479", "47000000000.00000"},
    };
    for (const auto& c : codes) EXPECT_EQ(DecodeValueCode(c.first), c.second) << c.first;

    EXPECT_EQ(GetCatalogCaseSize("9"), "2220");
    EXPECT_EQ(GetCatalogVoltage("1n"), "75v");
    EXPECT_EQ(GetCatalogTolerance("d"), "0.50pf");
    EXPECT_EQ(GetChipMultilayerCaseSize("1u"), "024024");
    EXPECT_EQ(GetE24CaseSize("8a"), "1206");
    EXPECT_EQ(GetE24Tolerance("w"), "0.05%");
    EXPECT_EQ(GetERJCaseSize("xgn"), "01005");
    EXPECT_EQ(GetRK73CaseSize("w3a2"), "2512");
    // Unlike the other lookups here, this one answers with the code itself, not a translation.
    EXPECT_EQ(GetRK73PackagingCode("ted"), "ted");
    EXPECT_EQ(GetRK73Tolerance("g"), "2%");
    EXPECT_EQ(GetSFRCaseSize("10"), "0805");
    // A code matches a row only in full.
    EXPECT_EQ(GetERJCaseSize("3g"), "");
    // The trailing blank counts as part of the code; nothing is trimmed before the lookup.
    EXPECT_EQ(GetERJCaseSize("3ge "), "");
    EXPECT_EQ(GetRK73PackagingCode("t"), "");
    EXPECT_EQ(GetCatalogVoltage(""), "");
}

TEST(PartNumberTest, FirstDecoderThatKnowsTheNumberAnswers) {
    // The order the BOM sheet offers a number to its decoders.
    const Decoder order[] = {Decoder::SFR, Decoder::RK73, Decoder::ERJ, Decoder::E24, Decoder::ChipMultilayer,
                             Decoder::Catalog};
    // Joins size and value with a slash, so one comparison covers both, and "none" cannot be
    // confused with a decoded number.
    const auto firstValue = [&](const std::string& number) {
        for (const Decoder d : order) {
            const auto decoder = MakeDecoder(d);
            if (decoder->Parse(number)) return decoder->GetCaseSize() + "/" + decoder->GetValue();
        }
        return std::string("none");
    };
    EXPECT_EQ(firstValue("GRM188R71H104KA93D"), "0603/100000pf");
    EXPECT_EQ(firstValue("ERJ-3GEYJ103V"), "0603/10000r");
    // Begins with none of the prefixes the decoders accept, so the loop runs through the whole
    // order.
    EXPECT_EQ(firstValue("RC0603FR-0710KL"), "none");
}

}  // namespace
