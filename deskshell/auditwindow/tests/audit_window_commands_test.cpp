// The audit window's commands: the login, ready and board-size gates (the
// login dialog of a real main window), the edit commands with the undo state
// on the toolbar, the edits refused while a run reads the board, the tool
// dialogs of the commands, the recent-file menu and the shortcuts of a
// "shortcut.ini" written by the test.
#include <QAction>
#include <QDesktopServices>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QShortcut>

#include <map>

#include "auditcore/workspace/tests/counting_command.h"
#include "boardkit/model/ZrLayerref.h"
#include "deskshell/auditwindow/CTabWidget.h"
#include "deskshell/auditwindow/tests/audit_window_fixture.h"
#include "deskshell/boardview/ZrMirrorDialog.h"
#include "deskshell/boardview/ZrRotateDialog.h"
#include "deskshell/boardview/ZrDrawTool.h"
#include "deskshell/boardview/ZrRoutingAnalyze.h"
#include "deskshell/boardview/ZrSmtAnalyze.h"
#include "deskshell/boardview/zrSearchPadPos.h"
#include "deskshell/impedance/zrImpedanceCalcu.h"
#include "deskshell/auditwindow/ZrAuditLP.h"
#include "deskshell/boardview/ZrCheckSilkDlg.h"
#include "deskshell/settings/QShortcutManagement.h"
#include "deskshell/shell/AboutCorvaneDlg.h"
#include "deskshell/shell/ZrLogin.h"
#include "deskshell/shell/ZrMainTabWidget.h"
#include "deskshell/shell/ZrMainWindow.h"
#include "deskshell/shell/ZrRecentlyFile.h"
#include "deskshell/shell/tests/url_catcher.h"
#include "deskshell/tools/ZrAutoSet.h"
#include "deskshell/tools/ZrCalculateCopperArea.h"
#include "deskshell/tools/ZrCompareFileDialog.h"
#include "deskshell/tools/ZrIPCComparison.h"
#include "deskshell/tools/ZrUtilization.h"
#include "deskshell/testsupport/EventWaits.h"

namespace {

using auditwin::AuditWindowTest;
using auditwin::BoxAnswerer;


// Closes the next popup menu once it shows and keeps it.
class PopupCloser {
public:
    // The timer fires from whatever event loop is running, so a menu that blocks in its own loop
    // is still found and closed while the emit that opened it has not returned. Create the closer
    // before that emit, otherwise the test hangs in the open menu.
    PopupCloser() {
        m_timer.setInterval(10);
        // The timer is a member, so this connection ends with the object and the captured this
        // cannot outlive it.
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            // With no popup open the cast gets null and yields null, so the tick does nothing.
            // Popups that are not a QMenu are left alone.
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                // The timer keeps running after a hit, so a second menu would be closed and
                // recorded too. Tests compare the whole list and therefore also notice a menu too
                // many.
                shown.append(menu);
                menu->close();
            }
        });
        m_timer.start();
    }
    // Borrowed pointers, in the order the menus appeared. They are compared by identity with the
    // window's own menus.
    QList<QMenu*> shown;

private:
    QTimer m_timer;
};

// Walks the entity list of every layer in the step. The list is circular and its head is no
// entity, so an empty layer adds 0; layers with 3 and 2 entities give 5. The tests use the sum to
// tell whether an edit changed the board.
std::size_t FeatureCount(ZrStep* step) {
    std::size_t n = 0;
    for (ZrLayerref* ref : step->GetAllLayerref())
        for (list_head* p = ref->GetEntityHead()->next; p != ref->GetEntityHead(); p = p->next) ++n;
    return n;
}

// QIcon has no equality operator, so both icons are rendered at 24 by 24 and their pixels
// compared. The pixmaps are taken in the normal mode, so a disabled button does not change the
// result.
bool SameIcon(const QIcon& icon, const char* path) {
    return icon.pixmap(24, 24).toImage() == QIcon(QLatin1String(path)).pixmap(24, 24).toImage();
}

// Adds an optional main window to the audit window fixture. Tests of the login gates call
// MakeInMainWindow(), because the login dialog belongs to the main window; the others use the
// plain widget from Make() and leave main null.
class AuditCommands : public AuditWindowTest {
protected:
    // The main window owns the audit window's tab, so it goes before the base fixture takes down
    // what the window may still use. The factory is static and would otherwise carry over into the
    // next test.
    void TearDown() override {
        main.reset();
        ZrMainTabWidget::SetAuditWindowFactory(nullptr);
        AuditWindowTest::TearDown();
    }

