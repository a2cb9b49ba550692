// The result and order panel's order valuation and ordering: the order form
// filled from the table, the run's values and the order parameters, the
// valuation sent away from the user interface's thread, the reply shown, and
// the order placed.
#include <QBrush>
#include <QColor>
#include <QLabel>
#include <QTableWidget>
#include <QTableWidgetItem>

#include <algorithm>

#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/model/ZrJob.h"
#include "deskshell/audititems/ZrAuditHoleKinds.h"
#include "deskshell/auditwindow/OrderFormRules.h"
#include "deskshell/auditwindow/ZrAuditOP.h"
#include "deskshell/boardview/ZrGLWidget.h"
#include "deskshell/net/NetFacadeSettings.h"
#include "deskshell/net/ZrNetConnect.h"
#include "deskshell/shell/ZrDpi.h"
#include "deskshell/shell/ZrMessageBox.h"
#include "deskshell/shell/ZrRecentlyFile.h"
#include "deskshell/shell/ZrTableWidget.h"

namespace {

// Defaults of the order classes when a row holds no usable value.
constexpr double kDefaultTrackMil = 7.0;
// The unit flag given to RowLength differs between the two defaults: FillOrderInfo passes true
// with the track default and false with this one.
constexpr double kDefaultHoleMm = 0.6;

// The special-hole item of a board view's last run, or null.
const ZrAuditSpecialHole* SpecialHoleItem(const ZrGLWidget* view) {
    // The pointer is borrowed from the view's item list, so it is for immediate use and must not
    // be kept across runs.
    if (!view) return nullptr;
    for (ZrAuditItem* item : view->AuditState()->items)
        if (auto* special = dynamic_cast<ZrAuditSpecialHole*>(item)) return special;
    return nullptr;
}

}  // namespace

double ZrAuditOP::ParseLength(const QString& text, bool toMil) { return orderform::ParseLength(text, toMil); }

// Fills the form for both the valuation and the order, and returns false only for a null form. The
// callers set union_type before the call, and the order also its pcb_file_path; no assignment here
// touches those two.
bool ZrAuditOP::FillOrderInfo(ZrNetOrderInfoData* form) {
    if (!form) return false;
    // A row that no run has analysed counts as empty.
    const QString notAnalysed = orderform::PanelText("No analysis");
    // Maps the translated "No analysis" text to an empty string, so that the checks below need to
    // handle just one kind of missing value.
    const auto row = [this, &notAnalysed](const char* key) {
        const QString value = GetRowValue(QLatin1String(key));
        return value == notAnalysed ? QString() : value;
    };
    // toInt yields 0 for text that is not a number, so the "No analysis" text needs no special
    // handling here. SentLayerCount turns the result into the count that both layer fields carry.
    const int layers = orderform::SentLayerCount(GetRowValue(QStringLiteral("Layercnt")).toInt());
    form->layerCount = layers;
    form->blayer = QString::number(layers);
    form->blength = orderform::CentimetreText(boardWidth);
    form->bwidth = orderform::CentimetreText(boardHeight);
    form->units = QString::number(sizeKind);
    form->layoutx = QStringLiteral("1");
    form->layouty = QStringLiteral("1");
    if (ZrGLWidget* view = CurrentView())
        form->note = ZrRecentlyFile::GetInstance()->GetJobFileInfo(view->winMsg->workspace->getFileId()).setInfo;
    // The narrower of track width and spacing decides the class. With a width of 6 and no usable
    // spacing, the spacing becomes 7 and the class is taken from 6.
    const double width = orderform::RowLength(row("MinLineWidth"), true, kDefaultTrackMil);
    const double spacing = orderform::RowLength(row("MinLineSpace"), true, kDefaultTrackMil);
    form->lineweight = orderform::TrackClass(std::min(width, spacing), layers);
    form->pbnum = QStringLiteral("1");
    const QString testPoints = row("TestPoint");
    form->testpoint = testPoints.isEmpty() ? QStringLiteral("0") : testPoints;
    // Receivers connected directly can change the form before the next line runs. Fields assigned
    // above may thus be replaced, while those assigned below overwrite whatever a receiver put
    // there. The pointer refers to the caller's local form and must not be kept.
    Q_EMIT UpdateValueParam(form);
    const double hole = orderform::RowLength(row("Aperture"), false, kDefaultHoleMm);
    // Has to follow the signal: bheight is not assigned in this method, so a value set by a
    // receiver is there only from this point on.
    form->vias = orderform::HoleClass(hole, layers, form->bheight);
    form->test.clear();
    form->deltime.clear();
    FillSpecialHoles(form);
    form->impendance = QStringLiteral("0");
    // The first argument tells whether the PadWidth row holds a value at all; minBgaPad is the
    // figure last stored by SetAnalysisValues.
    form->bga = orderform::BgaClass(!row("PadWidth").isEmpty(), minBgaPad);
    form->address = orderform::PanelText(net_facade_settings::DeliveryRegion().toUtf8().constData());
    form->express = orderform::PanelText("SF");
    form->invoice_type = orderform::PanelText("No need");
    form->zknum = orderform::HoleCountText(row("DrlDensity"), totalSets, holeCount);
    const QString gold = row("GoldAreaRatio");
    form->cjarea = gold.isEmpty() ? QStringLiteral("0%") : gold;
    form->tid = net_facade_settings::OrderSiteCode();
    return true;
}

