/*
 * Plays the user on the calculator by setting selectors, cells and page fields, then compares the
 * visible widgets with the record that rowRecord returns. An edit travels through Qt's signals
 * into the row's record, which is held in mm; the structure page and the cells show that record as
 * rounded text in mil or mm. The row tests call SetBoardInfo before they touch a row, because the
 * helpers expect the table to be filled. The rendering tests also set the application's style
 * before building the calculator. The last test is an export run on demand and writes JSON for an
 * outside comparison.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QTimer>

#include "calculator_test_support.h"
#include "deskshell/impedance/ResultItemDelegate.h"

// The impedance rows of the calculator: the structure pages of the form,
// the table with its selectors, records and results, on a real four-layer
// calculator (L1 foil, pp 0.1, core L2/L3 1.2, pp 0.1, L4 foil).

namespace {

// Gives the selector in a table cell, or null if the cell holds no combo box. BoxItems accepts
// that null, while the direct uses below need a row and column that really have a selector.
QComboBox* RowBox(const CalculatorFixture& f, int row, int column)
{
    return qobject_cast<QComboBox*>(f.ui().tableWidgetImpedance->cellWidget(row, column));
}

// Lists the entries in display order. A null box gives an empty list, so a missing selector shows
// up as a failed comparison instead of a crash.
QStringList BoxItems(const QComboBox* box)
{
    QStringList items;
    for (int i = 0; box && i < box->count(); ++i) items << box->itemText(i);
    return items;
}

// The item stays owned by the table and is gone once its row is removed, so the tests fetch it
// anew for each check. It is null where the table has no item.
QTableWidgetItem* Cell(const CalculatorFixture& f, int row, int column)
{
    return f.ui().tableWidgetImpedance->item(row, column);
}

// A cell edited by the user: the table reports the change.
void UserEdit(const CalculatorFixture& f, int row, int column, const QString& text)
{
    // The change signal is handled before setText returns, so a test may read rowRecord on the
    // next line without running the event loop. setImpedanceCellText is the opposite case: it
    // writes the text and leaves the record alone.
    Cell(f, row, column)->setText(text);
}

// The directory is a macro set by the build and must already exist, since saving an image does not
// create folders.
QString Shot(const QString& name) { return QString::fromUtf8(PELLORA_SCREENSHOT_DIR) + "/" + name; }

}  // namespace

// SetBoardInfo is not called here, so the pages are seen just as construction leaves them. The
// counts are exact: adding or removing a field, button or label in the form means changing the
// numbers here, and the pointer total with them.
TEST(CalculatorPages, FormCensusFieldsAndEmptyStart)
{
    CalculatorFixture f;
    // One pointer per object the form creates.
    EXPECT_EQ(sizeof(Ui_zrImpedanceCalcu), 352 * sizeof(void*));
    const Ui_zrImpedanceCalcu& ui = f.ui();
    EXPECT_EQ(ui.stackedWidget->findChildren<QLineEdit*>().size(), 70);
    EXPECT_EQ(ui.stackedWidget->findChildren<QPushButton*>().size(), 16);
    EXPECT_EQ(ui.stackedWidget->findChildren<QLabel*>().size(), 156);
    EXPECT_EQ(ui.stackedWidget->findChildren<QGridLayout*>().size(), 8);
    EXPECT_EQ(ui.stackedWidget->currentIndex(), 0);
    for (QLineEdit* edit : ui.stackedWidget->findChildren<QLineEdit*>()) {
        EXPECT_TRUE(edit->text().isEmpty()) << edit->objectName().toStdString();
        // Fields whose name ends in W2 are the only disabled ones, because the calculator derives
        // that width from W1 when W1 has been edited.
        EXPECT_EQ(edit->isEnabled(), !edit->objectName().endsWith("W2")) << edit->objectName().toStdString();
    }
    for (QPushButton* button : ui.stackedWidget->findChildren<QPushButton*>())
        EXPECT_EQ(button->text(), "Inverse Calculation");

    // Rows carry their own description and symbol; pictures and alignment per page.
    EXPECT_EQ(ui.labelOCDD1Text->text(), "Ground Strip Separation");
    EXPECT_EQ(ui.labelOCDD1->text(), "D1");
    EXPECT_EQ(ui.labelISEr2Text->text(), "Substrate 2 Dielectric");
    EXPECT_EQ(ui.labelODC3Text->text(), "Coating Between Traces");
    EXPECT_EQ(ui.gridLayoutOD->itemAtPosition(2, 2)->widget(), ui.lineEditODS1);
    EXPECT_EQ(ui.gridLayoutOD->itemAtPosition(2, 3)->widget(), ui.pushButtonODS1Calculation);
    EXPECT_EQ(ui.gridLayoutOS->itemAtPosition(0, 4)->spacerItem(), ui.horizontalSpacerOS);
    EXPECT_EQ(ui.gridLayoutOS->columnStretch(2), 8);
    EXPECT_EQ(ui.labelICDImg->styleSheet(), "border-image: url(:/icon/img/impedance/mode/incoplanardiff.png);");
    EXPECT_EQ(ui.labelISW1->alignment(), Qt::AlignRight | Qt::AlignVCenter);
    EXPECT_EQ(ui.labelOCST1->alignment(), Qt::AlignRight | Qt::AlignVCenter);
    EXPECT_EQ(ui.labelOST1->alignment(), Qt::AlignHCenter | Qt::AlignVCenter);
    EXPECT_TRUE(ui.labelIDTips->text().contains("Tips:"));
    EXPECT_TRUE(ui.labelIDTips->wordWrap());
    EXPECT_EQ(ui.horizontalLayoutOCD->stretch(0), 6);
    for (const char* picture : {"outsingle", "insingle", "outdiff", "indiff", "outcoplanarsingle",
                                "outcoplanardiff", "incoplanarsingle", "incoplanardiff"}) {
        const QImage image(QStringLiteral(":/icon/img/impedance/mode/%1.png").arg(QLatin1String(picture)));
        EXPECT_EQ(image.size(), QSize(424, 256)) << picture;
        EXPECT_TRUE(image.hasAlphaChannel()) << picture;
        // The top left pixel must be fully transparent; an alpha channel alone would also be
        // present in a picture with an opaque background.
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << picture;
    }
}

// Each inner list is a stretch of the focus order, and every neighbouring pair in it must be
// directly linked. Disabled fields such as lineEditOSW2 still count, because nextInFocusChain
// follows the links whether or not a widget accepts focus.
TEST(CalculatorPages, TabChainsLeaveOutTheGroundButtons)
{
    CalculatorFixture f;
    const Ui_zrImpedanceCalcu& ui = f.ui();
    const std::vector<std::vector<QWidget*>> chains = {
        {ui.pushButtonExportPressInfo, ui.lineEditOSW1, ui.pushButtonOSW1Calculation, ui.lineEditOSW2},
        {ui.lineEditOSCEr, ui.lineEditISW1},
        {ui.lineEditODW2, ui.lineEditODS1, ui.pushButtonODS1Calculation, ui.lineEditODH1},
        // On the inner pair's page S1 and its button stay out of the chain.
        {ui.pushButtonIDW1Calculation, ui.lineEditIDW2, ui.lineEditIDH1},
        {ui.lineEditOCSW2, ui.lineEditOCSD1, ui.lineEditOCSH1},
        {ui.pushButtonOCDS1Calculation, ui.lineEditOCDD1, ui.lineEditOCDH1},
        {ui.lineEditICDT1, ui.lineEditICDH2, ui.lineEditICDEr2},
    };
    for (const std::vector<QWidget*>& chain : chains)
        for (size_t i = 0; i + 1 < chain.size(); ++i)
            EXPECT_EQ(chain[i]->nextInFocusChain(), chain[i + 1]) << chain[i]->objectName().toStdString();
    // The fourth chain already leads from W2 straight to H1; this names the link that must not
    // come back if the tab order is edited.
    EXPECT_NE(ui.lineEditIDW2->nextInFocusChain(), ui.lineEditIDS1);
    EXPECT_NE(ui.lineEditICDD1->nextInFocusChain(), ui.pushButtonICDD1Calculation);
}

TEST(CalculatorRows, NewRowOnAFourLayerStackUp)
{
    CalculatorFixture f;
    f.calc->SetBoardInfo(4, "1.6", "en");
    const QTableWidget* table = f.ui().tableWidgetImpedance;
    ASSERT_EQ(table->rowCount(), 1);
    EXPECT_EQ(table->columnCount(), 9);
    EXPECT_EQ(table->horizontalHeaderItem(8)->text(), "Actual Impedance(ohm)");
    EXPECT_EQ(table->horizontalHeader()->sectionResizeMode(2), QHeaderView::Stretch);
    EXPECT_EQ(table->horizontalHeader()->sectionResizeMode(5), QHeaderView::ResizeToContents);
    EXPECT_NE(qobject_cast<ResultItemDelegate*>(table->itemDelegateForColumn(8)), nullptr);
    EXPECT_EQ(Cell(f, 0, 0)->text(), "50");
    EXPECT_EQ(RowBox(f, 0, 1)->currentText(), "L1");
    EXPECT_EQ(BoxItems(RowBox(f, 0, 2)), QStringList({"Single", "Diff", "Copper Single", "Copper Diff"}));
    EXPECT_EQ(RowBox(f, 0, 2)->currentIndex(), 0);
    // L1 is the top layer and has no reference above it, so the upper selector holds only "/" and
    // is disabled. The lower selector offers every copper layer beneath, with the nearest one
    // chosen.
    EXPECT_EQ(BoxItems(RowBox(f, 0, 3)), QStringList({"/"}));
    EXPECT_FALSE(RowBox(f, 0, 3)->isEnabled());
    EXPECT_EQ(BoxItems(RowBox(f, 0, 4)), QStringList({"L2", "L3", "L4"}));
    EXPECT_EQ(RowBox(f, 0, 4)->currentText(), "L2");
    EXPECT_NE(qobject_cast<QListView*>(RowBox(f, 0, 4)->view()), nullptr);
    EXPECT_TRUE(RowBox(f, 0, 1)->styleSheet().startsWith("QComboBox{border-style:none;"));
    for (int column : {6, 7}) {
        EXPECT_EQ(Cell(f, 0, column)->text(), "/");
        EXPECT_FALSE(Cell(f, 0, column)->flags() & Qt::ItemIsEnabled);
        EXPECT_EQ(Cell(f, 0, column)->background().color(), QColor(240, 240, 240));
    }
    EXPECT_FALSE(Cell(f, 0, 8)->flags() & Qt::ItemIsEnabled);
    const ImpedanceParameters record = f.calc->rowRecord(0);
    // The structure code is the page index plus one: outer Single is page 0 and code 1, inner
    // Copper Diff is page 7 and code 8.
    EXPECT_EQ(record.structureCode, 1);
    EXPECT_DOUBLE_EQ(record.demand, 50);
    EXPECT_DOUBLE_EQ(record.T1, 0.035);
    // A prepreg height is reduced by 0.7 of the 0.035 mm copper: 0.1 - 0.0245 = 0.0755 mm.
    EXPECT_NEAR(record.H1, 0.1 - 0.035 * 0.7, 1e-9);
    // The page of the row shows its record in mil.
    EXPECT_EQ(f.ui().stackedWidget->currentIndex(), 0);
    // The page converts the record from mm by dividing by 0.0254 and keeps four decimals: 0.0755
    // gives 2.9724 and 0.035 gives 1.3780.
    EXPECT_EQ(f.ui().lineEditOSH1->text(), "2.9724");
    EXPECT_EQ(f.ui().lineEditOST1->text(), "1.3780");
    EXPECT_EQ(f.ui().lineEditOSEr1->text(), "4.2000");
    EXPECT_EQ(f.ui().lineEditOSW1->text(), "");
}

TEST(CalculatorRows, TestLayerAndModeSelectorsRefillTheRow)
{
    CalculatorFixture f;
    f.calc->SetBoardInfo(4, "1.6", "en");
    RowBox(f, 0, 1)->setCurrentText("L3");
    EXPECT_EQ(BoxItems(RowBox(f, 0, 3)), QStringList({"L1", "L2"}));
    // The nearest layer above is preselected, although L1 comes first in the list.
    EXPECT_EQ(RowBox(f, 0, 3)->currentText(), "L2");
    EXPECT_TRUE(RowBox(f, 0, 3)->isEnabled());
    EXPECT_EQ(BoxItems(RowBox(f, 0, 4)), QStringList({"L4"}));
    ImpedanceParameters record = f.calc->rowRecord(0);
    EXPECT_EQ(record.structureCode, 2);
    EXPECT_DOUBLE_EQ(record.T1, 0.035);
    // The space up to L2 is core, which keeps its full 1.2 mm; only the prepreg down to L4 loses
    // the copper share.
    EXPECT_NEAR(record.H1, 1.2, 1e-9);
    EXPECT_NEAR(record.H2, 0.1 - 0.035 * 0.7, 1e-9);
    EXPECT_EQ(f.ui().stackedWidget->currentIndex(), 1);

    RowBox(f, 0, 2)->setCurrentIndex(3);
    // Copper Diff uses both spacing columns, so the "/" and the grey background must go and the
    // cells become editable. Going back to Diff below closes column 7 again and leaves column 6
    // open.
    for (int column : {6, 7}) {
        EXPECT_TRUE(Cell(f, 0, column)->text().isEmpty());
        EXPECT_TRUE(Cell(f, 0, column)->flags() & Qt::ItemIsEnabled);
        EXPECT_EQ(Cell(f, 0, column)->background().color(), QColor(255, 255, 255));
    }
    EXPECT_EQ(f.ui().stackedWidget->currentIndex(), 7);
    EXPECT_EQ(f.calc->rowRecord(0).structureCode, 8);
    EXPECT_EQ(f.calc->getImpedanceMode(7), "Inner Copper Diff");
    // getImpedanceMode counts from zero like the pages, so 7 is the last valid index and 8 gives
    // an empty name.
    EXPECT_TRUE(f.calc->getImpedanceMode(8).isEmpty());

    RowBox(f, 0, 2)->setCurrentIndex(1);
    EXPECT_EQ(Cell(f, 0, 6)->text(), "");
    EXPECT_EQ(Cell(f, 0, 7)->text(), "/");
    // Choosing another reference recomputes the heights.
    RowBox(f, 0, 3)->setCurrentText("L1");
    record = f.calc->rowRecord(0);
    // With L1 as reference the height runs through the core, the whole L2 copper and the reduced
    // prepreg: 1.2 + 0.035 + 0.0755 = 1.3105 mm.
    EXPECT_NEAR(record.H1, 1.2 + 0.035 + 0.1 - 0.035 * 0.7, 1e-9);
}

// Selectors are widgets placed in cells, so their row number changes when a row above them is
// removed. The test checks that a selector acts on the row it is in now, not on the row it was
// created for.
TEST(CalculatorRows, DeletingRowsKeepsEverySelectorOnItsRow)
{
    CalculatorFixture f;
    f.calc->SetBoardInfo(4, "1.6", "en");
    for (int i = 0; i < 4; ++i) QMetaObject::invokeMethod(f.calc.get(), "addNewImpedanceRecord");
    QTableWidget* table = f.ui().tableWidgetImpedance;
    ASSERT_EQ(table->rowCount(), 5);
    EXPECT_EQ(f.calc->impedanceRow(), 4);
    // Demands 51 to 55 mark the rows, so a survivor can be recognised after the deletion: taking
    // out rows 1 and 3 leaves 51, 53 and 55.
    for (int row = 0; row < 5; ++row) UserEdit(f, row, 0, QString::number(51 + row));
    EXPECT_DOUBLE_EQ(f.calc->rowRecord(3).demand, 54);

    QList<int> removed;
    // The signal carries the row number valid at that moment, which makes the order of removal
    // visible. It has to run from the bottom up: removing row 1 first would move the former row 3
    // to 2, and the second removal would hit the wrong row.
    QObject::connect(table->model(), &QAbstractItemModel::rowsAboutToBeRemoved,
                     [&removed](const QModelIndex&, int first, int) { removed << first; });
    table->clearSelection();
    // Select adds to the selection instead of replacing it, which allows two separate rows. Rows
    // widens the single index to the full row, as selectedRows reports only rows selected in all
    // their columns.
    table->selectionModel()->select(table->model()->index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    table->selectionModel()->select(table->model()->index(3, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    f.calc->delImpedanceAction();
    EXPECT_EQ(removed, QList<int>({3, 1}));
    ASSERT_EQ(table->rowCount(), 3);
    EXPECT_EQ(f.calc->impedanceRow(), 0);
    EXPECT_EQ(table->selectionModel()->selectedRows().size(), 1);
    EXPECT_EQ(table->selectionModel()->selectedRows().first().row(), 0);
    EXPECT_DOUBLE_EQ(f.calc->rowRecord(2).demand, 55);

    // The selectors of the former row 4 now act on row 2, and only there.
    RowBox(f, 2, 1)->setCurrentText("L3");
    EXPECT_EQ(BoxItems(RowBox(f, 2, 3)), QStringList({"L1", "L2"}));
    EXPECT_EQ(BoxItems(RowBox(f, 1, 3)), QStringList({"/"}));
    // Using a selector also makes its row the current one, although row 0 was current after the
    // deletion.
    EXPECT_EQ(f.calc->impedanceRow(), 2);
    EXPECT_EQ(f.calc->rowRecord(2).structureCode, 2);
    EXPECT_EQ(f.calc->rowRecord(1).structureCode, 1);
    RowBox(f, 1, 2)->setCurrentIndex(1);
    EXPECT_EQ(Cell(f, 1, 6)->text(), "");
    EXPECT_EQ(Cell(f, 2, 6)->text(), "/");

    // Nothing selected, nothing deleted; all rows deleted, one new row.
    table->clearSelection();
    f.calc->delImpedanceAction();
    EXPECT_EQ(table->rowCount(), 3);
    // The table is not left empty: deleting the last rows brings back one row with the defaults,
    // demand 50 on L1.
    table->selectAll();
    f.calc->delImpedanceAction();
    ASSERT_EQ(table->rowCount(), 1);
    EXPECT_EQ(Cell(f, 0, 0)->text(), "50");
    EXPECT_EQ(RowBox(f, 0, 1)->currentText(), "L1");
}

TEST(CalculatorRows, ContextMenuDeletesTheSelectedRow)
{
    CalculatorFixture f;
    f.calc->SetBoardInfo(4, "1.6", "en");
    QMetaObject::invokeMethod(f.calc.get(), "addNewImpedanceRecord");
    f.ui().tableWidgetImpedance->selectRow(1);
    QStringList texts;
    // The timer has to be set before the menu opens, because showMenuImpedance returns only after
    // the menu has closed. It fires inside the menu's own event loop, triggers the entry and
    // closes the popup so that the call can return.
    QTimer::singleShot(0, [&texts] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        for (QAction* action : menu->actions()) texts << action->text();
        menu->actions().first()->trigger();
        menu->close();
    });
    f.calc->showMenuImpedance(QPoint());
    EXPECT_EQ(texts, QStringList({"delete"}));
    EXPECT_EQ(f.ui().tableWidgetImpedance->rowCount(), 1);
}

TEST(CalculatorRows, UnitSwitchRewritesCellsAndKeepsTheRecord)
{
    CalculatorFixture f;
    f.calc->SetBoardInfo(4, "1.6", "en");
    UserEdit(f, 0, 5, "6.00");
    // 6 mil are 0.1524 mm, and the record takes the converted value even though the cell keeps the
    // typed text.
    ImpedanceParameters record = f.calc->rowRecord(0);
    EXPECT_DOUBLE_EQ(record.W1, 0.1524);
    EXPECT_NEAR(record.W2, 0.1524 - 0.0254, 1e-12);  // an outer layer etches 1 mil
    RowBox(f, 0, 2)->setCurrentIndex(1);
    UserEdit(f, 0, 6, "5");
    EXPECT_DOUBLE_EQ(f.calc->rowRecord(0).S1, 0.127);
    f.calc->setActualImpedance(0, "50.50", true);
    EXPECT_EQ(Cell(f, 0, 8)->text(), "50.50");

    f.ui().comboBoxUnit->setCurrentIndex(1);
    // The cells round to two decimals, 0.1524 to 0.15 and 0.127 to 0.13, while the record keeps
    // its full value. The result is emptied and turns red, so it has to be calculated again after
    // a unit switch.
    EXPECT_EQ(Cell(f, 0, 5)->text(), "0.15");
    EXPECT_EQ(Cell(f, 0, 6)->text(), "0.13");
    EXPECT_EQ(Cell(f, 0, 8)->text(), "");
    EXPECT_EQ(Cell(f, 0, 8)->background().color(), QColor(255, 0, 0));
    EXPECT_DOUBLE_EQ(f.calc->rowRecord(0).W1, 0.1524);
    EXPECT_EQ(f.ui().lineEditODW1->text(), "0.15");
    // Heights keep four decimals on the page where widths have two.
    EXPECT_EQ(f.ui().lineEditODH1->text(), "0.0755");

    f.ui().comboBoxUnit->setCurrentIndex(0);
    // The texts must be rebuilt from the record. Converting the rounded cells back would give 5.91
    // and 5.12 mil instead of 6.00 and 5.00, and each switch would drift further.
    EXPECT_EQ(Cell(f, 0, 5)->text(), "6.00");
    EXPECT_EQ(Cell(f, 0, 6)->text(), "5.00");
    record = f.calc->rowRecord(0);
    EXPECT_DOUBLE_EQ(record.W1, 0.1524);
    EXPECT_DOUBLE_EQ(record.S1, 0.127);

    // The program's own cell writes go only into cells that apply.
    f.calc->setImpedanceCellText(0, 7, "9");
    EXPECT_EQ(Cell(f, 0, 7)->text(), "/");
    f.calc->setImpedanceCellText(0, 6, "7.00");
    EXPECT_EQ(Cell(f, 0, 6)->text(), "7.00");
    // 7 mil would be 0.1778 mm; the unchanged 0.127 shows that a write by the program is not taken
    // for a user's edit.
    EXPECT_DOUBLE_EQ(f.calc->rowRecord(0).S1, 0.127);
    // A row that does not exist is ignored; the call only has to return.
    f.calc->setImpedanceCellText(5, 6, "1");
}

TEST(CalculatorRows, PagesReadTheRowAndDeriveTheUpperWidth)
{
    CalculatorFixture f;
    f.calc->SetBoardInfo(4, "1.6", "en");
    const Ui_zrImpedanceCalcu& ui = f.ui();
    ui.lineEditOSW1->setText("5");
    // setText does not emit editingFinished, so the signal is sent by hand to start the derivation
    // of W2: 5 - 1 = 4.00 mil.
    Q_EMIT ui.lineEditOSW1->editingFinished();
    EXPECT_EQ(ui.lineEditOSW2->text(), "4.00");
    ui.lineEditOSW1->setText("0.8");
    Q_EMIT ui.lineEditOSW1->editingFinished();
    // 0.8 mil less the 1 mil allowance would be negative, so the field is emptied instead of
    // showing a width below zero.
    EXPECT_EQ(ui.lineEditOSW2->text(), "");

    // These texts are set without editingFinished, so W2 keeps the -1 and is not derived from the
    // 8.
    ui.lineEditOSW1->setText("8");
    ui.lineEditOSW2->setText("-1");
    ui.lineEditOSH1->setText("abc");
    ui.lineEditOSEr1->setText("3.9");
    ui.lineEditZ0Calculation->setText("45");
    ImpedanceParameters record = f.calc->rowRecord(0);
    record.W2 = 0.11;
    // Reading overwrites only what the page offers. The negative W2 is refused and the record's
    // 0.11 stays, the unreadable H1 becomes 0, and 8 mil become 0.2032 mm.
    f.calc->readParameterPage(0, record);
    EXPECT_DOUBLE_EQ(record.W1, 0.2032);
    EXPECT_DOUBLE_EQ(record.W2, 0.11);
    EXPECT_DOUBLE_EQ(record.H1, 0.0);
    EXPECT_DOUBLE_EQ(record.Er1, 3.9);
    EXPECT_DOUBLE_EQ(record.impedance, 45);
    EXPECT_DOUBLE_EQ(record.H2, f.calc->rowRecord(0).H2);  // not on this page

    // An inner row of 0.035 mm copper in mm: the allowance is 0.0254.
    f.ui().comboBoxUnit->setCurrentIndex(1);
    RowBox(f, 0, 1)->setCurrentText("L2");
    EXPECT_DOUBLE_EQ(f.calc->etchAllowance(0, false), 0.0254);
    ui.lineEditISW1->setText("0.1");
    Q_EMIT ui.lineEditISW1->editingFinished();
    // 0.1 - 0.0254 = 0.0746, shown with two decimals.
    EXPECT_EQ(ui.lineEditISW2->text(), "0.07");
    // A record shown on the page of a "New" row changes nothing.
    ui.lineEditISW1->setText("kept");
    f.calc->showParameterPage(-1, ImpedanceParameters());
    EXPECT_EQ(ui.lineEditISW1->text(), "kept");
    // Code 0 stands for no structure; valid codes start at 1.
    EXPECT_EQ(f.calc->structureCode(-1), 0);
}

TEST(CalculatorRows, ResultColoursSurviveSelectionAndClearOnStackChanges)
{
    // Colours are compared pixel by pixel below, so the style sheet is in place before the
    // calculator is built.
    ZrApp::GetInstance()->InitStyleSheet();
    CalculatorFixture f;
    f.calc->SetBoardInfo(4, "1.6", "en");
    QMetaObject::invokeMethod(f.calc.get(), "addNewImpedanceRecord");
    QTableWidget* table = f.ui().tableWidgetImpedance;
    // 50.9 is 0.9 ohm from the demand and counts as matched, 51.2 is 1.2 ohm away and does not.
    f.calc->setActualImpedance(0, "50.90", f.calc->isImpedanceMatched(50.9, 50));
    f.calc->setActualImpedance(1, "51.20", f.calc->isImpedanceMatched(51.2, 50));
    EXPECT_EQ(Cell(f, 0, 8)->background().color(), QColor(0, 255, 0));
    EXPECT_EQ(Cell(f, 1, 8)->background().color(), QColor(255, 0, 0));
    f.calc->resize(1700, 1000);
    f.calc->show();
    table->selectAll();
    QCoreApplication::processEvents();
    for (int row : {0, 1}) {
        // The cell in view, then its colour while the whole table is selected.
        table->scrollTo(table->model()->index(row, 8));
        QCoreApplication::processEvents();
        const QImage picture = table->viewport()->grab().toImage();
        const QRect cell = table->visualRect(table->model()->index(row, 8));
        ASSERT_TRUE(table->viewport()->rect().contains(cell.center())) << row;
        // The pixel is taken near the right edge, as text could be drawn at the centre. The ASSERT
        // before it matters: a cell scrolled out of view would lie outside the grabbed picture.
        const QColor seen = picture.pixelColor(cell.right() - 3, cell.center().y());
        EXPECT_EQ(seen, row == 0 ? QColor(0, 255, 0) : QColor(255, 0, 0)) << row;
        // Beside it the row shows the selection colour of the table.
        const QRect spacing = table->visualRect(table->model()->index(row, 7));
        EXPECT_EQ(picture.pixelColor(spacing.right() - 3, spacing.center().y()), QColor(220, 236, 236)) << row;
    }
    table->grab().save(Shot("impedance-results.png"));

    // The delegate paints a selected result in its own colour.
    QImage cell(40, 20, QImage::Format_ARGB32);
    cell.fill(Qt::white);
    {
        QPainter painter(&cell);
        QStyleOptionViewItem option;
        option.rect = cell.rect();
        option.state = QStyle::State_Selected | QStyle::State_Enabled;
        // Blue appears nowhere else in this picture, so a delegate that fell back to the normal
        // selection colour would be noticed.
        option.palette.setColor(QPalette::Highlight, Qt::blue);
        table->itemDelegateForColumn(8)->paint(&painter, option, table->model()->index(1, 8));
    }
    EXPECT_EQ(cell.pixelColor(36, 10), QColor(255, 0, 0));

    // A stack-up change empties every result.
    f.ui().comboBoxCopperThickness->setCurrentText("1oz");
    for (int row : {0, 1}) {
        EXPECT_EQ(Cell(f, row, 8)->text(), "");
        EXPECT_EQ(Cell(f, row, 8)->background().color(), QColor(255, 0, 0));
    }
    // Emptying the results leaves the current row where it was, on the row added last.
    EXPECT_EQ(f.calc->impedanceRow(), 1);
}

// The pictures are for looking at; the test checks only that each one could be saved, not what it
// shows.
TEST(CalculatorRows, ScreenshotsOfEveryStructurePage)
{
    ZrApp::GetInstance()->InitFont();
    ZrApp::GetInstance()->InitStyleSheet();
    CalculatorFixture f;
    f.calc->SetBoardInfo(4, "1.6", "en");
    QMetaObject::invokeMethod(f.calc.get(), "addNewImpedanceRecord");
    RowBox(f, 1, 1)->setCurrentText("L2");
    RowBox(f, 1, 2)->setCurrentIndex(3);
    UserEdit(f, 1, 5, "5.00");
    f.calc->show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(f.calc->grab().save(Shot("calculator-rows.png")));
    // The names must stay in the order of the stacked widget's pages, since the index alone
    // decides which name a picture gets.
    const char* const names[] = {"outsingle", "insingle", "outdiff", "indiff", "outcoplanarsingle",
                                 "outcoplanardiff", "incoplanarsingle", "incoplanardiff"};
    for (int page = 0; page < 8; ++page) {
        // The page is switched directly, without changing the row, so page 7 is the one that
        // belongs to the inner Copper Diff row set up above.
        f.ui().stackedWidget->setCurrentIndex(page);
        QCoreApplication::processEvents();
        EXPECT_TRUE(f.ui().groupBox_3->grab().save(Shot(QStringLiteral("impedance-page-%1.png").arg(names[page]))));
    }
}

// Writes the heights the calculator gives a row per copper layer of every
// template file named in PELLORA_HEIGHT_FILES (separated by ";") into the
// JSON file PELLORA_HEIGHT_DUMP. Run by check_template_heights.py, which
// compares them with its own reading of the stack-up rules.
TEST(DISABLED_ImpedanceHeightDump, RowPerCopperLayer)
{
    // The DISABLED_ prefix keeps this out of normal runs; it has to be asked for with
    // --gtest_also_run_disabled_tests. Both variables must be set, otherwise it fails before
    // loading anything.
    const QStringList files = qEnvironmentVariable("PELLORA_HEIGHT_FILES").split(';', Qt::SkipEmptyParts);
    const QString out = qEnvironmentVariable("PELLORA_HEIGHT_DUMP");
    ASSERT_FALSE(files.isEmpty());
    ASSERT_FALSE(out.isEmpty());
    CalculatorFixture f;
    QJsonArray rows;
    for (const QString& file : files) {
        // The fixture hands this path to the calculator, so it must be set before
        // loadStackUpTemplate is called.
        f.chosenFile = file;
        f.calc->loadStackUpTemplate();
        const QStringList names = f.calc->copperLayerNames();
        ASSERT_GE(names.size(), 2) << file.toStdString();
        // Rows left from the load or the previous file are dropped, so that row i belongs to
        // copper layer i; the ASSERT in the loop guards this.
        f.ui().tableWidgetImpedance->setRowCount(0);
        for (int i = 0; i < names.size(); ++i) {
            const int row = f.calc->addImpedanceRow();
            ASSERT_EQ(row, i);
            // Choosing the layer refills the reference selectors and recomputes the heights, so it
            // has to come before both are read for the JSON.
            RowBox(f, row, 1)->setCurrentText(names[i]);
            f.calc->showImpedanceRow(row);
            const ImpedanceParameters record = f.calc->rowRecord(row);
            rows.append(QJsonObject{{"file", file},
                                    {"layer", names[i]},
                                    {"upper", RowBox(f, row, 3)->currentText()},
                                    {"lower", RowBox(f, row, 4)->currentText()},
                                    {"structure", record.structureCode},
                                    {"rate", f.calc->copperRate()},
                                    {"H1", record.H1},
                                    {"H2", record.H2},
                                    {"T1", record.T1}});
        }
    }
    // The file is opened only after all rows are collected. A failed ASSERT above returns from the
    // test first and leaves an earlier dump untouched.
    QFile dump(out);
    ASSERT_TRUE(dump.open(QIODevice::WriteOnly));
    dump.write(QJsonDocument(rows).toJson());
}
