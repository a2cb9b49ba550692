/*
 * Drives the mouse settings page through its child widgets. SetMouseState loads two flags into the
 * form, OK sends the form's current values through writeMsg and hides the page, and the close
 * button hides it without a signal.
 */
#include <gtest/gtest.h>
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>

#include "deskshell/settings/ZrMouseSettingWidget.h"

namespace {

struct MouseForm {
    // The pointers belong to the page and must not outlive it. findChild gives null for an unknown
    // object name, so renaming a child breaks these tests at their first use of it.
    explicit MouseForm(ZrMouseSettingWidget& w)
        : check(w.findChild<QCheckBox*>(QStringLiteral("checkBox_2"))),
          mode1(w.findChild<QRadioButton*>(QStringLiteral("radioButton"))),
          mode2(w.findChild<QRadioButton*>(QStringLiteral("radioButton_2"))),
          ok(w.findChild<QPushButton*>(QStringLiteral("pushButton"))),
          close(w.findChild<QPushButton*>(QStringLiteral("pushButton_2"))) {}
    QCheckBox* check;
    QRadioButton* mode1;
    QRadioButton* mode2;
    QPushButton* ok;
    QPushButton* close;
};

}  // namespace

TEST(MouseSettingWidget, SetMouseStateFillsTheForm) {
    ZrMouseSettingWidget page;
    MouseForm form(page);
    EXPECT_TRUE(form.check->isChecked());
    const struct { bool home, mode; } cases[] = {{true, true}, {false, true}, {true, false}, {false, false}};
    for (const auto& c : cases) {
        page.SetMouseState(c.home, c.mode);
        EXPECT_EQ(form.check->isChecked(), c.home);
        EXPECT_EQ(form.mode1->isChecked(), c.mode);
        // The second radio button has to show the opposite of the flag, so one of the two is set
        // in both states.
        EXPECT_EQ(form.mode2->isChecked(), !c.mode);
    }
}

TEST(MouseSettingWidget, OkReportsTheFormAndCloseReportsNothing) {
    const struct {
        bool home;
        bool pickMode1;
    } cases[] = {{true, true}, {false, false}, {false, true}, {true, false}};
    for (const auto& c : cases) {
        ZrMouseSettingWidget page;
        MouseForm form(page);
        // Loads the opposite of both values first, so the values reported later can come from the
        // edits alone.
        page.SetMouseState(!c.home, !c.pickMode1);
        page.show();
        QSignalSpy written(&page, &ZrMouseSettingWidget::writeMsg);
        form.check->setChecked(c.home);
        (c.pickMode1 ? form.mode1 : form.mode2)->setChecked(true);
        // Closing leaves the edits in the form, which is why OK reports them after the page is
        // shown again.
        form.close->click();
        EXPECT_EQ(written.count(), 0);
        EXPECT_FALSE(page.isVisible());
        page.show();
        form.ok->click();
        ASSERT_EQ(written.count(), 1);
        // The order is home flag, then mode; mode is true when the first radio button is chosen.
        EXPECT_EQ(written.at(0), (QList<QVariant>{c.home, c.pickMode1}));
        EXPECT_FALSE(page.isVisible());
    }
}
