/*
 * Turns board analyses into JSON entries of a report. A factory from the table makes an action,
 * SetConfig overwrites its defaults with the settings present, and StartAction hands the job's
 * work step and the limits to an analyser, runs it and calls FillResult to translate its records
 * into result, with an occasional text in message. Where an action holds an analyser, it owns it
 * as a raw pointer until its destructor, so old records must be cleared or the analyser replaced
 * before another run. Lengths are handled in millimetres, while the headline figures for track
 * width, spacing and copper to edge are written in mil.
 */
#include "auditcore/framework/ReportActions.h"

#include "auditcore/copper/AreaAnalyze.h"
#include "auditcore/copper/CopperDistanceEdge.h"
#include "auditcore/copper/MinLineSpace.h"
#include "auditcore/copper/MinLineWidth.h"
#include "auditcore/copper/PadWidthAnalyze.h"
#include "auditcore/copper/TestPoint.h"
#include "auditcore/drillmask/SilkAnalyze.h"
#include "auditcore/framework/AuditJson.h"
#include "auditcore/framework/ReportActionText.h"
#include "auditcore/intake/LayerAnalyze.h"
#include "auditcore/intake/MD5.h"
#include "boardkit/camio/FileFormat.h"
#include "boardkit/model/Attribute.h"
#include "boardkit/model/ZrCompress.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrSeg.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/model/ZrStringUtil.h"
#include "boardkit/shapes/ZrGeoLoop.h"

// ------------------------------------------------------------------ shared

namespace ReportJson {

std::string ReportText(const wchar_t* text) {
    return WideToJsonText(text);
}

std::string ReportNumber(double value) {
    return DoubleToString(value, 3);
}

// Millimetres become thousandths and are divided by the 25.4 mm of an inch: 0.127 mm gives 127 /
// 25.4, written as "5.000".
std::string ReportMil(double millimetres) {
    return ReportNumber(millimetres * 1000.0 / 25.4);
}

// A layer reference may exist without a layer behind it, so both pointers are tested before the
// name is read.
std::string ReportLayerName(const ZrLayerref* layer) {
    if (!layer || !layer->GetLayer()) return std::string();
    return WideToJsonText(layer->GetLayer()->GetName());
}

Json::Value ReportPoint(const AcGePoint2d& point) {
    Json::Value value(Json::objectValue);
    value["x"] = ReportNumber(point.x);
    value["y"] = ReportNumber(point.y);
    return value;
}

const std::string& ReportNormalText() {
    // Converted on the first call only; the returned reference stays valid because the string is
    // static.
    static const std::string text = ReportText(L"正常");
    return text;
}

bool ReadConfigLength(const Json::Value& config, const char* key, double& value) {
    // The object test has to come first: JsonCpp treats a lookup by name in an array, number or
    // text as an error.
    if (!config.isObject() || !config.isMember(key)) return false;
    const Json::Value& item = config[key];
    if (item.isNumeric()) {
        value = item.asDouble();
        return true;
    }
    if (item.isString()) {
        // Any text counts as a setting here and replaces the default, so "5mil" is stored as
        // 0.127.
        value = GetValFromString(item.asString());
        return true;
    }
    // null, booleans, arrays and objects say nothing about a length: the
    // setting keeps its value.
    return false;
}

bool ReadConfigInt(const Json::Value& config, const char* key, int& value) {
    if (!config.isObject() || !config.isMember(key)) return false;
    const Json::Value& item = config[key];
    // asInt raises an error for a number that does not fit an int, so a value such as 3000000000
    // is turned away here and the setting keeps its default.
    if (!item.isNumeric() || !item.isConvertibleTo(Json::intValue)) return false;
    value = item.asInt();
    return true;
}

}  // namespace ReportJson

namespace {

// A configuration flag: a boolean, or a number that is non-zero.
bool ReadConfigFlag(const Json::Value& config, const char* key, bool& value) {
    if (!config.isObject() || !config.isMember(key)) return false;
    const Json::Value& item = config[key];
    // Booleans are taken first, then numbers by comparison with zero: 0 switches the flag off, 1
    // or 0.5 switches it on.
    if (item.isBool()) {
        value = item.asBool();
        return true;
    }
    if (item.isNumeric()) {
        value = item.asDouble() != 0.0;
        return true;
    }
    // Other kinds, texts such as "1" included, leave the flag as it was.
    return false;
}

// Folds "no job" and "no work step" into one null, so that callers need a single test.
ZrStep* WorkStepOf(ZrJob* job) {
    return job ? job->GetWorkStep() : nullptr;
}

// A reference without a layer reads as LAYER_OTHER, so a comparison with a specific type such as
// LAYER_ROUT simply fails.
LayerType TypeOf(const ZrLayerref* layer) {
    return layer && layer->GetLayer() ? layer->GetLayer()->GetLayerType() : LAYER_OTHER;
}

}  // namespace

