/*
 * Plays a user at the order dialog: opens it for a board, picks options, presses its buttons, then
 * reads back widgets, signals, recorded messages and the saved JSON. The fixture supplies the
 * dialog, its data folder and the message list, and googletest builds it anew for each test. Many
 * choices depend on others, such as silkscreen on mask colour and inner copper on outer copper, so
 * the order of the steps within a test is part of what is checked. Clicks run their handlers
 * before returning, so results are read at once.
 */
#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>

#include "deskshell/orders/ZrPCBComboBox.h"
#include "deskshell/orders/tests/order_test_support.h"

namespace {

QStringList ItemsOf(const QComboBox* combo) {
    QStringList items;
    for (int i = 0; i < combo->count(); ++i) items.append(combo->itemText(i));
    return items;
}

// The name must be that of an existing button, since findChild gives null for an unknown one and
// the click goes straight through the result.
void ClickButton(ZrPCBParam& dialog, const char* name) { dialog.findChild<QPushButton*>(name)->click(); }

}  // namespace

TEST_F(OrderDialogTest, InitialForm) {
    EXPECT_EQ(dialog.windowTitle(), "Technical Parameters");
    EXPECT_EQ(dialog.lineEdit_rail->text(), "0");
    EXPECT_TRUE(dialog.lineEdit_rail->isReadOnly());
    EXPECT_EQ(dialog.comboBox_rail->currentText(), "N/A");
    EXPECT_EQ(dialog.label_eg->text(), "(YYWW)");
    EXPECT_EQ(ItemsOf(dialog.comboBox_inner), QStringList({"0.5oz", "1oz"}));
    // The ids run on from group to group instead of starting afresh: masks from 1, silkscreens 8
    // and 9, via processes 10 and 11, finishes from 12, ENIG weights from 16. One number therefore
    // names one option in the whole form.
    EXPECT_EQ(dialog.maskGroup->checkedId(), 1);
    EXPECT_EQ(dialog.silkGroup->checkedId(), 8);
    EXPECT_FALSE(dialog.silkGroup->button(9)->isEnabled());
    EXPECT_EQ(dialog.Item().outerCopper, "1oz");
    // Shown first, because before that each child would report itself as not visible and the two
    // checks below would prove nothing.
    dialog.show();
    EXPECT_FALSE(dialog.label_enig->isVisible());
    EXPECT_FALSE(dialog.comboBox_wy->isVisible());
}

TEST_F(OrderDialogTest, OpeningForABoard) {
    dialog.SetBoardInfo(300, 250, 12);
    EXPECT_EQ(dialog.lineEdit_size->text(), "300.00X250.00");
    EXPECT_EQ(dialog.lineEdit_layercnt->text(), "12");
    EXPECT_EQ(ItemsOf(dialog.comboBox_thickness), QStringList({"1.6", "2.0", "2.5"}));
    EXPECT_EQ(dialog.comboBox_thickness->currentText(), "1.6");
    // 300 x 250 mm is 0.075 square meters, and 10 / 0.075 = 133.3, rounded up to 134 pieces.
    EXPECT_EQ(dialog.comboBox_quantity->OtherQuantity()->Minimum(), 134);
    // Equal minimum and maximum pin the width. It is 100, or the size hint where a longer text
    // needs more room.
    for (QLabel* label : dialog.fixedWidthLabels) {
        EXPECT_EQ(label->minimumWidth(), label->maximumWidth());
        EXPECT_EQ(label->width(), qMax(100, label->sizeHint().width()));
    }
    EXPECT_EQ(dialog.fixedWidthLabels[2]->width(), 100) << "\"Size:\" fits the designed width";
    dialog.show();
    EXPECT_TRUE(dialog.comboBox_inner->isVisible());
    dialog.comboBox_quantity->SetQuantity("150");
    Screenshot(&dialog, "order_dialog_12_layers");

    // A saved thickness the board's list does not offer leaves "1.6".
    WriteFile(UserFile(), R"({"PCB Thickness":"0.6","Solder Mask Color":1,"Via Process":10,"Surface Finish":12})");
    dialog.SetBoardInfo(300, 250, 12);
    EXPECT_EQ(dialog.comboBox_thickness->currentText(), "1.6");
    // The file is unchanged, but the list for two layers offers "0.6", so the saved value now
    // takes effect. It also shows that SetBoardInfo loads the user's file.
    dialog.SetBoardInfo(300, 250, 2);
    EXPECT_EQ(dialog.comboBox_thickness->currentText(), "0.6");

    // A negative length shows "0X0" and leaves the minimum as it was.
    dialog.SetBoardInfo(-5, 100, 2);
    EXPECT_EQ(dialog.lineEdit_size->text(), "0X0");
    // 134 still comes from the 300 x 250 board; a size that gives no usable area does not
    // overwrite it.
    EXPECT_EQ(dialog.comboBox_quantity->OtherQuantity()->Minimum(), 134);
    // The dialog has been on screen since the 12-layer check, so this reflects the layer count and
    // not a closed window.
    EXPECT_FALSE(dialog.comboBox_inner->isVisible());
    EXPECT_EQ(ItemsOf(dialog.comboBox_thickness).size(), 6);
}

