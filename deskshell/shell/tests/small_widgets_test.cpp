/*
 * Checks four small widgets through what a user or caller would notice: label texts and pictures,
 * echo mode, emitted signals. Input is simulated with QTest or click(), and QSignalSpy records the
 * signals, so each spy is connected before the input it counts.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "deskshell/shell/QLineEditPassword.h"
#include "deskshell/shell/QPathSelectLineEdit.h"
#include "deskshell/shell/ZrTableWidget.h"
#include "deskshell/shell/zrPushButton.h"
#include "deskshell/shell/tests/widget_test_support.h"

TEST(ZrPushButtonTest, LabelsByNumber)
{
    // The numbers 0 to 2 select the picture, count and text labels in turn. Numbers on either
    // side, 3 and -1, must give null and not a neighbouring label.
    zrPushButton button;
    const struct {
        int which;
        const char* name;  // nullptr: no label
    } cases[] = {{0, "labelImage"}, {1, "labelNum"}, {2, "labelTest"}, {3, nullptr}, {-1, nullptr}};
    for (const auto& c : cases) {
        QLabel* label = button.GetLabel(c.which);
        if (!c.name) {
            EXPECT_EQ(label, nullptr) << c.which;
            continue;
        }
        ASSERT_NE(label, nullptr) << c.which;
        EXPECT_EQ(label->objectName(), QLatin1String(c.name));
    }
    EXPECT_TRUE(button.GetLabel(2)->text().isEmpty());
    button.SetText(QStringLiteral("BOM check"));
    button.SetCountText(QStringLiteral("7"));
    EXPECT_EQ(button.GetLabel(2)->text(), QStringLiteral("BOM check"));
    EXPECT_EQ(button.GetLabel(1)->text(), QStringLiteral("7"));
}

TEST(ZrPushButtonTest, SetImageKeepsThePictureWhenNothingLoads)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The name ends in .png but the contents are text, so loading has to fail on the data and not
    // on the extension.
    const QString notAnImage = dir.filePath(QStringLiteral("notes.png"));
    QFile f(notAnImage);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("this is text, not a picture");
    f.close();

    zrPushButton button;
    button.SetImage(QStringLiteral(":/icon/img/display.png"));
    const QImage shown = button.GetLabel(0)->pixmap(Qt::ReturnByValue).toImage();
    // This must hold before the loop: if no picture had loaded, comparing null with null would
    // pass for every path.
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(shown.size(), QSize(32, 32));
    // The three ways to fail are an empty path, a file that is no picture and a file that does not
    // exist. None may clear or change the pixels already shown.
    for (const QString& path : {QString(), notAnImage, dir.filePath(QStringLiteral("missing.png"))}) {
        button.SetImage(path);
        EXPECT_EQ(button.GetLabel(0)->pixmap(Qt::ReturnByValue).toImage(), shown) << path.toStdString();
    }
}

TEST(ZrTableWidgetTest, CommittedEditReportsRowAndText)
{
    ZrTableWidget table;
    table.setRowCount(6);
    table.setColumnCount(2);
    for (int r = 0; r < 6; ++r)
        for (int col = 0; col < 2; ++col) table.setItem(r, col, new QTableWidgetItem(QStringLiteral("old")));
    table.show();
    QSignalSpy changes(&table, &ZrTableWidget::TextChange);

    // Item views place the editor inside the viewport, so it is looked up there once editing has
    // begun.
    table.editItem(table.item(4, 1));
    auto* editor = table.viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    // With everything selected, typing replaces "old" instead of adding to it.
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("0.254 mm"));
    QTest::keyClick(editor, Qt::Key_Enter);
    QCoreApplication::processEvents();  // the delegate commits by a queued call

    ASSERT_EQ(changes.count(), 1);
    // The signal carries the row, 4, and then the new text; the edited column, 1, is not among the
    // arguments checked.
    EXPECT_EQ(changes.at(0).at(0).toInt(), 4);
    EXPECT_EQ(changes.at(0).at(1).toString(), QStringLiteral("0.254 mm"));
    EXPECT_EQ(table.item(4, 1)->text(), QStringLiteral("0.254 mm")) << "the normal commit still happens";
}

TEST(QLineEditPasswordTest, EyeButtonShowsThenHidesThePassword)
{
    QLineEditPassword field;
    field.setText(QStringLiteral("s3cret"));
    auto* eye = field.findChild<QPushButton*>();
    ASSERT_NE(eye, nullptr);
    EXPECT_TRUE(eye->isCheckable());
    EXPECT_EQ(eye->size(), QSize(56, 56));
    // An auto-default button in a dialog can be pressed by Enter, which would reveal the password
    // while the user only means to confirm.
    EXPECT_FALSE(eye->autoDefault());
    EXPECT_EQ(eye->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(field.echoMode(), QLineEdit::Password);

    eye->click();
    EXPECT_EQ(field.echoMode(), QLineEdit::Normal);
    eye->click();
    EXPECT_EQ(field.echoMode(), QLineEdit::Password);
    // Switching the echo mode changes the display only, so the text must be intact after both
    // clicks.
    EXPECT_EQ(field.text(), QStringLiteral("s3cret"));
}

TEST(QPathSelectLineEditTest, OnlyTheLeftButtonClicks)
{
    QPathSelectLineEdit path;
    path.show();
    QSignalSpy clicks(&path, &QPathSelectLineEdit::clicked);
    // The other buttons go first, so a count of 0 is checked before the left click brings it to 1.
    QTest::mouseClick(&path, Qt::RightButton);
    QTest::mouseClick(&path, Qt::MiddleButton);
    EXPECT_EQ(clicks.count(), 0);
    QTest::mouseClick(&path, Qt::LeftButton);
    EXPECT_EQ(clicks.count(), 1);
}
