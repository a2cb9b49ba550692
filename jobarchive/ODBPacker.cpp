/*
 * Writes a job of the model as an ODB++ folder tree and packs that tree into a .tgz archive in the
 * work folder. PackageAllInfo drives the run inside a numbered temporary folder, which it removes
 * at the end. The matrix part fills the maps of step and layer names from which the step part
 * takes its names, so it has to come first. Writing features collects the custom symbols they use,
 * so the symbol definitions have to come after the steps. The first failure's reason is kept and
 * reported with the final status.
 */
#include "jobarchive/ODBPacker.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "boardkit/model/BoardNet.h"
#include "boardkit/model/ZrArc.h"
#include "boardkit/model/ZrFlash.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrSeg.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/model/ZrStringUtil.h"
#include "boardkit/model/ZrSurface.h"
#include "boardkit/model/ZrSymbol.h"
#include "boardkit/model/ZrSymbolCircle.h"
#include "boardkit/model/ZrSymbolDiy.h"
#include "boardkit/model/ZrSymbolUser.h"
#include "boardkit/model/ZrText.h"
#include "boardkit/shapes/ZrGeoArc.h"
#include "boardkit/shapes/ZrGeoLoop.h"
#include "boardkit/shapes/ZrGeoSeg.h"
#include "boardkit/shapes/ZrGeoSurface.h"
#include "jobarchive/OdbNetlist.h"
#include "jobarchive/OdbNumbers.h"
#include "jobarchive/OdbSymbolNames.h"
#include "jobarchive/OdbTar.h"
#include "jobarchive/Parser.h"

namespace fs = std::filesystem;

