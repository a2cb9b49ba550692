// Opening designs: Gerber/Excellon sets, appended files, ODB++ archives and
// rout files, and dropping the open job.
#include <cwctype>
#include <filesystem>
#include <string>
#include <vector>

#include "auditcore/intake/LayerAnalyze.h"
#include "auditcore/intake/LayerAutoRename.h"
#include "auditcore/intake/LayerAutoSort.h"
#include "auditcore/intake/LayerLine2Pad.h"
#include "auditcore/intake/OdbMatrixFunction.h"
#include "auditcore/workspace/ZrDrillRepair.h"
#include "auditcore/workspace/ZrMessages.h"
#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/camio/GerberImport.h"
#include "boardkit/model/ZrColor.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrSpirit.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/model/ZrStringUtil.h"
#include "boardkit/model/ZrSymbol.h"
#include "boardkit/model/ZrText.h"
#include "jobarchive/JobArchive.h"
#include "platform/FilePicker.h"
#include "platform/MessageTarget.h"

namespace {

// Turns picked design files into layers of the open job, or puts a new job in its place. A path
// list travels as one string with a line feed after each path; SplitPaths cuts it and a
// GerberImport driver reads the files into a new step. Gerber sets then go through renaming,
// sorting and analysis in that order, before the optional pad conversion and drill repair.
// Appended files and archives are first read into a job of their own: the layers of the first are
// moved over, the second replaces the open job. The entries that change the job hold an
// ImportGuard, clear the undo stack and notify at the end.
platform::FilePicker* g_picker = nullptr;

// The paths of a list, in order: each one ends at a line feed (an empty one
// is kept); text after the last line feed is not a path.
std::vector<std::wstring> SplitPaths(const std::wstring& list) {
    std::vector<std::wstring> paths;
    std::size_t from = 0;
    for (std::size_t at = list.find(L'\n'); at != std::wstring::npos; at = list.find(L'\n', from)) {
        // For "a\n\nb" this stores "a" and an empty path; "b" has no line feed after it and is
        // dropped.
        paths.push_back(list.substr(from, at - from));
        from = at + 1;
    }
    return paths;
}

// Returns npos when the text holds neither separator; callers test for that before cutting.
std::size_t LastSeparator(const std::wstring& text) {
    return text.find_last_of(L"\\/");
}

// Only the text is folded, so the word must be given in lower case: "YG" equals "yg". A shorter
// text fails inside the loop, a longer one at the final length test.
bool EqualsFolded(const std::wstring& text, const wchar_t* word) {
    std::size_t i = 0;
    for (; word[i]; ++i)
        if (i >= text.size() || static_cast<wchar_t>(std::towlower(text[i])) != word[i]) return false;
    return i == text.size();
}

// Names the job after the folder of the first path. A last folder named yg,
// ok or nc (in any letter case), or a folder name ending in "_yg", "_ok" or
// "_nc", only sorts the files of one board: the board's name is the folder
// above it, or the name before the ending. Both separators are accepted.
void NameJobFromPaths(ZrJob* job, const std::vector<std::wstring>& paths, bool withNc) {
    // The job keeps its name when there is no path, or when the first path has no folder part.
    if (!job || paths.empty()) return;
    const std::wstring& first = paths.front();
    const std::size_t sep = LastSeparator(first);
    if (sep == std::wstring::npos) return;
    std::wstring folder = first.substr(0, sep);
    const std::size_t last = LastSeparator(folder);
    const std::wstring tail = last == std::wstring::npos ? folder : folder.substr(last + 1);
    std::vector<const wchar_t*> words = {L"yg", L"ok"};
    if (withNc) words.push_back(L"nc");
    for (const wchar_t* w : words) {
        // "C:\jobs\b12\yg\top.gbr" has the tail "yg", so the folder shrinks to "C:\jobs\b12" and
        // the job becomes "b12".
        if (EqualsFolded(tail, w)) {
            folder = last == std::wstring::npos ? std::wstring() : folder.substr(0, last);
            break;
        }
        // "C:\jobs\b12_ok\top.gbr" loses its last three characters and also gives "b12". The size
        // test comes first: it keeps the index in range and leaves a folder called just "_ok" as
        // it is.
        if (tail.size() > 3 && tail[tail.size() - 3] == L'_' && EqualsFolded(tail.substr(tail.size() - 2), w)) {
            folder.resize(folder.size() - 3);
            // One match ends the search, so at most one marker is taken off: "C:\b12_ok\yg" gives
            // "b12_ok".
            break;
        }
    }
    const std::size_t at = LastSeparator(folder);
    // A relative folder such as "b12" has no separator left, and the job is then not renamed.
    if (at == std::wstring::npos) return;
    job->SetJobName(folder.substr(at + 1).c_str());
}

void ColourLayers(ZrJob* job) {
    // The reset makes the free colours start over, so layers already in the job are recoloured
    // together with the new ones.
    ZrColor::Reset();
    for (ZrLayer* l : job->GetLayers()) l->SetColor(ZrColor::GetFreeColor());
}

// A null step or one without layers is accepted and left alone. Flags of the other layers are not
// cleared here.
void GiveFirstLayerTheFlags(ZrStep* step) {
    const std::vector<ZrLayerref*> refs = step ? step->GetAllLayerref() : std::vector<ZrLayerref*>();
    if (refs.empty()) return;
    refs.front()->SetWork(true);
    refs.front()->SetSnap(true);
}

// Inner planes drawn with thermal macro apertures are negative layers.
void MarkNegativeInnerLayers(const LayerAnalyze& analyze) {
    for (ZrLayerref* ref : analyze.vecInnerSignal) {
        ZrLayer* layer = ref->GetLayer();
        // A layer already marked negative needs no scan of its entities.
        if (!layer || layer->IsNegtive()) continue;
        for (ZrEntity* e : ref->GetAllEntity()) {
            ZrSymbol* s = e->GetSymbol();
            // The text may stand anywhere in the symbol name, and entities without a symbol are
            // passed over.
            if (!s || !std::wcsstr(s->GetName(), L"rs274x.diy.THD")) continue;
            // The flag is kept twice, on the layerref and on its layer, and both are set together.
            ref->SetNegtiveLayer(true);
            layer->SetNegtive(true);
            break;
        }
    }
}

void ConvertMaskPads(ZrJob* job, ZrLayerref* mask) {
    // The analysis may have found no such mask, so callers pass its pointer on unchecked.
    if (!mask) return;
    MaskLayerLine2Pad convert(mask);
    convert.job = job;
    convert.StartLine2Pad();
}

void ConvertSignalPads(ZrJob* job, ZrLayerref* signal, ZrLayerref* mask) {
    // Needs both layers of one side; if either is absent the signal layer stays unconverted.
    if (!signal || !mask) return;
    SignalLayerLine2Pad convert(signal, mask);
    convert.job = job;
    convert.StartLine2Pad();
}

// Must follow StartImport, which is what fills the driver's format lists. The caller owns the
// rename object, so its message can still be read afterwards.
void Rename(GerberImport* driver, ZrJob* job, LayerAutoRename& rename) {
    rename.vecGerber = driver->gerberFormats;
    rename.vecDrill = driver->drillFormats;
    rename.pJob = job;
    rename.StartRename();
}

void Sort(ZrJob* job) {
    LayerAutoSort sort;
    sort.pJob = job;
    sort.StartSort();
}

// A new folder below the given one, made for this import alone.
std::wstring FreshFolder(const std::wstring& parent) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path base(ZrWStringToString(parent));
    fs::create_directories(base, ec);
    for (unsigned n = 0; n < 100000; ++n) {
        const fs::path p = base / ("import-" + std::to_string(n));
        // create_directory gives false for a folder that exists, so a taken number is skipped:
        // with import-0 and import-1 present the result is import-2. A parent that cannot be
        // written fails on each try and ends in the empty string.
        if (fs::create_directory(p, ec) && !ec) return ZrStringToWString(p.string());
    }
    return std::wstring();
}

}  // namespace

