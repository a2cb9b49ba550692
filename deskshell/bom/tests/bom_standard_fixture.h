#pragma once

// Shared pieces of the BOM standard analysis tests: a scratch folder, BOM
// CSV files and package table files written by the test, and a builder
// board of two-pad parts on the top copper with the IPC-D-356 netlist of
// their points.

#include <gtest/gtest.h>

#include <QString>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "auditcore/bomsmt/SmtPackageInfo.h"
#include "auditcore/testsupport/TestBoard.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/model/ZrSymbolObRound.h"
#include "boardkit/model/ZrSymbolRect.h"
#include "boardkit/model/ZrFlash.h"
#include "deskshell/bom/BomStandardAnalysis.h"

namespace bom_standard_test {

constexpr double kPi = 3.14159265358979323846;

// A folder removed with the object.
class Scratch {
public:
    Scratch() { EXPECT_TRUE(dir_.isValid()); }
    std::string Path(const std::string& name) const { return dir_.path().toStdString() + "/" + name; }
    std::string Write(const std::string& name, const std::string& text) const {
        const std::string path = Path(name);
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

private:
    QTemporaryDir dir_;
};

// A CSV line of cells, each quoted.
inline std::string CsvLine(const std::vector<std::string>& cells) {
    std::string line;
    for (std::size_t i = 0; i < cells.size(); ++i) line += (i ? ",\"" : "\"") + cells[i] + "\"";
    return line + "\r\n";
}

// One package line of the package table file: name, size code alias
// (none), length, length range, width, width range, height 0 with range 0,
// 2 pins, pinspace.
struct PackageLine {
    std::string name;
    double length = 0;
    double lengthrange = 0;
    double width = 0;
    double widthrange = 0;
    double pinspace = 0;
};

inline std::string Number(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%.6f", v);
    return text;
}

// Writes the package table file ("standard" holds the size codes, "sot"
// body styles) and loads the process-wide table from it.
inline void LoadPackageTable(const Scratch& scratch, const std::vector<PackageLine>& standard,
                             const std::vector<PackageLine>& sot = {}) {
    auto lines = [](const std::vector<PackageLine>& packages) {
        std::string text;
        for (const PackageLine& p : packages)
            text += p.name + ",," + Number(p.length) + "," + Number(p.lengthrange) + "," + Number(p.width) + "," +
                    Number(p.widthrange) + ",0,0,2," + Number(p.pinspace) + "\r\n";
        return text;
    };
    const std::string text = "types\r\nstandard;1\r\n" + lines(standard) + "sot;3\r\n" + lines(sot);
    const std::string path = scratch.Write("PackageInfoFormat.txt", text);
    ASSERT_TRUE(SmtPackageInfoParser::GetInstance()->SetFilePath(QString::fromStdString(path).toStdWString()));
}

// How a pad of a part is drawn. Rect and Obround pads of a part at a right
// angle are drawn as CAM output draws them, with an unturned aperture of the
// drawn extents; at other angles the pad is turned. TurnedRect pads are
// always a turned aperture of the part's own extents.
enum class PadKind { Rect, Obround, TurnedRect, Surface, LineWithCircle };

// The builder board: parts on "gtl" and the netlist lines of their points,
// in metric units (micrometres).
class PartBoard {
public:
    PartBoard() {
        board.SetProfile(BoundBox(0, 200, 0, 200));
        gtl = board.AddLayer(L"gtl", LAYER_SIGNAL);
    }

    // A part of two equal pads, padLength along the line through both and
    // padWidth across, gap apart, centred at centre and turned by degrees.
    // The first pad is drawn as firstKind, the second as secondKind.
    void AddPart(const std::string& designator, AcGePoint2d centre, double padLength, double padWidth, double gap,
                 double degrees = 0, PadKind firstKind = PadKind::Rect, PadKind secondKind = PadKind::Rect) {
        const double angle = degrees * kPi / 180.0;
        const double half = (padLength + gap) / 2;
        const AcGePoint2d a(centre.x - half * std::cos(angle), centre.y - half * std::sin(angle));
        const AcGePoint2d b(centre.x + half * std::cos(angle), centre.y + half * std::sin(angle));
        AddPad(a, padLength, padWidth, angle, firstKind);
        AddPad(b, padLength, padWidth, angle, secondKind);
        AddPoint(327, designator, 1, a);
        AddPoint(327, designator, 2, b);
    }

