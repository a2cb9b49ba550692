#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <memory>

#include "deskshell/auditwindow/ZrAuditOP.h"
#include "deskshell/net/ServiceEnvelope.h"
#include "deskshell/net/tests/facade_test_support.h"
#include "deskshell/orders/ZrPCBParam.h"
#include "deskshell/shell/ZrTableWidget.h"
#include "deskshell/shell/tests/document_fixture.h"
#include "deskshell/testsupport/EventWaits.h"

namespace {

// A result and order panel on the current design of a document window, its
// order parameters read by the real order dialog from a "parameters.json" of
// the test's data folder, and the valuation service played by the loopback
// dispatch server. The panel's pause before a valuation is cut to 10 ms;
// the test that measures the pause puts the 300 ms back.
class OrderPanelFixture : public FacadeFixture {
protected:
    void SetUp() override {
        FacadeFixture::SetUp();
        doc = std::make_unique<TestDocument>();
        QDir().mkpath(DataDir());
        Bridge()->dataDir = DataDir();
        Bridge()->dpiFactor = 1.0;
        WriteParameters("1.6");
        params = std::make_unique<ZrPCBParam>();
        params->SetWinMsg(Bridge());
        panel = std::make_unique<ZrAuditOP>();
        panel->winMsg = Bridge();
        panel->ValuationSender()->SetDelayMs(10);
        QObject::connect(panel.get(), &ZrAuditOP::UpdateValueParam, params.get(), &ZrPCBParam::UpdateValuationPara,
                         Qt::DirectConnection);
        panel->resize(292, 905);
        panel->ClearAllItem();
        AnswerPrice(R"({"total":"120","discount_amount":"0","gch":"120","m":"10000","weight":"0.35",
                        "deltime":"3 days"})");
    }
    void TearDown() override {
        panel.reset();
        params.reset();
        doc.reset();
        FacadeFixture::TearDown();
    }

    // The order parameters with the board thickness text.
    void WriteParameters(const char* thickness) const {
        WriteFileBytes(DataDir() + "/parameters.json",
                       QByteArray(R"({"Quantity":"10","Solder Mask Color":4,"Silkscreen":9,"Via Process":11,
                           "Surface Finish":13,"ENIG Weight":18,
                           "Finished Copper Weight":{"Outer layer":"1oz","Inner layer":"1oz"},"PCB Thickness":")") +
                           thickness + "\"}");
    }
    QString DataDir() const { return m_dir.path() + "/data"; }
    ZrWinMsg* Bridge() const { return doc->view->winMsg; }
    QTableWidget* Table() const { return panel->ui->tableWidget; }
    QString Cell(int row, int column = 1) const {
        const QTableWidgetItem* cell = Table()->item(row, column);
        return cell ? cell->text() : QStringLiteral("<none>");
    }
    QPushButton* Button(int row) const { return qobject_cast<QPushButton*>(Table()->cellWidget(row, 2)); }
    int RowOf(const QString& key) const {
        static const char* const keys[] = {"BreakageLine", "IPCComparison", "MinLineWidth", "MinLineSpace",
                                           "PadWidth", "PadToPadDistance", "GridSearch", "Aperture", "Slot",
                                           "RingHole", "HoleToHole", "HoleToLine", "CopperToEdge", "SpecialHole",
                                           "HoleInPad", "MaskCheck", "DrlDensity", "MarkerPoints",
                                           "GoldAreaRatio", "TestPoint", "RoutCheck"};
        for (int i = 0; i < 21; ++i)
            if (key == QLatin1String(keys[i])) return i + 2;
        return -1;
    }

    // The service's valuation reply: success with the valuation text, or
    // an error code with its message.
    void AnswerPrice(const char* valuation) {
        Json::Value body(Json::objectValue);
        body["code"] = "0";
        body["data"]["valuationinfo"] = valuation;
        m_dispatch.SetAnswer("ValuationOrder", ServiceReply(body));
    }
    void AnswerError(const char* code, const char* message) {
        Json::Value body(Json::objectValue);
        body["code"] = code;
        body["msg"] = message;
        m_dispatch.SetAnswer("ValuationOrder", ServiceReply(body));
    }
    // Waits until the panel has no valuation waiting; false after 30 s.
    bool WaitValuation() const {
        return QTest::qWaitFor([this] { return !panel->ValuationBusy(); }, eventwaits::kHangMs);
    }
    // The order record of the last valuation or order the service received.
    Json::Value SentOrder() const {
        const std::vector<netkit::DispatchCall> calls = CallsOf("ValuationOrder");
        ServiceEnvelope request;
        if (!calls.empty()) request.FromJson(calls.back().argument);
        return JsonOf(request.body.orderinfo);
    }
    int Valuations() const { return static_cast<int>(CallsOf("ValuationOrder").size()) - m_valuationMark; }
    void MarkValuations() { m_valuationMark = static_cast<int>(CallsOf("ValuationOrder").size()); }

    // The summary of an item as the analysis thread sends it.
    static ZrAnalysisItemSol Summary(const QString& key, int state, const QVariant& result, bool isLength = false,
                                     const QString& prefix = QString(), float value = -1.0f) {
        ZrAnalysisItemSol sol;
        sol.key = key;
        sol.name = key + QStringLiteral(" name");
        sol.state = state;
        sol.result = result;
        sol.isLength = isLength;
        sol.valuePrefix = prefix;
        sol.value = value;
        sol.description = key + QStringLiteral(" description");
        return sol;
    }
    // The visible message box of the panel whose text holds `part`, or null.
    QMessageBox* VisibleBox(const QString& part) const {
        for (QMessageBox* box : panel->findChildren<QMessageBox*>())
            if (box->isVisible() && box->text().contains(part)) return box;
        return nullptr;
    }
    void CloseBoxes() const {
        for (QMessageBox* box : panel->findChildren<QMessageBox*>())
            if (box->isVisible()) box->button(QMessageBox::Ok)->click();
        QApplication::processEvents();
    }
    void Screenshot(QWidget* widget, const QString& name) const {
        const QString folder = QString::fromUtf8(PELLORA_PICTURE_DIR);
        QDir().mkpath(folder);
        // The layouts settle first.
        QApplication::processEvents();
        widget->grab().save(folder + "/" + name + ".png");
    }

    std::unique_ptr<TestDocument> doc;
    std::unique_ptr<ZrPCBParam> params;
    std::unique_ptr<ZrAuditOP> panel;
    int m_valuationMark = 0;
};

}  // namespace