namespace {

constexpr double kPi = 3.14159265358979323846;
// The stroke width unit of text records: 12 mil.
constexpr double kWidthFactorUnit = 0.3048;
const char* const kEol = "\r\n";

// Goes through OdbInch because the headers written below declare UNITS=INCH; a point written
// without it would not match them.
std::string XY(const AcGePoint2d& p) {
    return OdbInch(p.x) + " " + OdbInch(p.y);
}

// Angle in degrees in [0, 360).
double Normalise(double degrees) {
    // fmod keeps the sign of its input, so -90 stays -90 and becomes 270 by the addition. The
    // second test is for a tiny negative remainder: -1e-20 + 360 rounds to exactly 360, which has
    // to become 0 to stay inside the range.
    double d = std::fmod(degrees, 360.0);
    if (d < 0) d += 360.0;
    if (d >= 360.0) d -= 360.0;
    return d;
}

// The quarter-turn count of a normalised angle, -1 when it is none.
int QuarterTurns(double d) {
    // Rounds to the nearest quarter and accepts it within 1e-8 degrees. An angle just below the
    // full turn, such as 359.999999999, rounds to 4 quarters, and the modulo makes that 0.
    const double q = std::floor(d / 90.0 + 0.5);
    if (std::fabs(d - q * 90.0) < 1e-8) return static_cast<int>(q) % 4;
    return -1;
}

// A value written on one key line: line ends would start new lines.
std::string OneLine(std::string text) {
    // Without this, a layer's old name that holds a line end followed by "}" would close its
    // matrix block early when MatrixParser reads it back.
    for (char& c : text)
        if (c == '\r' || c == '\n') c = ' ';
    return text;
}

// Changes only the letters A to Z, whatever the locale; other bytes pass through unchanged and are
// left to SafeName.
std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// Lower case, blanks removed, characters outside a-z 0-9 _ . + - as "_".
std::string SafeName(const std::string& name, const char* fallback) {
    // "Top Layer#1" becomes "toplayer_1". Different names can end up equal, so callers that need
    // distinct folders pass the result through Unique or, for symbols, add a number themselves.
    // The fallback replaces an empty result and the two names that mean a folder itself or its
    // parent.
    std::string out;
    for (char c : Lower(name)) {
        if (c == ' ') continue;
        const bool ok =
            (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.' || c == '+' || c == '-';
        out += ok ? c : '_';
    }
    if (out.empty() || out == "." || out == "..") out = fallback;
    return out;
}

// The name, or the name with "_" and the smallest number from 2 up, that is
// not in the set yet; entered into the set.
// The side of a recognised surface layer of the board (silk, paste or mask
// with its side's standard name): 1 top, -1 bottom, 0 none.
int SurfaceSide(const ZrLayer* layer) {
    // The name comparison is exact, so a silk, paste or mask layer that was renamed counts as 0
    // and keeps its place in StackOrder. Signal layers give 0 here, so a layer is never both
    // copper and a surface layer.
    if (layer->GetLayerAttr() != LAYER_ATTR_BOARD || layer->GetLayerType() == LAYER_SIGNAL) return 0;
    const std::wstring name = layer->GetName();
    for (EnumStandardLayer top : {STD_TOP_SILK, STD_TOP_PASTE, STD_TOP_SOLDER})
        if (name == ZrLayer::GetLayerStandard(top)) return 1;
    for (EnumStandardLayer bottom : {STD_BOT_SILK, STD_BOT_PASTE, STD_BOT_SOLDER})
        if (name == ZrLayer::GetLayerStandard(bottom)) return -1;
    return 0;
}

// PackageMatrix repeats this condition when it lists the copper names for drill spans, so a change
// here has to be made there as well.
bool IsBoardCopper(const ZrLayer* layer) {
    return layer->GetLayerType() == LAYER_SIGNAL && layer->GetLayerAttr() == LAYER_ATTR_BOARD;
}

// The layers in matrix row order. The rows are the stack from the top: a
// reader of the job takes a surface layer above the first copper row for a
// top layer and one below the last for a bottom layer. So a recognised top
// surface layer that the job lists after the first copper moves to just
// above it, a bottom one listed before the last copper to just below that;
// every other layer keeps the job's order.
std::vector<ZrLayer*> StackOrder(const std::vector<ZrLayer*>& layers) {
    const auto first = std::find_if(layers.begin(), layers.end(), IsBoardCopper);
    // Without board copper there is nothing to arrange the surface layers around, so the job's
    // order stands.
    if (first == layers.end()) return layers;
    const std::size_t f = static_cast<std::size_t>(first - layers.begin());
    // base() of a reverse iterator points one past the element found, hence the minus one. With
    // copper at indices 1 and 3, base() stands at 4 and l becomes 3.
    const std::size_t l = static_cast<std::size_t>(std::find_if(layers.rbegin(), layers.rend(), IsBoardCopper).base() -
                                                   layers.begin()) - 1;
    std::vector<ZrLayer*> out;
    std::vector<ZrLayer*> down;  // bottom surface layers listed above the last copper
    // The result is put together in five runs: layers before the first copper, top surface layers
    // found later, the span from first to last copper, the bottom surface layers set aside in
    // down, and the remaining layers below. For example, copper A, top silk, bottom paste, copper
    // B comes out as top silk, copper A, copper B, bottom paste. Each layer must enter exactly
    // once, so the skip conditions of the loops belong together.
    for (std::size_t i = 0; i < f; ++i) (SurfaceSide(layers[i]) < 0 ? down : out).push_back(layers[i]);
    for (std::size_t i = f + 1; i < layers.size(); ++i)
        if (SurfaceSide(layers[i]) > 0) out.push_back(layers[i]);
    // Top surface layers in this span were already placed by the loop before, so side 1 is passed
    // over here. Copper layers have side 0 and keep their order among themselves, which the drill
    // spans rely on.
    for (std::size_t i = f; i <= l; ++i) {
        const int side = SurfaceSide(layers[i]);
        if (side < 0) down.push_back(layers[i]);
        if (side == 0) out.push_back(layers[i]);
    }
    out.insert(out.end(), down.begin(), down.end());
    for (std::size_t i = l + 1; i < layers.size(); ++i)
        if (SurfaceSide(layers[i]) <= 0) out.push_back(layers[i]);
    return out;
}

std::string Unique(const std::string& name, std::set<std::string>& used) {
    // A second "top" becomes "top_2", and a third one "top_3". The first caller keeps the plain
    // name, so the same names asked for in the same order, starting from an empty set, give the
    // same results; PackageSteps depends on that.
    std::string candidate = name;
    for (int k = 2; used.count(candidate); ++k) candidate = name + "_" + std::to_string(k);
    used.insert(candidate);
    return candidate;
}

bool WriteText(const fs::path& path, const std::string& text) {
    // Binary mode, since the text already carries its own CR LF line ends.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out);
}

// Follows the Linux link to the running program. An empty result means that the link could not be
// read, and CreateGenesisDirStructure then leaves the fonts out.
std::string ExecutableFolder() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.parent_path().string();
}

// The symbol that a pad's mirrored symbol variant mirrors, and the variant's
// mirror mode (0 in x, 1 in y, 2 in both); null for any other symbol. Asks
// the family link only of a variant, which always has it.
ZrSymbol* MirrorSource(ZrSymbol* s, int* modeOut = nullptr) {
    static const wchar_t* const kSuffixes[3] = {L"_XMirror", L"_YMirror", L"_XYMirror"};
    const std::wstring name = s ? s->GetName() : L"";
    for (int mode = 0; mode < 3; ++mode) {
        // No suffix is the ending of another ("_XYMirror" does not end in "_YMirror"), so at most
        // one mode passes this test. A name that consists of the suffix alone is not taken as a
        // variant.
        const std::wstring suffix = kSuffixes[mode];
        if (name.size() <= suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        bool created = false;
        ZrSymbol* source = s->SetToMirroring(mode, &created);
        // The suffix alone proves nothing, as an ordinary symbol may be named that way. The link
        // counts only if it led to an existing, different symbol whose name plus the suffix gives
        // this name back.
        if (created || !source || source == s || std::wstring(source->GetName()) + suffix != name) return nullptr;
        if (modeOut) *modeOut = mode;
        return source;
    }
    return nullptr;
}

bool ClosedChainStartInside(ZrGeoLoop* outline, const AcGePoint2d& p) {
    return outline && outline->IsPointIn(p);
}

}  // namespace

ODBPacker::ODBPacker(std::wstring workFolder) : m_workFolder(std::move(workFolder)) {
    m_programFolder = ExecutableFolder();
}

bool ODBPacker::Fail(std::string reason) {
    // Keeps the first reason, since later failures often follow from it. The return value is false
    // in every case, so callers can write "return Fail(...)" or assign it to their ok flag.
    if (m_reason.empty()) m_reason = std::move(reason);
    m_bWriteFailed = true;
    return false;
}

std::string ODBPacker::ChangeToODBLayerName(const std::wstring& name) {
    return SafeName(ZrWStringToString(name), "layer");
}

std::string ODBPacker::StepFolderName(const std::wstring& stepName) const {
    // The map holds the folder of the first step with this name. The fallback uses the same
    // cleaning and the same "orig" as PackageMatrix, so a name that is not in the map is at least
    // spelled the same way.
    auto it = m_stepNames.find(stepName);
    if (it != m_stepNames.end()) return it->second;
    return SafeName(ZrWStringToString(stepName), "orig");
}

int ODBPacker::CreateTmpDir() {
    std::error_code ec;
    const fs::path base(ZrWStringToString(m_workFolder));
    fs::create_directories(base, ec);
    for (int n = 0; n < 100000; ++n) {
        const fs::path candidate = base / ("tmp" + std::to_string(n));
        // symlink_status looks at the link itself, so a link whose target is gone still counts as
        // taken. If tmp0 and tmp1 are there, tmp2 is used. A work folder that could not be created
        // shows up as a failed create_directory below.
        if (fs::exists(fs::symlink_status(candidate, ec))) continue;
        if (!fs::create_directory(candidate, ec) || ec) return -1;
        m_tmpDir = ZrStringToWString(candidate.string());
        return 0;
    }
    return -1;
}

PackStatus ODBPacker::PackageAllInfo(ZrJob* job) {
    m_reason.clear();
    m_bWriteFailed = false;
    m_archivePath.clear();
    if (!job) return PACK_NO_JOB;
    if (CreateTmpDir() != 0) {
        m_reason = "cannot create a temporary folder in " + ZrWStringToString(m_workFolder);
        return PACK_NO_TEMP_FOLDER;
    }
    std::string name = OneLine(ZrWStringToString(job->GetJobName()));
    // The job name names a folder and the archive: no separators, no "..".
    for (char& c : name)
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20) c = '_';
    if (name.empty() || name == "." || name == "..") name = "job";
    // Unlike step, layer and symbol names, the job name does not pass through SafeName, so it
    // keeps its capitals and blanks.
    m_jobName = name;
    m_jobDir = (fs::path(ZrWStringToString(m_tmpDir)) / name).string();
    std::error_code ec;
    fs::create_directory(m_jobDir, ec);

