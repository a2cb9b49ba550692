#pragma once

#include "auditcore/workspace/ZrObserver.h"
#include "deskshell/boardview/ZrWinMsg.h"
#include "deskshell/shell/ZrDialog.h"

class QButtonGroup;
class QFrame;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class ZrDrawArcWidget;
class ZrDrawLineWidget;
class ZrDrawPadWidget;
class ZrDrawPolygonWidget;
class ZrDrawTextWidget;
class ZrDrawToolPage;

// The drawing tool of a document window: five tools (line, pad, arc,
// polygon, text), each with its page. Choosing a tool makes the matching add
// operation current in the document's workspace and lets the page give it
// its fields; closing the dialog clears the preview and returns the board to
// single select. A click into the dialog, or the dialog taking the focus,
// puts the chosen tool back after the board fell back to single select.
//
// The document window shows it as: SetWinMsg (the current bridge), show,
// RefreshTool. The bridge brings the pages' unit labels in line with its
// workspace's unit before any field is read, and RefreshTool after the show
// reaches the visible page, so a new operation takes the fields shown.
class ZrDrawTool : public ZrDialog, public ZrAttachMsg, public ZrDrawLineOperationObserver {
    Q_OBJECT
public:
    explicit ZrDrawTool(QWidget* parent = nullptr);

    // The bridge of the dialog and its five pages; the pages' lengths and
    // labels follow its workspace's unit.
    void SetWinMsg(ZrWinMsg* bridge);
    // Re-applies the tool that is on.
    void RefreshTool();

    QRadioButton* radioButton_line = nullptr;
    QRadioButton* radioButton_pad = nullptr;
    QRadioButton* radioButton_arc = nullptr;
    QRadioButton* radioButton_polygon = nullptr;
    QRadioButton* radioButton_text = nullptr;
    QFrame* line = nullptr;
    QStackedWidget* stackedWidget = nullptr;
    ZrDrawLineWidget* page_line = nullptr;
    ZrDrawPadWidget* page_pad = nullptr;
    ZrDrawArcWidget* page_arc = nullptr;
    ZrDrawPolygonWidget* page_polygon = nullptr;
    ZrDrawTextWidget* page_text = nullptr;
    QPushButton* close_btn = nullptr;

Q_SIGNALS:
    // 0 asks the board view for the pointing-hand cursor, 1 for the arrow.
    void setmouseCursorChanged(int type);

public Q_SLOTS:
    void onRadioBtnClicked();
    // The document window's unit changed (the value is not read).
    void onUnitChange(const int&);
    // Back to single select, then the dialog closes.
    void onCloseBtnClicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildForm();
    // Puts the chosen tool back while the board is in single select.
    void Rearm();

    QButtonGroup* m_tools = nullptr;
};
