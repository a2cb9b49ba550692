// The panel utilisation calculator over the pinban.json fixture: the
// layer-count groups and board key limits, keeping the user's edits for the
// same board, the sheet list, the calculation with its grouped rows and
// pictures, and the refusals for a missing table and a board without size.

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include "deskshell/boardview/ZrViewAuditState.h"
#include "deskshell/boardview/ZrWinMsg.h"
#include "deskshell/shell/tests/widget_test_support.h"
#include "deskshell/testsupport/HangDeadline.h"
#include "deskshell/tools/ZrUtilization.h"
#include "deskshell/tools/tests/panel_fixture.h"

namespace {

using panel_fixture::UsageRecorder;
using tools_fixture::TempFolder;

// A calculator whose program folder holds the fixture table (or nothing).
struct Calculator {
    // The program folder is the temporary one, so a test can remove or spoil its pinban.json
    // without touching the fixture. With withTable false the folder stays without a table.
    explicit Calculator(bool withTable = true) {
        if (withTable) QFile::copy(panel_fixture::PanelDir() + "/pinban.json", Folder() + "/pinban.json");
        bridge.appDir = Folder();
        dialog.winMsg = &bridge;
    }
    QString Folder() const { return QString::fromStdString(folder.path.string()); }
    // Loads the board as the audit window does, from a view's record.
    QStringList Load(double length, double width, int layers, const QString& key) {
        // The answerer has to exist before the call, because a message box is modal and would hold
        // the test up. The returned texts are the messages shown meanwhile, so an empty list means
        // the board loaded without complaint.
        ZrViewAuditState state;
        state.layerCount = layers;
        state.boardKey = key;
        ModalBoxAnswerer answers;
        dialog.SetBoardParam(length, width, state.layerCount, state.boardKey);
        return answers.texts;
    }
    QStringList Calculate() {
        ModalBoxAnswerer answers;
        QTest::mouseClick(dialog.btn_cal, Qt::LeftButton);
        return answers.texts;
    }
    QStringList Sheets() const {
        QStringList names;
        for (int i = 0; i < dialog.listWidget->count(); ++i) names << dialog.listWidget->item(i)->text();
        return names;
    }
    // A cell that has no item reads as an empty string, so the rows covered by a sheet's spanning
    // cell can be compared as "".
    QString Cell(int row, int column) const {
        const QTableWidgetItem* item = dialog.tableWidget->item(row, column);
        return item ? item->text() : QString();
    }
    // Sets every entry, not just the named one, so the outcome does not depend on earlier check
    // marks. A name that is not in the list leaves all sheets unchecked.
    void CheckOnly(const QString& sheet) {
        for (int i = 0; i < dialog.listWidget->count(); ++i) {
            QListWidgetItem* item = dialog.listWidget->item(i);
            item->setCheckState(item->text() == sheet ? Qt::Checked : Qt::Unchecked);
        }
    }

