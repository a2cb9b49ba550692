#include "deskshell/shell/ZrHeadlessRun.h"

#include <QDir>
#include <QTemporaryDir>

#include <ctime>
#include <memory>

#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrStep.h"
#include "deskshell/auditrules/AuditRuleFile.h"
#include "deskshell/audititems/AuditItemBuilder.h"
#include "deskshell/audititems/AuditItemRegistry.h"
#include "deskshell/audititems/AuditStepPreparation.h"
#include "deskshell/audititems/ZrAuditContext.h"
#include "deskshell/audititems/ZrAuditItem.h"
#include "deskshell/net/ZrNetConnect.h"
#include "deskshell/shell/ZrLog.h"

namespace zrheadless {

namespace {

struct WorkspaceRelease {
    void operator()(ZrWorkspace* w) const { w->Release(); }
};
using WorkspacePtr = std::unique_ptr<ZrWorkspace, WorkspaceRelease>;

// The items of a run, deleted before their context whatever happens.
struct ItemsGuard {
    std::vector<ZrAuditItem*> items;
    ~ItemsGuard()
    {
        for (ZrAuditItem* item : items) delete item;
    }
};

int SignalLayerCount(const ZrJob* job)
{
    int count = 0;
    for (const ZrLayer* layer : job->GetLayers())
        if (layer->GetLayerType() == 0) ++count;
    return count;
}

// The ODB++ import into a folder of this run's own, else the Gerber import.
void Import(ZrWorkspace* workspace, const QString& inputPath, const QTemporaryDir& runFolder)
{
    const std::wstring paths = (QDir::toNativeSeparators(inputPath) + QLatin1Char('\n')).toStdWString();
    if (runFolder.isValid() && workspace->TgzImport(runFolder.path().toStdWString(), paths)) return;
    workspace->GerberFileOpen(paths, nullptr, nullptr, true);
}

}  // namespace

unsigned NextFileId()
{
    static unsigned counter = static_cast<unsigned>(static_cast<std::uint32_t>(std::time(nullptr)) << 3);
    return counter++;
}

int Run(const QString& jobName, const QString& inputPath, const QString& ruleFile, const QString& extractRoot)
{
    WorkspacePtr workspace(ZrWorkspace::Create());
    workspace->setFileId(NextFileId());
    QDir().mkpath(extractRoot);
    // Removed with everything the import unpacked when the run ends.
    const QTemporaryDir runFolder(extractRoot + QStringLiteral("/run-XXXXXX"));
    Import(workspace.get(), inputPath, runFolder);

    ZrJob* job = workspace->GetCurJob();
    if (job) job->SetJobName(jobName.toStdWString().c_str());
    ZrNetConnect::GetInstance()->UpdatePackageFile();
    const int signalLayers = job ? SignalLayerCount(job) : 0;
    registerAuditItems();

    ZrAuditContext context;
    context.job = job;
    if (!job) return -1;
    context.step = job->GetWorkStep();
    if (!context.step) return -2;
    context.layerCount = signalLayers;

    const AuditRuleList rules = readAuditRules(ruleFile);
    if (rules.status != AuditRuleStatus::Read) {
        ZrLogError(QStringLiteral("headless run of %1: the rule file %2 is unusable (%3)")
                       .arg(inputPath, ruleFile, auditRuleStatusText(rules.status)));
        return -3;
    }
    ItemsGuard run;
    run.items = createHeadlessAuditItems(rules, &context, inputPath).items;

    prepareAuditStep(context.step);
    const QString netlist = findIpcNetlist(inputPath);
    if (!netlist.isEmpty()) context.step->setDefaultPathAndAnalysis(netlist.toStdString());
    for (ZrAuditItem* item : run.items) {
        item->StartTiming();
        item->Run();
        item->writeAuditLog();
    }
    for (ZrAuditItem* item : run.items) delete item;
    run.items.clear();
    return context.results.size();
}

}  // namespace zrheadless
