/*
 * Drives the stack-up half of the window: selectors, layer edits and drags change stackLayers, and
 * the table, copper names and impedance rows are then brought in line with it. Layer count, board
 * thickness and copper thickness are the keys of a template, and a new key reloads the stack-up;
 * adding, replacing, deleting or dragging a layer alters it in place and sets stackEdited. While
 * code refills selectors, indexChangesEnabled is off so that their signals start no further
 * reload, and isCalculationPending holds back layer edits while an answer is awaited. After an add
 * or delete the layers are renamed first, because the copper names, and from them the layer count,
 * depend on it.
 */
#include "deskshell/impedance/zrImpedanceCalcu.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QDropEvent>
#include <QFileDialog>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>

#include "deskshell/impedance/StackUpRules.h"
#include "deskshell/impedance/zrImpedanceConfigSetting.h"
#include "deskshell/impedance/zrMaterialList.h"
#include "deskshell/shell/ZrMessageBox.h"

namespace {

// The file dialog the load and save buttons ask through.
QString RunFileDialog(QWidget* parent, bool save, const QString& title, const QString& folder,
                      const QString& filter)
{
    // Both calls give a null string when the user cancels, so callers must take an empty name as
    // no choice.
    return save ? QFileDialog::getSaveFileName(parent, title, folder, filter)
                : QFileDialog::getOpenFileName(parent, title, folder, filter);
}

}  // namespace

zrImpedanceCalcu::zrImpedanceCalcu(QWidget* parent) : ZrDialog(parent)
{
    chooseFileName = [this](bool save, const QString& title, const QString& folder, const QString& filter) {
        return RunFileDialog(this, save, title, folder, filter);
    };
    ui.setupUi(this);
    initUnitList();
    initCopperThicknessList();
    initStackTable();
    initImpedanceTable();
    // Connected after the lists are filled: the copper selector would otherwise call its slot, and
    // with it a template load, during construction.
    connectForm();

    configSettingDlg = new zrImpedanceConfigSetting(this);
    connect(configSettingDlg, &zrImpedanceConfigSetting::configurationChange, this,
            &zrImpedanceCalcu::configurationChange);
    configSettingDlg->loadSetting(ui.comboBoxUnit->currentIndex());
    // Queued, so the handler runs from the event loop after the emitting function has returned,
    // not in the middle of it.
    connect(this, &zrImpedanceCalcu::ProcessOptUpdata, this, &zrImpedanceCalcu::onProcessOptUpdata,
            Qt::QueuedConnection);
}

// findChildren searches recursively, so nested widgets such as those in table cells are covered
// too. Only connections that end at this dialog are cut.
zrImpedanceCalcu::~zrImpedanceCalcu()
{
    // The widget tree goes after this object's members: a field that loses
    // the focus on the way out would call a slot of a half-destroyed dialog.
    for (QObject* child : findChildren<QObject*>()) disconnect(child, nullptr, this, nullptr);
}

