#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

#include "deskshell/impedance/ImpedanceParameters.h"
#include "deskshell/impedance/ZrLayerNameList.h"

// The texts and the table geometry of the impedance calculator's two
// reports, free of widgets: the lines of the impedance bar file, the rows of
// the PDF report's calculation diagrams and the scaling of its tables to the
// printable width. Texts are translated in the calculator's context.
namespace impedance {

// The layer texts of one row as its selectors show them: empty for a
// missing selector and for one that shows "/".
struct ReportLayers {
    QString test;
    QString upper;
    QString lower;
};

// "mil" for display unit 0, else "mm".
QString UnitName(int unit);

// A layer's name in the bar file: "gtl" for the first name of `names`,
// "gbl" for the last, else the text itself, in lower case; the text
// unchanged when it is empty or the list has no name.
QString BarLayerName(const ZrLayerNameList& names, const QString& layer);

// One line of the bar file for a row: twelve fields separated by single
// spaces and ended by "\n"; lengths in mil whatever the display unit.
QString BarFileLine(const ImpedanceParameters& record, const ZrLayerNameList& names, const ReportLayers& layers);

// The bytes of a bar file: the text in code page 936 with CR LF line ends,
// the form the systems that read these files expect.
QByteArray LocalTextBytes(const QString& text);
// Writes those bytes to `path`, making the missing folders first; false
// when the file cannot be written.
bool WriteLocalTextFile(const QString& path, const QString& text);

// The texts of one row of the calculation diagrams. For a structure outside
// 0 to 7 the line count is 1 and every text empty.
struct DiagramTexts {
    int lineCount = 1;    // parameter lines + 2: the row is 30 x lineCount high
    QString picture;      // resource path of the structure's cross-section
    QString information;  // the structure, its layers and its impedances
    QString parameters;   // one line per field of the structure
};
DiagramTexts BuildDiagramTexts(int unit, int structure, const ImpedanceParameters& record,
                               const ReportLayers& layers);

// The report's tables are laid out on 1278 units and drawn scaled
// horizontally to the printable width.
constexpr int kReportTableUnits = 1278;
// The edges of columns of `widths` (report units) scaled to `width`: one
// more edge than columns, the first 0, the last `width` when the widths
// fill the table; neighbouring cells share their edge.
QVector<int> ScaledEdges(const QVector<int>& widths, int width);
// One report-unit position scaled to `width`.
int ScaledX(int x, int width);

// The board thickness text (mm) in hundredths of a millimetre, rounded to
// the nearest: "1.15" gives 115; 0 for a text that is not a number.
int ThicknessHundredths(const QString& thickness);

}  // namespace impedance