TEST_F(OrderDialogTest, MaskColourDecidesTheSilkscreen) {
    // Mask 7 is white, so the silkscreen has to switch to 9, black, and the white one is locked.
    // Going back to a coloured mask must undo both, as the second half checks.
    dialog.maskGroup->button(7)->click();
    EXPECT_EQ(dialog.silkGroup->checkedId(), 9);
    EXPECT_FALSE(dialog.silkGroup->button(8)->isEnabled());
    EXPECT_TRUE(dialog.silkGroup->button(9)->isEnabled());
    dialog.maskGroup->button(2)->click();
    EXPECT_EQ(dialog.silkGroup->checkedId(), 8);
    EXPECT_TRUE(dialog.silkGroup->button(8)->isEnabled());
    EXPECT_FALSE(dialog.silkGroup->button(9)->isEnabled());
}

TEST_F(OrderDialogTest, FinishShowsTheEnigRow) {
    dialog.show();
    dialog.finishGroup->button(14)->click();
    EXPECT_TRUE(dialog.label_enig->isVisible());
    EXPECT_TRUE(dialog.enigGroup->button(17)->isVisible());
    Screenshot(&dialog, "order_dialog_enig");
    // 15 is another finish from the same group, so choosing it must take the ENIG row away again.
    dialog.finishGroup->button(15)->click();
    EXPECT_FALSE(dialog.label_enig->isVisible());
}

TEST_F(OrderDialogTest, OuterCopperOffersInnerTwoOunces) {
    dialog.comboBox_outer->setCurrentText("2oz");
    EXPECT_EQ(ItemsOf(dialog.comboBox_inner), QStringList({"0.5oz", "1oz", "2oz"}));
    dialog.comboBox_inner->setCurrentText("2oz");
    // "2oz" drops out of the inner list here, so the inner choice falls back to the first entry.
    dialog.comboBox_outer->setCurrentText("1oz");
    EXPECT_EQ(dialog.comboBox_inner->currentText(), "0.5oz");
    dialog.comboBox_inner->setCurrentText("1oz");
    // "1oz" is in both the short and the long inner list, so refilling the list must keep it
    // selected.
    dialog.comboBox_outer->setCurrentText("2oz");
    EXPECT_EQ(dialog.comboBox_inner->currentText(), "1oz");
}

TEST_F(OrderDialogTest, RailSideResetsTheWidth) {
    dialog.comboBox_rail->setCurrentIndex(0);
    EXPECT_EQ(dialog.lineEdit_rail->text(), "5");
    EXPECT_FALSE(dialog.lineEdit_rail->isReadOnly());
    dialog.lineEdit_rail->setText("8");
    // Moving from one real side to another also discards the typed 8 and puts 5 back. Index 3 is
    // "N/A", where the width is 0 and locked.
    dialog.comboBox_rail->setCurrentIndex(1);
    EXPECT_EQ(dialog.lineEdit_rail->text(), "5");
    dialog.comboBox_rail->setCurrentIndex(3);
    EXPECT_EQ(dialog.lineEdit_rail->text(), "0");
    EXPECT_TRUE(dialog.lineEdit_rail->isReadOnly());
}

