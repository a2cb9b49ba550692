// The audit window's keyboard shortcuts: the shortcut manager on the window
// with its settings editor, and what each shortcut does here (an action of
// the document window by its source text, one of its menus under the menu
// bar, or an operation of the layer panel or the current workspace).

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "auditcore/workspace/ZrWorkspace.h"
#include "deskshell/auditwindow/ZrAuditLP.h"
#include "deskshell/auditwindow/ZrAuditOP.h"
#include "deskshell/auditwindow/ZrAuditWidget.h"
#include "deskshell/settings/zrShortcutWidget.h"

// The editor and the manager are wired in both directions before anything is loaded: a key changed
// in the manager reaches the editor, and a key set in the editor goes back to the manager through
// setShortcutKey.
void ZrAuditWidget::ConnectShortcuts() {
    shortcutEditor = new zrShortcutWidget(nullptr);
    // The editor gets a function instead of a workspace pointer, because winMsg changes with the
    // design in front. Each call looks it up anew and gives null when there is no bridge.
    shortcutEditor->SetWorkspaceHolder([this]() -> ZrWorkspace* { return winMsg ? winMsg->workspace : nullptr; });
    // The editor has no parent: it goes with the window.
    connect(this, &QObject::destroyed, shortcutEditor, [editor = shortcutEditor] { delete editor; });
    shortcutManager = new QShortcutManagement(this, this);
    shortcutEditor->setShortcutManagement(shortcutManager);
    connect(shortcutManager, &QShortcutManagement::keyChanged, shortcutEditor, &zrShortcutWidget::onKeyChanged);
    connect(shortcutEditor, &zrShortcutWidget::settingShortcutMsg, shortcutManager,
            &QShortcutManagement::setShortcutKey);
    connect(shortcutManager, &QShortcutManagement::mouseKeyUpdate, this, [this](bool midHome, bool midMode) {
        if (winMsg && winMsg->workspace) winMsg->workspace->SetMidMouse(midHome, midMode);
    });
    // Each design tab has a workspace of its own: the one in front takes
    // the flags of the file whenever it comes to the front (FollowCurrentDesign).
    shortcutManager->ConnectOperations(this);
    // Loading comes last, so that a signal sent during the load already finds the editor and the
    // window connected.
    shortcutManager->LoadShortcuts(QString());
}

// Finds an action by its untranslated source text, so the lookup does not depend on the language
// of the interface. The table is built anew on each call and so holds the current member pointers.
// The texts act as keys: a changed spelling or a dropped trailing space breaks callers that still
// pass the old text.
QAction* ZrAuditWidget::ActionOfText(const QString& sourceText) const {
    // Menu actions by the text before their mnemonic, then the toolbar
    // actions the menus do not hold.
    const struct {
        const char* text;
        QAction* action;
    } actions[] = {
        {"Open", actOpen},
        {"New", actNew},
        {"Export Gerber", actExportGerber},
        {"Export ODB++", actExportOdb},
        {"Export Bom&&Coordinate", actExportBomCoord},
        {"Export Gerber&&Bom&&Coordinate", actExportAll},
        {"Export PDF", actExportPdf},
        {"Export DFM Report", actExportReport},
        {"Export SMT Assembly Drawing", actExportAssembly},
        {"Exit", actExit},
        {"Add", actAdd},
        {"Delete Item", actDelete},
        {"Move Item", actMove},
        {"Rotate Item ", actRotate},
        {"Mirror Item ", actMirror},
        {"Toggle fill mode (F)", actFillMode},
        {"Negative view (N)", actNegative},
        {"Zoomarea", actZoomArea},
        {"Singleselect", actSingleSelect},
        {"Rectselect", actRectSelect},
        {"Netselect", actNetSelect},
        {"Boardnetselect", actBoardNetSelect},
        {"Polylineselect", actPolylineSelect},
        {"Measure", actMeasure},
        {"Impecdance Calculation", actImpedance},
        {"Compare File", actCompareFile},
        {"Panel", actPanel},
        {"Rout", actRout},
        {"Utilization", actUtilization},
        {"Number of sold joints", actSolderJoints},
        {"IPC Nets Comparison", actIpcNets},
        {"Designator Search", actDesignatorSearch},
        {"Character on Pad", actCharOnPad},
        {"Copper Area", actCopperArea},
        {"BOM Analysis", actBomAnalysis},
        {"Config Setting", actConfigSetting},
        {"Object Snap", actObjectSnap},
        {"System Setting", actSystemSetting},
        {"Proxy Setting", actProxySetting},
        {"Shortcut Setting", actShortcutSetting},
        {"Help Documentation", actHelpDoc},
        {"Forum", actForum},
        {"About", actAbout},
        {"Process Parameters", actProcessParams.data()},
        {"Left", tbLeft},
        {"Right", tbRight},
        {"Up", tbUp},
        {"Down", tbDown},
        {"Zoom Home", tbHome},
        {"Zoom Out", tbZoomOut},
        {"Zoom In", tbZoomIn},
        {"Redo", tbRedo},
    };
    // The comparison is exact and case-sensitive, and the first match wins. "Rotate Item " matches
    // with its trailing space, while "Rotate Item" without it runs through the table and gives
    // null.
    for (const auto& a : actions)
        if (sourceText == QLatin1String(a.text)) return a.action;
    return nullptr;
}

