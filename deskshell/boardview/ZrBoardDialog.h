#pragma once

#include <QString>

class QLabel;
class QWidget;
class ZrLayerref;
class ZrWinMsg;

// What changed on the board of the design that a dialog shows.
enum class ZrBoardChange {
    Edit,         // an edit, an undo or redo, or the undo history cleared
    Job,          // another design opened in the tab, or the design closed
    Layers,       // a tool added or deleted layers
    Run,          // a DFM run takes the board: the dialog waits for its end
    RunEnded,     // the run gave the board back, with what it added and deleted
    OtherDesign,  // the dialog now works on another design (another tab in front, a tab closed)
};

// The base of every modeless dialog that shows part of a design's board:
// the one way such a dialog learns that what it keeps of the board may be
// gone. The audit window hears the workspace's change notices and calls
// BoardChanged on each of its board dialogs after every change of the board
// in front, and when another design comes to the front. The dialog then
// lets go of its pointers into the board without touching what they point
// at, refreshes what it can from the board as it is now, and says so
// (ShowBoardNotice); its next own command hides the notice.
class ZrBoardDialog {
public:
    virtual ~ZrBoardDialog() = default;

    virtual void BoardChanged(ZrBoardChange change) = 0;

    // The notice for a change: what changed, and whether the dialog shows
    // the board as it is now (refreshed) or cleared its results.
    static QString NoticeText(ZrBoardChange change, bool refreshed);
    // Whether the layer is still one of the work step of the bridge's
    // design; compares addresses only, never reads the layer.
    static bool WorkStepHolds(const ZrWinMsg* bridge, const ZrLayerref* layer);
    // The notice line the dialog shows, made at the end of the dialog's
    // layout on first use; null until then.
    QLabel* BoardNotice() const { return m_notice; }

protected:
    // A hidden dialog that held nothing of the board has nothing new to say.
    void ShowBoardNotice(QWidget* dialog, ZrBoardChange change, bool refreshed, bool held = true);
    void HideBoardNotice();

private:
    QLabel* m_notice = nullptr;
};
