#pragma once

// A synthetic six-layer board with its IPC-D-356 netlist and a BOM, written
// as Gerber, Excellon and CSV files, for the netlist comparison table's
// test and benchmark.
//
// Even nets are four top pads joined by a top track (327 records), odd nets
// four through-hole pins with pads on every copper layer joined by an inner
// track (317 records, access A00); every 97th net misses its track (an open)
// and every 101st touches its neighbour (a short). The BOM lists two
// designators per line.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace netlist_board {

constexpr int kPerRow = 70;
inline const char* const kLayers[] = {"gtl", "g2", "g3", "g4", "g5", "gbl"};

inline std::string Mm(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d", static_cast<int>(v * 1000.0 + (v >= 0 ? 0.5 : -0.5)));
    return buf;
}

inline bool IsPlugIn(int net) {
    return net % 2 == 1;
}

inline double NetX(int net, int pin) {
    return 5.0 + (net % kPerRow) * 4.0 + pin * 0.8;
}

inline double NetY(int net) {
    return 5.0 + (net / kPerRow) * 3.0;
}

// One netlist record of a pin (fixed columns: the access code starts in
// column 39).
inline std::string NetlistRecord(int net, int pin) {
    const bool plug = IsPlugIn(net);
    char rec[128];
    std::snprintf(rec, sizeof rec, "%s%-17s%-6s-%-4d %-6s%sX+%06dY+%06dX0500Y0500\n", plug ? "317" : "327",
                  ("N" + std::to_string(net)).c_str(), ("C" + std::to_string(net)).c_str(), pin + 1,
                  plug ? "D0300P" : "", plug ? "A00" : "A01", static_cast<int>(NetX(net, pin) * 1000),
                  static_cast<int>(NetY(net) * 1000));
    return rec;
}

// Writes board.<layer> for the six copper layers, board.drl, board.ipc and
// bom.csv (bomLines lines) into the folder.
inline void WriteBoard(const std::filesystem::path& folder, int nets, int bomLines) {
    std::filesystem::create_directories(folder);
    std::string copper[6], ipc, drill = "M48\nMETRIC\nT1C0.300\n%\nT1\n";
    for (std::string& c : copper) c = "%FSLAX33Y33*%\n%MOMM*%\n%ADD10C,0.150*%\n%ADD11C,0.500*%\n";
    ipc = "P  JOB   NETLIST TABLE\nP  UNITS CUST 1\n";
    for (int k = 0; k < nets; ++k) {
        const bool plug = IsPlugIn(k);
        const double y = NetY(k);
        for (int pin = 0; pin < 4; ++pin) {
            const std::string at = "X" + Mm(NetX(k, pin)) + "Y" + Mm(y) + "D03*\n";
            for (int l = 0; l < 6; ++l)
                if (plug || l == 0) copper[l] += "D11*\n" + at;
            if (plug) {
                char hole[64];
                std::snprintf(hole, sizeof hole, "X%.3fY%.3f\n", NetX(k, pin), y);
                drill += hole;
            }
            ipc += NetlistRecord(k, pin);
        }
        const int trackLayer = plug ? 1 + k % 4 : 0;
        const double end = k % 101 == 0 && k % kPerRow != kPerRow - 1 ? NetX(k + 1, 0) : NetX(k, 3);
        if (k % 97 != 0)
            copper[trackLayer] += "D10*\nX" + Mm(NetX(k, 0)) + "Y" + Mm(y) + "D02*\nX" + Mm(end) + "Y" + Mm(y) + "D01*\n";
    }
    for (int l = 0; l < 6; ++l) std::ofstream(folder / ("board." + std::string(kLayers[l]))) << copper[l] << "M02*\n";
    std::ofstream(folder / "board.drl") << drill << "M30\n";
    std::ofstream(folder / "board.ipc") << ipc << "999\n";
    std::ofstream bom(folder / "bom.csv");
    bom << "Designator,Footprint,Value\n";
    for (int i = 0; i < bomLines; ++i)
        bom << "\"C" << 2 * i << ",C" << 2 * i + 1 << "\",FP" << i % 50 << ",V" << i % 7 << "\n";
}

// The board's Gerber and Excellon paths, each ended by a line feed, as a
// Gerber set is opened.
inline std::wstring BoardPaths(const std::filesystem::path& folder) {
    std::wstring paths;
    for (const char* l : kLayers) paths += (folder / ("board." + std::string(l))).wstring() + L"\n";
    return paths + (folder / "board.drl").wstring() + L"\n";
}

}  // namespace netlist_board
