/*
 * Checks the Excellon drill writer by building small boards in memory, writing them to text and
 * comparing the result line by line. Most tests pass the text through ExcellonBody, which cuts off
 * the header, so they state only the tool, hit and rout lines. The header and golden file tests
 * look at the whole text instead, and the last test runs ExportExcellon itself to see its error.
 * Board lengths are in millimetres, whatever unit the file is written in.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "boardkit/camio/ExportExcellon.h"
#include "boardkit/camio/tests/camio_test_util.h"
#include "boardkit/camio/tests/export_test_util.h"
#include "boardkit/model/Attribute.h"
#include "boardkit/model/ZrArc.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrRouting.h"
#include "boardkit/model/ZrSeg.h"

using namespace export_test;

namespace {

// Millimetres, leading zeros kept, 3.3 digits: 1 mm reads "001".
ExportFormat Mm() {
    // Fields not set here keep their defaults. Trailing zeros are dropped: 0.5 mm is 000500 in 3.3
    // digits and reads "0005".
    ExportFormat f;
    f.unit = 1;
    f.integerDigits = 3;
    f.decimalDigits = 3;
    return f;
}

// The lines between the header's "%" and "M30".
std::vector<std::string> ExcellonBody(const std::string& text) {
    std::vector<std::string> lines = Lines(text);
    std::vector<std::string> body;
    bool in = false;
    for (const std::string& l : lines) {
        // The end marker is tested before the push and the start marker after it, so neither gets
        // into the body.
        if (l == "M30") in = false;
        if (in) body.push_back(l);
        if (l == "%") in = true;
    }
    // Empty text compares "" with "M30" and fails here, as back() must not be called on an empty
    // vector.
    EXPECT_EQ(lines.empty() ? "" : lines.back(), "M30");
    return body;
}

ZrSeg* Piece(ZrSymbol* tool, AcGePoint2d a, AcGePoint2d b) {
    ZrSeg* s = ZrSeg::Create();
    s->SetStartPoint(a);
    s->SetEndPoint(b);
    s->SetSymbol(tool);
    return s;
}

}  // namespace

TEST(ExcellonWriter, HeaderDeclaresFormatUnitAndToolsFromOne) {
    struct Case {
        int unit, zeroMode;
        const char* unitLine;
        const char* tool;  // the 1 mm tool
    } cases[] = {
        {0, 1, "INCH, LZ", "T1F00S00C0.03937"},
        {1, 2, "METRIC, TZ", "T1F00S00C1.00000"},
        {1, 0, "METRIC", "T1F00S00C1.00000"},
    };
    for (const Case& c : cases) {
        Board board;
        // The tool passed 3 becomes T1 and the circle passed 0 becomes T2, so tool numbers do not
        // follow that argument. Both are declared although nothing is drilled.
        board.Tool(3, 1.0);
        board.Circle(0, 0.5);
        ExportFormat f;
        f.unit = c.unit;
        f.zeroMode = c.zeroMode;
        const std::vector<std::string> lines = Lines(WriteExcellon(board.layer(), f));
        const std::string second = c.unit == 0 ? "T2F00S00C0.01969" : "T2F00S00C0.50000";
        EXPECT_EQ(lines, (std::vector<std::string>{"M48", ";FILE_FORMAT=2:6", c.unitLine, c.tool, second, "%", "M30"}));
    }
}

// A coordinate equal to the last one is left out, but a hit on the very same place writes both,
// since an empty line would drill nothing. A tool change also brings both back, even where the
// place stays the same.
TEST(ExcellonWriter, HitsAreModalButNeverLost) {
    Board board;
    ZrSymbol* a = board.Tool(0, 0.8);
    ZrSymbol* b = board.Tool(7, 1.2);
    board.Flash(a, AcGePoint2d(1, 2));
    board.Flash(a, AcGePoint2d(3, 2));  // same Y
    board.Flash(a, AcGePoint2d(3, 2));  // same place
    board.Flash(a, AcGePoint2d(3, 4));  // same X
    board.Flash(b, AcGePoint2d(3, 4));  // same place, other tool
    ExportStatus status;
    EXPECT_EQ(ExcellonBody(WriteExcellon(board.layer(), Mm(), true, &status)),
              (std::vector<std::string>{"T1", "X001Y002", "X003", "X003Y002", "Y004", "T2", "X003Y004"}));
    EXPECT_EQ(status.written, 5);
}

TEST(ExcellonWriter, SlotsCarryBothEndsWhateverTheirAttributes) {
    Board board;
    ZrSymbol* a = board.Tool(1, 0.8);
    board.Flash(a, AcGePoint2d(1, 1));
    // Starts on the hit just made, yet X and Y are written for both ends: a slot line never leans
    // on the modal position.
    board.Seg(a, AcGePoint2d(1, 1), AcGePoint2d(1, 3));
    ZrSeg* marked = board.Seg(a, AcGePoint2d(1, 3), AcGePoint2d(2, 3));
    // This attribute holds no rout key, so the piece must stay a G85 slot and not turn into a
    // routed path.
    marked->SetObjectAttribute(Attribute::Create());
    marked->GetObjectAttribute()->SetValue("audit_mark", ZrVariant::FromInt(1));
    EXPECT_EQ(ExcellonBody(WriteExcellon(board.layer(), Mm())),
              (std::vector<std::string>{"T1", "X001Y001", "X001Y001G85X001Y003", "X001Y003G85X002Y003"}));
}

TEST(ExcellonWriter, RoutPathsAndCompensation) {
    for (bool g40 : {true, false}) {
        Board board;
        ZrSymbol* cutter = board.Tool(2, 2.0);
        ZrRouting* rout = ZrRouting::Create();
        rout->SetSymbol(cutter);
        rout->AppendEntity(Piece(cutter, AcGePoint2d(0, 0), AcGePoint2d(2, 0)));
        ZrArc* turn = ZrArc::Create();
        turn->SetStartPoint(AcGePoint2d(2, 0));
        turn->SetEndPoint(AcGePoint2d(2, 2));
        turn->SetCenterPoint(AcGePoint2d(2, 1));
        turn->SetCCW(true);
        turn->SetSymbol(cutter);
        rout->AppendEntity(turn);
        rout->AppendEntity(Piece(cutter, AcGePoint2d(2, 2), AcGePoint2d(0, 2)));
        board.layer()->AppendEntity(rout);
        // The flag changes just the compensation line, G40 or G41; the path itself stays the same.
        EXPECT_EQ(ExcellonBody(WriteExcellon(board.layer(), Mm(), g40)),
                  (std::vector<std::string>{"T1", g40 ? "G40" : "G41", "G00X000Y000", "M15", "G01X002",
                                            "G03X002Y002I000J001", "G01X000", "M16"}));
    }
}

TEST(ExcellonWriter, KeyedPiecesFollowTheirToolInKeyOrder) {
    Board board;
    ZrSymbol* a = board.Tool(0, 1.0);
    ZrSymbol* b = board.Tool(1, 2.0);
    // Keys 7, 3, 7 are added in that order. The plain hit of the tool comes first, then path 3,
    // then path 7, and only then the next tool.
    Board::RoutKey(board.Seg(a, AcGePoint2d(0, 0), AcGePoint2d(1, 0)), 7);
    board.Flash(a, AcGePoint2d(5, 5));
    Board::RoutKey(board.Seg(a, AcGePoint2d(10, 0), AcGePoint2d(11, 0)), 3);
    // Begins where the first piece of key 7 ends, so both share one M15 and M16 with no move
    // between them.
    ZrSeg* more = board.Seg(a, AcGePoint2d(1, 0), AcGePoint2d(2, 0));
    Board::RoutKey(more, 7);
    // Another attribute beside the key keeps the piece in its path.
    more->GetObjectAttribute()->SetValue("audit_mark", ZrVariant::FromInt(2));
    board.Flash(b, AcGePoint2d(6, 6));
    EXPECT_EQ(ExcellonBody(WriteExcellon(board.layer(), Mm())),
              (std::vector<std::string>{"T1", "X005Y005", "G40", "G00X010Y000", "M15", "G01X011", "M16", "G40",
                                        "G00X000Y000", "M15", "G01X001", "G01X002", "M16", "T2", "X006Y006"}));
}

TEST(ExcellonWriter, LoneArcsAreRoutedAndDecimalFormsFollowTheFormat) {
    struct Case {
        ExportFormat format;
        std::vector<std::string> body;
    };
    ExportFormat plain = Mm();
    plain.zeroMode = 0;
    ExportFormat decimal = Mm();
    decimal.decimal = true;
    const Case cases[] = {
        {Mm(), {"T1", "G40", "G00X000Y000", "M15", "G02X001Y000I0005J000", "M16"}},
        {plain, {"T1", "G40", "G00X000Y000", "M15", "G02X1000Y000I0.50000J0.00000", "M16"}},
        {decimal, {"T1", "G40", "G00X0.00000Y0.00000", "M15", "G02X1.00000Y0.00000I0005J000", "M16"}},
    };
    for (const Case& c : cases) {
        Board board;
        ZrSymbol* a = board.Tool(0, 0.3);
        board.Arc(a, AcGePoint2d(0, 0), AcGePoint2d(1, 0), AcGePoint2d(0.5, 0), false);
        EXPECT_EQ(ExcellonBody(WriteExcellon(board.layer(), c.format)), c.body);
    }
}

TEST(ExcellonWriter, FeaturesWithoutDrillFormAreCounted) {
    Board board;
    ZrSymbol* a = board.Tool(0, 0.3);
    board.Surface(AcGePoint2d(0, 0), 1, 1, {});
    board.Flash(a, AcGePoint2d(1, 1));
    // A flash without a symbol has no tool to drill with, so it is skipped like the surface.
    board.Flash(nullptr, AcGePoint2d(2, 2));
    ExportStatus status;
    EXPECT_EQ(ExcellonBody(WriteExcellon(board.layer(), Mm(), true, &status)), (std::vector<std::string>{"T1", "X001Y001"}));
    EXPECT_EQ(status.written, 1);
    EXPECT_EQ(status.skipped, 2);
}

TEST(ExcellonWriter, GoldenFile) {
    Board board;
    ZrSymbol* small = board.Tool(0, 0.3);
    ZrSymbol* big = board.Tool(5, 1.0);
    ZrSymbol* cutter = board.Tool(9, 2.4);
    board.Flash(small, AcGePoint2d(2.54, 2.54));
    board.Flash(small, AcGePoint2d(5.08, 2.54));
    board.Flash(big, AcGePoint2d(-10, 12.7));
    board.Seg(big, AcGePoint2d(0, 0), AcGePoint2d(0, 5));
    // The three pieces with key 2 meet end to end and form one path round the right side. The
    // cutter's plain hit is added after them, which puts the order of hits and paths into the
    // golden file too.
    Board::RoutKey(board.Seg(cutter, AcGePoint2d(0, 0), AcGePoint2d(50, 0)), 2);
    Board::RoutKey(board.Arc(cutter, AcGePoint2d(50, 0), AcGePoint2d(50, 10), AcGePoint2d(50, 5), true), 2);
    Board::RoutKey(board.Seg(cutter, AcGePoint2d(50, 10), AcGePoint2d(0, 10)), 2);
    board.Flash(cutter, AcGePoint2d(25, 5));
    const std::string text = WriteExcellon(board.layer(), ExportFormat());
    EXPECT_TRUE(camio_test::MatchesGolden("export_drill.drl", text));
}

TEST(ExcellonWriter, MissingFolderIsReported) {
    Board board;
    board.Flash(board.Tool(0, 1), AcGePoint2d(0, 0));
    // Two folder levels are missing here, so the file cannot be opened.
    const std::string path = TempPath("absent") + "/deeper/x.drl";
    ExportExcellon writer;
    writer.SetParam(board.layer(), ExportFormat(), path.c_str());
    EXPECT_EQ(writer.ExportFile().error, EXPORT_OPEN_FAILED);
}
