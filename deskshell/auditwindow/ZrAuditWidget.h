#pragma once

#include <QHash>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QThread>
#include <QUrl>
#include <cstdint>
#include <functional>
#include <initializer_list>

#include "auditcore/workspace/ZrObserver.h"
#include "boardkit/shapes/BoundBox.h"
#include "deskshell/boardview/ZrBoardDialog.h"
#include "deskshell/audititems/ZrAuditHost.h"
#include "deskshell/settings/QShortcutManagement.h"
#include "deskshell/shell/DeskShell.h"

class AboutCorvaneDlg;
class QFileDialog;
class QMenu;
class QToolButton;
class ZrAbout;
class ZrAnalysisThread;
class ZrAuditOP;
class ZrAuditItem;
class ZrAuditLP;
class ZrAuditPreview;
class ZrAuditSol;
class ZrAuditSolSimple;
class ZrCalPCBSize;
class ZrIPCComparison;
class ZrJob;
class ZrLayer;
class ZrLoadFileProgress;
class ZrMessageBox;
class ZrPCBParam;
class ZrSetting;
class ZrStampHole;
class ZrStep;
class ZrTgzFileAnalysisWidget;
class ZrTutorial;
class ZrCompareFileDialog;
class QDragEnterEvent;
class QDropEvent;
class ZrTypesDevicesDlg;
class ZrAutoSet;
class ZrCalculateCopperArea;
class ZrCheckSilkDlg;
class ZrRoutingAnalyze;
class ZrSmtAnalyze;
class ZrSystemConfigSettingDialog;
class ZrUtilization;
class zrImpedanceCalcu;
class zrSearchPadPos;
class zrShortcutWidget;
class ZrWebJobLoader;
class ZrWorkspace;
class QKeyEvent;
class QMoveEvent;
class QResizeEvent;
class zrBomFileAnalysis;
class zrProxySetting;
class ZrScoringReport;
class QShortcut;
struct ZrPCBParamItem;

// Exports and the update prompt.
class QTimer;
class ZrPDFExport;
struct ZrJobFileInfo;
struct ZrProxyInfo;

// The document window of the DFM application: the design tabs with their
// board views, the result and order panel on the right, the progress dialog
// and the result dialogs, and the analysis thread that runs the audit items
// of the current design. It is also the host the audit items call when they
// run under a window.
//
// A run belongs to the board view that started it: results and flags go to
// that view's record whatever tab is in front when they arrive. One run may
// go on in the whole process at a time, and nothing deletes or rebuilds the
// items, their context or the job while it does: every path that would
// first stops the thread and waits for its end.
class ZrAuditWidget : public DeskShell, public ZrObserver, public ZrAuditHost, public ZrShortcutReceiver {
    Q_OBJECT
public:
    ZrAuditWidget(QWidget* parent, bool detached);
    ~ZrAuditWidget() override;

    // ZrObserver: the global workspace's undo state changed.
    void updateUndoState() override;
    // The workspace's "layers changed" message refreshes the layer panel.
    bool OnWorkspaceMessage(const platform::Message& message) override;

    // Board size (box: min x, max x, max y, min y); the result is the
    // board-size state: 0 not computed, 1 found, 2 not found.
    int GetPCBSize(double& minX, double& maxX, double& maxY, double& minY) const;
    int BoardSizeState() const { return boardSizeState; }

    // ZrAuditHost. Called from the analysis thread, each runs on the user
    // interface thread and blocks the caller until it is done.
    void OnPCBSizeCal(bool isuirel, bool isitem) override;
    bool GetPCBSize(BoundBox& box) override;
    QString GetGerberFilePath() override;
    QString GetBomFilePath() override;
    void CloseIpcComparison() override;
    int SelectIpcPath() override;
    void CompareIpc() override;
    int IpcOpenCount() override;
    int IpcShortCount() override;
    QString IpcCountText() override;
    void SetIpcItemSol(ZrAnalysisItemSol* sol) override;
    bool AnalyzeComponents(const QString& bomPath, AuditComponentCounts& counts) override;

