#pragma once

#include <QString>
#include <QStringList>

class ZrAuditContext;
class ZrStep;

// Prepares the work step before the first item runs: classifies the layers,
// turns pads drawn as strokes into pads on the sides that have a solder
// mask, extracts the board nets and, unless interrupted, marks dead copper.
void prepareAuditStep(ZrStep* step);

// The IPC-D-356 netlist of a folder: the first file (by name, sorted) whose
// lower-cased suffix is "ipc", "d356" or "356", in native separators; empty
// without one.
QString findIpcNetlist(const QString& folder);

// The netlist beside the files of a job, by the job's recent-file record.
QString findJobIpcNetlist(int jobId);

// The netlist an audit of the step compares with: `found` (a netlist file
// found beside the design) when there is one, else the netlist the step's
// job carries (an ODB++ job's, named by its place in the job), else empty.
// Given to ZrStep::setDefaultPathAndAnalysis, the job's own keeps its
// records.
QString auditNetlist(const QString& found, const ZrStep* step);

// The names of the regular, not hidden files of a folder (either
// separator), sorted as folder listings are; empty for a missing folder.
QStringList visibleFolderFiles(const QString& folder);
// The first of visibleFolderFiles as a path in native separators; empty
// without one.
QString firstFolderFile(const QString& folder);
// The folder where a headless run looks for the BOM of an input path: the
// path with every component that is exactly "Gerber" replaced by "BOM"
// (".../job/Gerber" gives ".../job/BOM"); a path without such a component,
// such as "MyGerberFiles/x", is its own folder.
QString headlessBomFolder(const QString& inputPath);
// The BOM file of a run: the first file of the audit window's BOM folder
// when the context has a window, else of the headless BOM folder of the
// input path; empty without one.
QString findAuditBomFile(const ZrAuditContext* context, const QString& inputPath);