    // The audit window as the first tab of a main window, which shows the
    // login dialog when asked.
    ZrAuditWidget* MakeInMainWindow() {
        // Set before the main window is built, since the audit window is fetched from its tab
        // widget right afterwards.
        ZrMainTabWidget::SetAuditWindowFactory([](QWidget* parent) { return new ZrAuditWidget(parent, false); });
        main = std::make_unique<ZrMainWindow>();
        auto* audit = qobject_cast<ZrAuditWidget*>(main->TabWidget()->AuditWindow());
        // EXPECT rather than ASSERT, because the ASSERT macros return without a value and this
        // function returns a pointer.
        EXPECT_NE(audit, nullptr);
        PointAtProgram(audit);
        main->resize(1280, 820);
        main->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(main.get(), eventwaits::kHangMs));
        // Being exposed is not enough: the workspace gets its active context at some later point
        // of the event loop. The time is an upper bound, and the wait ends as soon as the
        // condition holds.
        EXPECT_TRUE(QTest::qWaitFor([audit] { return audit->winMsg->workspace->GetActiveContext() != nullptr; }, eventwaits::kHangMs));
        return audit;
    }

    // Writes the web pages of the help menu into basic.json.
    static void WriteWebSites(const QString& tutorial, const QString& product) {
        // Reads the file, replaces one key and writes it back, so other settings in it survive. If
        // the file does not exist yet, root stays empty and the file is created with web_sites
        // alone.
        QFile file(DataDir() + QStringLiteral("/basic.json"));
        QJsonObject root;
        if (file.open(QIODevice::ReadOnly)) root = QJsonDocument::fromJson(file.readAll()).object();
        file.close();
        root.insert(QStringLiteral("web_sites"),
                    QJsonObject{{"tutorial", tutorial}, {"product", product}});
        // Truncate matters when the new text is shorter than the old, whose tail would otherwise
        // remain and break the JSON. A failed ASSERT here leaves this helper, not the calling
        // test.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QJsonDocument(root).toJson());
    }

    // The dialogs a command may show, by name.
    static std::map<QString, QWidget*> CommandDialogs(ZrAuditWidget* w) {
        // Built anew on every call, so a dialog created on first use is seen once its member is
        // set. Some entries may be null until then.
        return {{"panel", w->panelBuilder},     {"rout", w->routDialog},        {"utilization", w->utilizationDialog},
                {"smt", w->smtAnalyze},         {"search", w->searchPadPos},    {"silk", w->checkSilk},
                {"copper", w->copperArea},      {"ipc", w->ipcComparison},      {"mirror", w->mirrorDlg},
                {"compare", w->compareFileDlg}, {"draw", w->drawTool},          {"rotate", w->rotateDlg},
                {"impedance", w->impedanceCalculator}};
    }
    // Null dialogs count as not visible. The names come out in the map's sorted order, not in the
    // order the dialogs were opened, which matters when more than one is expected.
    static QStringList VisibleDialogs(ZrAuditWidget* w) {
        QStringList names;
        for (const auto& [name, dialog] : CommandDialogs(w))
            if (dialog && dialog->isVisible()) names << name;
        return names;
    }

    std::unique_ptr<ZrMainWindow> main;
};

