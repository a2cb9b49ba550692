// The command box: coordinate pairs, the rejection of non-numbers, numbers
// read whatever the locale, Enter against a lost focus, and the hidden words.
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QToolButton>
#include <clocale>
#include <cmath>
#include <string>

#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"

#include "auditcore/workspace/ZrOperation.h"
#include "auditcore/workspace/ZrUndoStack.h"
#include "deskshell/shell/ZrCommandText.h"
#include "deskshell/shell/tests/document_fixture.h"
#include "deskshell/testsupport/EventWaits.h"

namespace {

void Type(TestDocument& doc, const QString& text) {
    doc.ui->lineEdit_command->setText(text);
    doc.onCommandOkBtnClicked();
}

// A document measuring between points on the loaded board; a command click
// at the second point reports both points.
void StartMeasuring(TestDocument& doc, const QString& folder) {
    doc.OpenTwoLayerBoard(folder);
    doc.ws()->SetMeasureType(MEASURE_TYPE_0);
    doc.ws()->SetMeasureOperation(nullptr);
    ASSERT_EQ(doc.ws()->GetOperationType(), OPERATION_MEASURE);
}

}  // namespace

TEST(CommandText, PairsAndWhatIsNoPair) {
    const struct {
        const char* text;
        bool isPair;
        bool valid;
        double x, y;
    } cases[] = {
        {"12.5,7", true, true, 12.5, 7},
        {"1 2", true, true, 1, 2},
        {"1, 2", true, true, 1, 2},
        {",5", true, true, 0, 5},
        {" -3.25 , +4e1 ", true, true, -3.25, 40},
        {"1,2,3", false, false, 0, 0},
        {"1 2 3", false, false, 0, 0},
        {"", false, false, 0, 0},
        {"947", false, false, 0, 0},
        {"580685", false, false, 0, 0},
        {"12,abc", true, false, 0, 0},
        {"1.5.2,3", true, false, 0, 0},
        {"inf,1", true, false, 0, 0},
        {"1,2,3 4", true, true, 1, 2},  // a pair by its blank, read from the comma parts
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const ZrCommandPair pair = ParseCommandPair(QString::fromUtf8(c.text));
        EXPECT_EQ(pair.isPair, c.isPair);
        EXPECT_EQ(pair.valid, c.valid);
        EXPECT_DOUBLE_EQ(pair.x, c.x);
        EXPECT_DOUBLE_EQ(pair.y, c.y);
    }
    EXPECT_EQ(ParseCommandPair("12,abc").badPart, "abc");
}

TEST(CommandText, NumbersIgnoreTheDesktopLocale) {
    // The test program also runs under LC_ALL=de_DE.UTF-8 (see CMakeLists).
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "the de_DE.UTF-8 locale is not installed";
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const ZrCommandPair pair = ParseCommandPair("12.5,7");
    const ZrCommandPair blank = ParseCommandPair("0.25 1.5");
    QLocale::setDefault(before);
    std::setlocale(LC_ALL, previous.c_str());
    EXPECT_TRUE(pair.valid);
    EXPECT_DOUBLE_EQ(pair.x, 12.5);
    EXPECT_DOUBLE_EQ(pair.y, 7);
    EXPECT_DOUBLE_EQ(blank.x, 0.25);
    EXPECT_DOUBLE_EQ(blank.y, 1.5);
}

TEST(CommandBox, ClicksInMillimetresOrInches) {
    QTemporaryDir dir;
    TestDocument doc;
    StartMeasuring(doc, dir.path());
    doc.OnMM();
    ASSERT_EQ(doc.ui->toolButton->text(), "MM");
    Type(doc, "0,0");
    Type(doc, "12.5,7");
    EXPECT_DOUBLE_EQ(doc.measureTo.x, 12.5);
    EXPECT_DOUBLE_EQ(doc.measureTo.y, 7);
    // The text stays in the box.
    EXPECT_EQ(doc.ui->lineEdit_command->text(), "12.5,7");

    doc.OnInch();
    Type(doc, "0 0");
    Type(doc, "1 2");
    EXPECT_NEAR(doc.measureTo.x, 25.4, 1e-9);
    EXPECT_NEAR(doc.measureTo.y, 50.8, 1e-9);
}

