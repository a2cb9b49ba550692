/*
 * Runs the copper check for the order-driven audit. ConfigTransToParam merges the configuration
 * section with the order's copper thickness, layer count, board thickness and set type into one
 * parameter object. StartAction hands that to a new SignalCheck, runs it and raises a problem from
 * the outer ring findings. SaveJsonData then writes the result groups, the report text and, under
 * "gen", the smallest value of each kind of finding.
 */
#include "auditcore/framework/GcSignalAuditAction.h"

#include <string>
#include <vector>

#include "auditcore/drillmask/GcDrillCopperAnalyze.h"
#include "auditcore/framework/AuditJson.h"
#include "boardkit/model/ZrStringUtil.h"

GcSignalAuditAction::~GcSignalAuditAction() {
    if (m_pCheck) m_pCheck->Release();
}

// Most limits are read when their switch is on and otherwise keep the defaults of
// SignalCheckParam. The limit of "routToCopper" and the "shrinkCopper" value are read whatever
// their switches say.
SignalCheckParam GcSignalAuditAction::ConfigTransToParam(const Json::Value& item) {
    SignalCheckParam p;
    // A default order stands in for a missing one, so the code below can read order fields without
    // testing the pointer.
    const GcOrderInfo order = m_pOrderInfo ? *m_pOrderInfo : GcOrderInfo();
    // A thickness of 1.5 selects "1oz", while 1.9 and above select "2oz".
    const char* oz = order.copperThick < 1.9 ? "1oz" : "2oz";
    // A single board without process edge is separated by V-cut.
    const bool vcut = order.setType == "1X1" && JsonTextToDouble(order.processEdge) == 0;

    p.alonePad = ReadFlag(item, {"alonePad", "action"});
    p.compensate = ReadFlag(item, {"compensate", "action"});
    if (p.compensate) {
        p.compensateLow = ReadLength(item, {"compensate", "limit", oz, "low"});
        p.compensateUp = ReadLength(item, {"compensate", "limit", oz, "up"});
        // Inner layers always take the one-ounce range.
        p.compensateInnerLow = ReadLength(item, {"compensate", "limit", "1oz", "low"});
        p.compensateInnerUp = ReadLength(item, {"compensate", "limit", "1oz", "up"});
    }
    p.compare = ReadFlag(item, {"compare", "action"});
    if (p.compare) {
        p.compareSeg = ReadLength(item, {"compare", "limit", oz, "seg"});
        p.compareSurf = ReadLength(item, {"compare", "limit", oz, "surf"});
    }
    p.linewidth = ReadFlag(item, {"linewidth", "action"});
    if (p.linewidth) p.linewidthLimit = ReadLength(item, {"linewidth", "limit", oz});
    p.conductorWidth = ReadFlag(item, {"conductorWidth", "action"});
    if (p.conductorWidth) p.conductorWidthLimit = ReadLength(item, {"conductorWidth", "limit", oz});
    // No separate switch is passed on for this check. When it is off, the default limit stays in
    // place.
    if (ReadFlag(item, {"sameNetSpace", "action"}))
        p.sameNetSpaceLimit = ReadLength(item, {"sameNetSpace", "limit", oz});
    // JSON member names are case-sensitive, and this section starts with a capital unlike its
    // neighbours.
    p.lineSpace = ReadFlag(item, {"LineSpace", "action"});
    if (p.lineSpace) p.lineSpaceLimit = ReadLength(item, {"LineSpace", "limit", oz});
    p.holeToCopper = ReadFlag(item, {"holeToCopper", "action"});
    if (p.holeToCopper) {
        p.holeToCopperPth = ReadLength(item, {"holeToCopper", "pth", oz});
        p.holeToCopperNpth = ReadLength(item, {"holeToCopper", "npth", oz});
        // Inner clearances grow with every signal layer beyond four.
        const double extra = order.signLayerCount - 4;
        // Worked example: with six signal layers `extra` is 2, so a "4layer" value of 8 and an
        // "increase" of 1 give 10. With four layers the "4layer" value is used as it stands.
        p.holeToCopperPthIn = ReadLength(item, {"holeToCopper", "pthIn", "4layer"}) +
                              extra * ReadLength(item, {"holeToCopper", "pthIn", "increase"});
        p.holeToCopperNpthIn = ReadLength(item, {"holeToCopper", "npthIn", "4layer"}) +
                               extra * ReadLength(item, {"holeToCopper", "npthIn", "increase"});
    }
    p.holeRing = ReadFlag(item, {"holeRing", "action"});
    if (p.holeRing) {
        p.holeRingViaOut = ReadLength(item, {"holeRing", "viaOut", oz});
        p.holeRingPthOut = ReadLength(item, {"holeRing", "pthOut", oz});
        p.holeRingViaIn = ReadLength(item, {"holeRing", "viaIn", oz});
        p.holeRingPthIn = ReadLength(item, {"holeRing", "pthIn", oz});
    }
    p.minPad = ReadFlag(item, {"minPad", "action"});
    if (p.minPad) {
        p.minPadTrip = ReadLength(item, {"minPad", "limit", oz, "trip"});
        p.minPadNormal = ReadLength(item, {"minPad", "limit", oz, "normal"});
        p.minPadBGA = ReadLength(item, {"minPad", "limit", oz, "BGA"});
    }
    p.routToCopper = ReadFlag(item, {"routToCopper", "action"});
    // A V-cut board of thickness 1.6 reads the limit at "VCut" / "1.6", and one of 2.0 reads
    // "VCut" / "2.0". Boards that are not V-cut read the single "rout" value, whatever their
    // thickness.
    if (vcut)
        p.routToCopperLimit =
            ReadLength(item, {"routToCopper", "limit", "VCut", order.SlabThick <= 1.61 ? "1.6" : "2.0"});
    else
        p.routToCopperLimit = ReadLength(item, {"routToCopper", "limit", "rout"});
    p.netAnalyze = ReadFlag(item, {"netAnalyze", "action"});
    p.shrinkCopper = ReadLength(item, {"netAnalyze", "shrinkCopper"});
    return p;
}

