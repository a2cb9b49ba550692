// The measure panel on a loaded board: its five modes, the measure command
// and following the workspace's operation changes.
#include <QButtonGroup>
#include <QRadioButton>

#include "auditcore/workspace/ZrMessages.h"
#include "auditcore/workspace/ZrOperation.h"
#include "deskshell/shell/tests/document_fixture.h"

namespace {

int CheckedMode(const ZrMeasure* panel) { return panel->btnGroup->checkedId(); }

}  // namespace

TEST(MeasurePanel, EachModeButtonSetsItsModeAndRecordsItsUse) {
    QTemporaryDir dir;
    TestDocument doc;
    doc.OpenTwoLayerBoard(dir.path());
    ZrMeasure* panel = doc.measureDlg;
    EXPECT_EQ(panel->windowTitle(), "Measure");
    QRadioButton* buttons[] = {panel->btn_BP, panel->btn_BC, panel->btn_BN, panel->btn_AR, panel->btn_BM};
    const char* texts[] = {"Between Points", "Between Contours", "Between Nets", "Annular Ring", "Between Midpoints"};
    UsageRecords records;
    for (int mode = 0; mode < 5; ++mode) {
        SCOPED_TRACE(mode);
        EXPECT_EQ(buttons[mode]->text(), texts[mode]);
        QTest::mouseClick(buttons[mode], Qt::LeftButton);
        EXPECT_EQ(doc.ws()->GetMeasureType(), mode);
        EXPECT_EQ(doc.ws()->GetOperationType(), OPERATION_MEASURE);
        EXPECT_EQ(CheckedMode(panel), mode);
    }
    EXPECT_EQ(records.ids, std::vector<int>({17, 18, 19, 20, 21}));
    // The checked button again: its record again, the measurement goes on.
    QTest::mouseClick(panel->btn_BM, Qt::LeftButton);
    EXPECT_EQ(records.ids.back(), 21);
}

TEST(MeasurePanel, ShowingItKeepsARunningMode) {
    QTemporaryDir dir;
    TestDocument doc;
    doc.OpenTwoLayerBoard(dir.path());
    ZrMeasure* panel = doc.measureDlg;
    UsageRecords records;
    // Not measuring: the command starts between points.
    panel->btn_AR->setChecked(true);
    doc.OnShowMeasure();
    EXPECT_EQ(doc.ws()->GetOperationType(), OPERATION_MEASURE);
    EXPECT_EQ(doc.ws()->GetMeasureType(), MEASURE_TYPE_0);
    EXPECT_EQ(CheckedMode(panel), 0);
    EXPECT_TRUE(panel->isVisible());

    QTest::mouseClick(panel->btn_AR, Qt::LeftButton);
    records.ids.clear();
    doc.OnShowMeasure();
    EXPECT_EQ(records.ids, std::vector<int>{16});
    EXPECT_EQ(doc.ws()->GetMeasureType(), MEASURE_ANNULAR_RING);
    EXPECT_EQ(CheckedMode(panel), 3);
}

TEST(MeasurePanel, AnotherOperationUnchecksEveryMode) {
    QTemporaryDir dir;
    TestDocument doc;
    doc.OpenTwoLayerBoard(dir.path());
    ZrMeasure* panel = doc.measureDlg;
    doc.OnShowMeasure();
    QTest::mouseClick(panel->btn_BN, Qt::LeftButton);
    ASSERT_TRUE(panel->isVisible());
    // The workspace reports the rectangle selection (message 1186); the
    // ended measurement hides the panel through its measure window.
    doc.ws()->SetRectSelectOperation();
    EXPECT_EQ(CheckedMode(panel), -1);
    EXPECT_FALSE(panel->isVisible());
    // A mode then starts measuring again in that mode.
    QTest::mouseClick(panel->btn_BN, Qt::LeftButton);
    EXPECT_EQ(doc.ws()->GetOperationType(), OPERATION_MEASURE);
    EXPECT_EQ(doc.ws()->GetMeasureType(), MEASURE_NETS);
    // Told again while measuring: the workspace's mode is checked.
    doc.ws()->SetMeasureType(MEASURE_CENTERS);
    doc.Send(platform::Message::Plain(zrmsg::kOperationReplaced));
    EXPECT_EQ(CheckedMode(panel), 4);
}

TEST(MeasurePanel, AnOperationOutlivingThePanelHidesNothing) {
    QTemporaryDir dir;
    TestDocument doc;
    doc.OpenTwoLayerBoard(dir.path());
    auto* panel = new ZrMeasure();
    panel->winMsg = doc.winMsg;
    panel->ShowMeasure();
    delete panel;
    // Ending the measurement calls the window of the deleted panel.
    doc.ws()->SetSingleSelectOperation();
    EXPECT_EQ(doc.ws()->GetOperationType(), OPERATION_SINGLE_SELECT);
}