// Both flags fall back to "0" when there is no view or its run holds no special-hole item, so "0"
// can also mean that nothing was examined.
void ZrAuditOP::FillSpecialHoles(ZrNetOrderInfoData* form) const {
    const ZrAuditSpecialHole* special = SpecialHoleItem(CurrentView());
    form->bankong = special && special->FoundHalfHoles() ? QStringLiteral("1") : QStringLiteral("0");
    form->blind = special && special->FoundBlindHoles() ? QStringLiteral("1") : QStringLiteral("0");
}

// Builds no form itself. The request goes to m_sender, and the order data is collected later in
// SendValuation, from the values current at that moment.
void ZrAuditOP::UpdateValueAll() { m_sender->Ask(); }

bool ZrAuditOP::ValuationBusy() const { return m_sender->Busy(); }

// Collects the order data on the calling thread, because FillOrderInfo reads widgets, and gives
// the sender finished data. It also records who asked and for which view, which OnValuationReplied
// needs to judge the reply.
void ZrAuditOP::SendValuation() {
    ZrNetOrderInfoData form;
    form.union_type = winMsg && winMsg->login ? QStringLiteral("3") : QStringLiteral("0");
    FillOrderInfo(&form);
    valuationMessage.clear();
    // The user's request is moved to the one being sent and then cleared, so that a later
    // automatic valuation does not open a message box.
    m_sentByUser = m_askedByUser;
    m_askedByUser = false;
    m_sentView = CurrentView();
    OrderInfoData order;
    if (!ZrNetConnect::GetInstance()->ValuationRequestOf(form, order)) {
        // The application is closing: no request, the display reset.
        m_sender->Cancel();
        // Listeners still get a ValuationFinished, here with -1, so that none is left waiting for
        // a reply.
        ResetPrices();
        Q_EMIT ValuationFinished(-1);
        return;
    }
    m_sender->Send(order, form);
}

// A failure shows its message only if the user asked for the valuation, while valuationMessage
// keeps it in either case. A success is also stored in the audit state of the view it was sent
// for. ValuationFinished comes last, after display and stored state are up to date.
void ZrAuditOP::OnValuationReplied(const ZrValuationReply& reply) {
    // A reply for a design that is no longer in front is kept for it but
    // not shown.
    const bool shown = m_sentView.isNull() || m_sentView == CurrentView();
    if (reply.code != 0) {
        valuationMessage = reply.message;
        if (shown) ResetPrices();
        if (shown && m_sentByUser && !valuationMessage.isEmpty()) {
            valuationMessageBox->setText(valuationMessage);
            // show() returns at once, so the signal below is not held up until the user closes the
            // box.
            valuationMessageBox->show();
        }
    } else {
        if (shown) ShowValuation(reply.result);
        if (m_sentView) m_sentView->AuditState()->valuation = std::make_shared<ZrNetOrderValuationResult>(reply.result);
    }
    Q_EMIT ValuationFinished(reply.code);
}

// Leaves the price table with a single row, "Project Cost" and "$0". The table is emptied first
// because AddPriceRow appends.
void ZrAuditOP::ResetPrices() {
    ui->table_price->setRowCount(0);
    AddPriceRow({orderform::PanelText("Project Cost"), QStringLiteral("0")});
    ResizePriceTable();
    SetQuantity(QStringLiteral("0"));
    SetArea(QStringLiteral("0.0000"));
    SetWeight(QStringLiteral("0.00"));
    SetDelivery(QString());
    SetPrice(QStringLiteral("0.00"));
}

void ZrAuditOP::ShowValuation(const ZrNetOrderValuationResult& reply) {
    SetArea(orderform::AreaText(reply.m));
    SetQuantity(reply.bcount);
    SetWeight(reply.weight);
    SetPrice(reply.total);
    SetDelivery(reply.deltime);

    // Both discount rows start hidden and come back only for a discount that reads as a number
    // other than zero: "0.00" leaves them hidden, "5.00" shows them.
    ui->widget_discount->hide();
    ui->widget->hide();
    ui->discount_amount_label->setText(reply.discount_amount);
    ui->original_price_label_5->setText(orderform::OriginalPrice(reply.discount_amount, reply.total));
    double discount = 0.0;
    if (orderform::ReadDecimal(reply.discount_amount.trimmed(), discount) && discount != 0.0) {
        ui->widget_discount->show();
        ui->widget->show();
    }

    const QList<QPair<QString, QString>> pairs = orderform::CostPairs(reply);
    ui->table_price->setRowCount(0);
    // Two pairs share a table row. Five pairs give i = 0, 2 and 4, so three rows, the last with
    // only its first two cells filled.
    for (int i = 0; i < pairs.size(); i += 2) {
        QStringList texts{pairs[i].first, pairs[i].second};
        if (i + 1 < pairs.size()) texts << pairs[i + 1].first << pairs[i + 1].second;
        AddPriceRow(texts);
    }
    ResizePriceTable();
    ui->value_widget->show();
    ui->table_price->show();
    // Has to come last, because the lines above have just filled and shown the widgets that this
    // hides again.
    if (InternalChannel()) {
        ui->table_price->setRowCount(0);
        ui->table_price->hide();
        ui->widget_discount->hide();
        ui->value_widget->hide();
    }
}

