/*
 * Checks a message box class whose real window is a QMessageBox child, while the outer dialog
 * itself stays hidden. The tests configure the outer object, find the inner box with InnerBox, and
 * read size, text and visibility there. Closing is driven from the inside (a button or a close
 * event on the inner box) as well as through the outer close(), and the BeClosed signal is the
 * common outcome. Events have to be processed after show() before the size is read.
 */
#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

#include <functional>

#include "deskshell/shell/ZrMessageBox.h"
#include "deskshell/shell/tests/widget_test_support.h"

namespace {

QMessageBox* InnerBox(ZrMessageBox& box)
{
    return box.findChild<QMessageBox*>();
}

// What the window frame's close button does: a close event to the box.
void CloseByFrame(QMessageBox* box)
{
    QCloseEvent close;
    QApplication::sendEvent(box, &close);
}

}  // namespace

TEST(ZrMessageBoxTest, DefaultSizeIsScaledAndTruncated)
{
    // The base size is 350 x 150, multiplied by the factor and cut to whole pixels: 1.25 gives
    // 437.5 x 187.5, expected as 437 x 187. Rounding would give 438 x 188.
    const struct {
        double factor;
        QSize expected;
    } cases[] = {{1.0, {350, 150}}, {1.5, {525, 225}}, {1.25, {437, 187}}};
    for (const auto& c : cases) {
        DpiFactorScope dpi(c.factor);
        ZrMessageBox box;
        box.setText(QStringLiteral("A message long enough to make the box lay itself out wider than it should be"));
        box.addButton(QMessageBox::Ok);
        box.show();
        QCoreApplication::processEvents();
        ASSERT_NE(InnerBox(box), nullptr);
        EXPECT_EQ(InnerBox(box)->size(), c.expected) << c.factor;
        EXPECT_EQ(InnerBox(box)->windowTitle(), QStringLiteral("Info"));
        EXPECT_FALSE(box.isVisible()) << "the outer dialog is never shown";
        box.close();
    }
}

TEST(ZrMessageBoxTest, TextStartsOnANewLine)
{
    ZrMessageBox box;
    // The line break is added unconditionally: an empty text becomes the break alone, and a text
    // that already starts with one gets a second.
    for (const QString& text : {QString(), QStringLiteral("Saved."), QStringLiteral("\r\nTwo\nlines")}) {
        box.setText(text);
        EXPECT_EQ(InnerBox(box)->text(), QStringLiteral("\r\n") + text);
    }
}

TEST(ZrMessageBoxTest, NewWidthAndHeightWaitForTheNextResize)
{
    DpiFactorScope dpi(1.0);
    ZrMessageBox box;
    box.setText(QStringLiteral("first"));
    box.addButton(QMessageBox::Ok);
    box.show();
    QCoreApplication::processEvents();
    QMessageBox* inner = InnerBox(box);
    ASSERT_EQ(inner->size(), QSize(350, 150));

    box.setBoxWidth(450);
    box.setBoxHeight(180);
    // The setters only store the values, so the visible box still has its old size here.
    EXPECT_EQ(inner->size(), QSize(350, 150));
    // A new text makes the message box lay itself out again: the resize
    // that follows takes the new size.
    box.setText(QStringLiteral("second, a little longer than the first one"));
    QCoreApplication::processEvents();
    EXPECT_EQ(inner->size(), QSize(450, 180));
    box.close();
}

TEST(ZrMessageBoxTest, EveryWayOfClosingReportsBeClosed)
{
    const struct {
        const char* how;
        std::function<void(ZrMessageBox&)> close;
    } cases[] = {
        {"frame close button", [](ZrMessageBox& b) { CloseByFrame(InnerBox(b)); }},
        {"button", [](ZrMessageBox& b) { InnerBox(b)->button(QMessageBox::Ok)->click(); }},
        {"close", [](ZrMessageBox& b) { b.close(); }},
    };
    for (const auto& c : cases) {
        ZrMessageBox box;
        box.setText(QStringLiteral("x"));
        box.addButton(QMessageBox::Ok);
        // The spy is attached before the box is shown, so a report made too early would also raise
        // the count above one.
        QSignalSpy closed(&box, &ZrMessageBox::BeClosed);
        box.show();
        QCoreApplication::processEvents();
        c.close(box);
        QCoreApplication::processEvents();
        EXPECT_FALSE(InnerBox(box)->isVisible()) << c.how;
        EXPECT_EQ(closed.count(), 1) << c.how;
    }
}

TEST(ZrMessageBoxTest, ExecReturnsTheStandardButtonThatEndedIt)
{
    const struct {
        const char* how;
        std::function<void(QMessageBox*)> answer;
        int expected;
    } cases[] = {
        {"yes", [](QMessageBox* b) { b->button(QMessageBox::Yes)->click(); }, QMessageBox::Yes},
        {"no", [](QMessageBox* b) { b->button(QMessageBox::No)->click(); }, QMessageBox::No},
        // The frame's close button answers with the escape button: "no".
        {"frame", [](QMessageBox* b) { CloseByFrame(b); }, QMessageBox::No},
    };
    for (const auto& c : cases) {
        ZrMessageBox box;
        box.setText(QStringLiteral("Continue?"));
        box.addButton(QMessageBox::Yes);
        box.addButton(QMessageBox::No);
        QSignalSpy closed(&box, &ZrMessageBox::BeClosed);
        QMessageBox* inner = InnerBox(box);
        // exec() blocks until the box is answered, so the answer is queued beforehand and runs
        // inside the event loop that exec() starts.
        QTimer::singleShot(0, inner, [&] { c.answer(inner); });
        EXPECT_EQ(box.exec(), c.expected) << c.how;
        EXPECT_EQ(closed.count(), 1) << c.how;
    }
}