    // Members are destroyed in reverse order: the dialog goes first, while the bridge it points to
    // and the folder still exist. Keep the dialog last.
    TempFolder folder;
    ZrWinMsg bridge;
    ZrUtilization dialog;
};

// The by-value overload gives a null pixmap for a label without a picture, so callers can test
// isNull() without handling a pointer.
QPixmap Picture(const QLabel* label) {
    return label->pixmap(Qt::ReturnByValue);
}

// Every made-up result has two board placements, one of them turned, and one panel placement.
// Tests that fill the table with it therefore expect "2" in the board count column.
UtilizationResult Result(const char* sheet, const char* panel, double utilization) {
    UtilizationResult r;
    r.sheetName = sheet;
    r.panelName = panel;
    r.utilization = utilization;
    r.panelLength = 622;
    r.panelWidth = 520;
    r.boardLength = 100;
    r.boardWidth = 80;
    r.boardPlacements = {{{10, 10}, false}, {{112, 10}, true}};
    r.panelPlacements = {{{0, 0}, false}};
    return r;
}

// One dialog takes all cases in turn, so their order matters: the 650 expected for 5 and 8 layers
// is what the load with 4 layers left in the field. Run first, those cases would find no such
// text.
TEST(Utilization, TheLayerCountPicksTheGroupAndTheKeyItsLimits) {
    struct Case {
        int layers;
        const char* edge;
        const char* gap;
        const char* maxLength;
    };
    // "other" has no limits for the key: the fields keep their text.
    const Case cases[] = {{0, "10", "2", "700"}, {2, "10", "2", "700"}, {3, "12", "3", "650"},
                          {4, "12", "3", "650"}, {5, "15", "4", "650"}, {8, "15", "4", "650"}};
    Calculator c;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.layers);
        EXPECT_TRUE(c.Load(100, 80, k.layers, "std").isEmpty());
        EXPECT_EQ(c.dialog.lineEdit_edgesize->text(), k.edge);
        EXPECT_EQ(c.dialog.lineEdit_gap->text(), k.gap);
        EXPECT_EQ(c.dialog.lineEdit_maxL->text(), k.maxLength);
    }
    // Going back from 8 layers to 2 must bring the limits of that group back in place of the kept
    // ones, so the remaining three limit fields are checked here.
    EXPECT_TRUE(c.Load(100, 80, 2, "std").isEmpty());
    EXPECT_EQ(c.dialog.lineEdit_minL->text(), "300");
    EXPECT_EQ(c.dialog.lineEdit_maxW->text(), "600");
    EXPECT_EQ(c.dialog.lineEdit_minW->text(), "250");
    EXPECT_EQ(c.dialog.lineEdit_length->text(), "100.00");
    EXPECT_EQ(c.dialog.lineEdit_width->text(), "80.00");
    EXPECT_EQ(ZrUtilization::GroupName(-1), "2");
}

// A board counts as the same only while its size, layer count and key all match the previous load.
// Edits and check marks survive such a load, and a change in one of the values replaces them.
TEST(Utilization, TheSameBoardKeepsTheEditsAndAnotherReloads) {
    Calculator c;
    c.Load(100, 80, 2, "std");
    c.dialog.lineEdit_gap->setText("7");
    c.dialog.listWidget->item(0)->setCheckState(Qt::Unchecked);
    c.Load(100, 80, 2, "std");
    EXPECT_EQ(c.dialog.lineEdit_gap->text(), "7");
    EXPECT_EQ(c.dialog.listWidget->item(0)->checkState(), Qt::Unchecked);

    // Each entry differs from the load before it in a single value: layers 2 to 4, then length 100
    // to 100.5, then the key "std" to an empty one. Reordering the entries would change several
    // values at once and no longer show which one triggers the reload.
    for (const auto& other : {std::make_tuple(100.0, 80.0, 4, "std"), std::make_tuple(100.5, 80.0, 4, "std"),
                              std::make_tuple(100.5, 80.0, 4, "")}) {
        c.dialog.lineEdit_gap->setText("7");
        c.Load(std::get<0>(other), std::get<1>(other), std::get<2>(other), std::get<3>(other));
        EXPECT_NE(c.dialog.lineEdit_gap->text(), "7");
        EXPECT_EQ(c.dialog.listWidget->item(0)->checkState(), Qt::Checked);
    }
}