// Must run once, after setupUi: a second run would double the connections and each click would
// call its slot twice.
void zrImpedanceCalcu::connectForm()
{
    connect(ui.lineEditLayerCnt, &QLineEdit::editingFinished, this, &zrImpedanceCalcu::editingFinishedLayer);
    connect(ui.comboBoxBoardThickness, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &zrImpedanceCalcu::boardThicknessIndexChanged);
    connect(ui.comboBoxCopperThickness, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &zrImpedanceCalcu::copperThicknessIndexChanged);
    connect(ui.comboBoxStructure, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &zrImpedanceCalcu::structureIndexChanged);
    connect(ui.comboBoxUnit, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &zrImpedanceCalcu::unitIndexChanged);
    // Without this policy the table would not emit customContextMenuRequested, and the menu slot
    // would never run.
    ui.tableWidgetImpedance->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ui.tableWidgetImpedance, &QWidget::customContextMenuRequested, this,
            &zrImpedanceCalcu::showMenuImpedance);
    ui.tableWidgetStack->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ui.tableWidgetStack, &QWidget::customContextMenuRequested, this, &zrImpedanceCalcu::showMenuStackList);

    const std::pair<QPushButton*, void (zrImpedanceCalcu::*)()> buttons[] = {
        {ui.pushButtonZ0Calculation, &zrImpedanceCalcu::pushButtonZ0Calculation},
        {ui.pushButtonOSW1Calculation, &zrImpedanceCalcu::pushButtonOSW1Calculation},
        {ui.pushButtonISW1Calculation, &zrImpedanceCalcu::pushButtonISW1Calculation},
        {ui.pushButtonODW1Calculation, &zrImpedanceCalcu::pushButtonODW1Calculation},
        {ui.pushButtonODS1Calculation, &zrImpedanceCalcu::pushButtonODS1Calculation},
        {ui.pushButtonIDW1Calculation, &zrImpedanceCalcu::pushButtonIDW1Calculation},
        {ui.pushButtonIDS1Calculation, &zrImpedanceCalcu::pushButtonIDS1Calculation},
        {ui.pushButtonOCSW1Calculation, &zrImpedanceCalcu::pushButtonOCSW1Calculation},
        {ui.pushButtonOCSD1Calculation, &zrImpedanceCalcu::pushButtonOCSD1Calculation},
        {ui.pushButtonOCDW1Calculation, &zrImpedanceCalcu::pushButtonOCDW1Calculation},
        {ui.pushButtonOCDS1Calculation, &zrImpedanceCalcu::pushButtonOCDS1Calculation},
        {ui.pushButtonOCDD1Calculation, &zrImpedanceCalcu::pushButtonOCDD1Calculation},
        {ui.pushButtonICSW1Calculation, &zrImpedanceCalcu::pushButtonICSW1Calculation},
        {ui.pushButtonICSD1Calculation, &zrImpedanceCalcu::pushButtonICSD1Calculation},
        {ui.pushButtonICDW1Calculation, &zrImpedanceCalcu::pushButtonICDW1Calculation},
        {ui.pushButtonICDS1Calculation, &zrImpedanceCalcu::pushButtonICDS1Calculation},
        {ui.pushButtonICDD1Calculation, &zrImpedanceCalcu::pushButtonICDD1Calculation},
        {ui.pushButtonParameterConfig, &zrImpedanceCalcu::configurationSetting},
        {ui.pushButtonAllCalculation, &zrImpedanceCalcu::calculationAllImpedance},
        {ui.pushButtonExportPressInfo, &zrImpedanceCalcu::exportTmpedanceTable},
        {ui.pushButtonAddImpedance, &zrImpedanceCalcu::addNewImpedanceRecord},
        {ui.pushButtonAllInverseCalculation, &zrImpedanceCalcu::inverseCalculationAllImpedance},
        {ui.pushButtonLoadStack, &zrImpedanceCalcu::loadStackUpTemplate},
        {ui.pushButtonSaveStack, &zrImpedanceCalcu::saveStackUpTemplate},
        {ui.pushButtonMakeImpedance, &zrImpedanceCalcu::pushButtonMakeImpedance},
    };
    for (const auto& [button, slot] : buttons) {
        connect(button, &QPushButton::clicked, this, slot);
        // An auto-default button in a dialog can be pressed by Enter in a text field; with this
        // off, Enter just finishes the edit.
        button->setAutoDefault(false);
    }

    // Only the lower widths get a slot, since the upper ones are disabled below and take no
    // typing.
    const std::pair<QLineEdit*, void (zrImpedanceCalcu::*)()> widths[] = {
        {ui.lineEditOSW1, &zrImpedanceCalcu::editingFinishedLayerOSW1},
        {ui.lineEditISW1, &zrImpedanceCalcu::editingFinishedLayerISW1},
        {ui.lineEditODW1, &zrImpedanceCalcu::editingFinishedLayerODW1},
        {ui.lineEditIDW1, &zrImpedanceCalcu::editingFinishedLayerIDW1},
        {ui.lineEditOCSW1, &zrImpedanceCalcu::editingFinishedLayerOCSW1},
        {ui.lineEditOCDW1, &zrImpedanceCalcu::editingFinishedLayerOCDW1},
        {ui.lineEditICSW1, &zrImpedanceCalcu::editingFinishedLayerICSW1},
        {ui.lineEditICDW1, &zrImpedanceCalcu::editingFinishedLayerICDW1},
    };
    for (const auto& [edit, slot] : widths) connect(edit, &QLineEdit::editingFinished, this, slot);
    // The impedance side fills the upper trace widths.
    for (QLineEdit* edit : {ui.lineEditOSW2, ui.lineEditISW2, ui.lineEditODW2, ui.lineEditIDW2, ui.lineEditOCSW2,
                            ui.lineEditOCDW2, ui.lineEditICSW2, ui.lineEditICDW2})
        edit->setEnabled(false);
}

