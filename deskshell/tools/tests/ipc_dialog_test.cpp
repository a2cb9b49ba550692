// The netlist comparison dialog over a document window with the hand-made
// board: finding the netlist, the result table and its view modes, the
// audit summary, the highlighting overlays, stale results, and the
// comparison run from another thread.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QVBoxLayout>
#include <thread>

#include "boardkit/camio/IPCParseDevice.h"
#include "boardkit/model/ZrSpirit.h"
#include "deskshell/auditwindow/ZrAnalysisItemSol.h"
#include "deskshell/testsupport/HangDeadline.h"
#include "deskshell/testsupport/NetlistBoardFiles.h"
#include "deskshell/tools/ZrIPCComparison.h"
#include "deskshell/tools/tests/dialog_rig.h"

using tools_fixture::TempFolder;
using tools_fixture::ToolDocument;

namespace {

class TestIPCDialog : public ZrIPCComparison {
public:
    QString chosen;

protected:
    QString ChooseIPCFile(const QString&) override { return chosen; }
};

// The dialog of the document as the audit window opens it.
struct IPCRig {
    ToolDocument doc;
    TestIPCDialog dlg;
    explicit IPCRig(bool open = true) : doc(open) {
        dlg.winMsg = doc.bridge;
        Reopen();
    }
    void Reopen() {
        dlg.clearResult();
        dlg.SetResultsPending(true);
        dlg.TakeCurrentViewTool();
        dlg.InitDialog();
    }
    QTableWidget* table() const { return dlg.findChild<QTableWidget*>("ComparisonResultTableWidget"); }
    QString status() const { return dlg.findChild<QLabel*>("StateLabel")->text(); }
    QString statusStyle() const { return dlg.findChild<QLabel*>("StateLabel")->styleSheet(); }
    QComboBox* combo(const char* name) const { return dlg.findChild<QComboBox*>(name); }
    QStringList Column(int col) const {
        QStringList out;
        for (int r = 0; r < table()->rowCount(); ++r) out << table()->item(r, col)->text();
        return out;
    }
    // The layer buttons of a row.
    QList<QPushButton*> Buttons(int row) const { return table()->cellWidget(row, 3)->findChildren<QPushButton*>(); }
    int RowOf(const QString& ipcNets) const { return Column(0).indexOf(ipcNets); }
    // The overlays of the workspace, in drawing order.
    std::vector<std::shared_ptr<ZrSpirit>> Overlays() const { return doc.ws()->GetSharedSpirits(); }
    static std::size_t Shapes(const std::shared_ptr<ZrSpirit>& s) {
        std::vector<ZrGeo*> shapes;
        s->GetGeoShps(shapes);
        return shapes.size();
    }
};

TEST(IPCComparisonDialog, ComparesListsAndReopensWithoutComparingAgain) {
    IPCRig rig;
    ASSERT_NE(rig.doc.step(), nullptr);
    EXPECT_EQ(rig.dlg.findChild<QLineEdit*>("IPCFilePathEdit")->text(), "devices.ipc");
    EXPECT_EQ(rig.status(), "Click To Comparison.");
    qRegisterMetaType<ZrAnalysisItemSol>("ZrAnalysisItemSol");
    QSignalSpy toAudit(&rig.dlg, &ZrIPCComparison::UpdataResultToAuditOp);
    rig.dlg.SetItemSol(new ZrAnalysisItemSol());
    rig.dlg.StartComparison();

    EXPECT_EQ(rig.Column(2), (QStringList{"Off", "Short"}));
    EXPECT_EQ(rig.Column(0), (QStringList{"NET_D", "NET_A\nNET_C"}));
    EXPECT_EQ(rig.Column(1)[0].count('\n'), 1);
    EXPECT_EQ(rig.status(), "End Comparison: Off: 1 Short: 1");
    EXPECT_EQ(rig.statusStyle(), "background-color: red; color: white;");
    EXPECT_EQ(rig.dlg.openCount, 1);
    EXPECT_EQ(rig.dlg.shortCount, 1);
    EXPECT_EQ(rig.dlg.summary, "Off: 1 Short: 1");
    ASSERT_EQ(rig.Buttons(0).size(), 1);
    EXPECT_EQ(rig.Buttons(0)[0]->text(), QString::fromStdWString(rig.doc.Layer(L"Bot Layer")->GetLayer()->GetName()));
    // The view's record owns the tool; the dialog refers to it.
    IPCNetsComparisonTool* tool = rig.doc.view->AuditState()->ipcTool.get();
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(rig.dlg.Tool(), tool);
    ASSERT_EQ(toAudit.count(), 1);
    EXPECT_EQ(rig.dlg.ItemSol()->state, 2);
    EXPECT_EQ(rig.dlg.ItemSol()->result.toString(), "Off: 1 Short: 1");
    EXPECT_TRUE(rig.dlg.ItemSol()->editable);

    // "ALL" appends the Normal rows; "Off/Short" removes exactly them.
    rig.combo("ViewModelComBox")->setCurrentIndex(1);
    EXPECT_EQ(rig.table()->rowCount(), 2 + 13);  // the nets on one board net each, also NET_A and NET_C
    EXPECT_EQ(rig.Column(2).mid(2), QStringList(QVector<QString>(13, "Normal").toList()));
    rig.combo("ViewModelComBox")->setCurrentIndex(0);
    EXPECT_EQ(rig.Column(2), (QStringList{"Off", "Short"}));
    rig.combo("ViewModelComBox")->setCurrentIndex(1);
    EXPECT_EQ(rig.table()->rowCount(), 15);
    EXPECT_EQ(rig.Column(2).mid(0, 2), (QStringList{"Off", "Short"}));
    // A picture of the filled dialog, to look at as a user would.
    rig.dlg.grab().save(QString::fromUtf8(PELLORA_SCREENSHOT_DIR) + QStringLiteral("/ZrIPCComparison.png"));

    // Reopening rebuilds the same rows from the same tool.
    const QStringList rows = rig.Column(0);
    rig.table()->setRowCount(0);
    rig.Reopen();
    EXPECT_EQ(rig.doc.view->AuditState()->ipcTool.get(), tool);
    EXPECT_EQ(rig.Column(0), rows);
}

// The netlist the user picked belongs to the design it was picked for:
// another design opened (or brought to the front) searches beside its own job.
TEST(IPCComparisonDialog, AHandPickedNetlistIsNotTheNextDesigns) {
    for (ZrBoardChange change : {ZrBoardChange::Job, ZrBoardChange::OtherDesign}) {
        SCOPED_TRACE(static_cast<int>(change));
        IPCRig rig;
        TempFolder tmp;
        ZrJobFileInfo info;
        info.path = QString::fromStdString(tmp.path.string());
        ZrRecentlyFile::GetInstance()->StoreJobFileInfo(rig.doc.ws()->getFileId(), info);
        tmp.Write("own.ipc", "999\n");
        rig.dlg.SetTool(nullptr);
        rig.dlg.chosen = QString::fromStdString(tools_fixture::Netlist().string());
        rig.dlg.OnOpenFile();
        ASSERT_EQ(rig.dlg.SelectIPCPath(), 0);
        rig.dlg.BoardChanged(change);
        EXPECT_EQ(rig.dlg.GetIPCPath(), QString());
        EXPECT_EQ(rig.dlg.SelectIPCPath(), 1);
        EXPECT_EQ(QFileInfo(rig.dlg.GetIPCPath()).fileName(), "own.ipc");
    }
}

TEST(IPCComparisonDialog, ChoosesTheNetlistBesideTheJob) {
    IPCRig rig;
    TempFolder tmp;
    ZrJobFileInfo info;
    info.path = QString::fromStdString(tmp.path.string());
    ZrRecentlyFile::GetInstance()->StoreJobFileInfo(rig.doc.ws()->getFileId(), info);
    tmp.Write("b.ipc", "999\n");
    tmp.Write("A.IPC", "999\n");
    rig.dlg.SetTool(nullptr);
    EXPECT_EQ(rig.dlg.SelectIPCPath(), 1);
    EXPECT_EQ(QFileInfo(rig.dlg.GetIPCPath()).fileName(), "A.IPC");
    // The same file under other letters is the same file: nothing changes.
    QFile::rename(QString::fromStdString((tmp.path / "A.IPC").string()), QString::fromStdString((tmp.path / "a.ipc").string()));
    EXPECT_EQ(rig.dlg.SelectIPCPath(), 0);
    EXPECT_EQ(QFileInfo(rig.dlg.GetIPCPath()).fileName(), "A.IPC");

    // A file the user chose stays until the next opening searches again.
    rig.dlg.chosen = QString::fromStdString(tools_fixture::Netlist().string());
    rig.dlg.OnOpenFile();
    EXPECT_EQ(rig.dlg.GetIPCPath(), rig.dlg.chosen);
    EXPECT_EQ(rig.status(), "Click To Comparison.");
    EXPECT_EQ(rig.dlg.SelectIPCPath(), 0);
    EXPECT_EQ(rig.dlg.GetIPCPath(), rig.dlg.chosen);
    rig.dlg.clearResult();
    EXPECT_EQ(rig.dlg.SelectIPCPath(), 1);
    EXPECT_EQ(QFileInfo(rig.dlg.GetIPCPath()).fileName(), "a.ipc");
    // Cancelling the file dialog changes nothing.
    rig.dlg.chosen.clear();
    rig.dlg.OnOpenFile();
    EXPECT_EQ(QFileInfo(rig.dlg.GetIPCPath()).fileName(), "a.ipc");

    // Only a hidden netlist: none.
    TempFolder hidden;
    hidden.Write(".x.ipc", "999\n");
    info.path = QString::fromStdString(hidden.path.string());
    ZrRecentlyFile::GetInstance()->StoreJobFileInfo(rig.doc.ws()->getFileId(), info);
    rig.dlg.InitDialog();
    EXPECT_EQ(rig.dlg.GetIPCPath(), QString());
    EXPECT_EQ(rig.status(), "Select IPC File Please.");
    rig.dlg.StartComparison();
    EXPECT_EQ(rig.status(), "Select IPC File Please.");
}

// Compares the rig's board with the netlist file `name` holding `text`,
// found in the job's folder as a user's would be.
void CompareWithNetlist(IPCRig& rig, const TempFolder& tmp, const char* name, const std::string& text) {
    tmp.Write(name, text);
    ZrJobFileInfo info;
    info.path = QString::fromStdString(tmp.path.string());
    ZrRecentlyFile::GetInstance()->StoreJobFileInfo(rig.doc.ws()->getFileId(), info);
    rig.Reopen();
    rig.dlg.SetItemSol(new ZrAnalysisItemSol());
    rig.dlg.StartComparison();
}

TEST(IPCComparisonDialog, AnUnreadableNetlistIsReportedAsAnError) {
    IPCRig rig;
    TempFolder tmp;
    CompareWithNetlist(rig, tmp, "broken.ipc", "no netlist here\n");
    EXPECT_EQ(rig.status(), "IPC file could not be read");
    EXPECT_EQ(rig.statusStyle(), "background-color: red; color: white;");
    EXPECT_EQ(rig.dlg.ItemSol()->state, 3);
    EXPECT_EQ(rig.dlg.ItemSol()->result.toString(), "IPC file could not be read");
    EXPECT_EQ(rig.table()->rowCount(), 0);
}

TEST(IPCComparisonDialog, ANetlistThatNamesNoNetSaysThereIsNothingToCompare) {
    IPCRig rig;
    TempFolder tmp;
    CompareWithNetlist(rig, tmp, "unnamed.ipc",
                       "P  UNITS CUST 1\n327N/C              R1    -1          A01X+002000Y+005000X0600Y0800\n999\n");
    rig.dlg.grab().save(QString::fromUtf8(PELLORA_SCREENSHOT_DIR) + QStringLiteral("/ZrIPCComparison-no-net.png"));
    EXPECT_EQ(rig.status(), "Nothing to compare: the IPC file names no net");
    EXPECT_NE(rig.statusStyle(), "background-color: red; color: white;");
    EXPECT_EQ(rig.dlg.ItemSol()->state, 1);
    EXPECT_EQ(rig.table()->rowCount(), 0);
}

TEST(IPCComparisonDialog, HighlightsTheResultOnTheClickedLayer) {
    IPCRig rig;
    rig.dlg.StartComparison();
    rig.combo("ViewTypeComBox")->setCurrentIndex(1);  // "Net Name"
    const int off = rig.RowOf("NET_D");
    ASSERT_GE(off, 0);
    QPushButton* button = rig.Buttons(off)[0];
    button->click();
    EXPECT_EQ(rig.dlg.HighlightedButton(), button);
    EXPECT_EQ(button->styleSheet(), "background-color: rgb(255, 255, 255); color: black;");
    // Grey background, then per board net its copper and its labels.
    std::vector<std::shared_ptr<ZrSpirit>> o = rig.Overlays();
    ASSERT_EQ(o.size(), 5u);
    EXPECT_EQ(o[0]->GetColor(), 0x666666u);
    EXPECT_TRUE(o[0]->IsBorrow());
    EXPECT_EQ(o[1]->GetColor(), 0x0A00E1u);
    EXPECT_TRUE(o[1]->IsBorrow());
    EXPECT_EQ(o[2]->GetColor(), 0xF5FF1Eu);
    EXPECT_FALSE(o[2]->IsBorrow());
    EXPECT_EQ(o[3]->GetColor(), 0x0FEB00u);
    EXPECT_EQ(o[4]->GetColor(), 0xF014FFu);
    // Each board net's one netlist point on this layer gets its number as
    // four digits.
    const QStringList boardNets = rig.Column(1)[off].split('\n');
    for (int i = 0; i < 2; ++i) {
        ZrString probe = rig.dlg.LabelText();
        probe.text = boardNets[i].mid(6).toStdString();  // after "KW-Net"
        ASSERT_EQ(probe.text.size(), 4u);
        probe.UpdataLineCollection();
        EXPECT_EQ(IPCRig::Shapes(o[2 + 2 * i]), probe.GetLines().size());
    }
    EXPECT_GT(IPCRig::Shapes(o[0]), 0u);  // the other nets of the bottom copper

    // "none" drops the labels at once; unchecking "Show" drops the grey nets.
    rig.combo("ViewTypeComBox")->setCurrentIndex(2);
    o = rig.Overlays();
    ASSERT_EQ(o.size(), 3u);
    EXPECT_EQ(o[1]->GetColor(), 0x0A00E1u);
    rig.dlg.findChild<QCheckBox*>("BackgroundNetsCheckBox")->setChecked(false);
    o = rig.Overlays();
    ASSERT_EQ(o.size(), 2u);
    EXPECT_EQ(o[0]->GetColor(), 0x0A00E1u);

    // The label size follows the spin box.
    rig.combo("ViewTypeComBox")->setCurrentIndex(0);
    rig.dlg.findChild<QDoubleSpinBox*>("FontSizeDoubleSpinBox")->setValue(2.0);
    EXPECT_DOUBLE_EQ(rig.dlg.LabelText().charHeight, 2.0);
    EXPECT_DOUBLE_EQ(rig.dlg.LabelText().charWidth, 2.0);
    EXPECT_NEAR(rig.dlg.LabelText().halfLineWidth, 0.1524, 1e-12);

    // Closing removes the overlays and restores the button.
    rig.dlg.close();
    EXPECT_TRUE(rig.Overlays().empty());
    EXPECT_EQ(button->styleSheet(), "background-color: rgb(228, 228, 228); color: black;");
    EXPECT_EQ(rig.dlg.HighlightedButton(), nullptr);
}

TEST(IPCComparisonDialog, ShortAndNormalLabels) {
    IPCRig rig;
    rig.dlg.StartComparison();
    rig.combo("ViewModelComBox")->setCurrentIndex(1);
    rig.dlg.findChild<QCheckBox*>("BackgroundNetsCheckBox")->setChecked(false);

    // A short in "Position" mode: one copper overlay, one label overlay per
    // netlist net in its colour (table entries 1 and 3).
    rig.Buttons(rig.RowOf("NET_A\nNET_C"))[0]->click();
    std::vector<std::shared_ptr<ZrSpirit>> o = rig.Overlays();
    ASSERT_EQ(o.size(), 3u);
    EXPECT_EQ(o[0]->GetColor(), 0x0A00E1u);
    EXPECT_EQ(o[1]->GetColor(), 0x0FEB00u);
    EXPECT_EQ(o[2]->GetColor(), 0x08CDE1u);

    // A normal net labels its pads, never its track: two pads of NET_B.
    rig.Buttons(rig.RowOf("NET_B"))[0]->click();
    o = rig.Overlays();
    ASSERT_EQ(o.size(), 2u);
    ZrString probe = rig.dlg.LabelText();
    probe.text = "A";
    probe.UpdataLineCollection();
    ASSERT_GT(probe.GetLines().size(), 0u);
    EXPECT_EQ(IPCRig::Shapes(o[1]), 2 * probe.GetLines().size());
    EXPECT_EQ(IPCRig::Shapes(o[0]), 3u);  // two pads and the track
}

// A bar of 27 top pads: one copper area carrying 27 netlist nets.
void WriteBarBoard(const TempFolder& tmp) {
    const std::string head = "%FSLAX33Y33*%\n%MOMM*%\n%ADD10C,0.300*%\n%ADD11C,0.600*%\n";
    std::string top = head + "D10*\nX1000Y5000D02*\nX27000Y5000D01*\nD11*\n";
    std::string ipc = "P  JOB   BAR\nP  UNITS CUST 1\n";
    for (int i = 1; i <= 27; ++i) {
        top += "X" + std::to_string(i * 1000) + "Y5000D03*\n";
        char rec[96];
        std::snprintf(rec, sizeof rec, "327%-17s%-6s-%-4d %-6sA01X+%06dY+005000X0600Y0600\n",
                      ("S" + std::to_string(i)).c_str(), "U1", i, "", i * 1000);
        ipc += rec;
    }
    tmp.Write("devices.gtl", top + "M02*\n");
    for (const char* ext : {"gbl", "gtp", "gbp"}) tmp.Write(std::string("devices.") + ext, head + "D11*\nX40000Y40000D03*\nM02*\n");
    tmp.Write("devices.drl", "M48\nMETRIC\nT1C0.300\n%\nT1\nX40.000Y40.000\nM30\n");
    tmp.Write("bar.ipc", ipc + "999\n");
}

TEST(IPCComparisonDialog, PositionLettersRunFromAToZAndAgain) {
    TempFolder tmp;
    WriteBarBoard(tmp);
    IPCRig rig(false);
    rig.doc.Open(QString::fromStdString(tmp.path.string()));
    rig.Reopen();
    rig.dlg.StartComparison();
    ASSERT_EQ(rig.Column(2), QStringList{"Short"});
    rig.dlg.findChild<QCheckBox*>("BackgroundNetsCheckBox")->setChecked(false);
    rig.Buttons(0)[0]->click();
    const std::vector<std::shared_ptr<ZrSpirit>> o = rig.Overlays();
    ASSERT_EQ(o.size(), 1u + 27u);
    const int table[16] = {0x0A00E1, 0x0FEB00, 0xE10000, 0x08CDE1, 0xFF00FF, 0xFFFF00, 0xFF007F, 0x007FFF,
                           0x7F00FF, 0xC0C0C0, 0xFFFFFF, 0xC08989, 0x8989C0, 0x7AD0D0, 0x6BDF6B, 0xDF6BDF};
    for (int k = 0; k < 27; ++k) {
        SCOPED_TRACE(k);
        ZrString probe = rig.dlg.LabelText();
        probe.text = std::string(1, char('A' + k % 26));
        probe.UpdataLineCollection();
        EXPECT_EQ(IPCRig::Shapes(o[1 + k]), probe.GetLines().size());
        EXPECT_EQ(o[1 + k]->GetColor(), static_cast<std::uint32_t>(table[(2 * k + 1) % 16]));
    }
}

TEST(IPCComparisonDialog, StaleResultsAreDroppedNotUsed) {
    IPCRig rig;
    rig.dlg.StartComparison();
    QPushButton* button = rig.Buttons(0)[0];
    // The layer's shapes are rebuilt: the tool's shape references are gone.
    ZrLayerref* gbl = rig.doc.Layer(L"Bot Layer");
    ASSERT_TRUE(rig.doc.view->AuditState()->ipcNetsFresh);
    gbl->SetDirty(true);
    gbl->Update();
    button->click();
    EXPECT_TRUE(rig.Overlays().empty());
    EXPECT_EQ(rig.table()->rowCount(), 0);
    EXPECT_EQ(rig.dlg.Tool(), nullptr);

    // A new job replaces the view's record and releases its tool: the
    // dialog's reference is dropped, not used.
    rig.dlg.StartComparison();
    ASSERT_NE(rig.dlg.Tool(), nullptr);
    rig.doc.view->AuditState()->ipcTool.reset();
    EXPECT_EQ(rig.dlg.SelectIPCPath(), 0);
    rig.dlg.SetResultsPending(true);
    rig.dlg.InitDialog();
    EXPECT_EQ(rig.table()->rowCount(), 0);
    EXPECT_EQ(rig.dlg.Tool(), nullptr);

    // A button that names a record past the tool's list does nothing.
    rig.dlg.StartComparison();
    QPushButton* off = rig.Buttons(0)[0];
    const QVariant index = off->property("ResultIndex");
    off->setProperty("ResultIndex", 999);
    off->click();
    for (const auto& s : rig.Overlays()) EXPECT_NE(s->GetColor(), 0x0A00E1u);
    // Nor does one whose layer is not a layer of the work step.
    off->setProperty("ResultIndex", index);
    off->setProperty("Layer", QVariant::fromValue(static_cast<ZrLayerref*>(nullptr)));
    off->click();
    for (const auto& s : rig.Overlays()) EXPECT_NE(s->GetColor(), 0x0A00E1u);
}

// The table against the rows it is built from, cell by cell and button by
// button in layout order, with each row fitted to its contents.
void ExpectTableShowsRows(const IPCRig& rig, const std::vector<ZrNetResultRow>& rows) {
    QTableWidget* table = rig.table();
    ASSERT_EQ(table->rowCount(), static_cast<int>(rows.size()));
    const char* const words[] = {"Off", "Short", "Normal"};
    for (int r = 0; r < table->rowCount(); ++r) {
        SCOPED_TRACE(r);
        const ZrNetResultRow& row = rows[static_cast<std::size_t>(r)];
        const QString texts[] = {row.ipcNets.join('\n'), row.boardNets.join('\n'), words[static_cast<int>(row.kind)]};
        for (int col = 0; col < 3; ++col) {
            ASSERT_NE(table->item(r, col), nullptr);
            EXPECT_EQ(table->item(r, col)->text(), texts[col]);
            EXPECT_EQ(table->item(r, col)->textAlignment(), int(Qt::AlignCenter));
            EXPECT_EQ(table->item(r, col)->flags(), Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        }
        QWidget* details = table->cellWidget(r, 3);
        ASSERT_NE(details, nullptr);
        auto* box = qobject_cast<QVBoxLayout*>(details->layout());
        ASSERT_NE(box, nullptr);
        ASSERT_EQ(box->count(), static_cast<int>(row.layers.size()));
        EXPECT_EQ(details->findChildren<QPushButton*>().size(), box->count());
        const bool isShort = row.kind == ZrNetRowKind::Short;
        for (int b = 0; b < box->count(); ++b) {
            auto* button = qobject_cast<QPushButton*>(box->itemAt(b)->widget());
            ASSERT_NE(button, nullptr);
            ZrLayerref* layer = row.layers[static_cast<std::size_t>(b)];
            EXPECT_EQ(button->parentWidget(), details);
            EXPECT_EQ(button->text(), QString::fromStdWString(layer->GetLayer()->GetName()));
            EXPECT_EQ(button->property(isShort ? "ResultKey" : "ResultIndex"), QVariant(row.key));
            EXPECT_FALSE(button->property(isShort ? "ResultIndex" : "ResultKey").isValid());
            EXPECT_EQ(button->property("Layer").value<ZrLayerref*>(), layer);
            EXPECT_EQ(button->property("RowIndex"), QVariant(r));
            const QVariant colours = button->property("ColorMap");
            if (row.kind == ZrNetRowKind::Off) {
                EXPECT_EQ(colours.userType(), qMetaTypeId<BoardNetColorMap>());
                EXPECT_EQ(colours.value<BoardNetColorMap>(), row.boardNetColors);
            } else {
                EXPECT_EQ(colours.userType(), qMetaTypeId<NetNameColorMap>());
                EXPECT_EQ(colours.value<NetNameColorMap>(), row.netNameColors);
            }
        }
    }
    // Fitting a row again to its contents changes nothing.
    for (int r = 0; r < table->rowCount(); ++r) {
        const int height = table->rowHeight(r);
        table->resizeRowToContents(r);
        EXPECT_EQ(table->rowHeight(r), height) << "row " << r;
    }
}

// A 1,000-net six-layer board with opens (multi-line board-net cells, seven
// layer buttons) and shorts (two netlist nets): every row of "ALL" as the
// row model gives it, also after "Off/Short" and back, and when reopened.
TEST(IPCComparisonDialog, TheTableShowsEveryRowOfTheModelOnALargerBoard) {
    TempFolder tmp;
    netlist_board::WriteBoard(tmp.path, 1000, 0);
    IPCRig rig(false);
    rig.doc.OpenFiles(netlist_board::BoardPaths(tmp.path), QString::fromStdString(tmp.path.string()));
    rig.Reopen();
    rig.combo("ViewModelComBox")->setCurrentIndex(1);
    rig.dlg.StartComparison();
    IPCNetsComparisonTool* tool = rig.doc.view->AuditState()->ipcTool.get();
    ASSERT_NE(tool, nullptr);
    const ZrNetLayerIndex layers(rig.doc.step());
    std::vector<ZrNetResultRow> rows = BuildOffRows(*tool, layers);
    const std::vector<ZrNetResultRow> shorts = BuildShortRows(*tool, layers);
    const std::vector<ZrNetResultRow> normal = BuildNormalRows(*tool, layers);
    // Nets 0, 97, ..., 970 miss their track; the top tracks of nets 202,
    // 404, 606 and 808 touch the next net's pin.
    ASSERT_EQ(rows.size(), 11u);
    ASSERT_EQ(shorts.size(), 4u);
    EXPECT_EQ(normal.size(), 1000u - 11u);  // every net on one board net, shorted or not
    EXPECT_EQ(rows[1].boardNets.size(), 4);
    EXPECT_EQ(rows[1].layers.size(), 7u);
    rows.insert(rows.end(), shorts.begin(), shorts.end());
    const std::size_t offShort = rows.size();
    rows.insert(rows.end(), normal.begin(), normal.end());
    {
        SCOPED_TRACE("after the comparison");
        ExpectTableShowsRows(rig, rows);
    }
    rig.combo("ViewModelComBox")->setCurrentIndex(0);
    {
        SCOPED_TRACE("Off/Short");
        ExpectTableShowsRows(rig, std::vector<ZrNetResultRow>(rows.begin(), rows.begin() + offShort));
    }
    rig.combo("ViewModelComBox")->setCurrentIndex(1);
    {
        SCOPED_TRACE("back to ALL");
        ExpectTableShowsRows(rig, rows);
    }
    rig.table()->setRowCount(0);
    rig.Reopen();
    SCOPED_TRACE("reopened");
    ExpectTableShowsRows(rig, rows);
}

TEST(IPCComparisonDialog, TheAnalysisThreadComparesWithoutTouchingTheWidgets) {
    IPCRig rig;
    rig.dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&rig.dlg, eventwaits::kHangMs));
    EXPECT_EQ(rig.table()->rowCount(), 0);
    std::thread worker([&rig] {
        rig.dlg.Comparison();
    });
    worker.join();
    // The counts are the calling thread's at once; the board view's record
    // and the table are the main thread's, which takes the result over next.
    EXPECT_EQ(rig.dlg.openCount, 1);
    EXPECT_EQ(rig.dlg.shortCount, 1);
    EXPECT_EQ(rig.doc.view->AuditState()->ipcTool, nullptr);
    EXPECT_EQ(rig.table()->rowCount(), 0);
    QCoreApplication::processEvents();
    ASSERT_NE(rig.doc.view->AuditState()->ipcTool, nullptr);
    EXPECT_EQ(rig.dlg.Tool(), rig.doc.view->AuditState()->ipcTool.get());
    EXPECT_TRUE(rig.dlg.ResultsPending());
    rig.dlg.close();
    rig.Reopen();
    EXPECT_EQ(rig.table()->rowCount(), 2);
}

}  // namespace
