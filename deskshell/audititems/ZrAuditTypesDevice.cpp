/*
 * Counts the SMT and plug-in part types of the BOM found for the input path. With an audit host
 * the counts come from the host; without one, CountHeadless fills the same four members from a
 * ZrTypesDevices run over the context's step. WriteLogValues then writes whatever those members
 * hold.
 */
#include "deskshell/audititems/ZrAuditTypesDevice.h"

#include "deskshell/audititems/AuditStepPreparation.h"
#include "deskshell/audititems/ZrAuditContext.h"
#include "deskshell/audititems/ZrAuditHost.h"
#include "deskshell/audititems/ZrAuditLog.h"
#include "deskshell/tools/ZrTypesDevices.h"

ZrAuditTypesDevice::ZrAuditTypesDevice(ZrAuditContext* context) : ZrAuditItem(context) {}

int ZrAuditTypesDevice::GetScore() {
    return 0;
}

void ZrAuditTypesDevice::Run() {
    state = 1;
    if (!context) return;
    const QString bom = findAuditBomFile(context, filePath);
    ZrAuditHost* host = context->auditHost();
    if (!host) {
        // The headless path sets the counts and returns, so the "Has"/"None" text and the message
        // below belong to the host path.
        CountHeadless(bom);
        return;
    }
    // The window's dialog counts from its statistics or, when it could not
    // classify the BOM, from the paste pads.
    AuditComponentCounts counts;
    host->AnalyzeComponents(bom, counts);
    topCount = counts.top;
    bottomCount = counts.bottom;
    allCount = counts.top + counts.bottom;
    plugCount = counts.plugIn;
    const bool any = topCount || bottomCount || allCount || plugCount;
    compareText = Translate(any ? "Has" : "None");
    messages.append(Translate(""));
}

void ZrAuditTypesDevice::CountHeadless(const QString& bom) {
    ZrTypesDevices devices;
    devices.step = context->step;
    devices.ReadBomParts(bom);
    // Analysed whatever the read gave: without parts nothing counts.
    devices.AnalyzeDevices();
    const ZrDeviceStatistics statistics = devices.GetStatistics();
    topCount = statistics.topKeys.size();
    bottomCount = statistics.bottomKeys.size();
    // The sides are added without merging keys: 3 top and 2 bottom keys give 5, even if one key
    // stood on both.
    allCount = topCount + bottomCount;
    plugCount = statistics.plugGroups.size();
}

void ZrAuditTypesDevice::WriteLogValues(FILE* file) {
    auditlog::WriteLines(file, {"top_past_num", "bot_past_num", "all_num", "plug_num", "time"}, filePath.toStdString(),
                         {auditlog::Int(topCount), auditlog::Int(bottomCount), auditlog::Int(allCount),
                          auditlog::Int(plugCount), auditlog::TimeCell(startTick, endTick)});
}
