/*
 * Groups the netlist's point records by net name and collects for each netlist net the ids of the
 * board nets its points landed on; a reverse map leads from a board net id back to the netlist
 * nets. NetIPCComparison picks the parser, the step's own or a private one for a different path,
 * and feeds its records to CompareRecords, which fills the results. The map points into
 * vecNetInfo, so code that extends, copies or replaces that list must bring the map up to date
 * too.
 */
#include "auditcore/copper/IPCNetsComparisonTool.h"

#include "boardkit/model/ZrStep.h"
#include "boardkit/shapes/ZrGeo.h"

namespace {
const char* const kUnknown = "UnknowNet";
}

IPCNetsComparisonTool* IPCNetsComparisonTool::Create() {
    return new IPCNetsComparisonTool();
}

void IPCNetsComparisonTool::Release() {
    delete this;
}

IPCNetsComparisonTool::~IPCNetsComparisonTool() {
    IPCParseDevice::Release(pOwnParser);
}

IPCNetsComparisonTool::IPCNetsComparisonTool(const IPCNetsComparisonTool& other)
    : pStep(other.pStep),
      vecNoCopperPoint(other.vecNoCopperPoint),
      vecNetInfo(other.vecNetInfo),
      nUsualNetCount(other.nUsualNetCount),
      strFilePath(other.strFilePath) {
    RebuildBoardNets();
}

IPCNetsComparisonTool& IPCNetsComparisonTool::operator=(const IPCNetsComparisonTool& other) {
    if (this == &other) return *this;
    IPCParseDevice::Release(pOwnParser);
    pOwnParser = nullptr;
    pStep = other.pStep;
    vecNoCopperPoint = other.vecNoCopperPoint;
    vecNetInfo = other.vecNetInfo;
    nUsualNetCount = other.nUsualNetCount;
    strFilePath = other.strFilePath;
    RebuildBoardNets();
    return *this;
}

// Pointers copied from another object would lead into that object's list, so a copy derives the
// map afresh from its own vecNetInfo.
void IPCNetsComparisonTool::RebuildBoardNets() {
    mapBoardNet.clear();
    for (IPC_NET_INFORMATION& info : vecNetInfo)
        for (int id : info.setBoardNet) mapBoardNet[id].insert(&info);
}

// The map takes the address of the stored element, not of the argument. A push_back that
// reallocates would leave earlier addresses dangling, so room for the whole list has to be
// reserved first.
void IPCNetsComparisonTool::AddToResult(IPC_NET_INFORMATION& info) {
    vecNetInfo.push_back(info);
    IPC_NET_INFORMATION* stored = &vecNetInfo.back();
    for (int id : stored->setBoardNet) mapBoardNet[id].insert(stored);
}

int IPCNetsComparisonTool::NetIPCComparison(std::string path) {
    if (!pStep) return -1;
    IPCParseDevice* parser = pStep->GetIPCParseDeviceByCurStep();
    if (!parser) {
        pStep->SetIpcFliePath(path);
        parser = pStep->GetIPCParseDeviceByCurStep();
    } else if (!path.empty() && path != parser->GetIPCFilePath()) {
        // The private parser is kept while the path stays the same, so comparing the same file
        // again creates no new one.
        if (!pOwnParser || pOwnParser->GetIPCFilePath() != path) {
            IPCParseDevice::Release(pOwnParser);
            pOwnParser = IPCParseDevice::Create(pStep, path);
            pStep->ExtractBoardNet(2.54e-4);
        }
        parser = pOwnParser;
    }
    strFilePath = path;
    if (!parser || !parser->GetIPCDataLayerref()) return -1;
    CompareRecords([parser](int i, IPC_POINT_INFORMATION_EX& out) { return parser->GetIPCDataBy(i, out); });
    return 0;
}

void IPCNetsComparisonTool::CompareRecords(const std::function<bool(int, IPC_POINT_INFORMATION_EX&)>& record) {
    vecNetInfo.clear();
    mapBoardNet.clear();
    vecNoCopperPoint.clear();
    nNoConnectCount = 0;
    // A netlist net is every record of one name: IPC-D-356 names the net on
    // each record and writers such as KiCad's list them part by part, so one
    // net's records lie scattered through the file. The nets stay in the
    // order of their first record. The whole list is gathered first, so that
    // the board-net map can refer to elements that no longer move.
    std::vector<IPC_NET_INFORMATION> nets;
    std::map<std::string, std::size_t> indexOfName;
    IPC_POINT_INFORMATION_EX point;
    for (int i = 0; record(i, point); ++i) {
        if (point.netName == "N/C") ++nNoConnectCount;
        if (point.netName == kUnknown || point.netName == "N/C") continue;
        // The index offered is the one a new net would get; for a known name emplace keeps the old
        // index and reports false.
        const auto found = indexOfName.emplace(point.netName, nets.size());
        if (found.second) {
            nets.emplace_back();
            nets.back().strNetName = point.netName;
        }
        IPC_NET_INFORMATION& net = nets[found.first->second];
        net.vecIpcPoint.push_back(point);
        if (point.shape)
            net.setBoardNet.insert(point.shape->GetBoardNetId());
        else
            vecNoCopperPoint.push_back(point);
    }
    // A netlist without named points leaves one empty net.
    if (nets.empty()) nets.emplace_back();
    vecNetInfo.reserve(nets.size());
    std::map<std::size_t, int> bySize;
    for (IPC_NET_INFORMATION& info : nets) {
        AddToResult(info);
        ++bySize[info.setBoardNet.size()];
    }
    // The usual count is the most frequent number of board nets per netlist net. Sizes come in
    // ascending order and >= lets the later one win a tie: two nets with 1 board net and two with
    // 2 give 2.
    nUsualNetCount = -1;
    int best = 0;
    for (const auto& entry : bySize)
        if (entry.second >= best) {
            best = entry.second;
            nUsualNetCount = static_cast<int>(entry.first);
        }
}
