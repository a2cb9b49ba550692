/*
 * Drives the calculator's editing paths and checks the layer order, copper names, layer count and
 * selection after each. Adding, replacing, deleting and dropping act on the row selected in the
 * stack table, so most tests select a row first and select again before the next step. The
 * material list dialog feeds its chosen entry into the same stack-up, and the later tests cover
 * the picture, the solver constants, closing and the template tree in the program folder.
 * Application-wide state such as the language, program folder and saved settings is put back by
 * the tests that change it.
 */
#include <gtest/gtest.h>

#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QSortFilterProxyModel>
#include <QTabWidget>

#include "calculator_test_support.h"
#include "deskshell/impedance/zrImpedanceConfigSetting.h"
#include "deskshell/impedance/zrMaterialList.h"

namespace {

// Drops onto the stack table's viewport at the centre of `row`, or below
// the rows for -1, as a drag inside the table ends. The drop goes to the
// calculator's filter of the viewport directly: outside a real drag Qt
// delivers a drop to no widget.
bool DropOnStackRow(zrImpedanceCalcu& calc, const Ui_zrImpedanceCalcu& ui, int row)
{
    // The table needs at least one row and must have been laid out, because the position comes
    // from visualRect. That rectangle is in viewport coordinates, the same ones a drop on the
    // viewport uses. The mime data is empty, so the layer to move has to be selected before the
    // call.
    QTableWidget* table = ui.tableWidgetStack;
    const int last = table->rowCount() - 1;
    const QRect cell = table->visualRect(table->model()->index(row >= 0 ? row : last, 0));
    const QPoint pos = row >= 0 ? cell.center() : QPoint(cell.center().x(), cell.bottom() + 10);
    QMimeData mime;
    QDropEvent drop(pos, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    // True means that the filter consumed the drop, so the table's own drop handling does not run
    // on top of it.
    return calc.eventFilter(table->viewport(), &drop);
}

StackUpTemplate LibraryEntry(int type, const QString& name)
{
    // A core has copper on both sides, 0.035 + 0.3 + 0.035 = 0.37 in all; a prepreg is 0.3 of
    // dielectric alone and a copper foil 0.035 of copper alone.
    StackUpTemplate entry = CalcLayer(type, name, type == kMaterialPp ? 0 : 0.035,
                                      type == kMaterialCore ? 0.035 : 0, type == kMaterialCopper ? 0 : 0.3);
    return entry;
}

}  // namespace

TEST(CalculatorEditing, AddReplaceAndTheirRefusals)
{
    MessageBoxAnswerer answerer;
    CalculatorFixture f;
    zrImpedanceCalcu& c = *f.calc;
    c.SetBoardInfo(4, "1.6", "en");
    // isHidden tells whether the label itself was hidden, which works although the window is not
    // shown in this test; isVisible would be false before and after the edit.
    EXPECT_FALSE(f.ui().labelCompleteBoardThickNessValue->isHidden());

    f.SelectStackRow(0);
    // The second argument picks the change: 1 adds, 0 replaces. An added layer goes below the
    // selected row and becomes the selection. The copper names are dealt out again from the top,
    // so the new core takes L2/L3, the old core moves from L2/L3 to L4/L5, and the count goes from
    // 4 to 6.
    c.changeMainStackUpTemplate(LibraryEntry(kMaterialCore, "added"), 1);
    EXPECT_EQ(f.Order(), "foil,added,A16,core0,A16,foil");
    EXPECT_EQ(c.getCurSelectFromStackTable(), 1);
    EXPECT_EQ(f.ui().tableWidgetStack->item(1, 0)->text(), "L2/L3");
    EXPECT_EQ(f.ui().tableWidgetStack->item(3, 0)->text(), "L4/L5");
    EXPECT_EQ(c.currentLayerCount(), 6);
    EXPECT_EQ(f.ui().lineEditLayerCnt->text(), "6");
    EXPECT_TRUE(c.isStackEdited());
    EXPECT_TRUE(f.ui().labelCompleteBoardThickNessValue->isHidden());
    EXPECT_TRUE(f.ui().labelCompleteBoardThickness->isHidden());

    // Replace keeps the layer's name and refuses another material type.
    f.SelectStackRow(3);
    c.changeMainStackUpTemplate(LibraryEntry(kMaterialCore, "other core"), 0);
    EXPECT_EQ(c.layers().at(3).material_name, "other core");
    EXPECT_EQ(c.layers().at(3).layer_name, "L4/L5");
    // The total of the replaced core, 0.035 + 0.3 + 0.035. The material name in column 1 is read
    // through a label because that cell holds a widget.
    EXPECT_EQ(f.ui().tableWidgetStack->item(3, 4)->text(), "0.3700mm");
    EXPECT_EQ(qobject_cast<QLabel*>(f.ui().tableWidgetStack->cellWidget(3, 1))->text(), "other core");
    f.SelectStackRow(2);
    c.changeMainStackUpTemplate(LibraryEntry(kMaterialCore, "core for pp"), 0);
    EXPECT_EQ(c.layers().at(2).material_name, "A16");
    // Replacing needs a selected row and is refused with a message without one. The two messages
    // checked below are the type mismatch on row 2 and then this one.
    f.ui().tableWidgetStack->clearSelection();
    c.changeMainStackUpTemplate(LibraryEntry(kMaterialPp, "pp"), 0);
    EXPECT_EQ(answerer.Texts(), QStringList({"Different material types can not be replaced!",
                                             "Row not selected in stack list!"}));
    // Any other kind of change does nothing.
    const QVector<StackUpTemplate> kept = c.layers();
    c.changeMainStackUpTemplate(LibraryEntry(kMaterialPp, "pp"), 5);
    EXPECT_EQ(c.layers(), kept);

    // Finishing the layer count field after edits reloads the tree template.
    f.SetLayerCountField("4");
    EXPECT_EQ(f.Tag(), "A16");
    EXPECT_FALSE(c.isStackEdited());
    EXPECT_EQ(f.ui().labelCompleteBoardThickNessValue->text(), "1.6000mm +/-10%");
}

TEST(CalculatorEditing, AddingACoreToAnEmptyStackUp)
{
    CalculatorFixture f;
    zrImpedanceCalcu& c = *f.calc;
    c.SetBoardInfo(4, "2.5", "en");
    ASSERT_TRUE(c.layers().isEmpty());
    // With no layers there is no row to select, and the entry becomes the first layer. One core
    // makes a two-layer board, so the selectors move to 1.6 and 1oz although the board was set up
    // with 2.5.
    c.changeMainStackUpTemplate(LibraryEntry(kMaterialCore, "first"), 1);
    EXPECT_EQ(c.layers().at(0).layer_name, "L1/L2");
    EXPECT_EQ(c.currentLayerCount(), 2);
    EXPECT_EQ(f.ui().comboBoxBoardThickness->currentText(), "1.6");
    EXPECT_EQ(f.ui().comboBoxCopperThickness->currentText(), "1oz");
    EXPECT_EQ(f.ui().tableWidgetImpedance->rowCount(), 1);
}

TEST(CalculatorEditing, DeleteDownToAnEmptyStackUp)
{
    CalculatorFixture f;
    zrImpedanceCalcu& c = *f.calc;
    c.SetBoardInfo(4, "1.6", "en");
    f.SelectStackRow(0);
    // Removing the top foil takes one copper layer away, so the core's names shift from L2/L3 to
    // L1/L2 and the bottom foil becomes L3. The selection stays at row 0, now the prepreg.
    c.delStackUpAction();
    EXPECT_EQ(f.Order(), "A16,core0,A16,foil");
    EXPECT_EQ(c.copperLayerNames(), QStringList({"L1", "L2", "L3"}));
    EXPECT_EQ(c.currentLayerCount(), 3);
    EXPECT_EQ(c.getCurSelectFromStackTable(), 0);
    // Ends only because each call removes the selected layer; a deletion that did nothing would
    // keep this loop running.
    while (!c.layers().isEmpty()) {
        f.SelectStackRow(0);
        c.delStackUpAction();
    }
    // The last deletion leaves no names, no count and no thickness behind.
    EXPECT_TRUE(c.copperLayerNames().isEmpty());
    EXPECT_EQ(c.currentLayerCount(), 0);
    EXPECT_TRUE(f.ui().lineEditLayerCnt->text().isEmpty());
    // The emptied stack-up has been computed again and shows the unit, unlike the bare 0.0000 of a
    // form that has not been given a board.
    EXPECT_EQ(f.ui().labelPressingThickNessValue->text(), "0.0000mm");
    EXPECT_EQ(f.ui().tableWidgetStack->rowCount(), 0);
    f.ui().tableWidgetStack->clearSelection();
    c.delStackUpAction();
    EXPECT_TRUE(c.layers().isEmpty());
}

TEST(CalculatorEditing, DropsMoveLayersThroughTheStackUp)
{
    CalculatorFixture f;
    zrImpedanceCalcu& c = *f.calc;
    c.SetBoardInfo(4, "1.6", "en");
    // Shown and laid out first, so that the row rectangles used for the drop positions are real.
    c.show();
    QCoreApplication::processEvents();
    f.SelectStackRow(0);
    // The foil leaves row 0 and ends up at index 3, the row it was dropped on; the layers between
    // move up by one. It lands above the old bottom foil and is named L3, since the core now holds
    // L1/L2.
    EXPECT_TRUE(DropOnStackRow(c, f.ui(), 3));
    EXPECT_EQ(f.Order(), "A16,core0,A16,foil,foil");
    EXPECT_EQ(c.getCurSelectFromStackTable(), 3);
    EXPECT_EQ(c.layers().at(3).layer_name, "L3");
    EXPECT_EQ(c.layers().at(1).layer_name, "L1/L2");
    EXPECT_TRUE(c.isStackEdited());
    const QString moved = f.Order();
    f.SelectStackRow(2);
    // A drop on the layer's own row and one below the last row are both consumed and both leave
    // the order as it is.
    EXPECT_TRUE(DropOnStackRow(c, f.ui(), 2));
    EXPECT_TRUE(DropOnStackRow(c, f.ui(), -1));
    EXPECT_EQ(f.Order(), moved);
    EXPECT_EQ(f.ui().tableWidgetStack->rowCount(), 5);
}

TEST(CalculatorMaterialList, TabsTitlesFiltersAndApply)
{
    CalculatorFixture f;
    zrImpedanceCalcu& c = *f.calc;
    c.SetBoardInfo(4, "1.6", "en");
    f.SelectStackRow(1);
    // The row has to be selected before this call, because the tab follows the material of the
    // selected layer: a prepreg opens tab 2.
    c.replaceStackUpAction();
    zrMaterialList* list = c.materialList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->parent(), &c);
    const Ui_zrMaterialList& ui = list->form();
    EXPECT_EQ(list->size(), QSize(391, 516));
    EXPECT_EQ(ui.tabWidgetMaterialList->currentIndex(), 2);
    EXPECT_EQ(list->windowTitle(), "Material List - Replace");
    ui.listViewPP->setCurrentIndex(ui.listViewPP->model()->index(1, 0));
    ui.pushButtonApply->click();
    EXPECT_EQ(c.layers().at(1).material_name, "2116");
    EXPECT_EQ(c.layers().at(1).dielectric_thick, "0.12");

