#pragma once

#include "deskshell/boardview/ZrWinMsg.h"
#include "deskshell/shell/ZrDialog.h"

class QAbstractButton;
class QButtonGroup;
class QCheckBox;

// What the board view's cursor snaps to (the snap type, 0 "off" to 8 "arc
// centre", the indexes of the document window's snap combo box) and on
// which kinds of features (lines, arcs, pads, polygons). Every choice goes
// straight to the workspace of the document's bridge; nothing is stored.
// The dialog and the toolbar combo box follow each other: the dialog
// reports a choice made in it by `currentIndexChange`, and follows the
// combo box through `onCurrentIndexChange` without reporting back.
class ZrSnapTypeDialog : public ZrDialog, public ZrAttachMsg {
    Q_OBJECT
public:
    explicit ZrSnapTypeDialog(QWidget* parent = nullptr);
    ~ZrSnapTypeDialog() override;

    // Copies the capture objects to the workspace and resets the snap type
    // to off, in the dialog, the toolbar and the workspace.
    void InitSnapState();
    // The checked snap type, 0 to 8.
    int SnapTypeShown() const;

Q_SIGNALS:
    void currentIndexChange(int snapType);

public Q_SLOTS:
    // A radio button was clicked: its snap type is chosen.
    void onRadioBtnClicked();
    // Reports the type (unless following the combo box) and sets it in the
    // workspace with a redraw.
    void setSnapType(int type);
    // The combo box changed: checks the button of the index (0..8), reporting
    // nothing and leaving the workspace to the document window.
    void onCurrentIndexChange(int index);
    // Copies the four capture boxes into the workspace's snap record; the
    // next snap uses them, nothing is redrawn.
    void SetSnapObject();
    void onOkBtnClicked();

private:
    void BuildForm();
    ZrWorkspace* Workspace() const;

    QButtonGroup* m_types = nullptr;
    QCheckBox* m_line = nullptr;
    QCheckBox* m_arc = nullptr;
    QCheckBox* m_pad = nullptr;
    QCheckBox* m_polygon = nullptr;
    // Set while the dialog follows a change of the toolbar combo box.
    bool m_following = false;
};
