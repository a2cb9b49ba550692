/*
 * Checks the strip of preview tiles from the outside: tile size and spacing, the picture or
 * animation for a state, the signals a click produces, the cursor, and the wrapping into rows. A
 * strip passes state changes to its newest tile, which CurrentItem returns, so the tests add a
 * tile first and then set its state. State 0 is the running one and plays a movie; other states
 * show a still picture and react to the left button. Clicks are made on the tile's picture label,
 * and the strip's own signals are what the tests count.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QMovie>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "deskshell/shell/QFlowLayout.h"
#include "deskshell/shell/ZrPreItemWidget.h"
#include "deskshell/shell/ZrPreviewItem.h"
#include "deskshell/shell/tests/translation_scope.h"
#include "deskshell/shell/tests/widget_test_support.h"
#include "deskshell/testsupport/HangDeadline.h"

namespace {

// True when the label shows exactly the picture of the file `path`.
bool ShowsPicture(const QLabel* label, const QString& path)
{
    // Both sides are converted to one format because the pixmap may store its pixels differently
    // from the loaded file. The null checks keep a missing picture and an unreadable file from
    // counting as equal.
    const QPixmap shown = label->pixmap(Qt::ReturnByValue);
    const QImage expected(path);
    return !shown.isNull() && !expected.isNull() &&
           shown.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied) ==
               expected.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// A press of `button` on the tile's picture.
void PressPicture(ZrPreItemWidget* tile, Qt::MouseButton button)
{
    QTest::mousePress(tile->label_icon, button, Qt::NoModifier, QPoint(5, 5));
    QTest::mouseRelease(tile->label_icon, button, Qt::NoModifier, QPoint(5, 5));
}

}  // namespace

TEST(PreviewTiles, TileSizeByLanguageAndScale)
{
    // The base tile is 60 x 80, or 140 x 80 for exactly "en"; "EN" and an empty language get the
    // narrow one. Products are truncated: at 1.33 the wide tile is 186.2 x 106.4, expected as 186
    // x 106.
    const struct {
        QString language;
        double scale;
        QSize size;
    } cases[] = {
        {QStringLiteral("en"), 1.25, {175, 100}}, {QStringLiteral("zh"), 1.25, {75, 100}},
        {QString(), 1.0, {60, 80}},               {QStringLiteral("EN"), 1.0, {60, 80}},
        {QStringLiteral("en"), 1.5, {210, 120}},  {QStringLiteral("en"), 1.33, {186, 106}},
    };
    for (const auto& c : cases) {
        ZrPreviewItem strip(nullptr, c.scale);
        strip.SetLanguage(c.language);
        strip.AddItem(QStringLiteral("Track"));
        ASSERT_NE(strip.CurrentItem(), nullptr);
        EXPECT_EQ(strip.CurrentItem()->size(), c.size) << c.language.toStdString() << " " << c.scale;
        // Minimum and maximum both equal the size, so a layout can neither stretch nor shrink the
        // tile.
        EXPECT_EQ(strip.CurrentItem()->minimumSize(), c.size);
        EXPECT_EQ(strip.CurrentItem()->maximumSize(), c.size);
        EXPECT_EQ(strip.CurrentItem()->label_name->text(), QStringLiteral("Track"));
        // The gaps scale and truncate like the tile: 50 * 1.25 = 62.5 becomes 62, and 20 * 1.33 =
        // 26.6 becomes 26.
        EXPECT_EQ(strip.FlowLayout()->horizontalSpacing(), static_cast<int>(50 * c.scale));
        EXPECT_EQ(strip.FlowLayout()->verticalSpacing(), static_cast<int>(20 * c.scale));
    }
}

TEST(PreviewTiles, StatePictureFromTheFileOrBuiltIn)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString own = dir.filePath(QStringLiteral("own.png"));
    QImage picture(8, 8, QImage::Format_ARGB32);
    picture.fill(QColor(10, 200, 30));
    ASSERT_TRUE(picture.save(own));
    const QString missing = dir.filePath(QStringLiteral("missing.png"));

    // A loadable file wins in any state, even in 5, which has no built-in picture. With an empty
    // path, a missing file or a folder, states 1 to 3 fall back to their built-in picture, while 5
    // and -1 show none.
    const struct {
        int state;
        QString path;
        QString shown;  // empty: no picture
    } cases[] = {
        {2, missing, QStringLiteral(":/icon/img/test2.png")}, {1, missing, QStringLiteral(":/icon/img/test1.png")},
        {3, QString(), QStringLiteral(":/icon/img/test3.png")}, {3, own, own},
        {5, missing, QString()},                              {-1, QString(), QString()},
        {5, own, own},                                         {2, dir.path(), QStringLiteral(":/icon/img/test2.png")},
    };
    for (const auto& c : cases) {
        ZrPreviewItem strip(nullptr, 1.0);
        strip.AddItem(QStringLiteral("Track"));
        // Running first puts a movie on the label. The null movie expected at the end then proves
        // that the next state took the animation away, even where no picture replaces it.
        strip.SetItemState(0, QString());
        strip.SetItemState(c.state, c.path);
        const QLabel* icon = strip.CurrentItem()->label_icon;
        EXPECT_EQ(strip.CurrentItem()->GetState(), c.state);
        if (c.shown.isEmpty()) {
            EXPECT_TRUE(icon->pixmap(Qt::ReturnByValue).isNull()) << c.state;
        } else {
            EXPECT_TRUE(ShowsPicture(icon, c.shown)) << c.state << " " << c.shown.toStdString();
        }
        EXPECT_EQ(icon->movie(), nullptr);
    }
}

TEST(PreviewTiles, RunningStatePlaysTheAnimation)
{
    ZrPreviewItem strip(nullptr, 1.0);
    strip.SetItemState(0, QString());  // no tile yet: nothing happens
    strip.AddItem(QStringLiteral("Track"));
    // The path names no file, so the built-in animation is expected to play instead.
    strip.SetItemState(0, QStringLiteral("/no/such/file.gif"));
    QMovie* movie = strip.CurrentItem()->label_icon->movie();
    ASSERT_NE(movie, nullptr);
    EXPECT_EQ(movie->fileName(), QStringLiteral(":/icon/img/test0.gif"));
    EXPECT_TRUE(movie->isValid());
    // More than one frame tells a real animation from a still picture that QMovie could also load.
    EXPECT_GT(movie->frameCount(), 1);
    EXPECT_EQ(movie->state(), QMovie::Running);

    // A newer tile becomes the one that follows the state.
    ZrPreItemWidget* first = strip.CurrentItem();
    strip.AddItem(QStringLiteral("Slot"));
    strip.SetItemState(1, QString());
    EXPECT_EQ(first->GetState(), 0);
    EXPECT_EQ(strip.CurrentItem()->GetState(), 1);
    EXPECT_EQ(strip.FlowLayout()->count(), 2);
}

TEST(PreviewTiles, ClicksOnThePicture)
{
    // state, name, button: what the strip re-emits.
    const struct {
        int state;
        QString name;
        Qt::MouseButton button;
        int dialogs;  // ShowAuditSolDlg
        int sizes;    // PCBSizeCal(true)
    } cases[] = {
        {0, QStringLiteral("Track"), Qt::LeftButton, 0, 0},  {0, QStringLiteral("Size"), Qt::LeftButton, 0, 0},
        {1, QStringLiteral("Track"), Qt::LeftButton, 1, 0},  {3, QStringLiteral("Size"), Qt::LeftButton, 0, 1},
        {2, QStringLiteral("Track"), Qt::RightButton, 0, 0}, {1, QStringLiteral("Size"), Qt::RightButton, 0, 0},
        {4, QStringLiteral("Slot"), Qt::MiddleButton, 0, 0}, {7, QStringLiteral("size"), Qt::LeftButton, 1, 0},
    };
    // Only the left button on a tile that is not running emits anything, and then just one of the
    // two signals. The name decides which, by exact match: state 3 with "Size" gives PCBSizeCal,
    // whereas "size" in state 7 counts as an ordinary name and gives ShowAuditSolDlg.
    for (const auto& c : cases) {
        ZrPreviewItem strip(nullptr, 1.0);
        strip.AddItem(c.name);
        strip.SetItemState(c.state, QString());
        strip.show();
        QSignalSpy dialogs(&strip, &ZrPreviewItem::ShowAuditSolDlg);
        QSignalSpy sizes(&strip, &ZrPreviewItem::PCBSizeCal);
        PressPicture(strip.CurrentItem(), c.button);
        EXPECT_EQ(dialogs.count(), c.dialogs) << c.state << " " << c.name.toStdString();
        EXPECT_EQ(sizes.count(), c.sizes) << c.state << " " << c.name.toStdString();
        if (c.dialogs) {
            EXPECT_EQ(dialogs.at(0).at(0).toString(), c.name);
        }
        if (c.sizes) {
            EXPECT_TRUE(sizes.at(0).at(0).toBool());
        }
    }
}

TEST(PreviewTiles, SizeTileComparedWithItsEnglishText)
{
    TranslationScope english(TranslationScope::FilesOf(QStringLiteral("en")));
    // The translation must really be loaded. Without it "Size" would be the size tile and
    // "Dimensions" the ordinary one, and both counts below would still be 1; only the name carried
    // by the dialog signal would differ.
    ASSERT_EQ(english.Loaded(), 1);
    ZrPreviewItem strip(nullptr, 1.0);
    QSignalSpy dialogs(&strip, &ZrPreviewItem::ShowAuditSolDlg);
    QSignalSpy sizes(&strip, &ZrPreviewItem::PCBSizeCal);
    for (const QString& name : {QStringLiteral("Dimensions"), QStringLiteral("Size")}) {
        // Each added tile becomes the current one, so the state and the press that follow go to
        // the tile just named, not to the earlier one.
        strip.AddItem(name);
        strip.SetItemState(1, QString());
        PressPicture(strip.CurrentItem(), Qt::LeftButton);
    }
    EXPECT_EQ(sizes.count(), 1);
    ASSERT_EQ(dialogs.count(), 1);
    EXPECT_EQ(dialogs.at(0).at(0).toString(), QStringLiteral("Size"));
}

TEST(PreviewTiles, PointingHandOverAFinishedPictureOnly)
{
    ZrPreItemWidget tile;
    tile.SetText(QStringLiteral("Track"));
    tile.show();
    QTest::mouseMove(tile.label_icon, QPoint(4, 4));
    // The move is sent directly to the label, so the check does not depend on the platform turning
    // a cursor movement into an event. The same object is sent twice, which works because
    // sendEvent does not take ownership.
    QMouseEvent move(QEvent::MouseMove, QPointF(4, 4), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(tile.label_icon, &move);
    EXPECT_EQ(tile.label_icon->cursor().shape(), Qt::ArrowCursor);  // still running

    // Leaving the running state is what allows the hand. The test repeats the move before looking
    // at the cursor, so it does not require SetState alone to change it.
    tile.SetState(2, QStringLiteral(":/icon/img/test2.png"));
    QApplication::sendEvent(tile.label_icon, &move);
    EXPECT_EQ(tile.label_icon->cursor().shape(), Qt::PointingHandCursor);
    QHoverEvent leave(QEvent::HoverLeave, QPointF(-1, -1), QPointF(4, 4));
    QApplication::sendEvent(tile.label_icon, &leave);
    EXPECT_EQ(tile.label_icon->cursor().shape(), Qt::ArrowCursor);
    QHoverEvent enter(QEvent::HoverEnter, QPointF(4, 4), QPointF(-1, -1));
    QApplication::sendEvent(tile.label_icon, &enter);
    EXPECT_EQ(tile.label_icon->cursor().shape(), Qt::PointingHandCursor);
}

TEST(PreviewTiles, StripWrapsTilesAsItsWidthAllows)
{
    // 75 x 100 tiles, gaps 62 across and 25 down, in a strip whose tile
    // area starts 50 px from the left.
    ZrPreviewItem strip(nullptr, 1.25);
    // The spy is connected before tiles are added and the strip is resized, so no layout pass is
    // missed. There may be several passes, which is why only the last reported row count is
    // compared.
    QSignalSpy rows(strip.FlowLayout(), &QFlowLayout::YCntChange);
    for (const char* name : {"Track", "Slot", "Hole", "Pad", "Size"}) strip.AddItem(QString::fromLatin1(name));
    // The width is 50 + 225 + 124 + 10 = 409. Three tiles need 349 of the 359 px right of the
    // offset; a fourth would need 486 and has to wrap.
    strip.resize(50 + 3 * 75 + 2 * 62 + 10, 600);
    strip.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&strip, eventwaits::kHangMs));
    QCoreApplication::processEvents();
    QFlowLayout* flow = strip.FlowLayout();
    std::vector<QPoint> places;
    for (int i = 0; i < flow->count(); ++i) places.push_back(flow->itemAt(i)->geometry().topLeft());
    // Positions are relative to the tile area, so they start at 0 and not at 50. Columns are 75 +
    // 62 = 137 apart and rows 100 + 25 = 125, which puts five tiles in rows of three and two.
    EXPECT_EQ(places, (std::vector<QPoint>{{0, 0}, {137, 0}, {274, 0}, {0, 125}, {137, 125}}));
    ASSERT_GE(rows.count(), 1);
    EXPECT_EQ(rows.last().at(0).toInt(), 2);
}
