#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "boardkit/camio/IPCParseDevice.h"

class ZrStep;

// One netlist net: its name, all its points (every record of that name, in
// netlist order) and the board nets its points were matched with.
struct IPC_NET_INFORMATION {
    std::string strNetName;
    std::vector<IPC_POINT_INFORMATION_EX> vecIpcPoint;
    std::set<int> setBoardNet;
};

// Compares the board's connectivity with an IPC-D-356 netlist: a netlist
// net landing on more than one board net is an open, a board net reached by
// more than one netlist net is a short.
class IPCNetsComparisonTool {
public:
    static IPCNetsComparisonTool* Create();
    void Release();
    IPCNetsComparisonTool() = default;
    ~IPCNetsComparisonTool();
    // The own parser is not shared: a copy makes its own when it needs one,
    // and the board-net map refers into the copy's own net list.
    IPCNetsComparisonTool(const IPCNetsComparisonTool& other);
    IPCNetsComparisonTool& operator=(const IPCNetsComparisonTool& other);

    // 0 when netlist data was available and compared; -1 without a parser
    // or when the parser cannot read or match the netlist (the previous
    // results then stay).
    int NetIPCComparison(std::string path);
    std::string getFilePath() const { return strFilePath; }

    // The comparison over a source of point records (index from 0; false
    // past the end); NetIPCComparison feeds it the parser's records. The
    // records are grouped by net name wherever they lie; the nets keep the
    // order of their first records.
    void CompareRecords(const std::function<bool(int, IPC_POINT_INFORMATION_EX&)>& record);

    ZrStep* pStep = nullptr;  // not owned
    std::vector<IPC_POINT_INFORMATION_EX> vecNoCopperPoint;
    std::vector<IPC_NET_INFORMATION> vecNetInfo;
    std::map<int, std::set<IPC_NET_INFORMATION*>> mapBoardNet;
    int nUsualNetCount = -1;
    // Records of the last comparison that name no net ("N/C"): a netlist of
    // such records alone reads, but has nothing to compare.
    int nNoConnectCount = 0;
    IPCParseDevice* pOwnParser = nullptr;  // owned
    std::string strFilePath;

private:
    void AddToResult(IPC_NET_INFORMATION& info);
    void RebuildBoardNets();
};
