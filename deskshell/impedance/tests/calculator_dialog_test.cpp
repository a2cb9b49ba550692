/*
 * Builds a calculator over a template tree in a temporary folder and checks how its layer list,
 * titles, labels and selectors follow the inputs. Board data comes in through SetBoardInfo or a
 * changed selector; each combination of language, layer count, thickness and copper weight names a
 * folder whose files fill the structure list, and the chosen file fills the stack-up. A custom
 * file takes the place of that tree template until a selector brings it back. The fixture's
 * chosenFile acts as the answer of the file dialog, so it has to be set before a load or save.
 */
#include <gtest/gtest.h>

#include <QDropEvent>
#include <QLabel>
#include <QListView>
#include <QMimeData>
#include <QSortFilterProxyModel>
#include <QTabWidget>

#include "calculator_test_support.h"
#include "deskshell/impedance/zrImpedanceConfigSetting.h"
#include "deskshell/impedance/zrMaterialList.h"

TEST(CalculatorForm, FrameNamesAndEmptyStartState)
{
    CalculatorFixture f;
    zrImpedanceCalcu& c = *f.calc;
    EXPECT_EQ(c.objectName(), "zrImpedanceCalcu");
    EXPECT_EQ(c.size(), QSize(1458, 608));
    EXPECT_EQ(f.ui().stackedWidget->count(), 8);
    EXPECT_EQ(f.ui().stackedWidget->currentWidget()->objectName(), "pageOutsingle");
    EXPECT_EQ(f.ui().stackedWidget->widget(7)->objectName(), "pageInCoplanarDiff");
    EXPECT_EQ(f.ui().stackedWidget->minimumHeight(), 280);
    EXPECT_EQ(f.ui().stackedWidget->maximumHeight(), 280);
    EXPECT_EQ(f.ui().groupBox->minimumWidth(), 480);
    // Direct buttons of the form and those inside the three group boxes are added up, because one
    // recursive search from the dialog would also count the buttons of child windows.
    EXPECT_EQ(c.findChildren<QPushButton*>(QString(), Qt::FindDirectChildrenOnly).size() +
                  f.ui().groupBox->findChildren<QPushButton*>().size() +
                  f.ui().groupBox_2->findChildren<QPushButton*>().size() +
                  f.ui().groupBox_3->findChildren<QPushButton*>().size(),
              25);
    // In a dialog, Enter pressed in a text field clicks an autoDefault button, so none of the
    // form's own buttons may have that flag. The window() test leaves out buttons that belong to
    // child dialogs.
    for (QPushButton* button : c.findChildren<QPushButton*>())
        if (button->window() == &c) EXPECT_FALSE(button->autoDefault()) << button->objectName().toStdString();
    EXPECT_FALSE(f.ui().lineEditOSW2->isEnabled());
    EXPECT_EQ(f.ui().labelPressingThickNessValue->text(), "0.0000");
    EXPECT_EQ(f.ui().comboBoxUnit->currentText(), "MIL");
    EXPECT_EQ(f.ui().comboBoxCopperThickness->currentText(), "0.5oz");
    EXPECT_TRUE(c.layers().isEmpty());
    EXPECT_EQ(f.ui().tableWidgetStack->columnCount(), 5);
}

