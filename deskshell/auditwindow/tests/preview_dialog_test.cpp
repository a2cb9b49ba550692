// The progress and score dialog and the simple result dialog under the
// offscreen platform: the form, the score badge and the top area, progress
// and stop texts, the state button, closing, the tiles, and screenshots of
// both dialogs for a look.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>

#include "deskshell/audititems/AuditItemRegistry.h"
#include "deskshell/auditwindow/ZrAuditPreview.h"
#include "deskshell/auditwindow/ZrAuditPreviewForm.h"
#include "deskshell/auditwindow/ZrAuditSolSimple.h"
#include "deskshell/shell/QFlowLayout.h"
#include "deskshell/shell/ZrPreItemWidget.h"
#include "deskshell/shell/ZrPreviewItem.h"

namespace {

// Creates the folder when needed, because saving a picture does not create it; mkpath also
// succeeds when the folder is already there. The folder comes from a macro that the build must
// define.
QString PicturePath(const char* name) {
    QDir().mkpath(QString::fromUtf8(PELLORA_PICTURE_DIR));
    return QString::fromUtf8(PELLORA_PICTURE_DIR) + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png");
}

// A dialog set up as the audit window sets it up.
class PreviewTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Language and factor come before ResetView, which lays out the dialog and its top area by
        // them.
        dialog.SetLanguage(QStringLiteral("en"));
        dialog.SetDpiFactor(1.0);
        dialog.ResetView();
    }
    const ZrAuditPreviewForm& ui() const { return dialog.Form(); }
    // The thread's signals of a run start, as the dialog receives them.
    void StartRun() {
        // False means that the analysis is running, which turns the button to "Pause".
        // OnPretreatment then puts "Preprocessing" into the item line.
        dialog.OnStopState(false);
        dialog.OnPretreatment();
    }
    // Plays one item from start to end: its tile appears, runs in state 0 with the moving picture,
    // takes its points off and ends in its final state. The score is a deduction, so 20 turns 100
    // into 80. The progress comes last, because reaching the total switches the texts to the
    // finished form.
    void Item(const QString& category, const QString& name, int state, int score, int curr, int all) {
        dialog.AddEntry(category);
        dialog.AddItem(name);
        dialog.SetState(0, QStringLiteral(":/icon/img/MinLineWidth0.gif"));
        dialog.onScoreChange(score);
        // The state is also the number in the picture's name. The same item's pictures serve for
        // any tile here, since the tests look at states and not at images.
        dialog.SetState(state, QStringLiteral(":/icon/img/MinLineWidth%1.png").arg(state));
        dialog.OnProgressRate(curr, all);
    }

    ZrAuditPreview dialog;
};

