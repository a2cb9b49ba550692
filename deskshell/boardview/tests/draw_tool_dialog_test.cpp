// The drawing-tool dialog and the frame its pages share: the tools and
// their operations, the re-arm from single select, closing, reopening,
// the unit the pages start in, a pick seen by the pages of two document
// windows, and pages without a bridge.
#include <QComboBox>
#include <QLabel>
#include <QStackedWidget>
#include <QToolButton>
#include <QWindow>

#include "boardkit/model/ZrSpirit.h"
#include "deskshell/boardview/ZrBoardWindow.h"
#include "deskshell/boardview/tests/draw_tool_fixture.h"

using namespace drawfix;

namespace {

// Counts the shapes in the preview overlay. The workspace must already have its spirit, which is
// why the closing test asserts that pointer first.
std::size_t OverlayCount(ZrWorkspace* ws) {
    std::vector<ZrGeo*> out;
    ws->GetSpirit()->GetGeoShps(out);
    return out.size();
}

}  // namespace

TEST(DrawTool, EachToolMakesItsOperationAndShowsItsPage) {
    DrawRig b;
    ZrDrawTool* tool = b.Tool();
    // The line tool is the one a newly opened dialog has on, so it stands last: by then another
    // tool is active and its click has to change both the operation and the page. It is also the
    // tool the repeated click below needs.
    const struct {
        QRadioButton* button;
        OperationType type;
        QWidget* page;
    } tools[] = {
        {tool->radioButton_pad, OPERATION_ADD_PAD, tool->page_pad},
        {tool->radioButton_arc, OPERATION_ADD_ARC, tool->page_arc},
        {tool->radioButton_polygon, OPERATION_ADD_POLYGON, tool->page_polygon},
        {tool->radioButton_text, OPERATION_ADD_STRING, tool->page_text},
        {tool->radioButton_line, OPERATION_ADD_SEG, tool->page_line},
    };
    for (const auto& t : tools) {
        b.Choose(t.button);
        EXPECT_EQ(b.ws()->GetOperationType(), t.type);
        EXPECT_EQ(tool->stackedWidget->currentWidget(), t.page);
    }
    // The loop compares names only and would not notice renumbered operation types; these two
    // checks hold the numbers themselves.
    EXPECT_EQ(OPERATION_ADD_SEG, 9);
    EXPECT_EQ(OPERATION_ADD_STRING, 11);
    // The tool that is on, clicked again, gives its page's fields again.
    b.Current<ZrAddSegOperation>()->SetPositive(false);
    // The operation was changed behind the page's back. A radio button that is already checked
    // emits clicked() again but not toggled(), so the page must hand over its fields on the click
    // itself.
    b.Choose(tool->radioButton_line);
    EXPECT_TRUE(b.Current<ZrAddSegOperation>()->positive);
}