// Checks the gate from both sides: the listed commands must bring up the login dialog and leave
// board, undo stack and dialogs untouched, while Redo and Rotate Item must work without a login.
TEST_F(AuditCommands, LoggedOutTheGatedCommandsOnlyAskForTheLogin) {
    ZrAuditWidget* w = MakeInMainWindow();
    OpenBoard(w);
    // With state 1 the board-size gate lets the tools through, so the login is what stops them
    // here.
    w->boardSizeState = 1;
    int undos = 0;
    int redos = 0;
    ZrUndoStack* stack = w->winMsg->workspace->GetUndoStack();
    // Two pushes and one undo take the index from 0 to 2 and back to 1. Undo and Redo then both
    // have something to do, so a command that slipped past the gate would show in the index or the
    // counters.
    stack->push(new CountingCommand(&undos, &redos));
    stack->push(new CountingCommand(&undos, &redos));
    stack->undo();
    ASSERT_TRUE(stack->canUndo() && stack->canRedo());
    const std::size_t features = FeatureCount(Step(w));

    BoxAnswerer boxes;
    ZrNetConnect::GetInstance()->SetLoginState(0);
    const struct {
        const char* name;
        QAction* action;
    } gated[] = {
        {"Undo", w->actUndo},         {"Undo toolbar", w->tbUndo},   {"Delete", w->actDelete},
        {"Move", w->actMove},         {"Mirror", w->actMirror},      {"Add", w->actAdd},
        {"Panel", w->actPanel},       {"Panel toolbar", w->tbPanel}, {"Rout", w->actRout},
        {"Utilization", w->actUtilization}, {"Solder joints", w->actSolderJoints},
        {"IPC", w->actIpcNets},       {"IPC toolbar", w->tbIpc},     {"Designator", w->actDesignatorSearch},
        {"Character", w->actCharOnPad}, {"Copper", w->actCopperArea}, {"Compare", w->actCompareFile},
        {"Impedance", w->actImpedance}, {"Export Gerber", w->actExportGerber}, {"Export ODB", w->actExportOdb},
        {"Export PDF", w->actExportPdf},
    };
    for (const auto& g : gated) {
        // Emitting the signal reaches the slots even if the action is disabled, where trigger()
        // would do nothing. The test is thus about the gate in the slot, not about the enabled
        // state.
        Q_EMIT g.action->triggered(false);
        EXPECT_TRUE(main->getLoginWidgetIsVisible()) << g.name;
        // Closed before the next round, so that each command has to show the dialog itself. The
        // pointer may be null if a command failed to bring it up.
        if (main->LoginDialog()) main->LoginDialog()->close();
        EXPECT_EQ(VisibleDialogs(w), QStringList()) << g.name;
    }
    // Index 1 and one undo are the values left by the setup, so neither the menu's nor the
    // toolbar's Undo reached the stack.
    EXPECT_EQ(stack->index(), 1);
    EXPECT_EQ(undos, 1);
    EXPECT_EQ(FeatureCount(Step(w)), features);
    // These two are created on first use. Null shows that the command stopped before building its
    // dialog, not merely before showing it.
    EXPECT_EQ(w->pdfExport, nullptr);
    EXPECT_EQ(w->impedanceCalculator, nullptr);
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(QLatin1Char('|')).toStdString();

    // Redo and Rotate Item need nobody logged in.
    Q_EMIT w->tbRedo->triggered(false);
    EXPECT_EQ(redos, 1);
    // The index moves from 1 to 2, the top of the stack.
    EXPECT_EQ(stack->index(), 2);
    Q_EMIT w->actRotate->triggered(false);
    EXPECT_EQ(VisibleDialogs(w), QStringList{"rotate"});
    EXPECT_FALSE(main->getLoginWidgetIsVisible());
}

// Goes through the reasons a tool may stop, in order: no layers, no usable board size, a design
// type that cannot be searched. Afterwards it checks which design the dialogs are attached to.
TEST_F(AuditCommands, BoardSizeToolsAndTheDesignatorSearchTellWhyTheyStop) {
    ZrAuditWidget* w = Make();
    Show(w);
    BoxAnswerer boxes;
    // A job without any layer: nothing at all.
    w->createSubWindow(QStringLiteral("empty"));
    PointAtProgram(w);
    ZrStep* empty = ZrStep::Create();
    View(w)->winMsg->workspace->GetCurJob()->AppendStep(empty);
    // The work step is chosen by name, so the step has to be in the job first.
    View(w)->winMsg->workspace->GetCurJob()->SetWorkStep(empty->GetStepName());
    Q_EMIT w->actUtilization->triggered(false);
    Q_EMIT w->actSolderJoints->triggered(false);
    EXPECT_TRUE(boxes.texts.isEmpty());

    OpenBoard(w);
    w->boardSizeState = 2;
    Q_EMIT w->actUtilization->triggered(false);
    Q_EMIT w->tbSolderJoints->triggered(false);
    // One message for the menu action and one for the toolbar button: both paths pass the same
    // gate.
    EXPECT_EQ(boxes.texts, (QStringList{"The profile was not generated !", "The profile was not generated !"}));
    EXPECT_EQ(VisibleDialogs(w), QStringList());
    boxes.texts.clear();

    // A size: the utilisation dialog opens with the design's values.
    w->boardSizeState = 1;
    Q_EMIT w->actUtilization->triggered(false);
    EXPECT_TRUE(w->utilizationDialog->isVisible());
    // The dialog holds the same object as the window, not values of its own, so it has to be given
    // the new one when the tab changes.
    EXPECT_EQ(w->utilizationDialog->winMsg, w->winMsg);
    // (Without the panel table of the program folder the dialog says so.)
    boxes.texts.clear();

    // A plain Gerber set (design type 0) has nothing to search.
    Q_EMIT w->actDesignatorSearch->triggered(false);
    EXPECT_EQ(boxes.texts, QStringList{"Gerber file does not support searching!"});
    EXPECT_FALSE(w->searchPadPos->isVisible());

    // The dialogs follow the tab in front and close with the others.
    w->createSubWindow(QStringLiteral("second"));
    // The element type is spelled out because the dialogs are of different classes and a bare
    // braced list would have no common type to deduce. Creating the tab has changed w->winMsg, so
    // equality means the dialogs were moved along.
    for (ZrAttachMsg* d : std::initializer_list<ZrAttachMsg*>{w->routDialog, w->panelBuilder, w->smtAnalyze,
                                                               w->searchPadPos, w->checkSilk, w->copperArea})
        EXPECT_EQ(d->winMsg, w->winMsg);
    EXPECT_EQ(w->utilizationDialog->winMsg, w->winMsg);
    w->OnCloseAllDlg();
    EXPECT_FALSE(w->utilizationDialog->isVisible());
}

