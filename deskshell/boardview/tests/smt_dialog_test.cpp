// The SMT pad count dialog on a loaded board: the seven counts from the
// analyser, the group buttons that mark and unmark their pads, the cleared
// result, the board without a job and the form as the user sees it.
#include <QLineEdit>
#include <QPushButton>

#include "auditcore/bomsmt/SmtAnalyze.h"
#include "boardkit/shapes/ZrGeo.h"
#include "deskshell/boardview/ZrSmtAnalyze.h"
#include "deskshell/boardview/tests/analysis_fixture.h"
#include "deskshell/shell/ZrTranslate.h"
#include "deskshell/testsupport/EventWaits.h"

using analysisfix::Flash;
using analysisfix::Gerber;

namespace {

// Paste on the top side only: three SMD pads with paste and mask openings,
// one plug-in pad over a hole on both masks and a bare bottom mask opening,
// inside a 50 x 50 mm outline.
std::vector<std::pair<QString, std::string>> TopPasteBoard() {
    // One string serves copper, paste and top mask, so the three openings coincide exactly with
    // their pads. The first test expects three top paste entries, so a pad added here changes its
    // numbers.
    const std::string pads = Flash(10, 10, 12) + Flash(12, 10, 12) + Flash(14, 10, 12);
    return {{"o.gko", Gerber(analysisfix::Rectangle(0, 0, 50, 50))},
            {"top.gtl", Gerber(pads + Flash(30, 30, 13))},
            {"top.gtp", Gerber(pads)},
            {"top.gts", Gerber(pads + Flash(30, 30, 13))},
            {"bot.gbs", Gerber(Flash(30, 30, 13) + Flash(20, 20, 12))},
            {"d.drl", "M48\nMETRIC\nT1C1.000\n%\nT1\nX30.000Y30.000\nM30\n"}};
}

// Each test builds its own board and dialog, so toggles, marks and layer visibility start fresh
// and no test depends on another having run.
struct SmtBoard : layerfix::LayerRig {
    SmtBoard() : layerfix::LayerRig(TopPasteBoard()) { dialog = editfix::Attached<ZrSmtAnalyze>(*this); }
    ZrSmtAnalyze* dialog = nullptr;
    // Layers come back in the step's own order, so comparing two results checks the order as well
    // as which layers are visible.
    std::vector<ZrLayerref*> Shown() const {
        std::vector<ZrLayerref*> out;
        for (ZrLayerref* l : doc.step()->GetAllLayerref())
            if (l->IsShow()) out.push_back(l);
        return out;
    }
    // Counts pointers, not distinct shapes: a shape listed in two entries counts twice. Shapes
    // below counts in the same way, so the two totals can be compared directly.
    static std::size_t SelectedShapes(const std::vector<SmtShpShow>& list) {
        std::size_t n = 0;
        for (const SmtShpShow& e : list)
            for (ZrGeoShape* s : e.shapes) n += s && s->IsSelected() ? 1 : 0;
        return n;
    }
    // Null entries are skipped here just as in SelectedShapes, so equal totals mean that no listed
    // shape was left unmarked.
    static std::size_t Shapes(const std::vector<SmtShpShow>& list) {
        std::size_t n = 0;
        for (const SmtShpShow& e : list)
            for (ZrGeoShape* s : e.shapes) n += s ? 1 : 0;
        return n;
    }
    // The order is fixed: paste layers, top paste, bottom paste, their sum, top plug, bottom plug,
    // their sum. Expected lists are compared by position, and index 1 is read as the top paste
    // count.
    QStringList Fields() const {
        QStringList out;
        for (QLineEdit* f : {dialog->lineEdit_pasteLryCount, dialog->lineEdit_topPasteEnts,
                             dialog->lineEdit_botPasteEnts, dialog->lineEdit_pasterCount, dialog->lineEdit_topPlugEnts,
                             dialog->lineEdit_botPlugEnts, dialog->lineEdit_plugCount})
            out << f->text();
        return out;
    }
    // A real mouse click goes through the button's signal, so the connection to the handler is
    // tested along with the handler itself.
    void Press(QPushButton* b) const { QTest::mouseClick(b, Qt::LeftButton); }
};

const QStringList kZeros = {"0", "0", "0", "0", "0", "0", "0"};

}  // namespace

