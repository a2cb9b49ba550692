#pragma once

#include <QMap>
#include <QMutex>
#include <QPersistentModelIndex>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <unordered_map>
#include <vector>

#include "auditcore/bomsmt/FileEditOperate.h"
#include "deskshell/bom/BomInfoUpload.h"
#include "deskshell/boardview/ZrWinMsg.h"
#include "deskshell/shell/ZrDialog.h"

class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QProgressDialog;
class QPushButton;
class QTableWidgetItem;
class QTimer;
class QWidget;
class Ui_zrBomFileAnalysis;
class zrBomtemplateSetting;
class zrComboxHeaderView;
class zrCustomizeCombox;
namespace bomchecks {
struct ResultCellPlan;
}
struct ZrOperationInfo;

using BomCheckResult = STUBOMCHECKRESULT;

// The web-shop part lookup the window hands to its sheet model: 0 with the
// package and description the shop gave (each only when it gave one), -1
// for an empty part number, -2 for no reply, -3 for a reply without
// "error_code", else the shop's code. Runs on the thread of the check.
int onSearchPartNumber(std::string partNumber, std::string& package, std::string& description);

// The window in which the user works on a bill of materials: it loads one
// sheet of a workbook or a CSV file on a worker thread while a progress
// dialog runs, shows the rows in a table whose header carries one combo box
// per file column for mapping the columns to the standard BOM columns, and
// lets the user edit rows, columns and cells, sort and export. Each row's
// result state lives in its record; the result, search and operation cells
// that draw it exist only for the rows in or near the view, built as rows
// scroll in and dropped as they scroll out. It checks
// the rows with the BOM items the audit rule file switches on (the whole
// sheet on a worker, one row in place) and draws each row's result; it
// looks part numbers up at the web shop, opens the shop's search, cart and
// ordering pages and shows the user's cart count.
//
// The BOM sheet model is owned by the window. A load parses into a fresh
// model that replaces the shown one only on success, so a failed or
// cancelled load leaves the table and the data that the checks and exports
// use as they were.
class zrBomFileAnalysis : public ZrDialog, public ZrAttachMsg {
    Q_OBJECT
public:
    explicit zrBomFileAnalysis(QWidget* parent = nullptr);
    ~zrBomFileAnalysis() override;

    void loadFile(const QString& path);
    void updateWindowTitle(const QString& path);
    // Turns a progress report of the sheet model into the window's texts;
    // runs on the reporting thread.
    void reportProgress(int stage, int step, double percent);
    bool isStopRequested() const { return stopRequested.load(); }

    // The translated (mode 0) or English (mode 1) name of a column code;
    // BLANK has no English name.
    static QString standardColumnName(int code, int mode);

    // Chooses the file to open; tests replace it. An empty answer cancels.
    std::function<QString()> fileChooser;
    // Receives the usage record of every successful load; tests replace it.
    std::function<void(const ZrOperationInfo&)> usageRecorder;
    // Starts the upload of a fully checked BOM (file, component count,
    // error count); by default the report on an upload worker.
    std::function<void(const QString&, int, int)> uploadStarter;
    // The file server and the service the report uses; the network facade's
    // by default.
    BomUploadServices uploadServices;
    // Asks for a file to save (caption, proposed name, filter); tests
    // replace it. An empty answer cancels.
    std::function<QString(const QString&, const QString&, const QString&)> saveFileChooser;

    // Whether the service accepted the content of that MD5 in this window's
    // lifetime, and its marking; both under the ledger's guard.
    bool isUploaded(const QString& md5) const { return uploadLedger->isUploaded(md5); }
    void markUploaded(const QString& md5) { uploadLedger->markUploaded(md5); }
    // Whether an upload worker still runs, and the wait for all of them.
    bool uploadsRunning() const;
    void waitForUploads();
    // The texts of the data columns' header combos, in table order.
    QStringList currentColumnTitles() const;
    // The function introduction's seven numbered lines, blank lines between.
    static QString functionIntroductionText();

