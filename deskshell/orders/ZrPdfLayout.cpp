/*
 * Computes page geometry from plain numbers and keeps no state. The fit and combination layouts
 * compare scales of board boxes against the usable A4 area, and a single box takes the fit path in
 * both. The actual-size tiling works in device units instead: it rounds the picture, counts the
 * sheets and splits the leftover space, and ColumnWidth and RowHeight then derive the tile sizes
 * from those results.
 */
#include "deskshell/orders/ZrPdfLayout.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kA4Long = 297.0;
constexpr double kA4Short = 210.0;
// Differences below this count as equal, so floating-point noise does not decide between two
// layouts.
constexpr double kTie = 1e-8;

// The smaller of two values; of two closer than the tie the first.
double SmallerOf(double a, double b) {
    return b < a - kTie ? b : a;
}

// Scale of a grid of c x r boxes on a page of the given usable size.
double GridRatio(double usableW, double usableH, int columns, int rows, double w, double h) {
    return SmallerOf(usableW / columns / w, usableH / rows / h);
}

}  // namespace

// The lengths are divisors and must be above zero. A 100 x 80 mm box with 10 mm margins is
// landscape: 277 / 100 = 2.77 and 190 / 80 = 2.375, so the ratio is 2.375.
ZrPdfPageLayout ZrFitPageLayout(double w, double h, const ZrPdfMargins& m) {
    ZrPdfPageLayout layout;
    layout.landscape = w - h > -kTie;
    if (layout.landscape)
        layout.ratio = SmallerOf((kA4Long - m.left - m.right) / w, (kA4Short - m.top - m.bottom) / h);
    else
        layout.ratio = SmallerOf((kA4Short - m.left - m.right) / w, (kA4Long - m.top - m.bottom) / h);
    return layout;
}

// Tries each row count from 1 to n. For two 100 x 80 mm boxes, one row reaches 1.385 in landscape
// and two rows reach 1.731 in portrait, so the boxes are stacked.
ZrPdfPageLayout ZrCombinationLayout(int n, double w, double h, const ZrPdfMargins& m) {
    if (n <= 1) return ZrFitPageLayout(w, h, m);
    ZrPdfPageLayout best;
    best.ratio = -1.0;
    for (int r = 1; r <= n; ++r) {
        // Division rounded up, so that all boxes find a cell: five boxes in two rows need three
        // columns.
        const int c = (n + r - 1) / r;
        const double land = GridRatio(kA4Long - m.left - m.right, kA4Short - m.top - m.bottom, c, r, w, h);
        const double port = GridRatio(kA4Short - m.left - m.right, kA4Long - m.top - m.bottom, c, r, w, h);
        const bool landscape = land - port >= kTie;
        const double ratio = landscape ? land : port;
        // Of equal layouts the first (fewest rows) stays.
        if (ratio > best.ratio + kTie) {
            best.landscape = landscape;
            best.ratio = ratio;
            best.rows = r;
            best.columns = c;
        }
    }
    return best;
}

bool ZrActualSizeLandscape(double w, double h) {
    return w > h;
}

ZrPdfTiling ZrActualSizeTiling(double w, double h, int pageWidth, int pageHeight, double dx, double dy) {
    ZrPdfTiling t;
    t.pageWidth = pageWidth;
    t.pageHeight = pageHeight;
    t.pictureWidth = ZrRoundHalfAway(w * dx);
    t.pictureHeight = ZrRoundHalfAway(h * dy);
    // With no page area the tile counts stay 0, so a caller's loops draw nothing and the divisions
    // below are not reached.
    if (pageWidth <= 0 || pageHeight <= 0) return t;
    // Sheets are rounded up and the leftover is halved. A picture of 5000 units on pages of 3508
    // takes 2 columns with marginX = (7016 - 5000) / 2 = 1008.
    t.columns = std::max(1, (t.pictureWidth + pageWidth - 1) / pageWidth);
    t.rows = std::max(1, (t.pictureHeight + pageHeight - 1) / pageHeight);
    t.marginX = (t.columns * pageWidth - t.pictureWidth) / 2;
    t.marginY = (t.rows * pageHeight - t.pictureHeight) / 2;
    return t;
}

// The outer columns give up the blank band, the inner ones fill the sheet. In the example above
// both columns are 3508 - 1008 = 2500 wide, together the 5000 of the picture.
int ZrPdfTiling::ColumnWidth(int c) const {
    if (columns == 1) return pictureWidth;
    return c == 0 || c == columns - 1 ? pageWidth - marginX : pageWidth;
}

int ZrPdfTiling::RowHeight(int r) const {
    if (rows == 1) return pictureHeight;
    return r == 0 || r == rows - 1 ? pageHeight - marginY : pageHeight;
}

int ZrRoundHalfAway(double v) {
    return static_cast<int>(std::round(v));
}