TEST_F(PreviewTest, FormIsFramelessWithTheDesignedWidgets) {
    // A second dialog without the language, factor and reset of SetUp, so the values below are
    // those of the form itself, including its Chinese title.
    ZrAuditPreview fresh;
    EXPECT_EQ(fresh.size(), QSize(783, 525));
    EXPECT_EQ(fresh.windowTitle(), "ZrAuditPreview");
    EXPECT_TRUE(fresh.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(fresh.Score(), 100);
    EXPECT_EQ(fresh.TopColour(), QColor(225, 243, 216));
    // The badge has no style of its own until a score has been applied.
    EXPECT_EQ(fresh.AppliedBadgeStyle(), ZrAuditPreview::BadgeStyle::None);
    const ZrAuditPreviewForm& form = fresh.Form();
    EXPECT_EQ(form.label_score->size(), QSize(70, 70));
    EXPECT_EQ(form.label_score->text(), "100");
    EXPECT_EQ(form.label_2->text(), QString::fromUtf8("可制造分析"));
    EXPECT_EQ(form.widget->height(), 150);
    EXPECT_EQ(form.progressBar->value(), 0);
    EXPECT_FALSE(form.progressBar->isTextVisible());
    EXPECT_FALSE(form.pushButton_close->icon().isNull());
    // Looked up as QObject because two of the names are layouts, which are not widgets.
    for (const char* name : {"widget", "label_2", "pushButton_close", "label_score", "label_info", "label_item",
                             "btn_state", "progressBar", "scrollArea", "verticalLayout_3", "verticalLayout_5"})
        EXPECT_NE(fresh.findChild<QObject*>(QString::fromLatin1(name)), nullptr) << name;
}

TEST_F(PreviewTest, BadgeTurnsOrangeBelowSeventyAndStopsAtZero) {
    StartRun();
    EXPECT_EQ(ui().label_item->text(), "Preprocessing");
    // 100 - 20 = 80 stays in the green band; the second deduction leads to 60, below 70, and
    // changes both badge and top area.
    Item("Signal Check", "Min Track", 3, 20, 1, 3);
    EXPECT_EQ(ui().label_score->text(), "80");
    EXPECT_EQ(dialog.AppliedBadgeStyle(), ZrAuditPreview::BadgeStyle::Green);
    EXPECT_EQ(dialog.TopColour(), QColor(225, 243, 216));
    Item("Signal Check", "Min Spacing", 3, 20, 2, 3);
    EXPECT_EQ(ui().label_score->text(), "60");
    EXPECT_EQ(dialog.AppliedBadgeStyle(), ZrAuditPreview::BadgeStyle::Orange);
    EXPECT_EQ(ui().label_score->styleSheet(), QString::fromLatin1(auditBadgeOrangeStyle()));
    EXPECT_EQ(dialog.TopColour(), QColor(253, 246, 236));
    EXPECT_EQ(ui().widget->palette().color(QPalette::Inactive, QPalette::Window), QColor(253, 246, 236));
    // Without this flag Qt would not paint the palette's colour behind the child widget.
    EXPECT_TRUE(ui().widget->autoFillBackground());
    // Within one band the style sheet is not applied again.
    const_cast<QLabel*>(ui().label_score)->setStyleSheet(QStringLiteral("color: red;"));
    // A deduction of 0 runs the whole update without leaving the band. The red set above serves as
    // a marker that would vanish if the style were applied again.
    dialog.onScoreChange(0);
    EXPECT_EQ(ui().label_score->styleSheet(), "color: red;");
    // The deduction is larger than the 60 points left, so the score stops at 0 and does not turn
    // negative.
    dialog.onScoreChange(500);
    EXPECT_EQ(ui().label_score->text(), "0");
    EXPECT_EQ(dialog.Score(), 0);
}

TEST_F(PreviewTest, FinishedRunShowsTheScoreLineAndReportsTheEnd) {
    QSignalSpy finished(&dialog, &ZrAuditPreview::finishAnalysis);
    StartRun();
    EXPECT_EQ(ui().btn_state->text(), "Pause");
    EXPECT_TRUE(dialog.IsAnalysing());
    EXPECT_EQ(ui().label_2->text(), "Manufacturability Analysis");
    // The only item of the run, 1 of 1, so the progress is complete: the info line is hidden and
    // the score line takes its place, with 100 - 5 = 95.
    Item("Signal Check", "Min Track", 2, 5, 1, 1);
    EXPECT_TRUE(ui().label_info->isHidden());
    EXPECT_EQ(ui().label_item->text(), "Your File Score is 95");
    EXPECT_EQ(ui().progressBar->maximum(), 1);
    EXPECT_EQ(ui().progressBar->value(), 1);
    // The stop arrives after the last item, which is what makes it an end and not a pause. The
    // signal is raised here, not when the progress is complete.
    dialog.OnStopState(true);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(ui().label_info->text(), "File check OK");
    EXPECT_EQ(ui().btn_state->text(), "Restart");
    EXPECT_FALSE(dialog.IsAnalysing());
}

TEST_F(PreviewTest, PausedRunOffersRestartWithoutReportingAnEnd) {
    QSignalSpy finished(&dialog, &ZrAuditPreview::finishAnalysis);
    StartRun();
    Item("Signal Check", "Min Track", 1, 0, 1, 3);
    EXPECT_EQ(ui().label_item->text(), "1 item has been analyzed, 2 items left :");
    EXPECT_EQ(ui().label_info->text(), "Min Track check in progress, Please wait...");
    // The same call as at the end of a run, but with 1 of 3 items done it counts as a pause and
    // raises no signal.
    dialog.OnStopState(true);
    EXPECT_EQ(finished.count(), 0);
    EXPECT_EQ(ui().btn_state->text(), "Restart");
    EXPECT_EQ(ui().label_info->text(), "File check stopped");
    // A run stopped before its first item is not a finished one either.
    StartRun();
    dialog.OnStopState(true);
    EXPECT_EQ(finished.count(), 0);
}

TEST_F(PreviewTest, StateButtonFollowsItsText) {
    QSignalSpy stop(&dialog, &ZrAuditPreview::StopAnalysis);
    // The button acts by its text, so the text is made sure of before the click. With "Start" no
    // request to stop or go on is sent.
    ASSERT_EQ(ui().btn_state->text(), "Start");
    QTest::mouseClick(ui().btn_state, Qt::LeftButton);
    EXPECT_EQ(stop.count(), 0);

    StartRun();
    Item("Signal Check", "Min Track", 3, 40, 1, 2);
    // With "Pause" the click asks for a stop by sending true. The info line shows the wait until
    // OnStopState confirms it, and the 40 points already taken off are given back at once.
    QTest::mouseClick(ui().btn_state, Qt::LeftButton);
    ASSERT_EQ(stop.count(), 1);
    // takeFirst removes the recorded signal, so the count of 1 further down belongs to the second
    // click alone.
    EXPECT_TRUE(stop.takeFirst().at(0).toBool());
    EXPECT_EQ(ui().label_info->text(), "Wait For Pause");
    EXPECT_EQ(dialog.Score(), 100);

    dialog.OnStopState(true);
    Item("Signal Check", "Min Track", 1, 0, 2, 2);  // hides the info line
    // With "Restart" the click sends false, meaning go on, and shows the info line that the
    // completed progress had hidden.
    QTest::mouseClick(ui().btn_state, Qt::LeftButton);
    ASSERT_EQ(stop.count(), 1);
    EXPECT_FALSE(stop.takeFirst().at(0).toBool());
    EXPECT_FALSE(ui().label_info->isHidden());
}

TEST_F(PreviewTest, LabelInfoStateSwitchesBetweenIdleAndDone) {
    StartRun();
    Item("Signal Check", "Min Track", 1, 0, 1, 2);
    // False returns the dialog to its idle texts and sets the bar back, although the run stood at
    // 1 of 2.
    dialog.setLabelInfoState(false);
    EXPECT_EQ(ui().btn_state->text(), "Start");
    EXPECT_TRUE(ui().label_info->text().isEmpty());
    EXPECT_TRUE(ui().label_item->text().isEmpty());
    EXPECT_EQ(ui().progressBar->value(), 0);
    // True shows the finished texts directly, without a run having ended.
    dialog.setLabelInfoState(true);
    EXPECT_EQ(ui().btn_state->text(), "Restart");
    EXPECT_EQ(ui().label_info->text(), "File check OK");
}

TEST_F(PreviewTest, ClosingAsksToPauseAndTellsTheWindow) {
    QSignalSpy closed(&dialog, &ZrAuditPreview::CloseAuditPreDlg);
    // Shown first, so that the check for a hidden dialog at the end reflects the click.
    dialog.show();
    QTest::mouseClick(ui().pushButton_close, Qt::LeftButton);
    EXPECT_EQ(closed.count(), 1);
    // No run was started here; closing sets the text for the pause regardless.
    EXPECT_EQ(ui().label_info->text(), "Wait For Pause");
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(PreviewTest, TilesFlowIntoOneContainerAndForwardTheirSignals) {
    StartRun();
    Item("Signal Check", "Min Track", 3, 0, 1, 3);
    ZrPreviewItem* container = dialog.PreviewItem();
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(ui().scrollArea->widget(), container);
    // Another category does not bring another container: its tile joins the first one in the same
    // flow.
    Item("Drill Check", "Hole Size", 2, 0, 2, 3);
    EXPECT_EQ(dialog.PreviewItem(), container);
    // Two categories and two items give a count of 2, so the category entries add nothing to the
    // flow.
    EXPECT_EQ(container->FlowLayout()->count(), 2);
    // The state goes to the tile added last, which is the current one.
    EXPECT_EQ(container->CurrentItem()->GetState(), 2);

    QSignalSpy shown(&dialog, &ZrAuditPreview::ShowAuditSolDlg);
    QSignalSpy sized(&dialog, &ZrAuditPreview::PCBSizeCal);
    // Raised on the container in place of a click on a tile, to test the dialog's forwarding
    // alone.
    Q_EMIT container->ShowAuditSolDlg(QStringLiteral("Hole Size"));
    Q_EMIT container->PCBSizeCal(true);
    ASSERT_EQ(shown.count(), 1);
    EXPECT_EQ(shown.at(0).at(0).toString(), "Hole Size");
    EXPECT_EQ(sized.count(), 1);

    // Between runs the tiles go and the score comes back.
    dialog.ResetView();
    EXPECT_EQ(dialog.PreviewItem(), nullptr);
    // The scroll area is not left empty: another widget takes the container's place.
    EXPECT_NE(ui().scrollArea->widget(), nullptr);
    EXPECT_EQ(ui().btn_state->text(), "Start");
    EXPECT_EQ(dialog.Score(), 100);
    // A state before any tile is ignored.
    dialog.SetState(1, QString());
}

TEST(PreviewTiles, SizeFollowsLanguageAndDpiFactor) {
    // Tiles are 140 by 80 in English and 60 by 80 in Chinese, times the factor: 140 * 1.5 = 210
    // and 60 * 1.25 = 75. Fractions are cut off, so a top area of 150 * 1.25 = 187.5 becomes 187.
    const struct {
        const char* language;
        double factor;
        QSize tile;
        int topHeight;
    } cases[] = {{"en", 1.0, {140, 80}, 150}, {"zh", 1.0, {60, 80}, 150},
                 {"en", 1.5, {210, 120}, 225}, {"zh", 1.25, {75, 100}, 187}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + std::to_string(c.factor));
        ZrAuditPreview dialog;
        dialog.SetLanguage(QString::fromLatin1(c.language));
        dialog.SetDpiFactor(c.factor);
        dialog.ResetView();
        // The dialog's own size depends on the language alone. At a factor of 1.5 the English one
        // is still 780 by 655.
        EXPECT_EQ(dialog.size(), QLatin1String(c.language) == QLatin1String("en") ? QSize(780, 655) : QSize(783, 525));
        EXPECT_EQ(dialog.Form().widget->minimumHeight(), c.topHeight);
        dialog.AddEntry(QStringLiteral("Signal Check"));
        dialog.AddItem(QStringLiteral("Min Track"));
        ASSERT_NE(dialog.PreviewItem()->CurrentItem(), nullptr);
        EXPECT_EQ(dialog.PreviewItem()->CurrentItem()->size(), c.tile);
        // Cut to whole pixels as well: 50 * 1.25 = 62.5 gives 62.
        EXPECT_EQ(dialog.PreviewItem()->FlowLayout()->horizontalSpacing(), static_cast<int>(50 * c.factor));
    }
}

TEST(PreviewResources, EveryItemHasItsStatePicturesAndTheCloseIcon) {
    int count = 0;
    const AuditItemDescriptor* table = auditItemTable(&count);
    // A fixed number, so an empty or shortened table cannot let the loop pass unnoticed. It must
    // be changed together with the table.
    ASSERT_EQ(count, 24);
    for (int i = 0; i < count; ++i) {
        // The pictures are named after the item's key, not its displayed name. A new item needs
        // four: the moving one for state 0 and one still picture for each of the states 1 to 3.
        const QString base = QStringLiteral(":/icon/img/") + QLatin1String(table[i].key);
        for (const QString& suffix : {QStringLiteral("0.gif"), QStringLiteral("1.png"), QStringLiteral("2.png"),
                                      QStringLiteral("3.png")})
            EXPECT_TRUE(QFile::exists(base + suffix)) << (base + suffix).toStdString();
    }
    // Loading the icon also proves that it can be decoded, which a check for existence would not.
    EXPECT_FALSE(QPixmap(QStringLiteral(":/icon/img/title_bar_img/close_app.png")).isNull());
}

TEST(AuditSolSimple, ShowsTextAndPictureAndAsksForThePreviewOnClose) {
    ZrAuditSolSimple simple;
    EXPECT_EQ(simple.size(), QSize(400, 300));
    EXPECT_EQ(simple.windowTitle(), "ZrAuditSolSimple");
    // Without a call to SetReopenPreview, closing does not bring the progress dialog back.
    EXPECT_FALSE(simple.ReopenPreview());
    QSignalSpy reopen(&simple, &ZrAuditSolSimple::ShowAuditPreDlg);
    // Opened from the visible progress dialog.
    simple.SetReopenPreview(true);
    simple.ShowResult(QStringLiteral("There are 3 test points."), QStringLiteral(":/icon/img/test2.png"),
                      QStringLiteral("https://example.invalid/help"));
    EXPECT_TRUE(simple.isVisible());
    EXPECT_EQ(simple.TextView()->toPlainText(), "There are 3 test points.");
    EXPECT_TRUE(simple.TextView()->isReadOnly());
    // QLabel gives a null pointer when no pixmap was set, so this must hold before the next line
    // follows the pointer.
    ASSERT_NE(simple.PictureView()->pixmap(), nullptr);
    EXPECT_FALSE(simple.PictureView()->pixmap()->isNull());
    EXPECT_TRUE(simple.PictureView()->hasScaledContents());
    EXPECT_TRUE(simple.grab().save(PicturePath("audit_sol_simple")));
    // Closing is what raises the signal, by the flag that was set before the result was shown.
    simple.close();
    EXPECT_EQ(reopen.count(), 1);
    // Opened while the progress dialog was hidden.
    simple.SetReopenPreview(false);
    // An empty picture path and an empty link are accepted.
    simple.ShowResult(QStringLiteral("x"), QString(), QString());
    simple.close();
    // Still the one signal from the first closing.
    EXPECT_EQ(reopen.count(), 1);
}

// Screenshots of the idle dialog, of a run under way (orange badge, three
// tiles and a running one) and of a finished one, for a look at the dialog.
TEST_F(PreviewTest, Screenshots) {
    dialog.show();
    // Lets the pending layout and paint events run before the picture is taken.
    QApplication::processEvents();
    EXPECT_TRUE(dialog.grab().save(PicturePath("audit_preview_idle")));
    StartRun();
    Item("Signal Check", "Min Track", 3, 20, 1, 4);
    // 100 - 20 - 15 = 65, which brings the orange badge.
    Item("Signal Check", "Min Spacing", 2, 15, 2, 4);
    Item("Drill Check", "Hole Size", 1, 0, 3, 4);
    // Stops halfway through the steps of Item, so this tile is still running in the picture.
    dialog.AddItem(QStringLiteral("Hole To Hole"));
    dialog.SetState(0, QStringLiteral(":/icon/img/HoleToHole0.gif"));
    QApplication::processEvents();
    EXPECT_TRUE(dialog.grab().save(PicturePath("audit_preview_running")));
    dialog.onScoreChange(0);
    dialog.SetState(1, QStringLiteral(":/icon/img/HoleToHole1.png"));
    // The progress has to reach 4 of 4 before the stop, or the dialog would show a stopped run and
    // not a finished one.
    dialog.OnProgressRate(4, 4);
    dialog.OnStopState(true);
    QApplication::processEvents();
    EXPECT_TRUE(dialog.grab().save(PicturePath("audit_preview_finished")));
}

}  // namespace
