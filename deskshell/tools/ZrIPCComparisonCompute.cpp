/*
 * Compares a step's board nets with an IPC-D-356 netlist and turns the outcome into counts, an
 * audit grade and table rows. ComputeIPCComparison runs the tool, downgrades the status when the
 * netlist does not fit the board, and leaves the grading to Summarise, which SummariseIPCTool
 * shares. The row builders then read the same tool's net list and board-net map, and take each
 * row's layers from a ZrNetLayerIndex. Colours come from one process-wide counter, so a builder
 * resets it for each row before handing any out.
 */
#include "deskshell/tools/ZrIPCComparisonCompute.h"

#include <QCoreApplication>
#include <algorithm>
#include <atomic>

#include "auditcore/intake/LayerAnalyze.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/shapes/ZrGeo.h"
#include "deskshell/audititems/AuditStepPreparation.h"
#include "deskshell/auditwindow/ZrAnalysisItemSol.h"

namespace {

// NextNetColor wraps with a literal 16, so the table and that modulus have to change together.
const int kNetColors[16] = {0x0A00E1, 0x0FEB00, 0xE10000, 0x08CDE1, 0xFF00FF, 0xFFFF00, 0xFF007F, 0x007FFF,
                            0x7F00FF, 0xC0C0C0, 0xFFFFFF, 0xC08989, 0x8989C0, 0x7AD0D0, 0x6BDF6B, 0xDF6BDF};
// Shared by the row builders and the highlighting; main thread in use, but
// atomic so that a comparison on another thread never tears it.
std::atomic<int> g_netColorCounter{0};

// Compared exactly, so the spelling matters: BuildNormalRows leaves out a net carrying this name.
const char* const kUnknownNet = "UnknowNet";

QString Tr(const char* text) {
    return QCoreApplication::translate("ZrIPCComparison", text);
}

QString NetName(const IPC_NET_INFORMATION& net) {
    return QString::fromStdString(net.strNetName);
}

}  // namespace

int NextNetColor() {
    const int index = g_netColorCounter.fetch_add(1);
    // fetch_add returns the value before the increment, so the first call after a reset gives
    // entry 0. The counter can wrap to negative values, where % alone would give a negative index:
    // -1 % 16 is -1, and adding 16 before the second % makes it 15.
    return kNetColors[((index % 16) + 16) % 16];
}

void ResetNetColor() {
    g_netColorCounter = 0;
}

int InvertColor(int color) {
    // The mask is needed because ~ also sets the top byte. For example, 0x08CDE1 becomes 0xF7321E,
    // and inverting that again gives 0x08CDE1.
    return (~color) & 0xFFFFFF;
}

bool IsOpenNet(const IPC_NET_INFORMATION& net) {
    // A net with neither points nor board nets is not open, and neither is one on exactly one
    // board net.
    return net.setBoardNet.size() > 1 || (net.setBoardNet.empty() && !net.vecIpcPoint.empty());
}

int CountOpenNets(const IPCNetsComparisonTool& tool) {
    return static_cast<int>(std::count_if(tool.vecNetInfo.begin(), tool.vecNetInfo.end(), IsOpenNet));
}

int CountShortNets(const IPCNetsComparisonTool& tool) {
    int n = 0;
    // The comparison adds 0 or 1, so a board net joined by three netlist nets counts as one short,
    // not two.
    for (const auto& entry : tool.mapBoardNet) n += entry.second.size() > 1;
    return n;
}

QString IPCComparisonSummary(int openCount, int shortCount) {
    return Tr("Off: ") + QString::number(openCount) + Tr(" Short: ") + QString::number(shortCount);
}

QString IPCUnreadableText() {
    return Tr("IPC file could not be read");
}

QString IPCNothingToCompareText() {
    return Tr("Nothing to compare: the IPC file names no net");
}