void ZrWorkspace::SetFilePicker(platform::FilePicker* picker) {
    // One plain pointer serves all workspaces and is not owned here, so the picker must outlive
    // its use. Null turns picking off.
    g_picker = picker;
}

bool ZrWorkspace::GetFilePath(std::wstring& paths) {
    if (!g_picker) return false;
    std::vector<std::wstring> files;
    if (!g_picker->pick(files)) return false;
    std::wstring list;
    // The line feed goes after the last path too, since SplitPaths ignores text without one.
    for (const std::wstring& f : files) list += f + L"\n";
    // The argument is written only after a successful pick; on a false return the caller's text is
    // unchanged.
    paths = list;
    return true;
}

bool ZrWorkspace::GerberFileCheck(std::wstring paths) {
    if (paths.empty()) GetFilePath(paths);
    const std::vector<std::wstring> list = SplitPaths(paths);
    if (list.empty()) return false;
    GerberImport* driver = GerberImport::Create();
    // The driver gets paths but neither job nor step: this is a question about the files, not an
    // import.
    driver->paths = list;
    const bool found = driver->GerberFileCheck();
    driver->Release();
    return found;
}

void ZrWorkspace::GerberFileOpen(std::wstring paths, platform::MessageTarget* report,
                                 platform::MessageTarget* renameReport, bool convertPads) {
    {
        ImportGuard guard(this);
        undoStack->clear();
        // A cancelled picker leaves before the import and before any notification.
        if (paths.empty() && !GetFilePath(paths)) return;
        GerberFileImportNow(std::move(paths), report, renameReport, convertPads);
        NotifyModelChanged();
        NotifyBoardChanged(BoardChange::Job);
    }
}

