#pragma once

// What the PDF outputs share: asking for the target file, checking that it
// can be written, the view state that drawing board pictures changes, and
// board pictures as pixmaps.

#include <QImage>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>

#include "auditcore/outline/PictureSize.h"
#include "boardkit/shapes/BoundBox.h"

class QPainter;
class QWidget;
class ZrWorkspace;

namespace platform {
class Bitmap;
}

namespace zrpdf {

// Asks for the name of a file to save (parent, caption, proposed name,
// filter); an empty name means cancelled. Tests put their own in place of
// the file dialog.
using SaveNameAsker =
    std::function<QString(QWidget* parent, const QString& caption, const QString& proposed, const QString& filter)>;
// The modal file dialog.
QString AskWithFileDialog(QWidget* parent, const QString& caption, const QString& proposed, const QString& filter);

// Tells the user that the file cannot be written (the order dialogs'
// message, so that tests catch it).
void ReportUnwritable(const QString& path);

// The longest side, in pixels, of a board picture the reports render.
constexpr int kMaxPictureSide = 8192;

// The bitmap as an opaque image, mirrored left to right when asked; a null
// image for a null bitmap. The image takes the bitmap's memory over without
// a copy (ZrBitmapIntoImage).
QImage ImageOf(std::unique_ptr<platform::Bitmap> bitmap, bool mirrored = false);

// Draws the picture into the rectangle (painter units without a transform:
// device pixels). A picture larger than the rectangle is scaled down to it
// first, so that the document holds no more pixels than the page shows; a
// picture passed moved is freed as soon as it is scaled.
void DrawPicture(QPainter& painter, const QRect& target, QImage picture);

// The size DrawPicture gives a picture of the size in the target: the
// target's when the picture is larger in either direction, else its own. A
// board picture composed straight at this size (ZrWorkspace::getImage with a
// fit) draws as the full-size one scaled, without the full size held.
PictureSize SizeDrawnInto(const PictureSize& picture, const QSize& target);

// Keeps the workspace's picture-view settings and view box from its
// construction and puts them back when it goes, so that drawing the board
// pictures leaves the user's view as it was.
class ViewKeeper {
public:
    explicit ViewKeeper(ZrWorkspace* workspace);
    ~ViewKeeper();
    ViewKeeper(const ViewKeeper&) = delete;
    ViewKeeper& operator=(const ViewKeeper&) = delete;

private:
    ZrWorkspace* m_workspace;
    bool m_show = false;
    bool m_top = true;
    bool m_zoomable = true;
    double m_scale = 0.0;
    BoundBox m_view;
};

// "yyyy-MM-dd" of today.
QString TodayText();

}  // namespace zrpdf