// Overrides in this file call this first and then read their own keys. Without an "action" key the
// flag keeps its earlier value.
void ActionBase::SetConfig(Json::Value& config) {
    ReadConfigFlag(config, "action", enabled);
}

namespace {

// The array size comes from kReportActionCount, so the list and the constant must change together:
// surplus factories do not compile, but a constant that is too large would leave null pointers at
// the end.
const ActionFactory kTable[kReportActionCount] = {
    &ActionLayerData::Create, &ActionPCBSize::Create,  &ActionMinSegWidth::Create,  &ActionMinSegDistance::Create,
    &ActionHoleData::Create,  &ActionMinPad::Create,   &ActionCopperToEdge::Create, &ActionSilkAnalyze::Create,
    &ActionTestPoint::Create, &ActionGoldArea::Create, &ActionSnapshot::Create,
};

}  // namespace

// The pointer carries no length; a caller must bound its loop by kReportActionCount.
const ActionFactory* ReportActionTable() {
    return kTable;
}

// ------------------------------------------------------------------ layer data

const char* ActionLayerData::GetActionKey() {
    // The caller receives a bare pointer, so the converted bytes live in a static string; a local
    // one would be gone on return. The other actions hold their keys the same way.
    static const std::string key = ReportJson::ReportText(L"层信息");
    return key.c_str();
}

// Succeeds even without a job or work step; the result then has a LayerCount of 0 and a null
// LayerInfo.
bool ActionLayerData::StartAction() {
    FillResult();
    return true;
}

namespace {

// Packs the source file next to itself and returns the digest of the packed
// copy; "" when the copy could not be made, so that a missing file never
// reads as the digest of no bytes.
std::string PackedCopyDigest(const std::wstring& sourcePath) {
    if (sourcePath.empty()) return std::string();
    const std::string source = ZrWStringToString(sourcePath);
    // The suffix is added to the full name, so "top.gbr" is packed as "top.gbr.zip" in the same
    // folder, which therefore has to be writable. The packed file is left there afterwards.
    const std::string packed = source + ".zip";
    ZrCompress compress;
    // Anything but 0 counts as failure and ends the method before a digest is taken of a file that
    // may not exist or may be left from an earlier run.
    if (compress.CompressFile(source.c_str(), packed.c_str()) != 0) return std::string();
    MD5 md5;
    return md5.FileToMD5(packed);
}

// Unit, zero omission and file type are written as the numeric values of their enumerations, so
// renumbering one of those enumerations changes the meaning of the report. absCoord is written as
// 1 or 0, not as a JSON boolean.
Json::Value FormatObject(const FileFormat& format) {
    Json::Value value(Json::objectValue);
    double offsetX = 0.0, offsetY = 0.0;
    format.GetOffset(offsetX, offsetY);
    int integerDigits = 0, decimalDigits = 0;
    format.GetDigtalFormatX(integerDigits, decimalDigits);
    value["OffsetX"] = ReportJson::ReportNumber(offsetX);
    value["OffsetY"] = ReportJson::ReportNumber(offsetY);
    value["unit"] = static_cast<int>(format.GetUnitType());
    value["interBit"] = integerDigits;
    value["decimalBit"] = decimalDigits;
    value["zeroOmitted"] = static_cast<int>(format.GetLZero());
    value["fileType"] = static_cast<int>(format.GetFileType());
    value["absCoord"] = format.GetAbsCoord() ? 1 : 0;
    return value;
}

}  // namespace

