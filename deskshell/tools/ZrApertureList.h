#pragma once

#include <QMetaObject>
#include <QMetaType>
#include <QString>
#include <memory>
#include <vector>

#include "boardkit/model/ZrSymbol.h"
#include "deskshell/boardview/ZrBoardDialog.h"
#include "deskshell/boardview/ZrWinMsg.h"
#include "deskshell/shell/ZrDialog.h"

class ApertureAnalyze;
class QTableWidget;
class Ui_ZrApertureList;
class ZrEntity;
class ZrLayerref;
class ZrWorkspace;

Q_DECLARE_METATYPE(ZrSymbol*)

// The aperture list of one layer: the symbols its lines, arcs and pads are
// drawn with, grouped by feature kind and polarity and sorted by size, with
// the number of features using each, then one row per polarity of surfaces.
// Highlight and Turn Off select and deselect the features of the selected
// rows. On a drill layer the size of a round tool is edited in its cell:
// every hole of the tool changes, as one undoable step.
//
// Opening it for a layer (the layer panel's context menu):
//     if (!m_apertureList) m_apertureList = new ZrApertureList(this);
//     m_apertureList->SetBridge(winMsg);
//     m_apertureList->SetLayer(layer);
//     m_apertureList->refreshApertureList();
//     m_apertureList->show();
// The table shows the layer as it was at the last refresh. After an edit
// the table is made again from the layer while the work step holds it; on
// any other change of the board (BoardChanged), and when the bridge's job
// is closed or replaced (its CloseAllDlg signal), the dialog forgets the
// layer and empties the table.
class ZrApertureList : public ZrDialog, public ZrAttachMsg, public ZrBoardDialog {
    Q_OBJECT
public:
    // Item data role of a Size cell: the row's ZrSymbol*.
    static constexpr int kSymbolRole = Qt::UserRole + 1;

    explicit ZrApertureList(QWidget* parent = nullptr);
    ~ZrApertureList() override;
    ZrApertureList(const ZrApertureList&) = delete;
    ZrApertureList& operator=(const ZrApertureList&) = delete;

    // Points the dialog at a document's event bridge (null: none).
    void SetBridge(ZrWinMsg* bridge);
    // The layer to list at the next refresh (null: none).
    void SetLayer(ZrLayerref* layer) { m_layer = layer; }
    ZrLayerref* Layer() const { return m_layer; }
    // Analyses the layer and refills the table; without a layer the table
    // keeps its rows.
    void refreshApertureList();
    // ZrBoardDialog.
    void BoardChanged(ZrBoardChange change) override;

    QTableWidget* Table() const;
    const ApertureAnalyze* Analysis() const { return m_analysis.get(); }

public Q_SLOTS:
    void on_btn_highlight_clicked();
    void on_btn_turnoff_clicked();
    void on_btn_close_clicked();
    // Applies a drill tool size typed into a Size cell.
    void onCellChanged(int row, int column);
    // The bridge's job is going away: nothing of it may stay referenced.
    void OnJobReplaced();

private:
    struct AnalysisRelease {
        void operator()(ApertureAnalyze* analysis) const;
    };

    ZrWorkspace* Workspace() const;
    void FillTable();
    void AddSymbolRows(const QString& word, const std::vector<std::pair<ZrSymbol*, int>>& symbols);
    void AddSurfaceRow(const QString& word, int count);
    // The features of the selected rows; paints the rows grey ("on") or
    // white.
    std::vector<ZrEntity*> CollectSelected(bool on);
    void AppendFeatures(int row, std::vector<ZrEntity*>& out) const;
    void SelectFeatures(bool on);
    // The new radius (mm) of a typed size, or a value <= 0 when the text is
    // not a positive number.
    double TypedRadius(QString text) const;
    // Shows the symbol's size in every Size cell of the symbol (a drill
    // tool may draw both hits and slots).
    void ShowSize(ZrSymbol* symbol);
    // The symbol's size in the workspace's unit (mm without a workspace).
    QString SizeText(ZrSymbol* symbol) const;

    std::unique_ptr<Ui_ZrApertureList> ui;
    ZrLayerref* m_layer = nullptr;
    std::unique_ptr<ApertureAnalyze, AnalysisRelease> m_analysis;
    // Set while the dialog itself writes cells, whose changes are not edits.
    bool m_busy = false;
    QMetaObject::Connection m_bridgeConnection;
};