TEST(CommandBox, ANonNumberIsRejectedWithoutAClick) {
    QTemporaryDir dir;
    TestDocument doc;
    StartMeasuring(doc, dir.path());
    doc.OnMM();
    Type(doc, "12,abc");
    EXPECT_EQ(doc.StatusText(), "Not a coordinate: \"abc\"");
    // No click happened: the next one is still the first point.
    Type(doc, "6,8");
    Type(doc, "9,12");
    EXPECT_DOUBLE_EQ(doc.measureFrom.x, 6);
    EXPECT_DOUBLE_EQ(doc.measureTo.y, 12);
    // An empty part is 0, and text that is no pair does nothing.
    Type(doc, ",5");
    Type(doc, "");
    Type(doc, "1,2,3");
    Type(doc, "7,");
    EXPECT_DOUBLE_EQ(doc.measureFrom.x, 0);
    EXPECT_DOUBLE_EQ(doc.measureFrom.y, 5);
    EXPECT_DOUBLE_EQ(doc.measureTo.x, 7);
    EXPECT_DOUBLE_EQ(doc.measureTo.y, 0);
}

TEST(CommandBox, EnterRunsTheCommandALostFocusDoesNot) {
    QTemporaryDir dir;
    TestDocument doc;
    doc.ShowWindow();
    StartMeasuring(doc, dir.path());
    doc.OnMM();
    QLineEdit* box = doc.ui->lineEdit_command;
    doc.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&doc, eventwaits::kHangMs));
    box->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([box] { return box->hasFocus(); }, eventwaits::kHangMs));
    box->setText("2,3");
    QTest::keyClick(box, Qt::Key_Return);
    box->setText("5,7");
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(doc.measureTo.x, 5);

    // Typed, then the focus goes elsewhere: no click.
    box->setText("4,4");
    QTest::keyClick(box, Qt::Key_Return);
    box->setText("8,9");
    doc.ui->comboBox_snap->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([box] { return !box->hasFocus(); }, eventwaits::kHangMs));
    EXPECT_DOUBLE_EQ(doc.measureTo.x, 5);
    // The OK button runs it.
    QTest::mouseClick(doc.ui->pushButton_command_ok, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(doc.measureFrom.x, 4);
    EXPECT_DOUBLE_EQ(doc.measureTo.x, 8);
}

