/*
 * Tests how the shortcut manager loads keys from the user's file or the default resource,
 * normalises them, resolves clashes and writes the result back. Loading goes through the action
 * table in order, so table rows index both the shortcuts and the keyChanged reports, and an
 * earlier row wins a shared key. The mouse flags travel beside the keys in the same file and are
 * announced through mouseKeyUpdate. The last tests follow an activated shortcut to the receiver,
 * which records what it was asked to do.
 */
#include <gtest/gtest.h>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QSignalSpy>
#include <QTest>

#include "auditcore/workspace/ZrWorkspace.h"
#include "deskshell/settings/QShortcutManagement.h"
#include "deskshell/settings/ZrShortcutKeyText.h"
#include "deskshell/settings/ZrShortcutTable.h"
#include "deskshell/settings/tests/shortcut_test_support.h"
#include "deskshell/testsupport/HangDeadline.h"

namespace {

// Finds the table row for a key as spelled in the file; the comparison is case-sensitive. Returns
// -1 when no row matches, and that must not be used as an index.
int RowOf(const char* fileKey) {
    for (int i = 0; i < zrshortcut::ActionCount(); ++i)
        if (QLatin1String(zrshortcut::Row(i).fileKey) == QLatin1String(fileKey)) return i;
    return -1;
}

// Records what the shortcuts ask of the audit window, in order.
class RecordingReceiver : public ZrShortcutReceiver {
public:
    void TriggerAction(const QString& sourceText) override { calls << QStringLiteral("action ") + sourceText; }
    void PopupMenu(const QString& sourceTitle) override { calls << QStringLiteral("menu ") + sourceTitle; }
    void RunCall(zrshortcut::Call call) override { calls << QStringLiteral("call %1").arg(int(call)); }
    QStringList calls;
};

class ShortcutManagerTest : public ShortcutFileTest {
protected:
    // Parent for the managers. As a fixture member it outlives the managers that the test bodies
    // create on the stack.
    QWidget m_window;
};

}  // namespace

TEST_F(ShortcutManagerTest, CommaFormsAreStoredBackNormalised) {
    // Unquoted, Qt reads Ctrl,A as a list; quoted as one text: both are Ctrl+A.
    const struct {
        // Raw file content, so the quoting reaches the settings reader exactly as written here.
        QByteArray file;
        const char* key;
        const char* name;
        const char* stored;
        int keys;
        const char* shown;
    } cases[] = {
        {"[General]\naddto=Ctrl,A\n", "addto", "Addto", "Ctrl+A", 1, "Ctrl+A"},
        {"[General]\naddto=\"Ctrl,A\"\n", "addto", "Addto", "Ctrl+A", 1, "Ctrl+A"},
        {"[General]\nCloseallinfluencelayers=A,G\n", "Closeallinfluencelayers", "Closeallinfluencelayers", "A,G", 2,
         "A,G"},
        {"[General]\nAdditionaldocuments=\"Ctrl,+\"\n", "Additionaldocuments", "Additionaldocuments", "Ctrl++", 1,
         "Ctrl++"},
        {"[General]\nmeasure=Alt,X\n", "measure", "Measure", "Alt+X", 1, "Alt+X"},
    };
    for (const auto& c : cases) {
        // The file has to be in place before LoadShortcuts, which reads it and writes the
        // normalised keys back.
        WriteUserFile(c.file);
        QShortcutManagement manager(&m_window);
        QSignalSpy changed(&manager, &QShortcutManagement::keyChanged);
        manager.LoadShortcuts(QString());
        EXPECT_EQ(Stored(c.key), QString::fromLatin1(c.stored)) << c.key;
        const QKeySequence key = manager.Shortcut(RowOf(c.key))->key();
        EXPECT_EQ(key.count(), c.keys) << c.key;
        EXPECT_EQ(key, zrshortcut::SequenceOf(QString::fromLatin1(c.stored))) << c.key;
        // A load reports once per action in table order, whether or not the action has a key, so
        // the row number also finds its report.
        ASSERT_EQ(changed.count(), zrshortcut::ActionCount());
        EXPECT_EQ(changed.at(RowOf(c.key)).at(0).toString(), QString::fromLatin1(c.name));
        // The report carries the normalised text: a two-key sequence arrives as "A,G", not in the
        // page's form "A+G".
        EXPECT_EQ(changed.at(RowOf(c.key)).at(1).toString(), QString::fromLatin1(c.shown));
        // keyMap is looked up by normalised text, so "Ctrl+A" finds the shortcut that the file
        // wrote as "Ctrl,A".
        EXPECT_EQ(manager.keyMap.value(QString::fromLatin1(c.stored)), manager.Shortcut(RowOf(c.key)));
    }
}

