#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <json/json.h>

#include "boardkit/shapes/BoundBox.h"
#include "geometry/AcGePoint2d.h"

class ZrEntity;
class ZrGeoShape;
class ZrLayerref;

// A finding of an analysis: where it lies, how large it is and how the board
// shows it. Records point to layers and entities of the job without owning
// them, so they are freed before the job is closed or the step edited.
//
// The field order is shared with the user interface, which builds records of
// these kinds itself.
struct ResultBase {
    std::int32_t type = 0;            // display kind 0 to 5
    std::vector<ZrLayerref*> layers;  // layers of the finding
    double value = 0.0;               // a length in mm when isLength, else a plain number
    std::string tip;                  // extra text, code page 936
    bool isLength = true;
    bool second = false;     // set by the user interface only
    bool overLimit = false;  // set by the audit items
    std::int32_t mark = 0;   // set by the audit items
    std::string note;        // never written to JSON

    ResultBase() = default;
    ResultBase(const ResultBase&) = default;
    ResultBase& operator=(const ResultBase&) = default;
    virtual ~ResultBase() = default;

    // Deletes the record.
    virtual void Release() { delete this; }
    // The record's JSON object.
    virtual Json::Value ToJson() = 0;
    // The value for display: unit 1 millimetres, any other mil.
    virtual std::wstring GetValueText(int unit) = 0;

protected:
    // "type", "val", "layer" and "tip"; the kind adds "result".
    Json::Value BaseJson() const;
    // The value with two decimals and the unit the flag and unit ask for.
    std::wstring LengthText(int unit) const;
};

// Kind 0: highlights several entities.
struct ResultShowEntities : ResultBase {
    std::vector<ZrEntity*> entities;
    Json::Value ToJson() override;
    std::wstring GetValueText(int unit) override;
};

// Kind 1: highlights one entity.
struct ResultShowEntity : ResultBase {
    ZrEntity* entity = nullptr;
    Json::Value ToJson() override;
    std::wstring GetValueText(int unit) override;
};

// Kind 2: a measured gap between two points.
struct ResultShowSegSpirit : ResultBase {
    AcGePoint2d firstPoint;
    AcGePoint2d secondPoint;
    double limit = 0.0508;
    Json::Value ToJson() override;
    std::wstring GetValueText(int unit) override;
};

// Kind 3: one marked box.
struct ResultShowBoundboxSpirit : ResultBase {
    BoundBox box;
    double limit = 0.0508;
    Json::Value ToJson() override;
    std::wstring GetValueText(int unit) override;
};

// Kind 4: a set of marked boxes.
struct ResultShowBoundboxSpirits : ResultBase {
    std::vector<BoundBox> boxes;
    double limit = 0.0508;
    Json::Value ToJson() override;
    std::wstring GetValueText(int unit) override;
};

// Kind 5: a whole layer.
struct ResultShowLayer : ResultBase {
    ZrLayerref* layer = nullptr;
    Json::Value ToJson() override;
    std::wstring GetValueText(int unit) override;
};

// Factories: a new record of the kind, with the layers copied; the caller
// frees it with Release. A null entity or layer gives no record.
ResultShowEntities* TransToResultShowEntities(std::vector<ZrLayerref*>& layers, const std::vector<ZrEntity*>& entities);
ResultShowEntity* TransToResultShowEntity(std::vector<ZrLayerref*>& layers, ZrEntity* entity);
// The value is the distance between the points.
ResultShowSegSpirit* TransToResultSegSpirit(AcGePoint2d first, AcGePoint2d second, std::vector<ZrLayerref*>& layers,
                                            double limit);
// The value is the shorter side of the box.
ResultShowBoundboxSpirit* TransToResultBoxSpirit(BoundBox box, std::vector<ZrLayerref*>& layers, double limit);
// The value stays 0.
ResultShowBoundboxSpirits* TransToResultBoxSpirits(std::vector<BoundBox>& boxes, std::vector<ZrLayerref*>& layers,
                                                   double limit);
ResultShowLayer* TransToResultShowLayer(std::vector<ZrLayerref*>& layers, ZrLayerref* layer);

// One point-to-point distance finding, before it becomes a record.
struct DistResult {
    double distance = 0.0;
    std::vector<ZrLayerref*> layers;
    AcGePoint2d firstPoint;
    AcGePoint2d secondPoint;

    // A new kind-2 record over the two points with limit 0.0508; its value is
    // the distance of the points, not the stored distance.
    ResultBase* GetResultBase();
    // A new segment shape from the first to the second point with half width
    // 0.0508, owned by the caller.
    ZrGeoShape* CreateGeoSpirit();
};

// Ascending order for stable sorts: the left value is smaller.
bool CompareResult(ResultBase* a, ResultBase* b);
bool CompareDistanceRst(DistResult* a, DistResult* b);

// The JSON object of one entity: "et" and its "coord" texts.
Json::Value EntityToJson(ZrEntity* entity);
// A length or coordinate as stored: "%.3f".
Json::Value LengthToJson(double value);

// The width record of the minimum track width analysis; it begins with its
// width, which is all this comparison reads.
struct MinLineWidthResult;
bool CompareMinLineWidthResult(MinLineWidthResult* a, MinLineWidthResult* b);
