// The BOM table of the analysis window: column mapping through the header
// combos, editing rows, columns and cells, the two orders and the export.
#include <QMenu>
#include <QPushButton>
#include <QTemporaryFile>

#include "deskshell/bom/tests/bom_window_fixture.h"
#include "deskshell/testsupport/HangDeadline.h"

namespace {

const char* const kGreen = "#D5EACA";

// The file of the mapping cases: Designator in B and Quantity in D.
QStringList MappingBomLines()
{
    // With its heading this gives eight rows of four columns, and the row numbers in the tests
    // below count the heading as row 0.
    return {"Colour,Designator,Batch,Quantity", "x,R1 R2,a,2", "y,C1,b,1", "z,U1,c,1",
            "w,R3,d,1",                         "v,C2,e,1",    "u,L1,f,1", "t,D1,g,1"};
}

}  // namespace

class BomTableTest : public BomWindowTest {
protected:
    void loadMappingBom()
    {
        window->loadFile(writeCsv("mapping.csv", MappingBomLines()));
        // A fatal check in a helper leaves only the helper, so the calling test still runs on
        // after a failure here.
        ASSERT_EQ(window->header()->comboCount(), 4);
    }
    void selectBlock(int top, int left, int bottom, int right)
    {
        // setRangeSelected adds to the selection, so an earlier block would otherwise take part in
        // the next edit.
        table()->clearSelection();
        table()->setRangeSelected(QTableWidgetSelectionRange(top, left, bottom, right), true);
    }
    bool green(int column) const { return combo(column)->styleSheet().contains(kGreen); }
};

TEST_F(BomTableTest, RecognisedColumnsAreGreenAndOfferOnlyFreeNames)
{
    loadMappingBom();
    EXPECT_EQ(combo(1)->currentText(), "Designator");
    EXPECT_EQ(combo(3)->currentText(), "Quantity");
    EXPECT_TRUE(green(1));
    EXPECT_TRUE(green(3));
    EXPECT_FALSE(green(0));
    EXPECT_EQ(combo(0)->currentText(), "A");
    EXPECT_EQ(table()->horizontalHeaderItem(1)->text(), "Designator");
    // These are the names no column has taken. Each combo offers them, then its own recognised
    // name if it has one, and last its column letter, which stands for no mapping.
    const QStringList free = {"Value",        "Description 1", "Description 2", "Footprint", "Partnumber 1",
                              "Partnumber 2", "Material Type", "Manufacturer",  "Item"};
    EXPECT_EQ(comboItems(0), free + QStringList({"A"}));
    EXPECT_EQ(comboItems(1), free + QStringList({"Designator", "B"}));
    EXPECT_EQ(comboItems(3), free + QStringList({"Quantity", "D"}));
    EXPECT_EQ(table()->horizontalHeaderItem(4)->text(), "Bom Check Result");
    EXPECT_EQ(table()->columnWidth(4), 272);
    EXPECT_EQ(table()->columnWidth(0), 80);
}

TEST_F(BomTableTest, ChoosingANameMovesItAndTheLettersReleaseIt)
{
    loadMappingBom();
    combo(0)->setCurrentText("Footprint");
    EXPECT_TRUE(green(0));
    // GetColByCode turns a name's code into the index of the column mapped to it, or -1 when there
    // is none. Code 3 follows "Footprint" here; below, 4 follows "Quantity" and 5 "Designator".
    EXPECT_EQ(window->sheetModel()->GetColByCode(3), 0);
    for (int c = 1; c < 4; ++c)
        EXPECT_FALSE(comboItems(c).contains("Footprint")) << c;

    // A name that another column shows is not offered.
    EXPECT_FALSE(comboItems(0).contains("Designator"));
    EXPECT_TRUE(comboItems(1).contains("Designator"));

    // Choosing the letter frees the name for the four combos at once, and must leave the mapping
    // of the other columns alone.
    combo(0)->setCurrentText("A");
    EXPECT_FALSE(green(0));
    EXPECT_EQ(window->sheetModel()->GetColByCode(3), -1);
    EXPECT_EQ(combo(1)->currentText(), "Designator");
    for (int c = 0; c < 4; ++c) {
        EXPECT_TRUE(comboItems(c).contains("Footprint")) << c;
        EXPECT_FALSE(comboItems(c).contains("BLANK")) << c;
    }
}

