#pragma once

#include <string>

// A small stroke font in the ODB++ font format: a cell of 0.6 x 1.0 whose
// "+" sits in its middle, so that the cell's lower-left corner is (0, 0).
inline const char* const kFixtureFont =
    "XSIZE  0.600000\n"
    "YSIZE  1.000000\n"
    "OFFSET 0.100000\n"
    "CHAR +\n"
    "LINE 0.100000 0.500000 0.500000 0.500000 P R 0.012000\n"
    "LINE 0.300000 0.300000 0.300000 0.700000 P R 0.012000\n"
    "ECHAR\n"
    "CHAR A\n"
    "LINE 0.000000 0.000000 0.300000 1.000000 P R 0.012000\n"
    "LINE 0.300000 1.000000 0.600000 0.000000 P R 0.012000\n"
    "LINE 0.150000 0.500000 0.450000 0.500000 P R 0.012000\n"
    "ECHAR\n"
    "CHAR B\n"
    "LINE 0.000000 0.000000 0.600000 1.000000 P R 0.020000\n"
    "ECHAR\n"
    "CHAR 1\n"
    "LINE 0.300000 0.000000 0.300000 1.000000 P R 0.012000\n"
    "ECHAR\n"
    "CHAR 7\n"
    "LINE 0.000000 1.000000 0.600000 1.000000 P R 0.012000\n"
    "LINE 0.600000 1.000000 0.200000 0.000000 P R 0.012000\n"
    "ECHAR\n";