void zrImpedanceCalcu::initCopperThicknessList()
{
    ui.comboBoxCopperThickness->clear();
    ui.comboBoxCopperThickness->addItems({QStringLiteral("0.5oz"), QStringLiteral("1oz")});
    ui.comboBoxCopperThickness->setCurrentIndex(0);
    // The member mirrors the selector so that takeThicknessChoice can tell a real change from a
    // repeated choice.
    copperThickness = ui.comboBoxCopperThickness->currentText();
}

// Callers turn indexChangesEnabled off first. Clearing the box emits an index change with empty
// text, which takeThicknessChoice would otherwise store over boardThickness before the lookup
// below.
void zrImpedanceCalcu::initBoardThicknessList()
{
    QComboBox* box = ui.comboBoxBoardThickness;
    box->clear();
    box->addItems({"0.6", "0.8", "1.0", "1.2", "1.6", "2.0", "2.5"});
    // Only an empty thickness gets a default: 8 layers give "1.6", entry 4 of the list, and 12
    // layers give "2.0", entry 5. A value the caller has set is kept.
    if (boardThickness.isEmpty())
        boardThickness = layerCount < 12 ? QStringLiteral("1.6") : QStringLiteral("2.0");
    const int index = box->findText(boardThickness);
    // A thickness outside the list stays the folder key; the selector shows its first entry.
    box->setCurrentIndex(index >= 0 ? index : 0);
    // Fewer than four layers, including none, force 1oz. The selector's slot is held off at this
    // point, so the member is copied by hand. Nothing here returns to 0.5oz when the count rises
    // again.
    if (layerCount < 4) {
        ui.comboBoxCopperThickness->setCurrentText(QStringLiteral("1oz"));
        copperThickness = ui.comboBoxCopperThickness->currentText();
    }
}

void zrImpedanceCalcu::initStackTable()
{
    QTableWidget* table = ui.tableWidgetStack;
    table->setColumnCount(5);
    const int widths[] = {80, 270, 80, 100, 80};
    for (int column = 0; column < 5; ++column) table->setColumnWidth(column, widths[column]);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setDragDropMode(QAbstractItemView::InternalMove);
    table->setDragEnabled(true);
    table->setAcceptDrops(true);
    table->viewport()->setAcceptDrops(true);
    // Drops on an item view are delivered to its viewport, so a filter on the table itself would
    // not see them.
    table->viewport()->installEventFilter(this);
    QHeaderView* header = table->horizontalHeader();
    for (int column = 0; column < 5; ++column)
        header->setSectionResizeMode(column, column == 1 ? QHeaderView::Stretch : QHeaderView::ResizeToContents);
    table->verticalHeader()->setVisible(false);
    // Rows of 20 pixels are lower than the style's least section height.
    table->verticalHeader()->setMinimumSectionSize(1);
    header->setVisible(false);
}

// Sets the keys first, then refills the selectors, loads the template and starts the impedance
// table afresh with one selected row. The order matters: the list set-up reads layerCount and
// boardThickness, and the first row is to start from the new stack-up.
void zrImpedanceCalcu::SetBoardInfo(int layers, const QString& thickness, const QString& lang)
{
    // A board change while a calculation waits would receive its answer.
    if (isCalculationPending()) return;
    layerCount = layers;
    boardThickness = thickness;
    if (!lang.isEmpty()) language = lang;
    ui.lineEditLayerCnt->setText(layers == 0 ? QString() : QString::number(layers));
    // Held off until the last step, so a selector signal cannot load a template from half-set
    // keys.
    indexChangesEnabled = false;
    initBoardThicknessList();
    refreshStructureList(QString());
    ui.tableWidgetImpedance->clearContents();
    ui.tableWidgetImpedance->setRowCount(0);
    loadStackTemplate(layerCount, boardThickness, ui.comboBoxCopperThickness->currentText(), language, 1);
    addImpedanceRow();
    ui.tableWidgetImpedance->selectRow(0);
    showImpedanceRow(0);
    indexChangesEnabled = true;
}

