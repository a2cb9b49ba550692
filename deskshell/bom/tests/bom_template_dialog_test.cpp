// The BOM export template dialog over a loaded analysis window: its form,
// the rows it fills from the window's columns, adding, closing, dragging and
// moving rows, the wheel over a row combo, the export (read back with
// openpyxl) and the saved template.
#include <QComboBox>
#include <QDrag>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QWheelEvent>
#include <QWindow>

#include "deskshell/bom/BomTemplateConfig.h"
#include "deskshell/bom/tests/bom_window_fixture.h"
#include "deskshell/bom/zrBomtemplateSetting.h"
#include "deskshell/testsupport/HangDeadline.h"
#include "ui_zrBomtemplateSetting.h"

namespace {

// Designator in B and Quantity in D; the other two columns stay unmapped
// and show their letters.
QStringList TemplateBomLines()
{
    return {"Colour,Designator,Batch,Quantity", "x,R1 R2,a,2", "y,C1,b,1", "z,U1,c,1"};
}

const QStringList kWindowTitles = {"A", "Designator", "C", "Quantity"};

// The catalogue's names as the combos offer them: BLANK, then codes 0 to 10.
QStringList CatalogueNames()
{
    QStringList names{zrBomFileAnalysis::standardColumnName(100, 0)};
    for (int code = 0; code <= 10; ++code)
        names << zrBomFileAnalysis::standardColumnName(code, 0);
    return names;
}

}  // namespace

class BomTemplateDialogTest : public BomWindowTest {
protected:
    void SetUp() override
    {
        BomWindowTest::SetUp();
        window->loadFile(writeCsv("template.csv", TemplateBomLines()));
        ASSERT_EQ(window->currentColumnTitles(), kWindowTitles);
        dialog = new zrBomtemplateSetting(window.get());
        dialog->setBomContext(window->sheetModel(), window.get());
        dialog->fillDefaultRows();
    }

    QListWidget* list() const { return dialog->ui()->listWidgetTitleData; }
    QWidget* rowWidget(int row) const { return list()->itemWidget(list()->item(row)); }
    QComboBox* rowCombo(int row) const { return rowWidget(row)->findChild<QComboBox*>("comboBoxCol"); }
    QPushButton* closeButton(int row) const { return rowWidget(row)->findChild<QPushButton*>("pushButtonClose"); }
    QStringList rowTexts() const
    {
        QStringList texts;
        for (int row = 0; row < list()->count(); ++row)
            texts << rowCombo(row)->currentText();
        return texts;
    }
    QStringList comboNames(int row) const
    {
        QStringList names;
        for (int i = 0; i < rowCombo(row)->count(); ++i)
            names << rowCombo(row)->itemText(i);
        return names;
    }
    void setRows(const QStringList& texts)
    {
        list()->clear();
        for (const QString& text : texts) {
            list()->clearSelection();
            dialog->addNewWidget();
            rowCombo(list()->count() - 1)->setCurrentText(text);
        }
        ASSERT_EQ(rowTexts(), texts);
    }
    void showDialog()
    {
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog, eventwaits::kHangMs));
        QApplication::processEvents();
    }
    // Drags a row with the mouse and drops it onto the upper part of the
    // target row (so it lands in front of that row), as a user does.
    void dragRow(int from, int onto)
    {
        QWindow* handle = dialog->windowHandle();
        auto at = [this](int row, int dy) {
            const QRect rect = list()->visualItemRect(list()->item(row));
            // The free middle of the row widget, between combo and button.
            return list()->viewport()->mapTo(dialog, QPoint(rect.left() + 170, rect.top() + dy));
        };
        const QPoint start = at(from, 17);
        const QPoint end = at(onto, 4);
        // The drag runs a loop of its own: once it is there, the rest of the
        // gesture comes from inside it.
        int step = 0;
        QTimer gesture;
        QObject::connect(&gesture, &QTimer::timeout, [&] {
            if (step == 0 && list()->findChild<QDrag*>()) {
                QTest::mouseMove(handle, end);
                step = 1;
            } else if (step == 1) {
                QTest::mouseRelease(handle, Qt::LeftButton, {}, end);
                step = 2;
            }
        });
        gesture.start(20);
        QTest::mousePress(handle, Qt::LeftButton, {}, start);
        // The first move arms the drag, a move far enough starts it.
        QTest::mouseMove(handle, start + QPoint(0, 1));
        QTest::mouseMove(handle, start + QPoint(0, QApplication::startDragDistance() + 5));
        QTRY_COMPARE(step, 2);
        QApplication::processEvents();
    }

    zrBomtemplateSetting* dialog = nullptr;  // a child of the window
};