TEST_F(BomTableTest, RowsCarryTheirRecordAsAPointerWidthValue)
{
    loadMappingBom();
    for (int r = 0; r < table()->rowCount(); ++r) {
        const QVariant data = table()->item(r, 0)->data(Qt::UserRole);
        // The item in column 0 carries the address of its record. It needs the full pointer width,
        // as an int would cut it on a 64-bit system. Item, displayed list and model must name the
        // same record while the file order is shown.
        EXPECT_EQ(data.value<quintptr>(), reinterpret_cast<quintptr>(window->displayedRecords()[r]));
        EXPECT_EQ(window->recordAtRow(r), window->sheetModel()->GetCurDataByRow(r));
    }
    // Editing a cell writes through to its record, and the record holds the text as UTF-8 bytes.
    table()->item(2, 2)->setText(QString::fromUtf8("\xE7\x94\xB5\xE5\xAE\xB9"));  // Chinese text
    EXPECT_EQ(window->recordAtRow(2)->cells[2], "\xE7\x94\xB5\xE5\xAE\xB9");
}

TEST_F(BomTableTest, DeletingRowsColumnsAndABlock)
{
    loadMappingBom();
    const int rows = table()->rowCount();
    // Row 6 is the part L1. Once rows 3 to 5 are gone it must turn up as row 3, in the table and
    // in the model.
    const std::string keep = window->recordAtRow(6)->cells[1];
    // The block has to reach over the result columns too; a narrower one would count as a block of
    // cells and only be emptied.
    selectBlock(3, 0, 5, table()->columnCount() - 1);
    window->adjustRowAndCol();
    EXPECT_EQ(table()->rowCount(), rows - 3);
    EXPECT_EQ(window->sheetModel()->GetCurBomSize(), rows - 3);
    EXPECT_EQ(window->displayedRecords().size(), static_cast<size_t>(rows - 3));
    EXPECT_EQ(cell(3, 1), QString::fromStdString(keep));
    EXPECT_EQ(window->sheetModel()->GetCurDataByRow(3)->cells[1], keep);

    // Only column A of rows 1 and 2 is cleared. The cells beside and below it are checked to show
    // that nothing was removed or moved.
    selectBlock(1, 0, 2, 0);  // neither whole rows nor whole columns
    window->adjustRowAndCol();
    EXPECT_EQ(cell(1, 0), "");
    EXPECT_EQ(window->recordAtRow(2)->cells[0], "");
    EXPECT_FALSE(cell(1, 1).isEmpty());
    EXPECT_FALSE(cell(3, 0).isEmpty());

    // Five rows are left, and the block covers them from top to bottom, so two whole columns go.
    // Quantity moves from index 3 to 1, and Designator loses its column and is offered again.
    selectBlock(0, 1, table()->rowCount() - 1, 2);  // columns B and C
    window->adjustRowAndCol();
    EXPECT_EQ(table()->columnCount(), 2 + 3);
    ASSERT_EQ(window->header()->comboCount(), 2);
    EXPECT_EQ(combo(1)->column(), 1);
    EXPECT_EQ(combo(1)->currentText(), "Quantity");
    EXPECT_EQ(window->sheetModel()->GetColByCode(4), 1);
    EXPECT_EQ(window->sheetModel()->GetColByCode(5), -1);
    EXPECT_TRUE(comboItems(0).contains("Designator"));
    EXPECT_EQ(window->recordAtRow(0)->cells.size(), 2u);
}