    // Read access for the audit window, the template dialog and tests.
    Ui_zrBomFileAnalysis* ui() const { return form; }
    FileEditOperate* sheetModel() const { return fileEdit.get(); }
    zrComboxHeaderView* header() const { return headerView; }
    QProgressDialog* progress() const { return progressDialog; }
    const QString& currentSheetName() const { return sheetName; }
    const std::vector<STUFILEDATA*>& displayedRecords() const { return rowRecords; }
    QTimer* cartTimer() const { return cartCountTimer; }
    QTimer* checkBlinkTimer() const { return blinkTimer; }
    bool isBlinking() const { return blinkCheckButton; }
    // Starts the blinking of the "Bom Analysis" button (every 500 ms).
    void startBlinking();

    // The window whose load or check callbacks are being served.
    static zrBomFileAnalysis* activeWindow();

Q_SIGNALS:
    void openSearchHtml(QString url);
    void uploadBomInfo(QString filePath, int componentCnt, int errorCnt);
    void sendRefreshProgress(QString winText, QString tips, double progress);
    void quitLoop();

public Q_SLOTS:
    void setBtnStyle(bool s);
    void loadBomFile();
    void sheetNameIndexChanged(int index);
    void adjustRowAndCol();
    void showWidgetExcelMenu(QPoint pos);
    void itemWidgetExcelChanged(QTableWidgetItem* item);
    void currentColTextChanged(int col, QString text);
    void searchComponents();
    void checkCurRowBom();
    void delCurlRow();
    void checkAllBom();
    // Keeps the result as the row's state (in its record), sets the row's
    // height and redraws the row's cells when they exist.
    void refreshRowResult(BomCheckResult& result, int row);
    void refreshAllRowResult();
    void refreshShoppingNum(int num);
    bool exportBomFile(QString filePath, QStringList listCol, int fileType = 0, int exportTitleFlag = 0);
    void bomOnline();
    void openShoppingCar();
    void openSearchDlg(QString url);
    void openBomTemplateSetting();
    void openHtmlDlg(QString url, int custom = 0);
    void sendShoppingNum();
    void linkActivated(QString link);
    void onUploadBomInfo(QString filePath, int componentCnt, int errorCnt);
    void addCurlSelectRow();
    void addCurlSelectColumn();
    void setProgress(QString winText, QString tips, double progress);
    void stopProgress();
    void defaultSort();
    void errorSort();
    void returnHome();
    void functionIntroduction();
    void linkActivatedBomCase(QString link);
    void linkActivatedIntroduction(QString link);
    void updateBomStatus();

public:
    // ---- table and column mapping ----
    void buildColumnCatalogue(FileEditOperate& model) const;
    void refreshTable(bool keepHeader);
    void buildHeader();
    void refreshHeaderCombos();
    // Puts a row of the record's cells at the row (-1: at the end), with the
    // height of its result; its three result-column cells follow when the
    // row is near the view.
    void insertRowRecord(STUFILEDATA* record, int row);
    // Builds the result-column cells of the rows in or near the view from
    // their records and drops those of the rows farther away; runs on every
    // scroll and resize and after every change of the rows.
    void showCellsNearViewport();
    void collectSelection(QList<int>& rows, QList<int>& columns, bool clearCells);
    void storeCellText(int row, int column, const QString& text);
    static std::string detailLinesOf(const BomCheckResult& result, int stateBit);
    // The record shown in a table row (the pointer kept with its column-0
    // item); null when the row has no item.
    STUFILEDATA* recordAtRow(int row) const;

    // ---- checks and row results ----
    // Hands the five BOM check items of sys.json in the program folder to
    // the sheet model; true when at least one is on.
    bool loadCheckItems();
    // The table row of a button inside a result-column cell; -1 when none.
    int rowOfCellWidget(QWidget* button) const;
    // The three result-column cells; null for a table of fewer than 4 columns.
    QWidget* buildResultCell(int row, int& height, BomCheckResult* result);
    QWidget* buildSearchCell(int row, int searched);
    QWidget* buildOperationCell();
    static QString searchButtonStyle(int searched);
    bool isErrorSort() const;
    // Designator-repeat details renumbered from file rows to table rows.
    QString mapRowsToDisplay(QString details);
    void showBomMessage(int code);

