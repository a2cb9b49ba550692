// Loading a BOM into the analysis window: the progress, the outcome of a
// success, a failure and a cancel, the sheet choice and file drops.
#include <QDropEvent>
#include <QMimeData>
#include <QProgressDialog>
#include <QUrl>

#include "deskshell/bom/tests/bom_window_fixture.h"

namespace {

// Drags the files onto the window and drops them (the drop goes to the
// widget that accepted the drag).
void DropFiles(QWidget* target, const QStringList& files)
{
    // The events keep only a pointer to this object, so it has to live until both have been sent.
    // sendEvent delivers at once, which makes a local enough.
    QMimeData mime;
    QList<QUrl> urls;
    for (const QString& file : files)
        urls << QUrl::fromLocalFile(file);
    mime.setUrls(urls);
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    // Qt hands the drop only to a widget that took the drag, so a refused enter would make the
    // drop below prove nothing. A text file passes this check too: the choice by file kind falls
    // at the drop.
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
}

}  // namespace

// The bare form opens at page 1, while a new window must stand at page 0 until a load succeeds.
// The other tests here read that index to tell whether a load went through.
TEST_F(BomWindowTest, FormAloneShowsPageOneTheWindowPageZero)
{
    QWidget bare;
    Ui_zrBomFileAnalysis form;
    form.setupUi(&bare);
    EXPECT_EQ(form.stackedWidget->currentIndex(), 1);
    EXPECT_EQ(bare.size(), QSize(1300, 800));
    EXPECT_EQ(form.gridLayout->rowStretch(1), 9);
    EXPECT_EQ(form.gridLayout->columnStretch(1), 2);
    EXPECT_TRUE(form.labelBom->text().contains(QLatin1String("#0000ff")));
    EXPECT_EQ(form.labelBom->textFormat(), Qt::RichText);

    EXPECT_EQ(window->ui()->stackedWidget->currentIndex(), 0);
    EXPECT_EQ(window->windowTitle(), "Bom File Analysis");
    // isVisibleTo asks whether the widget would show once the window does. The window is not shown
    // here, so isVisible would be false for both widgets whatever their own state.
    EXPECT_FALSE(window->ui()->comboBoxSheetName->isVisibleTo(window.get()));
    EXPECT_FALSE(window->ui()->pushButtonBomTemplate->isVisibleTo(window.get()));
    EXPECT_TRUE(window->ui()->radioButtonDefaultSort->isChecked());
}

TEST_F(BomWindowTest, SuccessfulLoadShowsTheTableAndRecordsTheUse)
{
    const QString file = writeStandardBom();
    std::vector<BomProgressSeen> seen;
    QStringList titles;
    QStringList labels;
    QList<int> values;
    // A queued slot runs only when an event loop turns, so the five reports checked below are
    // delivered while loadBomFile is still waiting for its load.
    QObject::connect(window.get(), &zrBomFileAnalysis::sendRefreshProgress, window.get(),
                     [&](QString, QString tips, double progress) {
                         seen.push_back({tips, progress});
                         // The window's own slot has run first: the dialog shows the report.
                         titles << window->progress()->windowTitle();
                         labels << window->progress()->labelText();
                         values << window->progress()->value();
                     },
                     Qt::QueuedConnection);
    chosenFile = file;
    window->loadBomFile();

    // The value 100 comes twice: once at the end of the header stage and once more under "File
    // parse" as the last report of the load.
    const std::vector<std::pair<QString, double>> expected = {{"File parse", 20.0},
                                                              {"Header identification", 60.0},
                                                              {"Header identification", 75.0},
                                                              {"Header identification", 100.0},
                                                              {"File parse", 100.0}};
    ASSERT_EQ(seen.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(seen[i].tips, expected[i].first) << i;
        EXPECT_EQ(seen[i].progress, expected[i].second) << i;
    }
    EXPECT_EQ(titles.front(), "File Load");
    // Only the three reports below 100 are compared with the dialog. By default a QProgressDialog
    // resets and hides at its maximum, so its state after that says little about the report.
    EXPECT_EQ(labels.mid(0, 3), QStringList({"File parse", "Header identification", "Header identification"}));
    EXPECT_EQ(values.mid(0, 3), QList<int>({20, 60, 75}));
    EXPECT_FALSE(window->progress()->isVisible());
    EXPECT_EQ(window->ui()->stackedWidget->currentIndex(), 1);
    EXPECT_EQ(window->windowTitle(), "Bom File Analysis-" + QDir::toNativeSeparators(file));
    EXPECT_EQ(table()->rowCount(), window->sheetModel()->GetCurBomSize());
    // The four columns of the file are followed by three result columns.
    EXPECT_EQ(table()->columnCount(), 4 + 3);
    EXPECT_EQ(window->currentSheetName(), QString());
    ASSERT_EQ(usage.size(), 1u);
    EXPECT_EQ(usage[0].operationId, 54);
    EXPECT_EQ(usage[0].bomMd5, ZrNetConnect::GetFileMd5(file));
    // Two empty checksums would also be equal, so the comparison above counts only together with
    // this line.
    EXPECT_FALSE(usage[0].bomMd5.isEmpty());
}