    // Builds the enabled items and a fresh run context for the current view.
    void buildAuditItems();
    // Asks whether the undo history may go before a run; tests answer in
    // its place.
    std::function<bool(const QString&)> askClearUndo;
    // Opens a new design tab before the "+" tab and makes it current.
    void createSubWindow(const QString& title_text);
    // True from the start of a run until the thread ended.
    bool RunInProgress() const;
    // The board view whose run is under way or whose end has not been
    // handled yet; null otherwise.
    ZrGLWidget* RunView() const;
    // Stops a run in progress and waits for its end (100 ms steps of the
    // event loop); nothing without one.
    void StopRunAndWait();
    // The window whose run is in progress in this process, or null.
    static ZrAuditWidget* RunningWindow();
    // The view's job is about to change or has changed under its run: the
    // navigator lets go of the view's records, a run of the view stops, and
    // the items, the context with its records and the "audit started" flag
    // go (ZrAuditWidgetResults.cpp).
    void ReleaseViewRun(ZrGLWidget* view);

    ZrAuditOP* rightPanel = nullptr;
    ZrAuditLP* leftPanel = nullptr;
    ZrAuditPreview* preview = nullptr;
    ZrAnalysisThread* analysisThread = nullptr;
    ZrAuditSol* navigator = nullptr;
    ZrAuditSolSimple* simpleResult = nullptr;
    ZrIPCComparison* ipcComparison = nullptr;
    ZrTypesDevicesDlg* typesDevices = nullptr;
    ZrCalPCBSize* boardSizeDialog = nullptr;
    ZrStampHole* stampHoleDialog = nullptr;
    ZrPCBParam* pcbParamDialog = nullptr;
    ZrLoadFileProgress* loadProgress = nullptr;
    ZrSetting* settingDialog = nullptr;
    ZrAbout* aboutDialog = nullptr;
    AboutCorvaneDlg* aboutEditionDialog = nullptr;
    ZrTutorial* tutorial = nullptr;
    zrProxySetting* proxyDialog = nullptr;
    zrBomFileAnalysis* bomAnalysis = nullptr;
    ZrMessageBox* messageBox = nullptr;
    QFileDialog* demoFileDialog = nullptr;
    QMenu* tutorialMenu = nullptr;
    QToolButton* addButton = nullptr;

    int boardSizeState = 0;
    // min x, max x, max y, min y; empty at start.
    double boardBox[4];
    double thickness = 1.6;
    QString copperWeight = QStringLiteral("1oz");
    QString thicknessText = QStringLiteral("1.6");
    int currentTabIndex = -1;
    bool detached = false;

    // ---- Exports and the update prompt (ZrAuditWidgetExport.cpp,
    // ZrAuditWidgetUpdate.cpp) ----
public Q_SLOTS:
    // Copies of the converted design's folders into a chosen folder, the
    // job as an ODB++ archive, the layer PDF and the assembly drawing.
    void OnExportGerber();
    void OnExportBomAndCoordinate();
    void OnExportAll();
    void OnExportODB();
    void OnExportPDF();
    void OnExportSkilPdf();
    // The update prompt after login, the start-up check, the manual check
    // and the question that starts the updater.
    void OnProcessUpdateMsg();
    void OnStartUpdate();
    void CheckUpdata();
    void OnSendUpdateMsg(int flag);

public:
    // The layer PDF dialog, made on first use, for the current design.
    void OpenPdfExport();

    // Asks for the export folder (parent, caption, start folder); empty
    // when cancelled. Tests put their own in place of the folder dialog.
    using FolderAsker = std::function<QString(QWidget*, const QString&, const QString&)>;
    static QString AskFolderWithDialog(QWidget* parent, const QString& caption, const QString& start);
    FolderAsker askExportFolder = &ZrAuditWidget::AskFolderWithDialog;
    // The file names the layer PDF dialog and the assembly drawing ask for.
    std::function<QString(QWidget*, const QString&, const QString&, const QString&)> askPdfFileName;
    // Ends the application once the updater runs; tests watch it instead.
    std::function<void()> quitApplication = &ZrAuditWidget::QuitApplication;
    static void QuitApplication();