void ActionLayerData::FillResult() {
    result = Json::Value(Json::objectValue);
    int signalCount = 0;
    Json::Value layers;  // stays null without layers
    if (ZrStep* step = WorkStepOf(job)) {
        for (ZrLayerref* ref : step->GetAllLayerref()) {
            ZrLayer* layer = ref->GetLayer();
            if (!layer) continue;
            // LayerCount covers signal layers only, while LayerInfo lists every reference that has
            // a layer: two signal layers and one drill layer give a count of 2 and three entries.
            if (layer->GetLayerType() == LAYER_SIGNAL) ++signalCount;
            Json::Value item(Json::objectValue);
            item["name"] = WideToJsonText(layer->GetName());
            item["oldName"] = WideToJsonText(layer->GetOldName());
            item["attri"] = static_cast<int>(layer->GetLayerAttr());
            item["layerType"] = static_cast<int>(layer->GetLayerType());
            std::string digest;
            // A layer without a file format gets no "fileFormat" member, but "fileMD5" is still
            // written, as an empty text.
            if (const FileFormat* format = ref->GetFileFormat()) {
                item["fileFormat"] = FormatObject(*format);
                digest = PackedCopyDigest(format->GetFilePath());
            }
            item["fileMD5"] = digest;
            // The first append turns the null value into an array.
            layers.append(item);
        }
    }
    result["LayerCount"] = signalCount;
    result["LayerInfo"] = layers;
}

// ------------------------------------------------------------------ size

const char* ActionPCBSize::GetActionKey() {
    static const std::string key = ReportJson::ReportText(L"尺寸");
    return key.c_str();
}

// On either early return FillResult is not reached, so result keeps what it held before; the
// return value must be checked before result is used.
bool ActionPCBSize::StartAction() {
    ZrStep* step = WorkStepOf(job);
    if (!step) return false;
    if (!pcbSize.AutoPCBSizeAnalyze(step)) return false;
    // The text asks the user to check the profile.
    if (pcbSize.checkProfile) message = ReportJson::ReportText(L"请检查profile");
    FillResult();
    return true;
}

void ActionPCBSize::FillResult() {
    result = Json::Value(Json::objectValue);
    const BoundBox box = pcbSize.GetPCBSize();
    // A box whose maximum lies below its minimum counts as no box, and both sides are then
    // reported as "0.000" instead of as negative lengths.
    const bool hasBox = box.maxx >= box.minx && box.maxy >= box.miny;
    const double width = hasBox ? box.maxx - box.minx : 0.0;
    const double height = hasBox ? box.maxy - box.miny : 0.0;
    result["XSize"] = ReportJson::ReportNumber(width);
    result["YSize"] = ReportJson::ReportNumber(height);
    result["BoardOrSet"] = pcbSize.boardOrSet;
    result["profLayer"] = ReportJson::ReportLayerName(pcbSize.profileLayer);
    Json::Value profile;  // null without points
    for (const AcGePoint2d& p : pcbSize.profilePoints) {
        // These points use upper-case "X" and "Y", unlike the lower-case keys of ReportPoint, so
        // that helper cannot stand in here.
        Json::Value point(Json::objectValue);
        point["X"] = ReportJson::ReportNumber(p.x);
        point["Y"] = ReportJson::ReportNumber(p.y);
        profile.append(point);
    }
    result["Profile"] = profile;
    const double area = PolygonArea(pcbSize.profilePoints);
    const double boxArea = width * height;
    // The share of the bounding box that the outline fills: a 6000 mm² outline in a 100 by 80 mm
    // box gives 6000 / 8000 = "0.750". An outline without area or a box without area gives 0,
    // which also avoids a division by zero.
    result["areaBoxRate"] = ReportJson::ReportNumber(area < 1e-8 || boxArea <= 0.0 ? 0.0 : area / boxArea);
    double travel = 0.0, unitTravel = 0.0;
    int loops = 0;
    pcbSize.GetRoutTravelResult(travel, unitTravel, loops);
    Json::Value groove(Json::objectValue);
    groove["travel"] = ReportJson::ReportNumber(travel);
    groove["unitTravel"] = ReportJson::ReportNumber(unitTravel);
    groove["count"] = loops;
    result["groove"] = groove;
}

// ------------------------------------------------------------------ track width

ActionMinSegWidth::~ActionMinSegWidth() {
    if (analyser) analyser->Release();
}

const char* ActionMinSegWidth::GetActionKey() {
    static const std::string key = ReportJson::ReportText(L"最小线宽");
    return key.c_str();
}

