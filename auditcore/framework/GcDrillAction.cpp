/*
 * Runs the drill check on the layer "drl" of the edit step and writes its findings, tool tables
 * and measured sizes as JSON. StartAction turns the configuration and the order's copper thickness
 * into the checker's parameters, runs it, compares the largest plated hole with its limit and then
 * saves. SaveJsonData reads everything from the checker, which stays alive until the next run or
 * the end of the action.
 */
#include <string>

#include "auditcore/framework/AuditJson.h"
#include "auditcore/framework/GcAuditActions.h"
#include "auditcore/framework/ResultBase.h"
#include "boardkit/model/ZrStep.h"

namespace {

// One "holeTable" entry: the layer name with its tool tables, each only when
// it holds something.
Json::Value HoleTableEntry(GcAuditActionBase& action, const char* layer, std::map<std::string, int>& holes,
                           std::map<std::string, int>& slots) {
    // With both tables empty the entry still names its layer, as in {"layer": "drl"}.
    Json::Value entry(Json::objectValue);
    entry["layer"] = layer;
    if (!holes.empty()) entry["drlTable"] = action.SaveMapStringIntValue(holes);
    if (!slots.empty()) entry["slotTable"] = action.SaveMapStringIntValue(slots);
    return entry;
}

}  // namespace

GcDrillAuditAction::~GcDrillAuditAction() {
    if (m_pCheck) m_pCheck->Release();
}

DrillAnalyzeParam GcDrillAuditAction::ConfigTransToParam(const Json::Value& item) {
    DrillAnalyzeParam param;
    // The value has to be exactly 1; a 2 leaves the section off.
    auto on = [&item](const char* section) { return ReadInt(item, {section, "action"}) == 1; };
    // Copper of 1.5 or less, or no order at all, selects "1oz"; 1.6 already selects "2oz". The
    // choice affects the two compensation values and nothing else here.
    const char* oz = (!m_pOrderInfo || m_pOrderInfo->copperThick <= 1.5) ? "1oz" : "2oz";

    param.general = on("general");
    param.minHole = ReadLength(item, {"general", "minHole"});
    param.maxPth = ReadLength(item, {"general", "maxPth"});
    param.maxNpth = ReadLength(item, {"general", "maxNpth"});
    param.minSlot = ReadLength(item, {"general", "minSlot"});
    param.maxSlot = ReadLength(item, {"general", "maxSlot"});
    param.aspectRatio = ReadLength(item, {"general", "aspectRatio"});
    param.splitTool = on("splitTool");
    param.nearLimit = ReadLength(item, {"splitTool", "nearLimit"});
    param.compensate = on("compensate");
    param.npth = ReadLength(item, {"compensate", "param", oz, "npth"});
    param.pth = ReadLength(item, {"compensate", "param", oz, "pth"});
    param.attriCheck = on("attriCheck");
    param.missHole = on("missHole");
    return param;
}

bool GcDrillAuditAction::StartAction() {
    ResetActionRun(*this);
    if (m_pCheck) m_pCheck->Release();
    m_pCheck = GcDrillAnalyze::Create();
    m_pCheck->step = m_pEditStep;
    // The step may be null, so it is tested before the layer is looked up, and the checker then
    // gets a null layer.
    m_pCheck->drillLayer = m_pEditStep ? m_pEditStep->GetLayerrefByName(L"drl") : nullptr;
    m_pCheck->Param() = ConfigTransToParam(ConfigItem(m_config));
    m_pCheck->StartAnalyze();
    // The comparison is strict: with a limit of 6.3 a hole of 6.3 passes and one of 6.35 raises
    // the problem. It needs the size measured by StartAnalyze, so it cannot move above that call,
    // and it does not depend on the "general" switch.
    if (m_pCheck->maxPthSize > m_pCheck->maxPth) {
        m_bProblem = true;
        m_strProblem = "金属孔太大,";
    }
    SaveJsonData();
    return true;
}

void GcDrillAuditAction::SaveJsonData() {
    if (!m_pCheck) return;
    GcDrillAnalyze& check = *m_pCheck;
    m_result = SaveResultBaseToJson(check.results);
    m_result["comment"] = WideToJsonText(check.message);
    // The first append turns the new null value into an array. "drl" is entered even when it has
    // no tools, "drl2" when at least one of its two tables holds something.
    if (check.general) {
        Json::Value& table = m_result["holeTable"];
        table.append(HoleTableEntry(*this, "drl", check.drlHoleTable, check.drlSlotTable));
        if (!check.drl2HoleTable.empty() || !check.drl2SlotTable.empty())
            table.append(HoleTableEntry(*this, "drl2", check.drl2HoleTable, check.drl2SlotTable));
    }
    // Both counts are written even when they are 0. With 3 holes and no slots, "gen" holds the
    // counts and the three hole values but neither slot size.
    Json::Value& gen = m_result["gen"];
    gen["holeCount"] = check.holeCount;
    gen["slotCount"] = check.slotCount;
    // Sizes are written only when something was measured: without holes (or
    // slots) the checker holds its search start values, which are no sizes,
    // and the aspect ratio would be derived from one.
    if (check.holeCount > 0) {
        gen["aspectRatio"] = LengthToJson(check.aspect);
        gen["minHole"] = LengthToJson(check.minHoleSize);
        gen["maxHole"] = LengthToJson(check.maxHoleSize);
    }
    if (check.slotCount > 0) {
        gen["maxSlotLen"] = LengthToJson(check.maxSlotLength);
        gen["minSlotWid"] = LengthToJson(check.minSlotWidth);
    }
}