void ZrWorkspace::GerberFileImport(std::wstring paths, platform::MessageTarget* report,
                                   platform::MessageTarget* renameReport, bool convertPads) {
    ImportGuard guard(this);
    // GerberFileImportNow takes no guard and sends no change notification itself; both are the
    // duty of its callers.
    GerberFileImportNow(std::move(paths), report, renameReport, convertPads);
    NotifyModelChanged();
    NotifyBoardChanged(BoardChange::Job);
}

void ZrWorkspace::GerberFileImportNow(std::wstring paths, platform::MessageTarget* report,
                                      platform::MessageTarget* renameReport, bool convertPads) {
    undoStack->clear();
    // These lists describe the latest import, so results of an earlier one are dropped before
    // anything can return early.
    truncatedFiles.clear();
    archiveDamage = ZrArchiveDamage();
    if (paths.empty()) GetFilePath(paths);
    const std::vector<std::wstring> list = SplitPaths(paths);
    if (list.empty()) return;
    // Here a folder called nc counts as a sorting folder too, as drill files may be listed first.
    NameJobFromPaths(job, list, true);

    ZrStep* step = ZrStep::Create();
    job->AppendStep(step);
    GerberImport* driver = GerberImport::Create();
    driver->SetJobW(job);
    driver->SetStep(step);
    driver->paths = list;
    driver->StartImport(done, total);
    // Taken over now because the driver is released at the end of the import.
    truncatedFiles = driver->truncatedFiles;

    platform::SendTo(report, platform::Message::Plain(zrmsg::kReportBegin));
    for (const std::wstring& skipped : driver->skippedFiles)
        platform::SendTo(report, platform::Message::Text(zrmsg::kReportLine, skipped));

    // Renaming comes before sorting and analysis, so both work on the names that recognition gave.
    LayerAutoRename rename;
    Rename(driver, job, rename);
    if (renameReport) {
        platform::SendTo(renameReport, platform::Message::Plain(zrmsg::kClearStatus));
        platform::SendTo(renameReport, platform::Message::Text(zrmsg::kReportLine, rename.message));
    }
    Sort(job);

    ZrStep* work = WorkStep();
    if (work && !work->GetAllLayerref().empty()) {
        // AppendAnotherJob refuses to run until this is set, which takes a work step with at least
        // one layer.
        canAppendJob = true;
        GiveFirstLayerTheFlags(work);
    }
    LayerAnalyze analyze;
    analyze.pStep = work;
    // Fills the mask and inner layer pointers that the next steps use, so it has to run before
    // them.
    analyze.StartAnalyze();
    if (convertPads) {
        ConvertMaskPads(job, analyze.pTopMask);
        ConvertMaskPads(job, analyze.pBotMask);
    }
    MarkNegativeInnerLayers(analyze);
    if (convertPads) RepairDrillFormats(step, GetDrillFormatGuesser());
    ColourLayers(job);
    ZoomHome();
    driver->Release();
}

