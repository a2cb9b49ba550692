#pragma once

#include <vector>

#include "boardkit/shapes/BoundBox.h"
#include "deskshell/boardview/ZrBoardDialog.h"
#include "deskshell/boardview/ZrWinMsg.h"
#include "deskshell/shell/ZrDialog.h"

class QListWidget;
class QListWidgetItem;
class QPushButton;
class ZrLoadingDialog;

// Lists where the silkscreen of a side lies on that side's pads (solder-mask
// openings), per side, and shows one finding on the board: zoomed to it,
// outlined, with only that side's solder-mask and silkscreen layers shown.
// Any change of the board (BoardChanged) clears the findings.
class ZrCheckSilkDlg : public ZrDialog, public ZrAttachMsg, public ZrBoardDialog {
    Q_OBJECT
public:
    enum class Side { Top, Bottom };
    // Said when a side has no silkscreen layer (or there is no work step).
    static const char* const kNoSilkText;
    // How far the view reaches beyond the finding's box on each side, mm.
    static constexpr double kViewMargin = 2.54;

    explicit ZrCheckSilkDlg(QWidget* parent = nullptr);

    // Empties both lists and both finding lists; the current side stays.
    void ClearResult();
    // ZrBoardDialog.
    void BoardChanged(ZrBoardChange change) override;
    const std::vector<BoundBox>& TopFindings() const { return m_top; }
    const std::vector<BoundBox>& BottomFindings() const { return m_bottom; }
    Side CurrentSide() const { return m_side; }

    QListWidget* listWidget_layer = nullptr;
    QListWidget* listWidget_pos = nullptr;
    QPushButton* pushButton_check = nullptr;
    QPushButton* pushButton_close = nullptr;

public Q_SLOTS:
    // Shows the positions of the clicked side.
    void LayerItemChange(QListWidgetItem* item);
    // Locates the finding of the position entry.
    void PosItemChange(QListWidgetItem* item);

private:
    void BuildForm();
    // Runs the check behind the busy dialog and lists its findings.
    void RunCheck();
    // Runs the check itself; false when a side lacks its silkscreen layer.
    bool CheckFindings();
    // The side list and the current side's positions, as corners.
    void ShowResult();
    // The current side's positions, as box centres.
    void ShowCentres();
    void CloseDialog();
    const std::vector<BoundBox>& SideFindings() const { return m_side == Side::Top ? m_top : m_bottom; }
    // Shows only the side's solder-mask and silkscreen layers, the
    // silkscreen as work layer.
    void ShowSideLayers();

    // The busy dialog over this dialog while the check runs.
    ZrLoadingDialog* ShowBusy();
    static void EndBusy(ZrLoadingDialog* busy);

    std::vector<BoundBox> m_top;
    std::vector<BoundBox> m_bottom;
    Side m_side = Side::Top;
};