void zrImpedanceCalcu::restartOrRefreshImpedanceRows(bool hadRows)
{
    if (hadRows) {
        // Kept rows rebuild their selectors, as the layers they offer may have changed, but do not
        // take new solver constants; configurationChange is the path that does.
        refreshImpedanceRows(false, true);
        return;
    }
    ui.tableWidgetImpedance->clearContents();
    ui.tableWidgetImpedance->setRowCount(0);
    addImpedanceRow();
    ui.tableWidgetImpedance->selectRow(0);
    showImpedanceRow(0);
}

bool zrImpedanceCalcu::reloadTreeTemplate()
{
    // The board thickness comes from the member because it may hold a value the selector does not
    // list. The copper thickness comes from the selector itself.
    return loadStackTemplate(layerCount, boardThickness, ui.comboBoxCopperThickness->currentText(), language, 1);
}

void zrImpedanceCalcu::editingFinishedLayer()
{
    bool ok = false;
    int count = ui.lineEditLayerCnt->text().toInt(&ok);
    // Empty or non-numeric text counts as zero layers.
    if (!ok) count = 0;
    indexChangesEnabled = false;
    // editingFinished also fires when the field merely loses the focus, so an unchanged count on
    // an unedited stack-up must do nothing.
    if (count != layerCount || stackEdited) {
        layerCount = count;
        // Cleared so that the default for the new count is chosen: going from 8 to 14 layers
        // changes "1.6" to "2.0".
        boardThickness.clear();
        initBoardThicknessList();
        refreshStructureList(QString());
        const bool hadRows = ui.tableWidgetImpedance->rowCount() >= 1;
        reloadTreeTemplate();
        restartOrRefreshImpedanceRows(hadRows);
    }
    indexChangesEnabled = true;
}

// `stored` refers to the member behind the selector, boardThickness or copperThickness, and serves
// both slots.
void zrImpedanceCalcu::takeThicknessChoice(const QComboBox* box, QString& stored)
{
    if (!indexChangesEnabled) return;
    const QString text = box->currentText();
    if (text == stored) return;
    // Stored before the reload, which reads boardThickness as a key; the other order would load
    // the template of the previous choice.
    stored = text;
    refreshStructureList(QString());
    reloadTreeTemplate();
    refreshImpedanceRows(false, true);
}

void zrImpedanceCalcu::boardThicknessIndexChanged(int)
{
    takeThicknessChoice(ui.comboBoxBoardThickness, boardThickness);
}

void zrImpedanceCalcu::copperThicknessIndexChanged(int)
{
    takeThicknessChoice(ui.comboBoxCopperThickness, copperThickness);
}

// Needs layerNames to be up to date, and indexChangesEnabled off, because the thickness list is
// refilled. Clearing the thickness drops the user's choice in favour of the default for the new
// count.
void zrImpedanceCalcu::takeLayerCountFromNames()
{
    layerCount = layerNames.GetLayerNames().size();
    ui.lineEditLayerCnt->setText(layerCount == 0 ? QString() : QString::number(layerCount));
    boardThickness.clear();
    initBoardThicknessList();
}

// Run after a layer is added, removed or moved, and before the names are copied to the table or to
// layerNames.
void zrImpedanceCalcu::refreshAllStackUpName() { stackup::NameLayers(stackLayers); }

// Relabels the existing rows without rebuilding them. The double bound guards against table and
// stack-up differing in length, and cells without an item are skipped.
void zrImpedanceCalcu::setAllStackTableLayerName()
{
    QTableWidget* table = ui.tableWidgetStack;
    for (int row = 0; row < table->rowCount() && row < stackLayers.size(); ++row)
        if (QTableWidgetItem* item = table->item(row, 0)) item->setText(stackLayers.at(row).layer_name);
}

// Reads the names held in stackLayers, so refreshAllStackUpName must have run first.
void zrImpedanceCalcu::refreshLayerNameList() { layerNames.SetLayerNames(stackup::CopperLayerNames(stackLayers)); }

// Returns -1 when nothing is selected. Table rows and stackLayers share their index, so callers
// use the result for both after a range check.
int zrImpedanceCalcu::getCurSelectFromStackTable()
{
    const QList<QTableWidgetItem*> items = ui.tableWidgetStack->selectedItems();
    if (!items.isEmpty()) return items.first()->row();
    // Column 1 holds a cell widget without an item: fall back to the selection model.
    const QModelIndexList rows = ui.tableWidgetStack->selectionModel()->selectedIndexes();
    return rows.isEmpty() ? -1 : rows.first().row();
}

