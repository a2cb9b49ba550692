/*
 * Turns a list of Gerber and drill files into a prepared job: the files are imported into a new
 * step, the layers are renamed and sorted, mask pads and drill formats are worked over, and
 * colours are given out. AutoPrase splits the path list and picks one of two flows, which differ
 * in how they rename and in how strictly they treat drill formats. The order matters, because the
 * drill stage picks its layers by the names and types it finds after renaming. The other entry
 * points import a single file, copy a layer or pick the fullest one.
 */
#include "auditcore/intake/GerberSetIntake.h"

#include <atomic>
#include <string>

#include "auditcore/intake/AutoDrillFormat.h"
#include "auditcore/intake/GcFileRename.h"
#include "auditcore/intake/LayerAnalyze.h"
#include "auditcore/intake/LayerAutoRename.h"
#include "auditcore/intake/LayerAutoSort.h"
#include "auditcore/intake/LayerLine2Pad.h"
#include "boardkit/camio/ExcellonParse.h"
#include "boardkit/camio/FileFormat.h"
#include "boardkit/camio/GerberImport.h"
#include "boardkit/model/Attribute.h"
#include "boardkit/model/ZrColor.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"

namespace {

// The list is circular and its head carries no entity, so an empty layer, whose head points to
// itself, gives 0.
std::size_t EntityCount(ZrLayerref* layer) {
    std::size_t n = 0;
    list_head* head = layer->GetEntityHead();
    for (list_head* p = head->next; p != head; p = p->next) ++n;
    return n;
}

const char kWarnRename[] = "层命名可能不正确，请查看";
const char kWarnDrillFormats[] = "多个钻孔文件格式不一致，请查看";

// Imports the paths into a new step of the job. Returns the importer, whose
// format lists the renaming reads and which the caller releases; null when
// the import fails, in which case the step is taken out of the job again.
GerberImport* ImportIntoNewStep(ZrJob* job, const std::vector<std::wstring>& paths, ZrStep*& step) {
    step = ZrStep::Create();
    job->AppendStep(step);
    GerberImport* driver = GerberImport::Create();
    driver->SetJobW(job);
    driver->SetStep(step);
    driver->paths = paths;
    std::atomic<int> done{0}, total{0};
    if (driver->StartImport(done, total)) return driver;
    driver->Release();
    // The job must stop listing the step before the reference to it is given up. The caller's
    // pointer is then cleared, so `step` is set only together with a returned importer.
    RemoveSubObject(job, step);
    step->Release();
    step = nullptr;
    return nullptr;
}

// A layer without a file format counts as not Excellon. The drill code relies on this test when it
// uses GetFileFormat() without a null check.
bool IsExcellonLayer(const ZrLayerref* ref) {
    const FileFormat* f = ref->GetFileFormat();
    return f && f->GetFileType() == FILE_EXCELLON;
}

bool IsNonPlatedDrill(const ZrLayer* layer) {
    const Attribute* a = layer->GetObjectAttribute();
    ZrVariant value;
    return a && a->GetValue("int_DrillLayer_Attri", value) && value.GetInt32() == 1;
}

bool NamedExactly(const ZrLayerref* ref, const wchar_t* name) {
    const ZrLayer* layer = ref->GetLayer();
    return layer && std::wstring(layer->GetName()) == name;
}

// Clears the layer's entities and symbols, reads its Excellon file again
// with its current file format and rebuilds its index.
void Reread(ZrLayerref* ref) {
    ref->ClearAllEntity();
    ref->ClearAllSymbol();
    ExcellonParse parse(ref->GetFileFormat(), ref);
    parse.ImportExcellon();
    ref->Update();
}

// Guesses the layer's format; reads the file again when the format changed.
// Returns whether the guess aligned the holes.
bool GuessAndReread(ZrLayerref* ref, bool multiDrill) {
    // The guess works on the layer's own format object, so a copy is needed to tell afterwards
    // whether anything changed. The file may be read again even when the result is false.
    FileFormat* before = ref->GetFileFormat()->Clone();
    AutoDrillFormat guess;
    guess.SetLayerref(ref);
    guess.SetMultiDrl(multiDrill);
    const bool aligned = guess.StartAnalyzeDrillFormat();
    if (!ref->GetFileFormat()->IsSameFormat(before)) Reread(ref);
    before->Release();
    return aligned;
}

// Classifies the work step and turns line-drawn pads of the outer solder
// masks into pads.
void ConvertMaskPads(ZrJob* job) {
    LayerAnalyze analyze;
    analyze.pStep = job->GetWorkStep();
    if (!analyze.pStep) return;
    analyze.StartAnalyze();
    for (ZrLayerref* mask : {analyze.pTopMask, analyze.pBotMask}) {
        // Either side may be absent; the other is still converted.
        if (!mask) continue;
        MaskLayerLine2Pad convert(mask);
        convert.job = job;
        convert.StartLine2Pad();
    }
}

// Fresh palette colours in list order, and the work flag on the first layer
// of the work step.
void ColourAndWorkLayer(ZrJob* job) {
    ZrColor::Reset();
    for (ZrLayer* layer : job->GetLayers()) layer->SetColor(ZrColor::GetFreeColor());
    if (ZrStep* work = job->GetWorkStep()) {
        const std::vector<ZrLayerref*> refs = work->GetAllLayerref();
        if (!refs.empty()) refs.front()->SetWork(true);
    }
}

// Two passes. The first guesses each Excellon layer except routing and non-plated ones, and the
// first aligned result becomes the reference. The second gives the reference's number format to
// the layers set aside. If A aligns, B does not and C aligns differently, B takes A's format,
// while C keeps its own and adds a warning.
void GuessDrillFormats(ZrStep* step, std::string& warning) {
    const std::vector<ZrLayerref*> refs = step->GetAllLayerref();
    int drills = 0;
    for (ZrLayerref* r : refs)
        if (IsExcellonLayer(r) && r->GetLayer() && r->GetLayer()->GetLayerType() == LAYER_DRILL) ++drills;

    // A clone of its own, released at the end. Which layer supplies it depends on the order of the
    // layers in the step.
    FileFormat* reference = nullptr;
    std::vector<ZrLayerref*> reread;
    for (ZrLayerref* r : refs) {
        if (!IsExcellonLayer(r)) continue;
        const ZrLayer* layer = r->GetLayer();
        if (layer && (layer->GetLayerType() == LAYER_ROUTING || IsNonPlatedDrill(layer))) {
            reread.push_back(r);
            continue;
        }
        if (GuessAndReread(r, drills > 1)) {
            if (!reference)
                reference = r->GetFileFormat()->Clone();
            else if (!r->GetFileFormat()->IsSameFormat(reference))
                warning += kWarnDrillFormats;
        } else {
            reread.push_back(r);
        }
    }
    // With no aligned layer there is nothing to copy, and the layers set aside keep the format
    // they have.
    if (!reference) return;
    for (ZrLayerref* r : reread) {
        r->GetFileFormat()->TakeNumberFormat(reference);
        Reread(r);
    }
    reference->Release();
}

// Pieces of the list between line feeds; empty pieces are skipped and a
// non-empty piece after the last line feed is a path as well.
std::vector<std::wstring> SplitPathList(const std::wstring& list) {
    std::vector<std::wstring> paths;
    std::size_t from = 0;
    // "a\n\nb" gives "a" and "b". Only line feeds separate, so a carriage return would stay in the
    // path.
    while (from <= list.size()) {
        std::size_t at = list.find(L'\n', from);
        if (at == std::wstring::npos) at = list.size();
        if (at > from) paths.push_back(list.substr(from, at - from));
        from = at + 1;
    }
    return paths;
}

}  // namespace

