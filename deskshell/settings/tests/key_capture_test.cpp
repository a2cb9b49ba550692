/*
 * Drives the shortcut capture dialog with synthetic key events and checks the text it shows, the
 * keys it counts as held and the signal it sends. A press adds to the keys still held, so the
 * result depends on the order of presses and releases. The tests cover single captures, the two
 * ways of ending the dialog, and releases that the dialog never receives.
 */
#include <gtest/gtest.h>
#include <QApplication>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <functional>

#include "deskshell/settings/zrShortcutKeySettingWidget.h"

namespace {

QString Shown(zrShortcutKeySettingWidget& d) {
    return d.findChild<QLineEdit*>(QStringLiteral("lineEdit"))->text();
}

// Sends only the press, so the key counts as held until a matching Release or an event that clears
// the held keys.
void Press(zrShortcutKeySettingWidget& d, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::keyPress(&d, key, mods);
}

void Release(zrShortcutKeySettingWidget& d, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::keyRelease(&d, key, mods);
}

}  // namespace

// Each case starts from the text "old", which shows whether the keys replaced it. A modifier alone
// or an unknown key leaves it, and of three held keys the third is ignored: A, G, H gives "A+G".
// Once G is released its place is free, so a following H gives "A+H".
TEST(KeyCaptureDialog, CapturesFromKeyEvents) {
    const struct {
        const char* what;
        std::function<void(zrShortcutKeySettingWidget&)> keys;
        const char* shown;
    } cases[] = {
        {"modifier alone", [](auto& d) { Press(d, Qt::Key_Control, Qt::ControlModifier); }, "old"},
        {"Ctrl then B",
         [](auto& d) {
             Press(d, Qt::Key_Control, Qt::ControlModifier);
             Press(d, Qt::Key_B, Qt::ControlModifier);
         },
         "Ctrl+B"},
        {"Ctrl Shift B", [](auto& d) { Press(d, Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier); }, "Ctrl+Shift+B"},
        {"Alt X", [](auto& d) { Press(d, Qt::Key_X, Qt::AltModifier); }, "Alt+X"},
        {"release all, then F",
         [](auto& d) {
             Press(d, Qt::Key_B, Qt::ControlModifier);
             Release(d, Qt::Key_B, Qt::ControlModifier);
             // With B and Ctrl both released, F starts a new capture; a key still held would show
             // up in front of it.
             Release(d, Qt::Key_Control);
             Press(d, Qt::Key_F);
         },
         "F"},
        {"A held, then G",
         [](auto& d) {
             Press(d, Qt::Key_A);
             Press(d, Qt::Key_G);
         },
         "A+G"},
        {"A, G, H held",
         [](auto& d) {
             Press(d, Qt::Key_A);
             Press(d, Qt::Key_G);
             Press(d, Qt::Key_H);
         },
         "A+G"},
        {"G released, then H",
         [](auto& d) {
             Press(d, Qt::Key_A);
             Press(d, Qt::Key_G);
             Release(d, Qt::Key_G);
             Press(d, Qt::Key_H);
         },
         "A+H"},
        {"auto-repeat release keeps the key held",
         [](auto& d) {
             Press(d, Qt::Key_A);
             // Built by hand to set the auto-repeat flag, its last argument. Some platforms send
             // such releases while a key stays down; taking one as real would drop A and show just
             // "G".
             QKeyEvent repeat(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"), true);
             QApplication::sendEvent(&d, &repeat);
             Press(d, Qt::Key_G);
         },
         "A+G"},
        {"Delete", [](auto& d) { Press(d, Qt::Key_Delete); }, "Del"},
        {"Escape", [](auto& d) { Press(d, Qt::Key_Escape); }, "Esc"},
        {"Tab", [](auto& d) { Press(d, Qt::Key_Tab); }, "Tab"},
        {"Return", [](auto& d) { Press(d, Qt::Key_Return); }, "Return"},
        {"unknown key",
         [](auto& d) {
             QKeyEvent unknown(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier);
             QApplication::sendEvent(&d, &unknown);
         },
         "old"},
    };
    for (const auto& c : cases) {
        // A new dialog per case, so held keys cannot carry over from one to the next.
        zrShortcutKeySettingWidget dialog;
        dialog.SetKeyInfo(QStringLiteral("Measure"), QStringLiteral("old"));
        dialog.show();
        QSignalSpy ok(&dialog, &zrShortcutKeySettingWidget::keyPressOk);
        c.keys(dialog);
        EXPECT_EQ(Shown(dialog), QString::fromLatin1(c.shown)) << c.what;
        // Matters most for Escape and Return, which in an ordinary dialog would close it or press
        // its default button; here they are captured like other keys.
        EXPECT_TRUE(dialog.isVisible()) << c.what;
        EXPECT_EQ(ok.count(), 0) << c.what;
    }
}

TEST(KeyCaptureDialog, OkSendsTheShownTextAndCloseSendsNothing) {
    zrShortcutKeySettingWidget dialog;
    dialog.SetKeyInfo(QStringLiteral("Graphicmode"), QStringLiteral("F"));
    EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("label"))->text(),
              QStringLiteral("Graphicmode New Shortcut setting"));
    // Disabled, so the field cannot take the focus and swallow the keys meant for the dialog.
    EXPECT_FALSE(dialog.findChild<QLineEdit*>(QStringLiteral("lineEdit"))->isEnabled());
    QSignalSpy ok(&dialog, &zrShortcutKeySettingWidget::keyPressOk);
    dialog.show();
    // No key was pressed, so OK sends the text passed to SetKeyInfo unchanged.
    dialog.findChild<QPushButton*>(QStringLiteral("pushButton_ok"))->click();
    ASSERT_EQ(ok.count(), 1);
    EXPECT_EQ(ok.at(0).at(0).toString(), QStringLiteral("F"));
    EXPECT_FALSE(dialog.isVisible());

    dialog.show();
    Press(dialog, Qt::Key_K, Qt::ControlModifier);
    dialog.findChild<QPushButton*>(QStringLiteral("pushButton_close"))->click();
    // Still the one signal from OK: the captured Ctrl+K is dropped on closing.
    EXPECT_EQ(ok.count(), 1);
    EXPECT_FALSE(dialog.isVisible());
}

