// The BOM checks of the analysis window offscreen: the switches of the
// audit rule file, the full check behind the progress dialog, the check and
// deletion of one row, and the cells that draw each row's result.
#include <atomic>

#include <QLabel>
#include <QMetaObject>
#include <QProgressDialog>
#include <QPushButton>

#include "deskshell/bom/BomWindowRules.h"
#include "deskshell/bom/tests/bom_check_fixture.h"

TEST_F(BomCheckTest, EveryItemOffOrNoRuleFileShowsMessageFourAndChecksNothing)
{
    const QByteArray noBomKeys = R"({"ZiviDuzor":{"1oz":[{"MinLineWidth":{"action":1}}]}})";
    const QByteArray allOff = RulesWith({{"Specification", 0}, {"tag_number", 0}, {"Package_inspection", 0},
                                         {"Dosage_check", 0}, {"Material_code", 0}});
    struct Case {
        const char* name;
        const QByteArray* rules;  // null: no sys.json at all
    };
    const Case cases[] = {{"no file", nullptr}, {"no BOM keys", &noBomKeys}, {"all off", &allOff}};
    loadCheckBom();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(path("sys.json"));
        if (c.rules)
            writeRules(*c.rules);
        {
            BomBoxAnswerer answerer;
            window->checkAllBom();
            EXPECT_EQ(answerer.texts, QStringList{kMessageFour});
        }
        {
            BomBoxAnswerer answerer;
            operationButton(2, "pushbuttoncheck")->click();
            EXPECT_EQ(answerer.texts, QStringList{kMessageFour});
        }
        EXPECT_TRUE(uploads.empty());
        for (STUFILEDATA* record : window->displayedRecords())
            EXPECT_EQ(record->result.flags, 0);
    }
}

TEST_F(BomCheckTest, ResultCellsDrawEachState)
{
    loadCheckBom();
    std::vector<STUFILEDATA*> records = window->displayedRecords();
    records[1]->result.flags = 0x11;
    records[2]->result.flags = 8 | 64;
    records[2]->result.messages = {{8, {"Value 10k / description 1k"}}, {64, {"R1[2,3]"}}};
    records[3]->result.flags = 1;
    records[4]->result.flags = 32;
    records[4]->result.designatorCount = 3;
    window->refreshAllRowResult();

    EXPECT_EQ(resultLabel(0)->text(), "Not Check");
    QPushButton* footprint = resultButton(1, 16);
    ASSERT_NE(footprint, nullptr);
    EXPECT_EQ(footprint->text(), "Footprint does not match");
    EXPECT_TRUE(footprint->styleSheet().contains("#FF0000"));
    EXPECT_EQ(resultButtons(1).size(), 1);

    const QList<QPushButton*> two = resultButtons(2);
    ASSERT_EQ(two.size(), 2);
    EXPECT_EQ(two[0]->objectName(), "pushbutton_8");
    EXPECT_EQ(two[1]->objectName(), "pushbutton_64");
    EXPECT_EQ(two[0]->text(), "Specification value does not match\nValue 10k / description 1k");
    EXPECT_EQ(two[1]->text(), "Designator repeat R1[2,3]");
    EXPECT_EQ(table()->rowHeight(2), 99);

    QLabel* clean = resultLabel(3);
    ASSERT_NE(clean, nullptr);
    EXPECT_EQ(clean->text(), "No Exception");
    EXPECT_TRUE(clean->styleSheet().contains("#D5EACA"));
    EXPECT_EQ(table()->rowHeight(3), 25);

    EXPECT_EQ(resultButton(4, 32)->text(), "Quantity does not conform to the designator\nActual quantity :3");
    EXPECT_EQ(resultButton(4, 32)->toolTip(), "Actual quantity :3");
    EXPECT_EQ(table()->rowHeight(4), 68);

    // A redraw replaces only the cells that would change.
    QWidget* kept = BomCheckParts::cellAt(*window, 3, 3);
    QWidget* replaced = BomCheckParts::cellAt(*window, 1, 3);
    records[1]->result.flags = 1;
    window->refreshAllRowResult();
    EXPECT_EQ(BomCheckParts::cellAt(*window, 3, 3), kept);
    EXPECT_NE(BomCheckParts::cellAt(*window, 1, 3), replaced);
    EXPECT_EQ(resultLabel(1)->text(), "No Exception");
    EXPECT_EQ(table()->rowHeight(1), 25);
    records[1]->result.flags = 0x11;
    window->refreshAllRowResult();

    // The operation cell of every row.
    for (int r = 0; r < table()->rowCount(); ++r) {
        EXPECT_EQ(operationButton(r, "pushbuttoncheck")->text(), "check");
        EXPECT_EQ(operationButton(r, "pushbuttondel")->text(), "delete");
    }
    window->resize(1400, 520);
    window->show();
    saveShot("bom-results.png");
}