void ActionMinSegWidth::SetConfig(Json::Value& config) {
    ActionBase::SetConfig(config);
    ReportJson::ReadConfigLength(config, "limit", limit);
}

bool ActionMinSegWidth::StartAction() {
    ZrStep* step = WorkStepOf(job);
    if (!step) return false;
    if (!analyser) analyser = MinLineWidth::Create();
    // The analyser is kept between runs, so its old records are dropped before the step and limit
    // of this run are set.
    analyser->ClearResult();
    analyser->pStep = step;
    analyser->dLimit = limit;
    analyser->AnalyzeAllLayers();
    FillResult();
    return true;
}

void ActionMinSegWidth::FillResult() {
    result = Json::Value(Json::objectValue);
    if (!analyser || analyser->vecResult.empty()) {
        result["val"] = ReportJson::ReportNormalText();
        return;
    }
    const std::vector<MinLineWidthResult*>& found = analyser->vecResult;
    // The front record speaks for the whole run, so this relies on the analyser putting the
    // narrowest width first. With a limit of 0.15, a front width of 0.127 writes the list and
    // "5.000"; a front width of 0.2 writes only "7.874". Once the list is written it holds all
    // records, including those at or above the limit.
    if (found.front()->dWidth < limit) {
        Json::Value arr(Json::arrayValue);
        for (const MinLineWidthResult* r : found) {
            Json::Value item(Json::objectValue);
            item["width"] = ReportJson::ReportNumber(r->dWidth);
            item["layer"] = ReportJson::ReportLayerName(r->pLayer);
            item["fst"] = ReportJson::ReportPoint(r->ptFirst);
            item["snd"] = ReportJson::ReportPoint(r->ptSecond);
            Json::Value coord(Json::arrayValue);
            // find is used because operator[] would add an empty entry for an unknown symbol to
            // the analyser's map.
            auto entry = analyser->mapApert.find(r->pSymbol);
            if (entry != analyser->mapApert.end()) {
                for (ZrEntity* e : entry->second) {
                    // The cast below is valid only for segments, so null entries and other entity
                    // types are passed over.
                    if (!e || e->GetEntityType() != ENTITY_SEG) continue;
                    const ZrSeg* seg = static_cast<const ZrSeg*>(e);
                    Json::Value pair(Json::objectValue);
                    pair["fst"] = ReportJson::ReportPoint(seg->GetStartPoint());
                    pair["snd"] = ReportJson::ReportPoint(seg->GetEndPoint());
                    coord.append(pair);
                }
            }
            // Counts the segments actually written, which can be fewer than the entities stored
            // for the symbol.
            item["count"] = static_cast<int>(coord.size());
            item["coord"] = coord;
            arr.append(item);
        }
        result["arr"] = arr;
    }
    // The headline is in mil, whereas "width" in the list is in millimetres.
    result["val"] = ReportJson::ReportMil(found.front()->dWidth);
}

// ------------------------------------------------------------------ spacing

ActionMinSegDistance::ActionMinSegDistance() : analyser(MinLineSpace::Create()) {}

ActionMinSegDistance::~ActionMinSegDistance() {
    // MinLineSpace is released through a static function that takes the pointer, unlike the
    // analysers that release themselves.
    if (analyser) MinLineSpace::Release(analyser);
}

const char* ActionMinSegDistance::GetActionKey() {
    static const std::string key = ReportJson::ReportText(L"最小线距");
    return key.c_str();
}

void ActionMinSegDistance::SetConfig(Json::Value& config) {
    ActionBase::SetConfig(config);
    ReportJson::ReadConfigLength(config, "limit", limit);
}

bool ActionMinSegDistance::StartAction() {
    if (!analyser) analyser = MinLineSpace::Create();
    analyser->ClearResult();
    analyser->dLimit = limit;
    analyser->pStep = WorkStepOf(job);
    analyser->AnalyseMinLineSpace();
    FillResult();
    return true;
}

namespace {

// Distances in the list are millimetres, in the order in which the analyser holds them.
Json::Value SpacingList(const std::vector<MinLineSpaceResult*>& list) {
    Json::Value arr(Json::arrayValue);
    for (const MinLineSpaceResult* r : list) {
        Json::Value item(Json::objectValue);
        item["dist"] = ReportJson::ReportNumber(r->dDistance);
        item["layer"] = ReportJson::ReportLayerName(r->pLayer);
        item["fst"] = ReportJson::ReportPoint(r->point1);
        item["snd"] = ReportJson::ReportPoint(r->point2);
        arr.append(item);
    }
    return arr;
}

}  // namespace