TEST_F(BomTableTest, AddRowInsertsAnEmptyRowAsWideAsTheWidest)
{
    loadMappingBom();
    const int rows = table()->rowCount();
    STUFILEDATA* first = window->recordAtRow(0);
    // The new row goes in at the current row, so the former first record moves to row 1 and the
    // current row is the new one.
    table()->setCurrentCell(0, 1);
    window->addCurlSelectRow();
    ASSERT_EQ(table()->rowCount(), rows + 1);
    STUFILEDATA* added = window->recordAtRow(0);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->cells, std::vector<std::string>(4));
    EXPECT_EQ(window->sheetModel()->GetCurDataByRow(0), added);
    EXPECT_EQ(window->recordAtRow(1), first);
    EXPECT_EQ(table()->currentRow(), 0);

    // Without a current item there is no place to insert at, and the call must change nothing.
    table()->setCurrentItem(nullptr);
    window->addCurlSelectRow();
    EXPECT_EQ(table()->rowCount(), rows + 1);
}

TEST_F(BomTableTest, AddColumnUnderErrorOrderKeepsEveryRowOnItsRecord)
{
    loadMappingBom();
    // Results as a check leaves them: later rows worse.
    std::vector<STUFILEDATA*> records;
    window->sheetModel()->GetAllData(records);
    // The flags run 0, 8, 16 and start over, so the error order differs clearly from the file
    // order.
    for (size_t i = 0; i < records.size(); ++i)
        records[i]->result.flags = static_cast<int>(i % 3) * 8;
    window->ui()->radioButtonFaultSort->click();
    // Were the order still that of the file, the row checks below would pass without testing
    // anything.
    ASSERT_NE(window->recordAtRow(0), records[0]);

    // The new column goes in before the selected one, so Designator moves from index 1 to 2 and
    // its combo and its mapping must move along.
    selectBlock(0, 0, table()->rowCount() - 1, 0);
    window->addCurlSelectColumn();
    ASSERT_EQ(window->header()->comboCount(), 5);
    EXPECT_EQ(combo(0)->currentText(), "A");
    EXPECT_FALSE(green(0));
    EXPECT_EQ(combo(2)->currentText(), "Designator");
    EXPECT_EQ(combo(2)->column(), 2);
    EXPECT_EQ(window->sheetModel()->GetColByCode(5), 2);
    // After the insert each shown row must still belong to the record it displays. Refilling in
    // the model's order while the error order is on would put cells beside the wrong record.
    for (int r = 0; r < table()->rowCount(); ++r) {
        STUFILEDATA* record = window->recordAtRow(r);
        ASSERT_EQ(record, window->displayedRecords()[r]);
        EXPECT_EQ(cell(r, 2), QString::fromStdString(record->cells[2]));
        EXPECT_EQ(record->cells[0], "");
    }
    // The edit must reach the record displayed in row 3, which under this order need not be the
    // model's row 3.
    table()->item(3, 0)->setText("new");
    EXPECT_EQ(window->displayedRecords()[3]->cells[0], "new");
}

TEST_F(BomTableTest, ErrorOrderIsStableAndDefaultOrderRestoresTheFile)
{
    loadMappingBom();
    std::vector<STUFILEDATA*> records;
    window->sheetModel()->GetAllData(records);
    // Higher flags come first: 64 at index 3, then the two 8s at 1 and 4, the four 1s at 0, 2, 5
    // and 7, and the 0 at 6. Equal flags keep their order in the file, which an unstable sort
    // would not ensure.
    const int flags[] = {1, 8, 1, 64, 8, 1, 0, 1};
    for (size_t i = 0; i < records.size(); ++i)
        records[i]->result.flags = flags[i];
    window->ui()->radioButtonFaultSort->click();
    const std::vector<size_t> expected = {3, 1, 4, 0, 2, 5, 7, 6};
    for (size_t r = 0; r < expected.size(); ++r)
        EXPECT_EQ(window->recordAtRow(static_cast<int>(r)), records[expected[r]]) << r;
    window->ui()->radioButtonDefaultSort->click();
    for (size_t r = 0; r < records.size(); ++r)
        EXPECT_EQ(window->recordAtRow(static_cast<int>(r)), records[r]) << r;
}