TEST_F(BomCheckTest, RepeatDetailsShowTablePositionsInErrorOrder)
{
    loadCheckBom();
    std::vector<STUFILEDATA*> records = window->displayedRecords();
    ASSERT_GE(records.size(), 10u);
    for (STUFILEDATA* record : records)
        record->result.flags = 1;
    // File rows 3 and 9 repeat R1, file row 4 repeats C2 (and names a row
    // the sheet does not hold).
    for (size_t index : {2u, 8u}) {
        records[index]->result.flags = 64;
        records[index]->result.messages = {{64, {"R1[3,9]:C2[4,40]"}}};
    }
    records[3]->result.flags = 64 | 16;
    records[3]->result.messages = {{64, {"C2[4,40]"}}};
    window->ui()->radioButtonFaultSort->click();
    ASSERT_TRUE(window->isErrorSort());
    // Error order: file rows 4, 3, 9 first (state 80, then 64 twice).
    ASSERT_EQ(window->displayedRecords()[0], records[3]);
    ASSERT_EQ(window->displayedRecords()[1], records[2]);
    ASSERT_EQ(window->displayedRecords()[2], records[8]);
    EXPECT_EQ(resultButton(1, 64)->toolTip(), "R1[2,3]:C2[1]");
    EXPECT_EQ(resultButton(1, 64)->text(), "Designator repeat R1[2,3]...");
    EXPECT_EQ(resultButton(0, 64)->toolTip(), "C2[1]");
    EXPECT_EQ(window->mapRowsToDisplay("R1[3,9]:C2[4,40]"), "R1[2,3]:C2[1]");

    // File order: the details as the file numbers them.
    window->ui()->radioButtonDefaultSort->click();
    EXPECT_EQ(resultButton(2, 64)->toolTip(), "R1[3,9]:C2[4,40]");
}

TEST_F(BomCheckTest, FullCheckRunsBehindTheProgressAndHandsItsCountsOn)
{
    writeRules(RulesWith({{"Specification", 1}, {"tag_number", 1}, {"Package_inspection", 1},
                          {"Dosage_check", 1}, {"Material_code", 0}}));
    loadCheckBom();
    QList<double> values;
    QStringList titles;
    QObject::connect(window.get(), &zrBomFileAnalysis::sendRefreshProgress, window.get(),
                     [&](QString, QString, double progress) {
                         values << progress;
                         titles << window->progress()->windowTitle();
                     },
                     Qt::QueuedConnection);
    window->ui()->radioButtonFaultSort->click();
    window->checkAllBom();
    ASSERT_FALSE(values.isEmpty());
    EXPECT_DOUBLE_EQ(values.last(), 100.0);
    EXPECT_EQ(titles.last(), "File Check");
    EXPECT_FALSE(window->progress()->isVisible());

    // An independent count over the checked rows, and the rows it knows.
    int errors = 0;
    int components = 0;
    for (STUFILEDATA* record : window->displayedRecords()) {
        EXPECT_NE(record->result.flags, 0);
        errors += record->result.flags > 1 ? 1 : 0;
        components += record->result.designatorCount;
    }
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].file, bomFile);
    EXPECT_EQ(uploads[0].errors, errors);
    EXPECT_EQ(uploads[0].components, components);
    STUFILEDATA* twoResistors = recordWithCell(0, "R1 R2");
    ASSERT_NE(twoResistors, nullptr);
    EXPECT_EQ(twoResistors->result.designatorCount, 2);
    STUFILEDATA* wrongCount = recordWithCell(0, "C5 C6 C7");
    ASSERT_NE(wrongCount, nullptr);
    EXPECT_TRUE(wrongCount->result.flags & 32);
    EXPECT_EQ(wrongCount->result.designatorCount, 3);
    // The error order puts larger states first.
    const std::vector<STUFILEDATA*>& shown = window->displayedRecords();
    for (size_t i = 1; i < shown.size(); ++i)
        EXPECT_GE(shown[i - 1]->result.flags, shown[i]->result.flags);
    window->resize(1400, 620);
    window->show();
    saveShot("bom-full-check.png");
}

