/*
 * Frees the result records filed during a run and gives typed access to shared objects that are
 * stored as untyped pointers under fixed names. Each getter casts back to the type its setter
 * took, so an entry written straight into the map must hold a pointer of exactly that type. The
 * hole analyser is created on the first acquire and handed back by one release that also empties
 * the entry.
 */
#include "deskshell/audititems/ZrAuditContext.h"

#include "auditcore/drillmask/DrillAnalyze.h"
#include "auditcore/framework/ResultBase.h"
#include "deskshell/audititems/ZrAuditHost.h"

namespace {

const char* const kAuditWidget = "AuditWidget";
const char* const kIpcComparison = "IPCComparison";
const char* const kTypesDevicesDlg = "TypeDevicesDlg";
const char* const kDrillAnalyze = "DrillAnalyze";

void* sharedEntry(const QMap<QString, void*>& shared, const char* name) {
    return shared.value(QString::fromLatin1(name), nullptr);
}

}  // namespace

// A record must sit in the map just once, since a second entry would be deleted again. The shared
// objects are left alone, so the hole analyser has to be released before the context goes.
ZrAuditContext::~ZrAuditContext() {
    for (auto& layers : results)
        for (auto& kindsOfLayer : layers)
            for (auto& records : kindsOfLayer)
                for (ResultBase* record : records) delete record;
}

ZrAuditHost* ZrAuditContext::auditHost() const {
    return static_cast<ZrAuditHost*>(sharedEntry(shared, kAuditWidget));
}

void ZrAuditContext::setAuditHost(ZrAuditHost* host) { shared.insert(QString::fromLatin1(kAuditWidget), host); }

ZrIPCComparison* ZrAuditContext::ipcComparison() const {
    return static_cast<ZrIPCComparison*>(sharedEntry(shared, kIpcComparison));
}

void ZrAuditContext::setIpcComparison(ZrIPCComparison* dialog) {
    shared.insert(QString::fromLatin1(kIpcComparison), dialog);
}

ZrTypesDevicesDlg* ZrAuditContext::typesDevicesDlg() const {
    return static_cast<ZrTypesDevicesDlg*>(sharedEntry(shared, kTypesDevicesDlg));
}

void ZrAuditContext::setTypesDevicesDlg(ZrTypesDevicesDlg* dialog) {
    shared.insert(QString::fromLatin1(kTypesDevicesDlg), dialog);
}

DrillAnalyze* ZrAuditContext::drillAnalyze() const {
    return static_cast<DrillAnalyze*>(sharedEntry(shared, kDrillAnalyze));
}

void ZrAuditContext::setDrillAnalyze(DrillAnalyze* analyser) {
    shared.insert(QString::fromLatin1(kDrillAnalyze), analyser);
}

double copperFactorFromWeight(const QString& weight) {
    if (weight == QLatin1String("2oz")) return 1.0;
    if (weight == QLatin1String("3oz")) return 2.0;
    return 0.0;
}

// Users are not counted: a second acquire returns the same pointer, and a single release ends it
// for them all.
DrillAnalyze* acquireSharedDrillAnalyze(ZrAuditContext* context) {
    if (!context) return nullptr;
    if (!context->drillAnalyze()) context->setDrillAnalyze(new DrillAnalyze());
    return context->drillAnalyze();
}

void releaseSharedDrillAnalyze(ZrAuditContext* context) {
    if (!context) return;
    DrillAnalyze* analyser = context->drillAnalyze();
    if (!analyser) return;
    analyser->Release();
    // Emptying the entry makes a repeated release return early and lets a later acquire create a
    // new analyser.
    context->setDrillAnalyze(nullptr);
}