TEST_F(ShortcutManagerTest, WithoutUserFileEveryShortcutIsEmptyAndTheFileIsWritten) {
    QShortcutManagement manager(&m_window);
    QSignalSpy mouse(&manager, &QShortcutManagement::mouseKeyUpdate);
    manager.LoadShortcuts(QString());
    for (int i = 0; i < zrshortcut::ActionCount(); ++i) {
        EXPECT_TRUE(manager.Shortcut(i)->key().isEmpty()) << i;
        EXPECT_TRUE(Has(zrshortcut::Row(i).fileKey)) << zrshortcut::Row(i).fileKey;
        EXPECT_EQ(Stored(zrshortcut::Row(i).fileKey), QString()) << i;
    }
    QSettings file(m_path, QSettings::IniFormat);
    // An exact count: the new file holds the action keys and nothing else, so the mouse flags are
    // not written into it.
    EXPECT_EQ(file.allKeys().size(), zrshortcut::ActionCount());
    ASSERT_EQ(mouse.count(), 1);
    // Flags missing from the file are announced as false.
    EXPECT_EQ(mouse.at(0), (QList<QVariant>{false, false}));
}

TEST_F(ShortcutManagerTest, SetShortcutKeyStoresAppliesAndReports) {
    QShortcutManagement manager(&m_window);
    manager.LoadShortcuts(QString());
    // Attached after the load, so its reports for the whole table do not mix with the three
    // counted below.
    QSignalSpy changed(&manager, &QShortcutManagement::keyChanged);
    // Takes the action's name "Measure", while the file stores it under the key "measure".
    manager.setShortcutKey(QStringLiteral("Measure"), QStringLiteral("Ctrl,M"));
    const int measure = RowOf("measure");
    EXPECT_EQ(manager.Shortcut(measure)->key(), QKeySequence(Qt::CTRL | Qt::Key_M));
    EXPECT_EQ(Stored("measure"), QStringLiteral("Ctrl+M"));

    // An empty key clears the shortcut and stores "".
    manager.setShortcutKey(QStringLiteral("Measure"), QString());
    EXPECT_TRUE(manager.Shortcut(measure)->key().isEmpty());
    EXPECT_TRUE(Has("measure"));
    EXPECT_EQ(Stored("measure"), QString());

    // An unknown name: a null key-map entry and the report, nothing stored.
    const QStringList keysBefore = QSettings(m_path, QSettings::IniFormat).allKeys();
    manager.setShortcutKey(QStringLiteral("NoSuchAction"), QStringLiteral("Q,W"));
    // value() also gives null for a missing entry, so contains() is needed to show that the entry
    // exists.
    EXPECT_TRUE(manager.keyMap.contains(QStringLiteral("Q,W")));
    EXPECT_EQ(manager.keyMap.value(QStringLiteral("Q,W")), nullptr);
    EXPECT_EQ(QSettings(m_path, QSettings::IniFormat).allKeys(), keysBefore);
    for (int i = 0; i < zrshortcut::ActionCount(); ++i) EXPECT_NE(manager.Shortcut(i)->key(), QKeySequence("Q,W"));

    // All three calls report, including the one that clears a key and the one with an unknown
    // name.
    ASSERT_EQ(changed.count(), 3);
    EXPECT_EQ(changed.at(0), (QList<QVariant>{QStringLiteral("Measure"), QStringLiteral("Ctrl+M")}));
    EXPECT_EQ(changed.at(1), (QList<QVariant>{QStringLiteral("Measure"), QString()}));
    EXPECT_EQ(changed.at(2), (QList<QVariant>{QStringLiteral("NoSuchAction"), QStringLiteral("Q,W")}));
}

