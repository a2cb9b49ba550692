#pragma once

#include <string>

#include <json/json.h>

#include "auditcore/outline/AutoPCBSize.h"

class AreaAnalyze;
class CopperDistanceEdge;
class DrillAnalyze;
class MinLineSpace;
class MinLineWidth;
class PadWidthAnalyze;
class SilkAnalyze;
class TestPoint;
class ZrJob;

// One item of the board report: it reads its settings from its configuration
// object, runs one analysis on the work step of the job and writes what it
// found into its own JSON value, which the report driver files under the
// action's key.
//
// Keys, names and fixed texts in the JSON and in the message are code-page
// 936 bytes, as the report file carries them. Lengths are millimetres;
// numbers written as JSON strings have three decimals.
class ActionBase {
public:
    ActionBase() = default;
    ActionBase(const ActionBase&) = delete;
    ActionBase& operator=(const ActionBase&) = delete;
    // Derived destructors release the action's analyser.
    virtual ~ActionBase() = default;
    // Runs the analysis and fills the result; false when it did not run.
    virtual bool StartAction() = 0;
    // The action's key in the report (code-page 936 bytes).
    virtual const char* GetActionKey() = 0;
    virtual void Release() { delete this; }
    // Reads the action's settings from its configuration object. The base
    // reads "action" into enabled. A key that is absent keeps the value the
    // action has (its default when made); lengths are texts or numbers read
    // as millimetres, or as mil when the text contains "mil".
    virtual void SetConfig(Json::Value& config);
    // Writes the result from the analyser's output; StartAction calls it
    // after the analysis.
    virtual void FillResult() {}

    // The action's output; null until it ran.
    Json::Value result;
    // Set by the driver before the action starts; not owned.
    ZrJob* job = nullptr;
    // From "action": the driver starts only enabled actions.
    bool enabled = false;
    // Hints for the reader of the report (code-page 936); the driver joins
    // the messages of all actions into the result's "remark".
    std::string message;
};

// Makes one action with its defaults.
using ActionFactory = ActionBase* (*)();

// The factories of the eleven report actions in the order in which the
// report driver makes and runs them: "层信息", "尺寸", "最小线宽",
// "最小线距", "孔分析", "最小焊盘", "铜到板边", "丝印分析", "测试点",
// "金面积", "图片快照".
constexpr int kReportActionCount = 11;
const ActionFactory* ReportActionTable();

// "层信息": the layers of the work step with their files and formats, and
// the number of signal layers. Every layer's source file is packed next to
// itself (its path with ".zip" appended) and "fileMD5" is the digest of that
// packed copy, or "" when there is no source file or packing failed.
class ActionLayerData : public ActionBase {
public:
    static ActionBase* Create() { return new ActionLayerData(); }
    bool StartAction() override;
    const char* GetActionKey() override;
    void FillResult() override;
};

// "尺寸": board size, profile and rout travel from the found profile.
class ActionPCBSize : public ActionBase {
public:
    static ActionBase* Create() { return new ActionPCBSize(); }
    bool StartAction() override;
    const char* GetActionKey() override;
    void FillResult() override;

    AutoPCBSize pcbSize;
};

// "最小线宽": the narrowest tracks; "limit" (0.254).
class ActionMinSegWidth : public ActionBase {
public:
    static ActionBase* Create() { return new ActionMinSegWidth(); }
    ~ActionMinSegWidth() override;
    bool StartAction() override;
    const char* GetActionKey() override;
    void SetConfig(Json::Value& config) override;
    void FillResult() override;

    double limit = 0.254;
    // Made at the first start.
    MinLineWidth* analyser = nullptr;
};

// "最小线距": the smallest copper clearances; "limit" (0.254).
class ActionMinSegDistance : public ActionBase {
public:
    static ActionBase* Create() { return new ActionMinSegDistance(); }
    ActionMinSegDistance();
    ~ActionMinSegDistance() override;
    bool StartAction() override;
    const char* GetActionKey() override;
    void SetConfig(Json::Value& config) override;
    void FillResult() override;