    // "<prefix><name>" joined to `folder`, the job name made one plain
    // folder name: separators and a leading ".." become "_".
    static QString ExportTarget(const QString& folder, const char* prefix, const QString& jobName);
    // Copies the folder's entries into `target` (made when missing),
    // replacing files of the same name when `overwrite` is set. False when
    // the source is missing, the target lies inside the source, or any
    // entry fails; what was copied before stays.
    static bool CopyExportFolder(const QString& source, const QString& target, bool overwrite);
    // True when the dotted numeric version `offered` is above `own`
    // ("2.10" > "2.9", "2.1" == "2.1.0"); a text that is not such a version
    // is never newer.
    static bool IsNewerVersion(const QString& offered, const QString& own);
    // "proxy=host:port" for an enabled proxy with a host, else empty; the
    // account and password are never part of it.
    static QString ProxyParameterText(const ZrProxyInfo& proxy);

    ZrPDFExport* pdfExport = nullptr;
    QTimer* updateTimer = nullptr;
    bool updateTimerStarted = false;
    bool updateStarted = false;

private:
    // The common start of the file exports: login and ready gates, a job
    // with layers, its file record; false when the export stops here.
    bool ExportStart(ZrJobFileInfo& info, QString& jobName);
    // Not logged in: the main window's login dialog, and false.
    bool LoginGate();
    // True, after telling the user, while the current design's own run
    // reads and converts its board.
    bool RefuseDuringRun();
    // The chosen folder of the copy exports and the ODB++ export.
    QString AskExportFolder(const char* caption, const QString& start);
    // Copies the converted folders `parts` (0 Gerber, 1 BOM, 2 coordinates)
    // in order and tells the outcome: `success` with the usage record when
    // every copy succeeded, else the texts of the parts that failed.
    void ExportConverted(const char* caption, std::initializer_list<int> parts, const char* success, int usage);
    // The progress dialog, the load progress dialog or the tutorial is up.
    bool BusyDialogVisible() const;
    // Shows the prompt with the update notes; true when the update goes on.
    bool PromptForUpdate();
    // Starts "Update" of the program folder with `parameters`; false, after
    // telling the user, when it did not start.
    bool StartProgramUpdater(const QString& parameters);
    bool updatePromptOpen = false;
    // ---- end of exports and the update prompt ----

    // ---- Commands, menus, shortcuts and the tool dialogs they open
    // (ZrAuditWidgetCommands.cpp, ZrAuditWidgetTools.cpp,
    // ZrAuditWidgetShortcuts.cpp) ----
public Q_SLOTS:
    // The edit commands. Those that change the board are refused while the
    // current design's own run reads it.
    void onUndoBtnClicked();
    void onRedoBtnClicked();
    void onDeleteBtnClicked();
    void onMoveBtnClicked();
    void onRotateBtnClicked();
    void onMirrorBtnClicked();
    void onAddBtnClicked();
    // The toolbar's and the menu's undo and redo follow the current
    // workspace's undo stack.
    void onUpdateUndoStateSlots();
    // A design is ready, no analysis runs in the progress dialog and the
    // tutorial is hidden.
    bool isEnableShowSettingDlg();
    void onOpenPath(QString path);
    void onOpenUrl(QString path);
    void onOrderBtnClickedInitDlg();
    void openBomAnalysis();
    void openProxySettings();
    // The panel builder's utilisation button (board size w x h).
    void OnSetUtilization(double w, double h);

public:
    void OpenRuleSettings();
    void OpenImpedanceCalculator();
    // ZrShortcutReceiver: the window's actions by source text, its menus by
    // source title and its own operations.
    void TriggerAction(const QString& sourceText) override;
    void PopupMenu(const QString& sourceTitle) override;
    void RunCall(zrshortcut::Call call) override;