TEST(CalculatorOpening, SetBoardInfoChoosesThicknessCopperAndStructure)
{
    CalculatorFixture f;
    zrImpedanceCalcu& c = *f.calc;
    c.SetBoardInfo(4, "1.6", "en");
    EXPECT_EQ(f.Structures(), QStringList({"A.json", "B.json"}));
    EXPECT_EQ(f.Tag(), "A16");
    EXPECT_EQ(c.copperLayerNames(), QStringList({"L1", "L2", "L3", "L4"}));
    // Five rows carry four copper layers: foil, prepreg, core, prepreg, foil. The core in row 2
    // holds both L2 and L3, and its row is 35 high where a prepreg row is 20.
    EXPECT_EQ(f.ui().tableWidgetStack->rowCount(), 5);
    EXPECT_EQ(f.ui().tableWidgetStack->item(2, 0)->text(), "L2/L3");
    EXPECT_EQ(f.ui().tableWidgetStack->rowHeight(2), 35);
    EXPECT_EQ(f.ui().tableWidgetStack->rowHeight(1), 20);
    EXPECT_EQ(f.ui().labelPressingThickNessValue->text(), "1.5190mm");
    EXPECT_EQ(f.ui().labelCompleteBoardThickNessValue->text(), "1.6000mm +/-10%");
    const QString path = QDir::toNativeSeparators(f.dir.path() + "/impedance/en/4/1.6/0.5oz/A.json");
    EXPECT_EQ(c.windowTitle(), "Impedance Calculator - " + path);
    EXPECT_EQ(f.ui().tableWidgetImpedance->rowCount(), 1);

    // A two-layer board moves the copper weight from 0.5oz to 1oz, in the stored value and in the
    // selector alike.
    c.SetBoardInfo(2, "1.6", "");
    EXPECT_EQ(c.currentCopperThickness(), "1oz");
    EXPECT_EQ(f.ui().comboBoxCopperThickness->currentText(), "1oz");
    EXPECT_EQ(c.copperLayerNames(), QStringList({"L1", "L2"}));
    // The copper weight chosen for a thin board stays for the next board.
    c.SetBoardInfo(6, "1.6", "en");
    EXPECT_EQ(c.currentCopperThickness(), "1oz");

    // An empty thickness is filled in from the layer count: 2.0 for 14 layers, 1.6 for 8.
    c.SetBoardInfo(14, "", "en");
    EXPECT_EQ(c.currentBoardThickness(), "2.0");
    EXPECT_EQ(f.ui().comboBoxBoardThickness->currentText(), "2.0");
    c.SetBoardInfo(8, "", "en");
    EXPECT_EQ(c.currentBoardThickness(), "1.6");
    // The stored thickness and the selector text are separate values: after "1.5" the calculator
    // reports 1.5 while the selector shows 0.6.
    c.SetBoardInfo(8, "1.5", "en");
    EXPECT_EQ(c.currentBoardThickness(), "1.5");
    EXPECT_EQ(f.ui().comboBoxBoardThickness->currentText(), "0.6");
    // A layer count of zero empties the form: the field, the layers and the path in the title all
    // go.
    c.SetBoardInfo(0, "1.6", "en");
    EXPECT_TRUE(f.ui().lineEditLayerCnt->text().isEmpty());
    EXPECT_TRUE(c.layers().isEmpty());
    EXPECT_EQ(c.windowTitle(), "Impedance Calculator");
}

TEST(CalculatorTemplates, StructureFollowsTheKeysAndTheSelectors)
{
    CalculatorFixture f;
    zrImpedanceCalcu& c = *f.calc;
    c.SetBoardInfo(4, "1.6", "en");
    // Setting the index emits the combo box's change signal, which is what reloads the stack-up;
    // no load is called here.
    f.ui().comboBoxStructure->setCurrentIndex(1);
    EXPECT_EQ(c.currentStructureName(), "B.json");
    EXPECT_EQ(f.Tag(), "B16");
    // The same structure again in the new folder.
    f.ui().comboBoxBoardThickness->setCurrentText("2.0");
    EXPECT_EQ(f.Tag(), "B20");
    EXPECT_EQ(f.ui().labelCompleteBoardThickNessValue->text(), "2.0000mm +/-10%");
    // A folder holding only A.json falls back to it.
    f.ui().comboBoxBoardThickness->setCurrentText("1.0");
    EXPECT_EQ(c.currentStructureName(), "A.json");
    EXPECT_EQ(f.Tag(), "A10");
    f.ui().comboBoxBoardThickness->setCurrentText("1.6");
    // The copper weight is the last folder level, as in 4/1.6/0.5oz, so changing it alone swaps
    // A16 for A16oz.
    f.ui().comboBoxCopperThickness->setCurrentText("1oz");
    EXPECT_EQ(f.Tag(), "A16oz");
    // A folder that does not exist: an empty stack-up and a plain title.
    f.ui().comboBoxBoardThickness->setCurrentText("2.5");
    EXPECT_TRUE(c.layers().isEmpty());
    EXPECT_EQ(f.ui().comboBoxStructure->count(), 0);
    EXPECT_EQ(c.windowTitle(), "Impedance Calculator");
}

