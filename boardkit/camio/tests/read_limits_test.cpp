// Bounds on what one file may make: a file just under a bound reads whole,
// one just over it stops at the line that passes it, with an error that
// names the file and line, and keeps what came before.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "boardkit/camio/ExcellonParse.h"
#include "boardkit/camio/ParseAperture.h"
#include "boardkit/camio/ReadLimits.h"
#include "boardkit/camio/RS274XParse.h"
#include "boardkit/camio/tests/camio_test_util.h"
#include "boardkit/model/ZrFlash.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStringUtil.h"
#include "boardkit/model/ZrSymbol.h"

namespace {

// Small bounds for the test, the defaults again afterwards.
class ReadLimitsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ReadLimits small;
        small.maxFeatures = 40;
        small.maxRepeatCopies = 12;
        SetReadLimits(small);
    }
    void TearDown() override { SetReadLimits(ReadLimits()); }
};

struct Read {
    std::size_t features = 0;
    std::string error;
    std::vector<AcGePoint2d> pads;  // the flashes' positions, in order
};

Read ReadAs(FileType type, const std::string& text, const wchar_t* path) {
    ZrLayerref* layer = ZrLayerref::Create();
    FileFormat* format = camio_test::MakeFormat(text, type);
    format->SetFilePath(path);
    layer->SetFileFormat(format);
    if (type == FILE_EXCELLON) {
        format->SetDecimal(true);
        format->SetUnitType(ZR_UNIT_MM);
        ExcellonParse(format, layer).ImportExcellon();
    } else {
        RS274XParse(format, layer).ImprotRs274x();
    }
    Read out{layer->GetAllEntity().size(), format->GetReadError(), {}};
    for (ZrEntity* e : layer->GetAllEntity())
        if (e->GetEntityType() == ENTITY_FLASH) out.pads.push_back(static_cast<ZrFlash*>(e)->GetPosition());
    layer->Release();
    return out;
}

std::string Flashes(int n) {
    std::string s;
    for (int k = 0; k < n; ++k) s += "X" + std::to_string(k * 1000) + "Y0D03*\n";
    return s;
}

// n square regions, seven lines each.
std::string Squares(int n) {
    std::string s;
    for (int k = 0; k < n; ++k) {
        const std::string x0 = std::to_string(k * 2000), x1 = std::to_string(k * 2000 + 1000);
        s += "G36*\nX" + x0 + "Y0D02*\nX" + x1 + "Y0D01*\nX" + x1 + "Y1000D01*\nX" + x0 + "Y1000D01*\nX" + x0 +
             "Y0D01*\nG37*\n";
    }
    return s;
}

std::string Holes(int n) {
    std::string s;
    for (int k = 0; k < n; ++k) s += "X" + std::to_string(k) + ".0Y0.0\n";
    return s;
}

const std::string kGerberHead = "%FSLAX24Y24*%\n%MOMM*%\n%ADD10C,0.5*%\nD10*\n";
const std::string kDrillHead = "M48\nMETRIC\nT1C0.8\n%\nT1\n";

}  // namespace