TEST_F(ShortcutManagerTest, ResetLoadsTheDefaultsWithoutClashesAndKeepsTheUserMouseFlags) {
    // The flags are the reverse of each other, so swapped arguments would show. The zoom keys are
    // set because the defaults lack them, which shows that a reset clears old keys instead of
    // merging.
    WriteUserFile("[General]\nzoomin=Ctrl,I\nzoomout=Ctrl,O\nis_pressmidMouse_home=false\nmouse_mid_mode=true\n");
    QShortcutManagement manager(&m_window);
    manager.LoadShortcuts(QString());
    EXPECT_EQ(manager.Shortcut(RowOf("zoomin"))->key(), QKeySequence(Qt::CTRL | Qt::Key_I));
    // Starts after the first load, so the counts below belong to the reset.
    LogCapture log;
    QSignalSpy mouse(&manager, &QShortcutManagement::mouseKeyUpdate);
    manager.LoadShortcuts(QStringLiteral(":/data/shortcut_default.ini"));

    // The resource has no zoom lines: both end empty, in the file too.
    EXPECT_TRUE(manager.Shortcut(RowOf("zoomin"))->key().isEmpty());
    EXPECT_TRUE(manager.Shortcut(RowOf("zoomout"))->key().isEmpty());
    EXPECT_EQ(Stored("zoomin"), QString());
    // "addto" comes first in table order and keeps Ctrl+A; "Openall" gets none.
    const int addto = RowOf("addto");
    const int openall = RowOf("Openall");
    EXPECT_EQ(manager.Shortcut(addto)->key(), QKeySequence(Qt::CTRL | Qt::Key_A));
    EXPECT_TRUE(manager.Shortcut(openall)->key().isEmpty());
    EXPECT_EQ(Stored("Openall"), QString());
    EXPECT_EQ(log.Count("WARN", "Openall"), 1);
    EXPECT_EQ(log.Count("WARN", "addto"), 1);
    // Every other action holds its default.
    for (int i = 0; i < zrshortcut::ActionCount(); ++i) {
        const char* d = zrshortcut::Row(i).defaultKey;
        // Skips the loser of the Ctrl+A clash, checked above, and rows without a default key,
        // whose null pointer cannot be turned into text.
        if (i == openall || !d) continue;
        EXPECT_EQ(manager.Shortcut(i)->key(),
                  zrshortcut::SequenceOf(zrshortcut::NormaliseKeyText(QString::fromLatin1(d))))
            << zrshortcut::Row(i).fileKey;
    }
    EXPECT_EQ(Stored("Closeallinfluencelayers"), QStringLiteral("A,G"));
    // The flags come from the user's file, not from the resource (true, true).
    ASSERT_EQ(mouse.count(), 1);
    EXPECT_EQ(mouse.at(0), (QList<QVariant>{false, true}));
}

TEST_F(ShortcutManagerTest, ClashInTheUserFileIsResolvedInTableOrder) {
    // Both losers stand before their winners in the file: Negativeview comes first but Graphicmode
    // keeps F, so the table decides and not the file. "A+G" and "A,G" clash as the same sequence.
    WriteUserFile("[General]\nNegativeview=F\nGraphicmode=F\nSwitchgrablayer=A+G\nCloseallinfluencelayers=A,G\n");
    QShortcutManagement manager(&m_window);
    manager.LoadShortcuts(QString());
    EXPECT_EQ(manager.Shortcut(RowOf("Graphicmode"))->key(), QKeySequence(Qt::Key_F));
    EXPECT_TRUE(manager.Shortcut(RowOf("Negativeview"))->key().isEmpty());
    EXPECT_EQ(Stored("Negativeview"), QString());
    EXPECT_EQ(manager.Shortcut(RowOf("Closeallinfluencelayers"))->key(), QKeySequence(QStringLiteral("A,G")));
    EXPECT_TRUE(manager.Shortcut(RowOf("Switchgrablayer"))->key().isEmpty());
    // The lookup normalises its argument, so the page's spelling "A+G" finds the holder of "A,G".
    EXPECT_EQ(manager.FindHolder(QStringLiteral("A+G")), RowOf("Closeallinfluencelayers"));
    // Many actions have no key here, yet empty text has no holder.
    EXPECT_EQ(manager.FindHolder(QString()), -1);
}