    PackStatus status = PACK_OK;
    const bool written =
        PackageMscInfo(job) & PackageMatrix(job) & PackageSteps(job) & PackageSymbols() & CreateGenesisDirStructure();
    if (!written || m_bWriteFailed) status = PACK_WRITE_FAILED;
    if (status == PACK_OK && !PackageTgz()) status = PACK_ARCHIVE_FAILED;
    if (status == PACK_OK) {
        // Reads the finished archive back and accepts it only if it can be listed and holds the
        // matrix file under the job's folder, the file from which a reader learns the steps and
        // layers.
        std::vector<std::string> entries;
        const std::string prefix = m_jobName + "/";
        bool holds = ListTarEntries(ZrWStringToString(m_archivePath), entries);
        bool matrix = false;
        for (const std::string& e : entries) matrix = matrix || e == prefix + "matrix/matrix";
        if (!holds || entries.empty() || !matrix) {
            m_reason = "the archive does not list the job";
            status = PACK_CHECK_FAILED;
        }
    }
    // remove_all removes links themselves, never what they point at.
    fs::remove_all(fs::path(ZrWStringToString(m_tmpDir)), ec);
    // Removing the temporary folder reports into ec, which is not looked at, so a leftover folder
    // does not change the outcome of the run.
    return status;
}

bool ODBPacker::PackageMscInfo(ZrJob*) {
    const fs::path misc = fs::path(m_jobDir) / "misc";
    std::error_code ec;
    fs::create_directories(misc, ec);
    std::string info;
    info += "JOB_NAME=" + m_jobName + kEol;
    // JobUnitCode takes any unit but "MM" as inch, so this line agrees with the inch values in the
    // other files. Keys with nothing after "=" are written for their presence only; MiscInfoParser
    // skips them.
    info += std::string("ODB_VERSION_MAJOR=6") + kEol + "ODB_VERSION_MINOR=1" + kEol + "CREATION_DATE=" + kEol +
            "SAVE_APP=" + kEol + "SAVE_USER=" + kEol + "UNITS=INCH" + kEol;
    if (!WriteText(misc / "info", info)) return Fail("cannot write misc/info");
    if (!WriteText(misc / "job_name", m_jobName + kEol)) return Fail("cannot write misc/job_name");
    return true;
}

void ODBPacker::DrillSpanNames(const ZrLayer* layer, const std::vector<std::string>& copper, std::string& start,
                               std::string& end) {
    // A drill or rout layer of the board names the first and last copper
    // layer it joins; one without a span joins them all.
    const int type = layer->GetLayerType();
    // start and end stay as the caller passed them, empty in PackageMatrix, for a layer that has
    // no span to name.
    if ((type != LAYER_DRILL && type != LAYER_ROUT) || layer->GetLayerAttr() != LAYER_ATTR_BOARD || copper.empty())
        return;
    const int count = static_cast<int>(copper.size());
    int first = layer->GetStartPos();
    int last = layer->GetEndPos();
    if (first <= 0 && last <= 0) {
        first = 1;
        last = count;
    }
    // Positions count from 1. With four copper layers, no span gives 1 to 4, a span of 2 to 9 is
    // cut to 2 to 4, and a span of 3 to 1 becomes 3 to 3, because the end may not lie before the
    // start. copper is not empty here, so the range given to clamp is valid.
    first = std::clamp(first, 1, count);
    last = std::clamp(last, first, count);
    start = copper[static_cast<std::size_t>(first - 1)];
    end = copper[static_cast<std::size_t>(last - 1)];
}

bool ODBPacker::PackageMatrix(ZrJob* job) {
    static const char* const kTypes[11] = {"SIGNAL",       "SOLDER_MASK", "SILK_SCREEN", "DRILL", "ROUTING", "ROUT",
                                           "SOLDER_PASTE", "MIXED",       "MASK",        "MIXED", "MIXED"};
    m_stepNames.clear();
    m_layerNames.clear();
    std::string text = kEol;
    std::set<std::string> used;
    int n = 0;
    for (ZrStep* step : job->GetSteps()) {
        const std::wstring wide = step->GetStepName();
        const std::string folder = Unique(SafeName(ZrWStringToString(wide), "orig"), used);
        // Only the first step of a name enters the map, so a step-repeat that refers to a shared
        // name resolves to the first step's folder. The later ones still get numbered folders of
        // their own.
        if (!m_stepNames.count(wide)) m_stepNames[wide] = folder;
        // The block header and the closing brace start in the first column because MatrixParser
        // tests them before trimming; only the key lines may be indented.
        text += std::string("STEP {") + kEol + "    COL=" + std::to_string(++n) + kEol + "    NAME=" + folder + kEol +
                "}" + kEol;
    }
    text += kEol;
    // Steps and layers are separate name spaces, so a layer may carry the same name as a step
    // without getting a number.
    used.clear();
    n = 0;
    const std::vector<ZrLayer*> layers = StackOrder(job->GetLayers());
    std::vector<std::string> copper;  // the board signal layers' names, in order
    // A loop of its own, since a drill layer may name copper layers that come after it; all names
    // have to be settled before the first LAYER block is written.
    for (ZrLayer* layer : layers) {
        m_layerNames[layer] = Unique(ChangeToODBLayerName(layer->GetName()), used);
        if (layer->GetLayerType() == LAYER_SIGNAL && layer->GetLayerAttr() == LAYER_ATTR_BOARD)
            copper.push_back(m_layerNames[layer]);
    }
    for (ZrLayer* layer : layers) {
        const int type = layer->GetLayerType();
        text += std::string("LAYER {") + kEol;
        text += "    ROW=" + std::to_string(++n) + kEol;
        text += std::string("    CONTEXT=") + (layer->GetLayerAttr() == LAYER_ATTR_MISC ? "MISC" : "BOARD") + kEol;
        // The layer type is used as the index into kTypes, so the table's order must follow the
        // values of LayerType. A value outside 0 to 10 is written as MIXED.
        text += std::string("    TYPE=") + (type >= 0 && type <= 10 ? kTypes[type] : "MIXED") + kEol;
        text += "    NAME=" + m_layerNames[layer] + kEol;
        text += std::string("    POLARITY=") + (layer->IsNegtive() ? "NEGATIVE" : "POSITIVE") + kEol;
        std::string start;
        std::string end;
        DrillSpanNames(layer, copper, start, end);
        text += std::string("    ORIENTATION=") + kEol + "    START_NAME=" + start + kEol + "    END_NAME=" + end + kEol;
        text += "    OLD_NAME=" + OneLine(ZrWStringToString(layer->GetOldName())) + kEol;
        text += std::string("}") + kEol;
    }
    const fs::path folder = fs::path(m_jobDir) / "matrix";
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (!WriteText(folder / "matrix", text)) return Fail("cannot write matrix/matrix");
    return true;
}

