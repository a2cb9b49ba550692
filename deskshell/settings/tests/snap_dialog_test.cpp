// The snap type dialog beside a document window's snap combo box, wired as
// the document window wires them, over a workspace drawn into an offscreen
// board window.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>

#include <cstring>
#include <vector>

#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/model/ZrSpirit.h"
#include "deskshell/settings/ZrSnapTypeDialog.h"
#include "deskshell/settings/tests/settings_dialog_support.h"
#include "deskshell/shell/DeskShell.h"
#include "platform/testsupport/OsMesaViewHost.h"
#include "ui_DeskShell.h"

namespace {

const char* const kSnapButtons[] = {"snap_off",       "snap_grid",     "snap_center",
                                    "snap_skeleton",  "snap_edge",     "snap_intersect",
                                    "snap_midpoint",  "snap_profile",  "snap_arc_center"};

// A document window whose bridge's workspace draws into an offscreen board
// window, with the snap dialog and the toolbar combo box following each
// other.
class SnapDocument : public DeskShell {
public:
    explicit SnapDocument(bool withWorkspace = true) : DeskShell(nullptr, false) {
        bridge = new ZrWinMsg(this);
        if (withWorkspace) {
            bridge->workspace = ZrWorkspace::Create();
            bridge->workspace->AttachClientWindow(&host);
            bridge->workspace->MsgWndProc(host.Resize(160, 120));
            bridge->workspace->setWorkSpaceIsActive(true);
            bridge->ready = true;
        }
        winMsg = bridge;
        dialog.winMsg = bridge;
        QObject::connect(&dialog, &ZrSnapTypeDialog::currentIndexChange, combo(), &QComboBox::setCurrentIndex);
        QObject::connect(combo(), QOverload<int>::of(&QComboBox::currentIndexChanged), &dialog,
                         &ZrSnapTypeDialog::onCurrentIndexChange);
    }
    ~SnapDocument() override {
        if (bridge->workspace) bridge->workspace->Release();
    }
    SnapDocument(const SnapDocument&) = delete;
    SnapDocument& operator=(const SnapDocument&) = delete;

    QComboBox* combo() const { return ui->comboBox_snap; }
    ZrWorkspace* ws() const { return bridge->workspace; }
    QRadioButton* button(int type) { return dialog.findChild<QRadioButton*>(kSnapButtons[type]); }
    QCheckBox* box(const char* name) { return dialog.findChild<QCheckBox*>(name); }
    // What the board window shows once the drawing so far is finished and
    // swapped to the front, without drawing anything new.
    std::vector<std::uint8_t> Picture() {
        host.Window().SwapBuffers();
        const platform::Bitmap& b = host.Window().FrontBuffer();
        return std::vector<std::uint8_t>(b.Bits(), b.Bits() + b.SizeBytes());
    }

    platform::OsMesaViewHost host{160, 120};
    ZrWinMsg* bridge = nullptr;
    ZrSnapTypeDialog dialog;
};

}  // namespace

TEST(SnapTypeDialog, TheFormHasTheNineTypesAndFourCaptureObjects) {
    ZrSnapTypeDialog dialog;
    const char* texts[] = {"Sbap Off",      "Snap Grid",      "Snap center",   "Snap skeleton",  "Snap edge",
                           "Snap Intersect", "Snap Midpoint", "Snap Profile",  "Snap Arc Center"};
    for (int type = 0; type < 9; ++type) {
        auto* b = dialog.findChild<QRadioButton*>(kSnapButtons[type]);
        ASSERT_NE(b, nullptr) << kSnapButtons[type];
        EXPECT_EQ(b->text(), texts[type]);
        EXPECT_EQ(b->isChecked(), type == 0);
    }
    const struct { const char* name; const char* text; } boxes[] = {
        {"line_box", "Line"}, {"arc_box", "Arc"}, {"pad_box", "Pad"}, {"polygon_box", "polygon"}};
    for (const auto& b : boxes) {
        auto* box = dialog.findChild<QCheckBox*>(b.name);
        ASSERT_NE(box, nullptr) << b.name;
        EXPECT_EQ(box->text(), b.text);
        EXPECT_TRUE(box->isChecked());
    }
    EXPECT_EQ(dialog.windowTitle(), "Dialog");
    dialog.show();
    SaveSettingsScreenshot(dialog, "ZrSnapTypeDialog");
}

TEST(SnapTypeDialog, AChoiceInTheDialogReachesTheToolbarAndTheWorkspace) {
    SnapDocument doc;
    QSignalSpy reported(&doc.dialog, &ZrSnapTypeDialog::currentIndexChange);
    for (int type : {1, 8, 4, 0, 5}) {
        doc.button(type)->click();
        EXPECT_EQ(doc.combo()->currentIndex(), type);
        EXPECT_EQ(doc.ws()->GetSnapType(), type);
        EXPECT_EQ(doc.dialog.SnapTypeShown(), type);
        ASSERT_FALSE(reported.isEmpty());
        EXPECT_EQ(reported.takeLast().at(0).toInt(), type);
        EXPECT_TRUE(reported.isEmpty());  // once per click, no echo from the combo box
    }
}

