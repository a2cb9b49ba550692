/*
 * Reads a whole ODB++ job, packed or as a folder, into the job model. SetFile settles on a job
 * folder, unpacking an archive first, and the other steps build their paths from m_path. Parse
 * then goes from the matrix to misc/info, makes the layers, and for each wanted step reads
 * profile, header, features and netlist. Layers are made once and shared by the steps, each step
 * getting its own layer in step for them. SetThisJob must come before Parse, and Parse stops at
 * the first file it cannot read, leaving what was already appended in the job.
 */
#include "jobarchive/JobArchive.h"

#include <algorithm>
#include <cwchar>
#include <filesystem>

#include "boardkit/model/BoardNet.h"
#include "boardkit/model/ZrColor.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrLineReader.h"
#include "boardkit/model/ZrSeg.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/model/ZrStringUtil.h"
#include "boardkit/model/ZrSymbolCircle.h"
#include "jobarchive/FeatrueParser.h"
#include "jobarchive/FeatureContext.h"
#include "jobarchive/OdbNetlist.h"
#include "jobarchive/ProfileParser.h"

namespace fs = std::filesystem;

namespace {

// Changes A to Z alone, whatever the locale, so bytes of non-ASCII characters pass through
// unchanged.
std::string LowerAscii(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// A missing key reads the same as an empty value, and the map is not changed by the lookup.
std::string Value(const OdbKeyMap& m, const char* key) {
    auto it = m.find(key);
    return it == m.end() ? std::string() : it->second;
}

bool Contains(const std::vector<std::wstring>& list, const std::wstring& key) {
    return std::find(list.begin(), list.end(), key) != list.end();
}

// An error such as a missing parent folder counts as no file instead of throwing.
bool IsFile(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

// Folders nested deeper than this are not searched for "steps".
constexpr int kMaxSearchDepth = 32;

// Looks at all direct children before descending, so the folder itself wins over anything below
// it: with both "a/steps" and "steps" inside, the result is the folder, not "a".
std::wstring FindStepsFolder(const fs::path& folder, int depth) {
    std::error_code ec;
    if (depth > kMaxSearchDepth) return std::wstring();
    std::vector<fs::path> children;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code sec;
        // symlink_status describes the link itself, so a linked folder is not collected and cannot
        // lead the search outside the tree or into a loop.
        if (fs::is_directory(fs::symlink_status(it->path(), sec))) children.push_back(it->path());
    }
    // Directory order is unspecified; sorting makes the choice between several jobs repeatable.
    std::sort(children.begin(), children.end());
    for (const fs::path& child : children)
        if (child.filename() == "steps") return ZrStringToWString(folder.string());
    for (const fs::path& child : children) {
        std::wstring found = FindStepsFolder(child, depth + 1);
        if (!found.empty()) return found;
    }
    return std::wstring();
}

// The archive formats an input name stands for: ".tgz" a tar file (plain or
// gzip-compressed), ".zip" a zip file, either in any letter case; 0 for a
// folder or any other name.
// A drill layer whose every hole is ".drill" non_plated is a non-plated
// drill layer, as a separate non-plated drill file is.
void MarkNonPlatedDrillLayer(ZrLayerref* ref) {
    ZrLayer* layer = ref->GetLayer();
    if (!layer || layer->GetLayerType() != LAYER_DRILL) return;
    const std::vector<ZrEntity*> holes = ref->GetAllEntity();
    // all_of is true for an empty range, so without this test a drill layer with no holes would be
    // marked non-plated.
    if (holes.empty()) return;
    if (std::all_of(holes.begin(), holes.end(), [](const ZrEntity* e) { return e->GetDrillAttribute() == 1; }))
        SetDrillLayerKind(layer, 1);
}

// The netlist the job carries for the step, given to the step; a file that
// cannot be read or holds no point leaves the step without one.
void ReadStepNetlist(ZrStep* step, const std::wstring& stepFolder, int unitCode) {
    const std::string path = ZrWStringToString(JoinOdbPath(stepFolder, L"netlists/cadnet/netlist"));
    std::vector<IPC_POINT_INFORMATION_EX> records;
    if (!IsFile(path) || !ReadOdbNetlist(path, unitCode, records) || records.empty()) return;
    step->SetJobNetlist(path, std::move(records));
}

// Gives the formats the extractor may accept, chosen by the name alone; 0 makes SetFile treat the
// input as a folder. The tails must be lower case, since only the input's letters are folded.
unsigned ArchiveFormatsOf(const std::wstring& input) {
    auto endsWith = [&input](const wchar_t* tail) {
        const std::size_t n = std::wcslen(tail);
        // Keeps the unsigned subtraction below from wrapping when the name is shorter than the
        // tail.
        if (input.size() < n) return false;
        for (std::size_t i = 0; i < n; ++i) {
            // ASCII folding only: the suffix test must not follow the locale.
            wchar_t c = input[input.size() - n + i];
            if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
            if (c != tail[i]) return false;
        }
        return true;
    };
    if (endsWith(L".tgz")) return platform::kFormatTar;
    if (endsWith(L".zip")) return platform::kFormatZip;
    return 0;
}

}  // namespace

// SetFile runs last because it may unpack at once and needs the work folder and limits. Only the
// last level of the work folder is created; an error here is ignored and shows up when SetFile
// cannot create its target.
JobArchive::JobArchive(std::wstring input, std::wstring workFolder, ExtractLimits limits)
    : Parser(L""), m_workFolder(std::move(workFolder)), m_limits(limits) {
    std::error_code ec;
    if (!m_workFolder.empty()) fs::create_directory(fs::path(ZrWStringToString(m_workFolder)), ec);
    SetFile(std::move(input));
}

// Returns false so that a caller can record the reason and leave in one statement.
bool JobArchive::Fail(std::string reason) {
    m_reason = std::move(reason);
    return false;
}

void JobArchive::SetFile(std::wstring input) {
    m_bUsable = true;
    m_reason.clear();
    m_extracted.clear();
    m_damage.clear();
    m_missing.clear();
    // The path ends at the first line feed; whatever follows it is dropped.
    const std::size_t lf = input.find(L'\n');
    if (lf != std::wstring::npos) input.resize(lf);
    m_path = input;
    const unsigned formats = ArchiveFormatsOf(input);
    // A folder input is taken as it is, without a check; a wrong one shows up later as a missing
    // matrix file.
    if (!formats) return;

    const fs::path archive(ZrWStringToString(input));
    std::string base = archive.filename().string();
    // Both accepted suffixes have four characters, so "board.tgz" gives "board". A new suffix of
    // another length would need this changed.
    base.resize(base.size() - 4);
    // The base name becomes a folder of the work folder.
    if (!IsSafeOdbName(base)) base = "archive";
    const fs::path target = fs::path(ZrWStringToString(m_workFolder)) / base;
    std::error_code ec;
    fs::create_directory(target, ec);
    // The folder itself is tested rather than the call's result, because create_directory also
    // returns false when the folder already exists. A symbolic link of that name is refused.
    if (!fs::is_directory(fs::symlink_status(target, ec))) {
        m_bUsable = false;
        m_reason = "cannot create the extraction folder " + target.string();
        return;
    }
    m_extracted = ZrStringToWString(target.string());
    std::string reason;
    int result = platform::kArchiveOk;
    const bool whole = ExtractJobArchive(archive.string(), target.string(), m_limits, reason, formats, &result);
    // Searched even after a failed extraction, since the decision below depends on whether a job
    // came out.
    const std::wstring job = GetStepDirPath(m_extracted);
    // A damaged or cut archive is read as far as it is sound when what came
    // out of it holds a job; a refused entry or a limit refuses it.
    if (!whole && (result != platform::kArchiveCannotRead || job.empty())) {
        // m_extracted stays set here, so GetExtractFolder still names the folder and the caller
        // can remove it.
        m_bUsable = false;
        m_reason = reason;
        return;
    }
    if (!whole) m_damage = reason;
    // Without a "steps" folder m_path remains the archive's own path, and ReadMatrix then fails
    // for lack of a matrix file.
    if (!job.empty()) m_path = job;
}

std::wstring JobArchive::GetStepDirPath(const std::wstring& folder) {
    return FindStepsFolder(fs::path(ZrWStringToString(folder)), 0);
}

bool JobArchive::DoRemoveDirectory(const std::wstring& folder) {
    std::error_code ec;
    const fs::path p(ZrWStringToString(folder));
    // A symbolic link is refused here, even one that points to a folder. False also covers a
    // folder that does not exist.
    if (!fs::is_directory(fs::symlink_status(p, ec))) return false;
    fs::remove_all(p, ec);
    return !ec;
}

// Needs m_path to be final, so it is called at the start of a read and not in SetFile. Without a
// job it does nothing, which lets ParseStepSize run before SetThisJob.
void JobArchive::SetFontFolder() {
    if (m_pJob) m_pJob->GetFontParse()->SetFontDir(ZrWStringToString(JoinOdbPath(m_path, L"fonts")) + "/");
}

bool JobArchive::ReadMatrix(MatrixLists& lists) {
    const fs::path matrix = fs::path(ZrWStringToString(m_path)) / "matrix" / "matrix";
    if (!IsFile(matrix)) return Fail("no matrix file in " + ZrWStringToString(m_path));
    MatrixParser(m_path).Parse(lists);
    return true;
}

void JobArchive::SetDrillSpans(const MatrixLists& lists, const std::vector<ZrLayer*>& layers) {
    // A drill layer joins the board copper layers from START_NAME to
    // END_NAME; their places count from 1 in matrix order. A span over the
    // whole stack is a through layer, which the model keeps without a span.
    std::map<std::string, int> places;
    for (const OdbKeyMap& block : lists.layers) {
        if (!IsBoardCopperRow(block)) continue;
        const int place = static_cast<int>(places.size()) + 1;
        // The place is one more than the names held so far, and emplace ignores a repeated name,
        // so a duplicate row does not use up a number.
        places.emplace(LowerAscii(Value(block, "NAME")), place);
    }
    const int stack = static_cast<int>(places.size());
    for (std::size_t i = 0; i < lists.layers.size(); ++i) {
        // Layers that were filtered out are skipped here but were still counted above, so a layer
        // filter does not shift the places of the others.
        if (!layers[i]) continue;
        const auto start = places.find(LowerAscii(Value(lists.layers[i], "START_NAME")));
        const auto end = places.find(LowerAscii(Value(lists.layers[i], "END_NAME")));
        // A start or end that is missing or is no board copper layer leaves the drill layer
        // without a span.
        if (start == places.end() || end == places.end()) continue;
        // The two names may come in either order. With copper top, in1, in2, bot at places 1 to 4,
        // a drill from in2 to in1 gets the span 2 to 3, while bot to top gives 1 and 4 and is
        // skipped as a through layer.
        const int first = std::min(start->second, end->second);
        const int last = std::max(start->second, end->second);
        if (first == 1 && last == stack) continue;
        layers[i]->SetStartPos(first);
        layers[i]->SetEndPos(last);
    }
}

int JobArchive::ParseStepSize() {
    if (!m_bUsable) return 0;
    SetFontFolder();
    MatrixLists lists;
    if (!ReadMatrix(lists)) return 0;
    return static_cast<int>(lists.steps.size());
}

bool JobArchive::Parse(std::atomic<int>& done, std::atomic<int>& total) {
    if (!m_bUsable) return false;
    if (!m_pJob) return Fail("no job to read into");
    SetFontFolder();
    MatrixLists lists;
    // The result is held back so that the job name and the progress total are set even when the
    // matrix is missing.
    const bool matrixRead = ReadMatrix(lists);
    m_drops.clear();
    m_matrixLayers.clear();

    OdbKeyMap info;
    MiscInfoParser(m_path).Parse(info);
    m_missing.clear();
    // What a damaged archive lacks is listed as the job is read.
    const bool damaged = !m_damage.empty();
    if (damaged && !IsFile(fs::path(ZrWStringToString(m_path)) / "misc" / "info")) m_missing.push_back("misc/info");
    // Without the key the job keeps the name it has.
    if (info.count("JOB_NAME")) m_pJob->SetJobName(ZrStringToWString(info["JOB_NAME"]).c_str());
    const int unitCode = JobUnitCode(info);

    // Set before the loops so that a watcher of the counters has the total first: 12 layers and 2
    // steps give 14. The done counter is not reset here, so the caller must start it at zero.
    total.exchange(static_cast<int>(lists.layers.size() + lists.steps.size()));
    if (!matrixRead) return false;

    // Matrix names become folder names below the job.
    for (const OdbKeyMap& block : lists.layers)
        if (!IsSafeOdbName(Value(block, "NAME"))) return Fail("unsafe layer name: " + Value(block, "NAME"));
    for (const OdbKeyMap& block : lists.steps)
        if (!IsSafeOdbName(Value(block, "NAME"))) return Fail("unsafe step name: " + Value(block, "NAME"));

    // The filter sees the lower-cased name, so a case-sensitive pattern with capitals matches
    // nothing.
    auto accepted = [&](const std::string& lowered) {
        return !m_pLayerFilter || std::regex_match(lowered, *m_pLayerFilter);
    };
    // Runs parallel to lists.layers; a null entry marks a layer the filter rejected. SetDrillSpans
    // and the step loop rely on equal indexes.
    std::vector<ZrLayer*> layers(lists.layers.size(), nullptr);
    for (std::size_t i = 0; i < lists.layers.size(); ++i) {
        // Counted before the filter, so skipped layers advance the progress too and the counter
        // can reach the total.
        done.fetch_add(1);
        const OdbKeyMap& block = lists.layers[i];
        const std::string name = LowerAscii(Value(block, "NAME"));
        if (!accepted(name)) continue;
        ZrLayer* layer = ZrLayer::Create();
        layer->SetColor(ZrColor::GetFreeColor());
        // Any value other than exactly POSITIVE, a missing one included, makes the layer negative.
        layer->SetNegtive(Value(block, "POLARITY") != "POSITIVE");
        layer->SetName(ZrStringToWString(name).c_str());
        layer->SetOldName(ZrStringToWString(Value(block, "OLD_NAME")).c_str());
        layer->SetLayerType(MatrixLayerType(block));
        m_pJob->AppendLayer(layer);
        layers[i] = layer;
        m_matrixLayers.push_back({layer, block});
    }
    SetDrillSpans(lists, layers);
    if (lists.steps.empty()) return Fail("the matrix has no step");

    const std::wstring stepsFolder = JoinOdbPath(m_path, L"steps");
    for (const OdbKeyMap& block : lists.steps) {
        done.fetch_add(1);
        const std::wstring name = ZrStringToWString(Value(block, "NAME"));
        const std::wstring key = ZrStringToWString(LowerAscii(Value(block, "NAME")));
        // The skip list wins over the only list: with "panel" in both and "pcb" only in the
        // second, just "pcb" is read.
        if (Contains(m_skipSteps, key) || (!m_onlySteps.empty() && !Contains(m_onlySteps, key))) continue;
        ZrStep* step = ZrStep::Create();
        m_pJob->AppendStep(step);
        step->SetStepName(name.c_str());

        // Takes the matrix spelling of the name and looks for the folder really on disk, which may
        // differ in case.
        const std::wstring stepFolder = JoinOdbPath(stepsFolder, ResolveOdbFolderName(stepsFolder, name));
        const std::wstring profile = JoinOdbPath(stepFolder, L"profile");
        ProfileParser profileParser(profile);
        profileParser.m_nUnits = unitCode;
        // A failed read ends the job only when the profile exists; a step without one is accepted.
        // The step header below is treated the same way.
        if (!profileParser.Parse(step) && fs::exists(ZrWStringToString(profile)))
            return Fail("cannot read " + ZrWStringToString(profile));
        if (damaged && !IsFile(ZrWStringToString(profile))) m_missing.push_back(ZrWStringToString(name) + "/profile");
        const std::wstring header = JoinOdbPath(stepFolder, L"stephdr");
        StephdrParser headerParser(header);
        headerParser.m_nUnits = unitCode;
        StephdrData data;
        data.step = step;
        if (!headerParser.Parse(data) && fs::exists(ZrWStringToString(header)))
            return Fail("cannot read " + ZrWStringToString(header));

        const std::wstring layersFolder = JoinOdbPath(stepFolder, L"layers");
        for (std::size_t i = 0; i < lists.layers.size(); ++i) {
            if (!layers[i]) continue;
            // Made and appended before looking for a features file, so each step has an entry for
            // every layer that was read, if only an empty one.
            ZrLayerref* ref = ZrLayerref::Create();
            ref->SetLayer(layers[i]);
            step->AppendLayerref(ref);
            const std::wstring layerName = ZrStringToWString(Value(lists.layers[i], "NAME"));
            const std::wstring features =
                JoinOdbPath(JoinOdbPath(layersFolder, ResolveOdbFolderName(layersFolder, layerName)), L"features");
            const std::string narrow = ZrWStringToString(features);
            if (damaged && !IsFile(narrow) && !IsFile(narrow + ".Z"))
                m_missing.push_back(ZrWStringToString(name) + "/" + LowerAscii(Value(lists.layers[i], "NAME")));
            if (IsFile(narrow) || IsFile(narrow + ".Z")) {
                // A new context for each file, because symbol and attribute numbers are defined by
                // the file that uses them.
                FeatureContext context;
                context.layerref = ref;
                context.job = m_pJob;
                context.unitCode = unitCode;
                context.jobFolder = m_path;
                FeatrueParser parser(features);
                parser.SetJob(m_pJob);
                parser.SetUnits(unitCode);
                parser.SetCompressedFirst(true);
                if (!parser.Parse(context)) {
                    // The layer in step already belongs to the step and holds the entities read so
                    // far, so its index is rebuilt before leaving.
                    ref->Update();
                    return Fail("cannot read " + narrow);
                }
                // Layers with nothing left out get no entry, so an empty map means that no record
                // was dropped.
                if (!parser.GetDropCounts().empty())
                    m_drops[ZrWStringToString(name) + "/" + LowerAscii(Value(lists.layers[i], "NAME"))] =
                        parser.GetDropCounts();
                // Must follow the parse, since it judges by all the holes of the layer.
                MarkNonPlatedDrillLayer(ref);
            }
            ref->Update();
        }
        ReadStepNetlist(step, stepFolder, unitCode);
    }
    // Reached after every step succeeded; a failed read keeps the unpacked files. m_extracted is
    // empty for a folder input, so that is not removed. With its files gone the reader becomes
    // unusable, and another Parse needs SetFile first.
    if (m_bDeleteFile && !m_extracted.empty()) {
        DoRemoveDirectory(m_extracted);
        m_extracted.clear();
        m_bUsable = false;
    }
    return true;
}

// Works on its own, without a job or SetFile. True means the file could be opened, even if it held
// no PKG record.
bool JobArchive::ParseEdaData(const std::wstring& path, ZrLayerref* layerref) {
    if (!layerref) return false;
    ZrLineReader reader;
    if (!reader.OpenFile(ZrWStringToString(path))) return false;
    ZrSymbolCircle* pen = ZrSymbolCircle::Create();
    // A fixed pen that does not scale with the file's units.
    pen->SetRadius(0.1);
    layerref->AppendSymbol(pen);
    double factor = UnitFactor(ODB_UNIT_INCH);
    std::string line;
    while (reader.NextLine(line)) {
        if (line.empty() || line[0] == '#') continue;
        if (StartsWith(line, "UNITS=") || StartsWith(line, "U ")) {
            // Cuts the prefix, 6 characters for "UNITS=MM" and 2 for "U MM", leaving "MM". The new
            // factor applies to the records after this line, and any other unit is taken as
            // inches.
            std::string unit = line.substr(line[0] == 'U' && line[1] == ' ' ? 2 : 6);
            TrimSpaces(unit);
            factor = UnitFactor(unit == "MM" ? ODB_UNIT_MM : ODB_UNIT_INCH);
            continue;
        }
        const std::vector<std::string> f = SplitString(line, " ");
        // Fields 3 to 6 are two opposite corners. "PKG name 50 -100 -50 100 50" gives (-100,-50),
        // (100,-50), (100,50) and (-100,50) before scaling. Shorter records are skipped.
        if (f.size() < 7 || f[0] != "PKG") continue;
        const double x1 = ReadOdbNumber(f[3]) * factor, y1 = ReadOdbNumber(f[4]) * factor;
        const double x2 = ReadOdbNumber(f[5]) * factor, y2 = ReadOdbNumber(f[6]) * factor;
        const AcGePoint2d corners[4] = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}};
        for (int k = 0; k < 4; ++k) {
            ZrSeg* seg = ZrSeg::Create();
            seg->SetStartPoint(corners[k]);
            // The remainder closes the outline: the fourth side runs from corner 3 back to corner
            // 0.
            seg->SetEndPoint(corners[(k + 1) % 4]);
            seg->SetSymbol(pen);
            seg->SetPositive(true);
            layerref->AppendEntity(seg);
        }
    }
    // One rebuild after the last segment instead of one for each entity.
    layerref->Update();
    return true;
}
