// The audit layer panel's outputs and dialogs: the layer colour, the drill
// format, one layer written as a Gerber or Excellon file, and the
// simulation picture page with both pictures written as PNG files.
#include <QFile>
#include <QImage>
#include <QMessageBox>
#include <QMutex>
#include <QRadioButton>
#include <QCheckBox>
#include <QStackedWidget>
#include <mutex>

#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/camio/ExportExcellon.h"
#include "boardkit/camio/ExportRs274x.h"
#include "boardkit/camio/FileFormat.h"
#include "boardkit/model/ZrContext.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "deskshell/auditwindow/ZrAuditLP.h"
#include "deskshell/auditwindow/ZrAuditLPForm.h"
#include "deskshell/boardview/ZrDrillFormat.h"
#include "deskshell/boardview/ZrLayerItem.h"
#include "deskshell/shell/ZrMessageBox.h"
#include "deskshell/shell/ZrRecentlyFile.h"
#include "deskshell/shell/ZrBitmapImage.h"
#include "platform/Bitmap.h"

namespace {

// The picture page's view: zoomable, at 20 pixels per millimetre.
constexpr double kPictureScale = 20.0;

QMutex& SimulationOutputMutex() {
    static QMutex mutex;
    return mutex;
}

bool IsExcellon(const ZrLayerref* layer) {
    const FileFormat* format = layer ? layer->GetFileFormat() : nullptr;
    return format && format->GetFileType() == FILE_EXCELLON;
}

// Writes the layer with the writers' default number format.
template <class Writer>
ExportStatus WriteLayer(ZrLayerref* layer, const QString& path) {
    Writer writer;
    writer.SetParam(layer, ExportFormat(), QFile::encodeName(path).constData());
    return writer.ExportFile();
}

}  // namespace

std::atomic<bool>& ZrAuditLP::SimulationOutputBusy() {
    static std::atomic<bool> busy{false};
    return busy;
}

void ZrAuditLP::ShowMessage(const QString& text) {
    ZrMessageBox box;
    box.addButton(QMessageBox::Ok);
    box.setText(text);
    box.exec();
}

// ---- Layer dialogs and output ----

void ZrAuditLP::OnColorDlg() {
    ZrLayer* layer = currentLayerref ? currentLayerref->GetLayer() : nullptr;
    if (!layer) return;
    ZrLayerref* asked = currentLayerref;
    // The panel lets go of the layer when the job closes while the dialog runs.
    const auto stillThere = [this, asked]() -> ZrLayer* {
        return currentLayerref == asked ? asked->GetLayer() : nullptr;
    };
    if (!ZrLayerItem::AskLayerColour(this, layer, stillThere)) return;
    if (winMsg) Q_EMIT winMsg->UpdateLP();
    Redraw();
}

void ZrAuditLP::OnDrlFormat() {
    if (RunHoldsBoard()) return;
    if (!IsExcellon(currentLayerref)) {
        ShowMessage(tr("The selected layer is not a EXCELLON format file and does not support format adjustment !"));
        return;
    }
    if (!drillFormatDlg) drillFormatDlg = new ZrDrillFormat(this);
    drillFormatDlg->winMsg = winMsg;
    drillFormatDlg->SetLayerref(currentLayerref);
    drillFormatDlg->show();
}

void ZrAuditLP::OutPutLayerGerber() {
    ZrLayerref* layer = currentLayerref;
    if (!layer || !layer->GetLayer()) return;
    const bool excellon = IsExcellon(layer);
    ZrWorkspace* ws = Workspace();
    const QString folder = ws ? ZrRecentlyFile::GetInstance()->GetJobFileInfo(ws->getFileId()).path : QString();
    // The proposed name ends in ".gbr" for a drill layer too; the file is
    // Excellon all the same.
    const QString proposed =
        folder + QLatin1Char('/') + QString::fromWCharArray(layer->GetLayer()->GetName()) + QStringLiteral(".gbr");
    const QString path = askSavePath(tr("Save File"), proposed);
    if (path.isEmpty()) return;
    const ExportStatus status =
        excellon ? WriteLayer<ExportExcellon>(layer, path) : WriteLayer<ExportRs274x>(layer, path);
    if (!status.ok()) ShowMessage(tr("The layer could not be written to %1 !").arg(path));
}