bool ODBPacker::PackageSteps(ZrJob* job) {
    const fs::path steps = fs::path(m_jobDir) / "steps";
    std::error_code ec;
    fs::create_directories(steps, ec);
    bool ok = true;
    std::set<std::string> written;
    std::vector<ZrStep*> all = job->GetSteps();
    // Starts from an empty set and runs through the steps in the same order as PackageMatrix, with
    // the same cleaning and fallback, so each folder gets the name that its STEP block states. The
    // map cannot serve here, as it knows only the first of several steps with one name.
    std::set<std::string> used;
    for (ZrStep* step : all) {
        // Steps of the same name take their numbered folders in job order.
        const std::string folderName = Unique(SafeName(ZrWStringToString(step->GetStepName()), "orig"), used);
        const fs::path folder = steps / folderName;
        fs::create_directories(folder / "layers", ec);
        // The call stands before "&& ok" so that it is made even after an earlier failure; turned
        // round, one bad step would stop the others from being written.
        ok = AddFileInStepProfile(step, (folder / "profile").string()) && ok;
        ok = AddFileInStepStephdr(step, (folder / "stephdr").string()) && ok;
        ok = AddDirInStepLayers(step, (folder / "layers").string()) && ok;
        if (!WriteOdbStepNetlist(step, folder.string())) ok = Fail("cannot write the netlist of " + folderName);
    }
    return ok;
}

bool ODBPacker::AddFileInStepProfile(ZrStep* step, const std::string& path) {
    std::string text = std::string("UNITS=INCH") + kEol + "#" + kEol + "#Layer features" + kEol + "#" + kEol;
    const std::vector<ZrGeoShape*> shapes = step->GetAllProfileGeoShape();
    // A step without a profile gets a file with only the header lines.
    if (!shapes.empty()) {
        text += std::string("S P 0") + kEol;
        bool open = false;
        AcGePoint2d first, last;
        ZrGeoLoop* outline = nullptr;  // the first contour, to tell holes from islands
        bool firstContour = true;
        auto close = [&]() {
            if (!open) return;
            // A contour must end where it began, so an open chain is closed with a straight line.
            // A chain from (0,0) over (5,0) to (5,5) gets a last "OS" back to (0,0). The first
            // contour's loop receives the same point, so that the inside test works on the closed
            // shape.
            if (!first.isEqualTo(last)) {
                text += "OS " + XY(first) + kEol;
                if (firstContour && outline) outline->AppendVertex(first);
            }
            text += std::string("OE") + kEol;
            open = false;
            if (outline) firstContour = false;
        };
        for (ZrGeoShape* shape : shapes) {
            ZrGeo* geo = shape->GetGeoRef();
            if (!geo || (geo->GetGeoType() != GEO_SEG && geo->GetGeoType() != GEO_ARC)) continue;
            AcGePoint2d start, end;
            if (geo->GetGeoType() == GEO_SEG) {
                start = static_cast<ZrGeoSeg*>(geo)->GetStartPoint();
                end = static_cast<ZrGeoSeg*>(geo)->GetEndPoint();
            } else {
                start = static_cast<ZrGeoArc*>(geo)->GetStartPoint();
                end = static_cast<ZrGeoArc*>(geo)->GetEndPoint();
            }
            // An element that does not start where the last one ended
            // begins a contour of its own.
            if (open && !start.isEqualTo(last)) close();
            if (!open) {
                // Decided by the start point alone: a contour that begins inside the first one is
                // a hole, one that begins outside is a further island. The first contour finds no
                // outline yet and is an island. By the time a second contour opens, close() has
                // run and the outline is complete.
                const bool hole = outline && ClosedChainStartInside(outline, start);
                text += "OB " + XY(start) + (hole ? " H" : " I") + kEol;
                if (!outline) {
                    outline = ZrGeoLoop::Create();
                    outline->AppendVertex(start);
                }
                open = true;
                first = start;
            }
            if (geo->GetGeoType() == GEO_SEG) {
                text += "OS " + XY(end) + kEol;
                // Only the first contour feeds the outline. Adding later contours to it would
                // spoil the inside test for those that follow.
                if (firstContour) outline->AppendVertex(end);
            } else {
                const ZrGeoArc* arc = static_cast<ZrGeoArc*>(geo);
                // The last letter says whether the arc runs clockwise, so a counterclockwise arc
                // gets N. The arc records of layer features below use the same convention.
                text += "OC " + XY(end) + " " + XY(arc->GetCenterPoint()) + (arc->IsCCW() ? " N" : " Y") + kEol;
                if (firstContour) outline->AppendArcVertex(end, arc->GetCenterPoint(), arc->IsCCW());
            }
            last = end;
        }
        // No further element follows the last contour to trigger its closing, so it is finished
        // here.
        close();
        if (outline) outline->Release();
        text += std::string("SE") + kEol;
    }
    if (!WriteText(path, text)) return Fail("cannot write " + path);
    return true;
}

