// The layer PDF export's dialog: its form, the layer rows and the options
// that regenerate the preview, and the export to a file.
#include "deskshell/orders/ZrPDFExport.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFile>
#include <QGridLayout>
#include <QListWidget>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QShowEvent>

#include "auditcore/intake/LayerAnalyze.h"
#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"
#include "deskshell/orders/zrPdfWidgetItem.h"
#include "deskshell/shell/ZrRecentlyFile.h"

// Lets a layer ref pointer travel inside a QVariant: LoadLayerList stores it under Qt::UserRole,
// and OnItemClicked reads it back with value<ZrLayerref*>().
Q_DECLARE_METATYPE(ZrLayerref*)

namespace {

QCheckBox* OptionBox(QWidget* parent, const QString& text, const char* name, bool checked) {
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setChecked(checked);
    return box;
}

}  // namespace

// BuildForm has to run first, because ConnectForm connects the widgets it creates and their
// pointers are null until then.
ZrPDFExport::ZrPDFExport(QWidget* parent) : ZrDialog(parent) {
    BuildForm();
    ConnectForm();
}

// The rows are removed while listWidget still exists; as a child of the dialog it is destroyed
// later, by the base class destructor.
ZrPDFExport::~ZrPDFExport() {
    ClearRows();
}

void ZrPDFExport::BuildForm() {
    setWindowTitle(tr("ZrPDFExport"));
    resize(769, 451);
    auto* columns = new QHBoxLayout(this);
    widget = new QPrintPreviewWidget(this);
    widget->setObjectName(QStringLiteral("widget"));
    columns->addWidget(widget, 7);
    auto* side = new QVBoxLayout;
    listWidget = new QListWidget(this);
    listWidget->setObjectName(QStringLiteral("listWidget"));
    side->addWidget(listWidget);
    auto* options = new QGridLayout;
    checkBox_combine = OptionBox(this, tr("Combine"), "checkBox_combine", true);
    checkBox_fit = OptionBox(this, tr("fit to page"), "checkBox_fit", true);
    checkBox_mirror = OptionBox(this, tr("Mirror"), "checkBox_mirror", false);
    checkBox_scale = OptionBox(this, tr("1:1 Scale"), "checkBox_scale", false);
    // Qt reads a single ampersand as a shortcut mark, so the doubled one shows as "Black&White".
    checkBox_black = OptionBox(this, tr("Black&&White"), "checkBox_black", false);
    checkBox_OnePage = OptionBox(this, tr("Combination"), "checkBox_OnePage", false);
    checkBox_OnePage->setIconSize(QSize(16, 16));
    options->addWidget(checkBox_combine, 0, 0);
    options->addWidget(checkBox_fit, 0, 1);
    options->addWidget(checkBox_mirror, 1, 0);
    options->addWidget(checkBox_scale, 1, 1);
    options->addWidget(checkBox_black, 2, 0);
    options->addWidget(checkBox_OnePage, 2, 1);
    side->addLayout(options);
    // Scale, fit and Combination are one choice of page mode: checking one unchecks the other two,
    // and a click cannot leave the group empty. Combine, Mirror and Black&White stay outside the
    // group because they modify a mode instead of replacing it.
    buttonGroup = new QButtonGroup(this);
    buttonGroup->setExclusive(true);
    for (QCheckBox* mode : {checkBox_scale, checkBox_fit, checkBox_OnePage}) buttonGroup->addButton(mode);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btn_export = new QPushButton(tr("Export PDF"), this);
    btn_export->setObjectName(QStringLiteral("btn_export"));
    buttons->addWidget(btn_export);
    side->addLayout(buttons);
    columns->addLayout(side, 3);
}

// The boxes are connected through clicked, which a user's click emits but setChecked does not. The
// slots below can therefore set one another's boxes without starting a second slot and a second
// repaint.
void ZrPDFExport::ConnectForm() {
    connect(widget, &QPrintPreviewWidget::paintRequested, this, &ZrPDFExport::OnPaintRequested);
    connect(listWidget, &QListWidget::itemClicked, this, &ZrPDFExport::OnItemClicked);
    connect(btn_export, &QPushButton::clicked, this, &ZrPDFExport::on_btn_export_clicked);
    connect(checkBox_mirror, &QCheckBox::clicked, this, &ZrPDFExport::on_checkBox_mirror_clicked);
    connect(checkBox_combine, &QCheckBox::clicked, this, &ZrPDFExport::on_checkBox_combine_clicked);
    connect(checkBox_OnePage, &QCheckBox::clicked, this, &ZrPDFExport::on_checkBox_OnePage_clicked);
    connect(checkBox_black, &QCheckBox::clicked, this, &ZrPDFExport::on_checkBox_black_clicked);
    connect(checkBox_fit, &QCheckBox::clicked, this, &ZrPDFExport::on_checkBox_fit_clicked);
    connect(checkBox_scale, &QCheckBox::clicked, this, &ZrPDFExport::on_checkBox_scale_clicked);
}

