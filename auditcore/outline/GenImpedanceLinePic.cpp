/*
 * Pairs impedance-trace layers with their copper layers by name and writes one picture per pair.
 * SaveImage walks the step's layers and picks the copper; GenPic then builds the file path, draws,
 * and adds the path to the list. GenPic reads the folder, job name and list pointer from members,
 * so SaveImage has to set them before the walk. A picture that cannot be made is skipped and the
 * walk goes on.
 */
#include "auditcore/outline/GenImpedanceLinePic.h"

#include <cstdio>
#include <filesystem>
#include <regex>

#include "auditcore/intake/LayerAnalyze.h"
#include "auditcore/outline/LayerPictureSupport.h"
#include "boardkit/model/ZrBitmapApplication.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrPathUtil.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/model/ZrStringUtil.h"

namespace fs = std::filesystem;

namespace {

constexpr std::uint32_t kRed = 0x0000FF;
constexpr std::uint32_t kYellow = 0x00FFFF;
constexpr std::uint32_t kBlack = 0x000000;

// The name with every character that cannot stand in one file name on
// Linux or Windows (folder separators, reserved punctuation, control
// characters) turned into "_".
std::wstring SafeFileNamePart(const std::wstring& name) {
    std::wstring out = name;
    for (wchar_t& c : out) {
        const bool reserved = c == L'/' || c == L'\\' || c == L':' || c == L'*' || c == L'?' || c == L'"' ||
                              c == L'<' || c == L'>' || c == L'|';
        if (reserved || c < 0x20 || c == 0x7F) c = L'_';
    }
    return out;
}

// True when the path names an entry directly inside the folder.
bool DirectlyInside(const fs::path& folder, const fs::path& path) {
    const fs::path parent = path.lexically_normal().parent_path();
    // The added empty part gives the folder a trailing separator, which parent_path then drops, so
    // "out" and "out/" both compare as "out". The test works on the text of the paths and does not
    // look at the disk.
    const fs::path base = (folder / "").lexically_normal().parent_path();
    return !path.filename().empty() && path.filename() != "." && path.filename() != ".." && parent == base;
}

}  // namespace

void GenImpedanceLinePic::SaveImage(const std::wstring& outputFolder, std::vector<std::string>& list) {
    folder = outputFolder;
    // The pointer is meant for this call only, so both exits set it back to null.
    m_pList = &list;
    list.clear();
    if (!step) {
        m_pList = nullptr;
        return;
    }
    ZrJob* job = step->GetJob();
    // Without a job the name is empty and the file name starts with "_", as in "_gtl-1.png".
    jobName = job ? job->GetJobName() : L"";
    LayerAnalyze analyze;
    analyze.pStep = step;
    analyze.StartAnalyze();
    const std::regex top("gtl-([0-9]+)", std::regex::ECMAScript);
    const std::regex bottom("gbl-([0-9]+)", std::regex::ECMAScript);
    const std::regex inner("l([0-9]+)-([0-9]+)", std::regex::ECMAScript);
    for (ZrLayerref* layer : step->GetAllLayerref()) {
        if (!layer || !layer->GetLayer() || layer->GetAllEntity().empty()) continue;
        const std::string name = ZrWStringToUTF8(layer->GetLayer()->GetName());
        std::smatch match;
        // The first matching branch wins, so a layer gives at most one picture.
        if (analyze.pTopSignal && std::regex_search(name, top)) {
            GenPic(analyze.pTopSignal, layer, name);
        } else if (analyze.pBotSignal && std::regex_search(name, bottom)) {
            GenPic(analyze.pBotSignal, layer, name);
        } else if (std::regex_search(name, match, inner)) {
            // A name such as "l3-2" yields "3" and so the copper layer "l3".
            const std::wstring copperName = L"l" + ZrStringToWString(match[1].str());
            if (ZrLayerref* copper = step->GetLayerrefByName(copperName.c_str())) GenPic(copper, layer, name);
        }
    }
    m_pList = nullptr;
}

void GenImpedanceLinePic::GenPic(ZrLayerref* copper, ZrLayerref* traces, const std::string& name) {
    // The guard lives for one picture, so a copper layer shared by several trace layers gets its
    // own colour back in between.
    LayerColourGuard colours;
    colours.Set(copper, kRed);
    colours.Set(traces, kYellow);
    int width = 0, height = 0;
    if (!LayerPictureSize(copper->GetBoundBox(), scale, width, height)) return;
    const fs::path dir = fs::u8path(StandardPathPos(ZrWStringToUTF8(folder.c_str()).c_str()));
    const std::wstring file = SafeFileNamePart(jobName) + L"_" + SafeFileNamePart(ZrStringToWString(name)) + L".png";
    const fs::path path = dir / fs::u8path(ZrWStringToUTF8(file.c_str()));
    if (!DirectlyInside(dir, path)) {
        std::fprintf(stderr, "GenImpedanceLinePic: %s is outside the output folder\n", path.u8string().c_str());
        return;
    }
    const std::string target = path.u8string();
    ZrBitmapApplication app;
    // Traces follow the copper in the list so that they are drawn over it.
    if (app.CreateLayerPngBitmap({copper, traces}, kBlack, width, height, target)) {
        if (m_pList) m_pList->push_back(target);
    } else {
        std::fprintf(stderr, "GenImpedanceLinePic: cannot write %s\n", target.c_str());
    }
}
