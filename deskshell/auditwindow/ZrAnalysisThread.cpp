// The hole analyser's header comes before any Qt header: its members named
// "slots" would otherwise meet Qt's keyword macro.
#include "auditcore/drillmask/DrillAnalyze.h"

#include "deskshell/auditwindow/ZrAnalysisThread.h"

#include <QMetaType>
#include <memory>

#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrStep.h"
#include "deskshell/audititems/AuditStepPreparation.h"
#include "deskshell/audititems/ZrAuditItem.h"
#include "deskshell/shell/ZrRecentlyFile.h"
#include "platform/ThreadHandOver.h"

namespace {

// The key of the board-size item, whose outcome the result panel does not list.
const char* const kBoardSizeKey = "PCBSize";

struct DrillAnalyzeRelease {
    void operator()(DrillAnalyze* analyser) const { analyser->Release(); }
};

}  // namespace

ZrAnalysisThread::ZrAnalysisThread(QObject* parent) : QThread(parent) {
    qRegisterMetaType<ZrAnalysisItemSol>("ZrAnalysisItemSol");
    platform::ReleaseWhenFinished(this);
    // The recent-file list, which the run asks for the job's netlist, is a
    // child of the application: make it here, on the thread that owns the
    // application, and not on first use inside the run.
    ZrRecentlyFile::GetInstance();
}

ZrAnalysisThread::~ZrAnalysisThread() {
    runEnded.load(std::memory_order_acquire);
    releaseLine2PadStrokes(conversions);
}

Line2PadChanges ZrAnalysisThread::TakeConversions() {
    runEnded.load(std::memory_order_acquire);
    Line2PadChanges taken;
    std::swap(taken, conversions);
    return taken;
}

QVector<ZrAnalysisItemSol> ZrAnalysisThread::Results() const {
    runEnded.load(std::memory_order_acquire);
    std::lock_guard<std::mutex> lock(resultsLock);
    return results;
}

void ZrAnalysisThread::SetStop(const bool& value) {
    stop.exchange(value);
    // The item may be just finishing; Interrupt only sets flags, so a late
    // call is harmless. Items are never deleted while the thread runs.
    if (ZrAuditItem* item = currentItem.load()) item->Interrupt();
}

ZrAnalysisItemSol summarizeAuditItem(ZrAuditItem* item, int state) {
    ZrAnalysisItemSol sol;
    sol.name = item->GetName();
    sol.state = state;
    sol.result = item->GetResult(&sol.isLength);
    const QPair<QString, float> value = item->GetResultValue();
    sol.valuePrefix = value.first;
    sol.value = value.second;
    sol.description = item->GetDescription();
    item->GetInputValidator(&sol.editable, &sol.inputPattern, &sol.inputHint);
    sol.key = item->GetKey();
    return sol;
}

void ZrAnalysisThread::run() {
    runEnded.store(false, std::memory_order_relaxed);
    // What the run converts is kept, so that the run's changes can be taken
    // back; strokes of an earlier run nobody took go now.
    releaseLine2PadStrokes(conversions);
    Line2PadRecording recording;
    RunItems();
    conversions = recording.Take();
    EndRun();
}

void ZrAnalysisThread::RunItems() {
    {
        std::lock_guard<std::mutex> lock(resultsLock);
        results.clear();
    }
    stop.store(false);
    interrupted.store(true);
    platform::EmitAcross([&] { Q_EMIT StopState(false); });
    ZrJob* job = workspace ? workspace->GetCurJob() : nullptr;
    // Nothing to audit: the run ends as a stopped one.
    if (!job || !job->GetWorkStep()) return;
    platform::EmitAcross([&] { Q_EMIT Pretreatment(); });
    PrepareStep();
    // The flag stays set for whoever raised it.
    if (ZrWorkspace::getInterrupt()) return;
    const int count = static_cast<int>(items.size());
    int done = 0;
    bool cut = false;
    for (; done < count && !stop.load(); ++done) cut = RunItem(items[static_cast<size_t>(done)], done, count) || cut;
    // Gone through only when every item ran and none was cut short.
    if (done == count && !stop.load() && !cut) interrupted.store(false);
}

void ZrAnalysisThread::EndRun() {
    stop.store(true);
    platform::EmitAcross([&] { Q_EMIT StopState(true); });
    currentCategory.clear();
    runEnded.store(true, std::memory_order_release);
}

void ZrAnalysisThread::PrepareStep() {
    ZrStep* step = workspace->GetCurJob()->GetWorkStep();
    prepareAuditStep(step);
    const QString netlist = auditNetlist(findJobIpcNetlist(static_cast<int>(workspace->getFileId())), step);
    // Paths are UTF-8 at the operating system.
    if (!netlist.isEmpty()) step->setDefaultPathAndAnalysis(netlist.toStdString());
    std::unique_ptr<DrillAnalyze, DrillAnalyzeRelease> drill(DrillAnalyze::Create());
    drill->step = step;
    drill->ReAnalyzeGeneral();
}

bool ZrAnalysisThread::RunItem(ZrAuditItem* item, int index, int count) {
    const QString category = item->GetCategory();
    if (category != currentCategory) {
        currentCategory = category;
        platform::EmitAcross([&] { Q_EMIT AddEntry(category); });
    }
    platform::EmitAcross([&] { Q_EMIT AddItem(item->GetName()); });
    int running = 0;
    platform::EmitAcross([&] { Q_EMIT ItemStateChange(running, item->GetStateIcon(running)); });
    currentItem.store(item);
    item->Run();
    platform::EmitAcross([&] { Q_EMIT scoreChanged(item->GetScore()); });
    currentItem.store(nullptr);
    // An item that the user interrupted (the stop request, or the process's
    // interrupt flag) before it graded anything reports state 1
    // (interrupted), in the thread's summary and to every panel that asks
    // the item later, not 0 (not analysed); a state it graded stays.
    const bool cut = stop.load() || ZrWorkspace::getInterrupt();
    if (item->GetState() == 0 && cut) item->SetState(1);
    int state = item->GetState();
    ZrWorkspace::GetGlobalWorkspace()->setInterrupt(false);
    platform::EmitAcross([&] { Q_EMIT ItemStateChange(state, item->GetStateIcon(state)); });
    if (item->GetKey() != QLatin1String(kBoardSizeKey)) {
        ZrAnalysisItemSol sol = summarizeAuditItem(item, state);
        {
            std::lock_guard<std::mutex> lock(resultsLock);
            results.append(sol);
        }
        platform::EmitAcross([&] { Q_EMIT ItemSolAdd(sol); });
    }
    platform::EmitAcross([&] { Q_EMIT ProgressRate(index + 1, count); });
    return cut;
}
