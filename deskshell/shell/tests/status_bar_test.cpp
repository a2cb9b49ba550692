// The document window's status bar on a loaded board: the selection count,
// the cursor position, unit switching and the snap modes.
#include <QComboBox>
#include <QToolButton>

#include "auditcore/workspace/ZrMessages.h"
#include "auditcore/workspace/ZrOperation.h"
#include "boardkit/model/ZrContext.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrLayerref.h"
#include "deskshell/shell/tests/document_fixture.h"

namespace {

// The board of the loading tests with four features on its top copper.
void OpenFourFeatureBoard(TestDocument& doc, const QString& folder) {
    loadfix::WriteTwoLayerSet(folder);
    loadfix::WriteText(folder + "/demo.gtl",
                       "%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.0100*%\n%ADD11R,0.0600X0.0600*%\n"
                       "D10*\nX1000Y1000D02*\nX15000Y1000D01*\nX1000Y3000D02*\nX15000Y3000D01*\n"
                       "D11*\nX5000Y5000D03*\nX9000Y5000D03*\nM02*\n");
    doc.Open(loadfix::SetUrls(folder));
}

ZrLayerref* LayerWithEntities(ZrStep* step, std::size_t count) {
    for (ZrLayerref* layer : step->GetAllLayerref())
        if (layer->GetAllEntity().size() == count) return layer;
    return nullptr;
}

// Makes the window pixel (100, H - 200) show the board point (25.4, 50.8) mm.
void PlaceBoardPointAt100(ZrContext* context) {
    const double k = 0.254;
    context->SetViewMatrix(BoundBox(0.0, context->GetWindowWidth() * k, 0.0, context->GetWindowHeight() * k));
}

}  // namespace

TEST(StatusBar, SelectionCountsWorkAndAffectedLayersOnly) {
    QTemporaryDir dir;
    TestDocument doc;
    OpenFourFeatureBoard(doc, dir.path());
    ZrLayerref* work = LayerWithEntities(doc.step(), 4);
    ZrLayerref* bottom = LayerWithEntities(doc.step(), 2);
    ASSERT_TRUE(work && bottom);
    for (ZrLayerref* layer : doc.step()->GetAllLayerref()) {
        layer->SetWork(layer == work);
        layer->SetAffect(layer == bottom);
        // A selection on a layer that is neither is not counted.
        for (ZrEntity* e : layer->GetAllEntity()) e->SetSelected(layer != work && layer != bottom);
    }
    const auto entities = work->GetAllEntity();
    for (int i = 0; i < 3; ++i) entities[i]->SetSelected(true);
    // A stale flag on the affected layer is cleared.
    bottom->setIsSelect(true);
    doc.Send(platform::Message::Plain(zrmsg::kSelectionChanged));
    EXPECT_EQ(doc.label_sel->text(), "Selected : 3");
    EXPECT_TRUE(work->GetIsSelect());
    EXPECT_FALSE(bottom->GetIsSelect());

    // While a picture replaces the board the count stays as it was.
    doc.winMsg->showImage = true;
    entities[3]->SetSelected(true);
    doc.Send(platform::Message::Plain(zrmsg::kSelectionChanged));
    EXPECT_EQ(doc.label_sel->text(), "Selected : 3");
}

TEST(StatusBar, CursorPositionInInchesOrMillimetres) {
    QTemporaryDir dir;
    TestDocument doc;
    doc.ShowWindow();
    doc.OpenTwoLayerBoard(dir.path());
    ZrContext* context = doc.ws()->GetActiveContext();
    PlaceBoardPointAt100(context);
    const int y = context->GetWindowHeight() - 200;

    doc.ws()->SetCurUnitMode(ZR_UNIT_INCH);
    Q_EMIT doc.winMsg->PosInGL(100, y);
    EXPECT_EQ(doc.label_cood->text(), "X:1.00, Y:2.00");
    doc.ws()->SetCurUnitMode(ZR_UNIT_MM);
    Q_EMIT doc.winMsg->PosInGL(100, y);
    EXPECT_EQ(doc.label_cood->text(), "X:25.40, Y:50.80");

    // The picture view clears the position and shows no new one.
    doc.OnSetIsShowImg(true);
    Q_EMIT doc.winMsg->PosInGL(100, y);
    EXPECT_EQ(doc.label_cood->text(), QString());
}