    // The same dialog object serves both actions; only its title and tab change, and adding starts
    // at the core tab.
    c.addStackUpAction();
    EXPECT_EQ(c.materialList(), list);
    EXPECT_EQ(ui.tabWidgetMaterialList->currentIndex(), 0);
    EXPECT_EQ(list->windowTitle(), "Material List - Add");
    // The filter text is a pattern and ignores case: ^ab keeps names that begin with ab, so both
    // abCore and ABcore stay.
    ui.lineEditCoreType->setText("^ab");
    QAbstractItemModel* cores = ui.listViewCore->model();
    ASSERT_EQ(cores->rowCount(), 2);
    EXPECT_EQ(cores->index(0, 0).data().toString(), "abCore");
    EXPECT_EQ(cores->index(1, 0).data().toString(), "ABcore");
    // Nothing chosen yet: Apply does nothing and the list stays open.
    ui.listViewCore->setCurrentIndex(QModelIndex());
    const int before = c.layers().size();
    ui.pushButtonApply->click();
    EXPECT_EQ(c.layers().size(), before);
    EXPECT_TRUE(list->isVisible());
    // The visible second row is the library's third entry.
    ui.listViewCore->setCurrentIndex(cores->index(1, 0));
    // Without a selected row an added layer goes to the end, which is why last() finds it. Two
    // clicks add two layers, so the list has to stay open after Apply.
    f.ui().tableWidgetStack->clearSelection();
    ui.pushButtonApply->click();
    ui.pushButtonApply->click();
    EXPECT_EQ(c.layers().size(), before + 2);
    EXPECT_EQ(c.layers().last().material_name, "ABcore");
    EXPECT_EQ(c.layers().last().dielectric_thick, "1.2");
    EXPECT_TRUE(list->isVisible());
    ui.pushButtonCancel->click();
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(ui.lineEditCoreType->text(), "^ab");
}