    ZrRoutingAnalyze* routDialog = nullptr;
    ZrAutoSet* panelBuilder = nullptr;
    ZrUtilization* utilizationDialog = nullptr;
    ZrSmtAnalyze* smtAnalyze = nullptr;
    zrSearchPadPos* searchPadPos = nullptr;
    ZrCheckSilkDlg* checkSilk = nullptr;
    ZrCalculateCopperArea* copperArea = nullptr;
    zrImpedanceCalcu* impedanceCalculator = nullptr;
    QPointer<ZrSystemConfigSettingDialog> ruleSettings;
    zrShortcutWidget* shortcutEditor = nullptr;
    QShortcutManagement* shortcutManager = nullptr;

private:
    // Not logged in (the login dialog is asked for), or no design ready.
    bool PassLoginAndReady();
    // The tool commands: those two gates, then refused while the design's
    // own run works on its board (RefuseDuringRun).
    bool PassToolGates();
    // The board-size gate of the board-size tools.
    bool PassBoardSizeGate();
    void ConnectActions();
    void ConnectEditActions();
    void ConnectToolActions();
    void ConnectHelpActions();
    void ConnectViewButtons();
    void ConnectShortcuts();
    // Rebuilds "Recently Opened Files" from the recent-file list.
    void RebuildRecentMenu(const QStringList& entries);
    void OpenRecentEntry(int index);
    void OnOpenFileList(const QList<QUrl>& urls);
    // The tool dialogs of the commands: made with the others, pointed at
    // the bridge of the design in front, closed with the others.
    void CreateCommandDialogs(QWidget* dialogParent);
    void FollowCurrentDesign();
    void CloseCommandDialogs();
    // Every dialog that shows part of the board in front (ZrBoardDialog).
    QList<ZrBoardDialog*> BoardDialogs() const;
    // Tells each of them of a change of the board in front, then holds
    // them (disabled) while the design's own run works on it.
    void TellBoardDialogs(ZrBoardChange change);
    void HoldBoardDialogs();
    // The board in front changed: a workspace's change notice (lparam, its
    // key) of the current design reaches the dialogs; while the design's
    // load runs, once it has ended (GiveHeldBoardNotices, in the order they
    // came).
    void OnBoardNotice(const platform::Message& message);
    // Gives the held notices once their design has been loaded; the
    // handlers of a load's end give them as they return.
    void GiveHeldBoardNotices();
    struct GiveHeldNoticesAtEnd {
        ZrAuditWidget* w;
        ~GiveHeldNoticesAtEnd() { w->GiveHeldBoardNotices(); }
    };
    // A notice's change: its wparam, a ZrWorkspace::BoardChange.
    void HandleBoardNotice(ZrGLWidget* view, std::intptr_t change);
    QPointer<ZrGLWidget> heldNoticesView;
    QList<std::intptr_t> heldNotices;
    // The view whose board the dialogs showed last.
    QPointer<ZrGLWidget> boardDialogsView;
    // The tool commands.
    void ShowPanelBuilder();
    void ShowRoutDialog();
    void ShowUtilization();
    void ShowSolderJoints(bool loginGate);
    void ShowIpcComparison();
    void ShowDesignatorSearch();
    void ShowCharacterOnPad();
    void ShowCopperArea();
    void ShowCompareFile();
    void ShowAbout();
    // The window's action whose source text is `sourceText`, or null.
    QAction* ActionOfText(const QString& sourceText) const;
    QMenu* MenuOfTitle(const QString& sourceTitle) const;
    // The left panel's layer commands of the shortcuts.
    void RunLayerPanelCall(zrshortcut::Call call);
    void RunWorkspaceCall(zrshortcut::Call call);
    // The middle-button flags of "shortcut.ini" into the current workspace.
    void ApplyMouseFlags();
    // The view whose input is banned while its run reads the board.
    QPointer<ZrGLWidget> bannedRunView;
    // ---- end of commands, menus, shortcuts and tool dialogs ----