TEST(CommandBox, HiddenWordsGiveAButtonThePan) {
    const struct {
        const char* word;
        const char* pans;
    } cases[] = {{"947", "left"}, {"658", "right"}, {"828", "mousemid"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        TestDocument doc;
        doc.WorkStep();
        // First move the pan away from the button under test.
        doc.ws()->setMouseShortcut("none", MOUSE_PAN);
        Type(doc, c.word);
        doc.ws()->MouseOperatorFun(c.pans, platform::Point{5, 5});
        EXPECT_TRUE(doc.ws()->GetIsPan());
    }
}

namespace {

// The layer in step named "IPC Data", or null.
ZrLayerref* NetlistLayer(ZrStep* step) {
    for (ZrLayerref* layer : step->GetAllLayerref())
        if (layer->GetLayer() && std::wstring(layer->GetLayer()->GetName()) == L"IPC Data") return layer;
    return nullptr;
}

// Whether every signal and drill layer carries nets made at 2.54e-4 mm (a
// netlist layer added afterwards marks only the step's board nets stale).
bool LayerNetsExtracted(ZrStep* step) {
    int layers = 0;
    for (ZrLayerref* lr : step->GetAllLayerref()) {
        const ZrLayer* layer = lr->GetLayer();
        if (!layer || (layer->GetLayerType() != LAYER_SIGNAL && layer->GetLayerType() != LAYER_DRILL)) continue;
        if (lr->IsNetDirty() || std::fabs(lr->GetNetGap() - 2.54e-4) > 1e-12) return false;
        ++layers;
    }
    return layers > 0;
}

// Runs "580685" and checks that the board nets were extracted and the job
// redrawn.
void RunNetCheck(TestDocument& doc) {
    ASSERT_FALSE(LayerNetsExtracted(doc.step()));
    doc.stepUpdated = false;
    Type(doc, "580685");
    EXPECT_TRUE(LayerNetsExtracted(doc.step()));
    EXPECT_TRUE(doc.stepUpdated);
}

// Opens the two-layer board with a netlist beside it: one net through the
// top pad at (0.5, 0.5) inch.
void OpenBoardWithNetlist(TestDocument& doc, const QString& folder) {
    loadfix::WriteTwoLayerSet(folder);
    loadfix::WriteText(folder + "/board.IPC",
                       "P  JOB   DEMO\nP  UNITS CUST 0\n"
                       "327NET1              U1    -1         A01X+005000Y+005000X0600Y0600\n999\n");
    doc.Open(loadfix::SetUrls(folder));
}

}  // namespace

TEST(CommandBox, BoardNetCheckShowsTheNetlistBesideTheJob) {
    QTemporaryDir dir;
    TestDocument doc;
    OpenBoardWithNetlist(doc, dir.path());
    ASSERT_EQ(NetlistLayer(doc.step()), nullptr);
    RunNetCheck(doc);
    ZrLayerref* netlist = NetlistLayer(doc.step());
    ASSERT_NE(netlist, nullptr);
    EXPECT_TRUE(netlist->IsShow());
    EXPECT_NE(doc.step()->GetIpcFliePath().find("board.IPC"), std::string::npos);
    ASSERT_NE(doc.step()->GetIPCDataLayerref(), nullptr);
    EXPECT_EQ(doc.step()->GetIPCDataLayerref()->GetAllEntity().size(), 1u);
}

// An edit recorded before the netlist layer is made again: taking it back
// afterwards would reach into the freed layer, so the command lets go of it.
struct RecordedEdit : UndoCommand {
    int* undone;
    explicit RecordedEdit(int* count) : undone(count) {}
    void undo() override { ++*undone; }
    void redo() override {}
};

TEST(CommandBox, BoardNetCheckLetsGoOfRecordedEditsBeforeTheNetlistLayerIsMadeAgain) {
    QTemporaryDir dir;
    TestDocument doc;
    OpenBoardWithNetlist(doc, dir.path());
    int undone = 0;
    doc.ws()->GetUndoStack()->push(new RecordedEdit(&undone));
    ASSERT_TRUE(doc.ws()->GetUndoStack()->canUndo());
    RunNetCheck(doc);
    ASSERT_NE(NetlistLayer(doc.step()), nullptr);
    EXPECT_EQ(doc.ws()->GetUndoStack()->count(), 0);
    EXPECT_FALSE(doc.ws()->GetUndoStack()->canUndo());
    EXPECT_EQ(undone, 0);
}

TEST(CommandBox, BoardNetCheckWaitsWhileTheBoardIsBusy) {
    QTemporaryDir dir;
    TestDocument doc;
    doc.OpenTwoLayerBoard(dir.path());
    // A loading job or a running analysis bans the board's edits.
    doc.ws()->SetBanMsg(true);
    doc.stepUpdated = false;
    Type(doc, "580685");
    EXPECT_FALSE(LayerNetsExtracted(doc.step()));
    EXPECT_FALSE(doc.stepUpdated);
    EXPECT_TRUE(doc.StatusText().startsWith("The board is busy"));
    doc.ws()->SetBanMsg(false);
    RunNetCheck(doc);
}

TEST(CommandBox, BoardNetCheckWithoutANetlistOnlyExtracts) {
    QTemporaryDir dir;
    TestDocument doc;
    doc.OpenTwoLayerBoard(dir.path());
    RunNetCheck(doc);
    EXPECT_EQ(NetlistLayer(doc.step()), nullptr);
    // Without a job nothing runs.
    TestDocument empty(false);
    empty.ui->lineEdit_command->setText("580685");
    empty.onCommandOkBtnClicked();
}

TEST(CommandBox, BoardNetCheckOnTheAllegroSet) {
    const QString set = QString::fromUtf8(PELLORA_TESTDATA_DIR) + "/gerbonara/tests/resources/allegro";
    if (!QFileInfo::exists(set + "/08_057494d-ipc356.ipc")) GTEST_SKIP() << "no shared test data";
    // The job folder holds the Gerber films, the drills and the netlist.
    QTemporaryDir dir;
    const QStringList films = {"l1_primary.art", "l2_gnd.art", "l3_vcc.art", "l4_secondary.art", "ncdrill-1-4.drl"};
    for (const QString& name : films + QStringList{"08_057494d-ipc356.ipc"})
        ASSERT_TRUE(QFile::copy(set + "/" + name, dir.path() + "/" + name));
    TestDocument doc;
    doc.Open(loadfix::FileUrls(dir.path(), films));
    RunNetCheck(doc);
    ZrLayerref* netlist = NetlistLayer(doc.step());
    ASSERT_NE(netlist, nullptr);
    EXPECT_TRUE(netlist->IsShow());
    EXPECT_GT(doc.step()->GetIPCDataLayerref()->GetAllEntity().size(), 100u);
}