TEST(DrawTool, AClickIntoTheDialogPutsTheToolBackOnlyAfterSingleSelect) {
    DrawRig b;
    ZrDrawTool* tool = b.Tool();
    b.Choose(tool->radioButton_pad);
    // Single select stands for a tool that was dropped, so the next click into the dialog arms the
    // pad tool again. The measuring operation set afterwards is another tool at work, and the same
    // click must leave it alone.
    b.ws()->SetSingleSelectOperation();
    QTest::mouseClick(tool, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    EXPECT_EQ(b.ws()->GetOperationType(), OPERATION_ADD_PAD);
    b.ws()->SetMeasureOperation(nullptr);
    QTest::mouseClick(tool, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    EXPECT_EQ(b.ws()->GetOperationType(), OPERATION_MEASURE);
}

TEST(DrawTool, ClosingClearsThePreviewAndReturnsToSingleSelect) {
    const struct {
        const char* how;
        void (*close)(ZrDrawTool*);
    } ways[] = {
        {"Close button", [](ZrDrawTool* t) { QTest::mouseClick(t->close_btn, Qt::LeftButton); }},
        {"window closed", [](ZrDrawTool* t) { t->close(); }},
    };
    for (const auto& w : ways) {
        SCOPED_TRACE(w.how);
        DrawRig b(true);
        ASSERT_NE(b.ws()->GetSpirit(), nullptr);
        ZrDrawTool* tool = b.Tool();
        b.Click(1, 1);
        // The click fixes the start of a line and the move draws its preview. The assertion that
        // follows makes sure there is something to clear, so that the 0 after closing means
        // something.
        b.Current<ZrAddSegOperation>()->OnMouseMove(AcGePoint2d(3, 3));
        ASSERT_GT(OverlayCount(b.ws()), 0u);
        w.close(tool);
        EXPECT_FALSE(tool->isVisible());
        EXPECT_EQ(OverlayCount(b.ws()), 0u);
        EXPECT_EQ(b.ws()->GetOperationType(), OPERATION_SINGLE_SELECT);
    }
}

TEST(DrawTool, ReopenedItGivesTheNewOperationTheFieldsItShows) {
    DrawRig b;
    ZrDrawTool* tool = b.Tool();
    DrawRig::Enter(tool->page_line->lineEdit_size, "30");
    tool->page_line->comboBox_polarity->setCurrentIndex(1);
    tool->close_btn->click();
    // Closing only hides the dialog. The document keeps the same object, and with it the fields
    // that the next operation is filled from.
    EXPECT_EQ(b.doc.drawTool, tool);
    b.doc.ShowDrawTool();
    EXPECT_EQ(b.doc.drawTool, tool);
    EXPECT_EQ(b.doc.findChildren<ZrDrawTool*>().size(), 1);
    // Fetched only now because closing replaced the earlier operation with single select.
    auto* op = b.Current<ZrAddSegOperation>();
    ASSERT_NE(op, nullptr);
    // 30 mil is 0.762 mm, and the aperture's radius is half of that, 0.381.
    EXPECT_NEAR(Radius(op->GetSymBol()), 0.381, 1e-12);
    EXPECT_FALSE(op->positive);
    // The polygon page feeds a new operation even before the dialog shows.
    b.Choose(tool->radioButton_polygon);
    QTest::mouseClick(tool->page_polygon->radioButton_rect, Qt::LeftButton);
    tool->close_btn->click();
    tool->RefreshTool();
    ASSERT_NE(b.Current<ZrAddPolygonOperation>(), nullptr);
    EXPECT_EQ(b.Current<ZrAddPolygonOperation>()->shapType, ZrAddPolygonOperation::RECTANGLE);
}

TEST(DrawTool, PagesStartInTheUnitTheWorkspaceAlreadyHas) {
    // The rig switches to millimetres before Tool() opens the dialog, so the pages have to take
    // the unit from the workspace and cannot rely on a later change notice.
    DrawRig b(true);
    ZrDrawTool* tool = b.Tool();
    for (QLabel* l : {tool->page_line->unit_label, tool->page_pad->unit_label, tool->page_pad->label_3,
                      tool->page_arc->unit_label, tool->page_text->unit_label, tool->page_text->unit_label_2})
        EXPECT_EQ(l->text(), "mm") << l->objectName().toStdString();
    // The starting 20 mil becomes 20 x 0.0254 = 0.508 mm and the arc radius of 80 mil becomes
    // 2.032 mm. The line's aperture keeps half the width, 0.254.
    EXPECT_EQ(tool->page_line->lineEdit_size->text(), "0.508");
    EXPECT_EQ(tool->page_arc->lineEdit_custom_radius->text(), "2.032");
    EXPECT_NEAR(Radius(b.Current<ZrAddSegOperation>()->GetSymBol()), 0.254, 1e-12);
    // "20" typed now means 20 mm.
    DrawRig::Enter(tool->page_line->lineEdit_size, "20");
    // Half of 20 mm is 10. Read as mil, the same text would give 0.254.
    EXPECT_NEAR(Radius(b.Current<ZrAddSegOperation>()->GetSymBol()), 10, 1e-12);
}

TEST(DrawTool, TheCursorIsTheHandFromTheGrabToThePick) {
    DrawRig b;
    ZrDrawTool* tool = b.Tool();
    QSignalSpy cursor(tool, &ZrDrawTool::setmouseCursorChanged);
    QTest::mouseClick(tool->page_line->toolButton_grap, Qt::LeftButton);
    ASSERT_GE(cursor.count(), 1);
    // 0 asks for the hand and 1 for the arrow. The board window has to follow both, so its real
    // cursor is compared as well as the signal.
    EXPECT_EQ(cursor.last().at(0).toInt(), 0);
    ZrBoardWindow* window = b.doc.view->BoardWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->cursor().shape(), Qt::OpenHandCursor);
    b.Click(kRoundX, kFlashY);
    EXPECT_EQ(cursor.last().at(0).toInt(), 1);
    EXPECT_EQ(window->cursor().shape(), Qt::ArrowCursor);
    // The round flash is 0.254 mm wide and this window shows inches, so the field reads 0.254 /
    // 0.0254 = 10 mil.
    EXPECT_EQ(tool->page_line->lineEdit_size->text(), "10");
}

// A pick reaches every page of every document window; only the pages whose
// own workspace runs their kind of operation, with an aperture, take it.
TEST(DrawToolFrame, APickChangesOnlyThePagesWhoseOperationMatches) {
    DrawRig a(true);
    DrawRig other(true);
    ZrDrawTool* toolA = a.Tool();
    ZrDrawTool* toolB = other.Tool();
    other.Choose(toolB->radioButton_pad);
    QSignalSpy lineB(toolB->page_line, &ZrDrawToolPage::mouseChange);
    QSignalSpy padB(toolB->page_pad, &ZrDrawToolPage::mouseChange);
    QSignalSpy textB(toolB->page_text, &ZrDrawToolPage::mouseChange);
    // Window B runs the pad operation, so its pad page is the likeliest to take a pick made in
    // window A by mistake. Its width is noted before the pick and compared after it.
    const QString padWidthB = toolB->page_pad->lineEdit_size->text();

    QTest::mouseClick(toolA->page_line->toolButton_grap, Qt::LeftButton);
    a.Click(kRectX, kFlashY);
    EXPECT_EQ(toolA->page_line->lineEdit_size->text(), "0.5 0.3");
    // This page shares the workspace of the pick, but that workspace runs the line operation, so
    // the pad page keeps its width.
    EXPECT_EQ(toolA->page_pad->lineEdit_size->text(), "0.508");
    EXPECT_EQ(toolB->page_line->lineEdit_size->text(), "0.508");
    EXPECT_EQ(toolB->page_pad->lineEdit_size->text(), padWidthB);
    EXPECT_EQ(lineB.count(), 0);
    EXPECT_EQ(padB.count(), 0);
    // The text page asks for the arrow whenever its workspace has a work layer.
    ASSERT_EQ(textB.count(), 1);
    EXPECT_EQ(textB.first().at(0).toInt(), 1);
}

TEST(DrawToolFrame, PagesWithoutABridgeOrABoardIgnoreEverything) {
    ZrWorkspace* empty = ZrWorkspace::Create();
    // Kept to show at the end that no click or field change replaced the workspace's operation.
    ZrOperation* const startOperation = empty->getOperation();
    ZrWinMsg noBoard;
    noBoard.workspace = empty;
    // The cast gives both list entries one type; a bare nullptr beside a ZrWinMsg* would not let
    // the compiler deduce the list.
    for (ZrWinMsg* bridge : {static_cast<ZrWinMsg*>(nullptr), &noBoard}) {
        SCOPED_TRACE(bridge ? "a workspace without a work step" : "no bridge");
        ZrDrawTool tool;
        tool.SetWinMsg(bridge);
        tool.show();
        for (QRadioButton* b : {tool.radioButton_pad, tool.radioButton_arc, tool.radioButton_polygon,
                                tool.radioButton_text, tool.radioButton_line})
            QTest::mouseClick(b, Qt::LeftButton);
        // None of the five clicks may turn the page when there is no board to work on, so the
        // starting page stays.
        EXPECT_EQ(tool.stackedWidget->currentWidget(), tool.page_line);
        QSignalSpy cursor(tool.page_line, &ZrDrawToolPage::mouseChange);
        QTest::mouseClick(tool.page_line->toolButton_grap, Qt::LeftButton);
        // The line page's grab button turns the cursor before any test.
        ASSERT_EQ(cursor.count(), 1);
        EXPECT_EQ(cursor.first().at(0).toInt(), 0);
        DrawRig::Enter(tool.page_line->lineEdit_size, "7");
        tool.page_pad->comboBox_shape_setting->setCurrentIndex(2);
        tool.page_arc->comboBox_shape_setting->setCurrentIndex(1);
        tool.page_text->comboBox_rotate->setCurrentIndex(2);
        tool.onUnitChange(1);
        ZrWorkspace::GetGlobalWorkspace()->GetSubject()->DrawNotify();
        // A conversion to millimetres would have turned 7 into 0.1778, and a pick would have
        // overwritten it. The text shows that both notices were ignored.
        EXPECT_EQ(tool.page_line->lineEdit_size->text(), "7");
        EXPECT_EQ(tool.page_line->unit_label->text(), "mil");
        EXPECT_EQ(tool.page_pad->lineEdit_size->text(), "20");
        EXPECT_EQ(empty->getOperation(), startOperation);
        tool.close_btn->click();
        EXPECT_FALSE(tool.isVisible());
    }
    // Released only after the loop, since the dialog of the last pass holds a bridge to this
    // workspace until it is destroyed.
    empty->Release();
}