    // ---- The commands of the DFM check report, the assembly drawing,
    // the BOM analysis and the settings pages, and the standard undo keys
    // (ZrAuditWidgetReports.cpp) ----
public Q_SLOTS:
    // The report dialog for the current design's last finished run.
    void OnExportReport();
    // The assembly drawing of the current design once a run has finished
    // on it (OnExportSkilPdf).
    void OnExportAssemblyDrawing();

public:
    // The view's last run reached every one of its items and its records
    // are still those of the board (no run of it is under way).
    bool HasFinishedRun(ZrGLWidget* view) const;
    // The report dialog, made on first use.
    ZrScoringReport* scoringReport = nullptr;
    // Ctrl+Z (undo), Ctrl+Y and Ctrl+Shift+Z (redo), each enabled while no
    // shortcut of the table holds its sequence.
    QShortcut* undoKeys[3] = {nullptr, nullptr, nullptr};

private:
    void ConnectReportCommands();
    // Login, ready, a current design, and no run of it under way; false,
    // after the login dialog or a message, otherwise.
    bool PassDesignCommandGates();
    // False, after telling the user, when no run has finished on the
    // current design.
    bool PassFinishedRunGate();
    // The BOM window and the report dialog work on the design in front; the
    // report dialog goes away when that design has no finished run.
    void FollowWithReportWindows();
    void CreateStandardUndoKeys();
    // Enables each standard key the shortcut table leaves free.
    void FreeStandardUndoKeys();
    // ---- end of the report, BOM and settings commands ----

Q_SIGNALS:
    void UpdatePCBSize(double w, double h);
    void updateUndoStateSignals();
    void openCenterPeople();
    void closeAppSignals();
    void showSystemSettingSignals();
    void returnHome();
    void processSupplyChain(int type);
    void orderOkBtnclicked();
    // Asks the main tab widget to open an order's job (its name and the
    // job's address) in a new tab of the first audit window.
    void orderJobOpen(QString name, QString url);

public Q_SLOTS:
    // Run control.
    void OnShowAuditPreDlg();
    void OnStopAnalysis(bool isstop);
    void OnCloseAuditPreDlg();
    void OnShowAuditSolDlg(QString itemname);
    void OnCloseAllDlg();
    void OnUnitChange(int uint_state);
    void OnPCBParamChange(const ZrPCBParamItem& var);
    void OnShowPCBParamDlg();
    // Board size and the panel tools.
    void OnPCBSizeCal(bool isuirel);
    void OnUpdatePCBSize(double w, double h);
    void OnInitialPCBSize(double w, double h);
    void OnShowCalPCBSizeDlg();
    void OnSetStampHole(int xCnt, double xOffset, int yCnt, double yOffset);
    // The current tab changed (a click on the "+" tab opens a new design).
    void onTabBarClicked(int index);

public:
    bool ConfirmQuit() override;
    void PrepareQuit() override;
    // Whether the view's design has edits since it was loaded or last
    // exported as ODB++.
    static bool HasUnsavedEdits(ZrGLWidget* view);
    // Asks whether to discard the unsaved edits of the view's design; true
    // without such edits or when the user discards them.
    bool ConfirmDiscardEdits(ZrGLWidget* view);

protected:
    void closeEvent(QCloseEvent* event) override;
    void UpdateJobStep() override;

private:
    void CreateDialogs(QWidget* dialogParent);
    void ConnectThread();
    void ConnectPanels();
    void ConnectLeftPanel();
    void ApplyTitle();
    void LoadOrderParameters();
    void HandOrderParameters();
    void AddPlusTab();
    void RemoveCloseButton(int index);
    void ConnectBridge(ZrWinMsg* bridge);
    void ConnectView(ZrGLWidget* view);
    // Splitter with the tab widget and the right panel.
    void LayoutPanels();

    // Run control helpers (ZrAuditWidgetRun.cpp).
    void StartRun(ZrGLWidget* view);
    // Takes the changes of the view's earlier runs back before a run. Where
    // the user's later edits build on them, clears the undo history after
    // asking, and deletes those runs' layers; false when the user keeps the
    // history (and the run does not start).
    bool TakeBackLastRun(ZrGLWidget* view);
    // At the end of the view's run: its changes to the board (the pads it
    // made of strokes, the layers it added) become one step of the undo
    // history.
    void RecordRunStep(ZrGLWidget* view);
    // Deletes those of the layers that the view's job still holds.
    void DropLayers(ZrGLWidget* view, const std::vector<ZrLayer*>& layers);
    // What follows a run on its board, once: the run's step recorded, the
    // workspace's input back, the board dialogs told.
    void EndRunOnBoard();
    void OnRunStopState(bool isstop);
    void OnRunResults(bool isstop);
    // Keeps the run's file score in its view's record.
    void OnRunScore(int itemScore);
    void OnFinishAnalysis();
    void ShowSimpleResult(ZrAuditItem* item, const QString& itemname);
    void ShowKindTwoResult(const QString& itemname);
    void ShowNavigator(ZrAuditItem* item, const QString& itemname);
    // Releases the runs of the views whose undo stack changed since their
    // run started (ZrAuditWidgetResults.cpp).
    void ReleaseChangedRuns();
    // Empties the layer panel and closes the dialogs when the panel shows a
    // job its workspace no longer holds.
    void LetGoOfReplacedJob();
    void ShowRoutToolPath();
    void ShowModalMessage(const char* text);
    // Board size helpers (ZrAuditWidgetSize.cpp).
    void FindBoardSize(ZrStep* step);
    void FindRunBoardSize(ZrStep* step);
    void ToggleOutlineDisplay(ZrStep* step);
    // The file of the host's design: its Gerber folder (or opened path), or
    // with `second` the BOM of a converted design.
    QString RecentFilePath(bool second) const;
    // The bridge of the design whose run calls the host (the tab in front
    // when none runs): the items' window calls act on it.
    ZrWinMsg* HostBridge() const;
    // Points the netlist comparison and the component dialogs at the host's
    // design for one call, then back at the tab in front.
    template <class Call>
    void WithHostDialogs(Call call);
    // The board size of a run whose tab is not in front; the window's own
    // state stays the front tab's.
    int runBoardState = 0;
    BoundBox runBoardBox;
    // Runs `call` on the user interface thread, blocking a calling worker
    // until it returned; a window being destroyed runs nothing.
    template <class Call>
    void OnUiThread(Call call);

