#pragma once

#include <json/json.h>

#include "auditcore/drillmask/GcDrillAnalyze.h"
#include "auditcore/drillmask/GcSilkScreenCheck.h"
#include "auditcore/drillmask/SoldMaskCheck.h"
#include "auditcore/framework/GcAuditActionBase.h"
#include "auditcore/outline/CheckOutLine.h"
#include "auditcore/outline/GcBoardAnalyze.h"
#include "auditcore/outline/SetAnalyze.h"

// The actions of the order-driven audit that drive one checker each. Every
// action turns the "item" object of its configuration section into its
// checker's parameters, runs the checker on the edit step (the set check on
// the set step when there is one) and leaves the findings in `m_result`.
// An action owns the checker of its last run: a new run replaces it, and the
// action frees it when it goes. Actions are not copied, since a copy would
// free the same checker twice.

// The "item" object of a configuration section, read without changing the
// section; null when the section has none.
inline const Json::Value& ConfigItem(const Json::Value& config) {
    return config.isObject() ? config["item"] : Json::Value::nullSingleton();
}

// Clears what a previous run of the action left: the result and the problem
// note, which always describe the last run.
inline void ResetActionRun(GcAuditActionBase& action) {
    action.m_result = Json::Value();
    action.m_bProblem = false;
    action.m_strProblem.clear();
}

// "line2Pad": turns pads drawn as strokes into region pads on both sides
// (solder mask first, then the signal layer under its openings), so that the
// later actions see them as pads. It writes no result.
class GcLine2PadAction : public GcAuditActionBase {
public:
    static GcLine2PadAction* Create() { return new GcLine2PadAction(); }
    GcLine2PadAction() = default;
    GcLine2PadAction(const GcLine2PadAction&) = delete;
    GcLine2PadAction& operator=(const GcLine2PadAction&) = delete;

    bool StartAction() override;
    const char* GetActionKey() override { return "line2Pad"; }
    void Release() override { delete this; }
    void SaveJsonData() override {}
};

// "rout": the outline-layer check. Its findings are written like those of
// the silkscreen and board actions: the result lists and "comment".
class GcOutlineAuditAction : public GcAuditActionBase {
public:
    static GcOutlineAuditAction* Create() { return new GcOutlineAuditAction(); }
    GcOutlineAuditAction() = default;
    ~GcOutlineAuditAction() override;
    GcOutlineAuditAction(const GcOutlineAuditAction&) = delete;
    GcOutlineAuditAction& operator=(const GcOutlineAuditAction&) = delete;

    bool StartAction() override;
    const char* GetActionKey() override { return "rout"; }
    void Release() override { delete this; }
    void SaveJsonData() override;

    // "missRout", "toDrill" and "illegalGko" switches ("action" flags) and
    // the rout-to-drill size ("toDrill" / "size", mm or a mil text).
    OutlineParam ConfigTransToParam(const Json::Value& item);

    CheckOutLine* m_pCheck = nullptr;
};

// "silk": silk to mask openings, character sizes and the UL mark.
class GcSilkAuditAction : public GcAuditActionBase {
public:
    static GcSilkAuditAction* Create() { return new GcSilkAuditAction(); }
    GcSilkAuditAction() = default;
    ~GcSilkAuditAction() override;
    GcSilkAuditAction(const GcSilkAuditAction&) = delete;
    GcSilkAuditAction& operator=(const GcSilkAuditAction&) = delete;

    bool StartAction() override;
    const char* GetActionKey() override { return "silk"; }
    void Release() override { delete this; }
    // Result lists, "comment" and "gen" / "MaskDist" (the nearest silk to
    // mask, "1000.000" without findings).
    void SaveJsonData() override;

    // The UL-mark check follows the order: on unless the order asks for the
    // UL mark ("addUl" 1); on without an order.
    SilkCheckParam ConfigTransToParam(const Json::Value& item);

    CGcSilkScreenCheck* m_pCheck = nullptr;
};