TEST(Utilization, SheetsAndPanelSizesThatDoNotReadAreLeftOut) {
    Calculator c;
    c.Load(100, 80, 2, "std");
    EXPECT_EQ(c.Sheets(), QStringList({"1245*1041", "1245*1092"}));
    for (int i = 0; i < c.dialog.listWidget->count(); ++i) {
        EXPECT_EQ(c.dialog.listWidget->item(i)->checkState(), Qt::Checked);
        EXPECT_TRUE(c.dialog.listWidget->item(i)->flags() & Qt::ItemIsUserCheckable);
    }
    double length = 0, width = 0;
    EXPECT_TRUE(ZrUtilization::ParseSize("622*520", length, width));
    EXPECT_DOUBLE_EQ(length, 622);
    EXPECT_DOUBLE_EQ(width, 520);
    // In turn: one number only, a side that is no number, an empty side, a zero side, a negative
    // side and three sides.
    for (const char* bad : {"600", "abc*546", "622*", "0*520", "622*-5", "1*2*3"})
        EXPECT_FALSE(ZrUtilization::ParseSize(bad, length, width)) << bad;

    // Only the readable 622*546 of the second sheet is laid out.
    c.CheckOnly("1245*1092");
    // The recorder is in place before the click, and the calculation must report exactly one usage
    // id.
    UsageRecorder usage;
    EXPECT_TRUE(c.Calculate().isEmpty());
    ASSERT_EQ(c.dialog.tableWidget->rowCount(), 1);
    EXPECT_EQ(c.Cell(0, 2), "622*546");
    EXPECT_EQ(usage.ids, std::vector<int>{25});
}

TEST(Utilization, ASheetListsItsTwoBestPanelsWithCountsAndPictures) {
    Calculator c;
    c.Load(100, 80, 2, "std");
    c.CheckOnly("1245*1041");
    EXPECT_TRUE(c.Calculate().isEmpty());
    QTableWidget* t = c.dialog.tableWidget;
    ASSERT_EQ(t->rowCount(), 2);
    EXPECT_EQ(c.Cell(0, 0), "1245*1041");
    // The sheet name is one cell spanning both of its rows, so row 1 has no item in column 0.
    // Without item flags the cell can be neither selected nor clicked as an enabled item.
    EXPECT_EQ(t->rowSpan(0, 0), 2);
    EXPECT_EQ(t->item(0, 0)->flags(), Qt::NoItemFlags);
    EXPECT_EQ(t->item(1, 0), nullptr);
    for (int row = 0; row < 2; ++row) {
        SCOPED_TRACE(row);
        // The utilisation cell in column 1 carries the whole result record under Qt::UserRole + 1.
        // The texts of the row are checked against that record: percentage, panel name, number of
        // boards and number of panels. Column 5 shows the layer count of the loaded board instead.
        const PbResult1 r = t->item(row, 1)->data(Qt::UserRole + 1).value<PbResult1>();
        EXPECT_EQ(c.Cell(row, 1), QString::number(r.utilization * 100, 'f', 2) + "%");
        EXPECT_EQ(c.Cell(row, 2), QString::fromStdString(r.panelName));
        EXPECT_EQ(c.Cell(row, 3).toInt(), static_cast<int>(r.boardPlacements.size()));
        EXPECT_EQ(c.Cell(row, 4).toInt(), static_cast<int>(r.panelPlacements.size()));
        EXPECT_EQ(c.Cell(row, 5), "2");
        EXPECT_GT(r.boardPlacements.size(), 0u);
    }
    const double best = t->item(0, 1)->data(Qt::UserRole + 1).value<PbResult1>().utilization;
    EXPECT_GE(best, t->item(1, 1)->data(Qt::UserRole + 1).value<PbResult1>().utilization);
    // The calculation selects the best row itself, so both pictures are there without a click.
    EXPECT_EQ(t->currentRow(), 0);
    ASSERT_FALSE(Picture(c.dialog.label_orig).isNull());
    ASSERT_FALSE(Picture(c.dialog.label_panel).isNull());
    EXPECT_EQ(Picture(c.dialog.label_orig).width(), 300);
    EXPECT_EQ(Picture(c.dialog.label_panel).width(), 300);
    // QMetaType::type gives 0 for a name that was never registered.
    EXPECT_NE(QMetaType::type("PbResult1"), 0);

    c.dialog.resize(885, 475);
    c.dialog.show();
    // A window is exposed only once events have been processed, so the picture is saved after this
    // wait.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&c.dialog, eventwaits::kHangMs));
    panel_fixture::SaveShot(&c.dialog, "utilization");
}

