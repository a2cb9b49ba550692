#pragma once

// A panel of boards drawn on a rout layer inside a frame, each board with a
// row of slots: rounded-rectangle outlines broken by four 3 mm tab gaps in
// the middle of their sides, or straight channels between the boards; with
// rows of stamp holes on a drill layer.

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

// How the boards of a panel are routed.
enum class PanelStyle {
    // Each board outline broken by four tab gaps; every stroke piece is a net
    // of its own.
    TabGaps,
    // Straight channels between the columns and rows, drawn across the
    // frame: one net whose contour holds every board cell as a hole.
    Channels,
};

struct RoutPanel {
    TestBoard board;
    ZrLayerref* rout = nullptr;
    // With stamp holes: the drill layer holding them.
    ZrLayerref* drill = nullptr;
    // cols x rows boards of 50 x 40 at a pitch of 60 x 50; each with the
    // given number of 3 mm slots (5 x 2 mm cut-outs with a 2.0 tool). Stamp
    // holes are rows of 0.5 mm holes at a 0.8 pitch: across each tab gap on
    // the board's edge, or along the bottom edge of each channel cell 0.5
    // inside it.
    RoutPanel(int cols, int rows, int slots, double tool, PanelStyle style = PanelStyle::TabGaps,
              bool stampHoles = false) {
        rout = board.AddLayer(L"panel.gko", LAYER_ROUT);
        if (stampHoles) drill = board.AddDrill(L"panel.drl");
        const double w = 20 + cols * 60.0 - 10, h = 20 + rows * 50.0;
        auto holeRow = [&](double cx, double y, int n) {
            for (int k = 0; k < n; ++k) board.AddHole(drill, {cx + (k - (n - 1) / 2.0) * 0.8, y}, 0.5);
        };
        for (int i = 0; i < cols; ++i)
            for (int j = 0; j < rows; ++j) {
                const double x = 10 + i * 60.0, y = 10 + j * 50.0;
                if (style == PanelStyle::TabGaps) {
                    PanelBoardOutline(board, rout, x, y, 50, 40, 3, tool);
                    if (stampHoles) {
                        holeRow(x + 25, y, 4);
                        holeRow(x + 25, y + 40, 4);
                        for (double gx : {x, x + 50.0})
                            for (int k = 0; k < 4; ++k) board.AddHole(drill, {gx, y + 20 + (k - 1.5) * 0.8}, 0.5);
                    }
                } else if (stampHoles) {
                    const double cellBottom = j == 0 ? 0.0 : y - 5;
                    holeRow(x + 25, cellBottom + 0.5, 8);
                }
                for (int s = 0; s < slots; ++s) {
                    const double sx = x + 6 + 4 * s, sy = y + 20;
                    board.AddLine(rout, {sx, sy - 1.5}, {sx, sy + 1.5}, tool);
                }
            }
        if (style == PanelStyle::Channels) {
            for (int i = 1; i < cols; ++i) board.AddLine(rout, {5 + i * 60.0, 0}, {5 + i * 60.0, h}, tool);
            for (int j = 1; j < rows; ++j) board.AddLine(rout, {0, 5 + j * 50.0}, {w, 5 + j * 50.0}, tool);
        }
        const AcGePoint2d c[4] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
        for (int k = 0; k < 4; ++k) board.AddLine(rout, c[k], c[(k + 1) % 4], tool);
        board.Finish();
    }
};
