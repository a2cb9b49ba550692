#pragma once

// A generated fabrication set shaped like a large 14-layer board out of a
// commercial layout tool: 14 copper layers of tracks with arcs, pads and
// many small regions with rounded corners plus a few large pours, solder
// mask, paste and silkscreen layers, an outline, three mechanical layers
// whose drawing frames and dimension lines lie far outside the board, and
// composite drill files (plated and non-plated round holes and slots in
// one file, beside files of round holes only and of slots only). Inch 2.5
// absolute coordinates, multi-quadrant arcs. The set is written once per
// folder and then reused.
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace synthetic_set {

namespace fs = std::filesystem;

// Coordinates are in units of 1e-5 inch (format 2.5); the board is 8 x 6 in.
constexpr int kBoardW = 800000;
constexpr int kBoardH = 600000;

// Pin and via positions shared by the copper, mask and drill layers, so
// that holes land on pads as they do on a real board.
inline const std::vector<std::pair<int, int>>& Pins() {
    static const std::vector<std::pair<int, int>> pins = [] {
        std::mt19937 rng(7);
        std::uniform_int_distribution<int> x(10000, kBoardW - 10000), y(10000, kBoardH - 10000);
        std::vector<std::pair<int, int>> out(4000);
        for (auto& p : out) p = {x(rng), y(rng)};
        return out;
    }();
    return pins;
}

class Writer {
public:
    explicit Writer(unsigned seed) : m_rng(seed) {}
    int X() { return std::uniform_int_distribution<int>(2000, kBoardW - 2000)(m_rng); }
    int Y() { return std::uniform_int_distribution<int>(2000, kBoardH - 2000)(m_rng); }
    int Step(int span) { return std::uniform_int_distribution<int>(-span, span)(m_rng); }
    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_rng); }
    void Line(const char* fmt, ...) __attribute__((format(printf, 2, 3))) {
        char buf[256];
        va_list args;
        va_start(args, fmt);
        const int n = std::vsnprintf(buf, sizeof buf, fmt, args);
        va_end(args);
        m_text.append(buf, static_cast<std::size_t>(n));
    }
    void Header() {
        Line("G04 generated benchmark layer*\n%%FSLAX25Y25*%%\n%%MOIN*%%\nG75*\n%%LPD*%%\n");
        Line("%%ADD10C,0.00600*%%\n%%ADD11C,0.01000*%%\n%%ADD12R,0.06000X0.05000*%%\n%%ADD13C,0.06000*%%\n");
        Line("%%ADD14O,0.08000X0.04000*%%\n%%ADD15C,0.00500*%%\n");
    }
    // A track of a few pieces, every third piece a quarter arc.
    void Track() {
        int x = X(), y = Y();
        Line("D%d*\nX%dY%dD02*\n", 10 + Pick(2), x, y);
        for (int piece = 0; piece < 3; ++piece) {
            if (piece == 1 && Pick(3) == 0) {
                const int r = 2000 + Pick(8000);
                // A quarter arc around a centre r to the right of the pen.
                Line("G03X%dY%dI%dJ0D01*\nG01*\n", x + r, y - r, r);
                x += r;
                y -= r;
            } else {
                x += Step(20000);
                y += Step(20000);
                Line("X%dY%dD01*\n", x, y);
            }
        }
    }
    // The draws are taken last argument first, the order in which gcc
    // evaluated the arguments when the recorded digests were taken (the
    // order of a call's arguments is the compiler's choice).
    void Pad() {
        const int y = Y(), x = X(), aperture = 12 + Pick(3);
        Line("D%d*\nX%dY%dD03*\n", aperture, x, y);
    }
    // A round pad on every pin.
    void PinPads() {
        Line("D13*\n");
        for (const auto& p : Pins()) Line("X%dY%dD03*\n", p.first, p.second);
    }
    // A rectangle with rounded corners: four edges and four quarter arcs.
    void RoundedRegion() {
        const int x = X(), y = Y(), w = 3000 + Pick(20000), h = 3000 + Pick(20000), r = 800;
        Line("G36*\nX%dY%dD02*\nG01X%dY%dD01*\n", x + r, y, x + w - r, y);
        Line("G03X%dY%dI0J%dD01*\nG01X%dY%dD01*\n", x + w, y + r, r, x + w, y + h - r);
        Line("G03X%dY%dI%dJ0D01*\nG01X%dY%dD01*\n", x + w - r, y + h, -r, x + r, y + h);
        Line("G03X%dY%dI0J%dD01*\nG01X%dY%dD01*\n", x, y + h - r, -r, x, y + r);
        Line("G03X%dY%dI%dJ0D01*\nG01*\nG37*\n", x + r, y, r);
    }
    // A pour of many vertices: a wavy band across the board.
    void LargePour(int vertices) {
        const int y0 = Y() / 2;
        Line("G36*\nX%dY%dD02*\nG01*\n", 1000, y0);
        for (int i = 1; i <= vertices; ++i)
            Line("X%dY%dD01*\n", 1000 + static_cast<int>(1LL * (kBoardW - 2000) * i / vertices), y0 + 20000 + Step(3000));
        Line("X%dY%dD01*\nX%dY%dD01*\n", kBoardW - 1000, y0 + 80000, 1000, y0 + 80000);
        Line("X%dY%dD01*\nG37*\n", 1000, y0);
    }
    // A drawing frame around a sheet far outside the board, with dimension
    // lines from the board to the frame.
    void FarFrame(int offset) {
        const int lo = -offset, hiX = kBoardW + offset, hiY = kBoardH + offset;
        Line("D15*\nX%dY%dD02*\nX%dY%dD01*\nX%dY%dD01*\nX%dY%dD01*\nX%dY%dD01*\n", lo, lo, hiX, lo, hiX, hiY, lo,
             hiY, lo, lo);
        for (int i = 0; i < 50; ++i) {
            const int end = lo + Pick(offset), y = Y(), x = X();  // last argument first, as in Pad
            Line("X%dY%dD02*\nX%dY%dD01*\n", x, y, end, lo);
        }
    }
    void Write(const fs::path& path) {
        Line("M02*\n");
        std::ofstream(path, std::ios::binary) << m_text;
        m_text.clear();
    }
    void Raw(const std::string& text) { m_text += text; }
    std::string& Text() { return m_text; }

