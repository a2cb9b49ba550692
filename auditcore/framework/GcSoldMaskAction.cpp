/*
 * Runs the solder mask check on the edit step. The order picks the set of bridge limits and two
 * further flags, the configuration supplies the rest, and SaveJsonData writes the findings with
 * the smallest ring, coverage and bridge values.
 */
#include <string>

#include "auditcore/framework/AuditJson.h"
#include "auditcore/framework/GcAuditActions.h"
#include "auditcore/framework/ResultBase.h"

GcSoldMaskAuditAction::~GcSoldMaskAuditAction() {
    if (m_pCheck) m_pCheck->Release();
}

SoldMaskAnalyzeParam GcSoldMaskAuditAction::ConfigTransToParam(const Json::Value& item) {
    SoldMaskAnalyzeParam param;
    std::string colour = "other";
    if (m_pOrderInfo) {
        const std::string& oil = m_pOrderInfo->oilColor;
        // A match anywhere in the colour text counts, so "哑黑" selects "blackWhite" and "绿" stays
        // with "other".
        if (oil.find("黑") != std::string::npos || oil.find("白") != std::string::npos) colour = "blackWhite";
        // Original data of a sample order is checked without bridges and
        // coverage.
        param.notSampleGerber = !(m_pOrderInfo->original && m_pOrderInfo->orderType == "样板");
        param.viasCovered = m_pOrderInfo->oilVia;
    }
    // The pointer refers to the text inside `colour`, which must not change until the bridge
    // limits have been read.
    const char* c = colour.c_str();
    param.missMaskCheck = ReadFlag(item, {"missMask", "action"});
    // Limits in this method are read even when their check is switched off, so they replace the
    // defaults of SoldMaskAnalyzeParam in either case.
    param.blockPointLimit = ReadLength(item, {"missMask", "blockPointLimit"});
    param.missRoutCheck = ReadFlag(item, {"missRout", "action"});
    param.maskRingCheck = ReadFlag(item, {"maskRing", "action"});
    param.ringLowLimit = ReadLength(item, {"maskRing", "limit", "lowLimit"});
    param.ringSuitLimit = ReadLength(item, {"maskRing", "limit", "suit"});
    param.coverageCheck = ReadFlag(item, {"maskCopper", "action"});
    param.coverageLimit = ReadLength(item, {"maskCopper", "limit"});
    param.bridgeCheck = ReadFlag(item, {"bridgeSpace", "action"});
    param.bridgeSpaceLimit = ReadLength(item, {"bridgeSpace", "limit", c, "space"});
    param.missBridgeLowLimit = ReadLength(item, {"bridgeSpace", "limit", c, "missBridgeLow"});
    param.missBridgeUpLimit = ReadLength(item, {"bridgeSpace", "limit", c, "missBridgeUp"});
    return param;
}

bool GcSoldMaskAuditAction::StartAction() {
    ResetActionRun(*this);
    if (m_pCheck) m_pCheck->Release();
    m_pCheck = SoldMaskCheck::Create();
    m_pCheck->param = ConfigTransToParam(ConfigItem(m_config));
    m_pCheck->step = m_pEditStep;
    m_pCheck->StartCheck();
    SaveJsonData();
    return true;
}

void GcSoldMaskAuditAction::SaveJsonData() {
    if (!m_pCheck) return;
    auto& results = m_pCheck->results;
    m_result = SaveResultBaseToJson(results);
    m_result["comment"] = WideToJsonText(m_pCheck->message);
    Json::Value& gen = m_result["gen"];
    gen["MaskRing"] = LengthToJson(GetMinValueFromKey(results, L"MaskRing（阻焊环）"));
    gen["Coverage"] = LengthToJson(GetMinValueFromKey(results, L"Coverage（盖线）"));
    // Bridges between different nets and within the same net are filed in two groups; the value is
    // the smaller of the two minima.
    gen["BridgeSpace"] =
        LengthToJson(GetMinValueFromList(results, {L"BridgeSpace（桥）", L"BridgeSpaceSameNet（桥）"}));
}