void ActionMinSegDistance::FillResult() {
    result = Json::Value(Json::objectValue);
    if (!analyser) {
        result["val"] = ReportJson::ReportNormalText();
        return;
    }
    // A group without records gets no key at all, so a reader has to test for "segseg", "segPad"
    // and "padPad" before using them.
    if (!analyser->vecSegSeg.empty()) result["segseg"] = SpacingList(analyser->vecSegSeg);
    if (!analyser->vecSegPad.empty()) result["segPad"] = SpacingList(analyser->vecSegPad);
    if (!analyser->vecPadPad.empty()) result["padPad"] = SpacingList(analyser->vecPadPad);
    // The headline comes from the analyser's combined list, not from the three groups, and its
    // front record is taken as the smallest spacing.
    result["val"] = analyser->vecResult.empty() ? ReportJson::ReportNormalText()
                                                : ReportJson::ReportMil(analyser->vecResult.front()->dDistance);
}

// ------------------------------------------------------------------ smallest pad

ActionMinPad::ActionMinPad() : analyser(PadWidthAnalyze::Create()) {}

ActionMinPad::~ActionMinPad() {
    if (analyser) analyser->Release();
}

const char* ActionMinPad::GetActionKey() {
    static const std::string key = ReportJson::ReportText(L"最小焊盘");
    return key.c_str();
}

void ActionMinPad::SetConfig(Json::Value& config) {
    ActionBase::SetConfig(config);
    ReportJson::ReadConfigLength(config, "regLimit", regLimit);
    ReportJson::ReadConfigLength(config, "tripLimit", tripLimit);
}

bool ActionMinPad::StartAction() {
    ZrStep* step = WorkStepOf(job);
    if (!step) return false;
    if (!analyser) analyser = PadWidthAnalyze::Create();
    // Clearing comes before the run because the same analyser serves every run of this action.
    analyser->ClearResult();
    analyser->pStep = step;
    analyser->regLimit = regLimit;
    analyser->tripLimit = tripLimit;
    analyser->StartAnalyze();
    FillResult();
    return true;
}

void ActionMinPad::FillResult() {
    // The result is a bare text rather than an object: either the normal text or the front pad's
    // width, in millimetres and not in mil.
    if (!analyser || analyser->vecAllPad.empty())
        result = ReportJson::ReportNormalText();
    else
        result = ReportJson::ReportNumber(analyser->vecAllPad.front()->dWidth);
}

// ------------------------------------------------------------------ copper to edge

ActionCopperToEdge::ActionCopperToEdge() : analyser(CopperDistanceEdge::Create()) {}

ActionCopperToEdge::~ActionCopperToEdge() {
    if (analyser) analyser->Release();
}

const char* ActionCopperToEdge::GetActionKey() {
    static const std::string key = ReportJson::ReportText(L"铜到板边");
    return key.c_str();
}

void ActionCopperToEdge::SetConfig(Json::Value& config) {
    ActionBase::SetConfig(config);
    ReportJson::ReadConfigLength(config, "limit", limit);
}

bool ActionCopperToEdge::StartAction() {
    ZrStep* step = WorkStepOf(job);
    if (!step) return false;
    if (!analyser) analyser = CopperDistanceEdge::Create();
    analyser->ClearResult();
    analyser->pStep = step;
    analyser->dLimit = limit;
    // Set back to null first, so that an outline layer from an earlier run is not carried over
    // when no match is found below.
    analyser->pOutlineLayer = nullptr;
    // The outline layer the profile came from, when it is still a rout layer
    // of this step; a stale pointer is never followed.
    if (Attribute* table = step->GetObjectAttribute()) {
        _variant_t value;
        // The stored pointer is only compared by address with the layers this step has now; what
        // gets used is the step's own reference.
        if (table->GetValue("ptr_Step_profileGko", value)) {
            ZrLayerref* stored = value.GetPointerAs<ZrLayerref>();
            for (ZrLayerref* ref : step->GetAllLayerref())
                if (ref == stored && TypeOf(ref) == LAYER_ROUT) analyser->pOutlineLayer = ref;
        }
    }
    analyser->StartAnalyze();
    FillResult();
    return true;
}