// The slow run keeps the analysis busy for longer than the checks need. The edits are tried during
// it, then again after it was stopped, to show that the refusal is lifted.
TEST_F(AuditCommands, EditsWaitWhileTheDesignsRunReadsTheBoard) {
    ZrAuditWidget* w = StartSlowRun(60000);
    ZrWorkspace* workspace = View(w)->winMsg->workspace;
    EXPECT_TRUE(workspace->GetBanMsg());
    const std::size_t features = FeatureCount(Step(w));
    {
        // The block limits the answerer to the refused edits, and its list holds their messages
        // alone.
        BoxAnswerer boxes;
        for (QAction* edit : {w->actUndo, w->actRedo, w->actDelete, w->actMove, w->actMirror, w->actAdd, w->actRotate})
            Q_EMIT edit->triggered(false);
        const QString refusal = QStringLiteral("A DFM analysis is already running, please wait until it ends !");
        // Seven actions, seven boxes, and all seven with the refusal text: none was silent, asked
        // twice or gave another reason.
        EXPECT_EQ(boxes.texts.size(), 7);
        EXPECT_EQ(boxes.texts.count(refusal), 7);
    }
    EXPECT_TRUE(w->RunInProgress());
    EXPECT_EQ(FeatureCount(Step(w)), features);
    EXPECT_EQ(VisibleDialogs(w), QStringList());
    // Add creates the draw tool when it is allowed to run, as the end of this test shows, so null
    // means it was turned away before that.
    EXPECT_EQ(w->drawTool, nullptr);

    w->StopRunAndWait();
    ASSERT_TRUE(WaitRunEnd(w));
    // The ban on the workspace is polled separately, since it need not be gone at the moment the
    // run is reported as ended.
    EXPECT_TRUE(QTest::qWaitFor([workspace] { return !workspace->GetBanMsg(); }, eventwaits::kHangMs));
    int undos = 0;
    int redos = 0;
    // A fresh command gives Undo something harmless to work on, so the counter tells whether the
    // edit went through.
    workspace->GetUndoStack()->push(new CountingCommand(&undos, &redos));
    Q_EMIT w->actUndo->triggered(false);
    EXPECT_EQ(undos, 1);
    Q_EMIT w->actAdd->triggered(false);
    EXPECT_TRUE(w->drawTool && w->drawTool->isVisible());
}

TEST_F(AuditCommands, DeletingWithNothingSelectedAsksFirst) {
    ZrAuditWidget* w = Make();
    Show(w);
    OpenBoard(w);
    ZrWorkspace* workspace = View(w)->winMsg->workspace;
    // Every layer may be edited; nothing is selected.
    w->leftPanel->onAffectedAll();
    ASSERT_FALSE(workspace->isFindSelectEntity());
    const std::size_t features = FeatureCount(Step(w));
    // On an empty board the later check for fewer features could not succeed, and the cancelled
    // case would prove nothing.
    ASSERT_GT(features, 0u);
    {
        ModalBoxAnswerer cancel(QMessageBox::Cancel);
        Q_EMIT w->actDelete->triggered(false);
        EXPECT_EQ(cancel.texts, QStringList{"Will delete all item !"});
    }
    EXPECT_EQ(FeatureCount(Step(w)), features);
    // Cancelling must not leave an empty step on the undo stack either.
    EXPECT_FALSE(workspace->GetUndoStack()->canUndo());
    {
        BoxAnswerer ok;
        Q_EMIT w->actDelete->triggered(false);
        EXPECT_EQ(ok.texts, QStringList{"Will delete all item !"});
    }
    // Fewer, not zero: the test asks that something was deleted and leaves open whether some
    // features stay.
    EXPECT_LT(FeatureCount(Step(w)), features);
    // Undone, the board is whole again.
    Q_EMIT w->tbUndo->triggered(false);
    EXPECT_EQ(FeatureCount(Step(w)), features);
}

