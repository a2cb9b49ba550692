#pragma once

#include "auditcore/testsupport/TestBoard.h"
#include "boardkit/model/ZrLayerref.h"

// A two-sided board with both masks, both pastes, both outer copper layers
// and one through drill, profile 0..100 square.
struct MaskBoard {
    TestBoard board;
    ZrLayerref* gtl;
    ZrLayerref* gbl;
    ZrLayerref* gts;
    ZrLayerref* gbs;
    ZrLayerref* gtp;
    ZrLayerref* gbp;
    ZrLayerref* drl;
    explicit MaskBoard(bool withProfile = true) {
        gtl = board.AddLayer(L"gtl", LAYER_SIGNAL);
        gbl = board.AddLayer(L"gbl", LAYER_SIGNAL);
        gts = board.AddLayer(L"gts", LAYER_SOLDER_MASK);
        gbs = board.AddLayer(L"gbs", LAYER_SOLDER_MASK);
        gtp = board.AddLayer(L"gtp", LAYER_SOLDER_PASTE);
        gbp = board.AddLayer(L"gbp", LAYER_SOLDER_PASTE);
        drl = board.AddDrill(L"drl");
        if (withProfile) board.SetProfile(BoundBox(0, 100, 0, 100));
    }
};
