// The document window's actions, menus and toolbars. The window only creates
// and places them; the audit window connects them to its handlers, except
// the unit choices and the view actions that go to the board views' own
// slots (ConnectViewActions).
#include <QAction>
#include <QActionGroup>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

#include "deskshell/boardview/ZrGLWidget.h"
#include "deskshell/shell/DeskShell.h"
#include "deskshell/shell/ZrBasicSettings.h"
#include "deskshell/shell/ZrIconHelper.h"
#include "ui_DeskShell.h"

namespace {

// Glyph icons: black, 12 points, on an 18 x 18 pixmap.
void SetGlyph(QAction* action, ushort glyph) {
    ZrIconHelper::GetInstance()->SetIcon(action, QStringLiteral("#000000"), QChar(glyph), 12, 18);
}

// The name is relative to the icon folder in the Qt resources: "title_bar_img/home.png" becomes
// ":/icon/img/title_bar_img/home.png". A wrong name raises no error; the action just has no
// picture.
QString PicturePath(const char* name) { return QStringLiteral(":/icon/img/") + QLatin1String(name); }

}  // namespace

// Has to run before CreateMenus, CreateToolBars and ConnectViewActions, which take the pointers as
// they find them. Every action is a child of the window, so the window deletes it and menus or
// toolbars only refer to it.
void DeskShell::CreateActions() {
    // A menu action: the translated text, the mnemonic right after it, and a
    // glyph (0 for none).
    auto menuAction = [this](const QString& text, const char* mnemonic, ushort glyph) {
        // The mnemonic is joined on after translation, so the key is the same in every language.
        // "Open" and "(&O)" give "Open(&O)", which Qt shows as "Open(O)" with the O as the key.
        auto* action = new QAction(text + QLatin1String(mnemonic), this);
        if (glyph) SetGlyph(action, glyph);
        return action;
    };
    // Works like menuAction but takes its icon from a picture file in the resources instead of a
    // glyph.
    auto pictureAction = [this](const QString& text, const char* mnemonic, const char* picture) {
        return new QAction(QIcon(PicturePath(picture)), text + QLatin1String(mnemonic), this);
    };
    actOpen = menuAction(tr("Open"), "(&O)", 0xE860);
    actNew = menuAction(tr("New"), "(&N)", 0);
    actClose = menuAction(tr("Close"), "(&C)", 0);
    actExportGerber = menuAction(tr("Export Gerber"), "(&G)", 0);
    actExportOdb = menuAction(tr("Export ODB++"), "(&T)", 0);
    // A doubled ampersand stands for a literal one, while the single one in the suffix marks the
    // key. The entry reads "Export Bom&Coordinate(B)".
    actExportBomCoord = menuAction(tr("Export Bom&&Coordinate"), "(&B)", 0);
    actExportAll = menuAction(tr("Export Gerber&&Bom&&Coordinate"), "(&A)", 0);
    actExportPdf = menuAction(tr("Export PDF"), "(&P)", 0xE863);
    actExportReport = menuAction(tr("Export DFM Report"), "(&R)", 0);
    actExportAssembly = menuAction(tr("Export SMT Assembly Drawing"), "(&S)", 0);
    actExit = menuAction(tr("Exit"), "(&X)", 0);
    actAdd = menuAction(tr("Add"), "", 0);
    actUndo = menuAction(tr("Undo(Ctr+Z)"), "", 0);
    actRedo = menuAction(tr("Undo(Ctr+Shift+Z)"), "", 0);
    actDelete = menuAction(tr("Delete Item"), "", 0);
    actMove = menuAction(tr("Move Item"), "", 0);
    actRotate = menuAction(tr("Rotate Item "), "", 0);
    actMirror = menuAction(tr("Mirror Item "), "", 0);
    // The letter in brackets is plain label text here: no ampersand comes before it, and this
    // method attaches no shortcut to the action.
    actFillMode = menuAction(tr("Toggle fill mode (F)"), "", 0);
    actNegative = menuAction(tr("Negative view (N)"), "", 0);
    actSimulationImage = menuAction(tr("Simulation Image"), "", 0);
    actDesignImage = menuAction(tr("Design Image"), "", 0);
    actZoomArea = menuAction(tr("Zoomarea"), "", 0xE862);
    actSingleSelect = menuAction(tr("Singleselect"), "", 0xE861);
    actRectSelect = menuAction(tr("Rectselect"), "", 0xE864);
    actNetSelect = menuAction(tr("Netselect"), "", 0xE86A);
    actBoardNetSelect = menuAction(tr("Boardnetselect"), "", 0xE866);
    actPolylineSelect = menuAction(tr("Polylineselect"), "", 0xE865);
    actMeasure = menuAction(tr("Measure"), "", 0xE858);
    actImpedance = pictureAction(tr("Impecdance Calculation"), "", "title_bar_img/impedance.png");
    actCompareFile = pictureAction(tr("Compare File"), "", "tool_img/compare_img.png");
    // Mnemonics need to differ only within one menu. P is also the key of Export PDF, but that
    // entry is in the File menu and this one in the Tool menu. Check the neighbours in CreateMenus
    // before choosing a letter for a new entry.
    actPanel = menuAction(tr("Panel"), "(&P)", 0xE869);
    actRout = menuAction(tr("Rout"), "(&R)", 0xE868);
    actUtilization = menuAction(tr("Utilization"), "(&U)", 0xE86B);
    actSolderJoints = menuAction(tr("Number of sold joints"), "(&N)", 0xE86F);
    actIpcNets = pictureAction(tr("IPC Nets Comparison"), "(&C)", "ICP_Comparison.png");
    actDesignatorSearch = pictureAction(tr("Designator Search"), "", "title_bar_img/search.png");
    actCharOnPad = pictureAction(tr("Character on Pad"), "", "tool_img/character_pad2.png");
    actCopperArea = pictureAction(tr("Copper Area"), "", "title_bar_img/area_img.png");
    actBomAnalysis = menuAction(tr("BOM Analysis"), "(&B)", 0);
    actConfigSetting = menuAction(tr("Config Setting"), "(&T)", 0);
    actObjectSnap = menuAction(tr("Object Snap"), "", 0);
    actSystemSetting = menuAction(tr("System Setting"), "", 0);
    actProxySetting = menuAction(tr("Proxy Setting"), "", 0);
    actShortcutSetting = menuAction(tr("Shortcut Setting"), "", 0);
    actHelpDoc = menuAction(tr("Help Documentation"), "", 0);
    actForum = menuAction(tr("Forum"), "", 0);
    actAbout = menuAction(tr("About"), "", 0);
    // The contact entries are the deployment's, untranslated.
    const ZrContacts contacts = ZrBasicSettings().GetContacts();
    // The contact texts are copied into the actions once, while the window is being built.
    actContact1 = new QAction(QIcon(PicturePath("email.png")), contacts.email, this);
    actContact2 = new QAction(QIcon(PicturePath("skype.png")), contacts.second, this);
    actContact3 = new QAction(QIcon(PicturePath("tool_img/whatapp.png")), contacts.messaging, this);
    actProcessParams = menuAction(tr("Process Parameters"), "", 0);

    // Toolbar actions: a picture, a tooltip, and for the seven operation
    // buttons a check state.
    auto toolAction = [this](const QString& text, const char* picture, const QString& tip) {
        auto* action = new QAction(QIcon(PicturePath(picture)), text, this);
        // With an empty tip Qt falls back to a tooltip made from the action's text, so tbPanel
        // still shows the translated "Panel".
        if (!tip.isEmpty()) action->setToolTip(tip);
        return action;
    };
    // These share no state with the menu actions of similar name: enabling, disabling or checking
    // one leaves the other as it is, so code that changes a state must address both where both
    // should follow.
    tbOpen = toolAction(tr("Open"), "title_bar_img/open_url.png", tr("Open PCB and gerber files"));
    tbExportPdf = toolAction(tr("Export PDF"), "title_bar_img/PDF_print.png", tr("Export current files"));
    tbZoomArea = toolAction(tr("Zoomarea"), "title_bar_img/select_view_box.png", tr("Selective view box"));
    tbSingleSelect = toolAction(tr("Singleselect"), "title_bar_img/point_select.png", tr("Click element"));
    tbRectSelect = toolAction(tr("Rectselect"), "title_bar_img/select_area.png", tr("In selected area"));
    tbNetSelect = toolAction(tr("Netselect"), "title_bar_img/select_network2.png", tr("Select a network"));
    tbBoardNetSelect =
        toolAction(tr("Boardnetselect"), "title_bar_img/select_layer_network.png", tr("Select layer network"));
    tbPolylineSelect =
        toolAction(tr("Polylineselect"), "title_bar_img/SelectTrackSegments.png", tr("Same network polyline"));
    tbMeasure = toolAction(tr("Measure"), "title_bar_img/measure.png", tr("Measure Tool"));
    tbPanel = toolAction(tr("Panel"), "title_bar_img/panel_tool.png", QString());
    tbSolderJoints = toolAction(tr("Number of sold joints"), "title_bar_img/calculate_soldering_pads.png", QString());
    tbImpedance = toolAction(tr("PImpedance"), "title_bar_img/impedance.png", QString());
    tbIpc = toolAction(tr("IPC"), "ICP_Comparison.png", QString());
    tbBomAnalysis = toolAction(tr("BOM"), "title_bar_img/bom_analysis.png", tr("BOM Analysis"));
    tbUp = toolAction(tr("Up"), "title_bar_img/up.png", tr("View Up"));
    tbDown = toolAction(tr("Down"), "title_bar_img/down.png", tr("View Down"));
    tbLeft = toolAction(tr("Left"), "title_bar_img/left.png", tr("View Left"));
    tbRight = toolAction(tr("Right"), "title_bar_img/right.png", tr("View Right"));
    tbZoomIn = toolAction(tr("Zoom In"), "title_bar_img/zoom_in.png", tr("View Zoom In"));
    tbZoomOut = toolAction(tr("Zoom Out"), "title_bar_img/zoom.png", tr("View Zoom Out"));
    tbUndo = toolAction(tr("Undo"), "title_bar_img/undo_enable.png", tr("Undo"));
    tbRedo = toolAction(tr("Redo"), "title_bar_img/redo_enable.png", tr("Redo"));
    tbHome = toolAction(tr("Zoom Home"), "title_bar_img/home.png", QString());
    // Enabled once the audit window reports an undo or redo state.
    tbUndo->setEnabled(false);
    tbRedo->setEnabled(false);

    operationGroup = new QActionGroup(this);
    // Checking one button unchecks the previous one. Clicking the button that is already checked
    // leaves it checked but still emits triggered, so its mode is started again.
    operationGroup->setExclusive(true);
    for (QAction* action :
         {tbZoomArea, tbSingleSelect, tbRectSelect, tbNetSelect, tbBoardNetSelect, tbPolylineSelect, tbMeasure}) {
        // Must come before the setChecked call below, which has no effect on an action that is not
        // checkable.
        action->setCheckable(true);
        operationGroup->addAction(action);
    }
    // Gives the group its starting choice. setChecked emits toggled but not triggered, and the
    // view slots are tied to triggered, so no view is called from here.
    tbSingleSelect->setChecked(true);
}

