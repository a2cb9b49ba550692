/*
 * Checks how the order dialog's parameters travel between the form, the JSON file and the
 * valuation form. Saving must write a fixed key order and survive a round trip; loading must apply
 * a file as far as it can be used and report a failure; a failed write must leave the old file
 * whole. The last test links a panel to the dialog by a signal and expects the form to be filled
 * when the emission returns. Most tests call SetBoardInfo first, since the board sets which
 * thicknesses are offered and loads the user's file.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>

#include "deskshell/auditwindow/ZrNetOrderRecords.h"
#include "deskshell/orders/OrderRules.h"
#include "deskshell/orders/ZrPCBComboBox.h"
#include "deskshell/orders/tests/order_test_support.h"

namespace {

// The keys of a JSON text in the order they are written.
QStringList KeysInTextOrder(const QByteArray& text) {
    // QJsonObject hands out its keys sorted, so the parsed object cannot tell how the file orders
    // them. Each key is therefore looked up in the raw text and the positions are sorted.
    QStringList keys;
    const QJsonObject object = QJsonDocument::fromJson(text).object();
    QList<QPair<int, QString>> positions;
    // The pattern is a line break, four spaces and a quote, which is the indent of a top-level key
    // in Qt's indented output. A nested key such as "X" stands eight spaces in and cannot be
    // mistaken for one. A key that is not found gets position -1 and sorts to the front, which
    // upsets the comparison.
    for (const QString& key : object.keys())
        positions.append({text.indexOf(QByteArray("\n    \"") + key.toUtf8() + "\""), key});
    std::sort(positions.begin(), positions.end());
    for (const auto& p : positions) keys.append(p.second);
    return keys;
}


// Limits the size of files this process writes while it lives; the signal
// of a write beyond the limit is ignored, so the write just fails.
class FileSizeLimit {
public:
    // The limit holds for the whole process, so keep the object's scope down to the writes that
    // should fail.
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &m_old);
        // Done before the limit is lowered, because the default action of SIGXFSZ ends the process
        // at the first write that is too long.
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_old;
        // Only the soft limit changes. A process without privileges may raise that again up to the
        // hard limit, but could not raise a lowered hard limit, and the destructor would then fail
        // to restore it.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        // The limit goes back before the signal handler, so there is no moment with a low limit
        // and a deadly signal.
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    // A copy would restore the old limit at its own end, while the first object is still meant to
    // hold it down.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};

}  // namespace

TEST_F(OrderDialogTest, SaveWritesAllKeysInTheBuiltInOrderAndRoundTrips) {
    // Four layers are needed here: "2.5" is not in the thickness list for two.
    dialog.SetBoardInfo(100, 80, 4);
    dialog.comboBox_quantity->SetQuantity("75");
    dialog.lineEdit_setX->setText("2");
    dialog.lineEdit_setY->setText("3");
    dialog.comboBox_rail->setCurrentIndex(2);
    dialog.lineEdit_rail->setText("7.5");
    dialog.comboBox_thickness->setCurrentText("2.5");
    // The outer layer comes first, because the inner list offers "2oz" only once the outer one is
    // "2oz".
    dialog.comboBox_outer->setCurrentText("2oz");
    dialog.comboBox_inner->setCurrentText("2oz");
    // This click also moves the silkscreen to 9, which is why the file is expected to hold 9
    // although the test sets no silkscreen itself.
    dialog.maskGroup->button(7)->click();
    dialog.viaGroup->button(11)->click();
    dialog.finishGroup->button(15)->click();
    dialog.enigGroup->button(18)->setChecked(true);  // hidden row: saved all the same
    dialog.markingBoxes[1]->setChecked(true);
    dialog.markingBoxes[4]->click();
    dialog.comboBox_wy->setCurrentIndex(1);
    dialog.reportBoxes[0]->setChecked(true);
    dialog.reportBoxes[3]->setChecked(true);
    // Created after the edits, so the single emission counted below comes from the save.
    QSignalSpy changed(&dialog, &ZrPCBParam::PCBParamChange);
    ASSERT_TRUE(dialog.SaveParameters(UserFile()));
    ASSERT_EQ(changed.count(), 1);
    const auto item = changed.at(0).at(0).value<ZrPCBParamItem>();
    EXPECT_DOUBLE_EQ(item.thickness, 2.5);
    EXPECT_EQ(item.thicknessText, "2.5");
    EXPECT_EQ(item.outerCopper, "2oz");

    const QByteArray saved = ReadBytes(UserFile());
    QFile builtIn(":/data/parameters.json");
    ASSERT_TRUE(builtIn.open(QIODevice::ReadOnly));
    const QByteArray defaults = builtIn.readAll();
    EXPECT_EQ(KeysInTextOrder(saved), KeysInTextOrder(defaults));
    // The built-in file and the key list in code both state the order, and the two checks together
    // keep them in step.
    EXPECT_EQ(KeysInTextOrder(saved), zrorders::OrderParameterKeys());
    const QJsonObject json = ReadJson(UserFile());
    // The quantity has to be written as text, since a load takes a JSON number for no quantity at
    // all.
    EXPECT_TRUE(json["Quantity"].isString());
    EXPECT_EQ(json["Solder Mask Color"].toInt(), 7);
    EXPECT_EQ(json["Silkscreen"].toInt(), 9);
    EXPECT_EQ(json["ENIG Weight"].toInt(), 18);
    EXPECT_EQ(json["Marking requirements"].toObject()["checked"].toArray(), QJsonArray({1, 4}));
    EXPECT_EQ(json["Report"].toArray(), QJsonArray({0, 3}));

    // A second dialog loads the same state and writes the same text.
    ZrPCBParam other;
    // The data folder must be known before SetBoardInfo, which then finds the saved file and fills
    // this dialog from it.
    other.SetWinMsg(&winMsg);
    other.SetBoardInfo(100, 80, 4);
    EXPECT_EQ(other.comboBox_quantity->Quantity(), "75");
    EXPECT_EQ(other.comboBox_rail->currentIndex(), 2);
    EXPECT_EQ(other.lineEdit_rail->text(), "7.5");
    EXPECT_EQ(other.comboBox_inner->currentText(), "2oz");
    EXPECT_EQ(other.silkGroup->checkedId(), 9);
    const QString copy = dataDir.path() + "/copy.json";
    ASSERT_TRUE(other.SaveParameters(copy));
    // Comparing bytes also covers the fields not checked one by one, along with key order and
    // layout.
    EXPECT_EQ(ReadBytes(copy), saved);
}

TEST_F(OrderDialogTest, LoadWithoutMaskColourStopsAfterTheCopper) {
    dialog.SetBoardInfo(100, 80, 4);
    QSignalSpy changed(&dialog, &ZrPCBParam::PCBParamChange);
    WriteFile(UserFile(), R"({"Quantity":"40","Set":{"X":"2","Y":"4"},"Break-away Rail":{"side":1,"value":"6"},
        "PCB Thickness":"1.2","Finished Copper Weight":{"Outer layer":"2oz","Inner layer":"1oz"},
        "Via Process":11,"Surface Finish":14,"Report":[1]})");
    // The load goes through the fields in order and gives up at the absent mask colour. What was
    // applied before that point stays on the form and is not rolled back, but no change is
    // announced.
    EXPECT_FALSE(dialog.LoadParameters(UserFile()));
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(dialog.comboBox_quantity->Quantity(), "40");
    EXPECT_EQ(dialog.lineEdit_setY->text(), "4");
    EXPECT_EQ(dialog.lineEdit_rail->text(), "6");
    EXPECT_EQ(dialog.comboBox_thickness->currentText(), "1.2");
    EXPECT_EQ(dialog.comboBox_inner->currentText(), "1oz");
    // The file asks for via process 11 and finish 14, but both come after the stop, so the start
    // values 10 and 12 remain.
    EXPECT_EQ(dialog.viaGroup->checkedId(), 10);
    EXPECT_EQ(dialog.finishGroup->checkedId(), 12);
    EXPECT_FALSE(dialog.reportBoxes[1]->isChecked());
}

TEST_F(OrderDialogTest, LoadOfMarkingReportAndFinish) {
    dialog.show();
    QSignalSpy changed(&dialog, &ZrPCBParam::PCBParamChange);
    dialog.markingBoxes[0]->setChecked(true);
    dialog.reportBoxes[2]->setChecked(true);
    WriteFile(UserFile(), R"({"Quantity":50,"Solder Mask Color":3,"Via Process":10,"Surface Finish":14,
        "Marking requirements":{"checked":[4],"weekyear":1},"Report":[9,1]})");
    ASSERT_TRUE(dialog.LoadParameters(UserFile()));
    EXPECT_EQ(changed.count(), 1);
    // Quantity is the number 50 in this file, not a text, and so reads as empty without failing
    // the load.
    EXPECT_TRUE(dialog.comboBox_quantity->Quantity().isEmpty());
    EXPECT_TRUE(dialog.markingBoxes[4]->isChecked());
    EXPECT_TRUE(dialog.comboBox_wy->isVisible());
    EXPECT_EQ(dialog.label_eg->text(), "(WWYY)");
    // The template is reproduced: boxes it does not list are unchecked.
    EXPECT_FALSE(dialog.markingBoxes[0]->isChecked());
    EXPECT_FALSE(dialog.reportBoxes[2]->isChecked());
    // The 9 ahead of it in the list does not stop the load; 1 is still applied.
    EXPECT_TRUE(dialog.reportBoxes[1]->isChecked());
    EXPECT_TRUE(dialog.label_enig->isVisible());
    // The file names no ENIG weight, so the row appears with 16 selected.
    EXPECT_EQ(dialog.enigGroup->checkedId(), 16);
    EXPECT_EQ(dialog.maskGroup->checkedId(), 3);
}

TEST_F(OrderDialogTest, ImportedTemplateIsSavedAsItStands) {
    dialog.SetBoardInfo(100, 80, 2);
    const QString templ = dataDir.path() + "/template.json";
    WriteFile(templ, R"({"Quantity":"20","Set":{"X":"1","Y":"1"},"Break-away Rail":{"side":3,"value":"0"},
        "PCB Thickness":"1.6","Finished Copper Weight":{"Outer layer":"1oz","Inner layer":"0.5oz"},
        "Solder Mask Color":1,"Silkscreen":8,"Via Process":10,"Surface Finish":12,
        "Marking requirements":{"checked":[2],"weekyear":0},"Report":[],"ENIG Weight":16})");
    // These two boxes are not in the template. If the load merely added to the form, they would
    // turn up in the saved copy.
    dialog.markingBoxes[0]->setChecked(true);
    dialog.reportBoxes[3]->setChecked(true);
    ASSERT_TRUE(dialog.LoadParameters(templ));
    const QString copy = dataDir.path() + "/again.json";
    ASSERT_TRUE(dialog.SaveParameters(copy));
    const QJsonObject again = ReadJson(copy);
    EXPECT_EQ(again["Marking requirements"].toObject()["checked"].toArray(), QJsonArray({2}));
    EXPECT_EQ(again["Report"].toArray(), QJsonArray());
}

TEST_F(OrderDialogTest, ResetQuantityKeepsTheOtherKeys) {
    dialog.SetBoardInfo(100, 80, 4);
    dialog.comboBox_quantity->SetQuantity("500");
    dialog.maskGroup->button(4)->click();
    ASSERT_TRUE(dialog.SaveParameters(UserFile()));
    const QJsonObject before = ReadJson(UserFile());
    ASSERT_TRUE(dialog.ResetQuantity());
    QJsonObject after = ReadJson(UserFile());
    EXPECT_EQ(after["Quantity"].toString(), "5");
    // With the old quantity put back, one comparison of the whole objects proves that no other key
    // was touched.
    after["Quantity"] = before["Quantity"];
    EXPECT_EQ(after, before);
    dialog.SetBoardInfo(100, 80, 4);
    // 5 is accepted from the file although 100 x 80 mm needs 10 / 0.008 = 1250 pieces to reach 10
    // square meters, so that minimum does not alter a loaded count.
    EXPECT_EQ(dialog.comboBox_quantity->Quantity(), "5");
    // A file that is no JSON object stays as it is.
    WriteFile(UserFile(), "not json");
    EXPECT_FALSE(dialog.ResetQuantity());
    EXPECT_EQ(ReadBytes(UserFile()), QByteArray("not json"));
}

TEST_F(OrderDialogTest, AFailedWriteLeavesTheOldFileWhole) {
    dialog.SetBoardInfo(100, 80, 4);
    dialog.comboBox_quantity->SetQuantity("500");
    ASSERT_TRUE(dialog.SaveParameters(UserFile()));
    const QByteArray before = ReadBytes(UserFile());
    // Created after the good save, so any emission it counts would come from a failed one.
    QSignalSpy changed(&dialog, &ZrPCBParam::PCBParamChange);
    dialog.comboBox_quantity->SetQuantity("900");
    {
        // Files may not grow past a few bytes: the write breaks off midway,
        // as on a full disk, for any user.
        FileSizeLimit limit(16);
        EXPECT_FALSE(dialog.SaveParameters(UserFile()));
        EXPECT_FALSE(dialog.ResetQuantity());
    }
    // Read after the block has closed, when the old size limit is back in force.
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(ReadBytes(UserFile()), before);
    // A partly written file left beside the old one would show here as a second name.
    EXPECT_EQ(QDir(dataDir.path()).entryList(QDir::Files), QStringList({"parameters.json"}));
}

TEST_F(OrderDialogTest, ValuationFormIsFilledBeforeTheEmissionReturns) {
    FakeValuationPanel panel;
    // With a direct connection the slot runs inside the emission, so the form is filled when
    // Value() returns. A queued one would wait for the event loop, and the checks right after the
    // call would see the old values.
    QObject::connect(&panel, &FakeValuationPanel::UpdateValueParam, &dialog, &ZrPCBParam::UpdateValuationPara,
                     Qt::DirectConnection);
    ZrNetOrderInfoData form;
    form.layerCount = 4;
    panel.Value(&form);  // no file yet: the start values
    EXPECT_EQ(form.bcount, "5");
    EXPECT_EQ(form.bheight, "1.6");
    EXPECT_EQ(form.color, "Green");
    EXPECT_EQ(form.charcolor, "White");
    EXPECT_EQ(form.cover, "Tenting Vias");
    EXPECT_EQ(form.spray, "HASL");
    EXPECT_EQ(form.insidecopper, "0.5");
    EXPECT_EQ(form.surfaceCode, 12);

    WriteFile(UserFile(), R"({"Quantity":"250","PCB Thickness":"2.0","Solder Mask Color":7,"Silkscreen":8,
        "Via Process":11,"Surface Finish":14,"ENIG Weight":17,
        "Finished Copper Weight":{"Outer layer":"2oz","Inner layer":"1oz"}})");
    // The same form is passed again, so this also shows that values from the first call are
    // overwritten.
    panel.Value(&form);
    EXPECT_EQ(form.bcount, "250");
    EXPECT_EQ(form.bheight, "2.0");
    EXPECT_EQ(form.color, "White");
    // The file says silkscreen 8, white, but a white mask takes black, and the mask wins.
    EXPECT_EQ(form.charcolor, "Black");
    EXPECT_EQ(form.cover, "Vias not covered");
    EXPECT_EQ(form.spray, "ENIG");
    EXPECT_EQ(form.copper, "2");
    EXPECT_EQ(form.insidecopper, "1");
    // Weight ids 16, 17 and 18 stand for 1U, 2U and 3U, and only the digit is sent, so 17 gives
    // "2".
    EXPECT_EQ(form.cjh, "2");
    EXPECT_EQ(form.surfaceCode, 14);

    // Without a data folder the form stays as the panel composed it.
    ZrPCBParam unbound;
    ZrNetOrderInfoData untouched;
    untouched.bcount = "42";
    // This dialog was given no SetWinMsg, so it has no folder to read from and must not fall back
    // to start values.
    unbound.UpdateValuationPara(&untouched);
    EXPECT_EQ(untouched.bcount, "42");
    EXPECT_TRUE(untouched.color.isEmpty());

    // An unusable mask id gives the start values, not an empty form.
    WriteFile(UserFile(), R"({"Quantity":"250","Solder Mask Color":99,"Via Process":10,"Surface Finish":12})");
    // A new form is used so that values from the earlier calls cannot satisfy the checks. With two
    // layers there is no inner copper, hence the "0" below.
    ZrNetOrderInfoData fresh;
    fresh.layerCount = 2;
    panel.Value(&fresh);
    EXPECT_EQ(fresh.bheight, "1.6");
    EXPECT_EQ(fresh.color, "Green");
    EXPECT_EQ(fresh.insidecopper, "0");
    // 250 is readable, yet one bad id turns the whole form back to start values, the quantity
    // included.
    EXPECT_EQ(fresh.bcount, "5");
}

