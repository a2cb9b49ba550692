#pragma once

#include <QString>
#include <functional>
#include <vector>

class ZrAuditContext;
class ZrAuditItem;
class ZrJob;
class ZrWorkspace;

// The headless audit of the facade, done with the item registry for tests:
// import a Gerber set, build the enabled items from a rule file, prepare
// the work step, load a netlist found beside the input, and run every item
// with its audit-log line.

// The job's signal layers, the layer count a run context is given.
int SignalLayerCount(ZrJob* job);

// Imports the regular files of `inputFolder` (in listing order) as a Gerber
// set into a workspace of its own and audits its job as RunHeadlessAuditOnJob
// does; the workspace is released afterwards.
int RunHeadlessAudit(const QString& inputFolder, const QString& rulePath,
                     const std::function<void(const ZrAuditContext&)>& inspect = {});

// A new workspace holding the regular files of `inputFolder` (in listing
// order) imported as a Gerber set, as RunHeadlessAudit imports them; the
// caller releases it. Lets a test audit the job and then read the model.
ZrWorkspace* ImportHeadlessSet(const QString& inputFolder);

// Audits the job's work step with the items that `rulePath` enables, each
// given `inputPath` as its input path; a netlist is looked for in
// `inputPath` as a folder. Returns the number of items that filed a record;
// -1 without a job, -2 when the job has no work step. `inspect`, when
// given, sees the run context after the last item ran; `inspectItems` the
// items in run order before they are deleted.
int RunHeadlessAuditOnJob(ZrJob* job, const QString& inputPath, const QString& rulePath,
                          const std::function<void(const ZrAuditContext&)>& inspect = {},
                          const std::function<void(const std::vector<ZrAuditItem*>&)>& inspectItems = {});