// ---- Simulation picture ----

void ZrAuditLP::on_btn_sim_clicked() {
    ZrWorkspace* ws = Workspace();
    ZrContext* context = ws ? ws->GetActiveContext() : nullptr;
    if (context && context->GetShowImage())
        Q_EMIT Btn_actual_clicked();
    else
        Q_EMIT Btn_simpic_clicked();
}

void ZrAuditLP::OnShowSimpicDlg(bool isshow) {
    if (!Ready()) return;
    ui->stackedWidget->setCurrentIndex(isshow ? 1 : 0);
    Workspace()->SetShowImage(isshow, isshow ? ui->btn_top->isChecked() : true, true, kPictureScale);
    Redraw();
}

void ZrAuditLP::ShowSide(bool top) {
    if (!Ready()) return;
    Workspace()->SetShowImage(true, top, true, kPictureScale);
    Redraw();
}

void ZrAuditLP::on_btn_top_clicked() { ShowSide(true); }

void ZrAuditLP::on_btn_bottom_clicked() { ShowSide(false); }

void ZrAuditLP::onSelectTopOrBot(bool is_top) {
    if (!winMsg || !winMsg->showImage) return;
    (is_top ? ui->btn_top : ui->btn_bottom)->click();
}

void ZrAuditLP::OnPCBColChanged(int index) {
    if (!Ready()) return;
    Workspace()->SetPCBColor(index);
    Redraw();
}

void ZrAuditLP::OnSurfChanged(int index) {
    if (!Ready()) return;
    Workspace()->SetSurf(index);
    Redraw();
}

void ZrAuditLP::on_checkBox_clicked() {
    if (!Ready()) return;
    Workspace()->SetIsSilk(ui->checkBox->isChecked());
    Redraw();
}

// Both pictures are composed here, on the user-interface thread that owns
// the workspace, as saveImage composes them (the bottom side seen from
// below, mirrored); the worker gets the finished images and only encodes
// and writes them, so it never touches the job or the view.
void ZrAuditLP::on_output_sum_dia_btn_clicked() {
    // A click while the handler runs (from a nested event loop) is ignored
    // like one while the worker runs.
    std::unique_lock<QMutex> lock(SimulationOutputMutex(), std::try_to_lock);
    if (!lock.owns_lock() || SimulationOutputBusy()) return;
    const QString folder = askFolder(tr("Please select the file save path"), QStringLiteral("./"));
    if (folder.isEmpty()) return;
    SimulationOutputBusy() = true;
    JoinOutputWorker(false);
    QImage top;
    QImage bottom;
    if (Ready()) {
        Workspace()->ZoomHome();
        top = ZrBitmapIntoImage(Workspace()->getImage(true));
        bottom = ZrBitmapIntoImage(Workspace()->getImage(false), true);
    }
    const QString topPath = folder + QStringLiteral("/top_layer.png");
    const QString bottomPath = folder + QStringLiteral("/bottom_layer.png");
    outputCancel = false;
    outputWorker = std::thread([this, topPath, bottomPath, top, bottom] {
        const bool topSaved = !top.isNull() && top.save(topPath, "PNG");
        // The bottom picture is written also when the top one failed.
        const bool bottomSaved = !outputCancel && !bottom.isNull() && bottom.save(bottomPath, "PNG");
        Q_EMIT outputFileSuccess(topSaved && bottomSaved);
        SimulationOutputBusy() = false;
    });
}

void ZrAuditLP::JoinOutputWorker(bool cancel) {
    if (cancel) outputCancel = true;
    if (outputWorker.joinable()) outputWorker.join();
}

void ZrAuditLP::OnOutputFinished(bool ok) {
    ShowMessage(ok ? tr("output sucessed !") : tr("output failed !"));
    Redraw();
}
