/*
 * Runs the drill analysis for a report and turns its findings into JSON. Limits read from the
 * configuration are kept in the action, copied to the analyser when the action starts, and the
 * analyser's counts, extremes and gap lists are then written to the result. SetConfig must
 * therefore come before StartAction for its values to count. The action owns its analyser through
 * Create and Release and replaces it when it has already been used.
 */
#include "auditcore/drillmask/DrillAnalyze.h"
#include "auditcore/framework/ReportActionText.h"
#include "auditcore/framework/ReportActions.h"
#include "boardkit/model/ZrJob.h"

namespace {

// Gaps above this are no finding worth the report's headline figure.
constexpr double kMinDistCeiling = 100.0;
constexpr double kLongSlot = 8.0;

// Keeps the order of the input, so the first entry of the array is also the one MinDist looks at.
Json::Value HoleHoleGaps(const std::vector<HoleHoleDistResult*>& list) {
    Json::Value arr;  // null when the list is empty
    for (const HoleHoleDistResult* r : list) {
        Json::Value gap(Json::objectValue);
        gap["dist"] = ReportJson::ReportNumber(r->dist);
        gap["drlLrName"] = ReportJson::ReportLayerName(r->layer);
        gap["fst"] = ReportJson::ReportPoint(r->fst);
        gap["snd"] = ReportJson::ReportPoint(r->snd);
        arr.append(gap);
    }
    return arr;
}

// Also used for the ring list, whose records have the same type. An empty list gives JSON null and
// not an empty array, as with the hole-to-hole gaps.
Json::Value HoleSegGaps(const std::vector<HoleSegDistResult*>& list) {
    Json::Value arr;
    for (const HoleSegDistResult* r : list) {
        Json::Value gap(Json::objectValue);
        gap["dist"] = ReportJson::ReportNumber(r->dist);
        gap["drlLrName"] = ReportJson::ReportLayerName(r->drlLayer);
        gap["signLrName"] = ReportJson::ReportLayerName(r->signLayer);
        gap["fst"] = ReportJson::ReportPoint(r->fst);
        gap["snd"] = ReportJson::ReportPoint(r->snd);
        arr.append(gap);
    }
    return arr;
}

// The smallest first distance of the lists, starting from the first list's
// when it is below the ceiling, else from the ceiling; "正常" when every list
// is empty.
template <typename Record>
Json::Value MinDist(std::initializer_list<const std::vector<Record*>*> lists) {
    // Only the front of each list is read, so the result is the true minimum only if the lists
    // arrive sorted by rising distance. Fronts of 0.3 and 0.2 with an empty list between them give
    // 0.2. A single gap of 150 gives 100, because the ceiling replaces it.
    bool any = false;
    for (const auto* list : lists) any = any || !list->empty();
    if (!any) return ReportJson::ReportNormalText();
    auto it = lists.begin();
    const std::vector<Record*>& first = **it;
    double value = !first.empty() && first.front()->dist < kMinDistCeiling ? first.front()->dist : kMinDistCeiling;
    for (++it; it != lists.end(); ++it)
        if (!(*it)->empty() && (*it)->front()->dist < value) value = (*it)->front()->dist;
    return ReportJson::ReportNumber(value);
}

}  // namespace

// The analyser is created with the action and held until the destructor or a rerun releases it; it
// must be given back through Release.
ActionHoleData::ActionHoleData() : analyser(DrillAnalyze::Create()) {}

ActionHoleData::~ActionHoleData() {
    if (analyser) analyser->Release();
}

const char* ActionHoleData::GetActionKey() {
    // Static, so that the returned pointer stays valid after the call and the text is converted
    // once.
    static const std::string key = ReportJson::ReportText(L"孔分析");
    return key.c_str();
}

