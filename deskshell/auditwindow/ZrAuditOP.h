#pragma once

#include <QMap>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <memory>

#include "deskshell/auditwindow/ZrAnalysisItemSol.h"
#include "deskshell/auditwindow/ZrAuditOPForm.h"
#include "deskshell/auditwindow/ZrNetOrderRecords.h"
#include "deskshell/auditwindow/ZrValuationSender.h"
#include "deskshell/boardview/ZrWinMsg.h"

class QTableWidgetItem;
class QResizeEvent;
class ZrGLWidget;
class ZrMessageBox;
class ZrViewCommands;

// The panel on the right of the audit window. Its upper table lists the
// board's layer count and size and one row per DFM item with the item's
// value and a coloured button that opens the item's results; the user may
// type the layer count, the size and the values of editable items. Below it
// the panel shows the price of the board, which it asks the online service
// for whenever the board data change, and the order button. It also carries
// the board navigation commands and the switch between the design and the
// simulated picture that the window's menus call.
//
// Item rows are found by the item's key; their first column shows the
// item's display name.
class ZrAuditOP : public QWidget, public ZrAttachMsg {
    Q_OBJECT
public:
    explicit ZrAuditOP(QWidget* parent = nullptr);
    ~ZrAuditOP() override;

    // Column-1 text of the first row of the key; "" when there is none.
    QString GetRowValue(const QString& key) const;
    // Row 0 as a whole number; -1 when it is empty or not a number.
    int GetLayerCount() const;
    void GetSize(double& width, double& height) const;
    // Selects the rows whose column-0 text is `name`, deselects the others.
    void SelectItemRow(const QString& name);
    void ClickRowCheckButton(int row);
    // The row's button in panel-parent coordinates for the tutorial overlay;
    // a null rectangle for a row without a button.
    QRect GetCheckButtonRect(int row) const;
    // After a tab switch or a unit change: the layer count, size and last
    // valuation of the current board view.
    void RestoreFromView();

    // Fills the order form from the table, the run's values and the order
    // parameters (UpdateValueParam); true.
    bool FillOrderInfo(ZrNetOrderInfoData* form);
    void ShowValuation(const ZrNetOrderValuationResult& reply);
    void AddPriceRow(const QStringList& texts);
    void ResizePriceTable();
    void SetArea(const QString& text);
    void SetQuantity(const QString& text);
    void SetWeight(const QString& text);
    void SetDelivery(const QString& text);
    void SetPrice(const QString& text);
    static double ParseLength(const QString& text, bool toMil);

    // The valuation in progress: a request waits for its pause or its reply.
    bool ValuationBusy() const;
    ZrValuationSender* ValuationSender() const { return m_sender; }
    const QString& ValuationMessage() const { return valuationMessage; }

    // The form's widgets.
    std::unique_ptr<Ui_ZrAuditOP> ui;

Q_SIGNALS:
    void orderBtnClickedOpenTips();
    void ShowMeasureDlg();
    void ShowAuditPreDlg();
    void ShowAuditSolDlg(QString itemname);
    void PCBSizeCal(bool isuirel);
    void ShowPCBParamDlg();
    void ShowLayerCntDlg();
    void ShowCalPCBSizeDlg();
    // Emitted while the form is filled; the order parameters fill their
    // fields before it returns (connect it directly).
    void UpdateValueParam(ZrNetOrderInfoData* data);
    void openCenterPeople();
    void processSupplyChain(int type);
    // A valuation's answer has been handled (shown, or the display reset).
    void ValuationFinished(int code);
    // The user chose to open the job of a placed order: its tab name and
    // the job's address on the job server.
    void OrderJobOpen(QString name, QString url);

public Q_SLOTS:
    void OnItemSolModify(ZrAnalysisItemSol sol);
    void OnItemSolAdd(ZrAnalysisItemSol sol);
    void OnItemSolModification(ZrAnalysisItemSol sol);
    void ClearAllItem();
    void OnUnitChange(int unittype);
    void SetSizeInfo(double w, double h, int type = 1);
    void SetLayerCount(const int& count);
    void SetAnalysisValues(const double& minBgaPad, const int& holeCount);
    void SuspendValuation();
    // Values the current board (after the pause that gathers a burst of
    // changes); the reply is shown when it arrives.
    void UpdateValueAll();
    void UpdateTotalSet(int totalSet);
    // The boards per panel the valuation multiplies the holes by.
    int TotalSets() const { return totalSets; }
    void UpdateSetInfo(QString setInfo);
    void onOrderOkBtnclicked();
    void OnTextChange(int row, QString text);
    void OnCloseMsg();
    void OnitemDoubleClicked(QTableWidgetItem* item);
    void on_btn_order_clicked();
    void on_btn_dfm_clicked();
    void on_craftParam_clicked();
    void on_btn_measure_clicked();
    void on_btn_simpic_clicked();
    void ClickSimpic();
    void on_btn_actual_clicked();
    void ClickActual();
    void on_btn_home_clicked();
    void on_btn_left_clicked();
    void on_btn_right_clicked();
    void on_btn_up_clicked();
    void on_btn_down_clicked();
    void on_btn_zoomIn_clicked();
    void on_btn_zoomOut_clicked();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Table rows (ZrAuditOP.cpp).
    void BuildBoardRows();
    void FillItemRow(int row, const ZrAnalysisItemSol& sol);
    QString ValueText(int row, const ZrAnalysisItemSol& sol);
    QPushButton* NewCheckButton(const ZrAnalysisItemSol& sol);
    void SetEntry(QStringList& list, int row, const QString& value);
    void SetBoardCellsEditable(bool on);
    ZrGLWidget* CurrentView() const;
    ZrViewCommands* Commands();
    bool Ready() const;
    void RecordUsage(int operationId) const;
    // Valuation (ZrAuditOPValuation.cpp).
    void SendValuation();
    void OnValuationReplied(const ZrValuationReply& reply);
    void ResetPrices();
    void FillSpecialHoles(ZrNetOrderInfoData* form) const;
    bool InternalChannel() const;
    bool OpenOrderPage(const QString& address) const;
    // The design files of the board in front for an order to carry (a
    // folder, a file or an archive); empty when there are none.
    QString OrderDesignPath() const;
    // After a placed order whose reply names a job of the configured job
    // server (the address) and the order's number: asks whether to open the
    // job in a new tab; false when the reply names none.
    bool OfferOrderJob(const QString& address, const QString& order);

    QMap<int, double> lengthValues;
    int unitMm = 0;
    double boardWidth = -1.0;
    double boardHeight = -1.0;
    QStringList rowPatterns;
    QStringList rowValueTexts;
    QStringList rowKeys;
    ZrMessageBox* formatMessageBox = nullptr;
    ZrMessageBox* valuationMessageBox = nullptr;
    QTableWidgetItem* editedItem = nullptr;
    double minBgaPad = -1.0;
    int holeCount = 0;
    bool valuationPaused = false;
    int sizeKind = 1;
    QString valuationMessage;
    int totalSets = 1;
    // Item key -> table row, and the 21 item keys and display names in row
    // order.
    QMap<QString, int> itemRows;
    QStringList itemKeys;
    QStringList itemNames;

    ZrValuationSender* m_sender = nullptr;
    ZrViewCommands* m_commands = nullptr;
    // Whether the next valuation was asked for by a user's edit, and, for
    // the valuation on its way, that flag and the view it belongs to.
    bool m_askedByUser = false;
    bool m_sentByUser = false;
    QPointer<ZrGLWidget> m_sentView;
};
