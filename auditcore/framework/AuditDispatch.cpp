#include "auditcore/framework/AuditDispatch.h"

#include <cstdio>
#include <fstream>
#include <iterator>

#include "auditcore/copper/AreaAnalyze.h"
#include "auditcore/framework/AuditJson.h"
#include "auditcore/framework/ReportActions.h"
#include "boardkit/model/ZrBitmapApplication.h"
#include "boardkit/model/ZrCompress.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/model/ZrStringUtil.h"
#include "platform/Folders.h"
#include "platform/MessageTarget.h"

namespace {

constexpr double kPictureMargin = 2.0;
constexpr double kPixelsPerMm = 20.0;
constexpr int kMaxPictureSide = 3000;

bool SameKey(const char* key, const wchar_t* wide) {
    return key && WideToJsonText(wide) == key;
}

std::wstring SideText(const std::wstring& name) {
    auto is = [&name](std::initializer_list<EnumStandardLayer> entries) {
        for (EnumStandardLayer e : entries)
            if (name == ZrLayer::GetLayerStandard(e)) return true;
        return false;
    };
    if (is({STD_TOP_LAYER, STD_TOP_SOLDER, STD_TOP_SILK})) return L"顶层";
    if (is({STD_BOT_LAYER, STD_BOT_SOLDER, STD_BOT_SILK})) return L"底层";
    if (is({STD_DRL, STD_OUTLINE})) return L"顶底层";
    return L"其他";
}

std::wstring TypeText(LayerType type) {
    switch (type) {
        case LAYER_SIGNAL:
            return L"线路";
        case LAYER_SOLDER_MASK:
            return L"阻焊";
        case LAYER_SILK_SCREEN:
            return L"丝印";
        case LAYER_DRILL:
            return L"钻孔";
        case LAYER_ROUT:
            return L"外形";
        default:
            return L"其他";
    }
}

}  // namespace

AuditDispatch::AuditDispatch() : configFolder(platform::ProgramDir()) {}

AuditDispatch::~AuditDispatch() {
    if (m_worker.joinable()) m_worker.join();
    ReleaseActions();
    ReleaseLayerCopies();
}

void AuditDispatch::ReleaseActions() {
    for (ActionBase* action : actions) action->Release();
    actions.clear();
}

void AuditDispatch::ReleaseLayerCopies() {
    for (ZrLayerref* copy : layerCopies) copy->Release();
    layerCopies.clear();
}

bool AuditDispatch::Init(ZrJob* newJob, double newThickness, int newCopperWeight, int newSimpleMode) {
    job = newJob;
    thickness = newThickness;
    copperWeight = newCopperWeight;
    simpleMode = newSimpleMode;
    Json::Value root;
    if (!ParseConfig(root)) return false;
    FillAction(root);
    return true;
}

bool AuditDispatch::ParseConfig(Json::Value& root) {
    const std::string path = configFolder + (simpleMode ? "/AuditListSimple.ini" : "/AuditList.ini");
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A text that does not parse leaves what the parser produced.
    JsonFromText(text, root);
    return true;
}

bool AuditDispatch::FillAction(Json::Value& root) {
    ReleaseActions();
    // Only objects are looked into: a configuration of another shape gives
    // no actions instead of failing on a member lookup.
    if (!root.isObject() || !root["AutoAudit"].isObject()) return false;
    const Json::Value& settings = root["AutoAudit"][copperWeight == 1 ? "1oz" : "2oz"];
    if (!settings.isObject() || settings.empty()) return false;
    const ActionFactory* table = ReportActionTable();
    for (int i = 0; i < kReportActionCount; ++i) {
        ActionBase* action = table[i]();
        const char* key = action->GetActionKey();
        Json::Value config = settings.isMember(key) ? settings[key] : Json::Value();
        if (!config.isObject()) config = Json::Value();
        action->SetConfig(config);
        action->job = job;
        actions.push_back(action);
    }
    return true;
}

void AuditDispatch::SendStatus(const std::wstring& text) {
    // A target on this thread handles the text at once; one on another thread
    // gets a copy, so the driver never waits for a thread that waits for it.
    platform::SendTo(progressWnd, platform::Message::Text(kStatusMessage, text, 10));
}

// The gold area rasters over the profile are a report's largest pictures
// (more pixels per mm than the layer pictures). The kept canvas is made at
// their size before the first picture, so that the layer pictures and the
// legend rasters drawn before and between them never resize the renderer's
// buffers, which costs as much as making a context.
void AuditDispatch::ReservePictureCanvas() const {
    ZrStep* step = job ? job->GetWorkStep() : nullptr;
    if (!step) return;
    bool goldArea = false;
    for (ActionBase* action : actions)
        if (action->enabled && SameKey(action->GetActionKey(), L"金面积")) goldArea = true;
    int width = 0, height = 0;
    if (goldArea) AreaAnalyze::BitmapSize(step->GetProfBox(), width, height);
    if (width <= 0 || height <= 0) return;
    SharedPictureCanvas lease;
    lease.get().Reserve(width, height);
}