    QPointer<ZrGLWidget> runView;
    // The view whose results the navigator shows.
    QPointer<ZrGLWidget> navigatorView;
    // Per view, the undo stack's change count when its run started.
    QHash<ZrGLWidget*, quint64> runUndoChanges;
    bool closing = false;

    // ---- Files, design tabs, workspace messages and the tutorial
    // (ZrAuditWidgetFiles.cpp, ZrAuditWidgetDesigns.cpp,
    // ZrAuditWidgetTutorial.cpp) ----
public:
    // Asks for files to open (caption, start folder, filter); an empty list
    // means cancelled. Tests put their own in place of the file dialog.
    using OpenUrlsAsker = std::function<QList<QUrl>(const QString& caption, const QString& folder,
                                                    const QString& filter)>;
    OpenUrlsAsker askOpenUrls;
    // The archive content list of the last archive opened, while it lives.
    QPointer<ZrTgzFileAnalysisWidget> tgzWidget;
    // The tutorial step shown last.
    int tutorialStep = 0;

    // Whether a path names an archive by its file suffix (any letter case):
    // "tar", "rar", "zip", and "tgz" unless `withTgz` is false.
    static bool IsArchivePath(const QString& path, bool withTgz);
    // Rewrites "basic.json" of the per-user data folder with "ShowDemo" 0;
    // a file that does not open or holds no JSON object is left alone.
    static bool ResetShowDemo(const QString& dataDir);
    // The rich text of a tutorial tip with the visible words in the bold span.
    static QString TutorialTip(const QString& words);
    // The folder of the tutorial's demo design (the program folder's
    // "demo") and the design in it, the bundled sample board.
    QString DemoFolder() const;
    QString DemoPath() const;

public Q_SLOTS:
    void OnOpenFile();
    void OnAppendFile();
    void OnUpdateAppendJobStep();
    void OnCloseOldJob();
    void OnSwitchAccount();
    void UpdateLayerCnt();
    // Closes a design tab; the "+" tab, the only design tab and a tab whose
    // run is in progress stay.
    void closeTab(int index);
    // Checks the toolbar action of the current workspace's operation.
    void OnUpdateOperation();
    void OnShowTutorialDlg();
    void OnCurrentStep(int step);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // Shows a message in a modal box with one Ok button; tests see the text.
    virtual void ShowFileMessage(const QString& text);

private:
    // The file commands' connections and the file dialog (constructor).
    void ConnectFileCommands();
    // The login and login-dialog gates of the file commands: false when
    // nobody is logged in (the login dialog is then asked for) or while the
    // login dialog is up.
    bool PassLoginGate();
    // Unpacks and recognises one archive (an opened ".tgz" is imported as a
    // job) and lists what it holds in the archive content list.
    void OpenArchive(const QString& localPath);
    // Imports an ODB++ archive into the current view's workspace the way a
    // load would, after the view let go of its job.
    void ImportTgzInCurrentView(const QString& extractFolder, const QString& archive);
    // Opens an entry that the archive content list hands back.
    void OpenListedEntry(const QString& path);
    // The window title and the current tab's text after a job changed.
    void UpdateTitles();
    // Clears the current view's drawing context.
    void ClearDrawingContext();
    // Fills the view's record with the job's layer names; returns the
    // number of signal layers.
    int FillLayerNames(ZrGLWidget* view);
    // The document window's file comparison dialog, when it has one.
    ZrCompareFileDialog* CompareDialog() const;
    // Tutorial steps (ZrAuditWidgetTutorial.cpp).
    void ShowTutorialOpenStep();
    void ShowTutorialFileTypesStep();
    void PlaceFileTypesTip();
    void ShowTutorialLoadStep();
    void ShowTutorialRunStep();
    void CloseTutorial();
    // Runs a local event loop until `signal` of `sender` or the window goes.
    template <class Sender, class Signal>
    bool WaitFor(Sender* sender, Signal signal);
    // ---- end of files, design tabs, workspace messages and the tutorial ----

