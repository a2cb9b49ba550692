#pragma once

#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <memory>
#include <string>
#include <vector>

#include "deskshell/boardview/ZrWinMsg.h"
#include "geometry/AcGePoint2d.h"
#include "platform/MessageTarget.h"

class CTabWidget;
class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QToolBar;
class Ui_DeskShellClass;
class ZrCompareFileDialog;
class ZrDrawTool;
class ZrGLWidget;
class ZrMeasure;
class ZrMessageWindow;
class ZrMirrorDialog;
class ZrMoveDialog;
class ZrRotateDialog;
class ZrSnapTypeDialog;
class ZrZoomDialog;

// The document window: holds the designs the user has open and what acts
// on the current one. It owns the first event bridge, the message target
// the workspaces report to, the list of board views and their tab widget.
// Never shown on its own: the audit window derives from it, creates one
// board view (with its own bridge and workspace) per design and keeps
// exactly one workspace active, the one of the tab in front.
class DeskShell : public QMainWindow, public ZrAttachMsg {
    Q_OBJECT
public:
    DeskShell(QWidget* parent, bool closeAllowed);
    ~DeskShell() override;

    // The live document windows, and how many were ever constructed.
    static const QList<DeskShell*>& DocumentWindows();
    static int DocumentCount();
    // The last unit the user chose, for every window of the process.
    static bool lastUnitIsMM;

    // The first view in `views` whose workspace is active, or null.
    ZrGLWidget* GetCurrentGLWidget() const;
    // The view of the bridge's design, or null.
    ZrGLWidget* ViewOf(const ZrWinMsg* bridge) const;
    // Makes the current design the one drawn and operated on.
    void ActivateCurrentDesign();
    // Formats the last measure report and shows it as status text.
    void ShowMeasureText(bool measureRequested);
    QString StatusText() const;

    // Workspace messages the message target does not handle itself; true
    // when handled. The document window handles none.
    virtual bool OnWorkspaceMessage(const platform::Message& message);
    // Hands the built-in stroke font to the current view's workspace.
    virtual void LoadStrokeFont();
    // The lines of the built-in stroke font ":/geofont/standard".
    static std::vector<std::string> StrokeFontLines();
    // The workspace replaced its operation by one of its tools: the measure
    // panel follows it.
    virtual void OnMeasureStateChanged();
    // Asked before the program ends: false when the user keeps a design
    // whose edits are not saved. The document window has none.
    virtual bool ConfirmQuit() { return true; }
    // The program ends: a run stops and its dialogs close. Nothing here.
    virtual void PrepareQuit() {}
    // Gives the current workspace the snap type the snap box shows.
    void ReapplySnapType();

    // The tool dialogs (DeskShellTools.cpp). The drawing tool and the rotate
    // dialog are made on first use, once, and shown for the current bridge.
    void ShowDrawTool();
    void ShowRotateDialog();
    // Points every tool dialog at the bridge; the window does so whenever
    // another design tab comes to the front.
    void PointToolDialogs(ZrWinMsg* bridge);

    // The form: status widgets, command box, progress page and menu bar.
    std::unique_ptr<Ui_DeskShellClass> ui;
    // Shortcuts to the form's status labels.
    QLabel* label_info = nullptr;
    QLabel* label_sel = nullptr;
    QLabel* label_cood = nullptr;
    // The tool dialogs this window creates: those of the constructor are Qt
    // children of its parent (of the window itself when it has none), the
    // drawing tool and the rotate dialog children of the window. None
    // outlives the window, since they point at its designs' bridges; the
    // parent may delete its own first (guarded pointers tell).
    QPointer<ZrMeasure> measureDlg;
    QPointer<ZrMirrorDialog> mirrorDlg;
    QPointer<ZrRotateDialog> rotateDlg;
    QPointer<ZrZoomDialog> zoomDlg;
    QPointer<ZrSnapTypeDialog> snapTypeDlg;
    QPointer<ZrMoveDialog> moveDlg;
    QPointer<ZrCompareFileDialog> compareFileDlg;
    QPointer<ZrDrawTool> drawTool;
    bool closeAllowed;
    std::unique_ptr<ZrMessageWindow> msgWindow;
    // The two points of the last measure report, in millimetres.
    AcGePoint2d measureFrom;
    AcGePoint2d measureTo;
    bool jobStepEnabled = false;
    bool stepUpdated = false;
    QList<ZrGLWidget*> views;
    CTabWidget* tabWidget = nullptr;
    int docNumber = 0;