void ActionCopperToEdge::FillResult() {
    result = Json::Value(Json::objectValue);
    if (analyser && !analyser->vecResult.empty()) {
        // The nearest distance is given in mil, while "dist" in each record is in millimetres.
        // "gkoLrf" is written only together with records and is an empty text when no outline
        // layer was matched.
        result["result"] = ReportJson::ReportMil(analyser->vecResult.front()->dDistance);
        Json::Value records(Json::arrayValue);
        for (const CopperToBoardResult* r : analyser->vecResult) {
            Json::Value item(Json::objectValue);
            item["dist"] = ReportJson::ReportNumber(r->dDistance);
            item["signLrName"] = ReportJson::ReportLayerName(r->pLayer);
            item["fst"] = ReportJson::ReportPoint(r->ptEdge);
            item["snd"] = ReportJson::ReportPoint(r->ptCopper);
            records.append(item);
        }
        result["valRst"] = records;
        result["gkoLrf"] = ReportJson::ReportLayerName(analyser->pOutlineLayer);
    } else {
        result["result"] = ReportJson::ReportNormalText();
    }
    // The text below is built by appending, so what an earlier run left is removed first.
    message.clear();
    if (analyser && !analyser->vecTouchLayer.empty()) {
        // Layer names are joined with " / ", giving for example "top / bot" followed by the text
        // that says they touch the profile.
        for (std::size_t i = 0; i < analyser->vecTouchLayer.size(); ++i) {
            if (i) message += " / ";
            message += ReportJson::ReportLayerName(analyser->vecTouchLayer[i]);
        }
        message += ReportJson::ReportText(L" 与profile有接触\n");
    }
}

// ------------------------------------------------------------------ silkscreen

ActionSilkAnalyze::ActionSilkAnalyze() : analyser(SilkAnalyze::Create()) {}

ActionSilkAnalyze::~ActionSilkAnalyze() {
    if (analyser) analyser->Release();
}

const char* ActionSilkAnalyze::GetActionKey() {
    static const std::string key = ReportJson::ReportText(L"丝印分析");
    return key.c_str();
}

void ActionSilkAnalyze::SetConfig(Json::Value& config) {
    ActionBase::SetConfig(config);
    ReportJson::ReadConfigLength(config, "widLimit", widLimit);
    ReportJson::ReadConfigLength(config, "hetLimit", hetLimit);
    ReportJson::ReadConfigLength(config, "block", block);
}

bool ActionSilkAnalyze::StartAction() {
    ZrStep* step = WorkStepOf(job);
    if (!step) return false;
    // A fresh analyser per run: its counts add up over runs.
    if (analyser) analyser->Release();
    analyser = SilkAnalyze::Create();
    // The replacement analyser starts with its own defaults, so the step and all three limits must
    // be set before it runs.
    analyser->pStep = step;
    analyser->dLargeBlockSize = block;
    analyser->widLimit = widLimit;
    analyser->hetLimit = hetLimit;
    analyser->StartAnalyze();
    FillResult();
    return true;
}

namespace {

// The share of characters that pass; a side without characters has nothing
// failing and counts as passing.
double PassShare(int pass, int fail) {
    // The cast keeps the division from being done in integers, where 9 of 10 would give 0 instead
    // of 0.9.
    return pass + fail > 0 ? static_cast<double>(pass) / (pass + fail) : 1.0;
}

}  // namespace

void ActionSilkAnalyze::FillResult() {
    result = Json::Value(Json::objectValue);
    if (!analyser) return;
    const double width = PassShare(analyser->nWidthPass, analyser->nWidthFail);
    const double height = PassShare(analyser->nHeightPass, analyser->nHeightFail);
    // Both shares must lie strictly above 0.8: 9 of 10 characters passing gives the normal text,
    // while exactly 8 of 10 gives the width list and the height list, joined by a comma.
    if (width > 0.8 && height > 0.8)
        result["size"] = ReportJson::ReportNormalText();
    else
        result["size"] = WideToJsonText(analyser->strWidthList) + "," + WideToJsonText(analyser->strHeightList);
    result["block"] = analyser->nLargeBlock;
    // The text says that there is a large white block.
    if (analyser->nLargeBlock == 1) message += ReportJson::ReportText(L"有大白块");
}