    double limit = 0.254;
    MinLineSpace* analyser = nullptr;
};

// "孔分析": hole statistics, hole-to-hole and hole-to-copper gaps and
// annular rings.
class ActionHoleData : public ActionBase {
public:
    static ActionBase* Create() { return new ActionHoleData(); }
    ActionHoleData();
    ~ActionHoleData() override;
    bool StartAction() override;
    const char* GetActionKey() override;
    void SetConfig(Json::Value& config) override;
    void FillResult() override;

    double viaHoleLimitS = 0.2;
    double viaHoleLimitD = 0.3;
    double plugHoleLimit = 0.45;
    double viaHoleSegLimit = 0.25;
    double plugHoleSegLimit = 0.35;
    double ringLimit = 0.01;
    DrillAnalyze* analyser = nullptr;
};

// "最小焊盘": the smallest pad width; "regLimit" (0.25), "tripLimit" (0.2).
class ActionMinPad : public ActionBase {
public:
    static ActionBase* Create() { return new ActionMinPad(); }
    ActionMinPad();
    ~ActionMinPad() override;
    bool StartAction() override;
    const char* GetActionKey() override;
    void SetConfig(Json::Value& config) override;
    void FillResult() override;

    double regLimit = 0.25;
    double tripLimit = 0.2;
    PadWidthAnalyze* analyser = nullptr;
};

// "铜到板边": copper near the board edge; "limit" (0.254).
class ActionCopperToEdge : public ActionBase {
public:
    static ActionBase* Create() { return new ActionCopperToEdge(); }
    ActionCopperToEdge();
    ~ActionCopperToEdge() override;
    bool StartAction() override;
    const char* GetActionKey() override;
    void SetConfig(Json::Value& config) override;
    void FillResult() override;

    double limit = 0.254;
    CopperDistanceEdge* analyser = nullptr;
};

// "丝印分析": legend character sizes and large white blocks; "widLimit"
// (0.1), "hetLimit" (0.8) and "block" (the large-block size, 6.0).
class ActionSilkAnalyze : public ActionBase {
public:
    static ActionBase* Create() { return new ActionSilkAnalyze(); }
    ActionSilkAnalyze();
    ~ActionSilkAnalyze() override;
    bool StartAction() override;
    const char* GetActionKey() override;
    void SetConfig(Json::Value& config) override;
    void FillResult() override;

    double widLimit = 0.1;
    double hetLimit = 0.8;
    double block = 6.0;
    SilkAnalyze* analyser = nullptr;
};

// "测试点": the number of test points, four in five of the openings found.
class ActionTestPoint : public ActionBase {
public:
    static ActionBase* Create() { return new ActionTestPoint(); }
    ActionTestPoint();
    ~ActionTestPoint() override;
    bool StartAction() override;
    const char* GetActionKey() override;
    void FillResult() override;

    TestPoint* analyser = nullptr;
};

// "金面积": the gold ratio of the outer sides in percent.
class ActionGoldArea : public ActionBase {
public:
    static ActionBase* Create() { return new ActionGoldArea(); }
    ActionGoldArea();
    ~ActionGoldArea() override;
    bool StartAction() override;
    const char* GetActionKey() override;
    void FillResult() override;

    // Board thickness (mm), set by the driver.
    double thickness = 1.6;
    AreaAnalyze* analyser = nullptr;
};

// "图片快照": forms the names of the top and bottom pictures from the output
// folder and the job name; it writes no result.
class ActionSnapshot : public ActionBase {
public:
    static ActionBase* Create() { return new ActionSnapshot(); }
    bool StartAction() override;
    const char* GetActionKey() override;
    void SetConfig(Json::Value& config) override;

    int width = 0;
    int heigth = 0;
    // Set by the driver.
    std::wstring outputFolder;
    // Formed by StartAction.
    std::wstring topPicture;
    std::wstring botPicture;
};
