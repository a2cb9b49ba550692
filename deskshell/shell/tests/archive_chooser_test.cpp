/*
 * Drives the archive chooser through real rows and buttons and watches openUrlPath with a signal
 * spy. The cases cover row texts and ids, the joining of location and name, the double click, and
 * rows without a matching entry. The Chooser helper sets the entries before filling and showing
 * the dialog, the order FillFileList depends on. Visibility afterwards tells whether an entry was
 * opened, because opening closes the dialog.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "deskshell/shell/ZrTgzFileAnalysisWidget.h"
#include "deskshell/shell/ZrTgzItem.h"
#include "deskshell/shell/tests/translation_scope.h"

namespace {

// A chooser filled with `entries` and shown.
struct Chooser {
    explicit Chooser(const QList<QPair<QString, QString>>& entries)
    {
        dialog.fileList = entries;
        dialog.FillFileList();
        dialog.show();
    }
    // Gives null when the item carries no ZrTgzItem, so callers can assert on it.
    ZrTgzItem* Row(int row) const
    {
        return qobject_cast<ZrTgzItem*>(dialog.listWidget->itemWidget(dialog.listWidget->item(row)));
    }
    ZrTgzFileAnalysisWidget dialog;
};

const QList<QPair<QString, QString>> kThree = {
    {QStringLiteral("/jobs/a.zip"), QStringLiteral("a")},
    {QStringLiteral("/jobs/b.zip"), QStringLiteral("b")},
    {QStringLiteral("/jobs/c.zip"), QStringLiteral("c")},
};

}  // namespace

TEST(ArchiveChooser, RowsAreNumberedInListOrderEachWithItsOpenButton)
{
    Chooser chooser(kThree);
    EXPECT_EQ(chooser.dialog.windowTitle(), QStringLiteral("please select files"));
    ASSERT_EQ(chooser.dialog.listWidget->count(), 3);
    const QString texts[] = {QStringLiteral("1\u3001 a"), QStringLiteral("2\u3001 b"), QStringLiteral("3\u3001 c")};
    for (int i = 0; i < 3; ++i) {
        ZrTgzItem* row = chooser.Row(i);
        ASSERT_NE(row, nullptr) << i;
        EXPECT_EQ(row->Label()->text(), texts[i]);
        EXPECT_EQ(row->Button()->text(), QStringLiteral("open"));
        // The id is the zero-based index that the button reports, while the text counts from 1.
        EXPECT_EQ(row->GetId(), i);
        EXPECT_EQ(row->height(), 40);
        EXPECT_EQ(chooser.dialog.listWidget->item(i)->sizeHint(), QSize(200, 40));
    }
}

TEST(ArchiveChooser, OpenButtonReadsOpenInEnglish)
{
    // Loaded before the row is built, because ZrTgzItem translates its button text in the
    // constructor. The source text is the lower-case "open", so the capital letter shows that the
    // translation was used.
    TranslationScope english(TranslationScope::FilesOf(QStringLiteral("en")));
    ASSERT_EQ(english.Loaded(), 1);
    ZrTgzItem row(QStringLiteral("1\u3001 a"));
    EXPECT_EQ(row.Button()->text(), QStringLiteral("Open"));
}

TEST(ArchiveChooser, OpeningJoinsLocationAndNameThenCloses)
{
    // A name equal to its location is not appended, so ("D:/x", "D:/x") opens "D:/x" alone; the
    // other cases are joined with a slash.
    const struct {
        QString location, name, path;
    } cases[] = {
        {QStringLiteral("D:/x"), QStringLiteral("y.gbr"), QStringLiteral("D:/x/y.gbr")},
        {QStringLiteral("D:/x"), QStringLiteral("D:/x"), QStringLiteral("D:/x")},
        // Names are compared with their letter case.
        {QStringLiteral("/data/Job"), QStringLiteral("/data/job"), QStringLiteral("/data/Job//data/job")},
        {QStringLiteral("/data/\u677f"), QStringLiteral("top \u677f.gbr"), QStringLiteral("/data/\u677f/top \u677f.gbr")},
    };
    for (const auto& c : cases) {
        // The entry under test comes second, so opening index 0 by mistake would give
        // "/other/first" and fail.
        Chooser chooser({{QStringLiteral("/other"), QStringLiteral("first")}, {c.location, c.name}});
        QSignalSpy opened(&chooser.dialog, &ZrTgzFileAnalysisWidget::openUrlPath);
        QTest::mouseClick(chooser.Row(1)->Button(), Qt::LeftButton);
        ASSERT_EQ(opened.count(), 1) << c.path.toStdString();
        EXPECT_EQ(opened.at(0).at(0).toString(), c.path);
        EXPECT_FALSE(chooser.dialog.isVisible());
    }
}

TEST(ArchiveChooser, DoubleClickOpensTheCurrentRowOnly)
{
    Chooser chooser(kThree);
    QSignalSpy opened(&chooser.dialog, &ZrTgzFileAnalysisWidget::openUrlPath);
    QListWidget* list = chooser.dialog.listWidget;
    list->setCurrentRow(-1);
    // Passes the third item while no row is current: nothing may open, which shows that the slot
    // goes by the current row and not by its argument.
    chooser.dialog.OnitemDoubleClicked(list->item(2));
    EXPECT_EQ(opened.count(), 0);
    EXPECT_TRUE(chooser.dialog.isVisible());

    list->setCurrentRow(2);
    // Emits the list's own signal instead of calling the slot, so the connection made in the
    // constructor is tested as well.
    Q_EMIT list->itemDoubleClicked(list->item(2));
    ASSERT_EQ(opened.count(), 1);
    EXPECT_EQ(opened.at(0).at(0).toString(), QStringLiteral("/jobs/c.zip/c"));
    EXPECT_FALSE(chooser.dialog.isVisible());
}

TEST(ArchiveChooser, EmptyListAndRowsBeyondTheEntries)
{
    Chooser empty({});
    EXPECT_EQ(empty.dialog.listWidget->count(), 0);

    // A second fill appends; its rows have ids past the entries and open
    // nothing.
    Chooser twice(kThree);
    twice.dialog.FillFileList();
    ASSERT_EQ(twice.dialog.listWidget->count(), 6);
    EXPECT_EQ(twice.Row(3)->Label()->text(), QStringLiteral("1\u3001 a"));
    EXPECT_EQ(twice.Row(3)->GetId(), 3);
    QSignalSpy opened(&twice.dialog, &ZrTgzFileAnalysisWidget::openUrlPath);
    // Row 3 shows the text of the first entry, but its id 3 lies outside the three entries, so
    // nothing is emitted and the dialog stays open.
    QTest::mouseClick(twice.Row(3)->Button(), Qt::LeftButton);
    EXPECT_EQ(opened.count(), 0);
    EXPECT_TRUE(twice.dialog.isVisible());
}