TEST_F(AuditCommands, TheUndoButtonsShowTheCurrentStack) {
    ZrAuditWidget* w = Make();
    Show(w);
    int undos = 0;
    int redos = 0;
    ZrUndoStack* stack = w->winMsg->workspace->GetUndoStack();
    EXPECT_FALSE(w->tbUndo->isEnabled());
    stack->push(new CountingCommand(&undos, &redos));
    // The command is pushed straight onto the stack, past the window's own commands, so the
    // buttons must be following the stack itself.
    EXPECT_TRUE(w->tbUndo->isEnabled());
    EXPECT_TRUE(w->actUndo->isEnabled());
    EXPECT_TRUE(SameIcon(w->tbUndo->icon(), ":/icon/img/title_bar_img/undo_btn.png"));
    EXPECT_FALSE(w->tbRedo->isEnabled());

    // After the last undo.
    w->onUndoBtnClicked();
    EXPECT_EQ(undos, 1);
    EXPECT_FALSE(w->tbUndo->isEnabled());
    EXPECT_FALSE(w->actUndo->isEnabled());
    // The icon names read the other way round: undo_enable.png is shown while the button is
    // disabled and undo_btn.png while it is enabled. The redo pair works alike.
    EXPECT_TRUE(SameIcon(w->tbUndo->icon(), ":/icon/img/title_bar_img/undo_enable.png"));
    EXPECT_TRUE(w->tbRedo->isEnabled());
    EXPECT_TRUE(w->actRedo->isEnabled());
    EXPECT_TRUE(SameIcon(w->tbRedo->icon(), ":/icon/img/title_bar_img/redo_btn.png"));

    // A new design tab has an empty stack of its own; back on the first,
    // its redo returns.
    w->createSubWindow(QStringLiteral("second"));
    EXPECT_FALSE(w->tbRedo->isEnabled());
    EXPECT_TRUE(SameIcon(w->tbRedo->icon(), ":/icon/img/title_bar_img/redo_enable.png"));
    w->tabWidget->setCurrentIndex(0);
    // Changing the index from code does not emit the tab bar's click signal, so the slot is called
    // by hand to complete what a user's click would do.
    w->onTabBarClicked(0);
    EXPECT_TRUE(w->tbRedo->isEnabled());
}

TEST_F(AuditCommands, TheRecentFileMenuFollowsTheList) {
    ZrAuditWidget* w = Make();
    // The signal is emitted in place of the list's owner, so the paths need not exist and the
    // stored list is not involved.
    Q_EMIT ZrRecentlyFile::GetInstance()->UpdateFileList({QStringLiteral("/a/one"), QStringLiteral("/b/two")});
    QStringList texts;
    for (QAction* a : w->menuRecent->actions()) texts << a->text();
    EXPECT_EQ(texts, (QStringList{"/a/one", "/b/two"}));
    // An empty list has to clear the menu, which shows that an update replaces the entries instead
    // of adding to them.
    Q_EMIT ZrRecentlyFile::GetInstance()->UpdateFileList({});
    EXPECT_TRUE(w->menuRecent->actions().isEmpty());
}

TEST_F(AuditCommands, SmallSlotsAndTheirUsageRecords) {
    std::vector<int> usage;
    // The hook holds a reference to the local vector and is therefore removed again further down,
    // before the vector goes out of scope.
    Net()->SetRecordHook([&usage](const ZrOperationInfo& r) { usage.push_back(r.operationId); });
    ZrAuditWidget* w = Make();
    Show(w);
    OpenBoard(w);
    // Drops whatever showing the window and opening the board recorded, so the list below starts
    // with the About action.
    usage.clear();
    Q_EMIT w->actAbout->triggered(false);
    EXPECT_TRUE(w->aboutEditionDialog->isVisible());
    Q_EMIT w->menuAdvisory->aboutToShow();
    EXPECT_EQ(usage, (std::vector<int>{32, 27}));
    Net()->SetRecordHook(nullptr);

    // Without a panel layer the order goes on at once.
    QObject::disconnect(w, &ZrAuditWidget::orderOkBtnclicked, nullptr, nullptr);
    // The spy comes after the disconnect, which removes every receiver of the signal and would
    // take the spy with it. With the receivers gone, the order signal is counted without being
    // acted upon.
    QSignalSpy ordered(w, &ZrAuditWidget::orderOkBtnclicked);
    Q_EMIT w->rightPanel->orderBtnClickedOpenTips();
    EXPECT_EQ(ordered.count(), 1);

    // The comparison dialog's open button appends files to the design.
    int asked = 0;
    // Stands in for the file dialog, which would block the test. The empty list is what a
    // cancelled dialog gives, so nothing is appended and the call itself is what counts.
    w->askOpenUrls = [&asked](const QString&, const QString&, const QString&) {
        ++asked;
        return QList<QUrl>();
    };
    Q_EMIT w->compareFileDlg->openUrl(QStringLiteral("ignored"));
    EXPECT_EQ(asked, 1);
}

