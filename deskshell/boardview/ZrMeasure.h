#pragma once

#include "deskshell/boardview/ZrWinMsg.h"
#include "deskshell/shell/ZrDialog.h"

class QAbstractButton;
class QButtonGroup;
class QRadioButton;

namespace platform {
class UiWindow;
}

// The measure panel: five exclusive choices of what the workspace's measure
// operation measures between the user's clicks (points, contours, nets,
// annular ring, midpoints). The panel keeps no mode of its own: it writes
// the workspace's measure mode and follows the workspace when another
// operation becomes current. The measure operation it starts is given a
// window that hides this panel when the operation ends.
class ZrMeasure : public ZrDialog, public ZrAttachMsg {
    Q_OBJECT
public:
    explicit ZrMeasure(QWidget* parent = nullptr);
    ~ZrMeasure() override;

    // The measure command: starts measuring between points unless a
    // measurement is running (which keeps its mode), records the command's
    // usage and shows the panel.
    void ShowMeasure();
    // Follows the workspace: no choice while another operation is current,
    // else the choice of the current mode.
    void UpdateState();
    // Unchecks every choice (exclusivity is lifted for the moment).
    void SetAllBtnFalse();
    // The window handed to the measure operation: hiding it hides the panel.
    platform::UiWindow* MeasureWindow() const { return m_window; }

    QButtonGroup* btnGroup = nullptr;
    QRadioButton* btn_BP = nullptr;
    QRadioButton* btn_BC = nullptr;
    QRadioButton* btn_BN = nullptr;
    QRadioButton* btn_AR = nullptr;
    QRadioButton* btn_BM = nullptr;

private Q_SLOTS:
    void on_btn_BP_clicked();
    void on_btn_BC_clicked();
    void on_btn_BN_clicked();
    void on_btn_AR_clicked();
    void on_btn_BM_clicked();

private:
    QRadioButton* AddChoice(const char* name, const char* text);
    // Writes the mode, starts measuring unless it runs, records the usage.
    void ChooseMode(int mode);
    QAbstractButton* ButtonOfMode(int mode) const;

    platform::UiWindow* m_window = nullptr;
};