// ------------------------------------------------------------------ test points

ActionTestPoint::ActionTestPoint() : analyser(TestPoint::Create()) {}

ActionTestPoint::~ActionTestPoint() {
    if (analyser) analyser->Release();
}

const char* ActionTestPoint::GetActionKey() {
    static const std::string key = ReportJson::ReportText(L"测试点");
    return key.c_str();
}

bool ActionTestPoint::StartAction() {
    ZrStep* step = WorkStepOf(job);
    if (!step) return false;
    if (!analyser) analyser = TestPoint::Create();
    // The analyser is reused, so the count is set to zero here to keep the points of an earlier
    // run out of this result.
    analyser->nTestPointCount = 0;
    analyser->pStep = step;
    analyser->StartAnalyze();
    FillResult();
    return true;
}

void ActionTestPoint::FillResult() {
    // The cast drops the fraction: 7 points give 5.6 and are reported as 5. The result is a plain
    // number, not an object.
    result = analyser ? static_cast<int>(analyser->nTestPointCount * 0.8) : 0;
}

// ------------------------------------------------------------------ gold area

ActionGoldArea::ActionGoldArea() : analyser(AreaAnalyze::Create()) {}

ActionGoldArea::~ActionGoldArea() {
    if (analyser) analyser->Release();
}

const char* ActionGoldArea::GetActionKey() {
    static const std::string key = ReportJson::ReportText(L"金面积");
    return key.c_str();
}

bool ActionGoldArea::StartAction() {
    ZrStep* step = WorkStepOf(job);
    if (!step) return false;
    if (!analyser) analyser = AreaAnalyze::Create();
    // The layer slots of an earlier run would point into another board.
    analyser->ResetData();
    // Settings are filled in after ResetData, so that the reset cannot undo them.
    analyser->dThickness = thickness;
    analyser->box = step->GetProfBox();
    LayerAnalyze layers;
    layers.pStep = step;
    layers.StartAnalyze();
    // A side takes part only when both its signal layer and its mask were found; otherwise both of
    // its slots stay as ResetData left them.
    if (layers.pTopSignal && layers.pTopMask) {
        analyser->pTopSignal = layers.pTopSignal;
        analyser->pTopMask = layers.pTopMask;
    }
    if (layers.pBotSignal && layers.pBotMask) {
        analyser->pBotSignal = layers.pBotSignal;
        analyser->pBotMask = layers.pBotMask;
    }
    // Picks the drill layer with the most entities. The comparison is strict, so an empty layer is
    // not chosen and the first of equals wins: counts of 0, 120 and 120 select the second layer.
    std::size_t most = 0;
    for (ZrLayerref* drill : layers.vecDrill) {
        const std::size_t count = drill->GetAllEntity().size();
        if (count > most) {
            most = count;
            analyser->pDrillLayer = drill;
        }
    }
    analyser->StartAnalyze();
    FillResult();
    return true;
}

void ActionGoldArea::FillResult() {
    // The ratio is written as a percentage text without a sign: 0.1234 becomes "12.340".
    result = ReportJson::ReportNumber(analyser ? analyser->dGoldRatio * 100.0 : 0.0);
}

// ------------------------------------------------------------------ snapshot

const char* ActionSnapshot::GetActionKey() {
    static const std::string key = ReportJson::ReportText(L"图片快照");
    return key.c_str();
}

void ActionSnapshot::SetConfig(Json::Value& config) {
    ActionBase::SetConfig(config);
    ReportJson::ReadConfigInt(config, "width", width);
    // The key is matched exactly as spelled here, so a configuration must use "heigth"; under
    // another spelling the value is ignored and the default stays.
    ReportJson::ReadConfigInt(config, "heigth", heigth);
}

bool ActionSnapshot::StartAction() {
    if (ZrStep* step = WorkStepOf(job)) {
        LayerAnalyze layers;
        layers.pStep = step;
        layers.StartAnalyze();
    }
    // Without a job the name part is empty. With folder "out" and job "demo" the first path
    // becomes "out/demo_top.png"; the separator is added here, so the folder is expected without
    // one at its end.
    const std::wstring jobName = job ? job->GetJobName() : L"";
    topPicture = outputFolder + L"/" + jobName + L"_top.png";
    botPicture = outputFolder + L"/" + jobName + L"_bot.png";
    return true;
}