TEST_F(ReadLimitsTest, FilesJustUnderABoundReadWholeAndJustOverStopAtTheLine) {
    struct Case {
        const char* what;
        FileType type;
        std::string text;
        std::size_t features;  // read before the stop, or all of them
        int errorLine;         // 0: read whole
    };
    const int head = 4;  // lines of kGerberHead; kDrillHead has 5
    const Case cases[] = {
        {"flashes at the bound", FILE_RS274X, kGerberHead + Flashes(40), 40, 0},
        {"one flash over", FILE_RS274X, kGerberHead + Flashes(41), 40, head + 41},
        {"grid at the copy bound", FILE_RS274X, kGerberHead + "%SRX3Y4I1J1*%\n" + Flashes(3), 36, 0},
        {"grid over the copy bound", FILE_RS274X, kGerberHead + Flashes(2) + "%SRX13Y1I1J1*%\n" + Flashes(1), 2,
         head + 3},
        // Each flash is stepped 12 times: the fourth passes 40 features, and
        // the four of its copies that fit are loaded.
        {"stepped copies over the file bound", FILE_RS274X, kGerberHead + "%SRX3Y4I1J1*%\n" + Flashes(4), 40,
         head + 5},
        // A region counts once per vertex; a square's loop holds five, its
        // closing point included, so eight squares are the bound.
        {"regions at the bound", FILE_RS274X, kGerberHead + "G01*\n" + Squares(8), 8, 0},
        {"one region over", FILE_RS274X, kGerberHead + "G01*\n" + Squares(9), 8, head + 1 + 63},
        {"a stepped region over the file bound", FILE_RS274X, kGerberHead + "G01*\n%SRX3Y4I1J1*%\n" + Squares(1), 8,
         head + 2 + 7},
        {"holes at the bound", FILE_EXCELLON, kDrillHead + Holes(40), 40, 0},
        {"one hole over", FILE_EXCELLON, kDrillHead + Holes(41), 40, 5 + 41},
        {"repeat at the copy bound", FILE_EXCELLON, kDrillHead + "X0.0Y0.0\nR12X1.0\n", 13, 0},
        {"repeat over the copy bound", FILE_EXCELLON, kDrillHead + "X0.0Y0.0\nR13X1.0\nX5.0Y5.0\n", 1, 7},
        {"repeats over the file bound", FILE_EXCELLON, kDrillHead + "X0.0Y0.0\nR12X1.0\nR12X1.0\nR12X1.0\nR12X1.0\n",
         40, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool drill = c.type == FILE_EXCELLON;
        const Read r = ReadAs(c.type, c.text, drill ? L"/job/board.drl" : L"/job/top.gbr");
        EXPECT_EQ(r.features, c.features);
        if (c.errorLine == 0) {
            EXPECT_EQ(r.error, "");
        } else {
            const std::string where = std::string(drill ? "board.drl" : "top.gbr") + ", line " +
                                      std::to_string(c.errorLine) + ": ";
            EXPECT_EQ(r.error.rfind(where, 0), 0u) << r.error;
        }
    }
}

// The memory bound: with counts far from their bounds, the bytes that the
// features take stop the file, and the error says so and names the file.
TEST_F(ReadLimitsTest, FeatureMemoryBoundsAFile) {
    ReadLimits limits;
    limits.maxFeatureBytes = 40 * kFeatureBytes;
    SetReadLimits(limits);
    std::string outline = "G36*\nX0Y0D02*\n";
    for (int k = 1; k < 100; ++k) outline += "X" + std::to_string(k * 1000) + "Y" + std::to_string(k % 2 * 1000) + "D01*\n";
    outline += "X0Y0D01*\nG37*\n";
    struct Case {
        const char* what;
        std::string text;
        std::size_t features;
        bool stopped;
    } cases[] = {
        {"flashes at the bound", kGerberHead + Flashes(40), 40, false},
        {"one flash over", kGerberHead + Flashes(41), 40, true},
        {"copies of a flash over", kGerberHead + Flashes(1) + "%SRX8Y5I1J1*%\n" + Flashes(1), 40, true},
        // 100 vertices cost more than 40 flashes, though they count 100 of 20 million.
        {"one long outline over", kGerberHead + "G01*\n" + outline, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Read r = ReadAs(FILE_RS274X, c.text, L"/job/top.gbr");
        EXPECT_EQ(r.features, c.features);
        if (!c.stopped) {
            EXPECT_EQ(r.error, "");
            continue;
        }
        EXPECT_EQ(r.error.rfind("top.gbr, line ", 0), 0u) << r.error;
        EXPECT_NE(r.error.find("features of more than " + std::to_string(40 * kFeatureBytes) + " bytes"),
                  std::string::npos)
            << r.error;
    }
}

// A step-and-repeat block or an Excellon repeat whose copies pass a bound
// loads the copies that fit, in the order of its grid (column by column),
// and the error names the file and says how many of them were loaded.
TEST_F(ReadLimitsTest, CopiesOverABoundLoadWhatFitsAndSayTheyWereCut) {
    ReadLimits limits;
    limits.maxFeatures = 40;
    SetReadLimits(limits);
    struct Case {
        const char* what;
        FileType type;
        std::string text;
        std::vector<AcGePoint2d> pads;
        std::string error;
    };
    // A 10 x 7 grid stepped 2 mm by 3 mm: five whole columns and five of the sixth.
    std::vector<AcGePoint2d> grid;
    for (int c = 0; c < 10; ++c)
        for (int r = 0; r < 7; ++r)
            if (grid.size() < 40) grid.emplace_back(2.0 * c, 3.0 * r);
    std::vector<AcGePoint2d> row;
    for (int k = 0; k < 40; ++k) row.emplace_back(1.0 * k, 0.0);
    const Case cases[] = {
        {"gerber grid", FILE_RS274X, kGerberHead + "%SRX10Y7I2J3*%\nX0Y0D03*\n%SR*%\nX5000Y5000D03*\n", grid,
         "top.gbr, line 6: more than 40 features: 40 of the 70 copies of a step-and-repeat block are loaded; "
         "the rest of the file is not read"},
        {"excellon repeat", FILE_EXCELLON, kDrillHead + "X0.0Y0.0\nR45X1.0\nX50.0Y0.0\n", row,
         "board.drl, line 7: more than 40 features: 39 of the 45 holes of a repeat are loaded; "
         "the rest of the file is not read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Read r = ReadAs(c.type, c.text, c.type == FILE_EXCELLON ? L"/job/board.drl" : L"/job/top.gbr");
        EXPECT_EQ(r.error, c.error);
        ASSERT_EQ(r.pads.size(), c.pads.size());
        for (std::size_t k = 0; k < c.pads.size(); ++k) {
            EXPECT_NEAR(r.pads[k].x, c.pads[k].x, 1e-9) << k;
            EXPECT_NEAR(r.pads[k].y, c.pads[k].y, 1e-9) << k;
        }
    }
}

TEST_F(ReadLimitsTest, LineNumbersCountCrLfOnce) {
    std::string text = kDrillHead + Holes(41);
    std::string crlf;
    for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    EXPECT_EQ(ReadAs(FILE_EXCELLON, crlf, L"/job/board.drl").error.rfind("board.drl, line 46: ", 0), 0u);
    std::string gerber = kGerberHead + Flashes(41);
    std::string gcrlf;
    for (char c : gerber) gcrlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    EXPECT_EQ(ReadAs(FILE_RS274X, gcrlf, L"/job/top.gbr").error.rfind("top.gbr, line 45: ", 0), 0u);
}

TEST(ReadLimits, DefaultsAndBudget) {
    const ReadLimits defaults;
    EXPECT_EQ(defaults.maxFeatures, 20000000);
    EXPECT_EQ(defaults.maxRepeatCopies, 1000000);
    EXPECT_EQ(defaults.maxFeatureBytes, 1LL << 27);
    FeatureBudget budget;
    EXPECT_EQ(budget.Limit(), GetReadLimits().maxFeatures);
    EXPECT_TRUE(budget.Take(budget.Limit() - 1, 0));
    EXPECT_FALSE(budget.Take(2, 0));
    EXPECT_FALSE(budget.Take(-1, 0));
    EXPECT_TRUE(budget.Take(1, 0));
    EXPECT_FALSE(budget.Take(1, 0));
    EXPECT_EQ(budget.Exceeded(), "more than " + std::to_string(budget.Limit()) + " features");
    FeatureBudget bytes;
    EXPECT_TRUE(bytes.Take(1, bytes.ByteLimit() - 10));
    EXPECT_FALSE(bytes.Take(0, 11));
    EXPECT_EQ(bytes.Exceeded(), "features of more than " + std::to_string(bytes.ByteLimit()) + " bytes");
    EXPECT_TRUE(bytes.Take(0, 10));
}

TEST(GerberReaderSymbols, MirroredMacroFlashesUseSymbolsOfTheirLayer) {
    // Under a mirroring image transform a macro flash needs a mirrored
    // symbol; the layer that holds the flash must own it.
    camio_test::GerberLayer g;
    camio_test::ReadGerber("%FSLAX26Y26*%\n%MOMM*%\n%AMBOX*21,1,2,1,0,0,0*%\n%ADD10BOX*%\n%MIA1*%\nD10*\n"
                           "X0Y0D03*\nX5000000Y0D03*\nM02*\n",
                           g);
    const std::vector<ZrSymbol*> symbols = g.layer->GetAllSymbol();
    const std::vector<ZrEntity*> flashes = g.layer->GetAllEntity();
    ASSERT_EQ(flashes.size(), 2u);
    for (ZrEntity* e : flashes) {
        ZrSymbol* used = e->GetSymbol();
        ASSERT_NE(used, nullptr);
        EXPECT_NE(std::find(symbols.begin(), symbols.end(), used), symbols.end())
            << ZrWStringToString(used->GetName());
    }
}

TEST(GerberReaderSymbols, MacroAperturesOfTheSameNumbersShareOneDrawing) {
    const std::string macro = "%FSLAX26Y26*%\n%MOMM*%\n%AMDOTS*1,1,$1,0,0*1,1,$1,2,0*%\n";
    camio_test::GerberLayer g;
    camio_test::ReadGerber(macro + "%ADD10DOTS,1*%\n%ADD11DOTS,1*%\n%ADD12DOTS,0.5*%\n"
                                   "%AMDOTS*1,1,$1,0,0*%\n%ADD13DOTS,1*%\nM02*\n",
                           g);
    ZrSymbol* d10 = g.layer->GetSymbol(10);
    ZrSymbol* d11 = g.layer->GetSymbol(11);
    ZrSymbol* d12 = g.layer->GetSymbol(12);
    ZrSymbol* d13 = g.layer->GetSymbol(13);
    ASSERT_TRUE(d10 && d11 && d12 && d13);
    EXPECT_NE(d10, d11);
    EXPECT_EQ(d11->GetSymbolIndex(), 11);
    EXPECT_EQ(ZrWStringToString(d11->GetName()), ZrWStringToString(d10->GetName()));
    EXPECT_EQ(d11->GetMacroBody(), d10->GetMacroBody());
    EXPECT_EQ(d11->GetParameterList(), d10->GetParameterList());
    const auto width = [](ZrSymbol* s) { return s->GetBoundBox().maxx - s->GetBoundBox().minx; };
    EXPECT_NEAR(width(d11), width(d10), 1e-9);
    EXPECT_NEAR(width(d10), 3.0, 1e-4);
    EXPECT_NEAR(width(d12), 2.5, 1e-4);
    // A macro defined again draws from its new body.
    EXPECT_NEAR(width(d13), 1.0, 1e-4);
}

TEST(GerberReaderSymbols, OversizedMacrosDrawNothing) {
    auto macroOf = [](std::size_t circles) {
        std::string body;
        for (std::size_t k = 0; k < circles; ++k) body += "1,1,1," + std::to_string(k % 7) + ",0*";
        return "%FSLAX26Y26*%\n%MOMM*%\n%AMMANY*" + body + "%\n%ADD10MANY*%\nD10*\nX0Y0D03*\nM02*\n";
    };
    camio_test::GerberLayer atBound, overBound;
    camio_test::ReadGerber(macroOf(ParseCustomAperture::kMaxShapes), atBound);
    camio_test::ReadGerber(macroOf(ParseCustomAperture::kMaxShapes + 1), overBound);
    // Seven unit discs in a row, each touching the next.
    EXPECT_NEAR(camio_test::UnionArea(atBound.layer), 7 * 3.14159265 * 0.25, 0.05);
    EXPECT_NEAR(camio_test::UnionArea(overBound.layer), 0.0, 1e-9);
}