bool AutoPrase(ZrJob* job, const std::wstring& pathList, std::string& warning, bool gcFlow) {
    const std::vector<std::wstring> paths = SplitPathList(pathList);
    // Only the second flow adds to `warning`; the order-flow one leaves it untouched and reports
    // trouble through its result.
    return gcFlow ? AutoTreatParseGcFile(job, paths, warning, true) : AutoTreatParsePost(job, paths, warning);
}

bool AutoTreatParsePost(ZrJob* job, const std::vector<std::wstring>& paths, std::string& warning) {
    if (!job) return false;
    ZrStep* step = nullptr;
    GerberImport* driver = ImportIntoNewStep(job, paths, step);
    if (!driver) return false;

    LayerAutoRename rename;
    rename.vecGerber = driver->gerberFormats;
    rename.vecDrill = driver->drillFormats;
    rename.pJob = job;
    rename.StartRename();
    // Released only after StartRename, which works with the format lists taken from the importer.
    driver->Release();
    if (!rename.message.empty()) warning += kWarnRename;

    LayerAutoSort sort;
    sort.pJob = job;
    sort.StartSort();

    ConvertMaskPads(job);
    // Drill trouble ends up in `warning` here and does not make the call fail.
    GuessDrillFormats(step, warning);
    ColourAndWorkLayer(job);
    return true;
}

