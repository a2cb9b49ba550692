#pragma once

// Drill files written by tests and benchmarks of the Excellon format guesser:
// pad positions, fixed-digit coordinate texts and the drill layer's text.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "boardkit/camio/FileFormat.h"
#include "boardkit/model/ZrLayerref.h"
#include "geometry/AcGePoint2d.h"

// Positions of the pads of the test boards: an irregular spread over about
// 140 x 90 mm (or the given size in micrometres), on a 0.001 mm grid, ending
// with a pad at (120.5, 93.25).
inline std::vector<AcGePoint2d> PadPositions(int count, int widthUm = 140000, int heightUm = 90000) {
    std::vector<AcGePoint2d> out;
    unsigned s = 12345;
    for (int i = 0; i < count; ++i) {
        s = s * 1103515245u + 12345u;
        const double x = 5.0 + (s >> 8) % static_cast<unsigned>(widthUm) / 1000.0;
        s = s * 1103515245u + 12345u;
        const double y = 5.0 + (s >> 8) % static_cast<unsigned>(heightUm) / 1000.0;
        out.emplace_back(x, y);
    }
    out.emplace_back(120.5, 93.25);  // a 6-digit coordinate in micrometres
    return out;
}

// Fixed-digit text of a millimetre value in metric 3:3 with leading zeros
// omitted.
inline std::string Metric33(double mm) {
    const long v = std::lround(mm * 1000);
    return std::to_string(v);
}

// Inch 2:4 with every digit written.
inline std::string Inch24(double mm) {
    const long v = std::lround(mm / 25.4 * 10000);
    char b[32];
    std::snprintf(b, sizeof b, "%s%06ld", v < 0 ? "-" : "", std::labs(v));
    return b;
}

inline void SetDrillText(ZrLayerref* drill, const std::string& text) {
    char* buf = new char[text.size() + 1];
    std::memcpy(buf, text.c_str(), text.size() + 1);
    drill->SetFileFormat(FileFormat::Create(FILE_EXCELLON, L"/job/board.drl", buf, static_cast<int>(text.size()),
                                            3, 3, ZR_UNIT_MM, true, ZERO_TRAILING, 0, 0));
}

inline std::string DrillText(const std::vector<AcGePoint2d>& holes, std::string (*coord)(double), double dx, double dy,
                      const char* tool) {
    std::string t = "M48\n";
    t += tool;
    t += "\n%\nT1\n";
    for (const AcGePoint2d& p : holes) t += "X" + coord(p.x + dx) + "Y" + coord(p.y + dy) + "\n";
    return t + "M30\n";
}