bool ODBPacker::AddFileInStepStephdr(ZrStep* step, const std::string& path) {
    const AcGePoint2d datum = step->GetDatumPos();
    std::string text = std::string("#") + kEol + "#stephdr stephdr" + kEol + "#" + kEol + "UNITS=INCH" + kEol;
    text += "X_DATUM=" + OdbInch(datum.x) + kEol + "Y_DATUM=" + OdbInch(datum.y) + kEol;
    text += std::string("X_ORIGIN=0") + kEol + "Y_ORIGIN=0" + kEol + kEol;
    list_head* head = step->GetRepeatHead();
    // The list is circular and its head carries no data, so the walk ends on coming back to the
    // head; an empty list points at itself and gives no round.
    for (list_head* p = head->next; p != head; p = p->next) {
        ZrRepeat* r = ZrRepeat::FromLink(p);
        if (std::wstring(r->GetStepName()).empty()) continue;
        text += std::string("STEP-REPEAT {") + kEol;
        // Looks up the folder name instead of writing the model's name, so that the reference
        // matches the NAME of the step in the matrix.
        text += "    NAME=" + StepFolderName(r->GetStepName()) + kEol;
        text += "    X=" + OdbInch(r->GetPosition().x) + kEol + "    Y=" + OdbInch(r->GetPosition().y) + kEol;
        text += "    DX=" + OdbInch(r->GetOffsetX()) + kEol + "    DY=" + OdbInch(r->GetOffsetY()) + kEol;
        text += "    NX=" + std::to_string(r->GetRepeatCntX()) + kEol;
        text += "    NY=" + std::to_string(r->GetRepeatCntY()) + kEol;
        text += "    ANGLE=" + OdbFixed(r->GetAngle()) + kEol;
        text += std::string("    MIRROR=") + (r->GetMirrorY() ? "YES" : "NO") + kEol;
        text += std::string("}") + kEol + kEol;
    }
    text += std::string("TOP_ACTIVE=0") + kEol + "BOTTOM_ACTIVE=0" + kEol + "RIGHT_ACTIVE=0" + kEol + "LEFT_ACTIVE=0" +
            kEol;
    if (!WriteText(path, text)) return Fail("cannot write " + path);
    return true;
}

bool ODBPacker::AddDirInStepLayers(ZrStep* step, const std::string& layersFolder) {
    bool ok = true;
    for (ZrLayerref* ref : step->GetAllLayerref()) {
        // A layer in step without a layer of the job (a netlist layer) has
        // no matrix row to be read back by.
        const ZrLayer* layer = ref ? ref->GetLayer() : nullptr;
        auto it = layer ? m_layerNames.find(layer) : m_layerNames.end();
        // m_layerNames is filled by PackageMatrix. Before that call it would lack this job's
        // layers, and they would be skipped here without an error.
        if (it == m_layerNames.end()) continue;
        const fs::path folder = fs::path(layersFolder) / it->second;
        std::error_code ec;
        fs::create_directories(folder, ec);
        ok = AddFileInLayerFeature(ref, (folder / "features").string()) && ok;
    }
    return ok;
}

int ODBPacker::HoleKindCode(const ZrLayer* layer, const ZrEntity* entity) {
    const int type = layer ? layer->GetLayerType() : -1;
    if (type != LAYER_DRILL && type != LAYER_ROUT && type != LAYER_ROUTING) return -1;
    // The layer decides first: on a non-plated drill layer each hole is non-plated, whatever its
    // own attribute says. Elsewhere the hole's attribute counts if it is one of the three known
    // kinds. A null layer, as passed for symbol definitions, gives -1.
    if (IsNonPlatedDrillLayer(layer)) return kDrillNonPlated;
    const int kind = entity->GetDrillAttribute();
    return kind == kDrillPlated || kind == kDrillNonPlated || kind == kDrillVia ? kind : -1;
}

bool ODBPacker::AddFileInLayerFeature(ZrLayerref* layerref, const std::string& path) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return Fail("cannot write " + path);
    std::vector<ZrEntity*> entities;
    list_head* head = layerref->GetEntityHead();
    // Collected in list order, which is also the order in the file; positive and negative features
    // drawn over each other depend on that order.
    for (list_head* p = head->next; p != head; p = p->next)
        entities.push_back(static_cast<ZrEntity*>(ZrObject::FromLink(p)));
    WriteFeatures(out, layerref->GetAllSymbol(), entities, layerref->GetLayer());
    if (!out) return Fail("cannot write " + path);
    return true;
}

std::string ODBPacker::WithHoleKind(std::string record, int code) {
    // The line end of the record itself is not there yet when this is called, so a one-line record
    // gets the attribute at its end, while a surface gets it before the first line break. An empty
    // record stays empty instead of becoming a line with an attribute alone.
    if (code < 0 || record.empty()) return record;
    // On the record's first line: a surface's contours follow its "S" line.
    const std::size_t end = record.find(kEol);
    record.insert(end == std::string::npos ? record.size() : end, " ;" + std::to_string(kDrillAttributeNumber) +
                                                                      "=" + std::to_string(code));
    return record;
}