void ZrWorkspace::AppendAnotherJob(std::wstring paths, bool convertPads) {
    ImportGuard guard(this);
    undoStack->clear();
    truncatedFiles.clear();
    archiveDamage = ZrArchiveDamage();
    if (!canAppendJob) return;
    ZrStep* work = WorkStep();
    // A job of its own lets renaming, sorting and analysis see the appended files alone, without
    // touching the board's layers.
    ZrJob* temp = ZrJob::Create();
    ZrStep* tempStep = ZrStep::Create();
    temp->AppendStep(tempStep);

    GerberImport* driver = GerberImport::Create();
    driver->SetJobW(temp);
    driver->SetStep(tempStep);
    driver->paths = SplitPaths(paths);
    driver->StartImport(done, total);
    truncatedFiles = driver->truncatedFiles;

    LayerAutoRename rename;
    Rename(driver, temp, rename);
    Sort(temp);
    LayerAnalyze analyze;
    analyze.pStep = tempStep;
    analyze.StartAnalyze();
    if (convertPads) {
        ConvertMaskPads(temp, analyze.pTopMask);
        // The signal layer is converted against its mask, which the line above has already
        // converted; the bottom side keeps the same order.
        ConvertSignalPads(temp, analyze.pTopSignal, analyze.pTopMask);
        ConvertMaskPads(temp, analyze.pBotMask);
        ConvertSignalPads(temp, analyze.pBotSignal, analyze.pBotMask);
    }
    MarkNegativeInnerLayers(analyze);
    if (convertPads) RepairDrillFormats(tempStep, GetDrillFormatGuesser());

    for (ZrLayer* layer : temp->GetLayers()) {
        layer->setIsAppendFile(true);
        // The ending is added after recognition and repair are finished, so "top" becomes "top_1"
        // without disturbing them.
        layer->SetName((std::wstring(layer->GetName()) + L"_1").c_str());
        // An appended drill file is a drill layer of the design; any other
        // appended file is kept apart from the board's own layers.
        if (layer->GetLayerType() != LAYER_DRILL) layer->SetLayerType(LAYER_OTHER2);
        // The link must leave the temporary job's list before the layer is put into the list of
        // the open job.
        list_del(layer->GetLink());
        job->AppendLayer(layer);
    }
    for (ZrLayerref* ref : tempStep->GetAllLayerref()) {
        RemoveSubObject(tempStep, ref);
        if (work) {
            work->AppendLayerref(ref);
        } else {
            // With no work step to take the layerref, it has been detached from its step and must
            // be released here.
            ref->Release();
        }
    }
    // Waits until layers and layerrefs have been moved out, as they now belong to the open job.
    temp->Release();
    ZoomHome();
    driver->Release();
    NotifyModelChanged();
    NotifyBoardChanged(BoardChange::Job);
}

