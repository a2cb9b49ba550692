#pragma once

#include <QImage>
#include <QString>
#include <QVector>
#include <functional>
#include <memory>

#include "deskshell/impedance/StackUpTemplate.h"
#include "deskshell/impedance/Ui_zrImpedanceCalcu.h"
#include "deskshell/impedance/ZrLayerNameList.h"
#include "deskshell/shell/ZrDialog.h"

class QCloseEvent;
class QFont;
class QTableWidgetItem;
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
    double copperRate() const;

    // Templates.
    void refreshStructureList(const QString& fileName);
    void fillStructureList(QComboBox* box, const QString& fileName);
    QString currentStructure();
    bool loadStackTemplate(int layers, const QString& thickness, const QString& copper, const QString& lang,
                           int unused);

    // Impedance table hooks.
    void initUnitList();
    void initImpedanceTable();
    void addImpedanceRow();
    void showImpedanceRow(int row);
    void refreshImpedanceRows(bool takeConstants, bool rebuildSelectors);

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
};