void ODBPacker::WriteFeatures(std::ostream& out, const std::vector<ZrSymbol*>& symbols,
                              const std::vector<ZrEntity*>& entities, const ZrLayer* holeLayer) {
    // Symbol numbers are valid within one features file only, so the table starts anew. For the
    // same reason custom symbols are only registered while names are written and get their own
    // files later: a nested call would wipe the numbers still in use.
    m_symbolNumbers.clear();
    std::vector<ZrSymbol*> table;
    // A symbol's number is its position in the table at the moment it is entered, and duplicates
    // are ignored, so "$n" below and the numbers in the records agree. A list of A and its x
    // mirror plus a line drawn with B gives $0 for A and $1 for B.
    auto enter = [&](ZrSymbol* s) {
        if (!s || m_symbolNumbers.count(s)) return;
        m_symbolNumbers[s] = static_cast<int>(table.size());
        table.push_back(s);
    };
    // A mirrored variant in the list stands for the symbol it mirrors: pads
    // are written with that symbol and an orientation code.
    for (ZrSymbol* s : symbols) {
        ZrSymbol* source = MirrorSource(s);
        enter(source ? source : s);
    }
    // A symbol that the layer's list lacks still gets its own entry (a
    // variant that a line or an arc uses among them).
    for (ZrEntity* e : entities) {
        const EntityType kind = e->GetEntityType();
        if (kind == ENTITY_SEG || kind == ENTITY_ARC || kind == ENTITY_FLASH) {
            ZrSymbol* s = e->GetSymbol();
            // A mirrored pad is written with the symbol it mirrors.
            ZrSymbol* source = kind == ENTITY_FLASH ? MirrorSource(s) : nullptr;
            enter(source ? source : s);
        }
    }
    std::string text = std::string("#") + kEol + "#Feature symbol names" + kEol + "#" + kEol;
    // SymbolRecordName does more than give a name: it registers custom symbols in m_userSymbols,
    // from which PackageSymbols works later.
    for (std::size_t n = 0; n < table.size(); ++n)
        text += "$" + std::to_string(n) + " " + SymbolRecordName(table[n]) + kEol;
    text += kEol;
    // The holes of a drill or rout layer say whether they are plated,
    // non-plated or vias with the standard attribute ".drill" (options
    // plated, non_plated, via); a hole of no known kind goes without it.
    const bool holeKinds = std::any_of(entities.begin(), entities.end(),
                                       [&](const ZrEntity* e) { return HoleKindCode(holeLayer, e) >= 0; });
    if (holeKinds)
        text += std::string("#") + kEol + "#Feature attribute names" + kEol + "#" + kEol + "@" +
                std::to_string(kDrillAttributeNumber) + " .drill" + kEol + kEol;
    text += std::string("#") + kEol + "#Feature features" + kEol + "#" + kEol;
    out << text;
    std::string record;
    for (ZrEntity* e : entities) {
        // Built only after the symbol table is complete, because the record looks its symbol
        // number up there. An entity of a kind that is not written gives an empty record and thus
        // a blank line.
        record = ChangeODBLineFor(e);
        if (holeKinds) record = WithHoleKind(std::move(record), HoleKindCode(holeLayer, e));
        record += kEol;
        out << record;
    }
}

int ODBPacker::GetRetitionSymbolIndex(const std::string& name) const {
    std::set<long> taken;
    for (const auto& entry : m_userSymbols) {
        const std::string& key = entry.first;
        const std::size_t at = key.find(name + ".");
        if (at == std::string::npos) continue;
        const std::size_t digits = at + name.size() + 1;
        if (digits >= key.size() || key[digits] < '0' || key[digits] > '9') continue;
        // Takes the number after the last dot of each key that holds the name, a dot and a digit.
        // With "pad", "pad.1" and "pad.3" in the map, the set is 1 and 3 and the answer is 2. A
        // longer key such as "bigpad.2" also matches, which at worst leaves a number unused.
        taken.insert(std::strtol(key.c_str() + key.rfind('.') + 1, nullptr, 10));
    }
    int k = 1;
    while (taken.count(k)) ++k;
    return k;
}

std::string ODBPacker::CollectUserSymbol(ZrSymbol* symbol, const std::string& wanted) {
    // The same symbol is asked for by many files and must get the same name each time, so the
    // first answer is remembered by pointer.
    auto known = m_userSymbolNames.find(symbol);
    if (known != m_userSymbolNames.end()) return known->second;
    std::string name = SafeName(wanted, "symbol");
    // A custom name that reads like a standard symbol would be read back as
    // that shape.
    if (ZrSymbol* standard = MakeStandardSymbol(name, ODB_UNIT_MIL)) {
        standard->Release();
        name = "u_" + name;
    }
    // Reached only for a symbol not met before, so a name already in the map belongs to a
    // different symbol. Two symbols both named "Pad A" become "pada" and "pada.1".
    if (m_userSymbols.count(name)) name += "." + std::to_string(GetRetitionSymbolIndex(name));
    m_userSymbols[name] = symbol;
    m_userSymbolNames[symbol] = name;
    return name;
}

std::string ODBPacker::SymbolRecordName(ZrSymbol* symbol) {
    const int kind = symbol->GetSymbolType();
    const std::string own = ZrWStringToString(symbol->GetName());
    switch (kind) {
        case SYMBOL_CIRCLE:
        case SYMBOL_RECT:
        case SYMBOL_OBROUND:
            // Written by shape and size in inch-based form, so these three kinds need no
            // definition under symbols.
            return ZrWStringToString(symbol->GetODBName(ZR_UNIT_INCH));
        case SYMBOL_TOOL:
            // A drill tool is a round symbol: written by its size so that it
            // reads back without a definition.
            return ZrWStringToString(static_cast<ZrSymbolCircle*>(symbol)->ZrSymbolCircle::GetODBName(ZR_UNIT_INCH));
        case SYMBOL_DIY:
        case SYMBOL_USER:
            return CollectUserSymbol(symbol, own);
        default:
            break;
    }
    // A standard shape keeps its name; its numbers are in mils or, when it
    // came from a metric file, microns, which the unit letter tells.
    ZrSymbol* asMils = MakeStandardSymbol(own, ODB_UNIT_MIL);
    ZrSymbol* asMicrons = MakeStandardSymbol(own, ODB_UNIT_MICRON);
    std::string name;
    if (asMils && asMicrons) {
        const BoundBox have = symbol->GetBoundBox();
        const BoundBox mils = asMils->GetBoundBox();
        const BoundBox microns = asMicrons->GetBoundBox();
        auto width = [](const BoundBox& b) { return b.IsValid() ? b.maxx - b.minx : 0.0; };
        const double w = width(have);
        name = std::fabs(width(microns) - w) < std::fabs(width(mils) - w) ? own + " M" : own;
    } else {
        // A name that does not yield a shape in both units is not treated as standard and goes in
        // as a custom symbol.
        name = CollectUserSymbol(symbol, own);
    }
    if (asMils) asMils->Release();
    if (asMicrons) asMicrons->Release();
    return name;
}