// The actions work on the selected row; the position passed in is not used. exec blocks until the
// menu closes, so the local menu outlives its actions.
void zrImpedanceCalcu::showMenuStackList(const QPoint&)
{
    QMenu menu(this);
    menu.addAction(tr("Add"), this, &zrImpedanceCalcu::addStackUpAction);
    menu.addAction(tr("Replace"), this, &zrImpedanceCalcu::replaceStackUpAction);
    menu.addAction(tr("delete"), this, &zrImpedanceCalcu::delStackUpAction);
    menu.exec(QCursor::pos());
}

void zrImpedanceCalcu::addStackUpAction()
{
    // Created on first use and then reused by both the add and the replace action.
    if (!materialListDlg) materialListDlg = new zrMaterialList(language, this, this);
    // The second argument, 1 here and 0 for a replacement, has the same values as changeType in
    // changeMainStackUpTemplate.
    materialListDlg->setMaterialType(kMaterialCore, 1);
    materialListDlg->show();
}

void zrImpedanceCalcu::replaceStackUpAction()
{
    const int row = getCurSelectFromStackTable();
    if (row < 0 || row >= stackLayers.size()) return;
    if (!materialListDlg) materialListDlg = new zrMaterialList(language, this, this);
    // The list starts on the selected layer's own type, since a replacement of another type would
    // be refused.
    materialListDlg->setMaterialType(stackup::TypeCode(stackLayers.at(row)), 0);
    materialListDlg->show();
}

void zrImpedanceCalcu::showMessage(const QString& text)
{
    ZrMessageBox box;
    box.setText(text);
    box.addButton(QMessageBox::Ok);
    box.exec();
}

// With changeType 1 the material becomes a new layer below the selected one, with 0 it replaces
// the selected layer; other values do nothing.
void zrImpedanceCalcu::changeMainStackUpTemplate(const StackUpTemplate& data, int changeType)
{
    if (isCalculationPending()) return;
    int row = getCurSelectFromStackTable();
    if (changeType == 1) {
        if (row < 0 || row >= stackLayers.size()) {
            stackLayers.append(data);
            row = stackLayers.size() - 1;
        } else {
            // The increment comes first, so with row 2 selected the layer goes in at index 3 and
            // `row` then names the new layer. Without a valid selection it is appended instead.
            stackLayers.insert(++row, data);
        }
        // Each step feeds the next: new names give the copper list, which gives the layer count,
        // which sets the default thickness.
        refreshAllStackUpName();
        indexChangesEnabled = false;
        stackEdited = true;
        refreshLayerNameList();
        takeLayerCountFromNames();
        refreshStructureList(QString());
        insertStackRow(row, stackLayers.at(row));
        // An insertion can rename layers in other rows too, so all labels are written again, not
        // just the new one.
        setAllStackTableLayerName();
        ui.tableWidgetStack->selectRow(row);
        restartOrRefreshImpedanceRows(ui.tableWidgetImpedance->rowCount() >= 1);
        indexChangesEnabled = true;
    } else if (changeType == 0) {
        if (row < 0 || row >= stackLayers.size()) {
            showMessage(tr("Row not selected in stack list!"));
            return;
        }
        StackUpTemplate& layer = stackLayers[row];
        // A replacement must keep the material type, so the layer count and copper names stay
        // valid and need no refresh on this path.
        if (data.material_type != layer.material_type) {
            showMessage(tr("Different material types can not be replaced!"));
            return;
        }
        // The assignment would bring in the name carried by `data`, while the name belongs to the
        // layer's place in the stack-up.
        const QString name = layer.layer_name;
        layer = data;
        layer.layer_name = name;
        stackEdited = true;
        updateStackRow(row, layer);
        refreshImpedanceRows(false, true);
    }
}