// The effect of each shortcut in the audit window, by its key in the file.
struct ShortcutCase {
    const char* name;
    QStringList actions;  // actions whose `triggered` fires, once each
    const char* menu;     // the menu popped up, or null
};

TEST_F(AuditCommands, EveryShortcutOfTheFileFiresItsActionOnce) {
    // A fixture "shortcut.ini": every action gets a sequence of its own.
    {
        // The settings object lives in its own block because its destructor writes the file, which
        // must be on disk before the window is made.
        QSettings ini(QShortcutManagement::UserFilePath(), QSettings::IniFormat);
        ini.clear();
        const QString keys = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
        const char* mods[] = {"Ctrl+Alt+", "Alt+Shift+", "Ctrl+Shift+"};
        // 36 keys with 3 modifiers give 108 different sequences, which is the most rows this
        // scheme can take. Row 40 gets 40 / 36 = 1 and 40 % 36 = 4, so "Alt+Shift+E". Unique
        // sequences reveal a shortcut that was given another row's value.
        for (int i = 0; i < zrshortcut::ActionCount(); ++i)
            ini.setValue(QLatin1String(zrshortcut::Row(i).fileKey),
                         QLatin1String(mods[i / keys.size()]) + keys.at(i % keys.size()));
        ini.setValue(QStringLiteral("is_pressmidMouse_home"), true);
        ini.setValue(QStringLiteral("mouse_mid_mode"), true);
    }
    ZrAuditWidget* w = Make();
    Show(w);
    // The actions report, and do nothing else.
    std::map<QString, QAction*> byName = {
        {"Open", w->actOpen}, {"New", w->actNew}, {"Export Gerber", w->actExportGerber},
        {"Export ODB++", w->actExportOdb}, {"Export Bom&&Coordinate", w->actExportBomCoord},
        {"Export Gerber&&Bom&&Coordinate", w->actExportAll}, {"Export PDF", w->actExportPdf}, {"Exit", w->actExit},
        {"Add", w->actAdd}, {"Delete Item", w->actDelete}, {"Move Item", w->actMove}, {"Rotate Item", w->actRotate},
        {"Mirror Item", w->actMirror}, {"Toggle fill mode (F)", w->actFillMode},
        {"Negative view (N)", w->actNegative}, {"Zoomarea", w->actZoomArea}, {"Singleselect", w->actSingleSelect},
        {"Rectselect", w->actRectSelect}, {"Netselect", w->actNetSelect}, {"Boardnetselect", w->actBoardNetSelect},
        {"Polylineselect", w->actPolylineSelect}, {"Measure", w->actMeasure},
        {"Impecdance Calculation", w->actImpedance}, {"Compare File", w->actCompareFile}, {"Panel", w->actPanel},
        {"Rout", w->actRout}, {"Utilization", w->actUtilization}, {"Number of sold joints", w->actSolderJoints},
        {"IPC Nets Comparison", w->actIpcNets}, {"Designator Search", w->actDesignatorSearch},
        {"Character on Pad", w->actCharOnPad}, {"Copper Area", w->actCopperArea},
        {"Config Setting", w->actConfigSetting}, {"Object Snap", w->actObjectSnap},
        {"System Setting", w->actSystemSetting}, {"Shortcut Setting", w->actShortcutSetting},
        {"Help Documentation", w->actHelpDoc}, {"Forum", w->actForum}, {"About", w->actAbout},
        {"Process Parameters", w->actProcessParams.data()}, {"View Left", w->tbLeft}, {"View Right", w->tbRight},
        {"View Up", w->tbUp}, {"View Down", w->tbDown}, {"Zoom Home", w->tbHome}, {"Zoom Out", w->tbZoomOut},
        {"Zoom In", w->tbZoomIn}, {"Redo", w->tbRedo}, {"BOM Analysis", w->actBomAnalysis},
        {"Proxy Setting", w->actProxySetting}, {"Export SMT Assembly Drawing", w->actExportAssembly},
    };
    std::map<QString, std::unique_ptr<QSignalSpy>> spies;
    for (const auto& [name, action] : byName) {
        ASSERT_NE(action, nullptr) << name.toStdString();
        // Disconnected first and spied on second, since the disconnect would remove the spy as
        // well. From here on a shortcut can fire Exit or an export without its effect.
        QObject::disconnect(action, &QAction::triggered, nullptr, nullptr);
        spies[name] = std::make_unique<QSignalSpy>(action, &QAction::triggered);
    }
    const std::map<QString, QMenu*> menus = {{"File", w->menuFile},         {"View", w->menuView},
                                             {"Operation", w->menuOperation}, {"Tool", w->menuTool},
                                             {"Setting", w->menuSetting},   {"Help", w->menuHelp},
                                             {"Advisory", w->menuAdvisory}};
    // A shortcut and an action need not pair one to one: Graphicmode and RenderMode both fire the
    // fill mode, Areamagnification fires the fill mode and Zoomarea, and help fires an action and
    // pops up a menu. Keys with an empty list and no menu must do nothing.
    const ShortcutCase cases[] = {
        {"file", {}, "File"}, {"view", {}, "View"}, {"operation", {}, "Operation"}, {"tool", {}, "Tool"},
        {"setup", {}, "Setting"}, {"OnlineService", {}, "Advisory"}, {"help", {"Help Documentation"}, "Help"},
        {"open", {"Open"}, nullptr}, {"new", {"New"}, nullptr}, {"ExportGerber", {"Export Gerber"}, nullptr},
        {"Exportodb_Zfiles", {"Export ODB++"}, nullptr}, {"ExportBOMcoordinates", {"Export Bom&&Coordinate"}, nullptr},
        {"ExportGerberBOMcoordinates", {"Export Gerber&&Bom&&Coordinate"}, nullptr},
        {"Exportpdf", {"Export PDF"}, nullptr}, {"signout", {"Exit"}, nullptr}, {"addto", {"Add"}, nullptr},
        {"delete", {"Delete Item"}, nullptr}, {"move", {"Move Item"}, nullptr}, {"rotate", {"Rotate Item"}, nullptr},
        {"image", {"Mirror Item"}, nullptr}, {"Graphicmode", {"Toggle fill mode (F)"}, nullptr},
        {"RenderMode", {"Toggle fill mode (F)"}, nullptr}, {"Negativeview", {"Negative view (N)"}, nullptr},
        {"Areamagnification", {"Toggle fill mode (F)", "Zoomarea"}, nullptr}, {"Click", {"Singleselect"}, nullptr},
        {"Boxselection", {"Rectselect"}, nullptr}, {"Samelayernetwork", {"Netselect"}, nullptr},
        {"Electricalnetwork", {"Boardnetselect"}, nullptr}, {"Polyline", {"Polylineselect"}, nullptr},
        {"measure", {"Measure"}, nullptr}, {"Impedancecalculation", {"Impecdance Calculation"}, nullptr},
        {"Documentcomparison", {"Compare File"}, nullptr}, {"Serialplate", {"Panel"}, nullptr},
        {"Gongprocesscalculation", {"Rout"}, nullptr}, {"Calculateutilization", {"Utilization"}, nullptr},
        {"Solderjointstatistics", {"Number of sold joints"}, nullptr},
        {"Componentsearch", {"IPC Nets Comparison"}, nullptr},
        {"Openshortcircuitanalysis", {"Designator Search"}, nullptr}, {"Padoncharacter", {"Character on Pad"}, nullptr},
        {"Calculationofcopperarea", {"Copper Area"}, nullptr}, {"Parametersetting", {"Config Setting"}, nullptr},
        {"Objectcapture", {"Object Snap"}, nullptr}, {"Systemsettings", {"System Setting"}, nullptr},
        {"Shortcutkeysettings", {"Shortcut Setting"}, nullptr}, {"Usingthetutorial", {"Help Documentation"}, nullptr},
        {"forum", {"Forum"}, nullptr}, {"Aboutus", {"About"}, nullptr},
        {"processparameters", {"Process Parameters"}, nullptr}, {"Viewleft", {"View Left"}, nullptr},
        {"Viewright", {"View Right"}, nullptr}, {"Viewup", {"View Up"}, nullptr}, {"Viewdown", {"View Down"}, nullptr},
        {"Center", {"Zoom Home"}, nullptr}, {"zoomout", {"Zoom Out"}, nullptr}, {"zoomin", {"Zoom In"}, nullptr},
        {"redo", {"Redo"}, nullptr}, {"BOM", {"BOM Analysis"}, nullptr}, {"Proxysettings", {"Proxy Setting"}, nullptr},
        {"OutputSMTassemblydrawing", {"Export SMT Assembly Drawing"}, nullptr},
        // No effect in the audit window.
        {"close", {}, nullptr}, {"edit", {}, nullptr},
        {"Recentbrowsingofdocuments", {}, nullptr}, {"copy", {}, nullptr}, {"paste", {}, nullptr},
        {"revoke", {}, nullptr},
        {"Displaysettings", {}, nullptr}, {"Dcodelist", {}, nullptr}, {"Drillingformat", {}, nullptr},
        {"Outputlayer", {}, nullptr},
    };
    const QString keys = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    // Must stay the same as the keys and modifiers written to the file above, because the expected
    // sequence is worked out again from the row.
    const char* mods[] = {"Ctrl+Alt+", "Alt+Shift+", "Ctrl+Shift+"};
    for (const ShortcutCase& c : cases) {
        int row = -1;
        for (int i = 0; i < zrshortcut::ActionCount(); ++i)
            if (QLatin1String(zrshortcut::Row(i).fileKey) == QLatin1String(c.name)) row = i;
        // Stops the test when the key is not in the table, as -1 is no row to ask the manager for.
        ASSERT_GE(row, 0) << c.name;
        QShortcut* shortcut = w->shortcutManager->Shortcut(row);
        // The file's sequence reached the shortcut.
        EXPECT_EQ(shortcut->key(),
                  QKeySequence(QLatin1String(mods[row / keys.size()]) + keys.at(row % keys.size())))
            << c.name;
        // The spies live through all cases, so the counts of the previous one are dropped first.
        for (auto& [name, spy] : spies) spy->clear();
        PopupCloser closer;
        // Emitted directly, so the result does not depend on keyboard focus or on how the platform
        // delivers key events. The sequence was checked separately just above.
        Q_EMIT shortcut->activated();
        QList<QMenu*> expectedMenus;
        if (c.menu) expectedMenus << menus.at(QLatin1String(c.menu));
        EXPECT_EQ(closer.shown, expectedMenus) << c.name;
        // Every spy is compared, not just the expected ones: the count must be 1 for a listed
        // action and 0 for the rest, so an extra action fails the case too.
        for (const auto& [name, spy] : spies)
            EXPECT_EQ(spy->count(), c.actions.count(name)) << c.name << " -> " << name.toStdString();
    }

    // The workspace's measure operation with the shortcut's measure type.
    const struct {
        const char* name;
        MeasureType type;
    } measures[] = {{"Measurementpointtopoint", MEASURE_TYPE_0},
                    {"Measuresolidtosolid", MEASURE_CONTOURS},
                    {"Measuringnetworktonetwork", MEASURE_NETS}};
    for (const auto& m : measures) {
        for (int i = 0; i < zrshortcut::ActionCount(); ++i)
            if (QLatin1String(zrshortcut::Row(i).fileKey) == QLatin1String(m.name))
                Q_EMIT w->shortcutManager->Shortcut(i)->activated();
        // The three types differ, so a type left over from the round before cannot pass for the
        // next one.
        EXPECT_EQ(w->winMsg->workspace->GetMeasureType(), m.type) << m.name;
    }

    // Every design tab's workspace takes the file's middle-button settings.
    w->createSubWindow(QStringLiteral("second"));
    EXPECT_TRUE(View(w)->winMsg->workspace->getMidZoomHome());
    EXPECT_TRUE(View(w)->winMsg->workspace->getIsMouseMode());
}

