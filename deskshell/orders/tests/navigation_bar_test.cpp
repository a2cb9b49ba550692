/*
 * Drives a ZrNavigationBar through its buttons and setters and checks which page button is
 * checked, which link index is emitted and which pictures its styles use. Page buttons and link
 * indexes are parallel lists: position i in one belongs to position i in the other, and the click
 * test leans on that pairing. QSignalSpy records a signal as it is emitted, so its count can be
 * read straight after a click. Each test builds its own bar, so no checked state carries over.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPushButton>
#include <QVector>
#include <QSignalSpy>

#include "deskshell/orders/ZrNavigationBar.h"
#include "deskshell/orders/tests/order_test_support.h"

namespace {

// The states come in PageButtons() order, so one comparison covers both the button that should be
// checked and the ones that should not.
QVector<bool> CheckedStates(const ZrNavigationBar& bar) {
    QVector<bool> states;
    for (QPushButton* b : bar.PageButtons()) states.append(b->isChecked());
    return states;
}

}  // namespace

TEST(NavigationBar, NewBarAndPageClicks) {
    ZrNavigationBar bar;
    // A child widget counts as visible only once its window is shown; without this call the check
    // on pushButton_9 would pass for any button.
    bar.show();
    ASSERT_EQ(bar.PageButtons().size(), 9);
    EXPECT_EQ(ZrNavigationBar::LinkIndexes(), QList<int>({12, 4, 16, 9, 6, 10, 5, 11, 13}));
    EXPECT_EQ(CheckedStates(bar), QVector<bool>({true, false, false, false, false, false, false, false, false}));
    EXPECT_FALSE(bar.findChild<QPushButton*>("pushButton_9")->isVisible());
    EXPECT_EQ(bar.windowFlags() & (Qt::Window | Qt::FramelessWindowHint), Qt::Window | Qt::FramelessWindowHint);

    QSignalSpy opened(&bar, &ZrNavigationBar::signalOpenUrlToBrower);
    for (int i = 0; i < 9; ++i) {
        if (i == 2) continue;  // "Stencil" is hidden
        bar.PageButtons()[i]->click();
        ASSERT_EQ(opened.count(), 1) << i;
        // The spy is cleared at the end of each round, so entry 0 belongs to this click. Position
        // 3, for instance, must emit link 9.
        EXPECT_EQ(opened.at(0).at(0).toInt(), ZrNavigationBar::LinkIndexes()[i]);
        EXPECT_FALSE(opened.at(0).at(1).toBool());
        opened.clear();
        QVector<bool> only(9, false);
        only[i] = true;
        EXPECT_EQ(CheckedStates(bar), only) << i;
    }
    // A click on the checked button keeps it checked.
    bar.PageButtons()[1]->click();
    bar.PageButtons()[1]->click();
    EXPECT_TRUE(bar.PageButtons()[1]->isChecked());
    SaveOrderScreenshot(&bar, "navigation_bar");
}

TEST(NavigationBar, CheckedLinkAndDisplayTab) {
    ZrNavigationBar bar;
    bar.SetCheckedLink(9);
    EXPECT_TRUE(bar.findChild<QPushButton*>("pushButton_3")->isChecked());
    EXPECT_FALSE(bar.PageButtons().first()->isChecked());
    // 7 is not among the link indexes, so no button matches and the one checked for link 9 is
    // cleared as well.
    bar.SetCheckedLink(7);
    EXPECT_EQ(CheckedStates(bar), QVector<bool>(9, false));
    // The order matters: 16 checks the hidden button first, and moving on to 4 then leaves it
    // checked.
    bar.SetCheckedLink(16);
    bar.SetCheckedLink(4);
    EXPECT_TRUE(bar.findChild<QPushButton*>("pushButton_9")->isChecked()) << "Stencil is never unchecked here";

    QSignalSpy opened(&bar, &ZrNavigationBar::signalOpenUrlToBrower);
    // The argument 3 still leads to link 12, the first entry, and this call also clears the hidden
    // button left checked above.
    bar.dispalyTab(3);
    ASSERT_EQ(opened.count(), 1);
    EXPECT_EQ(opened.at(0).at(0).toInt(), 12);
    EXPECT_FALSE(opened.at(0).at(1).toBool());
    EXPECT_EQ(CheckedStates(bar), QVector<bool>({true, false, false, false, false, false, false, false, false}));
}

TEST(NavigationBar, NavigationButtonsAndTheirPictures) {
    ZrNavigationBar bar;
    const struct {
        const char* name;
        const char* signal;
        const char* gray;
    } cases[] = {{"go_back_btn", SIGNAL(goBackSignal()), "assist_bar/go_back_gray.png)"},
                 {"go_foward_btn", SIGNAL(goFowardSignal()), "assist_bar/go_forward_gray.png.png)"},
                 {"update_btn", SIGNAL(updateSignal()), nullptr}};
    for (const auto& c : cases) {
        auto* button = bar.findChild<QPushButton*>(c.name);
        ASSERT_NE(button, nullptr) << c.name;
        QSignalSpy spy(&bar, c.signal);
        button->click();
        EXPECT_EQ(spy.count(), 1) << c.name;
        const QString style = button->styleSheet();
        // Comparing two truth values tests both directions: a button with a gray picture needs a
        // ":disabled" rule, and update_btn must have none.
        EXPECT_TRUE(style.contains(QString(c.name) + ":disabled") == (c.gray != nullptr)) << c.name;
        if (c.gray) {
            EXPECT_TRUE(style.contains(c.gray)) << style.toStdString();
        }
    }
    bar.SetGoBackEnabled(false);
    bar.SetGoForwardEnabled(false);
    EXPECT_FALSE(bar.findChild<QPushButton*>("go_back_btn")->isEnabled());
    EXPECT_FALSE(bar.findChild<QPushButton*>("go_foward_btn")->isEnabled());
    bar.show();
    SaveOrderScreenshot(&bar, "navigation_bar_disabled");
    bar.SetGoForwardEnabled(true);
    EXPECT_TRUE(bar.findChild<QPushButton*>("go_foward_btn")->isEnabled());
}

TEST(NavigationBar, EveryPictureOfTheBarIsBuiltIn) {
    ZrNavigationBar bar;
    QStringList pictures;
    for (QPushButton* button : bar.findChildren<QPushButton*>()) {
        const QString style = button->styleSheet();
        // Cuts out the text between "url(" and the next bracket. In "url(:/a.png)" the match is at
        // 0 and the bracket at 11, so 11 - 0 - 4 = 7 characters are taken. Searching on from at +
        // 4 steps past the match, otherwise the loop would find it again.
        for (int at = style.indexOf("url("); at >= 0; at = style.indexOf("url(", at + 4))
            pictures.append(style.mid(at + 4, style.indexOf(')', at) - at - 4));
    }
    // The count also keeps the next loop from passing on an empty list.
    EXPECT_EQ(pictures.size(), 8);
    for (const QString& picture : pictures) EXPECT_FALSE(QImage(picture).isNull()) << picture.toStdString();
    for (QPushButton* page : bar.PageButtons())
        EXPECT_FALSE(page->icon().availableSizes().isEmpty()) << page->objectName().toStdString();
    EXPECT_FALSE(QImage(":/icon/img/extension.png").isNull());
    EXPECT_FALSE(QImage(":/icon/img/title_bar_img/assist_bar/home_nav.png").isNull());
}