// Sheets are ordered by their best row, not row by row: 0.8 of the first sheet comes before
// 0.85374 of the second, because the first sheet also holds 0.9. Inside a sheet the rows fall in
// utilisation. The percentage is rounded to two decimals, so 0.85374 shows as 85.37%.
TEST(Utilization, RowsStayTogetherPerSheetBestGroupFirst) {
    Calculator c;
    c.Load(100, 80, 3, "std");
    // Interleaved in utilisation, as the analysis hands them over.
    c.dialog.FillResultTable({Result("1245*1092", "622*546", 0.9), Result("1245*1041", "622*520", 0.85374),
                              Result("1245*1092", "600*500", 0.8), Result("1245*1041", "415*520", 0.7)});
    QTableWidget* t = c.dialog.tableWidget;
    ASSERT_EQ(t->rowCount(), 4);
    const QStringList expected[] = {{"1245*1092", "90.00%", "622*546"},
                                    {"", "80.00%", "600*500"},
                                    {"1245*1041", "85.37%", "622*520"},
                                    {"", "70.00%", "415*520"}};
    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(QStringList({c.Cell(row, 0), c.Cell(row, 1), c.Cell(row, 2)}), expected[row]);
        EXPECT_EQ(c.Cell(row, 3), "2");
        EXPECT_EQ(c.Cell(row, 5), "3");
    }
    EXPECT_EQ(t->rowSpan(0, 0), 2);
    EXPECT_EQ(t->rowSpan(2, 0), 2);

    // A row without a record draws nothing; a cell of a row draws its record.
    c.dialog.label_orig->clear();
    // Only column 1 of row 2 loses its record, and the click lands on column 2. The handler must
    // look the record up through the row, whichever column was clicked.
    t->item(2, 1)->setData(Qt::UserRole + 1, QVariant());
    c.dialog.OnItemClicked(t->item(2, 2));
    EXPECT_TRUE(Picture(c.dialog.label_orig).isNull());
    c.dialog.OnItemClicked(t->item(3, 4));
    EXPECT_FALSE(Picture(c.dialog.label_orig).isNull());
}

// Dark pixels of the picture in the square of side 2 r + 1 around (x, y).
int DarkAround(const QImage& image, int x, int y, int r) {
    int n = 0;
    for (int dx = -r; dx <= r; ++dx)
        for (int dy = -r; dy <= r; ++dy)
            if (qGray(image.pixel(x + dx, y + dy)) < 128) ++n;
    return n;
}

TEST(Utilization, ATurnedPlacementIsDrawnWithItsSidesSwapped) {
    const Placement plain{{5, 5}, false};
    const Placement turned{{5, 5}, true};
    // Turning swaps the sides but keeps the lower corner: from (5, 5) the 100 x 40 board reaches
    // (105, 45) unturned and (45, 105) turned.
    const BoundBox a = ZrUtilization::PlacedBox(plain, 100, 40);
    const BoundBox b = ZrUtilization::PlacedBox(turned, 100, 40);
    EXPECT_DOUBLE_EQ(a.Width(), 100);
    EXPECT_DOUBLE_EQ(a.Height(), 40);
    EXPECT_DOUBLE_EQ(b.Width(), 40);
    EXPECT_DOUBLE_EQ(b.Height(), 100);
    EXPECT_DOUBLE_EQ(b.minx, 5);
    EXPECT_DOUBLE_EQ(b.miny, 5);

    // On a 270 x 270 mm panel (scale 1 px/mm) one turned 100 x 40 board at
    // the origin: the picture is white where the turned board lies and
    // hatched where the unturned one would lie.
    Calculator c;
    UtilizationResult r = Result("1245*1041", "270*270", 0.5);
    // With 270 mm at 1 px/mm and a 15 px margin on both sides the picture is 300 px high. The
    // turned board covers x 0 to 40 and y 0 to 100, so panel point (20, 80), picture point (35,
    // 205), lies on it and would be off an unturned one.
    r.panelLength = r.panelWidth = 270;
    r.boardLength = 100;
    r.boardWidth = 40;
    r.boardPlacements = {{{0, 0}, true}};
    c.dialog.FillResultTable({r});
    ASSERT_FALSE(Picture(c.dialog.label_panel).isNull());
    const QImage picture = Picture(c.dialog.label_panel).toImage();
    ASSERT_EQ(picture.height(), 300);
    // Panel point (x, y) is picture point (15 + x, 285 - y).
    EXPECT_EQ(DarkAround(picture, 15 + 20, 285 - 80, 4), 0);
    // Panel point (80, 20), picture point (95, 265), is the opposite case: an unturned board would
    // cover it, the turned one ends at x = 40.
    EXPECT_GT(DarkAround(picture, 15 + 80, 285 - 20, 4), 0);
}