TEST_F(ShortcutManagerTest, MouseFlagsReachTheWorkspaceInOrder) {
    WriteUserFile("[General]\nis_pressmidMouse_home=true\nmouse_mid_mode=false\n");
    ZrWorkspace* workspace = ZrWorkspace::Create();
    // Starts with the opposite of both flags in the file, so each getter below has to change.
    workspace->SetMidMouse(false, true);
    QShortcutManagement manager(&m_window);
    // Connected before the load, because LoadShortcuts emits the flags while it runs.
    QObject::connect(&manager, &QShortcutManagement::mouseKeyUpdate,
                     [workspace](bool home, bool mode) { workspace->SetMidMouse(home, mode); });
    manager.LoadShortcuts(QString());
    EXPECT_TRUE(workspace->getMidZoomHome());
    EXPECT_FALSE(workspace->getIsMouseMode());
    // The connected lambda still has this pointer, so the manager must not load again after this
    // line.
    workspace->Release();
}

TEST_F(ShortcutManagerTest, FileRoundTripsEveryActionAndTheFlags) {
    // Lives outside the block so that the keys can be compared after the first manager is gone.
    // The second manager then gets its state from the file.
    QStringList given;
    {
        QShortcutManagement manager(&m_window);
        manager.LoadShortcuts(QString());
        // A distinct key for every action: F1..F12, then Ctrl+ and Shift+ letters.
        for (int i = 0; i < zrshortcut::ActionCount(); ++i) {
            // The keys must differ, because loading empties the later of two equal ones. Row 11
            // gets F12, row 12 "Ctrl,A", row 37 "Ctrl,Z", row 38 "Shift,A", row 63 "Shift,Z" and
            // row 64 "Q,A". The last range has letters for rows up to 89.
            const QString key = i < 12   ? QStringLiteral("F%1").arg(i + 1)
                                : i < 38 ? QStringLiteral("Ctrl,%1").arg(QChar('A' + i - 12))
                                : i < 64 ? QStringLiteral("Shift,%1").arg(QChar('A' + i - 38))
                                         : QStringLiteral("Q,%1").arg(QChar('A' + i - 64));
            given << key;
            manager.setShortcutKey(zrshortcut::TranslatedName(i), key);
        }
        QShortcutManagement::WriteFlag(QStringLiteral("is_pressmidMouse_home"), true);
        QShortcutManagement::WriteFlag(QStringLiteral("mouse_mid_mode"), true);
    }
    QShortcutManagement again(&m_window);
    QSignalSpy mouse(&again, &QShortcutManagement::mouseKeyUpdate);
    again.LoadShortcuts(QString());
    for (int i = 0; i < zrshortcut::ActionCount(); ++i) {
        EXPECT_EQ(again.Shortcut(i)->key(), zrshortcut::SequenceOf(zrshortcut::NormaliseKeyText(given[i]))) << i;
        EXPECT_EQ(Stored(zrshortcut::Row(i).fileKey), zrshortcut::NormaliseKeyText(given[i])) << i;
    }
    ASSERT_EQ(mouse.count(), 1);
    EXPECT_EQ(mouse.at(0), (QList<QVariant>{true, true}));
    EXPECT_TRUE(QShortcutManagement::ReadFlag(QStringLiteral("mouse_mid_mode")));
    // A flag that is not in the file reads as false.
    EXPECT_FALSE(QShortcutManagement::ReadFlag(QStringLiteral("no_such_flag")));
}

