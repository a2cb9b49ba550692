/*
 * Runs the shortcut page and the shortcut manager together over a real user shortcut file. A test
 * writes INI text, lets the manager load it, and the manager's keyChanged signal fills the tree.
 * Keys travel back from the page through settingShortcutMsg to setShortcutKey, so the tests
 * compare the tree cell, the live QShortcut and the stored value. The file must be written before
 * LoadShortcuts, a row selected before a key is handed in, and a BoxAnswerer alive before a call
 * that may open a message box.
 */
#include <gtest/gtest.h>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include "auditcore/workspace/ZrWorkspace.h"
#include "deskshell/settings/ZrMouseSettingWidget.h"
#include "deskshell/settings/ZrShortcutKeyText.h"
#include "deskshell/settings/ZrShortcutTable.h"
#include "deskshell/settings/tests/shortcut_test_support.h"
#include "deskshell/settings/zrShortcutKeySettingWidget.h"
#include "deskshell/settings/zrShortcutWidget.h"
#include "deskshell/testsupport/EventWaits.h"

namespace {

// The page and the manager connected as the audit window connects them.
class ShortcutPageTest : public ShortcutFileTest {
protected:
    // The base part runs first because it sets m_path and removes an old user file. Both
    // connections are in place before a test calls LoadShortcuts, since keys reported earlier
    // would not reach the tree.
    void SetUp() override {
        ShortcutFileTest::SetUp();
        m_manager = std::make_unique<QShortcutManagement>(&m_window);
        m_page = std::make_unique<zrShortcutWidget>();
        m_page->setShortcutManagement(m_manager.get());
        QObject::connect(m_manager.get(), &QShortcutManagement::keyChanged, m_page.get(),
                         &zrShortcutWidget::onKeyChanged);
        QObject::connect(m_page.get(), &zrShortcutWidget::settingShortcutMsg, m_manager.get(),
                         &QShortcutManagement::setShortcutKey);
    }
    // The page goes first because it was given a plain pointer to the manager. The user file is
    // removed last, when neither object is left.
    void TearDown() override {
        m_page.reset();
        m_manager.reset();
        ShortcutFileTest::TearDown();
    }

    QTreeWidget* Tree() const { return m_page->findChild<QTreeWidget*>(QStringLiteral("treeWidget")); }
    // Compares the whole text of column 0, case included, over groups and their children alike.
    // Returns null when no row matches.
    QTreeWidgetItem* RowNamed(const char* text) const {
        for (QTreeWidgetItemIterator it(Tree()); *it; ++it)
            if ((*it)->text(0) == QLatin1String(text)) return *it;
        return nullptr;
    }
    // The marker text keeps a missing row apart from a row without a key: comparing with QString()
    // passes only when the row exists and its cell is empty.
    QString Cell(const char* text) const {
        QTreeWidgetItem* row = RowNamed(text);
        return row ? row->text(1) : QStringLiteral("<no row>");
    }
    // Goes from the displayed name to the table index and from there to the manager's shortcut.
    // Tests dereference the result directly, so the name must be one the table knows.
    QShortcut* ShortcutOf(const char* displayName) const {
        return m_manager->Shortcut(zrshortcut::IndexOfName(QString::fromLatin1(displayName)));
    }
    // Emits the tree's signal without a mouse event. This does not move the tree's own current
    // item, so what follows depends on the page's handling of itemPressed.
    void Select(const char* text) { Q_EMIT Tree()->itemPressed(RowNamed(text), 0); }
    void Click(const char* button) { m_page->findChild<QPushButton*>(QString::fromLatin1(button))->click(); }

    // Declared before the two pointers so that it outlives the manager built on it.
    QWidget m_window;
    std::unique_ptr<QShortcutManagement> m_manager;
    std::unique_ptr<zrShortcutWidget> m_page;
};

}  // namespace