TEST(Utilization, AMissingTableClearsTheResultsAndSaysSo) {
    Calculator c;
    c.Load(100, 80, 2, "std");
    // Rows must exist first, or the later check for an empty table would prove nothing.
    ASSERT_TRUE(c.Calculate().isEmpty());
    ASSERT_GT(c.dialog.tableWidget->rowCount(), 0);

    // The empty entry stands for no file at all. The other two write a file that is not JSON and
    // one that is valid JSON but an array.
    for (const char* broken : {"", "{ not json", "[1, 2]"}) {
        SCOPED_TRACE(broken);
        QFile::remove(c.Folder() + "/pinban.json");
        if (*broken) {
            QFile f(c.Folder() + "/pinban.json");
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(broken);
        }
        // The board is the same on every pass, yet each pass must give the message again: a failed
        // load is not remembered as the current board. The size fields are filled in even so.
        const QStringList said = c.Load(120, 90, 2, "std");
        ASSERT_EQ(said.size(), 1);
        EXPECT_TRUE(said[0].contains("pinban.json")) << said[0].toStdString();
        EXPECT_EQ(c.dialog.tableWidget->rowCount(), 0);
        EXPECT_EQ(c.dialog.listWidget->count(), 0);
        EXPECT_TRUE(Picture(c.dialog.label_orig).isNull());
        EXPECT_EQ(c.dialog.lineEdit_length->text(), "120.00");
    }
    // Once the table is back, the same board reads it.
    QFile::remove(c.Folder() + "/pinban.json");
    // QFile::copy does not overwrite an existing file, so the broken table has to be removed
    // before this.
    ASSERT_TRUE(QFile::copy(panel_fixture::PanelDir() + "/pinban.json", c.Folder() + "/pinban.json"));
    EXPECT_TRUE(c.Load(120, 90, 2, "std").isEmpty());
    EXPECT_EQ(c.dialog.listWidget->count(), 2);
}

// The calculation reads the edit fields rather than the loaded size, so zero, text and negative
// input must each be refused there. A refused calculation leaves the table empty and reports no
// usage.
TEST(Utilization, ABoardWithoutSizeIsNotCalculated) {
    for (const auto& size : {std::make_pair("0", "80"), std::make_pair("100", "abc"), std::make_pair("-5", "80")}) {
        SCOPED_TRACE(size.first);
        Calculator c;
        c.Load(100, 80, 2, "std");
        c.dialog.lineEdit_length->setText(size.first);
        c.dialog.lineEdit_width->setText(size.second);
        UsageRecorder usage;
        const QStringList said = c.Calculate();
        ASSERT_EQ(said.size(), 1);
        EXPECT_EQ(said[0], "The board Length and Width must be greater than 0 !");
        EXPECT_EQ(c.dialog.tableWidget->rowCount(), 0);
        EXPECT_TRUE(usage.ids.empty());
    }
}

}  // namespace