    // ---- the web shop ----
    // The shop's search page of a table row; "" when nothing to search for.
    QString buildSearchUrl(int row);

    bool eventFilter(QObject* watched, QEvent* event) override;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void wireSignals();
    void setUpProgressDialog();
    void installCallbacks(FileEditOperate& model) const;
    // Runs the work on the worker while a nested event loop runs; false
    // when the window went meanwhile.
    bool runOnWorker(const std::function<void()>& work);
    // Parses on the worker; the parsed model, or null when the window went.
    std::unique_ptr<FileEditOperate> parseOnWorker(std::unique_ptr<FileEditOperate> model, int& result);
    void startUploadWorker(const QString& filePath, int componentCnt, int errorCnt);
    // The copies an upload needs: the file, the counts, the user id, the
    // signing key and the endpoint.
    static BomUploadJob uploadJobOf(const QString& filePath, int componentCnt, int errorCnt);
    // Writes a built-in resource to the path (replacing it); false when the
    // file cannot be written.
    static bool copyResource(const QString& resource, const QString& path);
    // Asks for the number of sets to order; "" on cancel or no whole number.
    QString askPurchaseSets();
    // The table position (1-based) of a 1-based file row; 0 when not shown.
    int displayPositionOf(int fileRow) const;
    // What a row's result cell shows, and the cell itself (marked with the
    // plan's key, so that a redraw keeps cells that would not change).
    bomchecks::ResultCellPlan resultPlanOf(const BomCheckResult* result);
    QWidget* newResultCell(int row, const bomchecks::ResultCellPlan& plan);
    // A row's items, its record and the height of its result; no cells.
    void fillRow(STUFILEDATA* record, int row);
    // The missing result-column cells of a row, built from its record.
    void buildRowCells(int row);
    void dropRowCells(int row);
    // Sets a row's cell widget, placed on its cell at once.
    void placeCell(int row, int column, QWidget* cell);
    // Runs the work with each shown record's table row at hand.
    void withRowPositions(const std::function<void()>& work);
    void showLoadedModel(std::unique_ptr<FileEditOperate> model, const QString& path);
    void showMessage(const QString& text);
    zrCustomizeCombox* newHeaderCombo(int column);
    QStringList unassignedNames() const;

    Ui_zrBomFileAnalysis* form = nullptr;
    std::unique_ptr<FileEditOperate> fileEdit;
    QString sheetName;
    QString bomFilePath;
    zrComboxHeaderView* headerView = nullptr;
    zrBomtemplateSetting* templateDialog = nullptr;
    QProgressDialog* progressDialog = nullptr;
    QPushButton* progressCancelButton = nullptr;
    QTimer* cartCountTimer = nullptr;
    QTimer* blinkTimer = nullptr;
    // The file contents the service accepted (under its guard), shared
    // with the upload workers.
    std::shared_ptr<BomUploadLedger> uploadLedger = std::make_shared<BomUploadLedger>();
    std::vector<STUFILEDATA*> rowRecords;
    bool cartRequestBusy = false;
    std::atomic<bool> stopRequested{false};
    bool blinkCheckButton = false;
    // The running load's or check's worker; joined before the window goes.
    std::thread worker;
    // The uploads after full checks; a finished one is joined when the next
    // starts, the running ones before the window goes.
    struct UploadWorker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    std::vector<UploadWorker> uploadWorkers;
    // While all rows are redrawn: each shown record's table row.
    const std::unordered_map<const STUFILEDATA*, int>* displayPositions = nullptr;
    // The result cells of the rows that hold their cell widgets; they follow
    // their rows through insertions, deletions and column changes.
    std::vector<QPersistentModelIndex> liveCells;
    // While the table is refilled no row gets cells; while cells are placed
    // the scroll and resize they cause place none again.
    bool refilling = false;
    bool placingCells = false;
};