// Table row and layer are removed at the same index, then names, table and layer count follow in
// that order, since the count is read from the refreshed names.
void zrImpedanceCalcu::delStackUpAction()
{
    if (isCalculationPending()) return;
    const int row = getCurSelectFromStackTable();
    if (row < 0 || row >= stackLayers.size()) return;
    ui.tableWidgetStack->removeRow(row);
    stackLayers.remove(row);
    refreshAllStackUpName();
    indexChangesEnabled = false;
    stackEdited = true;
    refreshStackTable();
    if (stackLayers.isEmpty()) {
        // The table rebuild leaves an empty stack-up's names and labels alone:
        // clear them here so that the count follows the (empty) stack-up.
        layerNames.SetLayerNames({});
        showPressThickness(0.0);
    }
    takeLayerCountFromNames();
    restartOrRefreshImpedanceRows(ui.tableWidgetImpedance->rowCount() >= 1);
    indexChangesEnabled = true;
    // The layer that moved up is selected: deleting row 3 of 6 selects the former row 4. After
    // deleting the last row the index is out of range and the call has no effect.
    ui.tableWidgetStack->selectRow(row);
}

void zrImpedanceCalcu::processDragStackTable(int srcIndex, int destIndex)
{
    if (isCalculationPending()) return;
    // A refused move returns before anything is renamed or marked as edited.
    if (!stackup::MoveLayer(stackLayers, srcIndex, destIndex)) return;
    refreshAllStackUpName();
    stackEdited = true;
    refreshStackTable();
    ui.tableWidgetStack->selectRow(destIndex);
    // Reordering changes no layer's presence, so the count and default thickness are left alone,
    // but the rows must follow the new order.
    refreshImpedanceRows(false, true);
}

bool zrImpedanceCalcu::eventFilter(QObject* obj, QEvent* e)
{
    // A left press shows the row's page and selects it, then still goes on to the table. Other
    // buttons and cells without an item are just passed on.
    if (obj == ui.tableWidgetImpedance->viewport() && e->type() == QEvent::MouseButtonPress) {
        auto* press = static_cast<QMouseEvent*>(e);
        if (press->button() == Qt::LeftButton)
            if (QTableWidgetItem* item = ui.tableWidgetImpedance->itemAt(press->pos())) {
                showImpedanceRow(item->row());
                ui.tableWidgetImpedance->selectRow(item->row());
            }
    } else if (obj == ui.tableWidgetStack->viewport() && e->type() == QEvent::Drop) {
        auto* drop = static_cast<QDropEvent*>(e);
        // The filter sits on the viewport, so the drop position is already in the coordinates
        // indexAt expects. A drop below the last row gives -1.
        const int destination = ui.tableWidgetStack->indexAt(drop->pos()).row();
        const int source = getCurSelectFromStackTable();
        if (source != destination) processDragStackTable(source, destination);
        // The table never moves rows itself: the stack-up decides.
        drop->setDropAction(Qt::IgnoreAction);
        drop->accept();
        // Returning true keeps the table's own drop handling from running, and the ignore action
        // tells the drag's source that nothing was moved, so it removes no rows.
        return true;
    }
    return ZrDialog::eventFilter(obj, e);
}

// An empty file name leaves the bare window title; otherwise the name follows after a dash.
void zrImpedanceCalcu::setDlgTitle(QString fileName)
{
    QString title = QCoreApplication::translate("zrImpedanceCalcu", "zrImpedanceCalcu");
    if (!fileName.isEmpty()) title += QStringLiteral(" - ") + fileName;
    setWindowTitle(title);
}

void zrImpedanceCalcu::configurationSetting()
{
    if (!configSettingDlg) return;
    // Loaded again before each showing, so the dialog gets the unit selected now and not the one
    // from its last opening.
    configSettingDlg->loadSetting(ui.comboBoxUnit->currentIndex());
    configSettingDlg->show();
}

void zrImpedanceCalcu::configurationChange()
{
    // New solver constants reach the rows once the waiting calculation ends.
    if (isCalculationPending()) {
        // A flag is enough: several changes during one calculation end in a single refresh.
        configurationChangedWhileBusy = true;
        return;
    }
    // The first argument lets the rows take the new solver constants, which the stack-up edits
    // leave out.
    refreshImpedanceRows(true, true);
    refreshPressThick();
}

void zrImpedanceCalcu::closeEvent(QCloseEvent* event)
{
    // These are windows of their own and would stay on screen. They are hidden, not deleted, so
    // they can be shown again; the material list is null until first used.
    if (materialListDlg) materialListDlg->hide();
    if (configSettingDlg) configSettingDlg->hide();
    ZrDialog::closeEvent(event);
}
