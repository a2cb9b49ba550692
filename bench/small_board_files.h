#pragma once

// The small boards of the small-board benchmarks, as a designer plots them:
// Gerber X2 copper, masks, legend and outline, an Excellon drill and an
// IPC-D-356 netlist, written into a folder.
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace small_board {

// A board generator: `nets` nets on a grid, each two pads on the top joined by
// a track, a via down to the bottom and, on a board of more layers, a track on each
// inner layer; a pour-free plot with masks, a legend and the outline.
struct BoardSpec {
    int nets;
    int copperLayers;
};

inline std::string Mm(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%ld", std::lround(v * 1e6));
    return text;
}

inline std::string GerberHeader(const std::string& function) {
    return "%TF.GenerationSoftware,Pellora,bench,1*%\n%TF.FileFunction," + function +
           "*%\n%FSLAX46Y46*%\n%MOMM*%\n%LPD*%\n";
}

inline void WriteText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

struct NetGeometry {
    double x, y;  // the first pad; the second is 2.5 mm to the right, the via 1.25 below
};

inline std::vector<NetGeometry> NetGrid(int nets, double& width, double& height) {
    const int columns = 10;
    std::vector<NetGeometry> grid;
    for (int i = 0; i < nets; ++i) grid.push_back({3.0 + (i % columns) * 4.0, 3.0 + (i / columns) * 3.0});
    width = 3.0 + columns * 4.0;
    height = 3.0 + ((nets + columns - 1) / columns) * 3.0 + 1.0;
    return grid;
}

// The flashes of a copper or mask file: both pads of every net on the top
// (aperture D11), and every via (D12).
inline std::string PadFlashes(const std::vector<NetGeometry>& grid, bool top) {
    std::string text;
    if (top) {
        text += "D11*\n";
        for (const NetGeometry& n : grid)
            text += "X" + Mm(n.x) + "Y" + Mm(n.y) + "D03*\nX" + Mm(n.x + 2.5) + "Y" + Mm(n.y) + "D03*\n";
    }
    text += "D12*\n";
    for (const NetGeometry& n : grid) text += "X" + Mm(n.x + 1.25) + "Y" + Mm(n.y - 1.25) + "D03*\n";
    return text;
}

inline std::string CopperFile(const BoardSpec& spec, const std::vector<NetGeometry>& grid, int layer) {
    const bool top = layer == 1, bottom = layer == spec.copperLayers;
    std::string text = GerberHeader("Copper,L" + std::to_string(layer) + (top ? ",Top" : bottom ? ",Bot" : ",Inr"));
    text += "%ADD10C,0.250000*%\n%ADD11R,1.000000X0.800000*%\n%ADD12C,0.600000*%\n";
    text += PadFlashes(grid, top);
    text += "D10*\n";
    for (const NetGeometry& n : grid) {
        if (top) {
            text += "X" + Mm(n.x) + "Y" + Mm(n.y) + "D02*\nX" + Mm(n.x + 2.5) + "Y" + Mm(n.y) + "D01*\n";
            text += "X" + Mm(n.x + 1.25) + "Y" + Mm(n.y) + "D02*\nX" + Mm(n.x + 1.25) + "Y" + Mm(n.y - 1.25) + "D01*\n";
        } else {
            text += "X" + Mm(n.x + 1.25) + "Y" + Mm(n.y - 1.25) + "D02*\nX" + Mm(n.x + 3.2) + "Y" + Mm(n.y - 1.25) +
                    "D01*\n";
        }
    }
    return text + "M02*\n";
}

inline std::string MaskFile(const std::vector<NetGeometry>& grid, bool top) {
    std::string text = GerberHeader(std::string("Soldermask,") + (top ? "Top" : "Bot"));
    text += "%ADD11R,1.100000X0.900000*%\n%ADD12C,0.700000*%\n";
    text += PadFlashes(grid, top);
    return text + "M02*\n";
}

inline std::string LegendFile(const std::vector<NetGeometry>& grid) {
    std::string text = GerberHeader("Legend,Top") + "%ADD10C,0.150000*%\nD10*\n";
    for (const NetGeometry& n : grid)
        text += "X" + Mm(n.x - 0.8) + "Y" + Mm(n.y + 0.8) + "D02*\nX" + Mm(n.x + 3.3) + "Y" + Mm(n.y + 0.8) + "D01*\n";
    return text + "M02*\n";
}

inline std::string OutlineFile(double w, double h) {
    return GerberHeader("Profile,NP") + "%ADD10C,0.100000*%\nD10*\nX0Y0D02*\nX" + Mm(w) + "Y0D01*\nX" + Mm(w) +
           "Y" + Mm(h) + "D01*\nX0Y" + Mm(h) + "D01*\nX0Y0D01*\nM02*\n";
}

inline std::string DrillFile(const BoardSpec& spec, const std::vector<NetGeometry>& grid) {
    std::string text = "M48\n; #@! TF.FileFunction,Plated,1," + std::to_string(spec.copperLayers) +
                       ",PTH\nMETRIC\nT1C0.300\n%\nG90\nG05\nT1\n";
    char line[64];
    for (const NetGeometry& n : grid) {
        std::snprintf(line, sizeof line, "X%.3fY%.3f\n", n.x + 1.25, n.y - 1.25);
        text += line;
    }
    return text + "M30\n";
}

// IPC-D-356 test points: both pads and the via of every net.
inline std::string NetlistFile(const std::vector<NetGeometry>& grid) {
    std::string text = "P  JOB   bench\nP  UNITS CUST 1\n";
    auto record = [&text](const char* code, int net, double x, double y, const char* hole) {
        std::string line(80, ' ');
        const std::string name = "N" + std::to_string(net);
        line.replace(0, 3, code);
        line.replace(3, name.size(), name);
        if (hole[0]) line.replace(32, 5, hole);
        char xy[32];
        std::snprintf(xy, sizeof xy, "X+%06ldY+%06ld", std::lround(x * 1000), std::lround(y * 1000));
        line.replace(41, 16, xy);
        text += line + "\n";
    };
    for (std::size_t i = 0; i < grid.size(); ++i) {
        const NetGeometry& n = grid[i];
        record("327", static_cast<int>(i), n.x, n.y, "");
        record("327", static_cast<int>(i), n.x + 2.5, n.y, "");
        record("317", static_cast<int>(i), n.x + 1.25, n.y - 1.25, "D0300");
    }
    return text + "999\n";
}

// Writes the board's files into the folder, the netlist under the name
// given; returns the paths of the plot files (without the netlist).
inline std::vector<std::string> WriteBoard(const BoardSpec& spec, const std::string& folder,
                                           const std::string& netlistName, std::string& netlist) {
    mkdir(folder.c_str(), 0755);
    double w = 0, h = 0;
    const std::vector<NetGeometry> grid = NetGrid(spec.nets, w, h);
    std::vector<std::pair<std::string, std::string>> files;
    for (int l = 1; l <= spec.copperLayers; ++l) {
        const std::string name = l == 1 ? "F_Cu" : l == spec.copperLayers ? "B_Cu" : "In" + std::to_string(l - 1) + "_Cu";
        files.emplace_back("board-" + name + ".gbr", CopperFile(spec, grid, l));
    }
    files.emplace_back("board-F_Mask.gbr", MaskFile(grid, true));
    files.emplace_back("board-B_Mask.gbr", MaskFile(grid, false));
    files.emplace_back("board-F_Silkscreen.gbr", LegendFile(grid));
    files.emplace_back("board-Edge_Cuts.gbr", OutlineFile(w, h));
    files.emplace_back("board-PTH.drl", DrillFile(spec, grid));
    std::vector<std::string> paths;
    for (const auto& f : files) {
        WriteText(folder + "/" + f.first, f.second);
        paths.push_back(folder + "/" + f.first);
    }
    netlist = folder + "/" + netlistName;
    WriteText(netlist, NetlistFile(grid));
    return paths;
}

}  // namespace small_board