namespace {

bool HasAnyPoint(const IPCNetsComparisonTool& tool) {
    return std::any_of(tool.vecNetInfo.begin(), tool.vecNetInfo.end(),
                       [](const IPC_NET_INFORMATION& net) { return !net.vecIpcPoint.empty(); });
}

// A netlist that read, but whose records all name no net ("N/C").
bool NamesNoNet(const IPCNetsComparisonTool& tool) {
    // Both conditions matter: a tool with no points and no such records gives false here, which
    // lets the callers treat it as unreadable.
    return !HasAnyPoint(tool) && tool.nNoConnectCount > 0;
}

// Whether any netlist point lies on the board's copper: a netlist none of
// whose points does (another board's) does not describe this board.
bool TouchesCopper(const IPCNetsComparisonTool& tool) {
    // One matched net is enough. A netlist that fits only partly is still compared, and its nets
    // that miss the copper count as opens.
    return std::any_of(tool.vecNetInfo.begin(), tool.vecNetInfo.end(),
                       [](const IPC_NET_INFORMATION& net) { return !net.setBoardNet.empty(); });
}

void Summarise(const IPCNetsComparisonTool& tool, ZrIPCComparisonResult& r) {
    // The caller must have settled the status by now. The early returns leave openCount and
    // shortCount at 0, so an error carries no counts.
    if (r.status != 0) {
        r.summary = IPCComparisonSummary(0, 0);
        r.state = ZrAnalysisItemSol::kError;
        r.resultText = IPCUnreadableText();
        return;
    }
    if (NamesNoNet(tool)) {
        r.nothingToCompare = true;
        r.summary = IPCComparisonSummary(0, 0);
        r.state = ZrAnalysisItemSol::kNormal;
        r.resultText = IPCNothingToCompareText();
        return;
    }
    r.openCount = CountOpenNets(tool);
    r.shortCount = CountShortNets(tool);
    r.summary = IPCComparisonSummary(r.openCount, r.shortCount);
    const bool findings = r.openCount + r.shortCount > 0;
    r.state = findings ? ZrAnalysisItemSol::kWarning : ZrAnalysisItemSol::kNormal;
    r.resultText = findings ? r.summary : Tr("Normal");
}

}  // namespace

ZrIPCComparisonResult SummariseIPCTool(const IPCNetsComparisonTool& tool) {
    ZrIPCComparisonResult r;
    // Only points or unnamed records are asked for here, not contact with copper as in
    // ComputeIPCComparison. The returned result holds no tool, since the caller keeps its own.
    r.status = HasAnyPoint(tool) || NamesNoNet(tool) ? 0 : -1;
    Summarise(tool, r);
    return r;
}

ZrIPCComparisonResult ComputeIPCComparison(ZrStep* step, const QString& path) {
    ZrIPCComparisonResult r;
    // Set ahead of the null check, so that a missing step returns the error text along with the
    // default status -1 and state 3; the summary stays empty.
    r.resultText = IPCUnreadableText();
    if (!step) return r;
    // The result owns the tool from here on, so the net list that the rows are built from lives as
    // long as the result does.
    r.tool.reset(IPCNetsComparisonTool::Create());
    r.tool->pStep = step;
    QString unixPath = path;
    unixPath.replace(QLatin1Char('\\'), QLatin1Char('/'));
    r.status = r.tool->NetIPCComparison(unixPath.toStdString());
    // A file that yields no netlist point is no netlist either, and one
    // whose points all miss the copper is not this board's.
    if (r.status == 0 && !NamesNoNet(*r.tool) && (!HasAnyPoint(*r.tool) || !TouchesCopper(*r.tool))) r.status = -1;
    if (r.status != 0) {
        // A netlist that does not read must not pass as a board without
        // opens and shorts: the results of the tool are dropped.
        r.tool->vecNetInfo.clear();
        // The map's sets hold pointers to the entries of vecNetInfo, so it cannot outlive the list
        // just cleared.
        r.tool->mapBoardNet.clear();
    }
    // Has to follow the downgrade above, because Summarise grades by the final status.
    Summarise(*r.tool, r);
    return r;
}

void FillIPCItemSol(ZrAnalysisItemSol& sol, int state, const QString& text) {
    sol.state = state;
    sol.result = text;
    sol.editable = true;
}

void FillIPCItemSol(ZrAnalysisItemSol& sol, const ZrIPCComparisonResult& result) {
    FillIPCItemSol(sol, result.state, result.resultText);
}

QString FindIPCFile(const QString& folder) {
    // One search for the tool and the audit item: the same extensions, the
    // same order.
    return findIpcNetlist(folder);
}

// Collects the candidates in a fixed order, which is also the order Layers returns them in. A null
// step leaves the index empty, so every lookup gives no layers. The layer pointers are not owned
// and must not be used after the step drops its layers.
ZrNetLayerIndex::ZrNetLayerIndex(ZrStep* step) {
    if (!step) return;
    LayerAnalyze a;
    a.pStep = step;
    a.StartAnalyze();
    if (a.pTopSignal) m_candidates.push_back(a.pTopSignal);
    for (ZrLayerref* inner : a.vecInnerSignal)
        if (inner) m_candidates.push_back(inner);
    if (a.pBotSignal) m_candidates.push_back(a.pBotSignal);
    if (a.pMainDrill) m_candidates.push_back(a.pMainDrill);
    for (int i = 0; i < static_cast<int>(m_candidates.size()); ++i) {
        for (const auto& net : m_candidates[i]->GetNets()) {
            // The first shape's board net id stands for the whole group, so a group without a
            // first shape cannot be placed.
            if (net.second.empty() || !net.second.front()) continue;
            std::vector<int>& on = m_layersOfNet[net.second.front()->GetBoardNetId()];
            // Since i only grows, looking at the last entry is enough to avoid duplicates: two
            // groups of candidate 2 on board net 7 add the 2 once.
            if (on.empty() || on.back() != i) on.push_back(i);
        }
    }
}

