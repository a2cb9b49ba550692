#pragma once

// Page geometry of the layer PDF export, free of widgets: the scale and
// orientation of the fit-to-page and combination pages and the tiling of an
// actual-size print over A4 sheets. Board lengths are millimetres, page
// lengths device units.

// Page margins in millimetres.
struct ZrPdfMargins {
    double left = 10.0;
    double right = 10.0;
    double top = 10.0;
    double bottom = 10.0;
};

// Orientation and scale (page mm per board mm) of one page layout, with the
// grid of a combination page (one cell for the other modes).
struct ZrPdfPageLayout {
    bool landscape = true;
    double ratio = 0.0;
    int rows = 1;
    int columns = 1;
};

// A box of w x h mm fitted into an A4 page inside the margins: landscape
// when the box is at least as wide as high.
ZrPdfPageLayout ZrFitPageLayout(double w, double h, const ZrPdfMargins& margins);

// n boxes of w x h mm side by side on one A4 page: the grid and orientation
// with the greatest scale. A single box is laid out as the fit-to-page page.
ZrPdfPageLayout ZrCombinationLayout(int n, double w, double h, const ZrPdfMargins& margins);

// An actual-size print of a box tiled over pages of E x G device units
// (margins 0) at dx, dy device units per mm.
struct ZrPdfTiling {
    int pictureWidth = 0;   // A
    int pictureHeight = 0;  // V
    int columns = 0;
    int rows = 0;
    int marginX = 0;  // J: blank band left of the first column
    int marginY = 0;  // K: blank band above the first row
    int pageWidth = 0;
    int pageHeight = 0;

    // Width of tile column c, height of tile row r (device units).
    int ColumnWidth(int c) const;
    int RowHeight(int r) const;
};

// Landscape when the grown box is strictly wider than high.
bool ZrActualSizeLandscape(double w, double h);
ZrPdfTiling ZrActualSizeTiling(double w, double h, int pageWidth, int pageHeight, double dx, double dy);

// Rounds half away from zero.
int ZrRoundHalfAway(double v);