// The chosen refs go together with the rows they came from. takeItem hands the item over to the
// caller, so it is deleted here, after the row widget that was placed on it.
void ZrPDFExport::ClearRows() {
    m_chosen.clear();
    while (listWidget->count() > 0) {
        QListWidgetItem* item = listWidget->item(0);
        delete listWidget->itemWidget(item);
        delete listWidget->takeItem(0);
    }
}

// m_step is reset before the early returns, so a failed load leaves no step of an earlier job
// behind. The result depends on the job's layers and not on the rows made: a job whose single
// layer is "data" gives an empty list and still returns true.
bool ZrPDFExport::LoadLayerList() {
    ClearRows();
    m_step = nullptr;
    ZrWorkspace* ws = winMsg ? winMsg->workspace : nullptr;
    ZrJob* job = ws ? ws->GetCurJob() : nullptr;
    if (!job) return false;
    m_step = job->GetWorkStep();
    if (!m_step) return false;
    const std::vector<ZrLayer*> layers = job->GetLayers();
    for (ZrLayer* layer : layers) {
        ZrLayerref* ref = m_step->GetLayerrefByLayer(layer);
        const QString name = QString::fromWCharArray(layer->GetName());
        // A layer without a ref in the work step has nothing to draw, and the layers named "data"
        // and "rou" get no row.
        if (!ref || name == QLatin1String("data") || name == QLatin1String("rou")) continue;
        auto* row = new zrPdfWidgetItem(name);
        auto* item = new QListWidgetItem(listWidget);
        item->setSizeHint(QSize(200, 20));
        item->setData(Qt::UserRole, QVariant::fromValue(ref));
        // The way back from a row to its list item, and through that to the layer ref;
        // OnItemClicked and ChooseLayers both depend on it.
        row->listItem = item;
        listWidget->setItemWidget(item, row);
        connect(row, &zrPdfWidgetItem::OutLayerItemClicked, this, &ZrPDFExport::OnItemClicked);
        connect(row, &zrPdfWidgetItem::MirrorItemClicked, this, &ZrPDFExport::OnMirrorItemClicked);
        // Layers shown in the work step start out checked. They enter m_chosen in list order, the
        // same order OnItemClicked builds, so its comparison also works for the first click after
        // a load.
        if (ref->IsShow()) {
            row->SetLayerChecked(true);
            m_chosen.push_back(ref);
        }
    }
    return !layers.empty();
}

std::vector<zrPdfWidgetItem*> ZrPDFExport::Rows() const {
    std::vector<zrPdfWidgetItem*> rows;
    for (int i = 0; i < listWidget->count(); ++i)
        if (auto* row = qobject_cast<zrPdfWidgetItem*>(listWidget->itemWidget(listWidget->item(i))))
            rows.push_back(row);
    return rows;
}

// Layers loaded while the dialog was hidden are drawn now.
void ZrPDFExport::showEvent(QShowEvent* event) {
    UpdatePreview();
    ZrDialog::showEvent(event);
}

// The preview widget answers by emitting paintRequested, so the whole document is drawn again
// through OnPaintRequested with the widget's own printer.
void ZrPDFExport::UpdatePreview() {
    widget->updatePreview();
}

// Serves clicks on the list and on a row's layer box alike, so the item is ignored and the checks
// of all rows are read again. When they equal m_chosen, as after a click that merely selects a
// row, the costly repaint is skipped.
void ZrPDFExport::OnItemClicked(QListWidgetItem*) {
    std::vector<ZrLayerref*> chosen;
    for (zrPdfWidgetItem* row : Rows())
        if (row->IsLayerChecked()) chosen.push_back(row->listItem->data(Qt::UserRole).value<ZrLayerref*>());
    if (chosen == m_chosen) return;
    m_chosen = chosen;
    UpdatePreview();
}

