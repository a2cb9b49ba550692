/*
 * Builds the common board the drill tests draw on and converts expected texts to the code page the
 * analyzers report in. Tests add their shapes and then call Finish themselves.
 */
#pragma once

#include <string>
#include <vector>

#include "auditcore/testsupport/TestBoard.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrSeg.h"
#include "platform/CodePage936.h"

// An order-audit board: outer copper and masks, the production drill "drl"
// and the outline "gko" around a 100 x 100 profile.
struct GcBoard {
    TestBoard board;
    ZrLayerref* gtl = nullptr;
    ZrLayerref* gbl = nullptr;
    ZrLayerref* gts = nullptr;
    ZrLayerref* gbs = nullptr;
    ZrLayerref* drl = nullptr;
    ZrLayerref* gko = nullptr;
    // Layers switched off leave their pointers null, so a test must not draw on them.
    explicit GcBoard(bool top = true, bool bottom = true, bool masks = true) {
        if (top) gtl = board.AddLayer(L"gtl", LAYER_SIGNAL);
        if (bottom) gbl = board.AddLayer(L"gbl", LAYER_SIGNAL);
        if (masks) {
            gts = board.AddLayer(L"gts", LAYER_SOLDER_MASK);
            gbs = board.AddLayer(L"gbs", LAYER_SOLDER_MASK);
        }
        drl = board.AddDrill(L"drl");
        gko = board.AddLayer(L"gko", LAYER_ROUT);
        const std::vector<AcGePoint2d> c = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
        // The modulo joins the last corner to the first and closes the outline.
        for (std::size_t i = 0; i < c.size(); ++i) board.AddLine(gko, c[i], c[(i + 1) % 4], 0.2);
        board.SetProfile(BoundBox(0, 100, 0, 100));
    }
    ZrSeg* Track(ZrLayerref* layer, AcGePoint2d a, AcGePoint2d b, double w) {
        ZrSeg* s = board.AddLine(layer, a, b, w);
        // A plain line becomes a track only through this mark.
        s->SetWireSeg(true);
        return s;
    }
};

inline std::string Gbk(const std::string& utf8) { return platform::Utf8ToCp936(utf8); }