// The switches of the board check.
struct BoardParam {
    bool outProf = true;     // features outside the profile
    bool deleteProf = true;  // the outline layer and what touches it
};

// "board": features outside the profile and the outline layer.
class GcBoardAuditAction : public GcAuditActionBase {
public:
    static GcBoardAuditAction* Create() { return new GcBoardAuditAction(); }
    GcBoardAuditAction() = default;
    ~GcBoardAuditAction() override;
    GcBoardAuditAction(const GcBoardAuditAction&) = delete;
    GcBoardAuditAction& operator=(const GcBoardAuditAction&) = delete;

    bool StartAction() override;
    const char* GetActionKey() override { return "board"; }
    void Release() override { delete this; }
    // Result lists and "comment".
    void SaveJsonData() override;

    // "outProf" and "deleteProf", each a flag.
    BoardParam ConfigTransToParam(const Json::Value& item);

    GcBoardAnalyze* m_pCheck = nullptr;
};

// "set": the ordered set size against the set step (the edit step when the
// job has no set step). Its only settings come from the order.
class GcSetAuditAction : public GcAuditActionBase {
public:
    static GcSetAuditAction* Create() { return new GcSetAuditAction(); }
    GcSetAuditAction() = default;
    ~GcSetAuditAction() override;
    GcSetAuditAction(const GcSetAuditAction&) = delete;
    GcSetAuditAction& operator=(const GcSetAuditAction&) = delete;

    bool StartAction() override;
    const char* GetActionKey() override { return "set"; }
    void Release() override { delete this; }
    // "comment", "pcsWidth", "pcsHeight", "setWidth", "setHeight".
    void SaveJsonData() override;

    SetAnalyze* m_pCheck = nullptr;
};

// "drill": holes and slots of the layer "drl". A plated hole larger than the
// configured largest one raises the problem "金属孔太大,".
class GcDrillAuditAction : public GcAuditActionBase {
public:
    static GcDrillAuditAction* Create() { return new GcDrillAuditAction(); }
    GcDrillAuditAction() = default;
    ~GcDrillAuditAction() override;
    GcDrillAuditAction(const GcDrillAuditAction&) = delete;
    GcDrillAuditAction& operator=(const GcDrillAuditAction&) = delete;

    bool StartAction() override;
    const char* GetActionKey() override { return "drill"; }
    void Release() override { delete this; }
    // Result lists, "comment", "holeTable" (when the general check is on)
    // and "gen".
    void SaveJsonData() override;

    // Switches are "action" integers equal to 1; compensation values come
    // from the "1oz" section up to 1.5 oz of copper in the order, else from
    // "2oz". Every configured field is written, a missing key as 0.
    DrillAnalyzeParam ConfigTransToParam(const Json::Value& item);

    GcDrillAnalyze* m_pCheck = nullptr;
};

// "soldMask": openings, vias, mask rings, bridges and coverage.
class GcSoldMaskAuditAction : public GcAuditActionBase {
public:
    static GcSoldMaskAuditAction* Create() { return new GcSoldMaskAuditAction(); }
    GcSoldMaskAuditAction() = default;
    ~GcSoldMaskAuditAction() override;
    GcSoldMaskAuditAction(const GcSoldMaskAuditAction&) = delete;
    GcSoldMaskAuditAction& operator=(const GcSoldMaskAuditAction&) = delete;

    bool StartAction() override;
    const char* GetActionKey() override { return "soldMask"; }
    void Release() override { delete this; }
    // Result lists, "comment" and "gen" ("MaskRing", "Coverage",
    // "BridgeSpace").
    void SaveJsonData() override;

    // Bridge limits come from "blackWhite" when the order's colour names
    // black or white, else from "other". The order also marks a sample order
    // of original data (the record's first field) and says whether vias are
    // covered ("oilVia").
    SoldMaskAnalyzeParam ConfigTransToParam(const Json::Value& item);

    SoldMaskCheck* m_pCheck = nullptr;
};
