// The documents of the layer PDF export: fit to page, combination and
// actual size, drawn on the preview's printer or on the export's.
#include <QCheckBox>
#include <QDateTime>
#include <QListWidgetItem>
#include <QLocale>
#include <QPainter>
#include <QPrinter>

#include "boardkit/model/ZrBitmapApplication.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "deskshell/orders/ZrPDFExport.h"
#include "deskshell/orders/zrPdfWidgetItem.h"
#include "platform/Bitmap.h"

// Repeated here because ChooseLayers reads the pointer out of the rows' QVariant in this source
// file too.
Q_DECLARE_METATYPE(ZrLayerref*)

namespace {

// The fit and combination pages have their origin inside the margins, so negative coordinates
// place the header in the margin: 10 mm is about 118 units at 300 dpi, and 65 units up is about
// 5.5 mm. The actual-size page has no margins, so its header needs positive coordinates.
const QPoint kHeaderAt(-70, -65);
const QPoint kActualSizeHeaderAt(30, 60);

QString NameOf(ZrLayerref* layer) {
    return layer && layer->GetLayer() ? QString::fromWCharArray(layer->GetLayer()->GetName()) : QString();
}

}  // namespace

// Common entry of the preview and the export. The three mode boxes exclude one another, so fit to
// page is what remains when neither of the others is checked.
void ZrPDFExport::OnPaintRequested(QPrinter* printer) {
    if (checkBox_scale->isChecked())
        OnNoScalePaintRequested(printer);
    else if (checkBox_OnePage->isChecked())
        OnOnePagePaintRequested(printer);
    else
        FitPageDocument(printer);
}

// The box is reset first, so nothing of the caller's value enters the union. Storing the result in
// m_chosen keeps OnItemClicked comparing against what was last drawn.
std::vector<ZrLayerref*> ZrPDFExport::ChooseLayers(BoundBox& box) {
    std::vector<ZrLayerref*> layers;
    box = BoundBox();
    for (zrPdfWidgetItem* row : Rows()) {
        if (!row->IsLayerChecked()) continue;
        auto* ref = row->listItem->data(Qt::UserRole).value<ZrLayerref*>();
        if (!ref) continue;
        layers.push_back(ref);
        box.Combine(ref->GetBoundBox());
    }
    m_chosen = layers;
    return layers;
}

bool ZrPDFExport::Begin(QPainter& painter, QPrinter* printer) {
    if (painter.begin(printer)) return true;
    m_painted = false;
    return false;
}

// Goes through Begin like the real documents, so an export with no layers still notices a printer
// that cannot be opened.
void ZrPDFExport::EmptyDocument(QPrinter* printer) {
    QPainter painter;
    if (Begin(painter, printer)) painter.end();
}

void ZrPDFExport::SetPage(QPrinter* printer, bool landscape, double margin) {
    printer->setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer->setPageSize(QPageSize(QPageSize::A4));
    printer->setPageMargins(QMarginsF(margin, margin, margin, margin), QPageLayout::Millimeter);
}

// Has to run before the painter begins, since the painter takes its viewport from this page. The
// bitmap has p pixels per millimetre of paper and the painter scale turns them into device units.
// A 100 x 80 mm box at ratio 2.375 gives 1188 x 950 pixels in the preview (p = 5); in the export p
// nearly equals d at 300 dpi, so the scale is about 1.
QSize ZrPDFExport::SetScaledPage(QPrinter* printer, const ZrPdfPageLayout& layout, const BoundBox& box) {
    SetPage(printer, layout.landscape, m_margins.left);
    // Device units per millimetre of paper, whatever margins the printer
    // kept from an earlier document.
    const double d = printer->resolution() / 25.4;
    const double p = PixelsPerMm();
    m_painterScale = d / p;
    return QSize(ZrRoundHalfAway(box.Width() * layout.ratio * p), ZrRoundHalfAway(box.Height() * layout.ratio * p));
}

// About 11.8 pixels per millimetre in the export against 5 in the preview, which makes an export
// bitmap more than five times as large in pixel count.
double ZrPDFExport::PixelsPerMm() const {
    return m_exporting ? m_exportPixelsPerMm : m_previewPixelsPerMm;
}

// The arg call applies to the ratio literal alone, so a percent sign in the caption is left
// untouched. A ratio of 2.375 reads "Ratio:237.50% ". The C locale keeps day and month names in
// English whatever the system language.
QString ZrPDFExport::HeaderText(const QString& mode, double ratio) const {
    const QString caption = winMsg ? winMsg->caption : QString();
    const QString time =
        QLocale::c().toString(QDateTime::currentDateTime(), QStringLiteral("ddd MMM d hh:mm:ss yyyy"));
    return caption + mode + QStringLiteral("Ratio:%1% ").arg(ratio * 100.0, 0, 'f', 2) + time;
}