void ActionHoleData::SetConfig(Json::Value& config) {
    // The base class reads its own settings first. The lengths below are merely stored and do not
    // touch an analyser that has already run.
    ActionBase::SetConfig(config);
    ReportJson::ReadConfigLength(config, "viaHoleLimitS", viaHoleLimitS);
    ReportJson::ReadConfigLength(config, "viaHoleLimitD", viaHoleLimitD);
    ReportJson::ReadConfigLength(config, "plugHoleLimit", plugHoleLimit);
    ReportJson::ReadConfigLength(config, "viaHoleSegLimit", viaHoleSegLimit);
    ReportJson::ReadConfigLength(config, "plugHoleSegLimit", plugHoleSegLimit);
    ReportJson::ReadConfigLength(config, "ringLimit", ringLimit);
}

bool ActionHoleData::StartAction() {
    // Without a job or a work step the action returns false and leaves the earlier result as it
    // was. True means that the analysis ran, whatever it found.
    ZrStep* step = job ? job->GetWorkStep() : nullptr;
    if (!step) return false;
    // The analyser's lists and statistics add up over runs: a second run
    // gets a fresh one.
    if (!analyser || !analyser->drlLayers.empty()) {
        // A filled drlLayers marks a used analyser. The old one is released before its pointer is
        // overwritten, or it would leak.
        if (analyser) analyser->Release();
        analyser = DrillAnalyze::Create();
    }
    analyser->step = step;
    // Copied on each start, since an analyser created just above does not know the configured
    // limits.
    analyser->viaHoleLimitS = viaHoleLimitS;
    analyser->viaHoleLimitD = viaHoleLimitD;
    analyser->plugHoleLimit = plugHoleLimit;
    analyser->viaHoleSegLimit = viaHoleSegLimit;
    analyser->plugHoleSegLimit = plugHoleSegLimit;
    analyser->ringLimit = ringLimit;
    analyser->StartAnalyze();
    FillResult();
    return true;
}

void ActionHoleData::FillResult() {
    // Starts from an empty object so that optional keys, such as the diameters, do not linger from
    // an earlier run.
    result = Json::Value(Json::objectValue);
    if (!analyser) return;
    DrillAnalyze& a = *analyser;
    result["drlLayer"] = a.drlLayerCount;
    // The diameter figures exist only when a single-pad hole was measured;
    // start values are no diameters, so without one the keys are left out.
    if (a.HasHoleDiameters()) {
        result["minDia"] = ReportJson::ReportNumber(a.minDia);
        result["maxDia"] = ReportJson::ReportNumber(a.maxDia);
    }
    result["drl+slot"] = a.TransToSlotDrillCount() + a.drlCount;

    Json::Value slot(Json::objectValue);
    slot["count"] = a.slotCount;
    const bool hasSlots = a.slotCount >= 1;
    // Without a slot the two figures are the text "-1", so the analyser's start values do not
    // appear as measurements.
    slot["minWidth"] = hasSlots ? ReportJson::ReportNumber(a.minSlotWidth) : std::string("-1");
    slot["maxLen"] = hasSlots ? ReportJson::ReportNumber(a.maxSlotLen) : std::string("-1");
    result["slot"] = slot;

    Json::Value holeHole(Json::objectValue);
    holeHole["sameNetVia"] = HoleHoleGaps(a.sameNetVia);
    holeHole["difNetVia"] = HoleHoleGaps(a.difNetVia);
    holeHole["plugNet"] = HoleHoleGaps(a.plugNet);
    // The minimum spans the three lists together; an empty one is passed over, and the normal text
    // appears only when none has an entry.
    holeHole["minDist"] = MinDist<HoleHoleDistResult>({&a.sameNetVia, &a.difNetVia, &a.plugNet});
    result["holehole"] = holeHole;

    Json::Value holeSeg(Json::objectValue);
    holeSeg["via"] = HoleSegGaps(a.holeSegVia);
    holeSeg["plug"] = HoleSegGaps(a.holeSegPlug);
    holeSeg["minDist"] = MinDist<HoleSegDistResult>({&a.holeSegVia, &a.holeSegPlug});
    result["holeSeg"] = holeSeg;

    result["ring"] = HoleSegGaps(a.ring);
    result["halfHole"] = a.isHalfHole;
    result["blindHole"] = a.isBlindHole;

    if (a.maxSlotLen >= kLongSlot) message += ReportJson::ReportText(L"槽长大于8");
}