TEST_F(BomCheckTest, SingleRowCheckAndDeletion)
{
    writeRules(RulesWith({{"Dosage_check", 1}}));
    loadCheckBom();
    const int row = rowWithCell(0, "C5 C6 C7");
    ASSERT_GE(row, 0);
    STUFILEDATA* record = window->recordAtRow(row);
    {
        BomBoxAnswerer answerer;
        operationButton(row, "pushbuttoncheck")->click();
        EXPECT_EQ(answerer.texts, QStringList{"Check complete !"});
        EXPECT_EQ(answerer.widths.size(), 1);
    }
    EXPECT_EQ(record->result.flags, 32);
    EXPECT_EQ(resultButton(row, 32)->text(), "Quantity does not conform to the designator\nActual quantity :3");
    EXPECT_EQ(window->recordAtRow(0)->result.flags, 0) << "only the row asked for is checked";
    EXPECT_TRUE(uploads.empty());

    const int rows = table()->rowCount();
    const int models = window->sheetModel()->GetCurBomSize();
    {
        BomBoxAnswerer answerer(QMessageBox::No);
        operationButton(row, "pushbuttondel")->click();
        EXPECT_EQ(answerer.texts, QStringList{"Delete current row?"});
    }
    EXPECT_EQ(table()->rowCount(), rows);
    EXPECT_EQ(window->recordAtRow(row), record);
    {
        BomBoxAnswerer answerer;  // "Yes"
        operationButton(row, "pushbuttondel")->click();
    }
    EXPECT_EQ(table()->rowCount(), rows - 1);
    EXPECT_EQ(window->sheetModel()->GetCurBomSize(), models - 1);
    EXPECT_EQ(window->displayedRecords().size(), static_cast<size_t>(rows - 1));
    EXPECT_EQ(rowWithCell(0, "C5 C6 C7"), -1);
    for (int r = 0; r < table()->rowCount(); ++r)
        EXPECT_EQ(window->recordAtRow(r), window->displayedRecords()[static_cast<size_t>(r)]);
}

TEST_F(BomCheckTest, CancelledFullCheckChangesNothing)
{
    writeRules(RulesWith({{"Specification", 1}, {"tag_number", 1}, {"Dosage_check", 1}}));
    window->loadFile(writeLargeBom(300));
    std::vector<STUFILEDATA*> before = window->displayedRecords();
    window->ui()->radioButtonFaultSort->click();
    // The first report holds the worker (reports are sent on its thread)
    // until "Cancel" has been pressed on the window's thread.
    std::atomic<bool> pressed{false};
    QObject::connect(window.get(), &zrBomFileAnalysis::sendRefreshProgress, window.get(),
                     [&](QString, QString, double) {
                         if (pressed.exchange(true))
                             return;
                         QMetaObject::invokeMethod(
                             window->progress(),
                             [&] { window->progress()->findChild<QPushButton*>()->click(); },
                             Qt::BlockingQueuedConnection);
                     },
                     Qt::DirectConnection);
    window->checkAllBom();
    EXPECT_TRUE(pressed.load());
    EXPECT_TRUE(window->isStopRequested());
    EXPECT_TRUE(uploads.empty());
    EXPECT_EQ(window->displayedRecords(), before);
    for (STUFILEDATA* record : window->displayedRecords())
        EXPECT_EQ(record->result.flags, 0);
}

