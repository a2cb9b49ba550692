/*
 * Exercises the quantity selector through its real widgets: clicks on the drop-down grid, and text
 * typed into the other-quantity row and confirmed with its OK button. Counts picked from the grid
 * are taken as they are, while typed counts must reach a minimum that follows from the board size
 * and be a multiple of 5. OrderMessages gathers the refusals, so the tests can compare message
 * texts as well as the stored quantity.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

#include "deskshell/orders/ZrPCBComboBox.h"
#include "deskshell/orders/tests/order_test_support.h"

namespace {

// Types `count` into the other-quantity row and presses its OK button.
void TypeOther(ZrPCBComboBox& combo, const QString& count) {
    auto* edit = combo.OtherQuantity()->findChild<QLineEdit*>("lineEdit");
    edit->setText(count);
    combo.OtherQuantity()->findChild<QPushButton*>("btn_ok1")->click();
}

}  // namespace

TEST(QuantitySelector, GridOfStandardQuantitiesAndOtherRow) {
    ZrPCBComboBox combo;
    EXPECT_FALSE(combo.Display()->isEnabled());
    QTableWidget* grid = combo.Grid();
    ASSERT_EQ(grid->rowCount(), 10);
    ASSERT_EQ(grid->columnCount(), 5);
    EXPECT_EQ(grid->item(0, 0)->text(), "5");
    EXPECT_EQ(grid->item(1, 3)->text(), "75");
    EXPECT_EQ(grid->item(7, 4)->text(), "10000");
    EXPECT_EQ(grid->item(8, 0)->flags(), Qt::NoItemFlags);
    EXPECT_EQ(grid->cellWidget(8, 0), combo.OtherQuantity());
    EXPECT_EQ(grid->columnSpan(8, 0), 5);
    auto* edit = combo.OtherQuantity()->findChild<QLineEdit*>("lineEdit");
    EXPECT_EQ(edit->placeholderText(), "10");
}

TEST(QuantitySelector, PickingFromTheGridShowsTheValueUnchecked) {
    OrderMessages messages;
    ZrPCBComboBox combo;
    // This size makes the minimum 134, yet the 75 picked below goes through without a message:
    // grid values skip the area check.
    combo.SetBoardSize(300, 250);
    combo.show();
    combo.showPopup();
    QTableWidget* grid = combo.Grid();
    SaveOrderScreenshot(grid, "quantity_drop_down");
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(grid->item(1, 3)).center());
    EXPECT_EQ(combo.Quantity(), "75");
    EXPECT_TRUE(messages.texts.isEmpty());
    // The other-quantity row is disabled: a click there changes nothing.
    combo.showPopup();
    const QRect other = grid->visualRect(grid->model()->index(8, 0));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, QPoint(other.left() + 2, other.bottom() - 2));
    EXPECT_EQ(combo.Quantity(), "75");
    // A stored text outside the grid is shown as it is.
    combo.SetQuantity("123");
    EXPECT_EQ(combo.Display()->text(), "123");
}

TEST(QuantitySelector, TypedCountsAreCheckedAgainstTheBoardArea) {
    OrderMessages messages;
    ZrPCBComboBox combo;
    combo.show();
    // With no board size set the minimum is 10. 7 also breaks the multiple-of-5 rule, but only the
    // minimum is reported.
    TypeOther(combo, "7");
    ASSERT_EQ(messages.texts.size(), 1);
    EXPECT_EQ(messages.texts[0],
              "At least 10 pieces are greater than 10 square meters, and the number is a multiple of 5 !");
    EXPECT_TRUE(combo.Quantity().isEmpty());

    // 300 x 250 mm is 0.075 square meters and 10 / 0.075 = 133.3, so 134 pieces are needed; the
    // placeholder offers the next multiple of 5, 135.
    combo.SetBoardSize(300, 250);
    EXPECT_EQ(combo.OtherQuantity()->findChild<QLineEdit*>("lineEdit")->placeholderText(), "135");
    messages.texts.clear();
    // 130 is a multiple of 5 but below 134; 134 is enough but no multiple of 5; the empty text has
    // a message of its own.
    TypeOther(combo, "130");
    TypeOther(combo, "134");
    TypeOther(combo, "");
    EXPECT_EQ(messages.texts,
              QStringList({"At least 134 pieces are greater than 10 square meters, and the number is a multiple of 5 !",
                           "The number is a multiple of 5 !", "Please enter another quantity!"}));
    EXPECT_TRUE(combo.Quantity().isEmpty());
    TypeOther(combo, "135");
    EXPECT_EQ(messages.texts.size(), 3);
    EXPECT_EQ(combo.Quantity(), "135");
}

TEST(QuantitySelector, ARefusedCountReopensTheDropDownAndFocusesTheEdit) {
    OrderMessages messages;
    ZrPCBComboBox combo;
    combo.show();
    QSignalSpy reopened(combo.OtherQuantity(), &ZrPCBUpWidget::CanNotClose);
    combo.showPopup();
    TypeOther(combo, "3");
    EXPECT_EQ(reopened.count(), 1);
    EXPECT_TRUE(combo.Grid()->isVisible());
    auto* edit = combo.OtherQuantity()->findChild<QLineEdit*>("lineEdit");
    // Keyboard focus needs an active window, which a test platform may not grant; the window's own
    // focus widget is accepted instead.
    QApplication::setActiveWindow(combo.Grid()->window());
    EXPECT_TRUE(edit->hasFocus() || combo.Grid()->window()->focusWidget() == edit);
    combo.hidePopup();
}

TEST(QuantitySelector, BoardsWithoutAreaKeepTheMinimum) {
    ZrPCBUpWidget widget;
    widget.SetBoardSize(300, 250);
    for (const auto& size : {std::pair<double, double>{0, 0}, {0, 10}, {-5, 10}}) {
        // A zero or negative side gives no usable area, so the values from 300 x 250 stay.
        widget.SetBoardSize(size.first, size.second);
        EXPECT_EQ(widget.Minimum(), 134);
        EXPECT_EQ(widget.RoundedMinimum(), 135);
    }
    // A board of 1e-18 square mm would need about 1e25 pieces, far beyond a 64-bit integer; the
    // minimum must still come out positive and a multiple of 5.
    widget.SetBoardSize(1e-9, 1e-9);
    EXPECT_GT(widget.RoundedMinimum(), 0);
    EXPECT_EQ(widget.RoundedMinimum() % 5, 0);
}
