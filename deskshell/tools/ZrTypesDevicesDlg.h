#pragma once

#include <QMap>
#include <QString>
#include <memory>
#include <vector>

#include "deskshell/boardview/ZrBoardDialog.h"
#include "deskshell/boardview/ZrWinMsg.h"
#include "deskshell/shell/ZrDialog.h"
#include "deskshell/tools/ZrTypesDevices.h"

class BoundBox;
class QLineEdit;
class QPushButton;
class SmtAnalyze;
struct SmtShpShow;
class ZrEntity;
class ZrGLWidget;
class ZrJob;
class ZrLayerref;
class ZrResultDlg;
class ZrStep;
class ZrWorkspace;

// The component statistics dialog: how many part types, components and
// solder joints sit on the top side, the bottom side and the whole board as
// SMT and as plug-in parts, each with a "Check" button that lists the part
// types or designators behind it or selects and frames their pads. When the
// BOM does not read, the paste-pad analysis stands in for the four joint
// counts.
//
// analyzeComponents runs on the analysis thread of a DFM run: it computes
// with the widget-free ZrTypesDevices::ComputeAnalysis and hands the result
// to the main thread, which alone replaces the board view's statistics and
// the dialog's own state. The highlight list and the whole-board groups
// refer to the pads of one job: they are emptied when the job is replaced.
class ZrTypesDevicesDlg : public ZrDialog, public ZrAttachMsg, public ZrBoardDialog {
    Q_OBJECT
public:
    // ZrBoardDialog: the statistics and marked pads of the board as it was
    // go, except after a run, which made them.
    void BoardChanged(ZrBoardChange change) override;
    explicit ZrTypesDevicesDlg(QWidget* parent = nullptr);
    ~ZrTypesDevicesDlg() override;

    // Points the dialog at a document's bridge; the bridge's close-all
    // signal (sent before a new job replaces the old) clears the lists.
    void SetBridge(ZrWinMsg* bridge);
    // True when the BOM was read and classified. Safe on the analysis
    // thread; the figures are in LastAnalysis() at once, the dialog and the
    // board view take the result over on the main thread.
    bool analyzeComponents(QString path);
    void updateCounts();
    // The audit window's hand-over of the current board view's statistics.
    void SetStatistics(std::shared_ptr<ZrTypesDevices> statistics);
    // The result of the last analyzeComponents, for the thread that ran it.
    const ZrComponentAnalysis& LastAnalysis() const { return m_last; }

    ZrResultDlg* ResultList() const { return m_resultDlg; }
    const std::vector<ZrEntity*>& HighlightList() const { return m_highlight; }
    const QMap<QString, ZrDeviceGroup>& WholeBoardGroups() const { return m_allGroups; }
    int Side() const { return m_side; }
    int ListMode() const { return m_listMode; }

    // Main-thread state, read by the audit item only through LastAnalysis.
    bool fallback = false;
    std::shared_ptr<SmtAnalyze> fallbackAnalysis;
    std::shared_ptr<ZrTypesDevices> statistics;

public Q_SLOTS:
    void on_pushButton_top_smt_components_clicked();
    void on_pushButton_sm_num_clicked();
    void on_pushButton_topsolder_clicked();
    void on_pushButton_bot_com_clicked();
    void on_pushButton_bot_num_clicked();
    void on_pushButton_bot_sloder_clicked();
    void on_pushButton_all_com_clicked();
    void on_pushButton_all_num_clicked();
    void on_pushButton_all_solder_clicked();
    void on_pushButton_plug_com_clicked();
    void on_pushButton_plug_count_clicked();
    void on_pushButton_plug_solid_clicked();
    void on_pushButton_close_clicked();
    void onShowEntys(int row);
    void onShowSmtNum(int row);
    void onShowSolder(int row);
    void onCloseEventSignals();
    // The job the lists refer to is closed or replaced.
    void OnJobReplaced();
    void ShowSideLayers();

private:
    void BuildForm();
    // The main thread's take-over: the view's record keeps the statistics.
    void Install(ZrGLWidget* view, const ZrComponentAnalysis& analysis);
    ZrWorkspace* Workspace() const;
    ZrStep* WorkStep() const;
    ZrGLWidget* BoardView() const;
    QLineEdit* Field(const char* name) const;
    bool IsZero(const char* field) const;
    // The statistics, or an empty copy when they belong to another step.
    ZrDeviceStatistics Stats();
    const QMap<QString, ZrDeviceGroup>& SideGroups(const ZrDeviceStatistics& s, int side) const;
    void ShowTypeList(int side);
    void ShowDesignatorList(int side);
    void ShowLayers(const std::vector<ZrLayerref*>& layers);
    std::vector<ZrLayerref*> SideLayers(int side) const;
    void Unselect();
    void Select(const std::vector<ZrEntity*>& pads, BoundBox& box);
    void SelectGroups(const QMap<QString, ZrDeviceGroup>& groups, BoundBox& box);
    void Zoom(BoundBox box, double margin);
    void FrameAndZoom(const BoundBox& box);
    // A part-key (designators false) or designator button of one side.
    void ListButton(const char* field, int side, bool designators);
    void SolderButton(const char* field, int side, void (ZrTypesDevicesDlg::*fallbackShow)());
    void ShowPastePads(const std::vector<const std::vector<SmtShpShow>*>& lists);
    void ShowTopPastePads();
    void ShowBottomPastePads();
    void ShowPlugPads();
    void ShowAllPastePads();

    int m_listMode = 0;
    int m_side = 0;
    std::vector<ZrEntity*> m_highlight;
    ZrResultDlg* m_resultDlg = nullptr;
    QMap<QString, ZrDeviceGroup> m_allGroups;
    ZrComponentAnalysis m_last;
    QMetaObject::Connection m_bridgeConnection;
};
