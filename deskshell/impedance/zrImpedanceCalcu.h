#pragma once

#include <QImage>
#include <QString>
#include <QVector>
#include <functional>
#include <memory>

#include "deskshell/impedance/ImpedanceParameters.h"
#include "deskshell/impedance/ImpedanceRequests.h"
#include "deskshell/impedance/ImpedanceStructures.h"
#include "deskshell/impedance/StackUpHeights.h"
#include "deskshell/impedance/StackUpTemplate.h"
#include "deskshell/impedance/Ui_zrImpedanceCalcu.h"
#include "deskshell/impedance/ZrLayerNameList.h"
#include "deskshell/shell/ZrDialog.h"

class QCloseEvent;
class QComboBox;
class QFont;
class QPainter;
class QPdfWriter;
class QTableWidgetItem;
class ResultItemDelegate;
class zrImpedanceConfigSetting;
class zrMaterialList;

// The impedance calculator window. Its upper half holds the board's
// stack-up: a table of layers from the top with a picture each, the layer
// count, board and copper thickness and structure selectors that pick a
// template of the template tree, and the pressing and complete board
// thickness. Its lower half holds the impedance rows and structure pages.
class zrImpedanceCalcu : public ZrDialog {
    Q_OBJECT
public:
    explicit zrImpedanceCalcu(QWidget* parent = nullptr);
    ~zrImpedanceCalcu() override;

    // Prepares the window for a board of `layers` copper layers and board
    // thickness `thickness` (mm as text, "1.6"); `language` picks the
    // template and material folders and is kept when empty.
    void SetBoardInfo(int layers, const QString& thickness, const QString& language);

    // The stack-up as a picture for the report, or null for a zero size or
    // an empty stack-up; fills the pressing and complete thickness texts.
    std::unique_ptr<QImage> drawStackPicture(int width, int height, QString* pressing, QString* complete,
                                             int whiteBackground);
    int stackColumnWidth(int column, const QFont& font) const;
    static QString stackPicturePath(int materialType);

    // Asks the user for a file: `save` chooses a file to write. Tests replace
    // it; by default it runs the file dialog.
    std::function<QString(bool save, const QString& title, const QString& folder, const QString& filter)>
        chooseFileName;

    // Read access for the owner and the tests.
    const Ui_zrImpedanceCalcu& form() const { return ui; }
    const QVector<StackUpTemplate>& layers() const { return stackLayers; }
    const QStringList& copperLayerNames() const { return layerNames.GetLayerNames(); }
    int currentLayerCount() const { return layerCount; }
    QString currentBoardThickness() const { return boardThickness; }
    QString currentCopperThickness() const { return copperThickness; }
    QString currentStructureName() const { return structureName; }
    bool isStackEdited() const { return stackEdited; }
    zrMaterialList* materialList() const { return materialListDlg; }
    zrImpedanceConfigSetting* configSetting() const { return configSettingDlg; }
    int impedanceRow() const { return currentImpedanceRow; }

    // Impedance table columns and the item role that holds a row's record.
    enum ImpedanceColumn {
        kColumnDemand = 0,
        kColumnTestLayer = 1,
        kColumnMode = 2,
        kColumnUpper = 3,
        kColumnLower = 4,
        kColumnWidth = 5,
        kColumnSpacing = 6,
        kColumnDistance = 7,
        kColumnResult = 8,
        kImpedanceColumns = 9,
    };
    static constexpr int kRecordRole = Qt::UserRole + 1;

    // Structures, records and structure pages.
    int structureIndex(int row, int mode) const;
    static int structureCode(int structure);
    bool isOuterLayer(const QString& layer) const;
    // The record of a row (a copy; the default record when it has none) and
    // storing a changed copy back.
    ImpedanceParameters rowRecord(int row) const;
    void storeRowRecord(int row, const ImpedanceParameters& record);
    // The layer texts of a row's selectors and its mode index (-1 without).
    impedance::RowLayers rowLayers(int row) const;
    int rowMode(int row) const;
    void showParameterPage(int structure, const ImpedanceParameters& record);
    void readParameterPage(int row, ImpedanceParameters& record);
    // Writes a record into structure page `structure` (toRecord false) or
    // reads the page into it (true); only the fields of that page.
    void transferParameterPage(int structure, ImpedanceParameters& record, bool toRecord);
    double etchAllowance(int row, bool millimetres) const;
    void applySolverConstants(ImpedanceParameters& record, int row) const;

