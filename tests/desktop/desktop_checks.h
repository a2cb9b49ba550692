#pragma once
// What the desktop flows check on the screen and in files: drawn pixels of a
// picture, the names and feature counts of the open job's layers, the flashes
// of a Gerber file, and the output of the poppler tools.
#include <QImage>
#include <QMap>
#include <QStringList>

#include <vector>

#include "geometry/AcGePoint2d.h"

class ZrAuditLP;
class ZrJob;
class ZrLayerref;

namespace desktop {

// How many pixels (every second one, both ways) differ from the picture's
// corner colour (the background).
int DrawnPixels(const QImage& image);
// How many colours the picture holds (every second pixel, both ways).
int Colours(const QImage& image);

// The names of the job's layers in job order.
QStringList LayerNames(ZrJob* job);
// The names the layer panel's rows show, top to bottom.
QStringList RowNames(ZrAuditLP* panel);
// The layer of the job's work step named `name` (null when none is).
ZrLayerref* LayerNamed(ZrJob* job, const QString& name);
// The feature count of each layer of the job's work step, by layer name.
QMap<QString, int> FeatureCounts(ZrJob* job);

// The flashes (D03) made with aperture `dcode` in a Gerber file, in
// millimetres, as the file's own format and unit place them.
std::vector<AcGePoint2d> FlashesOf(const QString& path, int dcode);

// Whether the file is a whole PDF: it ends with the end-of-file marker
// (a writer still at work has not written it yet).
bool PdfWritten(const QString& path);

// The standard output of a program run to its end ("<failed>" when it
// fails or does not end within a minute).
QString RunTool(const QString& program, const QStringList& args);

}  // namespace desktop
