#pragma once

#include <string>

// How the packer writes numbers.

// A real with the given decimals, no exponent; a negative zero is written
// as zero, as a fresh job writes it.
std::string OdbFixed(double value, int decimals = 6);

// A length in millimetres as inches with nine decimals (0.0254 nm): a job
// written and read again keeps its coordinates, where six decimals would
// move them by up to 13 nm and so change which measurements reach a limit.
std::string OdbInch(double mm);