    // A pad turned by angle (radians) at the position.
    void AddPad(AcGePoint2d at, double padLength, double padWidth, double angle, PadKind kind) {
        const double c = std::cos(angle), s = std::sin(angle);
        // Quarter turns of a right-angle part.
        const double quarters = angle / (kPi / 2);
        const bool rightAngle = std::fabs(quarters - std::round(quarters)) < 1e-9;
        const bool upright = rightAngle && (static_cast<long>(std::lround(quarters)) % 2 != 0);
        const double symbolWidth = upright ? padWidth : padLength;
        const double symbolHeight = upright ? padLength : padWidth;
        switch (kind) {
        case PadKind::Rect:
            if (rightAngle)
                board.AddPad(gtl, at, board.Rect(gtl, symbolWidth, symbolHeight));
            else
                Turned(board.AddPad(gtl, at, board.Rect(gtl, padLength, padWidth)), angle);
            break;
        case PadKind::TurnedRect:
            Turned(board.AddPad(gtl, at, board.Rect(gtl, padLength, padWidth)), angle);
            break;
        case PadKind::Obround: {
            ZrSymbolObRound* oval = ZrSymbolObRound::Create();
            oval->SetWidth(rightAngle ? symbolWidth : padLength);
            oval->SetHeight(rightAngle ? symbolHeight : padWidth);
            oval->SetSymbolIndex(gtl->GetMaxSymbolIndex() + 1);
            gtl->AppendSymbol(oval);
            ZrFlash* pad = board.AddPad(gtl, at, oval);
            if (!rightAngle) Turned(pad, angle);
            break;
        }
        case PadKind::Surface: {
            std::vector<AcGePoint2d> corners;
            for (const auto& k : {std::make_pair(-1, -1), std::make_pair(1, -1), std::make_pair(1, 1),
                                  std::make_pair(-1, 1)}) {
                const double u = k.first * padLength / 2, v = k.second * padWidth / 2;
                corners.emplace_back(at.x + u * c - v * s, at.y + u * s + v * c);
            }
            board.AddRegion(gtl, {corners});
            break;
        }
        case PadKind::LineWithCircle: {
            const double run = (padLength - padWidth) / 2;
            board.AddLine(gtl, AcGePoint2d(at.x - run * c, at.y - run * s), AcGePoint2d(at.x + run * c, at.y + run * s),
                          padWidth);
            break;
        }
        }
    }

    // A netlist point: code 327 (surface-mount, top side) or 317
    // (through-hole, no access side).
    void AddPoint(int code, const std::string& designator, int pin, AcGePoint2d at) {
        char line[128];
        const std::string net = "N" + designator + "_" + std::to_string(pin);
        const char* holeAndAccess = code == 317 ? "D0300P   " : "      A01";
        std::snprintf(line, sizeof line, "%03d%-17s%-6s-%-4d %sX%+07dY%+07d", code, net.c_str(), designator.c_str(),
                      pin, holeAndAccess, static_cast<int>(std::lround(at.x * 1000)),
                      static_cast<int>(std::lround(at.y * 1000)));
        netlist_ += std::string(line) + "\r\n";
    }

    // Prepares the board and loads the netlist into the step.
    ZrStep* Load(const Scratch& scratch) {
        board.Finish();
        const std::string header = "P  JOB   BOMTEST\r\nP  UNITS CUST 1\r\n";
        const std::string path = scratch.Write("board.ipc", header + netlist_ + "999\r\n");
        board.step()->setDefaultPathAndAnalysis(path);
        EXPECT_NE(board.step()->GetIPCDataLayerref(), nullptr);
        return board.step();
    }

    TestBoard board;
    ZrLayerref* gtl = nullptr;

private:
    static void Turned(ZrFlash* flash, double angle) {
        if (angle < 0) angle += 2 * kPi;
        flash->SetAngle(angle);
    }

    std::string netlist_;
};

// Reads the BOM rows of designators and footprint (under a title row
// "Comment", "Designator", "Footprint", each row with a value) through the
// analysis, looks the packages up and runs the check on the step.
inline void RunAnalysis(BomStandardAnalysis& analysis, const Scratch& scratch, ZrStep* step,
                        const std::vector<std::vector<std::string>>& rows) {
    std::string csv = CsvLine({"Comment", "Designator", "Footprint"});
    for (const auto& row : rows) csv += CsvLine({"1k", row.at(0), row.at(1)});
    ASSERT_TRUE(analysis.ReadBomParts(QString::fromStdString(scratch.Write("bom.csv", csv))));
    analysis.LoadPackageInfo();
    analysis.step = step;
    analysis.CheckPadStandards();
}

inline QStringList Designators(const QVector<PadStandardResult>& results) {
    QStringList out;
    for (const PadStandardResult& r : results) out << r.designator;
    return out;
}

inline const PadStandardResult* ResultOf(const QVector<PadStandardResult>& results, const QString& designator) {
    for (const PadStandardResult& r : results)
        if (r.designator == designator) return &r;
    return nullptr;
}

}  // namespace bom_standard_test