    // Trace thickness and dielectric heights from the stack-up.
    bool findStackLayer(const QString& name, StackUpTemplate& out) const;
    static bool layerHoldsName(const StackUpTemplate& layer, const QString& name);
    bool orderLayers(const QString& a, const QString& b, QString& upper, QString& lower) const;
    int referenceSide(const QString& testLayer, int row) const;
    bool lowerReferenceThroughCore(const QString& testLayer, int row) const;
    double copperRate() const;
    double traceThickness(int row, bool outer) const;
    bool dielectricDistance(const QString& testLayer, const QString& reference, double& height, bool forH2) const;
    double embeddedCopperH1(const QString& test, const QString& reference, const QString& upper,
                            const QString& lower) const;
    double embeddedCopperH2(const QString& test, const QString& reference, const QString& upper,
                            const QString& lower) const;
    void updateDielectricHeights(int row, ImpedanceParameters& record) const;

    // The impedance table.
    int addImpedanceRow();
    void showImpedanceRow(int row);
    void refreshImpedanceRows(bool takeSolverConstants, bool rebuildSelectors);
    void refreshRowLayers(int row);
    void fillUpperReferences(int row);
    void fillLowerReferences(int row);
    void updateSpacingCell(int row);
    void updateDistanceCell(int row);
    void updateTraceThickness(int row);
    void setActualImpedance(int row, const QString& text, bool matched);
    void setImpedanceCellText(int row, int column, const QString& text);
    static bool isImpedanceMatched(double a, double b);

    // The reports: the stack and impedance PDF and the impedance bar file.
    // Coordinates are device units of the printable area; the list and the
    // diagrams are laid out on 1278 units and scaled to `width`.
    void drawTextCell(QPainter* painter, int x, int y, int width, int height, const QFont& font, int alignment,
                      const QString& text, bool border, int indent = 0);
    void drawPageHeader(QPainter* painter, int top, const QFont& font);
    void drawPageFooter(QPainter* painter, int y, int height, const QFont& font, const QString& text);
    int drawImpedanceList(QPdfWriter* writer, QPainter* painter, const QFont& headerFont, int y, int width,
                          int bottom, int top, int& pageNumber);
    int drawImpedanceDiagrams(QPdfWriter* writer, QPainter* painter, const QFont& headerFont, int y, int width,
                              int bottom, int top, int& pageNumber);
    void buildDiagramTexts(int unit, int structure, int row, const ImpedanceParameters& record, int& lineCount,
                           QString& picture, QString& information, QString& parameters);
    QString impedanceCellText(int row, int column) const;
    QString barLayerName(const QString& layer) const;
    static bool writeLocalTextFile(const QString& path, const QString& text);