    // Menu actions (DeskShellActions.cpp); the audit window connects them.
    QAction* actOpen = nullptr;
    QAction* actNew = nullptr;
    QAction* actClose = nullptr;
    QAction* actExportGerber = nullptr;
    QAction* actExportOdb = nullptr;
    QAction* actExportBomCoord = nullptr;
    QAction* actExportAll = nullptr;
    QAction* actExportPdf = nullptr;
    // The DFM check report of the last finished run and the SMT assembly
    // drawing of the current design.
    QAction* actExportReport = nullptr;
    QAction* actExportAssembly = nullptr;
    QAction* actExit = nullptr;
    QAction* actAdd = nullptr;
    QAction* actUndo = nullptr;
    QAction* actRedo = nullptr;
    QAction* actDelete = nullptr;
    QAction* actMove = nullptr;
    QAction* actRotate = nullptr;
    QAction* actMirror = nullptr;
    QAction* actFillMode = nullptr;
    QAction* actNegative = nullptr;
    QAction* actSimulationImage = nullptr;
    QAction* actDesignImage = nullptr;
    QAction* actZoomArea = nullptr;
    QAction* actSingleSelect = nullptr;
    QAction* actRectSelect = nullptr;
    QAction* actNetSelect = nullptr;
    QAction* actBoardNetSelect = nullptr;
    QAction* actPolylineSelect = nullptr;
    QAction* actMeasure = nullptr;
    QAction* actImpedance = nullptr;
    QAction* actCompareFile = nullptr;
    QAction* actPanel = nullptr;
    QAction* actRout = nullptr;
    QAction* actUtilization = nullptr;
    QAction* actSolderJoints = nullptr;
    QAction* actIpcNets = nullptr;
    QAction* actDesignatorSearch = nullptr;
    QAction* actCharOnPad = nullptr;
    QAction* actCopperArea = nullptr;
    QAction* actBomAnalysis = nullptr;
    QAction* actConfigSetting = nullptr;
    QAction* actObjectSnap = nullptr;
    QAction* actSystemSetting = nullptr;
    QAction* actProxySetting = nullptr;
    QAction* actShortcutSetting = nullptr;
    QAction* actHelpDoc = nullptr;
    QAction* actForum = nullptr;
    QAction* actAbout = nullptr;
    QAction* actContact1 = nullptr;
    QAction* actContact2 = nullptr;
    QAction* actContact3 = nullptr;
    QPointer<QAction> actProcessParams;
    // Toolbar actions: objects of their own, apart from the menu actions.
    QAction* tbOpen = nullptr;
    QAction* tbExportPdf = nullptr;
    QAction* tbZoomArea = nullptr;
    QAction* tbSingleSelect = nullptr;
    QAction* tbRectSelect = nullptr;
    QAction* tbNetSelect = nullptr;
    QAction* tbBoardNetSelect = nullptr;
    QAction* tbPolylineSelect = nullptr;
    QAction* tbMeasure = nullptr;
    QAction* tbPanel = nullptr;
    QAction* tbSolderJoints = nullptr;
    QAction* tbImpedance = nullptr;
    QAction* tbIpc = nullptr;
    QAction* tbBomAnalysis = nullptr;
    QAction* tbUp = nullptr;
    QAction* tbDown = nullptr;
    QAction* tbLeft = nullptr;
    QAction* tbRight = nullptr;
    QAction* tbZoomIn = nullptr;
    QAction* tbZoomOut = nullptr;
    QAction* tbUndo = nullptr;
    QAction* tbRedo = nullptr;
    QAction* tbHome = nullptr;
    // The seven operation buttons of the second toolbar, one checked.
    QActionGroup* operationGroup = nullptr;
    // The unit button's menu: "Inch" and "MM".
    QMenu* unitMenu = nullptr;
    QMenu* menuFile = nullptr;
    QMenu* menuRecent = nullptr;
    QMenu* menuEdit = nullptr;
    QMenu* menuView = nullptr;
    QMenu* menuDisplay = nullptr;
    QMenu* menuOperation = nullptr;
    QMenu* menuTool = nullptr;
    QMenu* menuSetting = nullptr;
    QMenu* menuHelp = nullptr;
    QMenu* menuAdvisory = nullptr;
    QPointer<QMenu> menuProcessParams;
    QToolBar* toolBar1 = nullptr;
    QToolBar* toolBar2 = nullptr;
    QToolBar* toolBar3 = nullptr;
    QToolBar* toolBar4 = nullptr;

Q_SIGNALS:
    void UnitChange(const int& unittype);
    void newUrlTab(int type, QString url);
    void signalOpenUrlToBrower(int type, bool is_new_tab);
    void sendBomAnalysis();

public Q_SLOTS:
    void OnPosInGL(const int& x, const int& y);
    void OnShowInfo(const QString& text);
    void OnShowSelCnt();
    void OnJobReady();
    void OnDelJob();
    void OnFileDownFinish(QString filePath);
    void onSnapCurrentIndexChanged(int type);

protected Q_SLOTS:
    virtual void OnInch();
    virtual void OnMM();
    void OnShowMeasure();
    void OnSetIsShowImg(const bool& isshow);
    virtual void UpdateJobStep();
    void onEditingFinished();
    void onTest();
    void ontest2();
    void onCommandOkBtnClicked();
    // The hidden command "580685": the board nets with the netlist beside
    // the job shown as a layer.
    void RunBoardNetCheck();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildForm();
    // Makes the constructor's tool dialogs and ties the snap dialog to the
    // snap combo box.
    void CreateToolDialogs();
    // Every tool dialog made so far, in the order the window hides them.
    QList<QWidget*> ToolDialogs() const;
    // Deletes the tool dialogs that the window's parent holds: they would
    // outlive the bridges they point at. The window's own go with it, after
    // its workspaces (the drawing tool's texts are in use until then).
    void ReleaseForeignToolDialogs();
    void CreateActions();
    void CreateMenus();
    void CreateToolBars();
    // Ties the view actions to the board views' own slots.
    void ConnectViewActions();
    void ReapplyUnit();
    // Switches the current view's workspace to the unit (0 inch, 1 mm).
    void SetUnit(int unit);
    ZrWorkspace* CurrentWorkspace() const;
};