// Entries appear in the order they are added, so moving a line moves the entry. The menus do not
// own the window's actions.
void DeskShell::CreateMenus() {
    // The unit choices are the window's own connections.
    unitMenu = new QMenu(this);
    // The new entry belongs to unitMenu. OnInch is virtual, so a derived window's override is what
    // runs even though the base method is named here.
    connect(unitMenu->addAction(QStringLiteral("Inch")), &QAction::triggered, this, &DeskShell::OnInch);
    connect(unitMenu->addAction(QStringLiteral("MM")), &QAction::triggered, this, &DeskShell::OnMM);
    // The tool button does not take ownership of the menu, which is why unitMenu was given the
    // window as its parent.
    ui->toolButton->setMenu(unitMenu);

    QMenuBar* bar = menuBar();
    menuFile = bar->addMenu(tr("File") + QStringLiteral("(&F)"));
    menuFile->addAction(actOpen);
    menuFile->addAction(actNew);
    menuFile->addAction(actClose);
    menuFile->addAction(actExportPdf);
    menuFile->addAction(actExportReport);
    menuFile->addAction(actExportAssembly);
    // The audit window fills it with the recent files.
    menuRecent = menuFile->addMenu(tr("Recently Opened Files"));
    // Added after the recent files submenu, which keeps Exit as the last entry of the menu.
    menuFile->addAction(actExit);

    menuEdit = bar->addMenu(tr("Edit"));
    menuEdit->addActions({actAdd, actDelete, actMove, actRotate, actMirror});

    menuView = bar->addMenu(tr("View"));
    menuView->addActions({actFillMode, actNegative});
    // A submenu takes its place at the moment it is created, here below the two view switches.
    menuDisplay = menuView->addMenu(tr("Display"));
    menuDisplay->addActions({actSimulationImage, actDesignImage});

    menuOperation = bar->addMenu(tr("Operation"));
    menuOperation->addActions({actZoomArea, actSingleSelect, actRectSelect, actNetSelect, actBoardNetSelect,
                               actPolylineSelect, actMeasure});

    menuTool = bar->addMenu(tr("Tool") + QStringLiteral("(&T)"));
    menuTool->addActions({actImpedance, actCompareFile, actPanel, actRout, actUtilization, actSolderJoints,
                          actIpcNets, actCharOnPad, actCopperArea, actBomAnalysis});

    menuSetting = bar->addMenu(tr("Setting"));
    menuSetting->addActions({actConfigSetting, actObjectSnap, actSystemSetting, actProxySetting, actShortcutSetting});

    menuHelp = bar->addMenu(tr("Help"));
    menuHelp->addActions({actHelpDoc, actForum, actAbout});

    menuAdvisory = bar->addMenu(tr("Advisory"));
    menuAdvisory->addActions({actContact1, actContact2, actContact3});

    menuProcessParams = bar->addMenu(tr("Process parameters"));
    // Both are guarded pointers, which turn null when their object is deleted elsewhere, so they
    // are tested before use.
    if (menuProcessParams && actProcessParams) menuProcessParams->addAction(actProcessParams);

    // A rule without a selector also reaches child widgets, so it covers the menus that addMenu
    // created under the bar as well as the bar itself.
    bar->setStyleSheet(QStringLiteral("background-color:rgb(240,240,240);"));
}