    // Calculation requests through the impedance service. Each waits for
    // the answer in a local event loop; meanwhile the calculation buttons,
    // the impedance table and the stack-up editing are disabled, and an
    // answer is stored only into the row that still holds the record it was
    // sent for. The calculations return 0 on success, -1 when nothing was
    // sent or the exchange failed locally, -2 when the service refused.
    static void toCalcParameters(const ImpedanceParameters& record, ImpedanceCalcParameters& block);
    static void splitInverseResult(const QVector<double>& values, double& first, double& second);
    int calculateImpedanceRow(int row, bool showMessage, bool fromPage);
    int calculateInverse(int row, int inverseTarget);
    bool isCalculationPending() const { return calculationDepth > 0; }

private:
    friend class CalculationScope;
    void setCalculationPending(bool pending);
    // The width item of row `row` when it holds the row's record, else null.
    QTableWidgetItem* recordItem(int row) const;
    // Whether row `row` still has the width item `item` holding `sent`.
    bool rowStillHolds(int row, const QTableWidgetItem* item, const ImpedanceParameters& sent) const;
    void writeRecordCells(int row, const ImpedanceParameters& record, const impedance::CellWrites& cells);
    void inverseCalculateTableRow(int row);
    int calculationDepth = 0;
    // The widgets the calculation disabled, with whether each was enabled.
    QVector<QPair<QWidget*, bool>> enabledBeforeCalculation;
    bool configurationChangedWhileBusy = false;

Q_SIGNALS:
    void ProcessOptUpdata(int layerCnt, int boardThick, int calCnt, int calExport);

public Q_SLOTS:
    void editingFinishedLayer();
    void boardThicknessIndexChanged(int);
    void copperThicknessIndexChanged(int);
    void structureIndexChanged(int);
    void unitIndexChanged(int);
    void testLayerIndexChanged(int index);
    void impeIndexChanged(int index);
    void topIndexChanged(int index);
    void botIndexChanged(int index);
    void showMenuImpedance(const QPoint& pos);
    void delImpedanceAction();
    bool eventFilter(QObject* obj, QEvent* e) override;
    void impedanceClickitemChanged(QTableWidgetItem* item);
    void cellImpedanceChanged(int row, int column);
    void addNewImpedanceRecord();
    void pushButtonOSW1Calculation();
    void pushButtonISW1Calculation();
    void pushButtonODW1Calculation();
    void pushButtonODS1Calculation();
    void pushButtonIDW1Calculation();
    void pushButtonIDS1Calculation();
    void pushButtonOCSW1Calculation();
    void pushButtonOCSD1Calculation();
    void pushButtonOCDW1Calculation();
    void pushButtonOCDS1Calculation();
    void pushButtonOCDD1Calculation();
    void pushButtonICSW1Calculation();
    void pushButtonICSD1Calculation();
    void pushButtonICDW1Calculation();
    void pushButtonICDS1Calculation();
    void pushButtonICDD1Calculation();
    void calculationAllImpedance();
    void exportTmpedanceTable();
    void inverseCalculationAllImpedance();
    void loadStackUpTemplate();
    void saveStackUpTemplate();
    void setDlgTitle(QString fileName);
    void changeMainStackUpTemplate(const StackUpTemplate& data, int changeType);
    void showMenuStackList(const QPoint& pos);
    void addStackUpAction();
    void replaceStackUpAction();
    void delStackUpAction();
    void refreshAllStackUpName();
    int getCurSelectFromStackTable();
    void setAllStackTableLayerName();
    void processDragStackTable(int srcIndex, int destIndex);
    void pushButtonZ0Calculation();
    void configurationSetting();
    void configurationChange();
    void pushButtonMakeImpedance();
    QString getImpedanceMode(int calMode);
    void onProcessOptUpdata(int layerCnt, int boardThick, int calCnt, int calExport);
    void refreshPressThick();
    void editingFinishedLayerOSW1();
    void editingFinishedLayerISW1();
    void editingFinishedLayerODW1();
    void editingFinishedLayerIDW1();
    void editingFinishedLayerOCSW1();
    void editingFinishedLayerOCDW1();
    void editingFinishedLayerICSW1();
    void editingFinishedLayerICDW1();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // Construction and selectors.
    void connectForm();
    void initBoardThicknessList();
    void initCopperThicknessList();
    void initStackTable();
    void refreshLayerNameList();
    // A selector's choice of board or copper thickness: loads the template of the new keys.
    void takeThicknessChoice(const QComboBox* box, QString& stored);
    // The layer count of the copper names (empty field for none) and the default board thickness for it.
    void takeLayerCountFromNames();
    // Empties the impedance table and starts it with one row when it has
    // none, else refreshes its rows against the stack-up.
    void restartOrRefreshImpedanceRows(bool hadRows);
    // Reloads the tree template of the current keys.
    bool reloadTreeTemplate();
    void showMessage(const QString& text);
    QString fileDialogFolder() const;

    // Stack table.
    void refreshStackTable();
    void insertStackRow(int row, const StackUpTemplate& layer);
    void updateStackRow(int row, const StackUpTemplate& layer);
    void fillStackRow(int row, const StackUpTemplate& layer);
    void showPressThickness(double pressing);

    // Templates.
    void refreshStructureList(const QString& fileName);
    void fillStructureList(QComboBox* box, const QString& fileName);
    QString currentStructure();
    bool loadStackTemplate(int layers, const QString& thickness, const QString& copper, const QString& lang,
                           int unused);

    // Impedance table set-up and its selectors.
    void initUnitList();
    void initImpedanceTable();
    QComboBox* newRowSelector(int row, int column, void (zrImpedanceCalcu::*slot)(int));
    QComboBox* rowSelector(int row, int column) const;
    // The row whose cell widget in `column` is `selector`, -1 for none: the
    // selectors follow their rows when rows above them are deleted.
    int selectorRow(const QObject* selector, int column) const;
    // Refills a reference selector from `candidates`: "/" and disabled
    // without any, else the candidate at `selected` (-1 the last).
    void fillReferences(QComboBox* box, const QStringList& candidates, int selected);
    void setCellApplies(int row, int column, bool applies);
    void editingFinishedWidth(QLineEdit* lower, QLineEdit* upper);
    stackup::HeightContext heightContext() const;
    int unitFlag() const;

    Ui_zrImpedanceCalcu ui;
    int layerCount = 0;
    QString boardThickness;
    QString copperThickness;
    QString structureName;
    QString language = QStringLiteral("zh");
    QVector<StackUpTemplate> stackLayers;
    ZrLayerNameList layerNames;
    bool indexChangesEnabled = true;
    int currentImpedanceRow = 0;
    bool stackEdited = false;
    zrMaterialList* materialListDlg = nullptr;
    zrImpedanceConfigSetting* configSettingDlg = nullptr;
    ResultItemDelegate* resultDelegate = nullptr;
    // Set while the program writes table cells: only the user's edits are
    // parsed into the records.
    bool programWrite = false;
};