TEST_F(ShortcutPageTest, TreeHoldsGroupsAndActionsWithoutBom) {
    EXPECT_EQ(m_page->windowTitle(), QStringLiteral("Shortcut setting"));
    EXPECT_EQ(Tree()->columnWidth(0), 300);
    EXPECT_EQ(RowNamed("BOM"), nullptr);
    QStringList top;
    for (int i = 0; i < Tree()->topLevelItemCount(); ++i) top << Tree()->topLevelItem(i)->text(0);
    EXPECT_EQ(top, (QStringList{"File", "Edit", "View", "Operation", "Tool", "Setup", "Help", "OnekeyDFManalysis",
                                "CalculatePCBsize", "Additionaldocuments", "Managementofthelayer", "Other"}));
    EXPECT_EQ(RowNamed("Other")->childCount(), 24);
    // Every row but "Other" names an action of the manager.
    for (QTreeWidgetItemIterator it(Tree()); *it; ++it) {
        // "Other" is only a heading. Each remaining row, groups included, must resolve to an
        // index, because keys are looked up by the displayed name.
        const QString text = (*it)->text(0);
        if (text != QLatin1String("Other")) {
            EXPECT_GE(zrshortcut::IndexOfName(text), 0) << text.toStdString();
        }
    }
}

TEST_F(ShortcutPageTest, LoadShowsKeysInThePageForm) {
    // The file separates keys with commas, which QSettings reads as a list, while the page joins
    // them with plus signs: "Ctrl,A" shows as "Ctrl+A" and "A,G" as "A+G". Entry names may also
    // differ from row names in case, as addto and Addto do.
    WriteUserFile("[General]\naddto=Ctrl,A\nCloseallinfluencelayers=A,G\nGraphicmode=F\n");
    m_manager->LoadShortcuts(QString());
    EXPECT_EQ(Cell("Addto"), QStringLiteral("Ctrl+A"));
    EXPECT_EQ(Cell("Closeallinfluencelayers"), QStringLiteral("A+G"));
    EXPECT_EQ(Cell("Graphicmode"), QStringLiteral("F"));
    // This row has no entry in the file, so its cell must exist and be empty.
    EXPECT_EQ(Cell("Negativeview"), QString());
}

TEST_F(ShortcutPageTest, KeyHeldElsewhereAsksBeforeMovingIt) {
    WriteUserFile("[General]\nGraphicmode=F\n");
    m_manager->LoadShortcuts(QString());
    Select("Negativeview");
    {
        // Each answerer has its own scope. If this one lived on, its timer could press No in the
        // second box before the other pressed Yes.
        BoxAnswerer no(QMessageBox::No);
        m_page->onkeyPressOk(QStringLiteral("F"));
        // The count is already final here because the box is answered inside the onkeyPressOk
        // call.
        EXPECT_EQ(no.Asked(), 1);
        EXPECT_EQ(no.LastText(), QStringLiteral("\r\nRepeat are you sure?"));
    }
    // After No, the old holder keeps F in the tree, in its shortcut and in the file.
    EXPECT_EQ(Cell("Graphicmode"), QStringLiteral("F"));
    EXPECT_EQ(Cell("Negativeview"), QString());
    EXPECT_EQ(ShortcutOf("Graphicmode")->key(), QKeySequence(Qt::Key_F));
    EXPECT_EQ(Stored("Graphicmode"), QStringLiteral("F"));
    {
        BoxAnswerer yes(QMessageBox::Yes);
        m_page->onkeyPressOk(QStringLiteral("F"));
        EXPECT_EQ(yes.Asked(), 1);
    }
    EXPECT_EQ(Cell("Graphicmode"), QString());
    EXPECT_EQ(Cell("Negativeview"), QStringLiteral("F"));
    EXPECT_TRUE(ShortcutOf("Graphicmode")->key().isEmpty());
    EXPECT_EQ(ShortcutOf("Negativeview")->key(), QKeySequence(Qt::Key_F));
    // Null and empty QStrings compare equal, so this holds whether the entry was removed or stored
    // empty.
    EXPECT_EQ(Stored("Graphicmode"), QString());
    EXPECT_EQ(Stored("Negativeview"), QStringLiteral("F"));
    // The map from key text to shortcut must follow the move as well, or F would still lead to
    // Graphicmode.
    EXPECT_EQ(m_manager->keyMap.value(QStringLiteral("F")), ShortcutOf("Negativeview"));
}