TEST_F(BomTemplateDialogTest, FormAndRowsAsDesigned)
{
    EXPECT_EQ(dialog->size(), QSize(308, 406));
    EXPECT_EQ(dialog->objectName(), "zrBomtemplateSetting");
    EXPECT_EQ(dialog->windowTitle(), "BOM Template Setting");
    EXPECT_TRUE(dialog->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_EQ(dialog->windowType(), Qt::Dialog);
    const struct {
        QPushButton* button;
        const char* text;
        bool hidden;
    } buttons[] = {{dialog->ui()->pushButtonAdd, "Add Title", false},
                   {dialog->ui()->pushButtonDel, "Delete Title", true},
                   {dialog->ui()->pushButtonRestore, "Restore Default", false},
                   {dialog->ui()->pushButtonExport, "Export BOM", false},
                   {dialog->ui()->pushButtonSave, "Save Settings", true}};
    for (const auto& b : buttons) {
        EXPECT_EQ(b.button->text(), b.text);
        EXPECT_EQ(b.button->isHidden(), b.hidden) << b.text;
    }
    EXPECT_EQ(dialog->ui()->label->text(), "**Drag set sort ");
    EXPECT_EQ(list()->selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_EQ(list()->dragDropMode(), QAbstractItemView::InternalMove);
    EXPECT_TRUE(list()->dragEnabled());
    EXPECT_TRUE(list()->viewport()->acceptDrops());
    EXPECT_TRUE(list()->showDropIndicator());

    // One row per window column, each a combo and a close button.
    ASSERT_EQ(list()->count(), 4);
    EXPECT_EQ(list()->item(0)->sizeHint(), QSize(260, 35));
    QWidget* row = rowWidget(0);
    EXPECT_EQ(row->objectName(), "widgetcoltitle");
    EXPECT_EQ(row->layout()->contentsMargins(), QMargins(6, 0, 0, 0));
    EXPECT_EQ(row->layout()->spacing(), 10);
    EXPECT_EQ(rowCombo(0)->minimumSize(), QSize(100, 26));
    EXPECT_EQ(rowCombo(0)->maximumSize(), QSize(100, 26));
    EXPECT_EQ(rowCombo(0)->styleSheet(), "QComboBox{border:1px solid gray;}");
    EXPECT_EQ(closeButton(0)->maximumSize(), QSize(28, 30));
    EXPECT_EQ(closeButton(0)->styleSheet(), zrBomtemplateSetting::arrowStyle(2));

    showDialog();
    EXPECT_TRUE(dialog->grab().save(QString::fromUtf8(PELLORA_SCREENSHOT_DIR) + "/zrBomtemplateSetting.png"));
}

TEST_F(BomTemplateDialogTest, ButtonStylesUseTheBuiltInPictures)
{
    EXPECT_EQ(zrBomtemplateSetting::arrowStyle(0),
              "QPushButton{background-color:transparent;border-width:0px;border-style:solid;"
              "image:url(:/icon/img/up.png);} "
              "QPushButton:hover{background-color:transparent;border-width:0px;border-style:solid;"
              "image:url(:/icon/img/up1.png);} "
              "QPushButton:!enabled{background-color:transparent;border-width:0px;border-style:solid;"
              "image:url(:/icon/img/up2.png);}");
    const struct {
        int kind;
        QStringList pictures;  // normal, hover, disabled
    } kinds[] = {{0, {"up", "up1", "up2"}}, {1, {"down", "down1", "down2"}},
                 {2, {"bomclose2", "bomclose1", "bomclose2"}}};
    for (const auto& k : kinds) {
        const QStringList rules = zrBomtemplateSetting::arrowStyle(k.kind).split(' ');
        ASSERT_EQ(rules.size(), 3) << k.kind;
        const char* selectors[] = {"QPushButton{", "QPushButton:hover{", "QPushButton:!enabled{"};
        for (int i = 0; i < 3; ++i) {
            EXPECT_TRUE(rules[i].startsWith(selectors[i])) << k.kind << " " << i;
            const QString picture = ":/icon/img/" + k.pictures[i] + ".png";
            EXPECT_TRUE(rules[i].contains("image:url(" + picture + ");")) << k.kind << " " << i;
            EXPECT_FALSE(QPixmap(picture).isNull()) << picture.toStdString();
        }
    }
    EXPECT_EQ(zrBomtemplateSetting::arrowStyle(3), "");
    EXPECT_EQ(zrBomtemplateSetting::arrowStyle(-1), "");
}

TEST_F(BomTemplateDialogTest, CombosOfferBlankFirstThenTheCatalogueThenTheWindowsOwnTitles)
{
    const QStringList expected = CatalogueNames() + QStringList{"A", "C"};
    EXPECT_EQ(dialog->availableColumnNames(), expected);
    EXPECT_EQ(rowTexts(), kWindowTitles);
    for (int row = 0; row < list()->count(); ++row)
        EXPECT_EQ(comboNames(row), expected) << row;

    zrBomtemplateSetting bare;
    EXPECT_EQ(bare.availableColumnNames(), QStringList());
    bare.setBomContext(window->sheetModel(), nullptr);
    EXPECT_EQ(bare.availableColumnNames(), CatalogueNames());

    // A name the row is asked for but not offered: the first entry.
    QWidget* row = dialog->createRowWidget({"x", "y"}, "z");
    EXPECT_EQ(row->findChild<QComboBox*>("comboBoxCol")->currentText(), "x");
    delete row;
}

// Every opening through the window shows the window's columns again.
TEST_F(BomTemplateDialogTest, ReopeningShowsTheWindowsCurrentColumns)
{
    BomBoxAnswerer answerer;
    QStringList seen[2];
    int opening = 0;
    auto rearrangeAndClose = [&] {
        auto* shown = qobject_cast<zrBomtemplateSetting*>(QApplication::activeModalWidget());
        if (!shown)
            return;
        dialog = shown;
        seen[opening++] = rowTexts();
        // The user rearranges the rows, then closes the dialog.
        closeButton(0)->click();
        list()->clearSelection();
        dialog->ui()->pushButtonAdd->click();
        rowCombo(0)->setCurrentText("Value");
        dialog->reject();
    };
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, rearrangeAndClose);
    poll.start(20);

    window->ui()->pushButtonExport->click();
    ASSERT_EQ(opening, 1);
    EXPECT_EQ(seen[0], kWindowTitles);
    // Column A becomes Value in the window's header.
    combo(0)->setCurrentText("Value");
    ASSERT_EQ(window->currentColumnTitles().first(), "Value");
    window->ui()->pushButtonExport->click();
    ASSERT_EQ(opening, 2);
    EXPECT_EQ(seen[1], QStringList({"Value", "Designator", "C", "Quantity"}));
    // One dialog, kept by the window.
    EXPECT_EQ(window->findChildren<zrBomtemplateSetting*>().size(), 2);  // the fixture's and the window's
    EXPECT_TRUE(answerer.texts.isEmpty());
}

TEST_F(BomTemplateDialogTest, RestoreDefaultRefillsButAWindowWithoutColumnsLeavesTheRows)
{
    setRows({"Value", "BLANK"});
    dialog->ui()->pushButtonRestore->click();
    EXPECT_EQ(rowTexts(), kWindowTitles);

    setRows({"Value", "BLANK"});
    zrBomFileAnalysis empty;
    ASSERT_TRUE(empty.currentColumnTitles().isEmpty());
    dialog->setBomContext(empty.sheetModel(), &empty);
    dialog->fillDefaultRows();
    EXPECT_EQ(rowTexts(), QStringList({"Value", "BLANK"}));
    dialog->ui()->pushButtonRestore->click();
    EXPECT_EQ(rowTexts(), QStringList({"Value", "BLANK"}));
}

TEST_F(BomTemplateDialogTest, AddTitleInsertsInFrontOfTheSelectedRowElseAppends)
{
    list()->setCurrentRow(2);
    dialog->ui()->pushButtonAdd->click();
    EXPECT_EQ(rowTexts(), QStringList({"A", "Designator", "BLANK", "C", "Quantity"}));
    EXPECT_EQ(list()->currentRow(), 2);
    EXPECT_EQ(comboNames(2), dialog->availableColumnNames());

    list()->clearSelection();
    dialog->ui()->pushButtonAdd->click();
    EXPECT_EQ(rowTexts(), QStringList({"A", "Designator", "BLANK", "C", "Quantity", "BLANK"}));
    EXPECT_EQ(list()->currentRow(), 5);

    list()->clear();
    dialog->ui()->pushButtonAdd->click();
    EXPECT_EQ(rowTexts(), QStringList({"BLANK"}));
}

TEST_F(BomTemplateDialogTest, CloseButtonRemovesExactlyItsRow)
{
    showDialog();
    closeButton(1)->click();
    EXPECT_EQ(rowTexts(), QStringList({"A", "C", "Quantity"}));
    // Rows moved get new row widgets: their buttons find their new rows.
    dialog->moveUpWidget(2);
    dialog->moveUpWidget(1);
    ASSERT_EQ(rowTexts(), QStringList({"Quantity", "A", "C"}));
    QTest::mouseClick(closeButton(1), Qt::LeftButton);
    EXPECT_EQ(rowTexts(), QStringList({"Quantity", "C"}));
    QTest::mouseClick(closeButton(0), Qt::LeftButton);
    EXPECT_EQ(rowTexts(), QStringList({"C"}));

    // The hidden "Delete Title" removes the selected row, or nothing.
    setRows({"Value", "Item"});
    list()->clearSelection();
    dialog->deleteRowWidget();
    EXPECT_EQ(list()->count(), 2);
    list()->setCurrentRow(1);
    dialog->deleteRowWidget();
    EXPECT_EQ(rowTexts(), QStringList({"Value"}));

    // A button outside every row, and no button.
    QPushButton stray(dialog);
    EXPECT_EQ(dialog->rowOfWidget(&stray), -1);
    EXPECT_EQ(dialog->rowOfWidget(nullptr), -1);
    QObject::connect(&stray, &QPushButton::clicked, dialog, &zrBomtemplateSetting::deleteCurRowWidget);
    stray.click();
    EXPECT_EQ(list()->count(), 1);
}

// Needs a platform with drag and drop (xcb under xvfb-run); the offscreen
// platform ends every drag at once.
TEST_F(BomTemplateDialogTest, DraggedRowsKeepTheirCloseButtons)
{
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        GTEST_SKIP() << "the offscreen platform has no drag and drop";
    showDialog();
    // "Quantity" dragged in front of "A", then "A" in front of "C".
    dragRow(3, 0);
    ASSERT_EQ(rowTexts(), QStringList({"Quantity", "A", "Designator", "C"}));
    dragRow(1, 3);
    ASSERT_EQ(rowTexts(), QStringList({"Quantity", "Designator", "A", "C"}));
    QTest::mouseClick(closeButton(2), Qt::LeftButton);
    EXPECT_EQ(rowTexts(), QStringList({"Quantity", "Designator", "C"}));
    QTest::mouseClick(closeButton(0), Qt::LeftButton);
    EXPECT_EQ(rowTexts(), QStringList({"Designator", "C"}));
}

TEST_F(BomTemplateDialogTest, WheelOverARowComboLeavesItsEntry)
{
    showDialog();
    auto wheel = [](QWidget* target) {
        const QPoint pos(target->width() / 2, target->height() / 2);
        QWheelEvent event(pos, target->mapToGlobal(pos), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &event);
    };
    // Without the dialog the same wheel turns a combo to its next entry.
    QComboBox plain;
    plain.addItems(dialog->availableColumnNames());
    plain.show();
    wheel(&plain);
    ASSERT_EQ(plain.currentIndex(), 1);

    const int before = rowCombo(1)->currentIndex();
    wheel(rowCombo(1));
    EXPECT_EQ(rowCombo(1)->currentIndex(), before);
    EXPECT_EQ(rowCombo(1)->currentText(), "Designator");

    // Only wheel events over combos are dropped.
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    EXPECT_FALSE(dialog->eventFilter(rowCombo(1), &key));
    const QPointF origin(1, 1);
    QWheelEvent onList(origin, origin, QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                       false);
    EXPECT_FALSE(dialog->eventFilter(list(), &onList));
    EXPECT_TRUE(dialog->eventFilter(rowCombo(0), &onList));
}

TEST_F(BomTemplateDialogTest, ExportWritesTheListedColumnsInTheirOrder)
{
    if (!platform::testing::PythonHasModule("openpyxl"))
        GTEST_SKIP() << "python3-openpyxl is not installed";
    showDialog();
    BomBoxAnswerer answerer;
    QString chosen;
    int asked = 0;
    dialog->fileChooser = [&] {
        ++asked;
        return chosen;
    };

    // Cancelled: no message, no file, whatever the rows.
    list()->clear();
    dialog->ui()->pushButtonExport->click();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(answerer.texts.isEmpty());
    // A file chosen for an empty list: the message, no file.
    chosen = path("empty.xlsx");
    dialog->ui()->pushButtonExport->click();
    EXPECT_EQ(answerer.texts, QStringList({"Export column can not be empty!"}));
    EXPECT_FALSE(QFileInfo::exists(chosen));

    // Quantity before Designator; Value is shown by no column: empty.
    setRows({"Quantity", "Value", "Designator"});
    chosen = path("out.xlsx");
    dialog->ui()->pushButtonExport->click();
    EXPECT_EQ(answerer.texts.last(), "File save successfully!");
    QString sheet;
    QList<QStringList> rows;
    ASSERT_TRUE(ReadWithOpenpyxl(chosen, sheet, rows));
    const QList<QStringList> expected = {
        {"Quantity", "", "Designator"}, {"2", "", "R1 R2"}, {"1", "", "C1"}, {"1", "", "U1"}};
    EXPECT_EQ(rows, expected);

    // A file the window cannot write: the failure, the dialog stays open.
    chosen = path("out.txt");
    dialog->ui()->pushButtonExport->click();
    EXPECT_EQ(answerer.texts.last(), "File save failed!");
    EXPECT_FALSE(QFileInfo::exists(chosen));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(answerer.texts.size(), 3);
}

TEST_F(BomTemplateDialogTest, SaveSettingWritesTheCodesWithMinusOneForUnknownNames)
{
    BomTemplateConfig* config = BomTemplateConfig::instance();
    const QString kept = config->filePath();
    config->setFilePath(path("bomtemplate.json"));
    BomBoxAnswerer answerer;

    // "A" is a window title, not a catalogue name.
    setRows({"Designator", "A", "BLANK", "Quantity"});
    dialog->ui()->pushButtonSave->click();
    EXPECT_EQ(answerer.texts, QStringList({"File save successfully!"}));
    EXPECT_EQ(config->columns(), QVector<int>({5, -1, 100, 4}));
    QFile file(path("bomtemplate.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QJsonArray codes;
    for (int code : {5, -1, 100, 4})
        codes.append(QJsonObject{{"code", code}});
    EXPECT_EQ(QJsonDocument::fromJson(file.readAll()).object(), QJsonObject({{"bomtitle", codes}}));

    list()->clear();
    dialog->saveSetting();
    EXPECT_EQ(answerer.texts.last(), "Export column can not be empty!");
    EXPECT_EQ(config->columns(), QVector<int>({5, -1, 100, 4}));

    setRows({"Item"});
    config->setFilePath(path("missing/bomtemplate.json"));
    dialog->saveSetting();
    EXPECT_EQ(answerer.texts.last(), "File save failed!");

    // Without the window's reader nothing happens.
    zrBomtemplateSetting bare(window.get());
    bare.saveSetting();
    EXPECT_EQ(answerer.texts.size(), 3);
    config->setFilePath(kept);
}

TEST_F(BomTemplateDialogTest, MovedRowsKeepTheirNamesAndChoice)
{
    rowCombo(2)->setCurrentText("Item");
    dialog->moveUpWidget(2);
    EXPECT_EQ(rowTexts(), QStringList({"A", "Item", "Designator", "Quantity"}));
    EXPECT_EQ(list()->currentRow(), 1);
    EXPECT_EQ(comboNames(1), dialog->availableColumnNames());
    dialog->moveDownWidget(1);
    dialog->moveDownWidget(2);
    EXPECT_EQ(rowTexts(), QStringList({"A", "Designator", "Quantity", "Item"}));
    EXPECT_EQ(list()->currentRow(), 3);
    // The ends and rows outside the list stay where they are.
    for (int row : {0, -1, 9})
        dialog->moveUpWidget(row);
    for (int row : {3, -1, 9})
        dialog->moveDownWidget(row);
    EXPECT_EQ(rowTexts(), QStringList({"A", "Designator", "Quantity", "Item"}));

    // Nothing to copy: no item, no row widget, a row widget without names.
    EXPECT_EQ(dialog->cloneRowWidget(nullptr), nullptr);
    QListWidgetItem bare;
    EXPECT_EQ(dialog->cloneRowWidget(&bare), nullptr);
    list()->addItem("plain");
    EXPECT_EQ(dialog->cloneRowWidget(list()->item(4)), nullptr);
    auto* item = new QListWidgetItem;
    list()->addItem(item);
    list()->setItemWidget(item, dialog->createRowWidget({}, QString()));
    EXPECT_EQ(dialog->cloneRowWidget(item), nullptr);
}

// Rows that carry arrow buttons get them set by place and move by them.
TEST_F(BomTemplateDialogTest, ArrowButtonsFollowTheirRow)
{
    auto addArrows = [this](int row) {
        for (const char* name : {"pushButtonUp", "pushButtonDown"}) {
            auto* button = new QPushButton(rowWidget(row));
            button->setObjectName(name);
            QObject::connect(button, &QPushButton::clicked, dialog, &zrBomtemplateSetting::moveRowWidget);
        }
    };
    for (int row = 0; row < 3; ++row)
        addArrows(row);
    dialog->updateMoveButtons();
    const struct {
        int row;
        const char* button;
        int kind;
        bool enabled;
    } expected[] = {{0, "pushButtonUp", 1, true},   {0, "pushButtonDown", 0, false},
                    {1, "pushButtonUp", 0, true},   {1, "pushButtonDown", 1, true},
                    {2, "pushButtonUp", 0, true},   {2, "pushButtonDown", 1, true}};
    for (const auto& e : expected) {
        auto* button = rowWidget(e.row)->findChild<QPushButton*>(e.button);
        EXPECT_EQ(button->styleSheet(), zrBomtemplateSetting::arrowStyle(e.kind)) << e.row << e.button;
        EXPECT_EQ(button->property("btntype").toString(), QString::number(e.kind)) << e.row << e.button;
        EXPECT_EQ(button->isEnabled(), e.enabled) << e.row << e.button;
    }
    // The last row has no arrows; arrows on it would be set as the last.
    addArrows(3);
    dialog->updateMoveButtons();
    EXPECT_FALSE(rowWidget(3)->findChild<QPushButton*>("pushButtonDown")->isEnabled());
    EXPECT_EQ(rowWidget(3)->findChild<QPushButton*>("pushButtonDown")->property("btntype").toString(), "1");

    showDialog();
    // Row 2's up arrow moves it in front of row 1.
    rowWidget(2)->findChild<QPushButton*>("pushButtonUp")->click();
    EXPECT_EQ(rowTexts(), QStringList({"A", "C", "Designator", "Quantity"}));
    // The first row's leading arrow moves it down.
    rowWidget(0)->findChild<QPushButton*>("pushButtonUp")->click();
    EXPECT_EQ(rowTexts(), QStringList({"C", "A", "Designator", "Quantity"}));
    // A button without a direction does nothing.
    auto* unset = new QPushButton(rowWidget(2));
    QObject::connect(unset, &QPushButton::clicked, dialog, &zrBomtemplateSetting::moveRowWidget);
    unset->click();
    EXPECT_EQ(rowTexts(), QStringList({"C", "A", "Designator", "Quantity"}));
}
