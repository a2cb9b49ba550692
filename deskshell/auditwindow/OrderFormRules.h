#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include "deskshell/auditwindow/ZrNetOrderRecords.h"

// The widget-free rules by which the result and order panel turns what a DFM
// run found and what the user typed into the order form, and a valuation
// reply into the texts it shows. Numbers are read and written independently
// of the locale.
namespace orderform {

// The layer count sent for the count typed: 1 for one layer or fewer, an odd
// count above one rounded up to the next even count (a 3-layer board is
// priced as 4 layers), an even count unchanged.
int SentLayerCount(int typed);

// A result text as a length: a text ending in "mm" without those two
// characters as millimetres, one ending in "mil" without those three as mil,
// converted to mil (`toMil`) or millimetres. False for any other text and
// for a number part that does not convert.
bool ReadLength(const QString& text, bool toMil, double& value);
// ReadLength's value, or 0 for a text it does not read.
double ParseLength(const QString& text, bool toMil);

// The class of a result row's length for the order: `fallback` for an empty
// text, for a better-than result (a text holding ">") and for a text that is
// not a length; otherwise the length in mil or millimetres.
double RowLength(const QString& text, bool toMil, double fallback);

// The track width and spacing class in mil ("6", "5", "4" or "3.5") of the
// smaller of width and spacing (mil) on a board of `layers` sent layers:
// single-sided boards go down to 5, double-sided to 4, multilayer to 3.5.
QString TrackClass(double smallerMil, int layers);

// The smallest-hole class in millimetres ("0.3", "0.25", "0.2" or "0.15")
// of the smallest hole `holeMm`: single-sided boards are "0.3"; boards of
// thickness "2.5", "2.0" or "1.6" go down to "0.2", others to "0.15".
QString HoleClass(double holeMm, int layers, const QString& thickness);

// The BGA pad class ("0", "0.25" or "0.35"): "0" without a pad-size result
// or without a BGA (negative `minBgaPad`).
QString BgaClass(bool padSizeAnalysed, double minBgaPad);

// The board's extent in millimetres as centimetres with two decimals; a
// negative extent (no size) is 0.
QString CentimetreText(double mm);

// The hole count of the order: empty hole-density text (or its part after
// ";" when the text has exactly two parts) -> "0", else
// totalSets x holeCount.
QString HoleCountText(const QString& densityText, int totalSets, int holeCount);

// A decimal text as a number, such as "120" or "120.50"; false for anything
// else (an empty text, letters, a second point).
bool ReadDecimal(const QString& text, double& value);
// A price for the display: at most two decimals, no trailing zeros.
QString PriceText(double value);
// The price before the discount: discount + total, both read as decimals
// (one that does not read counts as 0).
QString OriginalPrice(const QString& discount, const QString& total);
// The reply's area "m" in square metres (the service gives ten-thousandths)
// with four decimals; "0.0000" when it does not read.
QString AreaText(const QString& m);

// The board size typed into the size cell, "<width>X<height>mm" with at most
// one decimal point in each number; false (w and h untouched) otherwise.
bool ParseSizeText(const QString& text, double& width, double& height);
// The size text the panel writes: both sizes with two decimals.
QString SizeText(double width, double height);
// The pattern of the size cell.
QString SizePattern();
// The pattern of the layer-count cell: a whole number above 0.
QString LayerCountPattern();

// The cost pairs (translated name, value) of a reply in display order: only
// fees that are neither empty nor "0"; the finish fee only for the surface
// finish codes 13, 14 and 15. A reply without any fee gives the single pair
// ("Project Cost", "0").
QList<QPair<QString, QString>> CostPairs(const ZrNetOrderValuationResult& reply);

// The translation (context "ZrAuditOP") of a text of the panel.
QString PanelText(const char* text);

}  // namespace orderform