// The row that already holds the key is asked about too. After Yes the key must survive, although
// in a move between two rows the old holder is cleared.
TEST_F(ShortcutPageTest, OwnKeyAsksAndYesKeepsIt) {
    WriteUserFile("[General]\nGraphicmode=F\n");
    m_manager->LoadShortcuts(QString());
    Select("Graphicmode");
    BoxAnswerer yes(QMessageBox::Yes);
    m_page->onkeyPressOk(QStringLiteral("F"));
    EXPECT_EQ(yes.Asked(), 1);
    EXPECT_EQ(Cell("Graphicmode"), QStringLiteral("F"));
    EXPECT_EQ(ShortcutOf("Graphicmode")->key(), QKeySequence(Qt::Key_F));
    EXPECT_EQ(Stored("Graphicmode"), QStringLiteral("F"));
}

TEST_F(ShortcutPageTest, TwoKeyClashAsksAndMovesTheSequence) {
    WriteUserFile("[General]\nCloseallinfluencelayers=A,G\n");
    m_manager->LoadShortcuts(QString());
    Select("Switchgrablayer");
    BoxAnswerer yes(QMessageBox::Yes);
    // In the page form a plus can also join two plain keys pressed one after the other. "A+G" has
    // no modifier, so it must become the sequence A then G, stored as "A,G", whereas "Alt+F"
    // remains one chord.
    m_page->onkeyPressOk(QStringLiteral("A+G"));
    EXPECT_EQ(yes.Asked(), 1);
    EXPECT_EQ(Cell("Closeallinfluencelayers"), QString());
    EXPECT_EQ(Cell("Switchgrablayer"), QStringLiteral("A+G"));
    EXPECT_TRUE(ShortcutOf("Closeallinfluencelayers")->key().isEmpty());
    EXPECT_EQ(Stored("Closeallinfluencelayers"), QString());
    EXPECT_EQ(ShortcutOf("Switchgrablayer")->key(), QKeySequence(QStringLiteral("A,G")));
    EXPECT_EQ(Stored("Switchgrablayer"), QStringLiteral("A,G"));
}

TEST_F(ShortcutPageTest, FreeKeyIsGivenWithoutAQuestion) {
    m_manager->LoadShortcuts(QString());
    Select("File");  // a group row: the File menu's pop-up
    // Present although no question is expected: a box that did appear would be answered and
    // counted instead of blocking the test.
    BoxAnswerer yes(QMessageBox::Yes);
    m_page->onkeyPressOk(QStringLiteral("Alt+F"));
    EXPECT_EQ(yes.Asked(), 0);
    EXPECT_EQ(Cell("File"), QStringLiteral("Alt+F"));
    EXPECT_EQ(ShortcutOf("File")->key(), QKeySequence(Qt::ALT | Qt::Key_F));
    // The entry is named file while the row is File. The chord is saved with its plus; a stored
    // list would read back here as "Alt,F".
    EXPECT_EQ(Stored("file"), QStringLiteral("Alt+F"));
}

TEST_F(ShortcutPageTest, EmptyCaptureAndMissingRowChangeNothing) {
    WriteUserFile("[General]\nGraphicmode=F\n");
    m_manager->LoadShortcuts(QString());
    BoxAnswerer yes(QMessageBox::Yes);
    m_page->onkeyPressOk(QStringLiteral("X"));  // no current row yet
    Select("Graphicmode");
    // An empty capture on a selected row must not act as a delete, which has its own action.
    m_page->onkeyPressOk(QString());
    // No question, at once or queued.
    ASSERT_TRUE(eventwaits::ServeQueuedEvents());
    EXPECT_EQ(yes.Asked(), 0);
    EXPECT_EQ(Cell("Graphicmode"), QStringLiteral("F"));
    EXPECT_EQ(ShortcutOf("Graphicmode")->key(), QKeySequence(Qt::Key_F));
    EXPECT_EQ(Stored("Graphicmode"), QStringLiteral("F"));
    EXPECT_TRUE(ShortcutOf("Alignmentline")->key().isEmpty());
}

