#pragma once

#include <QString>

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