TEST(SmtPadCount, TopPasteOnlyGivesOneSideAndTheSumsOfTheLists) {
    SmtBoard b;
    EXPECT_EQ(b.Fields(), kZeros);
    for (QLineEdit* f : b.dialog->findChildren<QLineEdit*>()) EXPECT_TRUE(f->isReadOnly());
    UsageRecords records;
    b.Press(b.dialog->btn_cal);
    const SmtAnalyze* a = b.dialog->Analyser();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->step, b.doc.step());
    ASSERT_EQ(a->topPasteList.size(), 3u);
    EXPECT_TRUE(a->botPasteList.empty());
    // The plug total is worked out from the analyser's lists, so the test checks that the fields
    // agree with the lists without fixing how many plug entries each side has.
    const QString plugs = QString::number(a->topPlugList.size() + a->botPlugList.size());
    // One paste layer, three top entries, no bottom entries and 3 + 0 = 3 in total; the plug
    // fields follow the same pattern.
    EXPECT_EQ(b.Fields(), (QStringList{"1", "3", "0", "3", QString::number(a->topPlugList.size()),
                                       QString::number(a->botPlugList.size()), plugs}));
    EXPECT_GE(a->topPlugList.size(), 1u);
    EXPECT_EQ(records.ids, std::vector<int>{ZrSmtAnalyze::kUsageRecord});

    // A second count starts from a fresh analyser with the same counts.
    b.Press(b.dialog->btn_cal);
    // The pointer taken from the first count is not read after this second press; only the
    // dialog's fields are, because the analyser may have been replaced.
    EXPECT_EQ(b.Fields()[1], "3");
    EXPECT_EQ(records.ids.size(), 2u);
}

TEST(SmtPadCount, AGroupButtonMarksThenUnmarksAndAnotherGroupResetsTheToggles) {
    SmtBoard b;
    b.Press(b.dialog->btn_cal);
    const SmtAnalyze* a = b.dialog->Analyser();
    ZrLayerref* paste = b.Layer("top.gtp");
    ASSERT_EQ(a->topPasteList.front().layerref, paste);
    const std::size_t all = SmtBoard::Shapes(a->topPasteList);
    // Guards the comparisons below: with no shapes at all, "every shape is marked" would hold even
    // if the button did nothing.
    ASSERT_GT(all, 0u);
    // The outline is switched on first, so finding it hidden after the press proves that the
    // button hid it.
    b.doc.step()->SetProfileShow(true);
    QSignalSpy lp(b.bridge(), &ZrWinMsg::UpdateLP);
    const std::size_t redraws = b.Redraws();

    // First press: only the top paste layer, its pads marked.
    b.Press(b.dialog->btn_topPasteEnts);
    EXPECT_EQ(b.Shown(), std::vector<ZrLayerref*>{paste});
    EXPECT_EQ(SmtBoard::SelectedShapes(a->topPasteList), all);
    EXPECT_FALSE(b.doc.step()->IsProfileShow());
    // MarksNext tells what the next press of that group will do, so it turns false once the pads
    // are marked and true again once they are unmarked.
    EXPECT_FALSE(b.dialog->MarksNext(ZrSmtAnalyze::TopPaste));
    EXPECT_EQ(lp.count(), 1);
    EXPECT_GT(b.Redraws(), redraws);

    // Second press: the same layer alone, unmarked.
    b.Press(b.dialog->btn_topPasteEnts);
    EXPECT_EQ(b.Shown(), std::vector<ZrLayerref*>{paste});
    EXPECT_EQ(SmtBoard::SelectedShapes(a->topPasteList), 0u);
    EXPECT_TRUE(b.dialog->MarksNext(ZrSmtAnalyze::TopPaste));

    // Top paste, then the plug group, then top paste again: it marks again.
    b.Press(b.dialog->btn_topPasteEnts);
    b.Press(b.dialog->btn_topPlugEnts);
    // Pressing another group clears the marks of the previous one and also resets its toggle.
    // Without that reset, the next top paste press would unmark instead of mark.
    EXPECT_EQ(SmtBoard::SelectedShapes(a->topPasteList), 0u);
    EXPECT_EQ(SmtBoard::SelectedShapes(a->topPlugList), SmtBoard::Shapes(a->topPlugList));
    EXPECT_TRUE(b.dialog->MarksNext(ZrSmtAnalyze::TopPaste));
    EXPECT_FALSE(b.dialog->MarksNext(ZrSmtAnalyze::TopPlug));
    b.Press(b.dialog->btn_topPasteEnts);
    EXPECT_EQ(SmtBoard::SelectedShapes(a->topPasteList), all);
    EXPECT_EQ(SmtBoard::SelectedShapes(a->topPlugList), 0u);
}

