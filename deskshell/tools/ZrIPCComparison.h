#pragma once

#include <QPointer>
#include <QPushButton>
#include <QString>
#include <memory>
#include <vector>

#include "auditcore/workspace/ZrString.h"
#include "boardkit/model/ZrLayerref.h"
#include "deskshell/boardview/ZrBoardDialog.h"
#include "deskshell/boardview/ZrWinMsg.h"
#include "deskshell/shell/ZrDialog.h"
#include "deskshell/tools/ZrIPCComparisonCompute.h"

class IPCNetsComparisonTool;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QTableWidget;
class QPathSelectLineEdit;
class ZrAnalysisItemSol;
class ZrGLWidget;
class ZrJob;
class ZrSpirit;
class ZrStep;
class ZrWorkspace;
struct ZrIPCComparisonResult;

Q_DECLARE_METATYPE(BoardNetColorMap)
Q_DECLARE_METATYPE(NetNameColorMap)
Q_DECLARE_METATYPE(ZrLayerref*)

// The netlist comparison dialog: compares the open board's connectivity
// with an IPC-D-356 netlist and lists every open ("Off"), every short and,
// on request, every matching net ("Normal"), each row with one button per
// board layer that carries its nets; a button highlights the result on
// that layer of the board view (ZrIPCComparisonHighlight.cpp).
//
// The comparison tool belongs to the board view's record; the dialog only
// refers to it, refreshed at each opening and at each comparison, and
// checks it against the current view before every use. Comparison runs the
// widget-free compute function and hands its result to the main thread; it
// is what the netlist audit item calls on the analysis thread.
//
// Any change of the board (BoardChanged) clears the table and the
// highlight, except the end of a run, which shows the run's comparison;
// another design also forgets the netlist the user picked.
class ZrIPCComparison : public ZrDialog, public ZrAttachMsg, public ZrBoardDialog {
    Q_OBJECT
public:
    explicit ZrIPCComparison(QWidget* parent = nullptr);
    ~ZrIPCComparison() override;

    // Prepares the dialog before it is shown (the one-time set-up first).
    void InitDialog();
    // ZrBoardDialog.
    void BoardChanged(ZrBoardChange change) override;
    QString GetIPCPath() const { return m_path; }
    // Takes ownership of the record; the one held before is destroyed.
    void SetItemSol(ZrAnalysisItemSol* sol);
    ZrAnalysisItemSol* ItemSol() const { return m_sol.get(); }
    // The opener's hand-over of the current board view's tool (not owned).
    void SetTool(IPCNetsComparisonTool* tool) { m_tool = tool; }
    // The current board view's tool, as the openers hand it over.
    void TakeCurrentViewTool();
    IPCNetsComparisonTool* Tool() const { return m_tool; }
    void SetResultsPending(bool pending) { m_resultsPending = pending; }
    bool ResultsPending() const { return m_resultsPending; }
    void SetReturnToPreview(bool on) { m_returnToPreview = on; }
    QPushButton* HighlightedButton() const { return m_highlighted; }
    const ZrString& LabelText() const { return m_label; }

    // Read by the audit item after Comparison.
    int openCount = 0;
    int shortCount = 0;
    QString summary;

public Q_SLOTS:
    void StartComparison();
    void Comparison();
    // -1 no netlist found, 0 the path stays, 1 a new path was taken.
    int SelectIPCPath();
    void clearResult();
    void OnOpenFile();
    void UpdataViewModel(int index);
    // Highlighting (ZrIPCComparisonHighlight.cpp).
    void UpdataShowModel(int value);
    void UpdataShowModel(double value);
    void OnChickedOffResult();
    void OnChickedShortResult();
    void OnChickedNormalResult();

Q_SIGNALS:
    void UpdataResultToAuditOp(const ZrAnalysisItemSol& sol);
    void ToClose();
    void ShowAuditPreDlg();

protected:
    void closeEvent(QCloseEvent* event) override;
    // The file dialog of OnOpenFile; "" when cancelled. Tests override it.
    virtual QString ChooseIPCFile(const QString& startFolder);

private:
    friend class ZrIPCHighlighter;

    void BuildForm();
    void OneTimeSetUp();
    ZrWorkspace* Workspace() const;
    ZrJob* Job() const;
    ZrStep* WorkStep() const;
    ZrGLWidget* BoardView() const;
    // The job's folder from its file record ("" without one).
    QString JobFolder(bool forFileDialog) const;
    // The tool is still the current view's and its shapes are current.
    bool ToolIsCurrent() const;
    // The tool when it is still the current view's and its shapes are
    // current; otherwise clears table, highlight and overlays and gives null.
    IPCNetsComparisonTool* CurrentTool();
    // Takes over a comparison on the main thread: the view's record owns
    // the tool from here on.
    void InstallComparison(ZrGLWidget* view, ZrIPCComparisonResult& result);
    void ShowResults();
    void SetStatus(const QString& text, const QString& style);
    QString PlainStyle() const;
    void ClearTable();
    void AddRows(const std::vector<ZrNetResultRow>& rows);
    // Fills table row `at` (already there); its height is fitted by AddRows.
    void AddRow(const ZrNetResultRow& row, int at);
    void AddOffRows();
    void AddShortRows();
    void AddNormalRows();
    void ForgetHighlight();
    void ClearOverlays();
    bool ShowsAll() const;

    int m_resultState = 0;  // the held record's state after the last results
    QString m_resultText;
    QLabel* m_fileLabel = nullptr;
    QPathSelectLineEdit* m_pathEdit = nullptr;
    QPushButton* m_selectButton = nullptr;
    QGroupBox* m_group = nullptr;
    QLabel* m_stateLabel = nullptr;
    QLabel* m_checkTypeLabel = nullptr;
    QComboBox* m_viewModel = nullptr;
    QTableWidget* m_table = nullptr;
    QLabel* m_fontSizeLabel = nullptr;
    QDoubleSpinBox* m_fontSize = nullptr;
    QLabel* m_showTypeLabel = nullptr;
    QComboBox* m_viewType = nullptr;
    QLabel* m_backgroundLabel = nullptr;
    QCheckBox* m_background = nullptr;
    QPushButton* m_startButton = nullptr;
    QPushButton* m_closeButton = nullptr;

    QString m_path;
    ZrString m_label;
    IPCNetsComparisonTool* m_tool = nullptr;  // the board view's; not owned
    QPointer<QPushButton> m_highlighted;
    std::unique_ptr<ZrAnalysisItemSol> m_sol;
    bool m_resultsPending = false;
    bool m_keepUserPath = false;
    bool m_returnToPreview = false;
    bool m_setUp = false;
};