void AuditDispatch::Actions() {
    std::string collected;
    for (ActionBase* action : actions) {
        if (!action->enabled) continue;
        const char* key = action->GetActionKey();
        if (SameKey(key, L"金面积")) {
            if (auto* gold = dynamic_cast<ActionGoldArea*>(action)) gold->thickness = thickness;
        } else if (SameKey(key, L"图片快照")) {
            if (auto* snapshot = dynamic_cast<ActionSnapshot*>(action)) snapshot->outputFolder = outputFolder;
        }
        SendStatus(L"当前正在审核" + JsonTextToWide(key));
        if (action->StartAction()) result[key] = action->result;
        // The size action finds the profile, which the pictures cover.
        if (SameKey(key, L"尺寸")) ReservePictureCanvas();
        if (SameKey(key, L"尺寸") && simpleMode == 1) {
            if (m_worker.joinable()) m_worker.join();
            ReleaseLayerCopies();
            BackupAllLayers(layerCopies);
            StartPictureWorker();
        }
        collected += action->message;
    }
    remark += collected;
    result["remark"] = remark;
    if (m_worker.joinable()) m_worker.join();
    for (const LayerImageInfo& info : pictureRecords) {
        Json::Value item;
        item["name"] = WideToJsonText(info.name);
        item["old_name"] = WideToJsonText(info.oldName);
        item["side"] = WideToJsonText(info.side);
        item["type"] = WideToJsonText(info.type);
        item["imagePath"] = WideToJsonText(info.imagePath);
        result["layerImageInfo"].append(item);
    }
}

void AuditDispatch::BackupAllLayers(std::vector<ZrLayerref*>& out) {
    ZrStep* step = job ? job->GetWorkStep() : nullptr;
    if (!step) return;
    for (ZrLayer* layer : job->GetLayers()) {
        ZrLayerref* ref = step->GetLayerrefByLayer(layer);
        if (!ref) continue;
        ZrLayerref* copy = ref->Clone();
        copy->SetLayer(layer);
        out.push_back(copy);
    }
}

BoundBox AuditDispatch::GrownPictureBox(const BoundBox& box) {
    if (!box.IsValid()) return BoundBox();
    BoundBox grown = box;
    grown.Extend(kPictureMargin);
    return grown;
}

void AuditDispatch::PictureSize(const BoundBox& box, int& width, int& height) {
    width = height = 0;
    if (!box.IsValid()) return;
    // Truncated to whole pixels; a box too large for an int is clamped first.
    const double w = std::min((box.maxx - box.minx) * kPixelsPerMm, 2147483647.0);
    const double h = std::min((box.maxy - box.miny) * kPixelsPerMm, 2147483647.0);
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    while (width > kMaxPictureSide || height > kMaxPictureSide) {
        width /= 2;
        height /= 2;
    }
}

bool AuditDispatch::FileNameComponent(const std::wstring& name, std::wstring& out) {
    if (name.empty() || name == L"." || name == L"..") return false;
    out = name;
    for (wchar_t& c : out)
        if (c == L'/' || c == L'\\') c = L'_';
    return true;
}

void AuditDispatch::StartPictureWorker() {
    ZrStep* step = job ? job->GetWorkStep() : nullptr;
    if (!step) return;
    // Everything the worker needs of the model outside its own layer copies
    // is read here, before it starts: the profile box, and the layer names
    // and types (the standard-name table and the layers belong to this
    // thread while the actions run).
    std::vector<PictureTask> tasks;
    for (ZrLayerref* copy : layerCopies) {
        ZrLayer* layer = copy->GetLayer();
        PictureTask task;
        task.layer = copy;
        task.info.name = layer->GetName();
        task.info.oldName = layer->GetOldName();
        task.info.side = SideText(task.info.name);
        task.info.type = TypeText(layer->GetLayerType());
        task.isBoardShape = layer->GetLayerType() == LAYER_SIGNAL || layer->GetLayerType() == LAYER_ROUT;
        // A name that is no single file name gets no picture, so nothing is
        // written outside the output folder.
        std::wstring file;
        if (FileNameComponent(task.info.oldName, file)) task.info.imagePath = outputFolder + L"/" + file + L".png";
        tasks.push_back(std::move(task));
    }
    m_worker = std::thread(&AuditDispatch::PictureWorker, this, step->GetProfBox(), std::move(tasks));
}

void AuditDispatch::PictureWorker(BoundBox profile, std::vector<PictureTask> tasks) {
    BoundBox box = profile;
    for (const PictureTask& task : tasks)
        if (task.isBoardShape) box.Combine(task.layer->GetBoundBox());
    if (!box.IsValid())
        for (const PictureTask& task : tasks) box.Combine(task.layer->GetBoundBox());
    box = GrownPictureBox(box);
    int width = 0, height = 0;
    PictureSize(box, width, height);
    if (width <= 0 || height <= 0) return;
    ZrBitmapApplication pictures;
    for (PictureTask& task : tasks) {
        if (task.info.imagePath.empty()) continue;
        if (!pictures.CreateLayerPngBitmap({task.layer}, 0, width, height, box, ZrWStringToString(task.info.imagePath)))
            continue;
        picturePaths.push_back(task.info.imagePath);
        pictureRecords.push_back(std::move(task.info));
    }
}

void AuditDispatch::SaveResult() {
    std::wstring name;
    if (!job || !FileNameComponent(job->GetJobName(), name)) return;
    const std::string path = ZrWStringToString(outputFolder + L"/" + name + L".json");
    const std::string text = JsonToText(result, JsonLayout::OneLine);
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        if (!out) return;
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        out.close();
        if (!out) return;
    }
    ZrCompress().CompressFile(path.c_str(), (path + ".zip").c_str());
}