// The board has no bottom paste file, so the bottom paste list is empty after the count.
TEST(SmtPadCount, AnEmptyGroupOnlyFlipsItsToggleAndHidesNothing) {
    SmtBoard b;
    b.Press(b.dialog->btn_cal);
    const std::vector<ZrLayerref*> before = b.Shown();
    QSignalSpy lp(b.bridge(), &ZrWinMsg::UpdateLP);
    const std::size_t redraws = b.Redraws();
    b.Press(b.dialog->btn_botPasteEnts);
    EXPECT_EQ(b.Shown(), before);
    EXPECT_FALSE(b.dialog->MarksNext(ZrSmtAnalyze::BotPaste));
    EXPECT_EQ(lp.count(), 0);
    // The view is redrawn even though no layer changed and no UpdateLP was sent; the two signs of
    // a press are independent.
    EXPECT_GT(b.Redraws(), redraws);
    b.Press(b.dialog->btn_botPasteEnts);
    EXPECT_TRUE(b.dialog->MarksNext(ZrSmtAnalyze::BotPaste));
}

TEST(SmtPadCount, ClearResultShowsZerosAndMakesTheButtonsInert) {
    SmtBoard b;
    b.Press(b.dialog->btn_cal);
    b.Press(b.dialog->btn_topPasteEnts);
    b.dialog->ClearResult();
    EXPECT_EQ(b.dialog->Analyser(), nullptr);
    EXPECT_EQ(b.Fields(), kZeros);
    // The toggles keep their values.
    EXPECT_FALSE(b.dialog->MarksNext(ZrSmtAnalyze::TopPaste));
    // The earlier press left the paste layer alone on show. All layers are shown again so that a
    // button still hiding layers would change the list compared below.
    for (ZrLayerref* l : b.doc.step()->GetAllLayerref()) b.doc.step()->SetShowLayerref(l, true);
    const std::vector<ZrLayerref*> before = b.Shown();
    const std::size_t redraws = b.Redraws();
    for (QPushButton* button :
         {b.dialog->btn_topPasteEnts, b.dialog->btn_botPasteEnts, b.dialog->btn_topPlugEnts, b.dialog->btn_botPlugEnts})
        b.Press(button);
    EXPECT_EQ(b.Shown(), before);
    // Still false after a press of this very button: without an analyser a press does not even
    // flip the toggle, unlike a press on an empty group.
    EXPECT_FALSE(b.dialog->MarksNext(ZrSmtAnalyze::TopPaste));
    EXPECT_EQ(b.Redraws(), redraws);
    // Closing without an analyser redraws nothing.
    b.dialog->show();
    b.Press(b.dialog->btn_close);
    EXPECT_FALSE(b.dialog->isVisible());
    EXPECT_EQ(b.Redraws(), redraws);
}