bool ZrWorkspace::TgzImport(const std::wstring& extractFolder, const std::wstring& archive) {
    ImportGuard guard(this);
    undoStack->clear();
    // Each import unpacks into a folder of its own, so that an archive of the
    // same name read earlier the same day is never unpacked over.
    const std::wstring folder = FreshFolder(extractFolder);
    // Nothing has been read yet, and the open job is still in place.
    if (folder.empty()) return false;
    // Read into a job of its own: a failed read leaves the open job as it was.
    ZrJob* fresh = ZrJob::Create();
    bool ok = false;
    archiveDamage = ZrArchiveDamage();
    {
        JobArchive reader(archive, folder);
        reader.SetThisJob(fresh);
        // Parse is tried only when ParseStepSize returns 1; any other result counts as a failed
        // read.
        if (reader.ParseStepSize() == 1) ok = reader.Parse(done, total);
        // The matrix says what each layer is: the audit finds them by the
        // standard names that recognition gives.
        if (ok) ApplyMatrixFunctions(reader.GetMatrixLayers());
        // A readable archive can still be damaged. The name is cut at the first line feed, so
        // "b.tgz\n" is stored as "b.tgz"; without one the whole text is kept.
        if (ok && !reader.GetDamage().empty())
            archiveDamage = {archive.substr(0, archive.find(L'\n')), reader.GetDamage(), reader.GetMissing()};
    }
    if (!ok) {
        std::error_code ec;
        // The reader's block has ended, so the reader is gone before its folder and its job are
        // removed.
        std::filesystem::remove_all(ZrWStringToString(folder), ec);
        fresh->Release();
        return false;
    }
    ZrJob* old = job;
    // The member is switched before the old job is released, so it does not point to a released
    // job in between.
    job = fresh;
    jobFromOdb = true;
    // Goes up each time the job object is replaced, here and in CloseOldJob, so a changed number
    // reveals a different job.
    ++m_jobSerial;
    if (old) old->Release();
    const std::vector<ZrStep*> steps = job->GetSteps();
    // The first step becomes the work step before the view is zoomed and listeners are told.
    if (!steps.empty()) job->SetWorkStep(steps.front()->GetStepName());
    ColourLayers(job);
    ZoomHome();
    canAppendJob = true;
    NotifyModelChanged();
    NotifyBoardChanged(BoardChange::Job);
    return true;
}

void ZrWorkspace::RoutingFileOpen(std::wstring paths) {
    ImportGuard guard(this);
    undoStack->clear();
    const std::vector<std::wstring> list = SplitPaths(paths);
    if (list.empty()) return;
    // For rout files nc is not a sorting folder: "C:\b12\nc\r.rou" names the job "nc". No
    // renaming, sorting or analysis follows either.
    NameJobFromPaths(job, list, false);
    ZrStep* step = ZrStep::Create();
    job->AppendStep(step);
    GerberImport* driver = GerberImport::Create();
    driver->SetJobW(job);
    driver->SetStep(step);
    driver->paths = list;
    driver->StartImport(done, total);
    truncatedFiles = driver->truncatedFiles;
    ColourLayers(job);
    GiveFirstLayerTheFlags(WorkStep());
    ZoomHome();
    driver->Release();
    NotifyModelChanged();
    NotifyBoardChanged(BoardChange::Job);
}

void ZrWorkspace::CloseOldJob() {
    ImportGuard guard(this);
    // Undo commands refer to the job's entities: they go before the job.
    undoStack->clear();
    canAppendJob = false;
    jobFromOdb = false;
    if (job) job->Release();
    // An empty job takes the place at once, so later code still finds a job object.
    job = ZrJob::Create();
    ++m_jobSerial;
    ZrColor::Reset();
    // Runs before the current operation is retired below, so this flush does not reach that one.
    FlushRetired();
    if (operation) {
        operation->Release();
        Retire(operation);
    }
    auto* single = ZrSingleSelectOperation::Create();
    single->SetDisplayWnd(msgWnd);
    single->SetWorkspace(this);
    operation = single;
    // The spirits still show shapes and text from the released job; they are emptied before the
    // redraw.
    if (selectionSpirit) selectionSpirit->ClearGeo();
    for (const auto& s : sharedSpirits) s->ClearGeo();
    if (measureSpirit) measureSpirit->GetLabel()->SetText(std::string());
    WorldRedraw();
    Send(zrmsg::kOperationReplaced);
    Send(zrmsg::kOperationAttached);
    NotifyModelChanged();
    NotifyBoardChanged(BoardChange::Job);
}