// Works as ActionOfText does, for the top-level menus: exact source title in, null for a title
// that is not in the table.
QMenu* ZrAuditWidget::MenuOfTitle(const QString& sourceTitle) const {
    const struct {
        const char* title;
        QMenu* menu;
    } menus[] = {
        {"File", menuFile},       {"Edit", menuEdit},       {"View", menuView}, {"Operation", menuOperation},
        {"Tool", menuTool},       {"Setting", menuSetting}, {"Help", menuHelp}, {"Advisory", menuAdvisory},
    };
    for (const auto& m : menus)
        if (sourceTitle == QLatin1String(m.title)) return m.menu;
    return nullptr;
}

// The signal is emitted directly because QAction::trigger() would flip a checkable action first. A
// checked action therefore sends true and stays checked. An unknown text does nothing.
void ZrAuditWidget::TriggerAction(const QString& sourceText) {
    // As choosing the entry does, without toggling a check mark.
    if (QAction* action = ActionOfText(sourceText)) Q_EMIT action->triggered(action->isChecked());
}

void ZrAuditWidget::PopupMenu(const QString& sourceTitle) {
    if (QMenu* menu = MenuOfTitle(sourceTitle)) PopupMenuUnderBar(menuBar(), menu);
}

// Sorts a call by who carries it out: three operations run here, six go to the layer panel, and
// the rest fall to the workspace. MeasureNetToNet, for example, has no case here, takes the
// default and ends in RunWorkspaceCall with MEASURE_NETS.
void ZrAuditWidget::RunCall(zrshortcut::Call call) {
    using zrshortcut::Call;
    switch (call) {
        case Call::DfmRun: rightPanel->on_btn_dfm_clicked(); return;
        case Call::BoardSize: OnShowCalPCBSizeDlg(); return;
        case Call::AppendFile: OnAppendFile(); return;
        // This group has to match the cases of RunLayerPanelCall. A value added only there would
        // take the default below and be ignored by RunWorkspaceCall.
        case Call::SortLayers:
        case Call::AffectAllOff:
        case Call::AffectAllOn:
        case Call::AffectBoardOn:
        case Call::LayersAllOn:
        case Call::LayersAllOff: RunLayerPanelCall(call); return;
        default: RunWorkspaceCall(call); return;
    }
}

void ZrAuditWidget::RunLayerPanelCall(zrshortcut::Call call) {
    using zrshortcut::Call;
    switch (call) {
        case Call::SortLayers: leftPanel->on_btn_sort_clicked(); return;
        case Call::AffectAllOff: leftPanel->onAffectedNone(); return;
        case Call::AffectAllOn: leftPanel->onAffectedAll(); return;
        case Call::AffectBoardOn: leftPanel->onAffectedBoard(); return;
        case Call::LayersAllOn: leftPanel->OnOpenAll(); return;
        case Call::LayersAllOff: leftPanel->OnCloseAll(); return;
        // RunCall passes only the six values above, so this branch just covers a direct call with
        // another value.
        default: return;
    }
}

void ZrAuditWidget::RunWorkspaceCall(zrshortcut::Call call) {
    using zrshortcut::Call;
    // The workspace is fetched once for the whole call. Without a design in front the shortcut
    // does nothing.
    ZrWorkspace* workspace = winMsg ? winMsg->workspace : nullptr;
    if (!workspace) return;
    // The three measuring calls differ only in their type, which is set before the operation.
    auto measure = [workspace](MeasureType type) {
        workspace->SetMeasureType(type);
        workspace->SetMeasureOperation(nullptr);
    };
    switch (call) {
        case Call::MeasurePointToPoint: measure(MEASURE_TYPE_0); return;
        case Call::MeasureSolidToSolid: measure(MEASURE_CONTOURS); return;
        case Call::MeasureNetToNet: measure(MEASURE_NETS); return;
        case Call::AlignmentLine: workspace->switchAlignmentline(); return;
        case Call::SwitchGrabLayer: workspace->Switchgrablayer(); return;
        case Call::SwitchWorkLayers: workspace->Switchworklayers(); return;
        default: return;
    }
}

// Reads both flags afresh through ReadFlag, so a workspace that was behind when a setting changed
// still gets the present values. The order of the arguments, home flag first and mode flag second,
// is the same as in the mouseKeyUpdate handler.
void ZrAuditWidget::ApplyMouseFlags() {
    if (!winMsg || !winMsg->workspace) return;
    winMsg->workspace->SetMidMouse(QShortcutManagement::ReadFlag(QStringLiteral("is_pressmidMouse_home")),
                                   QShortcutManagement::ReadFlag(QStringLiteral("mouse_mid_mode")));
}