// Each case presses A, loses its release in a different way and then presses G. A key wrongly kept
// as held would give "A+G" instead of "G".
TEST(KeyCaptureDialog, KeysReleasedElsewhereAreNotHeldAtTheNextCapture) {
    const struct {
        const char* what;
        std::function<void(zrShortcutKeySettingWidget&)> lose;
    } cases[] = {
        {"closed and filled again",
         [](auto& d) {
             d.close();
             d.SetKeyInfo(QStringLiteral("Measure"), QString());
             d.show();
         }},
        {"filled again while open", [](auto& d) { d.SetKeyInfo(QStringLiteral("Measure"), QString()); }},
        {"focus lost",
         [](auto& d) {
             // Sent directly, with the reason Qt uses when another window becomes active, so the
             // test does not depend on a window manager.
             QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
             QApplication::sendEvent(&d, &out);
         }},
        {"hidden and shown",
         [](auto& d) {
             d.hide();
             d.show();
         }},
    };
    for (const auto& c : cases) {
        zrShortcutKeySettingWidget dialog;
        dialog.SetKeyInfo(QStringLiteral("Graphicmode"), QString());
        dialog.show();
        Press(dialog, Qt::Key_A);
        // Makes sure A really is held first; otherwise the final "G" would prove nothing.
        ASSERT_EQ(dialog.HeldKeys(), QStringList{"A"}) << c.what;
        c.lose(dialog);
        Press(dialog, Qt::Key_G);
        EXPECT_EQ(Shown(dialog), QStringLiteral("G")) << c.what;
    }
}
