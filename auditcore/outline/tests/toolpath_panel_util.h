#pragma once

// A panel of rounded-rectangle boards drawn on a rout layer: each outline is
// broken by four 3 mm tab gaps in the middle of its sides, each board holds
// a row of slots, and a frame surrounds the panel.

#include <cmath>
#include <vector>

#include "auditcore/testsupport/TestBoard.h"
#include "boardkit/model/ZrLayerref.h"

// The board's outline as four runs, each from the middle of one side to the
// middle of the next, leaving half a tab gap at each end; corners sampled.
inline void PanelBoardOutline(TestBoard& b, ZrLayerref* layer, double x0, double y0, double w, double h, double r,
                              double tool) {
    const double gap = 3.0;
    const int n = 8;
    const AcGePoint2d centres[4] = {
        {x0 + w - r, y0 + r}, {x0 + w - r, y0 + h - r}, {x0 + r, y0 + h - r}, {x0 + r, y0 + r}};
    const AcGePoint2d mids[4] = {{x0 + w / 2, y0}, {x0 + w, y0 + h / 2}, {x0 + w / 2, y0 + h}, {x0, y0 + h / 2}};
    for (int c = 0; c < 4; ++c) {
        std::vector<AcGePoint2d> pts;
        const AcGePoint2d m0 = mids[c], m1 = mids[(c + 1) % 4];
        // From just past the side's middle to the corner, round it, on to
        // just before the next side's middle.
        const double a0 = -M_PI / 2 + c * M_PI / 2;
        const AcGePoint2d cornerStart(centres[c].x + r * std::cos(a0), centres[c].y + r * std::sin(a0));
        const AcGePoint2d cornerEnd(centres[c].x + r * std::cos(a0 + M_PI / 2),
                                    centres[c].y + r * std::sin(a0 + M_PI / 2));
        const double dx0 = cornerStart.x - m0.x, dy0 = cornerStart.y - m0.y;
        const double l0 = std::hypot(dx0, dy0);
        pts.emplace_back(m0.x + dx0 / l0 * gap / 2, m0.y + dy0 / l0 * gap / 2);
        for (int i = 0; i < n; ++i) {
            const double a = a0 + (M_PI / 2) * i / (n - 1);
            pts.emplace_back(centres[c].x + r * std::cos(a), centres[c].y + r * std::sin(a));
        }
        const double dx1 = m1.x - cornerEnd.x, dy1 = m1.y - cornerEnd.y;
        const double l1 = std::hypot(dx1, dy1);
        pts.emplace_back(m1.x - dx1 / l1 * gap / 2, m1.y - dy1 / l1 * gap / 2);
        for (size_t i = 0; i + 1 < pts.size(); ++i) b.AddLine(layer, pts[i], pts[i + 1], tool);
    }
}

struct RoutPanel {
    TestBoard board;
    ZrLayerref* rout = nullptr;
    // cols x rows boards of 50 x 40 at a pitch of 60 x 50; each with the
    // given number of 3 mm slots (5 x 2 mm cut-outs with a 2.0 tool).
    RoutPanel(int cols, int rows, int slots, double tool) {
        rout = board.AddLayer(L"panel.gko", LAYER_ROUT);
        for (int i = 0; i < cols; ++i)
            for (int j = 0; j < rows; ++j) {
                const double x = 10 + i * 60.0, y = 10 + j * 50.0;
                PanelBoardOutline(board, rout, x, y, 50, 40, 3, tool);
                for (int s = 0; s < slots; ++s) {
                    const double sx = x + 6 + 4 * s, sy = y + 20;
                    board.AddLine(rout, {sx, sy - 1.5}, {sx, sy + 1.5}, tool);
                }
            }
        const double w = 20 + cols * 60.0 - 10, h = 20 + rows * 50.0;
        const AcGePoint2d c[4] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
        for (int k = 0; k < 4; ++k) board.AddLine(rout, c[k], c[(k + 1) % 4], tool);
        board.Finish();
    }
};
