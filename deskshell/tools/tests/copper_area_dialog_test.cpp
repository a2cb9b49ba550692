// The copper area dialog over a document window offscreen: the hand-made
// two-layer board (top copper over all of it, bottom copper over half, no
// bottom mask, two drill tools) and four-layer board (40 x 10 mm: top full,
// inner 2 a quarter, inner 3 one 0.1 mm pad, bottom half).

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include "deskshell/shell/ZrLoadingDialog.h"
#include "deskshell/tools/ZrCalculateCopperArea.h"
#include "deskshell/tools/tests/dialog_rig.h"
#include "deskshell/tools/tests/held_lock.h"

namespace {

using tools_fixture::DataDir;
using tools_fixture::ToolDocument;

// The board of the fixture folder, with or without its drill file.
std::wstring BoardFiles(const char* folder, std::initializer_list<const char*> exts) {
    std::wstring paths;
    for (const char* ext : exts)
        paths += QString::fromStdString((DataDir() / folder / (std::string("board.") + ext)).string()).toStdWString() +
                 L"\n";
    return paths;
}

void OpenBoard(ToolDocument& doc, const char* folder, std::initializer_list<const char*> exts) {
    doc.OpenFiles(BoardFiles(folder, exts), QString::fromStdString((DataDir() / folder).string()));
}

const std::initializer_list<const char*> kTwoLayers = {"gko", "gtl", "gts", "gbl"};
const std::initializer_list<const char*> kTwoLayersDrilled = {"gko", "gtl", "gts", "gbl", "drl"};
const std::initializer_list<const char*> kFourLayers = {"gko", "gtl", "gts", "g2", "g3", "gbl", "gbs"};

QStringList Lines(const ZrCalculateCopperArea& dialog) {
    return dialog.textEdit->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Clicks Calculation and returns once the busy dialog's loop has ended.
void Calculate(ZrCalculateCopperArea& dialog) {
    QTest::mouseClick(dialog.ok_btn, Qt::LeftButton);
}

// A document window with the board of the folder open and the dialog
// shown over it.
struct AreaRig {
    AreaRig(const char* folder, std::initializer_list<const char*> files) {
        OpenBoard(doc, folder, files);
        dialog.winMsg = doc.bridge;
        dialog.show();
    }
    ToolDocument doc{false};
    ZrCalculateCopperArea dialog;
};

struct AreaCase {
    const char* name;
    const char* folder;
    std::initializer_list<const char*> files;
    QStringList lines;
};

TEST(CopperAreaDialog, ListsEverySignalLayerInJobOrder) {
    // The bottom copper is measured without a bottom solder mask; the holes
    // of the drill file (2 mm and 0.5 mm) come off the copper that holds them.
    const AreaCase cases[] = {
        {"two layers, no bottom mask", "copper", kTwoLayers, {"Top Layer:  100%", "Bot Layer:  50%"}},
        {"two layers drilled", "copper", kTwoLayersDrilled, {"Top Layer:  98%", "Bot Layer:  50%"}},
        {"four layers", "four", kFourLayers,
         {"Top Layer:  100%", "Inner2:  25%", "Inner3:  0%", "Bot Layer:  50%"}},
    };
    for (const AreaCase& c : cases) {
        SCOPED_TRACE(c.name);
        AreaRig rig(c.folder, c.files);
        ZrCalculateCopperArea& dialog = rig.dialog;
        Calculate(dialog);
        EXPECT_EQ(Lines(dialog), c.lines);
        EXPECT_FALSE(dialog.Busy());
        EXPECT_EQ(dialog.BusyDialog(), nullptr);
        EXPECT_TRUE(dialog.ok_btn->isEnabled());
        if (c.lines.size() == 4)
            dialog.grab().save(QString::fromUtf8(PELLORA_SCREENSHOT_DIR) + QStringLiteral("/ZrCalculateCopperArea.png"));
    }
}

TEST(CopperAreaDialog, AnEmptySignalLayerIsMeasuredAsNoCopper) {
    ToolDocument doc(false);
    OpenBoard(doc, "four", kFourLayers);
    // The inner layer 3 loses its one pad: a signal layer without features.
    ZrLayerref* inner = doc.Layer(L"Inner3");
    ASSERT_NE(inner, nullptr);
    inner->ClearAllEntity();
    inner->Update();
    ASSERT_TRUE(inner->GetAllEntity().empty());
    ZrCalculateCopperArea dialog;
    dialog.winMsg = doc.bridge;
    Calculate(dialog);
    EXPECT_EQ(Lines(dialog), (QStringList{"Top Layer:  100%", "Inner2:  25%", "Inner3:  0%", "Bot Layer:  50%"}));
}

TEST(CopperAreaDialog, AnotherDesignIsMeasuredOverItsOwnBox) {
    // Two design tabs of one audit window; the window points the dialog's
    // bridge at the current tab's.
    ToolDocument four(false), two(false);
    OpenBoard(four, "four", kFourLayers);
    OpenBoard(two, "copper", kTwoLayers);
    ZrCalculateCopperArea dialog;
    dialog.winMsg = four.bridge;
    Calculate(dialog);
    ASSERT_EQ(Lines(dialog).size(), 4);
    // The two-layer board is 20 mm wide: its bottom half is 50%, not the
    // 25% it would be over the four-layer board's 40 mm box.
    dialog.winMsg = two.bridge;
    Calculate(dialog);
    EXPECT_EQ(Lines(dialog), (QStringList{"Top Layer:  100%", "Bot Layer:  50%"}));
}

TEST(CopperAreaDialog, HidingKeepsTheTextAndClearResultEmptiesIt) {
    AreaRig rig("copper", kTwoLayers);
    ZrCalculateCopperArea& dialog = rig.dialog;
    Calculate(dialog);
    QTest::mouseClick(dialog.close_btn, Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(Lines(dialog).size(), 2);
    dialog.clearResult();
    EXPECT_TRUE(dialog.textEdit->toPlainText().isEmpty());
}

TEST(CopperAreaDialog, WithoutAJobNothingHappens) {
    ToolDocument doc(false);
    ZrCalculateCopperArea dialog;
    dialog.textEdit->setPlainText(QStringLiteral("kept"));
    QSignalSpy ended(&dialog, &ZrCalculateCopperArea::anlyzeSucceed);
    dialog.on_ok_btn_clicked();
    dialog.winMsg = doc.bridge;
    dialog.on_ok_btn_clicked();
    EXPECT_EQ(ended.count(), 0);
    EXPECT_EQ(dialog.textEdit->toPlainText(), QStringLiteral("kept"));
}

TEST(CopperAreaDialog, TheWorkerReportsItsSharesByAQueuedSignal) {
    AreaRig rig("copper", kTwoLayers);
    ZrCalculateCopperArea& dialog = rig.dialog;
    QThread* sender = nullptr;
    ZrCopperAreaShares carried;
    QObject::connect(&dialog, &ZrCalculateCopperArea::anlyzeSucceed, &dialog,
                     [&](const ZrCopperAreaShares& shares) {
                         sender = QThread::currentThread();
                         carried = shares;
                     },
                     Qt::DirectConnection);
    // While the calculation runs the busy dialog covers this dialog modally
    // and Calculation is off; the worker waits for the process-wide lock.
    bool checkedWhileBusy = false;
    std::unique_lock<std::mutex> lock(ZrCalculateCopperArea::CalculationMutex());
    QTimer::singleShot(0, &dialog, [&] {
        checkedWhileBusy = true;
        EXPECT_TRUE(dialog.Busy());
        EXPECT_FALSE(dialog.ok_btn->isEnabled());
        ASSERT_NE(dialog.BusyDialog(), nullptr);
        EXPECT_TRUE(dialog.BusyDialog()->isModal());
        EXPECT_EQ(dialog.BusyDialog()->size(), dialog.size());
        // A second start while busy is refused.
        dialog.on_ok_btn_clicked();
        lock.unlock();
    });
    Calculate(dialog);
    EXPECT_TRUE(checkedWhileBusy);
    ASSERT_NE(sender, nullptr);
    EXPECT_NE(sender, QThread::currentThread());
    ASSERT_EQ(carried.size(), 2u);
    EXPECT_EQ(carried[0].layerName, QStringLiteral("Top Layer"));
    EXPECT_NEAR(carried[0].share, 1.0, 1e-3);
    EXPECT_NEAR(carried[1].share, 0.5, 1e-3);
    EXPECT_EQ(Lines(dialog).size(), 2);
}

// A document window that releases its own workspace when it is destroyed,
// as the program's document windows do.
struct ClosingDocument {
    platform::OsMesaViewHost host{320, 240};
    DeskShell* window = new DeskShell(nullptr, false);
    // The window's own bridge, whose workspace the window releases.
    ZrWinMsg* bridge = window->winMsg;
    ClosingDocument() {
        bridge->workspace->AttachClientWindow(&host);
        bridge->workspace->MsgWndProc(host.Resize(320, 240));
        bridge->ready = true;
        bridge->workspace->GerberFileOpen(BoardFiles("four", kFourLayers), nullptr, nullptr, true);
    }
};

TEST(CopperAreaDialog, ClosingTheDocumentWaitsForTheWorker) {
    ClosingDocument doc;
    ZrCalculateCopperArea dialog;
    dialog.winMsg = doc.bridge;
    dialog.show();
    std::unique_lock<std::mutex> lock(ZrCalculateCopperArea::CalculationMutex());
    QTimer::singleShot(0, &dialog, [&] {
        ASSERT_TRUE(dialog.Busy());
        // The worker measures once the lock is free; the window's end waits
        // for it before the workspace and its job go.
        lock.unlock();
        delete doc.window;
        EXPECT_FALSE(dialog.Busy());
    });
    Calculate(dialog);
    EXPECT_EQ(Lines(dialog).size(), 4);
}

TEST(CopperAreaDialog, ClosingTheJobWhileTheWorkerRunsWaitsForIt) {
    AreaRig rig("four", kFourLayers);
    ToolDocument& doc = rig.doc;
    ZrCalculateCopperArea& dialog = rig.dialog;
    ZrJob* job = doc.ws()->GetCurJob();
    bool checked = false;
    HeldLock held(ZrCalculateCopperArea::CalculationMutex());
    QTimer::singleShot(0, &dialog, [&] {
        checked = true;
        ASSERT_TRUE(dialog.Busy());
        // Closing the dialogs comes before the job goes: the worker ends
        // first, measuring the job it started on.
        held.ReleaseDuringChange();
        Q_EMIT doc.bridge->CloseAllDlg();
        EXPECT_FALSE(dialog.Busy());
        EXPECT_EQ(doc.ws()->GetCurJob(), job);
        doc.ws()->CloseOldJob();
    });
    Calculate(dialog);
    EXPECT_TRUE(checked);
    EXPECT_EQ(Lines(dialog).size(), 4);
    EXPECT_TRUE(dialog.ok_btn->isEnabled());
}

}  // namespace