void DeskShell::CreateToolBars() {
    // Makes one bar, fills it in list order and returns it for the member. The list is read only
    // during the call, so passing it in braces is fine.
    auto addBar = [this](const QString& title, std::initializer_list<QAction*> actions, bool spaced) {
        QToolBar* bar = addToolBar(title);
        // A fixed height keeps the four bars level whatever their buttons hold.
        bar->setFixedHeight(31);
        // Only bars marked as spaced get the 8 pixel gap. The fourth one, with the view movement,
        // zoom and undo buttons, keeps the spacing of the current style.
        if (spaced) bar->layout()->setSpacing(8);
        for (QAction* action : actions) bar->addAction(action);
        return bar;
    };
    toolBar1 = addBar(tr("toolbar1"), {tbOpen, tbExportPdf}, true);
    toolBar2 = addBar(tr("toolbar2"),
                      {tbZoomArea, tbSingleSelect, tbRectSelect, tbNetSelect, tbBoardNetSelect, tbPolylineSelect,
                       tbMeasure},
                      true);
    toolBar3 = addBar(tr("toolbar3"), {tbPanel, tbSolderJoints, tbImpedance, tbIpc, tbBomAnalysis}, true);
    toolBar4 =
        addBar(tr("toolbar4"), {tbUp, tbDown, tbLeft, tbRight, tbZoomIn, tbZoomOut, tbHome, tbUndo, tbRedo}, false);
}