TEST(CalculatorMaterialList, MissingLibraryFileGivesAnEmptyTab)
{
    CalculatorFixture f;
    // Removed before the material list is first asked for, so that its copper tab finds no file.
    // That view then has no model at all, and Apply on the tab has to cope with a null model,
    // while the other tabs go on working.
    QFile::remove(f.dir.path() + "/material/en/Copper.csv");
    zrImpedanceCalcu& c = *f.calc;
    c.SetBoardInfo(4, "1.6", "en");
    c.addStackUpAction();
    const Ui_zrMaterialList& ui = c.materialList()->form();
    EXPECT_EQ(ui.listViewCopper->model(), nullptr);
    ui.tabWidgetMaterialList->setCurrentIndex(3);
    const QVector<StackUpTemplate> kept = c.layers();
    ui.pushButtonApply->click();
    EXPECT_EQ(c.layers(), kept);
    ui.tabWidgetMaterialList->setCurrentIndex(1);
    ui.listViewNoCore->setCurrentIndex(ui.listViewNoCore->model()->index(0, 0));
    ui.pushButtonApply->click();
    EXPECT_EQ(c.layers().size(), kept.size() + 1);
}

TEST(CalculatorStackTable, CopperRateOfTheSolverConstantsAppliesAtOnce)
{
    MessageBoxAnswerer answerer;
    CalculatorFixture f;
    zrImpedanceCalcu& c = *f.calc;
    c.SetBoardInfo(4, "1.6", "en");
    // The starting value is asserted so that the later 1.5400mm proves a change: a rate of 100
    // raises the pressing thickness by 0.0210 without the board being set again.
    ASSERT_EQ(f.ui().labelPressingThickNessValue->text(), "1.5190mm");
    QLineEdit* rate = c.configSetting()->findChild<QLineEdit*>("lineEditCopperRate");
    ASSERT_NE(rate, nullptr);
    rate->setText("100");
    c.configSetting()->applySetting();
    EXPECT_EQ(f.ui().labelPressingThickNessValue->text(), "1.5400mm");
    // The applied constants are kept in the shared data folder; left there, the rate of 100 could
    // change the thickness seen by later tests.
    QFile::remove(ZrApp::GetInstance()->GetDataPath() + QStringLiteral("/basic.json"));
}