bool ZrPDFExport::IsMirrored(ZrLayerref* layer) const {
    return m_mirrored.contains(NameOf(layer));
}

void ZrPDFExport::DrawLayersOverBox(QPainter& painter, const std::vector<ZrLayerref*>& layers, const BoundBox& box,
                                    int width, int height, bool computeOffsets) {
    // One flag per layer, in the same order as the layers.
    std::vector<bool> mirrors;
    for (ZrLayerref* layer : layers) mirrors.push_back(IsMirrored(layer));
    ZrBitmapApplication app;
    const QImage picture = zrpdf::ImageOf(
        app.CreateMirrorLayerBitmap(layers, 0, box, width, height, mirrors, checkBox_black->isChecked()));
    // Without save and restore the scale would multiply from page to page, and the next header
    // would be drawn scaled as well.
    painter.save();
    painter.scale(m_painterScale, m_painterScale);
    // The viewport is in device units, so it is divided by the scale to be compared with the
    // bitmap. A page 1385 pixels wide with a picture of 1188 gives an offset of 98. The result
    // stays in the members for the pages that follow.
    if (computeOffsets) {
        const QRect vp = painter.viewport();
        m_offsetX = static_cast<int>((vp.width() / m_painterScale - picture.width()) / 2);
        m_offsetY = static_cast<int>((vp.height() / m_painterScale - picture.height()) / 2);
    }
    if (!picture.isNull()) painter.drawImage(m_offsetX, m_offsetY, picture);
    painter.restore();
}

// Applies no scale of its own: the point and the bitmap are in the painter's current units.
// Combination scales the painter beforehand, while actual size leaves it alone so that one pixel
// is one device unit.
void ZrPDFExport::DrawLayersAt(QPainter& painter, const std::vector<ZrLayerref*>& layers, const BoundBox& box,
                               int width, int height, bool mirror, QPoint at) {
    ZrBitmapApplication app;
    const QImage picture =
        zrpdf::ImageOf(app.CreateLayerBitmap(layers, 0, box, width, height, mirror, checkBox_black->isChecked()));
    if (!picture.isNull()) painter.drawImage(at, picture);
}

// The order is fixed: the layers give the box, the box gives the layout, and the page is set up
// before the painter opens. Without layers or a valid box a blank page is produced.
void ZrPDFExport::FitPageDocument(QPrinter* printer) {
    BoundBox box;
    const std::vector<ZrLayerref*> layers = ChooseLayers(box);
    if (layers.empty() || !box.IsValid()) return EmptyDocument(printer);
    const ZrPdfPageLayout layout = ZrFitPageLayout(box.Width(), box.Height(), m_margins);
    const QSize size = SetScaledPage(printer, layout, box);
    const int width = size.width(), height = size.height();
    QPainter painter;
    if (!Begin(painter, printer)) return;
    if (checkBox_combine->isChecked()) {
        if (m_exporting) painter.drawText(kHeaderAt, HeaderText(QStringLiteral(" Combine "), layout.ratio));
        DrawLayersOverBox(painter, layers, box, width, height, true);
    } else {
        // Every page over the common box, so that the pages line up.
        for (std::size_t i = 0; i < layers.size(); ++i) {
            // The painter already starts on a first page, so a new one is requested just between
            // layers: three layers give three pages.
            if (i > 0) printer->newPage();
            if (m_exporting)
                painter.drawText(kHeaderAt, HeaderText(QStringLiteral(" [") + NameOf(layers[i]) + QStringLiteral("] "),
                                                       layout.ratio));
            // Offsets are computed on the first page and reused, which is possible because the box
            // and the bitmap size are the same for each layer.
            DrawLayersOverBox(painter, {layers[i]}, box, width, height, i == 0);
        }
    }
    painter.end();
}