// The test for an empty marker is needed: QString::contains finds an empty string in any text, so
// without it each sales channel would count as internal.
bool ZrAuditOP::InternalChannel() const {
    const QString marker = net_facade_settings::InternalChannel();
    return !marker.isEmpty() && ZrNetConnect::GetInstance()->GetSalesChannel().contains(marker, Qt::CaseSensitive);
}

// Even columns are captions on grey, odd columns are amounts with the currency sign in front.
// Texts beyond the table's columns are dropped, and with fewer texts the remaining cells stay
// empty. The table owns the cells after setItem.
void ZrAuditOP::AddPriceRow(const QStringList& texts) {
    QTableWidget* table = ui->table_price;
    const int row = table->rowCount();
    table->insertRow(row);
    for (int column = 0; column < texts.size() && column < table->columnCount(); ++column) {
        auto* cell = new QTableWidgetItem();
        if (column % 2 == 1) {
            cell->setText(orderform::PanelText("$") + texts[column]);
            cell->setTextAlignment(Qt::AlignCenter);
        } else {
            cell->setText(texts[column]);
            cell->setBackground(QBrush(QColor(223, 223, 223)));
        }
        table->setItem(row, column, cell);
    }
}

// Call it after the rows are in place, since the height is computed from their number. At a factor
// of 1.5 a row is 45 pixels high and three rows make 135. The cast cuts fractions: a width of 274
// gives columns of 68.
void ZrAuditOP::ResizePriceTable() {
    const double dpi = ZrDpiFactor();
    QTableWidget* table = ui->table_price;
    for (int column = 0; column < table->columnCount(); ++column)
        table->setColumnWidth(column, static_cast<int>(table->width() * 0.25));
    const int rowHeight = static_cast<int>(30 * dpi);
    for (int row = 0; row < table->rowCount(); ++row) table->setRowHeight(row, rowHeight);
    table->setFixedHeight(table->rowCount() * rowHeight);
    ui->verticalWidget->setMinimumHeight(static_cast<int>(160 * dpi));
    ui->verticalWidget->setMaximumHeight(static_cast<int>(160 * dpi));
}

void ZrAuditOP::SetArea(const QString& text) {
    ui->label_area->setText(orderform::PanelText("Area: %1").arg(text + orderform::PanelText("square meter")));
}
void ZrAuditOP::SetQuantity(const QString& text) { ui->label_cnt->setText(orderform::PanelText("Qty: %1").arg(text)); }
void ZrAuditOP::SetWeight(const QString& text) {
    ui->label_weight->setText(orderform::PanelText("Weight: %1KG").arg(text));
}
void ZrAuditOP::SetDelivery(const QString& text) {
    ui->label_delivery->setText(orderform::PanelText("Delivery: %1").arg(text));
}
void ZrAuditOP::SetPrice(const QString& text) { ui->label_price->setText(orderform::PanelText("%1").arg(text)); }

// Makes the value cells of the first two rows editable, then stores the run's figures before
// asking for a valuation, because FillOrderInfo reads them. It also ends the pause begun by
// SuspendValuation.
void ZrAuditOP::SetAnalysisValues(const double& minBga, const int& holes) {
    for (int row = 0; row < 2; ++row)
        if (QTableWidgetItem* cell = ui->tableWidget->item(row, 1))
            cell->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled);
    minBgaPad = minBga;
    holeCount = holes;
    valuationPaused = false;
    UpdateValueAll();
}

// Only sets the flag; a valuation already on its way is not cancelled here.
void ZrAuditOP::SuspendValuation() { valuationPaused = true; }

// Zero and negative counts become 1, so FillOrderInfo never passes HoleCountText a count below one
// from here.
void ZrAuditOP::UpdateTotalSet(int totalSet) { totalSets = totalSet <= 0 ? 1 : totalSet; }

// Stored under the file id of the view in front, the same id by which FillOrderInfo reads setInfo
// for the order's note. Without a view the text is dropped.
void ZrAuditOP::UpdateSetInfo(QString setInfo) {
    if (ZrGLWidget* view = CurrentView())
        ZrRecentlyFile::GetInstance()->SetJobSetInfo(view->winMsg->workspace->getFileId(), setInfo);
}