bool AutoTreatParseGcFile(ZrJob* job, const std::vector<std::wstring>& paths, std::string& /*warning*/,
                          bool prepare) {
    if (!job) return false;
    ZrStep* step = nullptr;
    GerberImport* driver = ImportIntoNewStep(job, paths, step);
    if (!driver) return false;
    driver->Release();

    GcFileRename rename;
    rename.pJob = job;
    rename.StartRename();
    LayerAutoSort sort;
    sort.pJob = job;
    sort.StartSort();

    // Without `prepare` the drill layers keep the format they were imported with, and no drill
    // problem can fail the call.
    if (prepare) {
        ConvertMaskPads(job);
        ZrLayerref* drl = nullptr;
        ZrLayerref* drl2 = nullptr;
        for (ZrLayerref* r : step->GetAllLayerref()) {
            if (!IsExcellonLayer(r)) continue;
            if (NamedExactly(r, L"drl")) {
                // A false result from this point on leaves the imported step in the job, unlike a
                // failed import, and the colours are not given out.
                if (!GuessAndReread(r, false)) return false;
                drl = r;
            } else if (NamedExactly(r, L"drl2")) {
                drl2 = r;
            }
        }
        // Done after the loop because "drl2" may come before "drl" in the list. By now "drl" has
        // its final format, which "drl2" takes over without a guess of its own.
        if (drl2) {
            if (!drl) return false;
            if (!drl2->GetFileFormat()->IsSameFormat(drl->GetFileFormat())) {
                // Only the number format is taken: the file read stays the
                // layer's own.
                drl2->GetFileFormat()->TakeNumberFormat(drl->GetFileFormat());
                Reread(drl2);
            }
        }
    }
    ColourAndWorkLayer(job);
    return true;
}

// Adds to a step that the caller owns, so a failed import leaves that step in the job. There is no
// renaming, sorting or drill guess, but the colours of all the job's layers are given out afresh.
bool AutoParseOneLayer(ZrJob* job, ZrStep* step, const std::wstring& path) {
    if (!job || !step) return false;
    GerberImport* driver = GerberImport::Create();
    driver->SetJobW(job);
    driver->SetStep(step);
    driver->paths = {path};
    std::atomic<int> done{0}, total{0};
    const bool ok = driver->StartImport(done, total);
    driver->Release();
    if (!ok) return false;
    ColourAndWorkLayer(job);
    return true;
}

ZrLayerref* LayerBackup(ZrLayerref* source, const std::wstring& name) {
    // All the checks come before the first Create, so a null result means that the job and the
    // step are unchanged.
    if (!source || !source->GetLayer()) return nullptr;
    ZrStep* step = dynamic_cast<ZrStep*>(source->GetParent());
    if (!step) return nullptr;
    ZrJob* job = step->GetJob();
    if (!job) return nullptr;

    ZrLayer* layer = ZrLayer::Create();
    // An empty name turns "gtl" into "gtl_cpy". The temporary string lives until the whole
    // statement ends, so its pointer is valid during SetName.
    layer->SetName(name.empty() ? (std::wstring(source->GetLayer()->GetName()) + L"_cpy").c_str() : name.c_str());
    job->AppendLayer(layer);

    ZrLayerref* copy = ZrLayerref::Create();
    // Entities are cloned, so the copy does not share them with the source.
    for (ZrEntity* entity : source->GetAllEntity()) copy->AppendEntity(entity->Clone());
    copy->setJob(job);
    step->AppendLayerref(copy);
    copy->SetLayer(layer);
    return copy;
}

ZrLayerref* GetMaximumEntity(const std::vector<ZrLayerref*>& layers) {
    if (layers.empty()) return nullptr;
    // A single entry is returned without counting, even when it is empty or null.
    if (layers.size() == 1) return layers.front();
    ZrLayerref* best = nullptr;
    std::size_t bestCount = 0;
    for (ZrLayerref* layer : layers) {
        if (!layer) continue;
        std::size_t n = EntityCount(layer);
        // Strictly greater, so the first of equals wins: counts 5, 9, 9 give the second layer.
        // Several layers without entities give null.
        if (n > bestCount) {
            best = layer;
            bestCount = n;
        }
    }
    return best;
}
