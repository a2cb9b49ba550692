/*
 * Audits a board for tests without a user interface. The files of a folder are imported into a new
 * workspace, and the work step of its job is run through the items that a rule file yields. The
 * items share one run context on the stack of the audit call, so the step and its netlist are made
 * ready before the first item, and the callbacks see the context and the items before both go
 * away.
 */
#include "deskshell/testsupport/HeadlessAudit.h"

#include <string>
#include <vector>

#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrStep.h"
#include "deskshell/audititems/AuditItemBuilder.h"
#include "deskshell/audititems/AuditItemRegistry.h"
#include "deskshell/audititems/AuditStepPreparation.h"
#include "deskshell/audititems/ZrAuditContext.h"
#include "deskshell/audititems/ZrAuditItem.h"
#include "deskshell/audititems/ZrAuditLog.h"
#include "deskshell/auditrules/AuditRuleFile.h"
#include "platform/Folders.h"

namespace {

// The regular files of a folder as a workspace path list, one path a line.
std::wstring GerberPathList(const QString& folder) {
    std::vector<platform::DirEntry> entries;
    std::wstring list;
    const std::string base = folder.toStdString();
    if (!platform::ListDir(base, entries)) return list;
    // Each path ends in a line feed, the last one too: files a.gbr and b.drl in /in give
    // "/in/a.gbr\n/in/b.drl\n". Subfolders are left out.
    for (const platform::DirEntry& entry : entries)
        if (entry.isFile) list += QString::fromStdString(base + "/" + entry.name).toStdWString() + L"\n";
    return list;
}

}  // namespace

int SignalLayerCount(ZrJob* job) {
    int count = 0;
    for (ZrLayer* layer : job->GetLayers())
        if (layer->GetLayerType() == LAYER_SIGNAL) ++count;
    return count;
}

ZrWorkspace* ImportHeadlessSet(const QString& inputFolder) {
    ZrWorkspace* workspace = ZrWorkspace::Create();
    const std::wstring paths = GerberPathList(inputFolder);
    // An empty or unreadable folder skips the import, but the workspace is still returned and has
    // to be released.
    if (!paths.empty()) workspace->GerberFileImport(paths, nullptr, nullptr, false);
    return workspace;
}

int RunHeadlessAudit(const QString& inputFolder, const QString& rulePath,
                     const std::function<void(const ZrAuditContext&)>& inspect) {
    ZrWorkspace* workspace = ImportHeadlessSet(inputFolder);
    const int result = RunHeadlessAuditOnJob(workspace->GetCurJob(), inputFolder, rulePath, inspect);
    // The audited job was obtained from this workspace, so the release waits until the audit and
    // its callbacks are done.
    workspace->Release();
    return result;
}

int RunHeadlessAuditOnJob(ZrJob* job, const QString& inputPath, const QString& rulePath,
                          const std::function<void(const ZrAuditContext&)>& inspect,
                          const std::function<void(const std::vector<ZrAuditItem*>&)>& inspectItems) {
    if (!job) return -1;
    ZrStep* step = job->GetWorkStep();
    if (!step) return -2;

    registerAuditItems();
    ZrAuditContext context;
    context.job = job;
    context.step = step;
    context.layerCount = SignalLayerCount(job);
    AuditItemList list = createHeadlessAuditItems(readAuditRules(rulePath), &context, inputPath);

    prepareAuditStep(step);
    const QString netlist = auditNetlist(findIpcNetlist(inputPath), step);
    // Without a netlist the items still run, on the step as prepared above.
    if (!netlist.isEmpty()) step->setDefaultPathAndAnalysis(netlist.toStdString());

    for (ZrAuditItem* item : list.items) {
        item->StartTiming();
        item->Run();
        writeAuditLog(item);
    }
    if (inspect) inspect(context);
    // The pointers are good only during this call, as the loop below deletes the items.
    if (inspectItems) inspectItems(list.items);
    for (ZrAuditItem* item : list.items) delete item;
    return context.results.size();
}