std::string ODBPacker::ChangeODBLineFor(ZrEntity* entity) {
    auto number = [&](ZrSymbol* s) {
        // WriteFeatures enters the symbols of lines, arcs and pads before it writes records, so in
        // that use the 0 is left for a feature without a symbol.
        auto it = m_symbolNumbers.find(s);
        return std::to_string(it == m_symbolNumbers.end() ? 0 : it->second);
    };
    const char polarity = entity->IsPositive() ? 'P' : 'N';
    const std::string pol(1, polarity);
    switch (entity->GetEntityType()) {
        case ENTITY_SEG: {
            ZrSeg* seg = static_cast<ZrSeg*>(entity);
            return "L " + XY(seg->GetStartPoint()) + " " + XY(seg->GetEndPoint()) + " " + number(seg->GetSymbol()) +
                   " " + pol + " 0";
        }
        case ENTITY_ARC: {
            ZrArc* arc = static_cast<ZrArc*>(entity);
            return "A " + XY(arc->GetStartPoint()) + " " + XY(arc->GetEndPoint()) + " " + XY(arc->GetCenterPoint()) +
                   " " + number(arc->GetSymbol()) + " " + pol + " 0 " + (arc->IsCCW() ? "N" : "Y");
        }
        case ENTITY_FLASH: {
            ZrFlash* pad = static_cast<ZrFlash*>(entity);
            ZrSymbol* s = pad->GetSymbol();
            int mode = 0;
            ZrSymbol* source = MirrorSource(s, &mode);
            // The source must also be in this file's table; otherwise the pad is written with its
            // own symbol and without a mirror code.
            const bool variant = source && m_symbolNumbers.count(source);
            if (variant) s = source;
            // A variant mirrored in y is the x mirror turned half a turn, one
            // mirrored in both a half turn without mirror.
            const bool mirrored = variant && mode != 2;
            // The model's angle is in radians. Traced for a pad turned by 90 degrees: a plain one
            // gives 360 - 90 = 270, code 3; an x mirror keeps 90, code 1 + 4 = 5; a y mirror gives
            // 90 + 180 = 270, code 3 + 4 = 7; mirrored in both, 360 - 270 = 90, code 1.
            const double degrees = pad->GetAngle() * 180.0 / kPi + (variant && mode != 0 ? 180.0 : 0.0);
            // Clockwise in the file; a mirrored pad was turned after its
            // mirror, which reverses the sense.
            const double d = Normalise(mirrored ? degrees : 360.0 - degrees);
            const int q = QuarterTurns(d);
            std::string record = "P " + XY(pad->GetPosition()) + " " + number(s) + " " + pol + " 0 ";
            // Codes 0 to 3 are quarter turns and 4 to 7 the same with a mirror. Any other angle
            // takes code 8, or 9 when mirrored, followed by the degrees: a plain pad at 30 degrees
            // gets 8 and 330.
            if (q >= 0) return record + std::to_string(q + (mirrored ? 4 : 0));
            return record + (mirrored ? "9 " : "8 ") + OdbFixed(d);
        }
        case ENTITY_SURFACE: {
            ZrSurface* surface = static_cast<ZrSurface*>(entity);
            list_head* head = surface->GetLoopHead();
            if (list_empty(head)) return std::string();
            std::string text = "S " + pol + " 0" + kEol;
            bool first = true;
            for (list_head* p = head->next; p != head; p = p->next) {
                // The first loop in the list is written as the island and the following ones as
                // its holes, so the order of the loops carries meaning.
                text += ChangeODBLineFor(ZrGeoLoop::FromLink(p), first);
                first = false;
            }
            return text + "SE";
        }
        case ENTITY_TEXT: {
            ZrText* t = static_cast<ZrText*>(entity);
            const double d = Normalise(t->GetAngle() * 180.0 / kPi);
            const int q = QuarterTurns(d);
            double w = 0, h = 0;
            t->GetSize(w, h);
            std::string font = t->GetFont();
            // Fields are separated by blanks, so a font name that is empty or contains one would
            // shift all the fields after it.
            if (font.empty() || font.find(' ') != std::string::npos) font = "standard";
            std::string record = "T " + XY(t->GetPosition()) + " " + font + " " + pol + " ";
            if (q >= 0)
                record += std::to_string(q + (t->GetXMirror() ? 4 : 0)) + " ";
            else
                record += std::string(t->GetXMirror() ? "9 " : "8 ") + OdbFixed(d) + " ";
            // The width factor is stored as a length and written as a multiple of 12 mil: 0.3048
            // gives 1 and 0.1524 gives 0.5.
            record += OdbInch(w) + " " + OdbInch(h) + " " + OdbFixed(t->GetWidthFactor() / kWidthFactorUnit) + " '" +
                      OneLine(t->GetText()) + "' " + std::to_string(t->GetVersion());
            return record;
        }
        default:
            return std::string();
    }
}

