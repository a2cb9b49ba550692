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

void IPCNetsComparisonTool::RebuildBoardNets() {
    mapBoardNet.clear();
    for (IPC_NET_INFORMATION& info : vecNetInfo)
        for (int id : info.setBoardNet) mapBoardNet[id].insert(&info);
}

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
    // The whole list is gathered first, so that the board-net map can refer
    // to elements that no longer move.
    std::vector<IPC_NET_INFORMATION> nets;
    IPC_NET_INFORMATION current;
    std::string name = kUnknown;
    IPC_POINT_INFORMATION_EX point;
    for (int i = 0; record(i, point); ++i) {
        if (point.netName == kUnknown || point.netName == "N/C") continue;
        if (point.netName != name) {
            if (name != kUnknown) nets.push_back(current);
            current = IPC_NET_INFORMATION();
            current.strNetName = point.netName;
            name = point.netName;
        }
        current.vecIpcPoint.push_back(point);
        if (point.shape)
            current.setBoardNet.insert(point.shape->GetBoardNetId());
        else
            vecNoCopperPoint.push_back(point);
    }
    nets.push_back(current);
    vecNetInfo.reserve(nets.size());
    std::map<std::size_t, int> bySize;
    for (IPC_NET_INFORMATION& info : nets) {
        AddToResult(info);
        ++bySize[info.setBoardNet.size()];
    }
    nUsualNetCount = -1;
    int best = 0;
    for (const auto& entry : bySize)
        if (entry.second >= best) {
            best = entry.second;
            nUsualNetCount = static_cast<int>(entry.first);
        }
}
