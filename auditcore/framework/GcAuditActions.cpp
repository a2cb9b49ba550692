/*
 * Runs five of the order-driven audit's actions: the pad conversion and the outline, silkscreen,
 * board and set checks. The four checks share one path: StartAction clears the last run, frees the
 * old checker, makes a new one, fills its settings and step, runs it and calls SaveJsonData.
 * Settings have to be in place before the checker starts, and SaveJsonData has to come last
 * because it reads the finished checker. The pad conversion keeps no checker; it changes the
 * layers of the edit step itself.
 */
#include "auditcore/framework/GcAuditActions.h"

#include "auditcore/framework/AuditJson.h"
#include "auditcore/framework/ResultBase.h"
#include "auditcore/intake/LayerAnalyze.h"
#include "auditcore/intake/LayerLine2Pad.h"
#include "platform/CodePage936.h"

// ------------------------------------------------------------------ line2Pad

bool GcLine2PadAction::StartAction() {
    ResetActionRun(*this);
    // Without an edit step there is nothing to convert, and the action still reports success.
    if (!m_pEditStep) return true;
    LayerAnalyze layers;
    layers.pStep = m_pEditStep;
    layers.StartAnalyzeGc();
    // The mask first: the signal conversion looks for strokes under the
    // openings the mask conversion has just made regions.
    auto convert = [this](ZrLayerref* mask, ZrLayerref* signal) {
        // A side is converted when it has both its mask and its signal layer. A board with top
        // layers alone gets its top side converted and skips the bottom.
        if (!mask || !signal) return;
        MaskLayerLine2Pad maskPads(mask);
        maskPads.job = m_pJob;
        maskPads.StartLine2Pad();
        SignalLayerLine2Pad signalPads(signal, mask);
        signalPads.job = m_pJob;
        signalPads.StartLine2Pad();
    };
    convert(layers.pTopMask, layers.pTopSignal);
    convert(layers.pBotMask, layers.pBotSignal);
    return true;
}

// ------------------------------------------------------------------ rout

GcOutlineAuditAction::~GcOutlineAuditAction() {
    if (m_pCheck) m_pCheck->Release();
}

// The names in braces form a path into the section: {"missRout", "action"} reads
// item["missRout"]["action"].
OutlineParam GcOutlineAuditAction::ConfigTransToParam(const Json::Value& item) {
    OutlineParam param;
    param.missRout = ReadFlag(item, {"missRout", "action"});
    param.toDrill = ReadFlag(item, {"toDrill", "action"});
    // Read like every other length setting, so that a mil text is converted.
    param.toDrillSize = ReadLength(item, {"toDrill", "size"});
    param.illegalGko = ReadFlag(item, {"illegalGko", "action"});
    return param;
}

bool GcOutlineAuditAction::StartAction() {
    ResetActionRun(*this);
    // The checker of the previous run is freed before its pointer is overwritten. Dropping this
    // line would leak one checker for each repeated run.
    if (m_pCheck) m_pCheck->Release();
    m_pCheck = CheckOutLine::Create();
    m_pCheck->param = ConfigTransToParam(ConfigItem(m_config));
    m_pCheck->step = m_pEditStep;
    m_pCheck->StartAnalyze();
    SaveJsonData();
    return true;
}

// Before the first run there is no checker, and `m_result` is left untouched. Afterwards the whole
// result is assigned first and "comment" is added to it; the reverse order would lose the comment.
void GcOutlineAuditAction::SaveJsonData() {
    if (!m_pCheck) return;
    m_result = SaveResultBaseToJson(m_pCheck->showResults);
    m_result["comment"] = WideToJsonText(m_pCheck->checkMessage);
}

// ------------------------------------------------------------------ silk

GcSilkAuditAction::~GcSilkAuditAction() {
    if (m_pCheck) m_pCheck->Release();
}

SilkCheckParam GcSilkAuditAction::ConfigTransToParam(const Json::Value& item) {
    SilkCheckParam param;
    param.bSilkToMask = ReadFlag(item, {"silkToMask", "action"});
    param.dSilkToMaskLimit = ReadLength(item, {"silkToMask", "limit"});
    param.bSilkSize = ReadFlag(item, {"silkSize", "action"});
    param.dMinLineWidth = ReadLength(item, {"silkSize", "limit", "width"});
    param.dMinHeight = ReadLength(item, {"silkSize", "limit", "height"});
    // Without an order the flag keeps the default that SilkCheckParam gives it.
    if (m_pOrderInfo) param.bULCheck = m_pOrderInfo->addUl;
    return param;
}