std::string ODBPacker::ChangeODBLineFor(ZrGeoLoop* loop, bool first) {
    list_head* head = loop->GetVertexHead();
    if (list_empty(head)) return std::string();
    // Each vertex describes the edge that arrives at it, so the first one only gives the start
    // point here; its arc data belongs to the closing edge and is used at the end.
    ZrGeoVertex* start = ZrGeoVertex::FromLink(head->next);
    const AcGePoint2d origin = start->GetPosition();
    std::string text = "OB " + XY(origin) + (first ? " I" : " H") + kEol;
    AcGePoint2d last = origin;
    auto arcTo = [&](ZrGeoVertex* v) {
        text += "OC " + XY(v->GetPosition()) + " " + XY(v->GetCenterPoint()) + (v->IsCCW() ? " N" : " Y") + kEol;
    };
    // Starts at the second vertex; for a loop of one vertex that is already the head, and nothing
    // is written here.
    for (list_head* p = head->next->next; p != head; p = p->next) {
        ZrGeoVertex* v = ZrGeoVertex::FromLink(p);
        // Arcs are written without a distance test, since an arc that ends where it starts is a
        // full circle and not an empty edge. Only straight edges shorter than 1e-8 are dropped.
        if (v->IsArc()) {
            arcTo(v);
            last = v->GetPosition();
        } else if (v->GetPosition().distanceTo(last) >= 1e-8) {
            text += "OS " + XY(v->GetPosition()) + kEol;
            last = v->GetPosition();
        }
    }
    // The edge back to the first vertex carries that vertex's arc data; a
    // single arc vertex is a full circle, one OC that ends where it starts.
    const bool single = head->next->next == head;
    if (single && start->IsArc())
        arcTo(start);
    else if (!origin.isEqualTo(last)) {
        if (start->IsArc())
            arcTo(start);
        else
            text += "OS " + XY(origin) + kEol;
    }
    return text + "OE" + kEol;
}

std::string ODBPacker::ChangeODBLineFor(ZrGeoSurface* surface) {
    list_head* head = surface->GetLoopHead();
    if (list_empty(head)) return std::string();
    // A bare surface has no polarity of its own here, so it is written as positive. Like the
    // records of entities it ends without a line break, which the caller adds.
    std::string text = std::string("S P 0") + kEol;
    bool first = true;
    for (list_head* p = head->next; p != head; p = p->next) {
        text += ChangeODBLineFor(ZrGeoLoop::FromLink(p), first);
        first = false;
    }
    return text + "SE";
}

bool ODBPacker::PackageSymbols() {
    const fs::path symbols = fs::path(m_jobDir) / "symbols";
    std::error_code ec;
    fs::create_directories(symbols, ec);
    bool ok = true;
    // Writing a user symbol may collect further symbols that it uses.
    std::set<std::string> done;
    // Repeats until a round finds nothing new. If symbol A uses B and B was not met before, round
    // one writes A and registers B, round two writes B, and round three ends the loop.
    for (bool more = true; more;) {
        more = false;
        // Works on a copy, because WriteFeatures may add to m_userSymbols during the walk; the
        // additions are taken up in the next round.
        const std::map<std::string, ZrSymbol*> pending = m_userSymbols;
        for (const auto& entry : pending) {
            if (done.count(entry.first)) continue;
            // Marked before the file is opened, so a symbol that cannot be written fails once. If
            // it were marked only on success, the outer loop would never end.
            done.insert(entry.first);
            more = true;
            const fs::path folder = symbols / entry.first;
            fs::create_directories(folder, ec);
            std::ofstream out(folder / "features", std::ios::binary | std::ios::trunc);
            if (!out) {
                ok = Fail("cannot write the symbol " + entry.first);
                continue;
            }
            ZrSymbol* symbol = entry.second;
            if (symbol->GetSymbolType() == SYMBOL_USER) {
                const std::vector<ZrEntity*>& members = static_cast<ZrSymbolUser*>(symbol)->GetEntities();
                // Left empty on purpose: with no list to start from, the symbol table is built
                // from the members alone. The null layer keeps hole attributes out of the
                // definition.
                std::vector<ZrSymbol*> used;
                WriteFeatures(out, used, members, nullptr);
            } else {
                std::string text = std::string("#") + kEol + "#Symbol Feature features" + kEol + "#" + kEol;
                for (ZrGeoSurface* s : static_cast<ZrSymbolDiy*>(symbol)->GetSurfaceVec()) {
                    const std::string record = ChangeODBLineFor(s);
                    if (!record.empty()) text += record + kEol;
                }
                out << text;
            }
            if (!out) ok = Fail("cannot write the symbol " + entry.first);
        }
    }
    return ok;
}

bool ODBPacker::CreateGenesisDirStructure() {
    std::error_code ec;
    const fs::path job(m_jobDir);
    bool ok = true;
    // create_directories returns false for a folder that already exists as well, so this counts on
    // a fresh job folder; a second call on the same one would report failure.
    for (const char* name : {"input", "output", "ext", "flows"}) ok = fs::create_directories(job / name, ec) && ok;
    const fs::path fonts = fs::path(m_programFolder) / "fonts";
    // Fonts are optional: if the program's folder is unknown or has no fonts folder beside the
    // program, the job goes without one. Only a copy that was started and failed counts as an
    // error.
    if (!m_programFolder.empty() && fs::is_directory(fonts, ec)) {
        fs::copy(fonts, job / "fonts", fs::copy_options::recursive | fs::copy_options::skip_symlinks, ec);
        if (ec) ok = Fail("cannot copy the fonts folder: " + ec.message());
    }
    for (const char* name : {"forms", "stackups", "wheels", "whltemps"})
        ok = fs::create_directories(job / name, ec) && ok;
    // If the fonts copy failed, its more exact reason stays, because Fail does not replace an
    // earlier one.
    if (!ok) return Fail("cannot create the job's folders");
    return true;
}

bool ODBPacker::PackageTgz() {
    // The archive lies beside the temporary folder, not inside it, so it is not packed into itself
    // and outlives the removal of that folder.
    const fs::path archive = fs::path(ZrWStringToString(m_workFolder)) / (m_jobName + ".tgz");
    m_archivePath = ZrStringToWString(archive.string());
    std::string reason;
    // The temporary folder is passed as the root and the job's name as the part to pack;
    // PackageAllInfo then expects entries that begin with the job's name and a slash.
    if (!WriteTarGz(ZrWStringToString(m_tmpDir), m_jobName, archive.string(), reason)) {
        m_reason = reason;
        return false;
    }
    return true;
}