TEST(CalculatorStackTable, PictureSizesAndUnknownTypes)
{
    CalculatorFixture f;
    zrImpedanceCalcu& c = *f.calc;
    // An empty stack-up gives no picture, and neither does a zero width or height. In those cases
    // the two output strings keep what they held.
    EXPECT_EQ(c.drawStackPicture(800, 900, nullptr, nullptr, 1), nullptr);
    c.SetBoardInfo(4, "1.6", "en");
    QString pressing = "untouched", complete = "untouched";
    EXPECT_EQ(c.drawStackPicture(0, 900, &pressing, &complete, 1), nullptr);
    EXPECT_EQ(c.drawStackPicture(800, 0, &pressing, &complete, 1), nullptr);
    EXPECT_EQ(pressing, "untouched");
    std::unique_ptr<QImage> picture = c.drawStackPicture(800, 900, &pressing, &complete, 1);
    ASSERT_NE(picture, nullptr);
    // The width is taken as asked, but the height comes from the rows: five of 75 plus 15 make
    // 390, not 900. The pixel checked next lies in the bottom line, y 389, near the right edge.
    EXPECT_EQ(picture->size(), QSize(800, 5 * 75 + 15));
    EXPECT_EQ(picture->pixelColor(799, 389), QColor(Qt::white));
    EXPECT_EQ(pressing, "1.5190 mm");
    EXPECT_EQ(complete, "1.6000mm +/-10%");
    EXPECT_GT(c.stackColumnWidth(4, QFont()), 0);
    EXPECT_EQ(c.stackColumnWidth(1, QFont()), 0);

    EXPECT_TRUE(zrImpedanceCalcu::stackPicturePath(4).isEmpty());
    EXPECT_TRUE(zrImpedanceCalcu::stackPicturePath(-1).isEmpty());
    EXPECT_FALSE(QImage(zrImpedanceCalcu::stackPicturePath(kMaterialCore)).isNull());
    StackUpTemplate odd = LibraryEntry(kMaterialPp, "odd");
    // A type code outside the known ones is still accepted as a layer. Its row gets the height of
    // 20 and a label, but no style sheet.
    odd.material_type = "7";
    f.SelectStackRow(0);
    c.changeMainStackUpTemplate(odd, 1);
    EXPECT_EQ(f.ui().tableWidgetStack->rowHeight(1), 20);
    auto* label = qobject_cast<QLabel*>(f.ui().tableWidgetStack->cellWidget(1, 1));
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->styleSheet().isEmpty());
}

