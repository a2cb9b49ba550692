/*
 * Names the layers of an imported board set by running one pass over the job after another, each
 * building on the layer types and names left by the one before. StartRename counts distinct base
 * names and extensions, picks name or extension recognition from those counts, lets declared file
 * functions override the result, then names the drill and routing layers and numbers repeated
 * names. Blind drill detection checks layer spans against the number of signal layers, so it needs
 * the copper layers typed first. The passes share the job, the message and the drill log. The free
 * functions below are text, path and log helpers.
 */
#include "auditcore/intake/LayerAutoRename.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <regex>

#include "auditcore/intake/LayerFileFunction.h"
#include "auditcore/intake/LayerNameRecognizer.h"
#include "auditcore/intake/LayerSuffixRecognizer.h"
#include "auditcore/intake/RenameText.h"
#include "boardkit/camio/DrrFileParse.h"
#include "boardkit/camio/ExtrepParse.h"
#include "boardkit/camio/FileFormat.h"
#include "boardkit/model/Attribute.h"
#include "boardkit/model/BoardNet.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/model/ZrStringUtil.h"
#include "platform/CodePage936.h"

namespace {

// The values index the vector returned by DrillPatterns, so the order here and the order of the
// expressions there must change together.
enum DrillPattern {
    kDrillExtension,
    kThroughHole,
    kBlindSpan,
    kSlot,
    kSquareHole,
    kMill,
    kPlated,
    kNonPlated,
    kVersionMark,
    kExtrepSignal,
};

// Compiled once per process; the initialisation of a function-local static
// is thread-safe, and afterwards the patterns are only read.
const std::vector<std::wregex>& DrillPatterns() {
    // The entries are matched as substrings unless anchored. Those used through Searched must be
    // lower case, because Searched lowers the text first; the last one is upper case and is
    // applied to unlowered text.
    static const std::vector<std::wregex> patterns = rename_text::Compile({
        L"txt|drl|drill|rou|ncd|2nd|spl|tx[0-9]|sk|exc|drp|dru|ncd|npt|tap|drm|drn|via",
        L"thru|through|round|(\\.)2nd",
        L"blind|((drl|(nc_?)?drills?|nc|via|pcb)[-_]?l?[0-9][0-9]?-l?[0-9][0-9]?)|l[0-9][-&]l?[0-9]|l[0-9]_?to_?l[0-9]",
        L"slot|contour",
        L"recthole|square",
        L"boardedgerout|mill|(\\.)rou",
        L"pth|plated",
        L"npth|(non|un|no)_?plated",
        L"v$|ver$",
        L"^.G(TL|P?\\d+|BL)",
    });
    return patterns;
}

bool Searched(const std::wstring& text, DrillPattern pattern) {
    return rename_text::Found(rename_text::Lower(text), DrillPatterns()[pattern]);
}

// The leading decimal number of the text; 0 when it starts with anything else.
int LeadingNumber(const std::wstring& text) {
    // The value is held at 1000000000 after every digit, so a long run of digits can overflow
    // neither n nor the int returned. "12-5" gives 12.
    long long n = 0;
    for (std::size_t i = 0; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
        n = std::min<long long>(n * 10 + (text[i] - L'0'), 1000000000LL);
    }
    return static_cast<int>(n);
}

// Parses a span such as "l2-l5" or "2-5" and accepts it when it lies inside
// the stack without covering all of it.
bool CheckBlindDrill(std::wstring text, int signalCount, int& first, int& last) {
    // Dropping every "l" turns "l2-l5" into "2-5". With six signal layers that gives 2 and 5 and
    // is accepted, while 1-6 is a through hole and 5-2 runs backwards, so both are refused. first
    // and last are written even when the span is refused, so they count only after true.
    ReplaceText(text, L"l", L"");
    const std::size_t dash = text.find(L'-');
    if (dash == std::wstring::npos || dash == 0) return false;
    first = LeadingNumber(text);
    last = LeadingNumber(text.substr(dash + 1));
    if (!(first > 0 && first < last && last <= signalCount)) return false;
    return !(first == 1 && last == signalCount);
}

// The signal layer names of the layer-extension report in stack order: the
// names of the entries with a top, inner or bottom copper extension.
std::vector<std::string> ExtrepSignalLayers(const ExtrepParse* extrep) {
    std::vector<std::string> names;
    const auto& ext = extrep->GetExtensions();
    const auto& layer = extrep->GetLayerNames();
    // The two lists are read in parallel by index. When their lengths differ no pairing can be
    // trusted, and the empty result makes ADBlindDrillCheck give up.
    if (ext.size() != layer.size()) return names;
    for (std::size_t i = 0; i < ext.size(); ++i) {
        if (rename_text::Found(ZrStringToWString(ext[i]), DrillPatterns()[kExtrepSignal])) names.push_back(layer[i]);
    }
    return names;
}

// The first layer of a kind keeps the bare standard name; the following ones get 1, 2 and so on
// appended.
std::wstring Numbered(EnumStandardLayer entry, int counter) {
    const std::wstring name = ZrLayer::GetLayerStandard(entry);
    return counter == 0 ? name : name + std::to_wstring(counter);
}

std::string ProgramFolder() {
    char buffer[4096];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    // readlink does not terminate the buffer, so the string is built from the returned length. On
    // failure the current folder stands in.
    if (n <= 0) return ".";
    std::string path(buffer, static_cast<std::size_t>(n));
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

}  // namespace

void ResetLayerNames(ZrJob* job) {
    if (!job) return;
    for (ZrLayer* layer : job->GetLayers()) {
        layer->SetLayerType(LAYER_OTHER2);
        layer->SetLayerAttr(LAYER_ATTR_MISC);
        layer->SetName(layer->GetOldName());
    }
}

int ReplaceText(std::wstring& text, const std::wstring& oldText, const std::wstring& newText) {
    // An empty search text is found at every position, so the loop below would never end.
    if (oldText.empty()) return 0;
    int count = 0;
    std::size_t pos = 0;
    while ((pos = text.find(oldText, pos)) != std::wstring::npos) {
        text.replace(pos, oldText.size(), newText);
        // Continuing behind the inserted text keeps a replacement that contains oldText from being
        // replaced again.
        pos += newText.size();
        ++count;
    }
    return count;
}

std::wstring FindCommonString(const std::vector<std::wstring>& names, bool leading) {
    if (names.size() < 2) return L"";
    // The limit is the shortest name, so the substring positions below cannot run past the start
    // of a name.
    std::size_t m = 1000;
    for (const auto& n : names) m = std::min(m, n.size());
    std::wstring found;
    const std::wstring& firstName = names.front();
    for (std::size_t g = 1; g <= m; ++g) {
        const std::wstring part = leading ? firstName.substr(0, g) : firstName.substr(firstName.size() - g);
        bool all = true;
        for (const auto& n : names) {
            if ((leading ? n.compare(0, g, part) : n.compare(n.size() - g, g, part)) != 0) {
                all = false;
                break;
            }
        }
        // A longer part cannot be common once a shorter one is not, so the first mismatch ends the
        // search. "board-top" and "board-bot" share the leading "board-".
        if (!all) break;
        found = part;
    }
    return found;
}

std::wstring TrimCommonString(std::vector<std::wstring>& names) {
    std::wstring result;
    const std::wstring lead = FindCommonString(names, true);
    if (!lead.empty()) {
        for (auto& n : names) n.erase(0, lead.size());
        result = lead;
    }
    // The common end is looked for in the names already shortened, so no character is removed
    // twice. "pcb-top-v1" and "pcb-bot-v1" become "top" and "bot", and "pcb-_-v1" is returned.
    // Identical names are emptied by the first step and leave no common end.
    const std::wstring trail = FindCommonString(names, false);
    if (!trail.empty()) {
        for (auto& n : names) n.erase(n.size() - trail.size());
        if (!result.empty()) result += L"_";
        result += trail;
    }
    return result;
}

std::wstring PathFolder(const std::wstring& path) {
    const std::size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? L"" : path.substr(0, slash);
}

void AppendRenameTestLog(const char* fileName, const std::wstring& text, bool binary) {
    std::string folder = ProgramFolder() + "/TestLog";
    // The result is ignored because the folder usually exists already; if it really cannot be
    // made, opening the file fails and the text is dropped.
    mkdir(folder.c_str(), 0755);
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char date[32];
    std::snprintf(date, sizeof(date), "%04d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    folder += "/";
    folder += date;
    mkdir(folder.c_str(), 0755);
    std::FILE* file = std::fopen((folder + "/" + fileName).c_str(), binary ? "ab+" : "a+");
    if (!file) return;
    const std::string bytes = platform::Utf8ToCp936(ZrWStringToUTF8(text.c_str()));
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

void LayerAutoRename::Init() {
    suffixSet.clear();
    baseNameSet.clear();
}

// Fills the two sets whose sizes RecognizeByNames compares with the number of Gerber files. A null
// entry adds nothing here but still counts as a file there, so the base names then no longer count
// as all distinct.
void LayerAutoRename::AnalyzeSuffix() {
    auto addUnique = [](std::vector<std::wstring>& set, const std::wstring& text) {
        if (std::find(set.begin(), set.end(), text) == set.end()) set.push_back(text);
    };
    for (FileFormat* format : vecGerber) {
        if (!format) continue;
        const std::wstring name = rename_text::Lower(format->GetFileName());
        const std::size_t dot = name.rfind(L'.');
        if (dot == std::wstring::npos) {
            // A name without a dot enters both sets whole, so the file is counted on either side
            // of the comparison.
            addUnique(suffixSet, name);
            addUnique(baseNameSet, name);
        } else {
            addUnique(suffixSet, name.substr(dot + 1));
            addUnique(baseNameSet, name.substr(0, dot));
        }
    }
}

// The order matters: recognition sets the types, declarations then overwrite them, and drill
// naming relies on both. Repeated names are numbered last because each earlier pass may still
// change a name. When neither the rules nor a declaration applied, the drill layers are left alone
// too.
void LayerAutoRename::StartRename() {
    Init();
    drillLog.clear();
    if (!pJob) return;
    AnalyzeSuffix();
    const bool nameRules = RecognizeByNames();
    // A file's own declaration of its function outranks the name rules.
    const bool declared = ApplyFileFunctions(pJob);
    if (!nameRules && !declared) return;
    DrillLayerRename();
    // Runs after DrillLayerRename, so that a declared drill function has the last word over what
    // the file name suggested.
    ApplyDrillFunctions(pJob);
    // Once a declaration has changed layers, the message of the name rules may describe problems
    // already settled, so it is replaced by a check of the final layers.
    if (declared) message = ValidateJobLayers(pJob);
    if (m_testLog) writeTestLogDrl();
    TreatRepeatName();
}

// Whichever part of the file names tells the files apart is taken to carry the layer's role.
// top.gbr, bot.gbr and two more such files give four base names and one extension, so the base
// names are read; board.gtl, board.gbl, board.gts and board.gbs give one base name and four
// extensions, so the extensions are read.
bool LayerAutoRename::RecognizeByNames() {
    const std::size_t g = vecGerber.size(), b = baseNameSet.size(), s = suffixSet.size();
    // A set of three files with distinct base names (such as copper, outline
    // and legend of a simple board) is read by the name rules like a full set.
    if (g == 3 && b == g) {
        DoPrefixRename();
        return true;
    }
    if (g < 4) return false;
    if (b == g) {
        // When base names and extensions are both distinct, either could hold the role. The base
        // names are tried first, and the extensions only if a problem was reported.
        if (!DoPrefixRename() && s == g) {
            if (m_testLog) writeTestLog();
            // The failed attempt has already changed types and names, so each new attempt starts
            // again from the old names.
            ResetLayerNames(pJob);
            const std::wstring kept = message;
            message.clear();
            // Lengths are compared in characters of the wide text.
            if (!DoSuffixRename() && message.size() > kept.size()) {
                // The length of the message measures how badly an attempt went. With 12 characters
                // from the base names and 20 from the extensions, the base names are run again;
                // with equal or shorter text the extension result stays.
                ResetLayerNames(pJob);
                DoPrefixRename();
            }
        }
    } else if (s == g || s > b) {
        DoSuffixRename();
    } else {
        DoPrefixRename();
    }
    return true;
}

// Each run uses a new recognizer and overwrites the message, so nothing carries over from an
// earlier attempt. True means that no problem was reported.
bool LayerAutoRename::DoPrefixRename() {
    LayerNameRecognizer recognizer;
    recognizer.pJob = pJob;
    recognizer.pOwner = this;
    recognizer.Recognize();
    message = recognizer.message;
    return message.empty();
}

bool LayerAutoRename::DoSuffixRename() {
    LayerSuffixRecognizer recognizer;
    recognizer.vecGerber = vecGerber;
    recognizer.pJob = pJob;
    recognizer.Recognize();
    message = recognizer.message;
    return message.empty();
}

void LayerAutoRename::TreatRepeatName() {
    if (!pJob) return;
    std::map<std::wstring, int> seen;
    // The new names are collected first and set after the loop, so counting sees the names as they
    // were. Three layers named "drl" become "drl", "drl-1" and "drl-2".
    std::vector<std::pair<ZrLayer*, std::wstring>> renames;
    for (ZrLayer* layer : pJob->GetLayers()) {
        const std::wstring name = layer->GetName();
        const int later = seen[name]++;
        if (later > 0) renames.emplace_back(layer, name + L"-" + std::to_wstring(later));
    }
    for (auto& r : renames) r.first->SetName(r.second.c_str());
}

int LayerAutoRename::GetSignalLayerCount() const {
    if (!pJob) return 0;
    int count = 0;
    for (ZrLayer* layer : pJob->GetLayers()) count += layer->GetLayerType() == LAYER_SIGNAL ? 1 : 0;
    return count;
}

std::wstring LayerAutoRename::FirstGerberFolder() const {
    if (vecGerber.empty() || !vecGerber.front()) return L"";
    return PathFolder(vecGerber.front()->GetFilePath());
}

// Sorts each drill or routing layer by words in its old name; the first matching branch wins, so a
// name with both "mill" and "slot" is a mill layer. Mill, slot and square layers each have their
// own counter.
void LayerAutoRename::DrillLayerRename() {
    if (!pJob) return;
    int mill = 0, slot = 0, square = 0;
    // The through drills are named after the loop: plated ones first, so the
    // plated through-hole layer is the main drill whatever the file order.
    std::vector<ZrLayer*> plated, nonPlated;
    for (ZrLayer* layer : pJob->GetLayers()) {
        if (layer->GetLayerType() != LAYER_DRILL && layer->GetLayerType() != LAYER_ROUTING) continue;
        DrillLogRecord record;
        record.oldName = layer->GetOldName();
        // A dot at the very start does not begin an extension, so such a name has none.
        const std::size_t dot = record.oldName.rfind(L'.');
        const std::wstring suffix =
            (dot == std::wstring::npos || dot == 0) ? std::wstring() : record.oldName.substr(dot + 1);
        if (!Searched(suffix, kDrillExtension)) record.otherSuffix = suffix;

        const std::wstring& old = record.oldName;
        if (Searched(old, kMill)) {
            layer->SetLayerType(LAYER_ROUTING);
            layer->SetLayerAttr(LAYER_ATTR_BOARD);
            record.category = L"外形";
            layer->SetName(Numbered(STD_MILL, mill++).c_str());
        } else if (Searched(old, kSlot)) {
            record.category = L"钻槽";
            layer->SetName(Numbered(STD_SLOT, slot++).c_str());
        } else if (Searched(old, kSquareHole)) {
            record.category = L"方孔";
            layer->SetName(Numbered(STD_SQDRL, square++).c_str());
            SetDrillLayerKind(layer, 2);
        } else if (IsBlindDrill(layer)) {
            record.category = L"盲埋";
            // A blind layer already has its span as name from IsBlindDrill. It skips the plating
            // test below, which would otherwise set its kind again.
            SetDrillLayerKind(layer, 3);
            drillLog.push_back(record);
            continue;
        } else {
            record.category = Searched(old, kThroughHole) ? L"通孔" : L"其他";
            (Searched(old, kNonPlated) ? nonPlated : plated).push_back(layer);
        }
        // Non-plated is tested first because "npth" contains "pth" and "nonplated" contains
        // "plated"; the other way round such layers would be taken as plated.
        if (Searched(old, kNonPlated)) {
            SetDrillLayerKind(layer, 1);
            record.plating = L"非金属";
        } else if (Searched(old, kPlated)) {
            SetDrillLayerKind(layer, 0);
            record.plating = L"金属";
        }
        drillLog.push_back(record);
    }
    // One counter runs through both groups: with two plated layers and one non-plated layer, the
    // non-plated one gets the number 2.
    int drill = 0;
    for (const auto* group : {&plated, &nonPlated})
        for (ZrLayer* layer : *group) layer->SetName(Numbered(STD_DRL, drill++).c_str());
}

// The drill report is asked first; the file name is searched only when the report gives no blind
// span. On success the layer is renamed and its start and end positions are set, otherwise it is
// left as it was.
bool LayerAutoRename::IsBlindDrill(ZrLayer* layer) {
    if (ADBlindDrillCheck(layer)) return true;
    const std::wstring old = layer->GetOldName();
    const std::size_t dot = old.rfind(L'.');
    if (dot == std::wstring::npos) return false;
    std::wstring text = rename_text::Lower(old.substr(0, dot));
    // Separators are brought to "-" and laser marks and brackets removed, so that "L2_L5(laser)"
    // reads "l2-l5" when it reaches the span pattern.
    ReplaceText(text, L"_", L"-");
    ReplaceText(text, L"&", L"-");
    ReplaceText(text, L"-laser", L"");
    ReplaceText(text, L"laser", L"");
    ReplaceText(text, L"(", L"");
    ReplaceText(text, L")", L"");

    const std::wregex& span = DrillPatterns()[kBlindSpan];
    const std::wregex& version = DrillPatterns()[kVersionMark];
    // Every round continues on a strictly shorter tail of the text, so the
    // search ends.
    while (!text.empty()) {
        std::wsmatch m;
        if (!std::regex_search(text, m, span)) return false;
        const std::wstring found = m.str(0);
        const std::size_t before = static_cast<std::size_t>(m.position(0));
        // Digits directly after "v" or "ver" are more likely a version than a layer span, so such
        // a match is passed over.
        const bool versioned = before > 0 && std::regex_search(text.substr(0, before), version);
        int first = 0, last = 0;
        if (!versioned && CheckBlindDrill(found, GetSignalLayerCount(), first, last)) {
            wchar_t name[64];
            std::swprintf(name, 64, L"drl%d-%d", first, last);
            layer->SetName(name);
            layer->SetStartPos(first);
            layer->SetEndPos(last);
            return true;
        }
        // Continuing after the first "-" gives a span inside the match a second chance.
        // "drill-l2-l5" is refused whole because it does not begin with a number, but the tail
        // "l2-l5" then passes with six signal layers and names the layer "drl2-5".
        const std::size_t dash = found.find(L'-');
        // A match without "-" (such as "blind") continues after its end.
        const std::size_t next =
            before + (dash == std::wstring::npos ? std::max<std::size_t>(found.size(), 1) : dash + 1);
        if (next >= text.size()) return false;
        text = text.substr(next);
    }
    return false;
}

// Takes the span from the drill report, with the layer extension report supplying the stack order.
// It needs at least two hole layer pairs and three signal layers, since a smaller stack has no
// partial span to tell from a through hole.
bool LayerAutoRename::ADBlindDrillCheck(ZrLayer* layer) {
    if (!pJob) return false;
    ZrStep* step = pJob->GetWorkStep();
    if (!step || !step->GetDrrParse() || !step->GetExtrepParse()) return false;
    const std::vector<HoleLayerInfo>& pairs = step->GetDrrParse()->GetHoleLayers();
    if (pairs.size() < 2) return false;
    const std::vector<std::string> signals = ExtrepSignalLayers(step->GetExtrepParse());
    if (signals.size() < 3) return false;
    const std::string name = ZrWStringToString(layer->GetName());
    // Positions count from 1, which leaves 0 to mean that the name is not a signal layer.
    auto position = [&signals](const std::string& n) {
        const auto it = std::find(signals.begin(), signals.end(), n);
        return it == signals.end() ? 0 : static_cast<int>(it - signals.begin()) + 1;
    };
    for (const HoleLayerInfo& pair : pairs) {
        if (std::find(pair.files.begin(), pair.files.end(), name) == pair.files.end()) continue;
        const int first = position(pair.startLayer), last = position(pair.endLayer);
        if (first == 0 || last == 0) continue;
        // A pair from the first to the last signal layer is a through hole. With six signal
        // layers, 3 and 6 give "drl3-6", while 1 and 6 end the search with false.
        if (!(first > 1 || last < static_cast<int>(signals.size()))) return false;
        ZrLayer* target = pJob->GetLayer(layer->GetName());
        if (!target) return false;
        wchar_t text[64];
        std::swprintf(text, 64, L"drl%d-%d", first, last);
        target->SetName(text);
        target->SetStartPos(first);
        target->SetEndPos(last);
        return true;
    }
    return false;
}

void LayerAutoRename::writeTestLog() {
    AppendRenameTestLog("mixNameLog.csv", FirstGerberFolder() + L"\n", false);
}

void LayerAutoRename::writeTestLogDrl() {
    std::wstring text;
    // A set with fewer than two drill records adds no text, though the log file is still opened
    // and so created. The empty line after the records separates one set from the next.
    if (drillLog.size() >= 2) {
        const std::wstring folder = FirstGerberFolder();
        for (const DrillLogRecord& r : drillLog) {
            text += folder + L"," + r.oldName + L"," + r.otherSuffix + L"," + r.category + L"," + r.plating + L"\n";
        }
        text += L"\n";
    }
    AppendRenameTestLog("drlNameLog.csv", text, false);
}
