#pragma once

#include <string>
#include <vector>

#include "boardkit/camio/IPCParseDevice.h"

class ZrStep;

// A step's netlist as an ODB++ job carries it, in
// "steps/<step>/netlists/cadnet/netlist": the header "H optimize n
// staggered n", the net names ("$<serial> <name>", serials from 0 in the
// order of each net's first point), then a line per test point:
//   <serial> <radius> <x> <y> <side> [<w> <h>] <e|m> <e|c|p|s> [v]
// radius the hole's (0 for a surface point), side T (top), D (bottom) or B
// (both), w and h the pad size of a surface point, e/m an end or mid point,
// then how the solder mask leaves the point: exposed, covered, covered on
// the top only, on the bottom only; v marks a via.
//
// What a test record of an IPC-D-356 netlist holds beyond that (the
// designator and pin, the pad rotation) has no place in it and does not
// travel: a record read back names only vias ("VIA").

// The netlist file's text, lengths in inches.
std::string OdbNetlistText(const std::vector<IPC_POINT_INFORMATION_EX>& records);

// Writes the netlist the step holds (a netlist file it was given or the
// netlist of the job it was read from) into "<stepFolder>/netlists/cadnet/
// netlist". True when there is none, or the file was written.
bool WriteOdbStepNetlist(ZrStep* step, const std::string& stepFolder);

// The test records of a netlist file, lengths in millimetres: the file's
// lengths are in the job's unit (`unitCode`, as the features use it) unless
// a "UNITS=" line says otherwise; a point on "$NONE$" is on no net ("N/C"). False when the file cannot be read; lines
// that are no point record are passed over.
bool ReadOdbNetlist(const std::string& path, int unitCode, std::vector<IPC_POINT_INFORMATION_EX>& records);