void ZrPDFExport::OnOnePagePaintRequested(QPrinter* printer) {
    BoundBox box;
    const std::vector<ZrLayerref*> layers = ChooseLayers(box);
    if (layers.empty() || !box.IsValid()) return EmptyDocument(printer);
    const int n = static_cast<int>(layers.size());
    const ZrPdfPageLayout layout = ZrCombinationLayout(n, box.Width(), box.Height(), m_margins);
    const QSize size = SetScaledPage(printer, layout, box);
    const int width = size.width(), height = size.height();
    QPainter painter;
    if (!Begin(painter, printer)) return;
    // Written before the painter is scaled, so the text stays in device units.
    if (m_exporting) painter.drawText(kHeaderAt, HeaderText(QStringLiteral(" OnePage "), layout.ratio));
    const QRect vp = painter.viewport();
    // Cells are measured in bitmap pixels, one pixel short to leave a gap. With 1385 pixels and
    // two columns a cell is 691 wide; a 600 pixel picture gets offset 46, and the second column's
    // picture starts at 692 + 46 = 738.
    const int cellW = static_cast<int>(vp.width() / m_painterScale / layout.columns) - 1;
    const int cellH = static_cast<int>(vp.height() / m_painterScale / layout.rows) - 1;
    const int offX = (cellW - width + 1) / 2;
    const int offY = (cellH - height + 1) / 2;
    painter.scale(m_painterScale, m_painterScale);
    for (int i = 0; i < n; ++i) {
        // Cells fill from left to right, then down: with two columns, the layer with index 3 lands
        // in row 1, column 1.
        const int row = i / layout.columns, column = i % layout.columns;
        const QPoint at(column * (cellW + 1) + offX, row * (cellH + 1) + offY);
        DrawLayersAt(painter, {layers[i]}, box, width, height, IsMirrored(layers[i]), at);
    }
    painter.end();
}

void ZrPDFExport::OnNoScalePaintRequested(QPrinter* printer) {
    BoundBox box;
    const std::vector<ZrLayerref*> layers = ChooseLayers(box);
    if (layers.empty() || !box.IsValid()) return EmptyDocument(printer);
    // The box is grown before anything is derived from it, so orientation, picture size and page
    // count include the extra border.
    box.Extend(10.0);
    const bool landscape = ZrActualSizeLandscape(box.Width(), box.Height());
    // No margins, because neighbouring sheets must join edge to edge.
    SetPage(printer, landscape, 0.0);
    QPainter painter;
    if (!Begin(painter, printer)) return;
    const QRect vp = painter.viewport();
    // Device units per millimetre are taken from the viewport the painter really has, separately
    // for each axis, so that a full sheet matches its A4 size.
    const double dx = vp.width() / (landscape ? 297.0 : 210.0);
    const double dy = vp.height() / (landscape ? 210.0 : 297.0);
    const ZrPdfTiling t = ZrActualSizeTiling(box.Width(), box.Height(), vp.width(), vp.height(), dx, dy);
    // A group is what shares one set of sheets: all layers together when combining, else one layer
    // each.
    std::vector<std::vector<ZrLayerref*>> groups;
    if (checkBox_combine->isChecked())
        groups.push_back(layers);
    else
        for (ZrLayerref* layer : layers) groups.push_back({layer});
    // The dialog's Mirror box flips the whole print here; the mirror marks of single layers are
    // not used.
    const bool mirror = checkBox_mirror->isChecked();
    bool first = true;
    for (const auto& group : groups) {
        // q and s count the device units already printed above and to the left of the current
        // tile.
        int q = 0;
        for (int r = 0; r < t.rows; ++r) {
            const int th = t.RowHeight(r);
            int s = 0;
            for (int c = 0; c < t.columns; ++c) {
                const int tw = t.ColumnWidth(c);
                // The flag lives across groups, so a new page also separates one layer's sheets
                // from the next: three layers of two sheets call newPage five times.
                if (!first) printer->newPage();
                first = false;
                // A mirrored print takes each row from the right end.
                const double x0 = mirror ? box.maxx - (s + tw) / dx : box.minx + s / dx;
                // Board y grows upward while q counts down from the top, hence the subtraction.
                // With a picture 5000 units high and a first row of 3000, the tile spans 2000 to
                // 5000 units above miny.
                const BoundBox tile(x0, x0 + tw / dx, box.miny + (t.pictureHeight - q - th) / dy,
                                    box.miny + (t.pictureHeight - q) / dy);
                // The blank band is applied in the first column and first row; later tiles start
                // at the sheet's edge so that they continue the one before.
                DrawLayersAt(painter, group, tile, tw, th, mirror, QPoint(c == 0 ? t.marginX : 0, r == 0 ? t.marginY : 0));
                // One header per group, on its first sheet.
                if (m_exporting && r == 0 && c == 0)
                    painter.drawText(kActualSizeHeaderAt, HeaderText(QStringLiteral(" PracticalSize "), 1.0));
                s += tw;
            }
            q += th;
        }
    }
    painter.end();
}