std::vector<ZrLayerref*> ZrNetLayerIndex::Layers(const std::set<int>& boardNets) const {
    // One flag per candidate merges the nets' lists without repeats: lists {0, 2} and {2, 4} give
    // candidates 0, 2 and 4.
    std::vector<bool> taken(m_candidates.size(), false);
    for (int net : boardNets) {
        const auto found = m_layersOfNet.find(net);
        if (found == m_layersOfNet.end()) continue;
        for (int i : found->second) taken[i] = true;
    }
    std::vector<ZrLayerref*> out;
    for (std::size_t i = 0; i < m_candidates.size(); ++i)
        if (taken[i]) out.push_back(m_candidates[i]);
    return out;
}

QString BoardNetLabel(int boardNet) {
    // Net 7 becomes "KW-Net0007"; 12345 is not cut and becomes "KW-Net12345".
    return QStringLiteral("KW-Net%1").arg(boardNet, 4, 10, QLatin1Char('0'));
}

std::vector<ZrNetResultRow> BuildOffRows(const IPCNetsComparisonTool& tool, const ZrNetLayerIndex& layers) {
    std::vector<ZrNetResultRow> rows;
    for (std::size_t i = 0; i < tool.vecNetInfo.size(); ++i) {
        const IPC_NET_INFORMATION& net = tool.vecNetInfo[i];
        if (!IsOpenNet(net)) continue;
        ResetNetColor();
        ZrNetResultRow row;
        row.kind = ZrNetRowKind::Off;
        // An index into vecNetInfo, meaningful only for this tool while its list stays unchanged.
        row.key = static_cast<int>(i);
        row.ipcNets << NetName(net);
        // An open net that misses the copper has no board nets, so its row has no labels, colours
        // or layers.
        for (int b : net.setBoardNet) {
            row.boardNets << BoardNetLabel(b);
            row.boardNetColors[b] = NextNetColor();
        }
        row.layers = layers.Layers(net.setBoardNet);
        rows.push_back(row);
    }
    return rows;
}

std::vector<ZrNetResultRow> BuildShortRows(const IPCNetsComparisonTool& tool, const ZrNetLayerIndex& layers) {
    std::vector<ZrNetResultRow> rows;
    for (const auto& entry : tool.mapBoardNet) {
        if (entry.second.size() < 2) continue;
        ResetNetColor();
        ZrNetResultRow row;
        row.kind = ZrNetRowKind::Short;
        row.key = entry.first;
        row.boardNets << BoardNetLabel(entry.first);
        // The set is ordered by address, which is net-list order.
        for (const IPC_NET_INFORMATION* net : entry.second) {
            row.ipcNets << NetName(*net);
            NextNetColor();  // every other entry, so that neighbours differ more
            // With the skipped calls, the names get entries 1, 3, 5 and so on to 15, and the ninth
            // name repeats the first colour. Entry 0 is never given to a name, and
            // OnChickedShortResult uses it for the copper.
            row.netNameColors[net->strNetName] = NextNetColor();
        }
        row.layers = layers.Layers({entry.first});
        rows.push_back(row);
    }
    return rows;
}

std::vector<ZrNetResultRow> BuildNormalRows(const IPCNetsComparisonTool& tool, const ZrNetLayerIndex& layers) {
    std::vector<ZrNetResultRow> rows;
    for (std::size_t i = 0; i < tool.vecNetInfo.size(); ++i) {
        const IPC_NET_INFORMATION& net = tool.vecNetInfo[i];
        // A net that shares its single board net with others is listed here as well as in the
        // short row.
        if (net.setBoardNet.size() != 1 || net.strNetName == kUnknownNet) continue;
        ResetNetColor();
        ZrNetResultRow row;
        row.kind = ZrNetRowKind::Normal;
        row.key = static_cast<int>(i);
        row.ipcNets << NetName(net);
        row.boardNets << BoardNetLabel(*net.setBoardNet.begin());
        row.netNameColors[net.strNetName] = NextNetColor();
        row.layers = layers.Layers(net.setBoardNet);
        rows.push_back(row);
    }
    return rows;
}