TEST(SmtPadCount, ClosingTakesTheMarksOffTheBoard) {
    SmtBoard b;
    b.dialog->show();
    b.Press(b.dialog->btn_cal);
    b.Press(b.dialog->btn_topPasteEnts);
    ASSERT_GT(SmtBoard::SelectedShapes(b.dialog->Analyser()->topPasteList), 0u);
    const std::size_t redraws = b.Redraws();
    b.Press(b.dialog->btn_close);
    EXPECT_FALSE(b.dialog->isVisible());
    // The analyser outlives the closing, so its list can still be read to prove that the marks are
    // gone.
    EXPECT_EQ(SmtBoard::SelectedShapes(b.dialog->Analyser()->topPasteList), 0u);
    EXPECT_GT(b.Redraws(), redraws);
}

TEST(SmtPadCount, WithoutAJobTheCountIsZeroAndTheButtonsDoNothing) {
    TestDocument doc;
    auto* dialog = new ZrSmtAnalyze(&doc);
    // The dialog is built by hand here, not through Attached, so its bridge has to be set before
    // the first click.
    dialog->winMsg = doc.winMsg;
    UsageRecords records;
    QTest::mouseClick(dialog->btn_cal, Qt::LeftButton);
    // Counting without a job still creates an analyser and still writes a usage record; the
    // results are just zero.
    ASSERT_NE(dialog->Analyser(), nullptr);
    EXPECT_EQ(dialog->lineEdit_pasterCount->text(), "0");
    EXPECT_EQ(dialog->lineEdit_pasteLryCount->text(), "0");
    EXPECT_EQ(records.ids, std::vector<int>{ZrSmtAnalyze::kUsageRecord});
    QTest::mouseClick(dialog->btn_topPasteEnts, Qt::LeftButton);
    // The toggle stays at "mark" here, whereas an empty group on a loaded board flips it.
    EXPECT_TRUE(dialog->MarksNext(ZrSmtAnalyze::TopPaste));
    // An unbound dialog counts nothing either, and does not fail.
    ZrSmtAnalyze unbound;
    QTest::mouseClick(unbound.btn_cal, Qt::LeftButton);
    EXPECT_EQ(unbound.lineEdit_topPasteEnts->text(), "0");
}

TEST(SmtPadCount, ACountOfAnotherBoardIsNotMarkedOnThisOne) {
    SmtBoard b;
    b.Press(b.dialog->btn_cal);
    // The document's view now shows another design without a count made.
    SmtBoard other;
    // Swapping the bridge leaves the dialog with an analyser whose step belongs to the first board
    // while the view belongs to the second. The press must touch neither board nor the toggle.
    b.dialog->winMsg = other.bridge();
    const std::vector<ZrLayerref*> before = other.Shown();
    b.Press(b.dialog->btn_topPasteEnts);
    EXPECT_EQ(other.Shown(), before);
    EXPECT_EQ(SmtBoard::SelectedShapes(b.dialog->Analyser()->topPasteList), 0u);
    EXPECT_TRUE(b.dialog->MarksNext(ZrSmtAnalyze::TopPaste));
}

TEST(SmtPadCount, TheFormInEnglishShowsItsCountsWhole) {
    // The language is set before the dialog is built, since the captions checked below are the
    // English ones.
    ZrTranslate::GetInstance()->SetLanguage(QStringLiteral("en"));
    SmtBoard b;
    EXPECT_EQ(b.dialog->windowTitle(), "Calculate Soldering Pads");
    EXPECT_EQ(b.dialog->btn_topPasteEnts->text(), "Check");
    b.dialog->ResetFocus();
    b.Press(b.dialog->btn_cal);
    analysisfix::Look(b.dialog, PELLORA_PICTURE_DIR, "smt_pad_count");
    b.dialog->ResetFocus();
    // Focus arrives through the event loop, so the test polls for it up to a limit instead of
    // checking once straight after ResetFocus.
    EXPECT_TRUE(QTest::qWaitFor([&] { return b.dialog->label_pasteLryCount->hasFocus(); }, eventwaits::kHangMs));
}