// The window is the context object of every connection, so Qt drops them with it and no lambda can
// run on a deleted window.
void DeskShell::ConnectViewActions() {
    // Fill mode and negative view switch every open design.
    connect(actFillMode, &QAction::triggered, this, [this] {
        // The list is read when the action fires, not when it is connected, so designs opened
        // later are included and an empty list does nothing.
        for (ZrGLWidget* view : views) view->OnUpdateFWState();
    });
    connect(actNegative, &QAction::triggered, this, [this] {
        for (ZrGLWidget* view : views) view->OnUpdateNegState();
    });
    // The selection modes and the measure command act on the current view;
    // menu entry and toolbar button do the same.
    const struct {
        QAction* menu;
        QAction* tool;
        // A pointer to a member function without arguments, so a new mode takes one more row with
        // its menu action, its toolbar action and its slot. The action pointers are copied into
        // the table now and must already be set.
        void (ZrGLWidget::*slot)();
    } modes[] = {
        {actZoomArea, tbZoomArea, &ZrGLWidget::OnZoomarea},
        {actSingleSelect, tbSingleSelect, &ZrGLWidget::OnSingleselect},
        {actRectSelect, tbRectSelect, &ZrGLWidget::OnRectselect},
        {actNetSelect, tbNetSelect, &ZrGLWidget::OnNetselect},
        {actBoardNetSelect, tbBoardNetSelect, &ZrGLWidget::OnBoardnetselect},
        {actPolylineSelect, tbPolylineSelect, &ZrGLWidget::OnPolylineSelect},
        {actMeasure, tbMeasure, &ZrGLWidget::OnMeasure},
    };
    for (const auto& mode : modes) {
        // The slot is copied into the lambda because the table is local and gone when this method
        // returns; a reference to it would dangle at the first click.
        auto onCurrent = [this, slot = mode.slot] {
            // The view is looked up at each click. With the second of two designs active,
            // tbMeasure calls OnMeasure on that second view only, and with no active design the
            // click has no effect on a view.
            if (ZrGLWidget* view = GetCurrentGLWidget()) (view->*slot)();
        };
        // Each connection stores its own copy of the lambda, so either action works without the
        // other.
        connect(mode.menu, &QAction::triggered, this, onCurrent);
        connect(mode.tool, &QAction::triggered, this, onCurrent);
    }
}