bool GcSignalAuditAction::StartAction() {
    if (m_pCheck) m_pCheck->Release();
    // The pointer is cleared before the settings are read, so that an exception thrown there
    // cannot leave it pointing at the freed checker for the destructor to release again.
    m_pCheck = nullptr;
    const SignalCheckParam param = ConfigTransToParam(m_config["item"]);
    m_pCheck = SignalCheck::Create();
    m_pCheck->pStep = m_pEditStep;
    m_pCheck->param = param;
    m_pCheck->StartCheck();
    // The ring analysis may be absent, hence the null test. One finding in either outer list is
    // enough to raise the problem; findings on inner rings do not raise it here.
    GcDrillCopperAnalyze* rings = m_pCheck->pDrillCopper;
    if (rings && (!rings->ringViaOut.empty() || !rings->ringPthOut.empty())) {
        m_bProblem = true;
        m_strProblem = "孔环小于4mil,";
    }
    SaveJsonData();
    return true;
}

void GcSignalAuditAction::SaveJsonData() {
    if (!m_pCheck) return;
    namespace N = SignalResultName;
    std::map<std::wstring, std::vector<ResultBase*>>& results = m_pCheck->mapShowResult;
    // This assignment replaces the whole result, so "comment" and "gen" have to be added after it.
    m_result = SaveResultBaseToJson(results);
    m_result["comment"] = WideToJsonText(m_pCheck->strReport);
    struct Gen {
        const char* key;
        std::vector<std::wstring> names;
    };
    // Each output key covers one or more result groups, and its value is the smallest across all
    // of them. If the outer via rings go down to 0.12 and the outer plated rings to 0.09,
    // "RingSize" becomes 0.090. A new group counts towards a key once its name is listed here.
    const Gen gens[] = {
        {"WidMinWire", {N::kWidMinWire}},
        {"WidConductor", {N::kWidConductor}},
        {"DistSegToSeg", {N::kDistSegToSeg}},
        {"DistSameNet", {N::kDistSameNet}},
        {"HoleToSeg",
         {N::kHoleToSegPth, N::kHoleToSegNPth, N::kHoleToSegVia, N::kHoleToSurfPth, N::kHoleToSurfNPth,
          N::kHoleToSurfVia}},
        {"RingSize", {N::kRingPthOut, N::kRingViaOut, N::kRingViaIn, N::kRingPthIn}},
        {"MinPad", {N::kMinPad}},
        {"MinBGA", {N::kMinBGA}},
        {"CopperToEdge", {N::kCopperToEdge}},
    };
    for (const Gen& g : gens) m_result["gen"][g.key] = DoubleToString(GetMinValueFromList(results, g.names), 3);
}
