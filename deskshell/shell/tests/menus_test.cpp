// The document window's menus, toolbars and unit menu, and a look at the
// whole window.
#include <QAction>
#include <QGuiApplication>
#include <QScreen>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

#include "deskshell/boardview/tests/view_drawn.h"
#include "deskshell/shell/tests/document_fixture.h"

namespace {

QStringList Texts(const QList<QAction*>& actions) {
    QStringList texts;
    for (QAction* a : actions) texts << a->text();
    return texts;
}

}  // namespace

TEST(DocumentMenus, NineMenusInOrderWithTheFileEntries) {
    TestDocument doc;
    EXPECT_EQ(Texts(doc.menuBar()->actions()),
              QStringList({"File(&F)", "Edit", "View", "Operation", "Tool(&T)", "Setting", "Help", "Advisory",
                           "Process parameters"}));
    EXPECT_EQ(Texts(doc.menuFile->actions()),
              QStringList({"Open(&O)", "New(&N)", "Close(&C)", "Export PDF(&P)", "Export DFM Report(&R)",
                           "Export SMT Assembly Drawing(&S)", "Recently Opened Files", "Exit(&X)"}));
    EXPECT_EQ(doc.menuFile->actions().at(6)->menu(), doc.menuRecent);
    EXPECT_EQ(Texts(doc.menuEdit->actions()),
              QStringList({"Add", "Delete Item", "Move Item", "Rotate Item ", "Mirror Item "}));
    EXPECT_EQ(Texts(doc.menuTool->actions()),
              QStringList({"Impecdance Calculation", "Compare File", "Panel(&P)", "Rout(&R)", "Utilization(&U)",
                           "Number of sold joints(&N)", "IPC Nets Comparison(&C)", "Character on Pad",
                           "Copper Area", "BOM Analysis(&B)"}));
    EXPECT_EQ(Texts(doc.menuSetting->actions()),
              QStringList({"Config Setting(&T)", "Object Snap", "System Setting", "Proxy Setting", "Shortcut Setting"}));
    EXPECT_EQ(doc.menuDisplay->title(), "Display");
    EXPECT_EQ(Texts(doc.menuDisplay->actions()), QStringList({"Simulation Image", "Design Image"}));
    EXPECT_EQ(doc.actRedo->text(), "Undo(Ctr+Shift+Z)");
    EXPECT_EQ(doc.actExportBomCoord->text(), "Export Bom&&Coordinate(&B)");
    ASSERT_TRUE(doc.menuProcessParams && doc.actProcessParams);
    EXPECT_EQ(doc.menuProcessParams->actions(), QList<QAction*>{doc.actProcessParams.data()});
    // Glyph and picture icons; no keyboard shortcut on any action.
    EXPECT_FALSE(doc.actOpen->icon().isNull());
    EXPECT_FALSE(doc.actMeasure->icon().isNull());
    EXPECT_TRUE(doc.actNew->icon().isNull());
    for (QAction* a : doc.findChildren<QAction*>()) EXPECT_TRUE(a->shortcut().isEmpty()) << qPrintable(a->text());
    // The contact entries are settings, empty by default.
    EXPECT_EQ(doc.actContact1->text(), QString());
    // Created but in no menu.
    for (QMenu* menu : doc.menuBar()->findChildren<QMenu*>())
        EXPECT_FALSE(menu->actions().contains(doc.actUndo));
}

TEST(DocumentMenus, ExactlyOneOperationButtonIsChecked) {
    TestDocument doc;
    const QList<QAction*> group = doc.operationGroup->actions();
    ASSERT_EQ(group.size(), 7);
    auto checked = [&group] {
        int n = 0;
        for (QAction* a : group) n += a->isChecked();
        return n;
    };
    EXPECT_TRUE(doc.tbSingleSelect->isChecked());
    doc.tbMeasure->trigger();
    EXPECT_TRUE(doc.tbMeasure->isChecked());
    EXPECT_FALSE(doc.tbSingleSelect->isChecked());
    EXPECT_EQ(checked(), 1);
    doc.tbRectSelect->trigger();
    EXPECT_EQ(checked(), 1);
    EXPECT_FALSE(doc.tbUndo->isEnabled());
    EXPECT_FALSE(doc.tbRedo->isEnabled());
}