TEST(CalculatorForm, Screenshot)
{
    // The font and style sheet are set on the application before the fixture builds the form, so
    // the picture shows them. The save fails when the screenshot folder is missing, as saving a
    // pixmap makes no folders.
    ZrApp::GetInstance()->InitFont();
    ZrApp::GetInstance()->InitStyleSheet();
    CalculatorFixture f;
    f.calc->SetBoardInfo(4, "1.6", "en");
    f.calc->show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(f.calc->grab().save(QString::fromUtf8(PELLORA_SCREENSHOT_DIR) + "/zrImpedanceCalcu.png"));
    f.calc->addStackUpAction();
    QCoreApplication::processEvents();
    EXPECT_TRUE(
        f.calc->materialList()->grab().save(QString::fromUtf8(PELLORA_SCREENSHOT_DIR) + "/zrMaterialList.png"));
}

TEST(CalculatorForm, ClosingHidesTheChildDialogsAndKeepsTheStackUp)
{
    CalculatorFixture f;
    zrImpedanceCalcu& c = *f.calc;
    c.SetBoardInfo(4, "1.6", "en");
    c.show();
    c.addStackUpAction();
    c.configurationSetting();
    QCoreApplication::processEvents();
    ASSERT_TRUE(c.materialList()->isVisible());
    ASSERT_TRUE(c.configSetting()->isVisible());
    // The calculator is read again after close(), so closing must hide it and not delete it.
    c.close();
    EXPECT_FALSE(c.isVisible());
    EXPECT_FALSE(c.materialList()->isVisible());
    EXPECT_FALSE(c.configSetting()->isVisible());
    EXPECT_EQ(f.Tag(), "A16");
}

// The calculator as the audit window opens it for a Chinese user, on the
// template tree and material library the build lays into the program folder.
TEST(CalculatorForm, ShippedTreeOpensAsTheAuditWindowOpensIt)
{
    const QString program = QString::fromUtf8(PELLORA_PROGRAM_DIR);
    if (!QDir(program + "/impedance/zh").exists()) GTEST_SKIP() << "no template tree in the program folder";
    ZrApp::GetInstance()->InitFont();
    ZrApp::GetInstance()->InitStyleSheet();
    ZrTranslate::GetInstance()->SetLanguage(QStringLiteral("zh"));
    stackup::SetProgramFolder(program);
    {
        // The inner block destroys the calculator before the program folder and language are put
        // back below. Its checks are all EXPECT, so a failed one does not leave the test early and
        // skip that reset.
        zrImpedanceCalcu c;
        c.resize(1100, 765);
        c.SetBoardInfo(6, "1.6", "zh");
        const Ui_zrImpedanceCalcu& ui = c.form();
        EXPECT_EQ(c.copperLayerNames().size(), 6);
        QStringList structures;
        for (int i = 0; i < ui.comboBoxStructure->count(); ++i) structures << ui.comboBoxStructure->itemText(i);
        EXPECT_EQ(structures, QStringList({"A.json", "B.json"}));
        const QString pressing = ui.labelPressingThickNessValue->text();
        EXPECT_TRUE(pressing.endsWith("mm"));
        // chopped(2) takes off the "mm". The pressed thickness may differ from 1.6 by 0.16, the
        // same 10% the label states, so 1.44 to 1.76 passes.
        EXPECT_NEAR(stackup::FieldValue(pressing.chopped(2)), 1.6, 0.16);
        EXPECT_EQ(ui.labelCompleteBoardThickNessValue->text(), "1.6000mm +/-10%");
        EXPECT_TRUE(c.windowTitle().startsWith(QStringLiteral("阻抗计算 - ")));
        c.show();
        c.addStackUpAction();
        QCoreApplication::processEvents();
        EXPECT_GT(c.materialList()->form().listViewCore->model()->rowCount(), 0);
        c.grab().save(QString::fromUtf8(PELLORA_SCREENSHOT_DIR) + "/zrImpedanceCalcu_zh.png");
        c.materialList()->grab().save(QString::fromUtf8(PELLORA_SCREENSHOT_DIR) + "/zrMaterialList_zh.png");
    }
    stackup::SetProgramFolder(QString());
    ZrTranslate::GetInstance()->SetLanguage(QStringLiteral("en"));
}