TEST(StatusBar, PositionNeedsAContextAndAJob) {
    TestDocument doc;
    // Neither context nor job: nothing is shown.
    doc.OnPosInGL(10, 10);
    EXPECT_EQ(doc.label_cood->text(), QString());
}

TEST(StatusBar, UnitSwitchingEmitsOnceAndSticksForTheNextDesign) {
    QTemporaryDir dir;
    TestDocument doc;
    doc.OpenTwoLayerBoard(dir.path() + "/a");
    QSignalSpy units(&doc, &DeskShell::UnitChange);
    EXPECT_EQ(doc.ui->toolButton->text(), "Inch");
    EXPECT_EQ(doc.ws()->GetCurUnitMode(), ZR_UNIT_INCH);

    doc.OnMM();
    doc.OnMM();
    ASSERT_EQ(units.count(), 1);
    EXPECT_EQ(units.at(0).at(0).toInt(), 1);
    EXPECT_EQ(doc.ui->toolButton->text(), "MM");
    EXPECT_EQ(doc.ws()->GetCurUnitMode(), ZR_UNIT_MM);
    EXPECT_TRUE(DeskShell::lastUnitIsMM);

    // A second design, made current, loads in millimetres.
    ZrGLWidget* second = doc.AddView(true);
    doc.ws()->setWorkSpaceIsActive(false);
    doc.winMsg = second->winMsg;
    std::swap(doc.view, second);
    EXPECT_EQ(doc.ws()->GetCurUnitMode(), ZR_UNIT_INCH);
    doc.OpenTwoLayerBoard(dir.path() + "/b");
    EXPECT_EQ(doc.ws()->GetCurUnitMode(), ZR_UNIT_MM);

    doc.OnInch();
    EXPECT_EQ(units.count(), 3);
    EXPECT_EQ(units.at(2).at(0).toInt(), 0);
    EXPECT_EQ(doc.ui->toolButton->text(), "Inch");
    EXPECT_FALSE(DeskShell::lastUnitIsMM);
}

TEST(StatusBar, UnitsWaitForAReadyDesign) {
    TestDocument doc;
    QSignalSpy units(&doc, &DeskShell::UnitChange);
    // No job yet, then a job that is not ready.
    doc.OnMM();
    doc.WorkStep();
    doc.winMsg->ready = false;
    doc.OnMM();
    EXPECT_EQ(units.count(), 0);
    EXPECT_EQ(doc.ws()->GetCurUnitMode(), ZR_UNIT_INCH);
    doc.winMsg->ready = true;
    doc.OnMM();
    EXPECT_EQ(units.count(), 1);
    doc.OnInch();
}

TEST(StatusBar, InchWhileMeasuringShowsTheResultInMil) {
    QTemporaryDir dir;
    TestDocument doc;
    doc.OpenTwoLayerBoard(dir.path());
    doc.OnMM();
    doc.ws()->SetMeasureOperation(nullptr);
    ASSERT_EQ(doc.ws()->GetOperationType(), OPERATION_MEASURE);
    doc.Send(platform::Message::Points(zrmsg::kMeasureDone, {0, 0}, {3, 4}));
    EXPECT_EQ(doc.StatusText(), "DX = 3.000mm, DY = 4.000mm, D = 5.000mm");
    doc.OnInch();
    EXPECT_EQ(doc.StatusText(), "DX = 118.110mil, DY = 157.480mil, D = 196.850mil");
}

TEST(StatusBar, SnapComboSetsTheWorkspaceSnapType) {
    TestDocument doc;
    QComboBox* combo = doc.ui->comboBox_snap;
    const char* texts[] = {"Sbap Off",       "Snap Grid",     "Snap center",  "Snap skeleton",  "Snap edge",
                           "Snap Intersect", "Snap Midpoint", "Snap Profile", "Snap Arc Center"};
    ASSERT_EQ(combo->count(), 9);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(combo->itemText(i), texts[i]);
    combo->setCurrentIndex(4);
    EXPECT_EQ(doc.ws()->GetSnapType(), SNAP_EDGE);
    combo->setCurrentIndex(0);
    EXPECT_EQ(doc.ws()->GetSnapType(), SNAP_OFF);
    // A combo box emptied by its owner reports -1: the snap type stays.
    doc.onSnapCurrentIndexChanged(-1);
    EXPECT_EQ(doc.ws()->GetSnapType(), SNAP_OFF);
}