TEST_F(ShortcutManagerTest, ShortcutsDriveTheirOperations) {
    QShortcutManagement manager(&m_window);
    RecordingReceiver receiver;
    // No keys are loaded in this test: the shortcuts exist from construction, and the operations
    // hang on them and not on their keys.
    manager.ConnectOperations(&receiver);
    const struct {
        const char* fileKey;
        // The expected calls in order. The texts must match exactly, including the doubled
        // ampersand and the trailing space; an empty list marks an action that drives nothing.
        QStringList calls;
    } cases[] = {
        {"file", {"menu File"}},
        {"open", {"action Open"}},
        {"close", {}},
        {"ExportBOMcoordinates", {"action Export Bom&&Coordinate"}},
        {"signout", {"action Exit"}},
        {"addto", {"action Add"}},
        {"copy", {}},
        {"image", {"action Mirror Item "}},
        {"RenderMode", {"action Toggle fill mode (F)"}},
        {"edit", {}},
        {"Areamagnification", {"action Toggle fill mode (F)", "action Zoomarea"}},
        {"setup", {"menu Setting"}},
        {"help", {"menu Help", "action Help Documentation"}},
        {"OnlineService", {"menu Advisory"}},
        {"processparameters", {"action Process Parameters"}},
        {"OnekeyDFManalysis", {QStringLiteral("call %1").arg(int(zrshortcut::Call::DfmRun))}},
        {"Openall", {QStringLiteral("call %1").arg(int(zrshortcut::Call::LayersAllOn))}},
        {"Measuringnetworktonetwork", {QStringLiteral("call %1").arg(int(zrshortcut::Call::MeasureNetToNet))}},
        {"Switchworklayers", {QStringLiteral("call %1").arg(int(zrshortcut::Call::SwitchWorkLayers))}},
        {"redo", {"action Redo"}},
        {"BOM", {"action BOM Analysis"}},
        {"Proxysettings", {"action Proxy Setting"}},
        {"OutputSMTassemblydrawing", {"action Export SMT Assembly Drawing"}},
        {"revoke", {}},
        {"zoomin", {"action Zoom In"}},
    };
    for (const auto& c : cases) {
        receiver.calls.clear();
        ASSERT_GE(RowOf(c.fileKey), 0) << c.fileKey;
        // Emitting the signal directly leaves out key handling and window focus, so just the
        // connection is tested.
        Q_EMIT manager.Shortcut(RowOf(c.fileKey))->activated();
        EXPECT_EQ(receiver.calls, c.calls) << c.fileKey;
    }
    // Ten actions are loaded and stored but drive nothing.
    int silent = 0;
    for (int i = 0; i < zrshortcut::ActionCount(); ++i) {
        receiver.calls.clear();
        Q_EMIT manager.Shortcut(i)->activated();
        if (receiver.calls.isEmpty()) ++silent;
    }
    // Four of these are the empty rows of the table above: close, copy, edit and revoke. The total
    // also catches an action that gains or loses its operation outside that table.
    EXPECT_EQ(silent, 10);
}

// The help shortcut makes two calls in a row, and the second must wait until the first has
// returned. Here the receiver opens a real menu, so the recorded order shows whether the action
// ran while the menu was still open.
TEST_F(ShortcutManagerTest, HelpRowTriggersTheDocumentationAfterItsMenuHasClosed) {
    QMainWindow window;
    QMenu* help = window.menuBar()->addMenu(QStringLiteral("Help"));
    help->addAction(QStringLiteral("Forum"));
    window.show();
    struct MenuReceiver : RecordingReceiver {
        QMainWindow* window = nullptr;
        QMenu* menu = nullptr;
        void PopupMenu(const QString& title) override {
            calls << QStringLiteral("menu ") + title;
            // Armed before the menu opens, because the popup call returns once the menu has
            // closed; set afterwards, the timer could not close it. It fires inside the menu's own
            // event loop and records 1 if the menu is visible.
            QTimer::singleShot(50, menu, [this] {
                calls << QStringLiteral("open %1").arg(menu->isVisible());
                menu->close();
            });
            PopupMenuUnderBar(window->menuBar(), menu);
            calls << QStringLiteral("closed");
        }
    } receiver;
    // Both pointers must be set before the shortcut is activated, since PopupMenu uses them
    // without a check.
    receiver.window = &window;
    receiver.menu = help;
    QShortcutManagement manager(&window);
    manager.ConnectOperations(&receiver);
    Q_EMIT manager.Shortcut(RowOf("help"))->activated();
    EXPECT_EQ(receiver.calls, (QStringList{"menu Help", "open 1", "closed", "action Help Documentation"}));
}

