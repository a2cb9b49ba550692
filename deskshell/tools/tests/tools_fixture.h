#pragma once

// The hand-made component board of the tool tests (tests/data/devices/
// holds its netlist and the same board as Gerber and Excellon files): R1 and R2 on the top copper, C1 on the bottom copper, the
// ten through-hole pins of J1 and a mounting hole MH1, with paste openings
// over the surface-mount pads. Top tracks join R1-2 to R2-2 (one net) and
// R1-1 to R2-1 (two netlist nets on one copper area: a short); C1's pads
// are not joined (its one netlist net is open).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "auditcore/testsupport/TestBoard.h"
#include "boardkit/model/ZrStep.h"
#include "platform/testsupport/TestTempDir.h"

namespace tools_fixture {

namespace fs = std::filesystem;

inline fs::path DataDir() {
    return fs::path(PELLORA_SOURCE_DIR) / "deskshell/tools/tests/data";
}

inline fs::path Netlist() {
    return DataDir() / "devices" / "devices.ipc";
}

// A folder of its own under the test's temporary folder, removed with it.
struct TempFolder {
    platform::testing::TestTempDir dir{"pellora-tools"};
    fs::path path = dir.path();

    fs::path Write(const std::string& name, const std::string& text) const { return dir.Write(name, text); }
};

struct DevicesBoard {
    TestBoard board;
    ZrLayerref* gtl = board.AddLayer(L"gtl", LAYER_SIGNAL);
    ZrLayerref* gtp = board.AddLayer(L"gtp", LAYER_SOLDER_PASTE);
    ZrLayerref* gbl = board.AddLayer(L"gbl", LAYER_SIGNAL);
    ZrLayerref* gbp = board.AddLayer(L"gbp", LAYER_SOLDER_PASTE);
    ZrLayerref* drl = board.AddDrill(L"drl");

    // With the netlist read into the step unless told otherwise.
    explicit DevicesBoard(bool withNetlist = true) {
        board.SetProfile(BoundBox(0, 20, 0, 20));
        const AcGePoint2d top[] = {{2, 5}, {4, 5}, {2, 8}, {4, 8}};
        for (const AcGePoint2d& p : top) SmdPad(gtl, gtp, p);
        board.AddLine(gtl, {4, 5}, {4, 8}, 0.2);
        board.AddLine(gtl, {2, 5}, {2, 8}, 0.2);
        SmdPad(gbl, gbp, {8, 5});
        SmdPad(gbl, gbp, {10, 5});
        for (int i = 0; i < 10; ++i) Pin({2.0 + i, 14});
        Pin({15, 8});
        board.Finish();
        if (withNetlist) step()->setDefaultPathAndAnalysis(Netlist().string());
    }
    ZrStep* step() const { return board.step(); }

private:
    void SmdPad(ZrLayerref* copper, ZrLayerref* paste, AcGePoint2d at) {
        board.AddPad(copper, at, board.Rect(copper, 0.6, 0.8));
        board.AddPad(paste, at, board.Rect(paste, 0.6, 0.8));
    }
    void Pin(AcGePoint2d at) {
        board.AddRoundPad(gtl, at, 0.6);
        board.AddRoundPad(gbl, at, 0.6);
        board.AddHole(drl, at, 0.3);
    }
};

}  // namespace tools_fixture

#include <QString>
#include <QStringList>
#include <ostream>

// GoogleTest shows Qt texts as text.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList& list, std::ostream* os) {
    *os << '[' << list.join(QStringLiteral("|")).toStdString() << ']';
}