// In the first book both "My BOM" and "bom2" would do, and the earlier one wins over the sheet in
// front of it. In the second no name fits, so its first sheet is read. Each sheet holds its own
// designators, which shows where the table came from.
TEST_F(BomWindowTest, WorkbookIsReadFromTheSheetNamedBom)
{
    const QString book = writeBook("parts.xlsx", {{L"Sheet1", {"Designator,Quantity", "X9,1"}},
                                                  {L"My BOM", {"Designator,Quantity", "R1,1", "R2,1"}},
                                                  {L"bom2", {"Designator,Quantity", "Q1,1"}}});
    window->loadFile(book);
    EXPECT_EQ(window->currentSheetName(), "My BOM");
    EXPECT_TRUE(table()->findItems("R2", Qt::MatchExactly).size() == 1);
    EXPECT_TRUE(table()->findItems("X9", Qt::MatchExactly).isEmpty());

    const QString plain = writeBook("plain.xlsx", {{L"Parts", {"Designator,Quantity", "C7,1"}},
                                                   {L"Notes", {"Designator,Quantity", "C8,1"}}});
    window->loadFile(plain);
    EXPECT_EQ(window->currentSheetName(), "Parts");
    EXPECT_EQ(table()->findItems("C7", Qt::MatchExactly).size(), 1);

    // A CSV file has no sheets: the name stays as it was.
    window->loadFile(writeStandardBom());
    EXPECT_EQ(window->currentSheetName(), "Parts");
}