TEST_F(ShortcutPageTest, DeleteClearsTheRowAndItsStoredValue) {
    WriteUserFile("[General]\nmeasure=Ctrl,M\n");
    m_manager->LoadShortcuts(QString());
    QSignalSpy asked(m_page.get(), &zrShortcutWidget::settingShortcutMsg);
    // Both objects live in one thread, so the slot runs before invokeMethod returns. A misspelt
    // slot name would also give a count of 0 here, but the same call below must then produce one
    // signal.
    QMetaObject::invokeMethod(m_page.get(), "actionThreeSlot");  // nothing selected
    EXPECT_EQ(asked.count(), 0);
    Select("Measure");
    QMetaObject::invokeMethod(m_page.get(), "actionThreeSlot");
    ASSERT_EQ(asked.count(), 1);
    // Deleting is sent as an ordinary key change with an empty key.
    EXPECT_EQ(asked.at(0), (QList<QVariant>{QStringLiteral("Measure"), QString()}));
    EXPECT_EQ(Cell("Measure"), QString());
    EXPECT_TRUE(ShortcutOf("Measure")->key().isEmpty());
    EXPECT_EQ(Stored("measure"), QString());
}

TEST_F(ShortcutPageTest, ResetAsksAndOnlyYesRestoresTheDefaults) {
    // Q differs from the default F, so a reset that did nothing would show.
    WriteUserFile("[General]\nGraphicmode=Q\n");
    m_manager->LoadShortcuts(QString());
    {
        BoxAnswerer no(QMessageBox::No);
        Click("pushButton_recovery");
        EXPECT_EQ(no.LastText(), QStringLiteral("\r\nRestore default?"));
    }
    EXPECT_EQ(Cell("Graphicmode"), QStringLiteral("Q"));
    EXPECT_EQ(Stored("Graphicmode"), QStringLiteral("Q"));
    {
        BoxAnswerer yes(QMessageBox::Yes);
        Click("pushButton_recovery");
        EXPECT_EQ(yes.Asked(), 1);
    }
    EXPECT_EQ(Cell("Graphicmode"), QStringLiteral("F"));
    EXPECT_EQ(Cell("Addto"), QStringLiteral("Ctrl+A"));
    EXPECT_EQ(Cell("Openall"), QString());
    EXPECT_EQ(Cell("Measurementpointtopoint"), QStringLiteral("M+P"));
    // The reset must also reach the user's file, where Q was stored.
    EXPECT_EQ(Stored("Graphicmode"), QStringLiteral("F"));
}

TEST_F(ShortcutPageTest, DoubleClickAndNewKeyFillTheCaptureDialog) {
    WriteUserFile("[General]\nCloseallinfluencelayers=A,G\n");
    m_manager->LoadShortcuts(QString());
    zrShortcutKeySettingWidget* dialog = m_page->KeyDialog();
    Click("pushButton_new");  // no current row: nothing opens
    EXPECT_FALSE(dialog->isVisible());
    // No itemPressed comes before this, so the double click alone has to make the row current.
    Q_EMIT Tree()->itemDoubleClicked(RowNamed("Closeallinfluencelayers"), 0);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(m_page->CurrentRow(), RowNamed("Closeallinfluencelayers"));
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("label"))->text(),
              QStringLiteral("Closeallinfluencelayers New Shortcut setting"));
    EXPECT_EQ(dialog->findChild<QLineEdit*>(QStringLiteral("lineEdit"))->text(), QStringLiteral("A+G"));
    dialog->close();
    Select("Graphicmode");
    Click("pushButton_new");
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("label"))->text(),
              QStringLiteral("Graphicmode New Shortcut setting"));
    // A key pressed in the dialog reaches the row, the shortcut and the file.
    QTest::keyClick(dialog, Qt::Key_N, Qt::ControlModifier);
    // Ctrl+N is held by no entry in the file, so no question is expected and no answerer is
    // needed. The row is checked only after Ok passes the captured key on.
    dialog->findChild<QPushButton*>(QStringLiteral("pushButton_ok"))->click();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(Cell("Graphicmode"), QStringLiteral("Ctrl+N"));
    EXPECT_EQ(Stored("Graphicmode"), QStringLiteral("Ctrl+N"));
}