bool GcSilkAuditAction::StartAction() {
    ResetActionRun(*this);
    if (m_pCheck) m_pCheck->Release();
    m_pCheck = CGcSilkScreenCheck::Create();
    // This checker takes its settings as separate fields, not as one parameter object, so a new
    // field in SilkCheckParam has no effect until it is copied below.
    const SilkCheckParam param = ConfigTransToParam(ConfigItem(m_config));
    m_pCheck->bSilkToMask = param.bSilkToMask;
    m_pCheck->dSilkToMaskLimit = param.dSilkToMaskLimit;
    m_pCheck->bSilkSize = param.bSilkSize;
    m_pCheck->dMinLineWidth = param.dMinLineWidth;
    m_pCheck->dMinHeight = param.dMinHeight;
    m_pCheck->bULCheck = param.bULCheck;
    m_pCheck->pStep = m_pEditStep;
    m_pCheck->DoCheck();
    SaveJsonData();
    return true;
}

void GcSilkAuditAction::SaveJsonData() {
    if (!m_pCheck) return;
    m_result = SaveResultBaseToJson(m_pCheck->mapResults);
    m_result["comment"] = WideToJsonText(m_pCheck->strMessage);
    // The group is looked up by its full name, including the full-width brackets, so this text has
    // to change together with the name under which the findings are filed.
    m_result["gen"]["MaskDist"] = LengthToJson(GetMinValueFromKey(m_pCheck->mapResults, L"MaskDist（阻焊距离）"));
}

// ------------------------------------------------------------------ board

GcBoardAuditAction::~GcBoardAuditAction() {
    if (m_pCheck) m_pCheck->Release();
}

// Both flags lie directly under the item, without the "action" level that the outline and silk
// settings use.
BoardParam GcBoardAuditAction::ConfigTransToParam(const Json::Value& item) {
    BoardParam param;
    param.outProf = ReadFlag(item, {"outProf"});
    param.deleteProf = ReadFlag(item, {"deleteProf"});
    return param;
}

bool GcBoardAuditAction::StartAction() {
    ResetActionRun(*this);
    if (m_pCheck) m_pCheck->Release();
    const BoardParam param = ConfigTransToParam(ConfigItem(m_config));
    m_pCheck = GcBoardAnalyze::Create();
    m_pCheck->step = m_pEditStep;
    m_pCheck->checkOutProfile = param.outProf;
    // The "deleteProf" setting is what switches the checker's outline test.
    m_pCheck->checkOutline = param.deleteProf;
    m_pCheck->StartAnalyze();
    SaveJsonData();
    return true;
}

void GcBoardAuditAction::SaveJsonData() {
    if (!m_pCheck) return;
    m_result = SaveResultBaseToJson(m_pCheck->results);
    m_result["comment"] = WideToJsonText(m_pCheck->message);
}

// ------------------------------------------------------------------ set

GcSetAuditAction::~GcSetAuditAction() {
    if (m_pCheck) m_pCheck->Release();
}

bool GcSetAuditAction::StartAction() {
    ResetActionRun(*this);
    if (m_pCheck) m_pCheck->Release();
    m_pCheck = SetAnalyze::Create();
    m_pCheck->step = m_pSetStep ? m_pSetStep : m_pEditStep;
    // Without an order these four fields stay as SetAnalyze::Create left them.
    if (m_pOrderInfo) {
        m_pCheck->orderSetLength = m_pOrderInfo->setLength;
        m_pCheck->orderSetHeight = m_pOrderInfo->setHeight;
        m_pCheck->processEdge = m_pOrderInfo->processEdge;
        m_pCheck->setType = m_pOrderInfo->setType;
    }
    m_pCheck->StartAnalyze();
    SaveJsonData();
    return true;
}

void GcSetAuditAction::SaveJsonData() {
    if (!m_pCheck) return;
    // This check has no result lists, so the result starts as an empty object and not from
    // SaveResultBaseToJson.
    m_result = Json::Value(Json::objectValue);
    // The comment of this checker is UTF-8 text, unlike the wide messages of the other three
    // checks, and therefore takes a different conversion.
    m_result["comment"] = platform::Utf8ToCp936(m_pCheck->comment);
    m_result["pcsWidth"] = LengthToJson(m_pCheck->pcsWidth);
    m_result["pcsHeight"] = LengthToJson(m_pCheck->pcsHeight);
    m_result["setWidth"] = LengthToJson(m_pCheck->setWidth);
    m_result["setHeight"] = LengthToJson(m_pCheck->setHeight);
}