private:
    std::mt19937 m_rng;
    std::string m_text;
};

inline void WriteCopper(const fs::path& path, unsigned seed) {
    Writer w(seed);
    w.Header();
    for (int i = 0; i < 5000; ++i) w.Track();
    w.PinPads();
    for (int i = 0; i < 1500; ++i) w.Pad();
    for (int i = 0; i < 1200; ++i) w.RoundedRegion();
    for (int i = 0; i < 4; ++i) w.LargePour(4000);
    w.Write(path);
}

// A mask or paste layer: with `pins` an opening on every pin, and `pads`
// more.
inline void WritePads(const fs::path& path, unsigned seed, int pads, bool pins) {
    Writer w(seed);
    w.Header();
    if (pins) w.PinPads();
    for (int i = 0; i < pads; ++i) w.Pad();
    w.Write(path);
}

inline void WriteSilk(const fs::path& path, unsigned seed) {
    Writer w(seed);
    w.Header();
    for (int i = 0; i < 4000; ++i) w.Track();
    w.Write(path);
}

inline void WriteOutline(const fs::path& path) {
    Writer w(1);
    w.Header();
    w.Line("D15*\nX0Y0D02*\nX%dY0D01*\nX%dY%dD01*\nX0Y%dD01*\nX0Y0D01*\n", kBoardW, kBoardW, kBoardH, kBoardH);
    w.Write(path);
}

// A mechanical layer: its frame `offset` outside the board (40 in is about
// a metre), a few hundred strokes of notes on the board.
inline void WriteMechanical(const fs::path& path, unsigned seed, int offset) {
    Writer w(seed);
    w.Header();
    w.FarFrame(offset);
    for (int i = 0; i < 400; ++i) w.Track();
    w.Write(path);
}

// A drill file: six tools, each with `hits` holes on the pins from `first`
// on, of which every `slotEvery`-th is a slot across its pin (0: none).
// `types` writes plated and non-plated sections in one file, as composite
// drill output does.
inline void WriteDrill(const fs::path& path, std::size_t first, int hits, int slotEvery, bool types) {
    Writer w(1);
    const double sizes[] = {0.0100, 0.0120, 0.0160, 0.0315, 0.0400, 0.1250};
    w.Line("M48\n;FILE_FORMAT=2:5\nINCH,TZ\n");
    for (int t = 0; t < 6; ++t) {
        if (types && (t == 0 || t == 5)) w.Line(t == 0 ? ";TYPE=PLATED\n" : ";TYPE=NON_PLATED\n");
        w.Line("T%dF00S00C%.4f\n", t + 1, sizes[t]);
    }
    w.Line("%%\nG90\nG05\n");
    for (int t = 0; t < 6; ++t) {
        w.Line("T%d\n", t + 1);
        for (int i = 0; i < hits; ++i) {
            const auto& pin = Pins()[(first + static_cast<std::size_t>(t * hits + i)) % Pins().size()];
            const int x = pin.first, y = pin.second;
            if (slotEvery > 0 && i % slotEvery == 0)
                w.Line("X%dY%dG85X%dY%d\n", x - 1500, y, x + 1500, y);
            else
                w.Line("X%dY%d\n", x, y);
        }
    }
    w.Line("M30\n");
    std::ofstream(path, std::ios::binary) << w.Text();
}

// Writes the set into `dir` unless it is there already (a file beside the
// folder marks it complete); returns the folder.
inline fs::path MakeSet(const fs::path& dir) {
    const fs::path done = dir.string() + ".done";
    if (fs::exists(done)) return dir;
    fs::create_directories(dir);
    const std::string base = (dir / "BOARD").string();
    const char* copper[14] = {"GTL", "G1", "G2", "G3", "G4", "G5", "G6", "G7", "G8", "G9", "G10", "G11", "G12", "GBL"};
    for (int i = 0; i < 14; ++i) WriteCopper(base + "." + copper[i], 100u + i);
    WritePads(base + ".GTS", 200, 1500, true);
    WritePads(base + ".GBS", 201, 1500, true);
    WritePads(base + ".GTP", 202, 2500, false);
    WritePads(base + ".GBP", 203, 2500, false);
    WriteSilk(base + ".GTO", 204);
    WriteSilk(base + ".GBO", 205);
    WriteOutline(base + ".GKO");
    WriteMechanical(base + ".GM1", 206, 4000000);
    WriteMechanical(base + ".GM2", 207, 2500000);
    WriteMechanical(base + ".GM13", 208, 1500000);
    WriteDrill(base + ".TXT", 0, 400, 4, true);
    WriteDrill(base + "-RoundHoles.TXT", 2400, 180, 0, false);
    WriteDrill(base + "-SlotHoles.TXT", 3480, 80, 1, false);
    std::ofstream(done) << "written\n";
    return dir;
}

}  // namespace synthetic_set