// Follows two links from the settings to the URL that is opened: the help shortcut, which also
// pops up its menu, and the Forum action.
TEST_F(AuditCommands, HelpShortcutPopsUpTheHelpMenuAndOpensTheTutorial) {
    WriteWebSites(QStringLiteral("https://tutorial.example.test/videos"),
                  QStringLiteral("https://product.example.test/"));
    ZrAuditWidget* w = Make();
    Show(w);
    UrlCatcher catcher;
    // Qt calls the catcher's "Open" slot by name for https addresses, so they are recorded and no
    // browser starts.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "Open");
    int row = -1;
    for (int i = 0; i < zrshortcut::ActionCount(); ++i)
        if (QLatin1String(zrshortcut::Row(i).fileKey) == QLatin1String("help")) row = i;
    ASSERT_GE(row, 0);
    {
        PopupCloser closer;
        Q_EMIT w->shortcutManager->Shortcut(row)->activated();
        EXPECT_EQ(closer.shown, QList<QMenu*>{w->menuHelp});
    }
    Q_EMIT w->actForum->triggered(false);
    // Removed while the catcher still exists, since the registration keeps a pointer to this local
    // object.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    // The order tells the sources apart: the shortcut opens the tutorial page first, then Forum
    // opens the page stored under "product".
    EXPECT_EQ(catcher.urls, (QList<QUrl>{QUrl(QStringLiteral("https://tutorial.example.test/videos")),
                                          QUrl(QStringLiteral("https://product.example.test/"))}));
}

}  // namespace
