#pragma once

#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include <json/json.h>

class ZrEntity;
class ZrJob;
class ZrStep;
struct DistResult;
struct ResultBase;

// The order record of the order-driven audit: what the customer ordered, read
// from the order JSON of the command line. Every value is first read as text
// (a JSON number becomes its decimal text, a missing key an empty text) and
// then converted; the defaults below hold until an order is read. Texts are
// UTF-8.
struct GcOrderInfo {
    bool oilVia = true;             // "oilVia" equals "过孔盖油" (vias covered by solder mask)
    int signLayerCount = 2;         // "signLayerCount"
    std::string oilColor;           // "oilColor" as is
    double copperThick = 1.0;       // "copperThick", oz
    double copperThickInner = 0.5;  // "copperThickInner", oz
    bool chamfered = false;         // "chamfered" reads 1
    std::string setType;            // "setType" as is
    std::string processEdge;        // "processEdge" as is
    double setLength = 0.0;         // "setLength" x 10
    double setHeight = 0.0;         // "setHeight" x 10
    double SlabThick = 1.6;         // "SlabThick", mm
    bool weekDate = true;           // "weekDate" reads 1
    bool halfHole = false;          // "halfHole" reads 1
    double holeRing = 5.0;          // "holeRing", a mil text in mm
    double metalHole = 5.0;         // "metalHole"
    bool addUl = false;             // "addUl" reads 0: the order asks for no UL mark
    bool negative = false;          // "negative" equals "负片"
    bool blindBuryHole = false;     // "blindBuryHole" reads 1
    bool original = true;           // "original" equals "1"
    std::string orderType;          // "orderType" as is
};

// Fills every field of the record from the parsed order. Texts of the order
// JSON are in code page 936 when `cp936` is set (as the driver parses them),
// else UTF-8. A value that is an array or an object reads as missing and is
// named on standard error.
GcOrderInfo ReadGcOrderInfo(const Json::Value& order, bool cp936 = false);

// Common base of the actions of the order-driven audit. The driver hands
// every action its configuration section, the job, its steps and the order;
// the action runs one checker and leaves its findings in `m_result`, which
// the driver files under the action's key.
class GcAuditActionBase {
public:
    GcAuditActionBase() = default;
    GcAuditActionBase(const GcAuditActionBase&) = default;
    GcAuditActionBase& operator=(const GcAuditActionBase&) = default;
    virtual ~GcAuditActionBase();

    // Runs the action; true when it ran.
    virtual bool StartAction() = 0;
    // The action's key in the configuration and in the result file.
    virtual const char* GetActionKey() = 0;
    // Deletes the action.
    virtual void Release() = 0;
    // Writes the checker's findings into `m_result`.
    virtual void SaveJsonData() = 0;
    // Keeps a copy of the section; the action is enabled when its "action"
    // reads as the integer 1 (null 0, true 1, a real truncated). An "action"
    // of another kind (text, array, object) disables it and is named on
    // standard error.
    virtual void SetConfig(const Json::Value& config);

    // A length in millimetres from a configuration text ("4mil", "0.1").
    double GetValFromString(const std::string& text);

    // The result-list JSON: each list sorted ascending in place (stable),
    // its records' objects under the key in code page 936. Null for an
    // empty map.
    Json::Value SaveResultBaseToJson(std::map<std::wstring, std::vector<ResultBase*>>& results);
    // The value of the first record of the key's list; 1000 when the key is
    // absent or its list empty.
    double GetMinValueFromKey(std::map<std::wstring, std::vector<ResultBase*>>& results, const std::wstring& key);
    // The smallest first-record value over the listed keys; 1000 when none
    // has records.
    double GetMinValueFromList(std::map<std::wstring, std::vector<ResultBase*>>& results,
                               const std::vector<std::wstring>& keys);
    // [{"size": key, "count": n}, ...] in key order; null for an empty map.
    Json::Value SaveMapStringIntValue(std::map<std::string, int>& values);

    // The finding layouts: {"type": t, "result": [...]}, only "type" when the
    // input is empty. Coordinates and lengths are "%.3f" texts, layer names
    // code page 936, an entity's position the centre of its box.
    // Type 2: per entity "val" (box width), "layer", "coord" {"x", "y"}.
    Json::Value SaveEntitiesJson(std::vector<ZrEntity*>& entities);
    // Type 0: per entry "val" (the key as a number), "coord" [{"x", "y"}],
    // "layer" (distinct names in order of first appearance).
    Json::Value SaveMapEntitiesJson(std::map<std::string, std::vector<ZrEntity*>>& entities);
    // Type 1: per group "val" (entity count), "coord" and "layer" as type 0.
    Json::Value SaveVectorEntitiesJson(std::vector<std::vector<ZrEntity*>>& groups);
    // Type 4: per finding "coord" {"spt", "ept"}, "val" (distance), "layer".
    Json::Value SaveDistanceJson(std::vector<DistResult*>& distances);

    // Kind-checked readers of settings below `root`, along a path of member
    // names. A missing member, or a value on the way that is not an object,
    // reads as missing; a value of the wrong kind reads as missing and is
    // named on standard error, so no conversion error can escape.
    // Flag: null false; true/false; a number is true unless 0.
    static bool ReadFlag(const Json::Value& root, std::initializer_list<const char*> path);
    // Integer: null 0; false 0, true 1; a real truncated; out of int range
    // reads as missing.
    static int ReadInt(const Json::Value& root, std::initializer_list<const char*> path);
    // Text: null ""; a number as its shortest decimal text; "true"/"false".
    static std::string ReadText(const Json::Value& root, std::initializer_list<const char*> path);
    // A length in millimetres: ReadText through GetValFromString.
    static double ReadLength(const Json::Value& root, std::initializer_list<const char*> path);

    Json::Value m_config;                 // copy of the action's section
    ZrJob* m_pJob = nullptr;              // not owned
    ZrStep* m_pEditStep = nullptr;        // the step "edit", not owned
    ZrStep* m_pSetStep = nullptr;         // the step "set" or null, not owned
    GcOrderInfo* m_pOrderInfo = nullptr;  // not owned
    bool m_bEnable = false;
    Json::Value m_result;      // null until the action writes it
    bool m_bProblem = false;   // a problem the driver names in the result's comment
    std::string m_strProblem;  // its text (UTF-8), e.g. "金属孔太大,"
};