    // ---- Tabs, detached windows, window events and server jobs
    // (ZrAuditWidgetTabs.cpp, ZrAuditWidgetWebJob.cpp) ----
public:
    // The number of the window whose current design made its drawing
    // context current last, in the whole process; -1 before any did.
    static int CurrentContextWindow();
    // True from the start of a server job's load until its end was handled.
    bool WebJobLoading() const;
    // The loader's parameter for the job address `url` that the online
    // service handed over: the address in double quotes. Empty when the
    // address is refused: not an http(s) address of the job server `server`
    // (scheme, host and port), holding a quote, a blank or a user name, or
    // without the "key" and "sign" of the job in its query.
    static QByteArray WebJobParameter(const QString& url, const QString& server);
    // The job server the loader asks ("domainUrl" of its settings file).
    static QString WebJobServer();
    // Puts the job's layers into board order.
    static void SortJobLayers(ZrJob* job);

public Q_SLOTS:
    // Rebuilds the progress dialog from the current design's items, score
    // and stopped flag.
    void switchTabUpdateSolDlg();
    // Moves design tab `index` into a new detached window near `point`.
    void slotTabDrag(int index, QPoint point);
    // Loads the job of the online service behind `cmd` into a new tab
    // named `name` (the order id), on a worker thread.
    void openWebPcbFile(QString name, QString cmd);
    // The start-up call after a login: restarts the usage timer, resets
    // "ShowDemo", keeps the login state in the bridge and checks for an
    // update 200 ms later. It does not show the window; returns the login
    // state.
    bool showMaximized();
    // Restores the window geometry, keeps the login state and offers an
    // update.
    void OnShowMaximized();

protected:
    bool event(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The last tab, when it is the "+" tab.
    bool IsPlusTab(int index) const;
    // A run, a load or a server job of the page is under way: it must stay
    // in this window.
    bool PageBusy(ZrGLWidget* page) const;
    // Makes the workspace's drawing context current and notes this window
    // as the one whose context is.
    void MakeContextCurrent(ZrWorkspace* ws);
    // The tab switch's steps before and after the bridges are handed over.
    void ClearTabOverlays();
    void ShowTabState(ZrGLWidget* view);
    // Refills the result panel from the view's record (its summaries, then
    // its board cells and valuation).
    void ShowRecordedResults(ZrGLWidget* view);
    // The commands follow the design in front (undo state).
    void RefreshCommandsForTab();
    // Hands the page with its bridge and workspace to `target`.
    void MovePageTo(ZrAuditWidget* target, ZrGLWidget* page, const QString& text);
    // Drops every connection from `sender` to this window, its panels and
    // its dialogs.
    void DisconnectFromWindow(QObject* sender);
    // The tutorial overlay's rectangle, and the steps shown again after the
    // window moved (those that only place the frame and the tip).
    QRect TutorialRectangle() const;
    void FollowWithTutorial();
    // Server job helpers (ZrAuditWidgetWebJob.cpp).
    void StartWebJob(ZrGLWidget* view, const QByteArray& parameter, const QString& name);
    void OnWebJobEnded();
    void FinishWebJob(ZrGLWidget* view, const QString& name);
    void FailWebJob(ZrGLWidget* view);
    void WaitForWebJob();

    QPointer<ZrWebJobLoader> webJob;
    QPointer<ZrGLWidget> webJobView;
    QString webJobName;
    // ---- end of tabs, detached windows, window events and server jobs ----
};

// Restores the window's geometry from "basic.json" of the per-user data
// folder: maximised when "isMax" is set or missing, else the stored
// rectangle, or, when that is empty or off the available desktop area, the
// middle half of that area. Nothing happens when the file does not open.
void RestoreGeometry(QWidget* window);