TEST(DocumentMenus, ToolbarsAndTheUnitMenu) {
    TestDocument doc;
    const QList<QToolBar*> bars = doc.findChildren<QToolBar*>();
    ASSERT_EQ(bars.size(), 4);
    EXPECT_EQ(Texts(doc.toolBar2->actions()), QStringList({"Zoomarea", "Singleselect", "Rectselect", "Netselect",
                                                           "Boardnetselect", "Polylineselect", "Measure"}));
    EXPECT_EQ(Texts(doc.toolBar4->actions()), QStringList({"Up", "Down", "Left", "Right", "Zoom In", "Zoom Out",
                                                           "Zoom Home", "Undo", "Redo"}));
    EXPECT_EQ(doc.toolBar1->height(), 31);
    // Toolbar actions are objects of their own.
    EXPECT_NE(doc.tbOpen, doc.actOpen);
    EXPECT_EQ(doc.tbOpen->toolTip(), "Open PCB and gerber files");
    EXPECT_EQ(doc.ui->toolButton->menu(), doc.unitMenu);
    EXPECT_EQ(Texts(doc.unitMenu->actions()), QStringList({"Inch", "MM"}));
}

TEST(DocumentMenus, MenuActionsReachTheCurrentView) {
    QTemporaryDir dir;
    TestDocument doc;
    doc.OpenTwoLayerBoard(dir.path());
    doc.actRectSelect->trigger();
    EXPECT_EQ(doc.ws()->GetOperationType(), OPERATION_RECT_SELECT);
    doc.tbNetSelect->trigger();
    EXPECT_EQ(doc.ws()->GetOperationType(), OPERATION_NET_SELECT);
    // The measure command shows the measure panel.
    doc.tbMeasure->trigger();
    EXPECT_EQ(doc.ws()->GetOperationType(), OPERATION_MEASURE);
    EXPECT_TRUE(doc.measureDlg->isVisible());
    // The unit menu switches the unit.
    doc.unitMenu->actions().at(1)->trigger();
    EXPECT_EQ(doc.ws()->GetCurUnitMode(), ZR_UNIT_MM);
    // Closing puts the panel away and keeps the window.
    doc.show();
    doc.close();
    EXPECT_FALSE(doc.measureDlg->isVisible());
    EXPECT_TRUE(doc.isVisible());
}

// Writes a picture of the window with a loaded board, for a person to look
// at (PELLORA_SCREENSHOT names the file); the test checks only that the
// status bar carries its widgets.
TEST(DocumentMenus, TheWindowAsAUserSeesIt) {
    QTemporaryDir dir;
    TestDocument doc;
    doc.ShowWindow();
    doc.OpenTwoLayerBoard(dir.path());
    doc.OnMM();
    doc.ui->lineEdit_command->setText("12.5,7");
    Q_EMIT doc.winMsg->PosInGL(200, 200);
    doc.Send(platform::Message::Plain(zrmsg::kSelectionChanged));
    QCoreApplication::processEvents();
    EXPECT_TRUE(doc.ui->toolButton->isVisible());
    EXPECT_TRUE(doc.ui->comboBox_snap->isVisible());
    EXPECT_FALSE(doc.label_cood->text().isEmpty());
    const QByteArray file = qgetenv("PELLORA_SCREENSHOT");
    if (file.isEmpty()) return;
    // On an X screen the board window's own pixels are taken from the screen;
    // the offscreen platform has only the widgets' rendering.
    const bool onScreen = QGuiApplication::platformName() == QLatin1String("xcb");
    // The board's picture finished and shown.
    ASSERT_TRUE(FinishDrawing(doc.ws()));
    const QPixmap picture = onScreen ? doc.screen()->grabWindow(doc.winId()) : doc.grab();
    EXPECT_TRUE(picture.save(QString::fromLocal8Bit(file)));
    // The measure panel and the File menu beside it.
    doc.OnShowMeasure();
    EXPECT_TRUE(doc.measureDlg->grab().save(QString::fromLocal8Bit(file) + ".measure.png"));
    doc.menuFile->popup(doc.mapToGlobal(QPoint(0, 20)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(doc.menuFile, eventwaits::kHangMs));
    ASSERT_TRUE(eventwaits::ServeQueuedEvents());
    EXPECT_TRUE(doc.menuFile->grab().save(QString::fromLocal8Bit(file) + ".file.png"));
    doc.menuFile->hide();
}
