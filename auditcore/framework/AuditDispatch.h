#pragma once

#include <string>
#include <thread>
#include <vector>

#include <json/json.h>

#include "boardkit/shapes/BoundBox.h"

class ActionBase;
class ZrJob;
class ZrLayerref;
class ZrStep;
namespace platform {
class MessageTarget;
}

// One layer picture of the report: texts as wide strings, converted to code
// page 936 when they are written.
struct LayerImageInfo {
    std::wstring name;
    std::wstring oldName;
    std::wstring side;
    std::wstring type;
    std::wstring imagePath;
};

// Runs the report actions on one job and writes their results into
// "<output folder>/<job name>.json" with a packed copy beside it. The action
// settings come from "AuditList.ini" (or "AuditListSimple.ini" in simple
// mode) in the program folder, a JSON text. Status texts go to the progress
// target as message 1144. In simple mode 1 the size action starts a worker
// thread that renders one PNG picture of every layer while the other
// actions run; Actions waits for it before it writes the picture records.
//
// Calling order: construct, set the output folder, Init, optionally
// SetProgressHandle, Actions, SaveResult, destroy.
class AuditDispatch {
public:
    static constexpr unsigned kStatusMessage = 1144;

    AuditDispatch();
    ~AuditDispatch();
    // Owns its actions, layer copies and worker; nothing copies it.
    AuditDispatch(const AuditDispatch&) = delete;
    AuditDispatch& operator=(const AuditDispatch&) = delete;

    // Stores the values, reads the configuration and makes the actions; false
    // when the configuration file cannot be opened. Copper weight 1 selects
    // the "1oz" settings, any other the "2oz" settings.
    bool Init(ZrJob* job, double thickness, int copperWeight, int simpleMode);
    void SetProgressHandle(platform::MessageTarget* target) { progressWnd = target; }
    // Runs the enabled actions in table order and fills the result.
    void Actions();
    // Writes the result file and its packed copy; nothing when the file
    // cannot be written or the job name is no usable file name.
    void SaveResult();
    // Appends a copy of the work step's layer in step of every job layer, in
    // the job's layer order, each bound to its layer.
    void BackupAllLayers(std::vector<ZrLayerref*>& out);

    // The region a layer picture shows: the box grown by 2 mm on every side
    // (empty for an empty box).
    static BoundBox GrownPictureBox(const BoundBox& box);
    // 20 pixels per millimetre, both sides halved together while either
    // exceeds 3000; 0 x 0 for an empty box.
    static void PictureSize(const BoundBox& box, int& width, int& height);
    // The name as one file-name component: "/" and "\" become "_"; false for
    // an empty name, "." and "..", which name no file of the folder.
    static bool FileNameComponent(const std::wstring& name, std::wstring& out);

    std::string remark;
    std::wstring outputFolder;
    ZrJob* job = nullptr;
    std::vector<std::wstring> picturePaths;
    std::vector<ZrLayerref*> layerCopies;
    std::vector<LayerImageInfo> pictureRecords;
    std::vector<ActionBase*> actions;
    Json::Value result;
    double thickness = 1.6;
    int copperWeight = 0;
    int simpleMode = 0;
    platform::MessageTarget* progressWnd = nullptr;
    // Where the configuration files are looked for: the program folder.
    std::string configFolder;

private:
    bool ParseConfig(Json::Value& root);
    bool FillAction(Json::Value& root);
    void ReleaseActions();
    void ReleaseLayerCopies();
    // One layer copy to render, with its record made before the worker
    // starts; an empty image path means no picture.
    struct PictureTask {
        ZrLayerref* layer = nullptr;
        bool isBoardShape = false;
        LayerImageInfo info;
    };
    void ReservePictureCanvas() const;
    void StartPictureWorker();
    void PictureWorker(BoundBox profile, std::vector<PictureTask> tasks);
    void SendStatus(const std::wstring& text);

    std::thread m_worker;
};
