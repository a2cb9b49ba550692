#pragma once

#include <QSet>
#include <QString>
#include <QWidget>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "deskshell/boardview/ZrBoardDialog.h"
#include "deskshell/boardview/ZrWinMsg.h"

class QAction;
class ZrApertureList;
class QMenu;
class QResizeEvent;
class ZrDrillFormat;
class ZrJob;
class ZrLayerItem;
class ZrLayerSort;
class ZrLayerref;
class ZrStep;
class ZrWorkspace;
struct Ui_ZrAuditLP;

// The panel on the left of the audit window: the job and step of the
// current design, one row per layer of the work step (shown, coloured,
// marked as affected), a context menu per row, the buttons that start a DFM
// run, compute the board size and append files, and, while the board shows
// the simulation picture, the picture settings with the output of both
// sides as PNG files. It does no analysis: it changes the job model through
// the current design's workspace and tells the windows through signals.
//
// The rows hold the step's layer references without owning them; the
// windows clear or rebind the rows (ClearItem, clearAppendLayerItem,
// OnUpdateLayer) before the references go.
class ZrAuditLP : public QWidget, public ZrAttachMsg {
    Q_OBJECT
public:
    // Asks for a file name to save (caption, proposed path) or a folder
    // (caption, start); an empty answer means cancelled. Tests put their
    // own in place of the file dialogs.
    using SaveNameAsker = std::function<QString(const QString& caption, const QString& proposed)>;
    using FolderAsker = std::function<QString(const QString& caption, const QString& start)>;

    explicit ZrAuditLP(QWidget* parent = nullptr);
    ~ZrAuditLP() override;

    // Shows the job's layers that the step holds, in the job's order;
    // returns true.
    bool SetJobStep(ZrJob* job, ZrStep* step);
    // The job name and the job's steps, the panel's step selected.
    void UpdateJobInfo();
    // The tutorial's rectangle of the DFM button.
    QRect GetDfmButtonRect() const;

    ZrStep* GetStep() const { return step; }
    ZrJob* GetJob() const { return job; }
    // True when the rows show a job that the current design's workspace no
    // longer holds (it was closed or replaced without the view announcing
    // it): their layer references are gone and must not be touched.
    bool ShowsReplacedJob() const;
    int RowCount() const;
    // The row widget at the index, or null.
    ZrLayerItem* Row(int index) const;

    // The layer editor, the drill format dialog and the aperture list that
    // the panel made so far, pointed at the panel's bridge.
    QList<ZrBoardDialog*> BoardDialogs();

    // Set while a picture output of any panel of the process runs.
    static std::atomic<bool>& SimulationOutputBusy();

    std::unique_ptr<Ui_ZrAuditLP> ui;
    ZrStep* step = nullptr;
    ZrJob* job = nullptr;
    QMenu* layerMenu = nullptr;
    QMenu* affectedMenu = nullptr;
    ZrLayerref* currentLayerref = nullptr;
    ZrDrillFormat* drillFormatDlg = nullptr;
    ZrLayerSort* layerSortDlg = nullptr;
    ZrApertureList* apertureListDlg = nullptr;
    QAction* showTracesAction = nullptr;
    QAction* showFlashesAction = nullptr;
    SaveNameAsker askSavePath;
    FolderAsker askFolder;
    // True, after telling the user, while the design's own DFM run works on
    // the board: the layer editor, the aperture list and the drill format
    // dialog wait for its end. The audit window sets it.
    std::function<bool()> refuseDuringRun;

Q_SIGNALS:
    void Btn_dfm_clicked();
    void Btn_sizeCal_clicked();
    void Btn_append_clicked();
    void Btn_simpic_clicked();
    void Btn_actual_clicked();
    void Btn_craftParam_clicked();
    void Btn_home_clicked();
    void Btn_measure_clicked();
    void Btn_up_clicked();
    void Btn_down_clicked();
    void Btn_left_clicked();
    void Btn_right_clicked();
    void Btn_zoomIn_clicked();
    void Btn_zoomOut_clicked();
    // From the picture worker: whether both pictures were written.
    void outputFileSuccess(bool ok);
    // The "ApertureList" entry of a row's menu: the panel shows the aperture
    // list of the layer.
    void ApertureListRequested(ZrLayerref* layerref);

public Q_SLOTS:
    void ClearItem();
    // Removes the rows of the layers that appended files brought.
    void clearAppendLayerItem();
    void OnUpdateAll();
    void OnUpdateLayer();
    void OnStepTextChanged(const QString& text);
    void OnLayerRightClick(ZrLayerref* layerref, bool is_left_btn);
    void OnOpenAll();
    void OnCloseAll();
    void onAffectedAll();
    void onAffectedNone();
    void onAffectedBoard();
    void OnShowTraces(bool checked);
    void OnShowFlashes(bool checked);
    void OnColorDlg();
    void OnApertureList();
    void OnDrlFormat();
    void OutPutLayerGerber();
    void on_btn_sort_clicked();
    void OnCloseAllDlg();
    void on_btn_sim_clicked();
    void OnShowSimpicDlg(bool isshow);
    void on_btn_top_clicked();
    void on_btn_bottom_clicked();
    void onSelectTopOrBot(bool is_top);
    void OnPCBColChanged(int index);
    void OnSurfChanged(int index);
    void on_checkBox_clicked();
    void on_output_sum_dia_btn_clicked();

protected:
    void resizeEvent(QResizeEvent* event) override;
    // Tells the user something in a modal box with one Ok button.
    virtual void ShowMessage(const QString& text);

private:
    void BuildMenus();
    void ConnectForm();
    void AppendRow();
    void RemoveRow(int index);
    // Numbers the rows from 1 and marks the last one.
    void NumberRows();
    // Repaints every row and binds it again to its own layer reference.
    void RebindRows();
    // Runs the step-wide command on the panel's step, redraws and rebinds
    // the rows; nothing without a step.
    void ApplyToStep(void (ZrStep::*command)());
    // Redraws the board of the current design.
    void Redraw() const;
    // The workspace of the current design, or null.
    ZrWorkspace* Workspace() const;
    bool Ready() const;
    bool RunHoldsBoard() const;
    void ShowSide(bool top);
    void OnOutputFinished(bool ok);
    // Ends the picture worker of this panel (asking it to stop first).
    void JoinOutputWorker(bool cancel);

    // The rows bound to layers of appended files.
    QSet<ZrLayerItem*> appendedRows;
    // The workspace's job serial when the rows were filled.
    std::uint64_t shownJobSerial = 0;
    std::thread outputWorker;
    std::atomic<bool> outputCancel{false};
};