TEST(CalculatorTemplates, FileInASubfolderIsOfferedByItsRelativePathAndLoads)
{
    CalculatorFixture f;
    WriteStackFile(f.dir.path() + "/impedance/en/4/1.6/0.5oz/sub/C.json", CalcStack(1, "C16"));
    // A.json and a.json are two files only on a file system that tells case apart. The expected
    // list puts a.json before B.json, so names are sorted without regard to case; plain byte order
    // would put it after B.json.
    WriteStackFile(f.dir.path() + "/impedance/en/4/1.6/0.5oz/a.json", CalcStack(1, "a16"));
    f.calc->SetBoardInfo(4, "1.6", "en");
    EXPECT_EQ(f.Structures(), QStringList({"A.json", "a.json", "B.json", "sub/C.json"}));
    f.ui().comboBoxStructure->setCurrentIndex(3);
    EXPECT_EQ(f.Tag(), "C16");
}

TEST(CalculatorTemplates, CustomFileLoadSaveAndErrors)
{
    MessageBoxAnswerer answerer;
    CalculatorFixture f;
    zrImpedanceCalcu& c = *f.calc;
    c.SetBoardInfo(4, "1.6", "en");
    const QString custom = f.dir.path() + "/custom/six.json";
    WriteStackFile(custom, CalcStack(2, "six"));
    f.chosenFile = custom;
    c.loadStackUpTemplate();
    EXPECT_FALSE(f.lastChooseWasSave);
    // Each core brings two copper layers and the outer foils one each, so a file with two cores
    // gives 2 * 2 + 2 = 6. The count comes from the file and replaces the 4 set before.
    EXPECT_EQ(c.currentLayerCount(), 6);
    EXPECT_EQ(f.ui().lineEditLayerCnt->text(), "6");
    EXPECT_EQ(f.ui().comboBoxBoardThickness->currentText(), "1.6");
    EXPECT_EQ(f.Structures(), QStringList({"six.json"}));
    EXPECT_TRUE(c.isStackEdited());
    EXPECT_TRUE(f.ui().labelCompleteBoardThickNessValue->isHidden());
    EXPECT_EQ(c.windowTitle(), "Impedance Calculator - " + QDir::toNativeSeparators(custom));

    // Changing the copper weight goes back to the tree.
    c.SetBoardInfo(4, "1.6", "en");
    c.loadStackUpTemplate();
    // The six layers of the custom file are kept as the key, so the tree template that comes back
    // is the six-layer one, A6oz, and not the four-layer one set by SetBoardInfo.
    f.ui().comboBoxCopperThickness->setCurrentText("1oz");
    EXPECT_EQ(f.Tag(), "A6oz");
    EXPECT_FALSE(c.isStackEdited());
    EXPECT_FALSE(f.ui().labelCompleteBoardThickNessValue->isHidden());

    // Save, then load back: the same layers in the same order.
    const QVector<StackUpTemplate> before = c.layers();
    f.chosenFile = f.dir.path() + "/saved/back.json";
    c.saveStackUpTemplate();
    EXPECT_TRUE(f.lastChooseWasSave);
    c.loadStackUpTemplate();
    EXPECT_EQ(c.layers(), before);

    // Empty and non-JSON files change nothing.
    const QVector<StackUpTemplate> kept = c.layers();
    WriteBytes(f.dir.path() + "/bad.json", "not json");
    WriteBytes(f.dir.path() + "/empty.json", "");
    for (const char* name : {"/bad.json", "/empty.json"}) {
        f.chosenFile = f.dir.path() + name;
        c.loadStackUpTemplate();
        EXPECT_EQ(c.layers(), kept) << name;
    }
    // The list covers the whole test so far, in order: one box for the save, then one for each bad
    // file. Loads that succeed show no box.
    EXPECT_EQ(answerer.Texts(), QStringList({"File saved successfully!", "Load stack template file error!",
                                             "Load stack template file error!"}));

    // An empty stack-up is not saved: no file is asked for.
    c.SetBoardInfo(4, "2.5", "en");
    ASSERT_TRUE(c.layers().isEmpty());
    // Cleared first, since the save above set it; a true value afterwards could then come only
    // from this call.
    f.lastChooseWasSave = false;
    f.chosenFile = f.dir.path() + "/never.json";
    c.saveStackUpTemplate();
    EXPECT_FALSE(QFile::exists(f.chosenFile));
    EXPECT_FALSE(f.lastChooseWasSave);
}