TEST_F(BomWindowTest, FailedLoadKeepsTheShownTableAndModel)
{
    const QString good = writeStandardBom();
    window->loadFile(good);
    const QString title = window->windowTitle();
    FileEditOperate* model = window->sheetModel();
    const int rows = table()->rowCount();
    // The text is kept besides the pointer, because a model refilled in place would still have the
    // same address. Row 0 is the heading, so row 1 is the first part.
    const std::string firstCell = model->GetCurDataByRow(1)->cells[1];

    QFile broken(path("broken.xlsx"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("this is no workbook");
    broken.close();
    // The answerer must exist before the load: the message box is answered while loadFile is still
    // running, and its timer needs to be ticking by then.
    BomBoxAnswerer answerer;
    window->loadFile(broken.fileName());

    ASSERT_EQ(answerer.texts.size(), 1);
    EXPECT_TRUE(answerer.texts[0].contains("template", Qt::CaseInsensitive));
    EXPECT_EQ(answerer.buttonCounts[0], 1);
    EXPECT_EQ(window->windowTitle(), title);
    EXPECT_EQ(table()->rowCount(), rows);
    EXPECT_EQ(window->sheetModel(), model);
    EXPECT_EQ(model->GetCurDataByRow(1)->cells[1], firstCell);
    // The one record belongs to the good load; a failed load adds none.
    EXPECT_EQ(usage.size(), 1u);
}

// The path is never written, so the load fails on a missing file. loadFile must still return,
// after one message, and leave the window as it was before any load.
TEST_F(BomWindowTest, VanishedFileStillEndsTheWait)
{
    BomBoxAnswerer answerer;
    window->loadFile(path("gone.csv"));
    EXPECT_EQ(answerer.texts.size(), 1);
    EXPECT_EQ(window->ui()->stackedWidget->currentIndex(), 0);
    EXPECT_EQ(window->windowTitle(), "Bom File Analysis");
    EXPECT_TRUE(usage.empty());
}

TEST_F(BomWindowTest, CancelledLoadChangesNothing)
{
    window->loadFile(writeStandardBom());
    FileEditOperate* model = window->sheetModel();
    const QString title = window->windowTitle();
    // Closing a QProgressDialog counts as a cancel, so the first report already stops the load.
    // The connection is made after the first load, which therefore runs to its end undisturbed.
    QObject::connect(window.get(), &zrBomFileAnalysis::sendRefreshProgress, window.get(),
                     [&](QString, QString, double) { window->progress()->close(); }, Qt::QueuedConnection);
    // No box is expected. Should one come up, it is clicked away and recorded, and the test fails
    // instead of hanging.
    BomBoxAnswerer answerer;
    window->loadFile(writeCsv("other.csv", {"Designator,Quantity", "Z1,1"}));
    EXPECT_TRUE(answerer.texts.isEmpty());
    EXPECT_TRUE(window->isStopRequested());
    EXPECT_EQ(window->sheetModel(), model);
    EXPECT_EQ(window->windowTitle(), title);
    EXPECT_TRUE(table()->findItems("Z1", Qt::MatchExactly).isEmpty());
    EXPECT_EQ(usage.size(), 1u);
}

TEST_F(BomWindowTest, SecondLoadRebuildsTheCombos)
{
    window->loadFile(writeStandardBom());
    ASSERT_EQ(window->header()->comboCount(), 4);
    window->loadFile(writeCsv("wide.csv", {"Designator,Quantity,Value,Footprint,Manufacturer,Remark",
                                           "R1,1,10k,0603,Yageo,x"}));
    EXPECT_EQ(window->ui()->stackedWidget->currentIndex(), 1);
    EXPECT_EQ(window->header()->comboCount(), 6);
    EXPECT_EQ(table()->columnCount(), 9);
    // Each combo must know its new position, since the mapping works by column; combos left over
    // from the four-column file would break the count or this numbering.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(combo(i)->column(), i);
}

TEST_F(BomWindowTest, CutSheetIsReportedAfterTheLoad)
{
    QString wide;
    // Builds H0 to H60, which is 61 cells and one more than the 60 columns the message names. The
    // comma goes before each cell but the first, because writeBook splits the row at commas.
    for (int c = 0; c < 61; ++c)
        wide += (c ? "," : "") + QString("H%1").arg(c);
    QString values;
    for (int c = 0; c < 61; ++c)
        values += (c ? "," : "") + QString("v%1").arg(c);
    const QString book = writeBook("wide.xlsx", {{L"BOM", {wide, values}}});
    BomBoxAnswerer answerer;
    window->loadFile(book);
    ASSERT_EQ(answerer.texts.size(), 1);
    EXPECT_TRUE(answerer.texts[0].contains("60 columns"));
    // The cut is a notice and no failure: the table is shown all the same.
    EXPECT_EQ(window->ui()->stackedWidget->currentIndex(), 1);
}

TEST_F(BomWindowTest, DropsLoadTheFirstBomFileOnly)
{
    const QString upper = writeBook("BOM.XLSX", {{L"Sheet1", {"Designator,Quantity", "D1,1"}}});
    const QString text = path("notes.txt");
    // Opening for writing creates the empty file, and the temporary QFile closes it again at the
    // end of the statement.
    QFile(text).open(QIODevice::WriteOnly);
    DropFiles(window.get(), {text});
    EXPECT_EQ(window->ui()->stackedWidget->currentIndex(), 0);
    EXPECT_TRUE(usage.empty());

    ASSERT_TRUE(QFile::exists(upper));
    // Both files could be loaded, so the single usage record and the workbook's title show that
    // the second was left alone. The upper-case ending must be recognised as well.
    DropFiles(window.get(), {upper, writeStandardBom()});
    EXPECT_EQ(window->windowTitle(), "Bom File Analysis-" + upper);
    EXPECT_EQ(usage.size(), 1u);
    EXPECT_EQ(table()->findItems("D1", Qt::MatchExactly).size(), 1);
}

TEST_F(BomWindowTest, ProgressReachesTheWindowThatLoads)
{
    // The later window is the process's most recent one; the load of the
    // first must still report to the first.
    zrBomFileAnalysis later;
    int first = 0;
    int second = 0;
    QObject::connect(window.get(), &zrBomFileAnalysis::sendRefreshProgress, window.get(),
                     [&](QString, QString, double) { ++first; }, Qt::QueuedConnection);
    QObject::connect(&later, &zrBomFileAnalysis::sendRefreshProgress, &later,
                     [&](QString, QString, double) { ++second; }, Qt::QueuedConnection);
    window->loadFile(writeStandardBom());
    // Two reports are enough to show that they arrive here; their exact sequence is checked in the
    // test of the successful load.
    EXPECT_GE(first, 2);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(zrBomFileAnalysis::activeWindow(), &later);
}

TEST_F(BomWindowTest, WindowDestroyedDuringALoadEndsTheLoadSafely)
{
    // The receiver is an object of its own, so reports already queued can still arrive once the
    // window is gone. The flag makes only the first of them destroy it.
    QObject context;
    bool destroyed = false;
    QObject::connect(window.get(), &zrBomFileAnalysis::sendRefreshProgress, &context,
                     [&](QString, QString, double) {
                         if (!destroyed) {
                             destroyed = true;
                             window.reset();
                         }
                     },
                     Qt::QueuedConnection);
    // The window is deleted while its own loadFile is still on the stack. This pointer dangles
    // afterwards, so the checks below look only at the fixture and the local flag.
    zrBomFileAnalysis* raw = window.get();
    raw->loadFile(writeStandardBom());
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(window, nullptr);
    EXPECT_TRUE(usage.empty());
}
