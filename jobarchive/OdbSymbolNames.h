#pragma once

#include <string>

class ZrSymbol;

// The prefix of a symbol name: its first run of the characters "a" to "z",
// "_" and "+"; empty when there is none.
std::string OdbSymbolPrefix(const std::string& name);

// The model symbol of a standard ODB++ symbol name (r, s, oval, rect, di,
// oct, donut_r, donut_s, donut_sr, hex_l, hex_s, bfr, bfs, tri, oval_h, thr,
// ths, s_ths, s_tho, sr_ths, hole, null), its lengths read in the unit code
// (0 mil, 3 micron, ...), thermal angles in degrees. Index, name and angle
// keep their defaults; the caller owns the symbol. Null when the name is no
// standard name (its prefix is not in the table, or its numbers do not fit
// the prefix's form): such a name is a user symbol's.
ZrSymbol* MakeStandardSymbol(const std::string& name, int unitCode);

// Whether a user symbol name may name a folder below the job's "symbols"
// folder: not empty, no "/" or "\", not "." or "..", no ":" drive and no
// NUL or other control character.
bool IsSafeSymbolFolderName(const std::string& name);