// Mirroring is remembered by layer name, not by ref. The contains test keeps a name from entering
// the list twice.
void ZrPDFExport::OnMirrorItemClicked(bool checked, QListWidgetItem* item) {
    auto* row = item ? qobject_cast<zrPdfWidgetItem*>(listWidget->itemWidget(item)) : nullptr;
    if (!row) return;
    if (checked && !m_mirrored.contains(row->LayerName())) m_mirrored.push_back(row->LayerName());
    if (!checked) m_mirrored.removeAll(row->LayerName());
    UpdatePreview();
}

// Adds the bottom side layers found by LayerAnalyze, and pGpb, to the mirrored names or takes them
// out; names of other layers, marked on their own rows, stay as they are. At 1:1 scale the names
// are not consulted: there this box itself flips the print.
void ZrPDFExport::on_checkBox_mirror_clicked() {
    if (m_step) {
        LayerAnalyze a;
        a.pStep = m_step;
        a.StartAnalyze();
        for (ZrLayerref* ref : {a.pBotSignal, a.pBotSilk, a.pBotMask, a.pBotPaste, a.pGpb}) {
            if (!ref || !ref->GetLayer()) continue;
            const QString name = QString::fromWCharArray(ref->GetLayer()->GetName());
            if (checkBox_mirror->isChecked() && !m_mirrored.contains(name)) m_mirrored.push_back(name);
            if (!checkBox_mirror->isChecked()) m_mirrored.removeAll(name);
        }
    }
    // The rows are set from the name list, so their mirror boxes agree with what will be drawn.
    for (zrPdfWidgetItem* row : Rows()) row->SetMirrorChecked(m_mirrored.contains(row->LayerName()));
    UpdatePreview();
}

// Combination gives each layer its own cell, which contradicts drawing them over one another.
// Checking Combine there switches to fit to page, and the exclusive group then unchecks
// Combination.
void ZrPDFExport::on_checkBox_combine_clicked() {
    if (checkBox_combine->isChecked() && checkBox_OnePage->isChecked()) checkBox_fit->setChecked(true);
    UpdatePreview();
}

// The counterpart of the rule above: entering Combination drops Combine.
void ZrPDFExport::on_checkBox_OnePage_clicked() {
    checkBox_combine->setChecked(false);
    UpdatePreview();
}

void ZrPDFExport::on_checkBox_black_clicked() {
    UpdatePreview();
}

void ZrPDFExport::on_checkBox_fit_clicked() {
    UpdatePreview();
}

void ZrPDFExport::on_checkBox_scale_clicked() {
    UpdatePreview();
}

// Draws the same document as the preview, but on a PDF printer and at the export's pixel density.
// Without a current job the proposed name is just ".pdf" in the current folder.
void ZrPDFExport::on_btn_export_clicked() {
    ZrWorkspace* ws = winMsg ? winMsg->workspace : nullptr;
    ZrJob* job = ws ? ws->GetCurJob() : nullptr;
    const QString jobName = job ? QString::fromWCharArray(job->GetJobName()) : QString();
    const QString proposed =
        ZrRecentlyFile::GetInstance()->GetCurrentFilePath() + QStringLiteral("/") + jobName + QStringLiteral(".pdf");
    const QString name = askFileName(this, tr("Save File"), proposed, QStringLiteral("PDF (*.pdf)"));
    // An empty name means that the dialog was cancelled.
    if (name.isEmpty()) return;
    // The printer would fail silently on a file it cannot create.
    QFile probe(name);
    // Opening for writing creates the file or empties an existing one, so from here on the old
    // content is gone even if the painting fails.
    if (!probe.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        zrpdf::ReportUnwritable(name);
        return;
    }
    probe.close();
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(name);
    printer.setResolution(static_cast<int>(m_resolution));
    // While this is set, PixelsPerMm returns the export density and the documents write their
    // header. It must be cleared again before the next preview repaint.
    m_exporting = true;
    // Begin can only clear this flag, so a failure left by an earlier preview has to be wiped
    // before the result is read below.
    m_painted = true;
    OnPaintRequested(&printer);
    m_exporting = false;
    // The painter did not open, so the empty file made by the probe is removed before the failure
    // is reported.
    if (!m_painted) {
        QFile::remove(name);
        zrpdf::ReportUnwritable(name);
    }
}