TEST(SnapTypeDialog, TheDialogFollowsTheToolbarWithoutReportingBack) {
    SnapDocument doc;
    QSignalSpy reported(&doc.dialog, &ZrSnapTypeDialog::currentIndexChange);
    doc.combo()->setCurrentIndex(4);
    EXPECT_TRUE(doc.button(4)->isChecked());
    EXPECT_EQ(doc.ws()->GetSnapType(), SNAP_EDGE);  // set by the document window
    EXPECT_EQ(reported.count(), 0);
    // A combo box without a current item (-1) and indexes outside 0..8
    // leave the buttons alone.
    for (int index : {-1, 9, 42}) doc.dialog.onCurrentIndexChange(index);
    EXPECT_TRUE(doc.button(4)->isChecked());
    // The next choice in the dialog is reported again.
    doc.button(2)->click();
    EXPECT_EQ(reported.count(), 1);
    EXPECT_EQ(doc.combo()->currentIndex(), 2);
}

TEST(SnapTypeDialog, OpeningFromTheMenuResetsEverythingToOff) {
    SnapDocument doc;
    doc.combo()->setCurrentIndex(4);
    ASSERT_EQ(doc.ws()->GetSnapType(), SNAP_EDGE);
    doc.box("arc_box")->click();
    doc.ws()->snap.snapArc = true;  // the workspace changed behind the dialog
    doc.dialog.InitSnapState();
    doc.dialog.show();
    EXPECT_TRUE(doc.button(0)->isChecked());
    EXPECT_EQ(doc.combo()->currentIndex(), 0);
    EXPECT_EQ(doc.ws()->GetSnapType(), SNAP_OFF);
    EXPECT_FALSE(doc.ws()->snap.snapArc);  // the dialog's capture objects again
    // OK only hides; the choices stay applied.
    doc.button(6)->click();
    doc.dialog.findChild<QPushButton*>("ok_btn")->click();
    EXPECT_FALSE(doc.dialog.isVisible());
    EXPECT_EQ(doc.ws()->GetSnapType(), SNAP_MIDPOINT);
    EXPECT_EQ(doc.combo()->currentIndex(), 6);
}

TEST(SnapTypeDialog, CaptureObjectsReachTheWorkspaceAtOnceWithoutARedraw) {
    SnapDocument doc;
    // Snapping on: the cursor shows its pick box, drawn with the next redraw.
    doc.button(SNAP_CENTER)->click();
    ZrSpiritMouse* cursor = doc.ws()->GetSpiritMouse();
    ASSERT_NE(cursor, nullptr);
    cursor->OnMouseMove(ZrPixelPoint{40, 30});
    doc.ws()->ReDraw();
    const std::vector<std::uint8_t> drawn = doc.Picture();
    // The cursor moves without a redraw: only a redraw shows it elsewhere.
    cursor->OnMouseMove(ZrPixelPoint{110, 80});

    const struct {
        const char* box;
        bool ZrSnap::*flag;
    } cases[] = {{"pad_box", &ZrSnap::snapPad},
                 {"line_box", &ZrSnap::snapLine},
                 {"arc_box", &ZrSnap::snapArc},
                 {"polygon_box", &ZrSnap::snapSurface}};
    for (const auto& c : cases) {
        doc.box(c.box)->click();
        EXPECT_FALSE(doc.ws()->snap.*c.flag) << c.box;
        EXPECT_EQ(doc.ws()->GetSnapType(), SNAP_CENTER);
        EXPECT_TRUE(doc.Picture() == drawn) << c.box << " redrew the board";
    }
    EXPECT_FALSE(doc.ws()->snap.snapLine || doc.ws()->snap.snapArc || doc.ws()->snap.snapPad ||
                 doc.ws()->snap.snapSurface);
    doc.box("pad_box")->click();
    EXPECT_TRUE(doc.ws()->snap.snapPad);
    // A snap type chosen in the dialog redraws at once.
    doc.button(SNAP_GRID)->click();
    EXPECT_FALSE(doc.Picture() == drawn);
}

TEST(SnapTypeDialog, WithoutAWorkspaceOnlyTheButtonsAndTheToolbarChange) {
    for (bool withBridge : {false, true}) {
        SnapDocument doc(false);
        if (!withBridge) doc.dialog.winMsg = nullptr;
        QSignalSpy reported(&doc.dialog, &ZrSnapTypeDialog::currentIndexChange);
        doc.button(3)->click();
        EXPECT_EQ(doc.combo()->currentIndex(), 3);
        doc.box("pad_box")->click();
        doc.combo()->setCurrentIndex(7);
        EXPECT_TRUE(doc.button(7)->isChecked());
        doc.dialog.InitSnapState();
        EXPECT_TRUE(doc.button(0)->isChecked());
        EXPECT_EQ(doc.combo()->currentIndex(), 0);
        EXPECT_EQ(reported.count(), 2);
    }
}
