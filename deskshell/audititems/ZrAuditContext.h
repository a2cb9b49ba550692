#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <vector>

struct ResultBase;
class DrillAnalyze;
class ZrAuditHost;
class ZrIPCComparison;
class ZrJob;
class ZrStep;
class ZrTypesDevicesDlg;

// The run context shared by the audit items of one DFM run: what the items
// need of the document, the objects of the audit window some items call, the
// hole analyser the hole items share, and every result record the items file.
// A new context is made for every run; it is deleted after its items.
class ZrAuditContext {
public:
    // Item display name -> layer name -> kind name -> records in filing order.
    using ResultMap = QMap<QString, QMap<QString, QMap<QString, std::vector<ResultBase*>>>>;

    ZrAuditContext() = default;
    // Deletes every filed record once; owns nothing in `shared`.
    ~ZrAuditContext();
    ZrAuditContext(const ZrAuditContext&) = delete;
    ZrAuditContext& operator=(const ZrAuditContext&) = delete;

    ResultMap results;
    QMap<QString, QStringList> kinds;  // item display name -> kind names in kind order
    ZrStep* step = nullptr;
    ZrJob* job = nullptr;
    QMap<QString, void*> shared;  // shared objects by name, not owned
    int layerCount = 0;
    double boardThickness = 1.6;  // mm
    double copperFactor = 0.0;    // 0 for 1 oz, 1 for 2 oz, 2 for 3 oz
    double minBgaPad = -1.0;      // mm; -1 while none was found
    int holeCount = 0;

    // Typed access to the four entries of `shared`; a missing entry reads
    // null (and, unlike operator[], inserts nothing).
    ZrAuditHost* auditHost() const;
    void setAuditHost(ZrAuditHost* host);
    ZrIPCComparison* ipcComparison() const;
    void setIpcComparison(ZrIPCComparison* dialog);
    ZrTypesDevicesDlg* typesDevicesDlg() const;
    void setTypesDevicesDlg(ZrTypesDevicesDlg* dialog);
    DrillAnalyze* drillAnalyze() const;
    void setDrillAnalyze(DrillAnalyze* analyser);

    // "AuditWidget" present: the run has a window.
    bool hasAuditHost() const { return auditHost() != nullptr; }
};

// The copper factor of a copper weight text: exactly "2oz" 1.0, exactly
// "3oz" 2.0, anything else 0.0.
double copperFactorFromWeight(const QString& weight);

// The hole analyser shared by the hole items of a context: created under
// "DrillAnalyze" while the entry is null, else the one already entered.
DrillAnalyze* acquireSharedDrillAnalyze(ZrAuditContext* context);
// Releases the shared hole analyser when the entry is not null and nulls the
// entry, so that the analyser is released exactly once.
void releaseSharedDrillAnalyze(ZrAuditContext* context);
