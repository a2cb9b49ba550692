// The header that carries one combo per column and the column combo box.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

#include "deskshell/bom/zrComboxHeaderView.h"
#include "deskshell/testsupport/HangDeadline.h"

namespace {

// Checks the table header that carries a combo per column, and the combo that reports its column's
// chosen text. The fixture builds a table and numbers the combos from 0, so the tests can remove
// or insert one and read back the column numbers the others hold. Painting is what sets a combo's
// position, so that test shows and repaints the table before it reads the geometry. The later
// tests watch a combo's signals with spies.
struct HeaderWithCombos {
    explicit HeaderWithCombos(int count)
    {
        // The last three sections get no combo: five combos stand on eight columns.
        table.setColumnCount(count + 3);
        table.setHorizontalHeader(header);
        for (int i = 0; i < count; ++i) {
            auto* combo = new zrCustomizeCombox;
            combo->setColumn(i);
            header->appendCombo(combo);
        }
    }
    int columnOf(int index) const { return qobject_cast<zrCustomizeCombox*>(header->comboAt(index))->column(); }

    QTableWidget table;
    // Members initialize in declaration order, so the table must stay above the header that takes
    // it as parent.
    zrComboxHeaderView* header = new zrComboxHeaderView(&table);
};

}  // namespace

TEST(HeaderComboView, RemoveRenumbersTheFollowingCombos)
{
    HeaderWithCombos h(5);
    // A QPointer turns null once its object is destroyed. No event loop runs before the check, so
    // the combo must be gone when removeCombo returns.
    QPointer<QComboBox> removed = h.header->comboAt(2);
    h.header->removeCombo(2);
    EXPECT_TRUE(removed.isNull());
    ASSERT_EQ(h.header->comboCount(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(h.columnOf(i), i);
    EXPECT_EQ(h.header->comboAt(0)->parent(), h.header);
}

TEST(HeaderComboView, IndexesAtOrPastTheSizeDoNothing)
{
    HeaderWithCombos h(3);
    h.header->removeCombo(3);
    h.header->removeCombo(7);
    h.header->removeCombo(-1);
    EXPECT_EQ(h.header->comboCount(), 3);
    EXPECT_EQ(h.header->comboAt(3), nullptr);
    EXPECT_EQ(h.header->comboAt(10), nullptr);
    h.header->clearCombos();
    EXPECT_EQ(h.header->comboCount(), 0);
    EXPECT_EQ(h.header->comboAt(0), nullptr);
}

TEST(HeaderComboView, InsertKeepsTheNumbersForTheOwner)
{
    HeaderWithCombos h(2);
    auto* inserted = new zrCustomizeCombox;
    inserted->setColumn(0);
    h.header->insertCombo(0, inserted);
    EXPECT_EQ(h.header->comboAt(0), inserted);
    EXPECT_EQ(inserted->parent(), h.header);
    // Inserting shifts the positions but not the numbers: the three combos now hold 0, 0 and 1
    // until the owner renumbers them.
    EXPECT_EQ(h.columnOf(1), 0);
    EXPECT_EQ(h.columnOf(2), 1);
}

TEST(HeaderComboView, PaintingPlacesTheComboOverItsSection)
{
    HeaderWithCombos h(2);
    h.table.resize(600, 300);
    h.table.setColumnWidth(1, 90);
    h.table.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&h.table, eventwaits::kHangMs));
    h.header->viewport()->repaint();
    QComboBox* combo = h.header->comboAt(1);
    const int left = h.header->sectionViewportPosition(1);
    EXPECT_TRUE(combo->isVisible());
    EXPECT_EQ(combo->geometry().left(), left + 1);
    // right() is inclusive, so a 90 pixel section gives left + 1 to left + 87, a combo 87 pixels
    // wide.
    EXPECT_EQ(combo->geometry().right(), left + 90 - 1 - 2);
    EXPECT_EQ(combo->geometry().height(), h.header->height());
}

TEST(ColumnCombo, ReportsEachDistinctChoiceOnce)
{
    zrCustomizeCombox combo;
    combo.setColumn(4);
    combo.setReportEnabled(false);
    combo.addItems({"Value", "Footprint", "E"});
    combo.setCurrentText("E");
    combo.setReportEnabled(true);
    QSignalSpy spy(&combo, &zrCustomizeCombox::currentColTextChanged);

    combo.setCurrentText("Footprint");
    // Emitted by hand, since setCurrentText with the current text changes no index. Four choices
    // thus give three reports.
    combo.currentIndexChanged(combo.currentIndex());  // the same choice again
    combo.setCurrentText("Value");
    combo.setCurrentText("Footprint");
    ASSERT_EQ(spy.count(), 3);
    EXPECT_EQ(spy[0][0].toInt(), 4);
    EXPECT_EQ(spy[0][1].toString(), "Footprint");
    EXPECT_EQ(spy[1][1].toString(), "Value");
    EXPECT_EQ(spy[2][1].toString(), "Footprint");
}

TEST(ColumnCombo, ReportingOffKeepsTheLastText)
{
    zrCustomizeCombox combo;
    QSignalSpy spy(&combo, &zrCustomizeCombox::currentColTextChanged);
    combo.addItems({"A", "Value"});  // reported: "A" becomes the last text
    ASSERT_EQ(spy.count(), 1);
    combo.setReportEnabled(false);
    combo.setCurrentText("Value");
    combo.setCurrentText("A");
    EXPECT_EQ(spy.count(), 1);
    combo.setReportEnabled(true);
    combo.setCurrentText("A");
    // Index 0 is "A", the text last reported before reporting went off; the unreported "Value" in
    // between did not replace it.
    combo.currentIndexChanged(0);  // still "A": not reported again
    EXPECT_EQ(spy.count(), 1);
    combo.setCurrentText("Value");
    EXPECT_EQ(spy.count(), 2);
}

TEST(ColumnCombo, RightClickSelectsTheColumnAndAsksForTheMenu)
{
    HeaderWithCombos h(3);
    auto* combo = qobject_cast<zrCustomizeCombox*>(h.header->comboAt(2));
    combo->addItems({"C"});
    QSignalSpy pressed(h.header, &QHeaderView::sectionPressed);
    QSignalSpy menu(combo, &zrCustomizeCombox::showWidgetExcelMenu);
    QTest::mousePress(combo, Qt::RightButton, Qt::NoModifier, QPoint(5, 6));
    ASSERT_EQ(pressed.count(), 1);
    EXPECT_EQ(pressed[0][0].toInt(), 2);
    ASSERT_EQ(menu.count(), 1);
    EXPECT_EQ(menu[0][0].toPoint(), QPoint(5, 6));

    // A left press selects the section too but asks for no menu.
    QTest::mousePress(combo, Qt::LeftButton, Qt::NoModifier, QPoint(5, 6));
    EXPECT_EQ(pressed.count(), 2);
    EXPECT_EQ(menu.count(), 1);
    combo->hidePopup();
}