TEST_F(ShortcutManagerTest, KeyPressesFireTheDefaultsAfterReset) {
    // A window of its own, because it has to be shown and active: Qt delivers shortcut keys to the
    // active window.
    QWidget window;
    window.resize(200, 100);
    QShortcutManagement manager(&window);
    RecordingReceiver receiver;
    manager.ConnectOperations(&receiver);
    manager.LoadShortcuts(QStringLiteral(":/data/shortcut_default.ini"));
    window.show();
    window.activateWindow();
    // Some desktops refuse to activate a window. The key presses would then fire nothing, so the
    // test is skipped instead of failing.
    if (!QTest::qWaitForWindowActive(&window, eventwaits::kHangMs)) GTEST_SKIP() << "the window did not become active";
    // Ctrl+A is no longer shared with "Openall", so "addto" fires.
    QTest::keyClick(&window, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(receiver.calls, QStringList{"action Add"});
    receiver.calls.clear();
    // A two-key sequence: A, then G.
    QTest::keyClick(&window, Qt::Key_A);
    // A alone is just the start of the sequence; the single recorded call shows that the action
    // waited for G.
    QTest::keyClick(&window, Qt::Key_G);
    EXPECT_EQ(receiver.calls, QStringList{QStringLiteral("call %1").arg(int(zrshortcut::Call::AffectAllOff))});
}

// A damaged user's file is read as far as it is sound: a broken section
// header, a line of control bytes or of bytes that are not UTF-8, and a line
// without "=" are left out; the keys around them keep their section and
// their values, the damaged bytes are kept as ".bad" and the damage is
// logged once.
TEST_F(ShortcutManagerTest, ADamagedUserFileKeepsItsSoundKeys) {
    // The middle line needs its length of 13 (4 raw bytes, 8 of text and the line end), because a
    // zero byte inside it would otherwise cut it short. The last line ends in CR LF and must still
    // be read.
    const QByteArray damaged = QByteArray("[General]\nopen=Ctrl+O\n[Gene\nmeasure=Alt,X\n") +
                               QByteArray("\x01\x02\x00\xff garbage\n", 13) + "zoom\xff\xfe=\xc3(\n" +
                               "no equals sign\naddto=\"Ctrl,A\"\r\n";
    WriteUserFile(damaged);
    LogCapture log;
    QShortcutManagement manager(&m_window);
    manager.LoadShortcuts(QString());
    EXPECT_EQ(manager.Shortcut(RowOf("open"))->key(), zrshortcut::SequenceOf(QStringLiteral("Ctrl+O")));
    EXPECT_EQ(manager.Shortcut(RowOf("measure"))->key(), zrshortcut::SequenceOf(QStringLiteral("Alt+X")));
    EXPECT_EQ(manager.Shortcut(RowOf("addto"))->key(), zrshortcut::SequenceOf(QStringLiteral("Ctrl+A")));
    EXPECT_EQ(Stored("measure"), QStringLiteral("Alt+X"));
    QFile bad(m_path + QStringLiteral(".bad"));
    ASSERT_TRUE(bad.open(QIODevice::ReadOnly));
    // The copy holds the bytes from before the load, because the load itself rewrites the user's
    // file with the sound keys.
    EXPECT_EQ(bad.readAll(), damaged);
    // The four are the broken header, the control bytes, the "zoom" line that is not UTF-8 and the
    // line without an equals sign. They share one warning.
    EXPECT_EQ(log.Count("WARN", "shortcut.ini is damaged: 4 damaged lines"), 1);
    // Sound now: a second load changes nothing and says nothing more.
    manager.LoadShortcuts(QString());
    EXPECT_EQ(Stored("open"), QStringLiteral("Ctrl+O"));
    EXPECT_EQ(log.Count("WARN", "is damaged"), 1);
    // Removed here so that the damaged copy does not stay behind for later tests.
    QFile::remove(m_path + QStringLiteral(".bad"));
}
