// The component statistics dialog over a document window with the
// hand-made board: the twelve counts, the paste-pad fallback, the lists and
// their selections, a replaced job, and the analysis run from another
// thread.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <thread>

#include "boardkit/model/ZrContext.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrSpirit.h"
#include "deskshell/boardview/ZrResultDlg.h"
#include "deskshell/testsupport/HangDeadline.h"
#include "deskshell/tools/ZrTypesDevicesDlg.h"
#include "deskshell/tools/tests/dialog_rig.h"

using tools_fixture::TempFolder;
using tools_fixture::ToolDocument;

namespace {

// Types, components, joints for top, bottom, whole board and plug-in, the same order as Figures()
// in the classification tests. Tests index into it: 2, 5, 8 and 11 are the joint fields.
const char* const kFields[] = {"lineEdit_top_smt",     "lineEdit_top_smt_num",    "lineEdit_top_solder_num",
                               "lineEdit_bot_smt",     "lineEdit_bot_smt_num",    "lineEdit_bot_solder_num",
                               "lineEdit_all_smt",     "lineEdit_all_smt_num",    "lineEdit_all_solder_num",
                               "lineEdit_all_plug",    "lineEdit_all_plug_num",   "lineEdit_solder_plug_num"};

// A dialog joined to the document through its bridge, with the netlist already in the step, so a
// test only has to supply a BOM. The dialog is declared after the document and is therefore
// destroyed before it, while the bridge it was given still exists.
struct DevicesRig {
    ToolDocument doc;
    ZrTypesDevicesDlg dlg;
    TempFolder tmp;
    DevicesRig() {
        dlg.SetBridge(doc.bridge);
        doc.step()->setDefaultPathAndAnalysis(tools_fixture::Netlist().string());
    }
    // The file lies in the rig's temporary folder, so the returned path is good only while the rig
    // lives.
    QString Bom(const char* name, const char* csv) const {
        return QString::fromStdString(tmp.Write(name, csv).string());
    }
    // Reads the texts the user would see, so updateCounts() has to run first. findChild returns
    // null for an unknown object name, so a field renamed in the form crashes the test here.
    QStringList Fields() const {
        QStringList out;
        for (const char* f : kFields) out << dlg.findChild<QLineEdit*>(f)->text();
        return out;
    }
    // click() does nothing on a disabled button, so a test that expects a change also depends on
    // the button being enabled.
    void Click(const char* button) { dlg.findChild<QPushButton*>(button)->click(); }
    QStringList ListItems() const {
        QStringList out;
        for (int i = 0; i < dlg.ResultList()->listWidget->count(); ++i) out << dlg.ResultList()->listWidget->item(i)->text();
        return out;
    }
};

const char* const kBom = "Designator,Footprint,Value\n\"R1,R2\",0603,10k\nC1,0805,100n\nJ1,HDR10,\n";

// analyzeComponents() only computes and returns whether the BOM was read; the fields change in
// updateCounts(). The second dialog goes from fallback back to a readable BOM, to show that no
// fallback state is left behind.
TEST(TypesDevicesDialog, CountsFromTheBomAndTheFallback) {
    DevicesRig rig;
    EXPECT_TRUE(rig.dlg.analyzeComponents(rig.Bom("bom.csv", kBom)));
    EXPECT_FALSE(rig.dlg.fallback);
    ASSERT_NE(rig.dlg.statistics, nullptr);
    // The dialog and the view's audit state share one statistics object; this compares the
    // pointers, not the contents.
    EXPECT_EQ(rig.doc.view->AuditState()->typesDevices, rig.dlg.statistics);
    rig.dlg.updateCounts();
    EXPECT_EQ(rig.Fields(), (QStringList{"1", "2", "4", "1", "1", "2", "2", "3", "6", "1", "1", "10"}));
    rig.dlg.grab().save(QString::fromUtf8(PELLORA_SCREENSHOT_DIR) + QStringLiteral("/ZrTypesDevicesDlg.png"));

    // A BOM without a Designator column: only the four joint fields, from
    // the paste pads.
    ZrTypesDevicesDlg fresh;
    fresh.SetBridge(rig.doc.bridge);
    EXPECT_FALSE(fresh.analyzeComponents(rig.Bom("nodes.csv", "Footprint,Value\n0603,10k\n")));
    EXPECT_TRUE(fresh.fallback);
    ASSERT_NE(fresh.fallbackAnalysis, nullptr);
    fresh.updateCounts();
    QStringList fields;
    for (const char* f : kFields) fields << fresh.findChild<QLineEdit*>(f)->text();
    // The paste pads give 4 joints on top, 2 on the bottom and 6 in all. The plug-in figure is
    // taken from the analysis itself, so this checks only that the field shows it.
    EXPECT_EQ(fields, (QStringList{"", "", "4", "", "", "2", "", "", "6", "", "", QString::number(fresh.LastAnalysis().counts.plugJoints)}));
    // A BOM that reads ends the fallback.
    EXPECT_TRUE(fresh.analyzeComponents(rig.Bom("bom2.csv", kBom)));
    EXPECT_FALSE(fresh.fallback);
    EXPECT_EQ(fresh.fallbackAnalysis, nullptr);
    fresh.updateCounts();
    EXPECT_EQ(fresh.findChild<QLineEdit*>("lineEdit_top_smt")->text(), "1");
}

// R1 lies on top and C1 on the bottom under the one key "0603;10k". The whole-board figure adds
// the two sides, 1 + 1 = 2, and does not count distinct keys.
TEST(TypesDevicesDialog, AKeyOnBothSidesCountsTwiceOnTheWholeBoard) {
    DevicesRig rig;
    ASSERT_TRUE(rig.dlg.analyzeComponents(rig.Bom("bom.csv", "Designator,Footprint,Value\n\"R1,C1\",0603,10k\n")));
    rig.dlg.updateCounts();
    EXPECT_EQ(rig.dlg.findChild<QLineEdit*>("lineEdit_top_smt")->text(), "1");
    EXPECT_EQ(rig.dlg.findChild<QLineEdit*>("lineEdit_bot_smt")->text(), "1");
    EXPECT_EQ(rig.dlg.findChild<QLineEdit*>("lineEdit_all_smt")->text(), "2");
}

// Follows one list row through to the selected pads, the drawn frame and the view, then back to
// nothing selected.
TEST(TypesDevicesDialog, WholeBoardDesignatorsSelectAndFrame) {
    DevicesRig rig;
    ASSERT_TRUE(rig.dlg.analyzeComponents(rig.Bom("bom.csv", kBom)));
    rig.dlg.updateCounts();
    rig.Click("pushButton_all_num");
    // Top designators come before bottom ones, which is why row 2 below is C1.
    EXPECT_EQ(rig.ListItems(), (QStringList{"R1", "R2", "C1"}));
    EXPECT_EQ(rig.dlg.ListMode(), 1);
    // The first bottom designator: C1's two pads, framed with 4.318 mm.
    rig.dlg.ResultList()->listWidget->setCurrentRow(2);
    ASSERT_EQ(rig.dlg.HighlightList().size(), 2u);
    BoundBox box;
    for (ZrEntity* e : rig.dlg.HighlightList()) {
        EXPECT_TRUE(e->IsSelected());
        box.Combine(e->GetBoundBox());
    }
    // C1's pads are centred at x = 8 and x = 10 and are 0.6 wide, so the box runs from 7.7 to
    // 10.3. With the margin the view must reach at least from 3.382 to 14.618.
    EXPECT_NEAR(box.minx, 8.0 - 0.3, 1e-6);
    EXPECT_NEAR(box.maxx, 10.0 + 0.3, 1e-6);
    std::vector<ZrGeo*> frame;
    rig.doc.ws()->GetSpirit()->GetGeoShps(frame);
    EXPECT_EQ(frame.size(), 4u);
    const BoundBox view = rig.doc.ws()->GetActiveContext()->GetViewMatrix();
    // The view holds the framed box with its margin (the context may widen
    // one axis to the window's proportions).
    EXPECT_LE(view.minx, box.minx - 4.318 + 1e-6);
    EXPECT_LE(view.miny, box.miny - 4.318 + 1e-6);
    EXPECT_GE(view.maxx, box.maxx + 4.318 - 1e-6);
    EXPECT_GE(view.maxy, box.maxy + 4.318 - 1e-6);

    // Closing the list clears the selection.
    std::vector<ZrEntity*> selected = rig.dlg.HighlightList();
    rig.dlg.ResultList()->close();
    for (ZrEntity* e : selected) EXPECT_FALSE(e->IsSelected());
    EXPECT_TRUE(rig.dlg.HighlightList().empty());
}

// A row number means nothing without the side chosen last. The joint button sets side 3, and
// onShowEntys() then looks its row up among the plug-in groups.
TEST(TypesDevicesDialog, PlugInRowsReferToThePlugInGroups) {
    DevicesRig rig;
    ASSERT_TRUE(rig.dlg.analyzeComponents(rig.Bom("bom.csv", kBom)));
    rig.dlg.updateCounts();
    rig.Click("pushButton_plug_com");
    EXPECT_EQ(rig.ListItems(), QStringList{"HDR10;"});
    rig.Click("pushButton_plug_solid");
    EXPECT_EQ(rig.dlg.HighlightList().size(), 10u);
    EXPECT_EQ(rig.dlg.Side(), 3);
    // A part-key row picked now still names the plug-in group: J1's pins.
    rig.dlg.onShowEntys(0);
    ASSERT_EQ(rig.dlg.HighlightList().size(), 10u);
    for (ZrEntity* e : rig.dlg.HighlightList()) EXPECT_TRUE(e->IsSelected());
    // Row 1 is past the single plug-in group. The old selection is still dropped, so a bad row
    // ends with an empty list and not with J1's pins.
    rig.dlg.onShowEntys(1);  // no such group: nothing selected, nothing else
    EXPECT_TRUE(rig.dlg.HighlightList().empty());
}

// A button whose count is 0 must return before it touches the selection, the list window or the
// side. Four selected top pads serve as the state that has to survive.
TEST(TypesDevicesDialog, CheckOnZeroChangesNothing) {
    DevicesRig rig;
    // No bottom part in this BOM.
    ASSERT_TRUE(rig.dlg.analyzeComponents(rig.Bom("bom.csv", "Designator,Footprint,Value\n\"R1,R2\",0603,10k\n")));
    rig.dlg.updateCounts();
    rig.Click("pushButton_topsolder");
    const std::vector<ZrEntity*> before = rig.dlg.HighlightList();
    ASSERT_EQ(before.size(), 4u);
    // With only R1 and R2 in the BOM, the bottom and plug-in counts are all 0.
    for (const char* button : {"pushButton_bot_com", "pushButton_bot_num", "pushButton_bot_sloder",
                               "pushButton_plug_com", "pushButton_plug_solid"}) {
        SCOPED_TRACE(button);
        rig.Click(button);
        EXPECT_EQ(rig.dlg.HighlightList(), before);
        EXPECT_FALSE(rig.dlg.ResultList()->isVisible());
        EXPECT_EQ(rig.dlg.Side(), 0);
    }
    // The whole-board part types still empty their groups first.
    rig.dlg.findChild<QLineEdit*>("lineEdit_all_smt")->setText("1");
    rig.Click("pushButton_all_com");
    EXPECT_EQ(rig.dlg.WholeBoardGroups().keys(), QStringList{"0603;10k"});
    rig.dlg.findChild<QLineEdit*>("lineEdit_all_smt")->setText("0");
    rig.Click("pushButton_all_com");
    EXPECT_TRUE(rig.dlg.WholeBoardGroups().isEmpty());
}

// The highlight list and the groups hold plain pointers to entities of the job, so they must be
// emptied while that job still exists.
TEST(TypesDevicesDialog, ANewJobClearsTheHighlightList) {
    DevicesRig rig;
    ASSERT_TRUE(rig.dlg.analyzeComponents(rig.Bom("bom.csv", kBom)));
    rig.dlg.updateCounts();
    rig.Click("pushButton_all_solder");
    // Four top pads of R1 and R2 and two bottom pads of C1; J1's pins are not among them.
    EXPECT_EQ(rig.dlg.HighlightList().size(), 6u);
    rig.dlg.findChild<QLineEdit*>("lineEdit_all_smt")->setText("2");
    rig.Click("pushButton_all_com");
    EXPECT_FALSE(rig.dlg.WholeBoardGroups().isEmpty());
    // The view announces the new job before it replaces the old one.
    Q_EMIT rig.doc.bridge->CloseAllDlg();
    EXPECT_TRUE(rig.dlg.HighlightList().empty());
    EXPECT_TRUE(rig.dlg.WholeBoardGroups().isEmpty());
    EXPECT_EQ(rig.dlg.statistics, nullptr);
    // A row picked late must find the missing statistics and do nothing, as statistics is null by
    // now.
    rig.dlg.onShowSmtNum(0);  // nothing to select any more
    EXPECT_TRUE(rig.dlg.HighlightList().empty());
}

// The worker may compute but must not touch what the main thread owns. Its result waits in the
// event queue until the main thread handles events, so the checks before and after processEvents()
// cannot change places.
TEST(TypesDevicesDialog, TheAnalysisThreadHandsTheResultToTheMainThread) {
    DevicesRig rig;
    rig.dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&rig.dlg, eventwaits::kHangMs));
    const QString bom = rig.Bom("bom.csv", kBom);
    bool read = false;
    std::thread worker([&] { read = rig.dlg.analyzeComponents(bom); });
    // join() makes it proper to read the flag the worker wrote, and it handles no events, so the
    // hand-over is still pending afterwards.
    worker.join();
    EXPECT_TRUE(read);
    EXPECT_EQ(rig.dlg.LastAnalysis().counts.allJoints, 6);
    // Nothing of the main thread's changed yet.
    EXPECT_EQ(rig.dlg.statistics, nullptr);
    EXPECT_EQ(rig.doc.view->AuditState()->typesDevices, nullptr);
    QCoreApplication::processEvents();
    ASSERT_NE(rig.dlg.statistics, nullptr);
    EXPECT_EQ(rig.doc.view->AuditState()->typesDevices, rig.dlg.statistics);
    // The statistics object must belong to the dialog's thread, as the worker has ended and could
    // no longer handle its events.
    EXPECT_EQ(rig.dlg.statistics->thread(), rig.dlg.thread());
    rig.dlg.updateCounts();
    EXPECT_EQ(rig.Fields().at(8), "6");
}

}  // namespace