TEST_F(ShortcutPageTest, MousePageShowsStoredFlagsAndOkStoresThemAndTellsTheWorkspace) {
    WriteUserFile("[General]\nis_pressmidMouse_home=false\nmouse_mid_mode=true\n");
    ZrWorkspace* workspace = ZrWorkspace::Create();
    // Starts with the same flags as the file, so the values read after Ok must come from Ok
    // itself.
    workspace->SetMidMouse(false, true);
    m_page->SetWorkspaceHolder([workspace] { return workspace; });
    ZrMouseSettingWidget* mouse = m_page->MousePage();
    // The check box stands for is_pressmidMouse_home. The first radio button stands for
    // mouse_mid_mode=true and the second for false.
    auto* check = mouse->findChild<QCheckBox*>(QStringLiteral("checkBox_2"));
    auto* mode1 = mouse->findChild<QRadioButton*>(QStringLiteral("radioButton"));
    auto* mode2 = mouse->findChild<QRadioButton*>(QStringLiteral("radioButton_2"));

    Click("pushButton");
    ASSERT_TRUE(mouse->isVisible());
    EXPECT_FALSE(check->isChecked());
    EXPECT_TRUE(mode1->isChecked());
    // Edits closed without Ok: the next opening shows the stored values again.
    check->setChecked(true);
    mode2->setChecked(true);
    mouse->findChild<QPushButton*>(QStringLiteral("pushButton_2"))->click();
    // Reopens through the menu's slot instead of the button; both ways must reload the stored
    // flags.
    QMetaObject::invokeMethod(m_page.get(), "actionTwoSlot");
    EXPECT_FALSE(check->isChecked());
    EXPECT_TRUE(mode1->isChecked());
    EXPECT_EQ(Stored("mouse_mid_mode"), QStringLiteral("true"));

    // The edits are made again because reopening discarded the first ones.
    check->setChecked(true);
    mode2->setChecked(true);
    // This is the mouse page's own Ok. The shortcut page has a different button of the same name,
    // which opens the mouse page.
    mouse->findChild<QPushButton*>(QStringLiteral("pushButton"))->click();
    EXPECT_FALSE(mouse->isVisible());
    EXPECT_EQ(Stored("is_pressmidMouse_home"), QStringLiteral("true"));
    EXPECT_EQ(Stored("mouse_mid_mode"), QStringLiteral("false"));
    EXPECT_TRUE(workspace->getMidZoomHome());
    EXPECT_FALSE(workspace->getIsMouseMode());

    // Without a workspace the flags are still stored.
    m_page->SetWorkspaceHolder([] { return static_cast<ZrWorkspace*>(nullptr); });
    Click("pushButton");
    mode1->setChecked(true);
    mouse->findChild<QPushButton*>(QStringLiteral("pushButton"))->click();
    EXPECT_EQ(Stored("mouse_mid_mode"), QStringLiteral("true"));
    // By now the holder returns null, so the page no longer reaches the workspace through it.
    workspace->Release();
}

TEST_F(ShortcutPageTest, ContextMenuOffersKeyMouseAndDelete) {
    WriteUserFile("[General]\nmeasure=Ctrl,M\n");
    m_manager->LoadShortcuts(QString());
    m_page->show();
    Select("Measure");
    QStringList offered;
    // Scheduled before the event is sent, because the menu is expected to hold control until it
    // closes. If no pop-up is open after 50 ms, the list stays empty and the comparison below
    // fails.
    QTimer::singleShot(50, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        for (QAction* a : menu->actions()) offered << a->text();
        menu->actions().value(2)->trigger();
        // Triggering an action from code does not close the menu, so it is closed here to let
        // sendEvent return.
        menu->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(20, 20), m_page->mapToGlobal(QPoint(20, 20)));
    QApplication::sendEvent(m_page.get(), &event);
    EXPECT_EQ(offered, (QStringList{"add key shortcut", "add mouse shortcut", "delete"}));
    EXPECT_EQ(Cell("Measure"), QString());
    EXPECT_EQ(Stored("measure"), QString());
}