TEST_F(BomCheckTest, BlinkingAlternatesUntilTheUserActs)
{
    loadCheckBom();
    window->startBlinking();
    EXPECT_TRUE(window->checkBlinkTimer()->isActive());
    EXPECT_EQ(window->checkBlinkTimer()->interval(), 500);
    window->updateBomStatus();
    const QString first = window->ui()->pushButtonBomAnalysis->styleSheet();
    window->updateBomStatus();
    const QString second = window->ui()->pushButtonBomAnalysis->styleSheet();
    window->updateBomStatus();
    EXPECT_NE(first, second);
    EXPECT_EQ(window->ui()->pushButtonBomAnalysis->styleSheet(), first);
    window->ui()->radioButtonDefaultSort->click();  // any action clears it
    EXPECT_FALSE(window->isBlinking());
    window->updateBomStatus();
    EXPECT_FALSE(window->checkBlinkTimer()->isActive());
    window->setBtnStyle(true);
    const QString normal = window->ui()->pushButtonBomAnalysis->styleSheet();
    window->setBtnStyle(false);
    window->updateBomStatus();
    EXPECT_EQ(window->ui()->pushButtonBomAnalysis->styleSheet(), normal);
}

// Only the rows in or near the view hold their result, search and operation
// cells. They are built from each row's record as the rows scroll in, so a
// result given to a row out of view shows when it comes in; the cells of
// rows left far behind go; a taller view, a new row, a deletion and a
// switch of order keep every row in view drawing its own state.
TEST_F(BomCheckTest, CellWidgetsFollowTheViewAndShowEachRowsState)
{
    writeRules(RulesWith({{"Dosage_check", 1}}));
    window->loadFile(writeLargeBom(400));
    showLaidOut(*window, 1400, 560);
    const int rows = table()->rowCount();
    ASSERT_EQ(rows, 401);
    const int c = table()->columnCount() - 3;
    const auto hasCells = [&](int row) {
        return table()->cellWidget(row, c) && table()->cellWidget(row, c + 1) && table()->cellWidget(row, c + 2);
    };
    const auto liveRows = [&] {
        int live = 0;
        for (int r = 0; r < table()->rowCount(); ++r)
            live += table()->cellWidget(r, c) || table()->cellWidget(r, c + 1) || table()->cellWidget(r, c + 2);
        return live;
    };
    const auto rowsInView = [&] {
        const int top = table()->rowAt(0);
        const int bottom = table()->rowAt(table()->viewport()->height() - 1);
        return std::make_pair(top, bottom < 0 ? table()->rowCount() - 1 : bottom);
    };
    // Every row in view holds three cells on its own cell, drawing its
    // record's state, and its check button finds it.
    const auto viewShowsOwnStates = [&](const char* when) {
        SCOPED_TRACE(when);
        const auto [top, bottom] = rowsInView();
        ASSERT_GE(top, 0);
        for (int r = top; r <= bottom; ++r) {
            ASSERT_TRUE(hasCells(r)) << "row " << r;
            const int flags = window->recordAtRow(r)->result.flags;
            QWidget* result = table()->cellWidget(r, c);
            if (flags & 32) {
                EXPECT_NE(result->findChild<QPushButton*>("pushbutton_32"), nullptr) << "row " << r;
            } else if (flags > 1) {
                EXPECT_FALSE(result->findChildren<QPushButton*>().isEmpty()) << "row " << r;
            } else {
                auto* label = result->findChild<QLabel*>("label");
                ASSERT_NE(label, nullptr) << "row " << r;
                EXPECT_EQ(label->text(), flags == 0 ? "Not Check" : "No Exception") << "row " << r;
            }
            // Found by the cell itself, before the table's next layout.
            QWidget* operation = table()->cellWidget(r, c + 2);
            EXPECT_EQ(window->rowOfCellWidget(operation->findChild<QPushButton*>("pushbuttoncheck")), r);
        }
        // Once the table has laid its rows out, each cell sits on its own cell.
        QCoreApplication::processEvents();
        for (int r = top; r <= bottom; ++r)
            for (int k = 0; k < 3; ++k)
                EXPECT_TRUE(table()->visualRect(table()->model()->index(r, c + k))
                                .contains(table()->cellWidget(r, c + k)->geometry()))
                    << "row " << r << " cell " << k;
        EXPECT_LE(liveRows(), bottom - top + 1 + 2 * bomwindow::kCellMarginRows + bomwindow::kMinimumShownRows);
    };
    EXPECT_TRUE(hasCells(0));
    EXPECT_FALSE(hasCells(rows - 1));
    EXPECT_LT(liveRows(), 100);
    viewShowsOwnStates("first screen");

    // Results for rows out of view: one set on the record, one from a
    // single-row check of the sheet model handed to the row.
    const int last = rows - 1;
    const int checked = rows - 2;
    STUFILEDATA* lastRecord = window->recordAtRow(last);
    lastRecord->result.flags = 32;
    lastRecord->result.designatorCount = 3;
    lastRecord->result.foundByMaterialCode = 1;
    window->recordAtRow(1)->result = lastRecord->result;
    window->refreshAllRowResult();
    ASSERT_TRUE(window->loadCheckItems());
    const int fileRow = window->sheetModel()->GetCurRowByData(window->recordAtRow(checked));
    window->sheetModel()->CheckBomData(fileRow);
    BomCheckResult result;
    ASSERT_TRUE(window->sheetModel()->GetRowResult(fileRow, result));
    window->refreshRowResult(result, checked);
    EXPECT_FALSE(hasCells(last));
    EXPECT_FALSE(hasCells(checked));
    // The height follows the result at once, cells or not.
    EXPECT_EQ(table()->rowHeight(last), table()->rowHeight(1));

    table()->scrollToBottom();
    ASSERT_TRUE(hasCells(last) && hasCells(checked));
    EXPECT_EQ(resultButton(last, 32)->text(), "Quantity does not conform to the designator\nActual quantity :3");
    EXPECT_EQ(resultButton(checked, 32)->text(), "Quantity does not conform to the designator\nActual quantity :2");
    EXPECT_TRUE(BomCheckParts::searchButton(*window, last)->styleSheet().contains("bomsearch.png"));
    EXPECT_FALSE(BomCheckParts::searchButton(*window, checked)->styleSheet().contains("bomsearch.png"));
    EXPECT_FALSE(hasCells(0)) << "the first rows' cells went";
    viewShowsOwnStates("scrolled to the end");

    // The check button of a row that scrolled in checks that row.
    const int third = rows - 3;
    {
        BomBoxAnswerer answerer;
        operationButton(third, "pushbuttoncheck")->click();
        EXPECT_EQ(answerer.texts, QStringList{"Check complete !"});
    }
    EXPECT_EQ(window->recordAtRow(third)->result.flags, 32);
    EXPECT_NE(resultButton(third, 32), nullptr);

    // A new row above the last rows, then the deletion of the last one.
    table()->setCurrentCell(third, 0);
    window->addCurlSelectRow();
    ASSERT_EQ(table()->rowCount(), rows + 1);
    EXPECT_EQ(resultLabel(third)->text(), "Not Check");
    EXPECT_NE(resultButton(third + 1, 32), nullptr) << "the checked row moved down with its state";
    {
        BomBoxAnswerer answerer;  // "Yes"
        operationButton(rows, "pushbuttondel")->click();
    }
    ASSERT_EQ(table()->rowCount(), rows);
    EXPECT_EQ(window->recordAtRow(rows - 1), window->displayedRecords().back());
    viewShowsOwnStates("after an added and a deleted row");

    // A view taller than the first screen gets cells for all its rows.
    table()->scrollToTop();
    window->resize(1400, 2000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return table()->viewport()->height() > 1500; }, eventwaits::kHangMs));
    ASSERT_GT(rowsInView().second, bomwindow::kMinimumShownRows + bomwindow::kCellMarginRows);
    viewShowsOwnStates("after a resize");

    // The error order puts the rows with results first.
    window->ui()->radioButtonFaultSort->click();
    EXPECT_NE(window->recordAtRow(0)->result.flags, 0);
    viewShowsOwnStates("after the order switch");

    // Halfway down, rows of each kind of result, for a look at the window.
    window->resize(1300, 800);
    ASSERT_TRUE(QTest::qWaitFor([&] { return table()->viewport()->height() < 1000; }, eventwaits::kHangMs));
    const int middle = table()->rowCount() / 2;
    for (int r = middle - 8; r <= middle + 8; ++r) {
        BomCheckResult& state = window->recordAtRow(r)->result;
        const int kinds[] = {1, 0x11, 32, 0};
        state.flags = kinds[r % 4];
        state.designatorCount = 2;
    }
    window->refreshAllRowResult();
    table()->scrollTo(table()->model()->index(middle, 0), QAbstractItemView::PositionAtCenter);
    viewShowsOwnStates("halfway down");
    saveShot("bom-scrolled-halfway.png");
}