TEST_F(OrderDialogTest, ProductionCycleShowsTheDateCode) {
    dialog.show();
    QCheckBox* production = dialog.markingBoxes.last();
    production->click();
    EXPECT_TRUE(dialog.comboBox_wy->isVisible());
    dialog.comboBox_wy->setCurrentIndex(1);
    EXPECT_EQ(dialog.label_eg->text(), "(WWYY)");
    production->click();
    EXPECT_FALSE(dialog.comboBox_wy->isVisible());
    EXPECT_FALSE(dialog.label_eg->isVisible());
    // The box is unchecked and the date code hidden, yet the chosen order 1 is still written, so
    // hiding the row does not reset it.
    ASSERT_TRUE(dialog.SaveParameters(UserFile()));
    EXPECT_EQ(ReadJson(UserFile())["Marking requirements"].toObject()["weekyear"].toInt(), 1);
}

TEST_F(OrderDialogTest, OkAndApplySaveAndOnlyApplyEmitsClose) {
    QSignalSpy closed(&dialog, &ZrPCBParam::PCBParamClose);
    QSignalSpy changed(&dialog, &ZrPCBParam::PCBParamChange);
    dialog.show();
    dialog.comboBox_quantity->SetQuantity("250");
    ClickButton(dialog, "btn_ok");
    // OK hides the dialog without emitting PCBParamClose; Apply below does the reverse, emitting
    // it and staying open. Both save.
    EXPECT_EQ(closed.count(), 0);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(messages.texts, QStringList({"Set successfully"}));
    EXPECT_EQ(ReadJson(UserFile())["Quantity"].toString(), "250");

    dialog.show();
    dialog.comboBox_quantity->SetQuantity("300");
    ClickButton(dialog, "btn_apply");
    EXPECT_EQ(closed.count(), 1);
    EXPECT_TRUE(dialog.isVisible());
    // The list is not cleared between the two buttons, so 2 means that Apply added one message of
    // its own.
    EXPECT_EQ(messages.texts.size(), 2);
    EXPECT_EQ(ReadJson(UserFile())["Quantity"].toString(), "300");

    dialog.comboBox_quantity->SetQuantity("400");
    ClickButton(dialog, "btn_close");
    EXPECT_FALSE(dialog.isVisible());
    // 400 was on the form but not saved, so the file keeps the 300 that Apply wrote.
    EXPECT_EQ(ReadJson(UserFile())["Quantity"].toString(), "300");
    EXPECT_EQ(closed.count(), 1);
}

TEST_F(OrderDialogTest, AnUnwritableFileIsReportedAndNothingIsEmitted) {
    // A file cannot be created in a folder that does not exist, so the save fails whatever rights
    // the test runs with. The dialog must stay open after it, which keeps the entries on the form.
    winMsg.dataDir = dataDir.path() + "/missing-folder";
    QSignalSpy closed(&dialog, &ZrPCBParam::PCBParamClose);
    QSignalSpy changed(&dialog, &ZrPCBParam::PCBParamChange);
    dialog.show();
    for (const char* button : {"btn_ok", "btn_apply"}) {
        // Emptied for each button, so the count of one below belongs to this click.
        messages.texts.clear();
        ClickButton(dialog, button);
        ASSERT_EQ(messages.texts.size(), 1) << button;
        EXPECT_TRUE(messages.texts[0].contains(dataDir.path() + "/missing-folder/parameters.json")) << button;
        EXPECT_FALSE(messages.texts[0].contains("Set successfully"));
        EXPECT_TRUE(dialog.isVisible()) << button;
    }
    EXPECT_EQ(closed.count(), 0);
    EXPECT_EQ(changed.count(), 0);
}