TEST_F(BomTableTest, ExportFollowsTheCombosInTheModelsOrder)
{
    if (!platform::testing::PythonHasModule("openpyxl"))
        GTEST_SKIP() << "python3-openpyxl is not installed";
    // Quantity in B, Designator in D, no Value; a Chinese and a full-width
    // cell (read as half-width).
    window->loadFile(writeCsv("export.csv", {"Colour,Quantity,Batch,Designator",
                                             QString::fromUtf8("\xE7\x94\xB5\xE9\x98\xBB,2,a,R1 R2"),
                                             QString::fromUtf8("b,\xEF\xBC\x91,c,\xE7\x94\xB5\xE5\xAE\xB9" "C1"),
                                             "d,1,e,U1"}));
    ASSERT_EQ(combo(1)->currentText(), "Quantity");
    ASSERT_EQ(combo(3)->currentText(), "Designator");
    std::vector<STUFILEDATA*> records;
    window->sheetModel()->GetAllData(records);
    // This flag puts the last record at the top of the table. The export must still write it last,
    // because it follows the model and not the shown order.
    records.back()->result.flags = 64;
    window->ui()->radioButtonFaultSort->click();

    const QString book = path("out.xlsx");
    // The order of the names sets the order of the columns in the book: Designator comes from the
    // file's column 3, Quantity from column 1, and Value, which no combo shows, stays empty.
    ASSERT_TRUE(window->exportBomFile(book, {"Designator", "Quantity", "Value"}));
    QString sheet;
    QList<QStringList> rows;
    ASSERT_TRUE(ReadWithOpenpyxl(book, sheet, rows));
    EXPECT_EQ(sheet, "Sheet1");
    ASSERT_EQ(rows.size(), static_cast<int>(records.size()));
    for (int r = 0; r < rows.size(); ++r) {
        // A row may come back shorter when its last cells are empty, so it is filled up before
        // index 2 is read.
        while (rows[r].size() < 3)
            rows[r] << QString();
        EXPECT_EQ(rows[r][0], QString::fromStdString(records[r]->cells[3])) << r;
        EXPECT_EQ(rows[r][1], QString::fromStdString(records[r]->cells[1])) << r;
        EXPECT_EQ(rows[r][2], "") << r;
    }
    EXPECT_TRUE(rows.last()[0] == "U1");
    // The heading row is a row of the model too.
    EXPECT_EQ(rows[0][0], "Designator");
    // The literal is split because a hex escape takes in as many hex digits as follow, and "C1"
    // would be read as part of the last byte.
    EXPECT_EQ(rows[2][0], QString::fromUtf8("\xE7\x94\xB5\xE5\xAE\xB9" "C1"));
    // An export without columns or to an ending that is no workbook must report failure.
    EXPECT_FALSE(window->exportBomFile(book, {}));
    EXPECT_FALSE(window->exportBomFile(path("out.txt"), {"Designator"}));
}

TEST_F(BomTableTest, AnalysisButtonStyleSwitchesBackExactly)
{
    const QString blue = window->ui()->pushButtonBomAnalysis->styleSheet();
    EXPECT_TRUE(blue.contains("#169bd5"));
    window->setBtnStyle(false);
    EXPECT_TRUE(window->ui()->pushButtonBomAnalysis->styleSheet().contains("rgb(255, 28, 225)"));
    window->setBtnStyle(true);
    // The whole style text is compared, so switching back must restore more than the colour.
    EXPECT_EQ(window->ui()->pushButtonBomAnalysis->styleSheet(), blue);
}

