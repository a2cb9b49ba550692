#pragma once

#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "auditcore/copper/IPCNetsComparisonTool.h"

class ZrAnalysisItemSol;
class ZrLayerref;
class ZrStep;

// The widget-free half of the netlist comparison: comparing a step with an
// IPC-D-356 netlist, counting its opens and shorts, finding the netlist
// beside a job and building the result rows that the comparison dialog
// shows. Qt Core only; ComputeIPCComparison is safe on the analysis thread.

// Colour maps of the result rows (colours in the overlay colour format).
using BoardNetColorMap = std::map<int, int>;           // board net id -> colour
using NetNameColorMap = std::map<std::string, int>;    // netlist net name -> colour

// The 16-entry net colour table; NextNetColor returns entry (counter modulo
// 16) and advances the one process-wide counter, ResetNetColor sets it to 0.
int NextNetColor();
void ResetNetColor();
// Each 8-bit channel becomes 255 minus its value; bits 24 to 31 become 0.
int InvertColor(int color);

// A netlist net is open when its points lie on more than one board net, or
// when it has points and none of them lies on copper (the worst open).
bool IsOpenNet(const IPC_NET_INFORMATION& net);
int CountOpenNets(const IPCNetsComparisonTool& tool);
int CountShortNets(const IPCNetsComparisonTool& tool);
// "Off: N Short: M" (fragments translated).
QString IPCComparisonSummary(int openCount, int shortCount);

// What one comparison found. The tool holds the net list and board-net map
// that the rows are built from; it belongs to whoever takes it (the board
// view's record).
struct ZrIPCComparisonResult {
    std::unique_ptr<IPCNetsComparisonTool> tool;
    // 0 compared; -1 without a step or when the netlist could not be read.
    int status = -1;
    // Read, but every record names no net ("N/C"): graded normal.
    bool nothingToCompare = false;
    int openCount = 0;
    int shortCount = 0;
    QString summary;
    // The audit summary of the result: state 1 normal, 2 findings, 3 error.
    int state = 3;
    QString resultText;
};

// The counts, state and texts of a tool's results (a tool without any
// netlist point is a netlist that could not be read, unless its records all
// name no net: then there is nothing to compare).
ZrIPCComparisonResult SummariseIPCTool(const IPCNetsComparisonTool& tool);

// Compares the step's board nets with the netlist at path (UTF-8, either
// separator). A netlist that cannot be read or matched, holds no point or
// none of whose points lies on copper gives status -1 (an error, never a
// clean board); one whose records all name no net has nothing to compare
// (status 0, graded normal). Touches no widget.
ZrIPCComparisonResult ComputeIPCComparison(ZrStep* step, const QString& path);
// Fills the audit summary of a comparison: state, result text and the
// details flag.
void FillIPCItemSol(ZrAnalysisItemSol& sol, const ZrIPCComparisonResult& result);
void FillIPCItemSol(ZrAnalysisItemSol& sol, int state, const QString& text);
// The text of a netlist that could not be read.
QString IPCUnreadableText();
// The text of a netlist that names no net.
QString IPCNothingToCompareText();

// The netlist beside the job: findIpcNetlist's first plain, not hidden file
// ending in ".ipc", ".d356" or ".356" (any letter case) in the folder, names
// ordered ignoring letter case; native separators; "" when there is none.
QString FindIPCFile(const QString& folder);

// The layers that carry each board net: the top signal layer, the inner
// signal layers, the bottom signal layer and the main drill layer of the
// step, each scanned once.
class ZrNetLayerIndex {
public:
    explicit ZrNetLayerIndex(ZrStep* step);
    // The candidate layers (in candidate order) that carry one of the nets.
    std::vector<ZrLayerref*> Layers(const std::set<int>& boardNets) const;
    const std::vector<ZrLayerref*>& Candidates() const { return m_candidates; }

private:
    std::vector<ZrLayerref*> m_candidates;
    std::map<int, std::vector<int>> m_layersOfNet;  // board net -> candidate indexes, ascending
};

enum class ZrNetRowKind { Off, Short, Normal };

// One row of the result table.
struct ZrNetResultRow {
    ZrNetRowKind kind = ZrNetRowKind::Off;
    // The net-list index (Off, Normal) or the board net id (Short).
    int key = 0;
    QStringList ipcNets;    // "IPC Nets" lines
    QStringList boardNets;  // "KW Nets" lines
    BoardNetColorMap boardNetColors;  // Off rows
    NetNameColorMap netNameColors;    // Short and Normal rows
    std::vector<ZrLayerref*> layers;  // one "Details" button each
};

// "KW-Net" and the board net id with at least four digits.
QString BoardNetLabel(int boardNet);
// The rows of one kind, in net-list order (Off, Normal) or board net order
// (Short).
std::vector<ZrNetResultRow> BuildOffRows(const IPCNetsComparisonTool& tool, const ZrNetLayerIndex& layers);
std::vector<ZrNetResultRow> BuildShortRows(const IPCNetsComparisonTool& tool, const ZrNetLayerIndex& layers);
std::vector<ZrNetResultRow> BuildNormalRows(const IPCNetsComparisonTool& tool, const ZrNetLayerIndex& layers);
