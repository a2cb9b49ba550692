#pragma once

#include <QPoint>
#include <QSize>
#include <QStringList>

#include <vector>

#include "boardkit/shapes/BoundBox.h"
#include "deskshell/boardview/ZrWinMsg.h"
#include "deskshell/orders/ZrPdfLayout.h"
#include "deskshell/orders/ZrPdfOutput.h"
#include "deskshell/shell/ZrDialog.h"

class QButtonGroup;
class QCheckBox;
class QListWidget;
class QListWidgetItem;
class QPainter;
class QPrintPreviewWidget;
class QPrinter;
class QPushButton;
class ZrLayerref;
class ZrStep;
class zrPdfWidgetItem;

// The layer PDF export: a live print preview on the left, the job's layers
// (one row each, with a mirror box) and the page options on the right.
// Layers are drawn as bitmaps, each in its own colour on white or all in
// black: fitted to an A4 page (all together or one page per layer), side by
// side on one page ("Combination"), or at actual size over as many A4 pages
// as needed ("1:1 Scale").
class ZrPDFExport : public ZrDialog, public ZrAttachMsg {
    Q_OBJECT
public:
    explicit ZrPDFExport(QWidget* parent = nullptr);
    ~ZrPDFExport() override;

    // Rebuilds the rows from the current job; true when the job has layers.
    bool LoadLayerList();

    // The rows in list order.
    std::vector<zrPdfWidgetItem*> Rows() const;
    const std::vector<ZrLayerref*>& ChosenLayers() const { return m_chosen; }
    const QStringList& MirroredLayers() const { return m_mirrored; }

    // The file dialog of the export; tests replace it.
    zrpdf::SaveNameAsker askFileName = zrpdf::AskWithFileDialog;

    QPrintPreviewWidget* widget = nullptr;
    QListWidget* listWidget = nullptr;
    QCheckBox* checkBox_combine = nullptr;
    QCheckBox* checkBox_fit = nullptr;
    QCheckBox* checkBox_mirror = nullptr;
    QCheckBox* checkBox_scale = nullptr;
    QCheckBox* checkBox_black = nullptr;
    QCheckBox* checkBox_OnePage = nullptr;
    QPushButton* btn_export = nullptr;
    QButtonGroup* buttonGroup = nullptr;

public Q_SLOTS:
    void OnPaintRequested(QPrinter* printer);
    void OnNoScalePaintRequested(QPrinter* printer);
    void OnOnePagePaintRequested(QPrinter* printer);
    void on_btn_export_clicked();
    void OnItemClicked(QListWidgetItem* item);
    void OnMirrorItemClicked(bool checked, QListWidgetItem* item);
    void on_checkBox_mirror_clicked();
    void on_checkBox_combine_clicked();
    void on_checkBox_OnePage_clicked();
    void on_checkBox_black_clicked();
    void on_checkBox_fit_clicked();
    void on_checkBox_scale_clicked();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BuildForm();
    void ConnectForm();
    void ClearRows();
    void UpdatePreview();
    // The checked rows' layer refs in list order, also kept as the chosen
    // layers, and the union of their boxes.
    std::vector<ZrLayerref*> ChooseLayers(BoundBox& box);
    // Opens and closes a painter: one blank page.
    void EmptyDocument(QPrinter* printer);
    // Begins the painter; a failure is remembered for the export.
    bool Begin(QPainter& painter, QPrinter* printer);
    void FitPageDocument(QPrinter* printer);
    // A4 with the mode's orientation and margins (mm).
    void SetPage(QPrinter* printer, bool landscape, double margin);
    // The page of a scaled layout (fit or combination): sets the printer's
    // page and the painter scale; the bitmap size in pixels.
    QSize SetScaledPage(QPrinter* printer, const ZrPdfPageLayout& layout, const BoundBox& box);
    double PixelsPerMm() const;
    // The page header of the export: caption, mode word, ratio and time.
    QString HeaderText(const QString& mode, double ratio) const;
    bool IsMirrored(ZrLayerref* layer) const;
    // The layers over the box into a width x height bitmap, centred on the
    // page with offsets computed when asked (else the stored ones).
    void DrawLayersOverBox(QPainter& painter, const std::vector<ZrLayerref*>& layers, const BoundBox& box, int width,
                           int height, bool computeOffsets);
    // The layers over the box into a width x height bitmap drawn at the point.
    void DrawLayersAt(QPainter& painter, const std::vector<ZrLayerref*>& layers, const BoundBox& box, int width,
                      int height, bool mirror, QPoint at);

    ZrStep* m_step = nullptr;
    int m_offsetX = 0;
    int m_offsetY = 0;
    double m_painterScale = 1.0;
    double m_resolution = 300.0;
    double m_previewPixelsPerMm = 5.0;
    double m_exportPixelsPerMm = static_cast<double>(300.0f / 25.4f);
    ZrPdfMargins m_margins;
    std::vector<ZrLayerref*> m_chosen;
    bool m_exporting = false;
    QStringList m_mirrored;
    // Cleared when a painter could not be opened on the printer.
    bool m_painted = true;
};
