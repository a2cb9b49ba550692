#pragma once

#include <vector>

#include "auditcore/intake/LayerFileFunction.h"
#include "jobarchive/MatrixParser.h"

// What the matrix of an ODB++ job declares about its board layers, read as
// the format defines it rather than from the layer names: the rows are the
// stack from the top, so the first board copper row (TYPE SIGNAL,
// POWER_GROUND or MIXED) is the top copper, the last the bottom and those
// between inner copper, numbered in row order; a solder mask, silk screen or
// solder paste row above the first copper row is of the top, one below the
// last copper row of the bottom, one between them of neither; a ROUT row is
// an outline. Rows of CONTEXT MISC, drills and other types declare nothing.
// Rows are taken in the order of their ROW numbers (the file order when a
// row has none). A copper row of NEGATIVE polarity is a negative layer.
std::vector<DeclaredLayer> MatrixFunctions(const std::vector<MatrixLayer>& rows);

// Gives the layers of a freshly read ODB++ job the kind, side and standard
// name that their matrix rows declare (as a Gerber set's declared file
// functions do); a renamed layer keeps its matrix name as its old name when
// the matrix gave it none. Returns whether any layer was recognised.
bool ApplyMatrixFunctions(const std::vector<MatrixLayer>& rows);