TEST_F(BomTableTest, NoMenuOverTheResultColumns)
{
    loadMappingBom();
    window->show();
    // The texts of each menu that popped up (the menu is gone once closed).
    QList<QStringList> popups;
    auto closePopup = [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            QStringList texts;
            for (QAction* action : menu->actions())
                texts << action->text();
            popups << texts;
            menu->close();
        }
    };
    // The closer runs once: after a menu, had one popped up, was shown.
    bool closed = false;
    // The closer is started first because a menu may keep the call below from returning until it
    // is closed.
    QTimer::singleShot(50, [&] {
        closePopup();
        closed = true;
    });
    // Column 5 is the middle one of the three result columns, which are 4 to 6 here; the extra 5
    // pixels put the point inside the cell.
    const int resultX = table()->columnViewportPosition(5) + 5;
    window->showWidgetExcelMenu(QPoint(resultX, 5));
    // The closer must have run before the list is judged, or a menu would go unnoticed. It also
    // refers to locals of this test, so it may not fire after they are gone.
    ASSERT_TRUE(QTest::qWaitFor([&closed] { return closed; }, eventwaits::kHangMs));
    EXPECT_TRUE(popups.isEmpty());

    QTimer::singleShot(50, closePopup);
    window->showWidgetExcelMenu(QPoint(table()->columnViewportPosition(1) + 5, 5));
    // No wait is needed here: the list is already filled when the call returns, as the menu was
    // closed during it.
    ASSERT_EQ(popups.size(), 1);
    EXPECT_EQ(popups[0], QStringList({"Add Row", "Add Column", "Delete"}));
}

// A shown window rebuilds its table out of sight: afterwards the table is
// shown, keyboard focus is where it was, every row scrolled into view holds
// its three cell widgets and each sits on its own cell, so a button finds
// its row, also far below the first screen and after a switch of order.
TEST_F(BomTableTest, ShownWindowRefillsEveryRowWithItsCellWidgets)
{
    QStringList lines = {"Designator,Quantity,Value"};
    for (int r = 0; r < 120; ++r)
        lines << QStringLiteral("R%1,1,%2k").arg(r + 1).arg(r % 7 + 1);
    window->resize(1300, 800);
    window->show();
    window->activateWindow();
    // Positions and heights of the cell widgets mean something only once the window is on screen
    // and laid out.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), eventwaits::kHangMs));
    window->loadFile(writeCsv("shown.csv", lines));
    // The heading row is a row of the table too.
    ASSERT_EQ(table()->rowCount(), 121);
    table()->setFocus();

    const auto checkCells = [this](const char* when) {
        SCOPED_TRACE(when);
        EXPECT_TRUE(table()->isVisible());
        EXPECT_EQ(window->focusWidget(), table());
        const int c = table()->columnCount() - 3;
        // First, middle and last of the 121 rows. Scrolling to a row comes before looking for its
        // widgets, since they are only promised for rows brought into view.
        for (int row : {0, 60, 120}) {
            table()->scrollTo(table()->model()->index(row, 0));
            for (int k = 0; k < 3; ++k) {
                QWidget* widget = table()->cellWidget(row, c + k);
                ASSERT_NE(widget, nullptr) << "row " << row << " column " << c + k;
                // visualRect and the geometry of a cell widget are both measured in the table's
                // viewport, so they compare directly. A widget left at its default place would
                // fall outside its cell.
                const QRect rect = table()->visualRect(table()->model()->index(row, c + k));
                EXPECT_TRUE(rect.contains(widget->geometry()) && widget->height() > 20)
                    << "row " << row << " column " << c + k;
            }
            QWidget* cell = table()->cellWidget(row, c + 2);
            // The way a click takes: from the button inside the last result cell back to the table
            // row.
            EXPECT_EQ(window->rowOfCellWidget(cell->findChild<QPushButton*>("pushbuttoncheck")), row);
        }
    };
    // The second load replaces a table that already holds cell widgets.
    window->loadFile(writeCsv("shown2.csv", lines));
    checkCells("after a load");
    // The switch starts from the far end of the table, so the refill also has to work when the
    // view is not at the top.
    table()->scrollToBottom();
    QCoreApplication::processEvents();
    window->ui()->radioButtonFaultSort->click();
    checkCells("after the order switch");
}
