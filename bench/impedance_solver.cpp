// The service's impedance field solver against Debian's atlc, a
// finite-difference solver driven by bitmaps, for the eight structures in
// three geometries each (typical of 50 ohm single lines and 90/100 ohm
// pairs).
//
// atlc grounds the edges of its bitmap, so every comparison is made in a
// closed box: the bench draws the cross-section into a bitmap with a green
// frame (the box walls, and the planes), and our solver solves the same box
// with grounded walls. atlc runs at two pixel sizes (p and 2p, the finer one
// its finest practical grid here); the table gives its fine figure, the
// error of ours against it, and the Richardson estimate of atlc's converged
// figure from both (atlc's error falls about linearly with the pixel size).
// "open" is our figure for the open structure, the one the service answers.
// Times are CPU seconds: ours for one forward row of the open structure as
// the service solves it, atlc's for its fine run.
//
// transcalc (Debian's closed-form calculator, a GTK program without a batch
// mode) stands beside them for reference where it has the structure: the
// microstrip (Hammerstad-Jensen) and the coupled microstrip
// (Kirschning-Jansen), with the trapezoid's mean width, the gap at half its
// height and no solder mask, which it does not model. The bench writes its
// state file, starts it under xvfb-run, presses F3 (Analyze) and Ctrl+Q by
// XTest (this program again, with --press-keys) and reads the saved Z0.
//
// Usage: impedance_solver [--quick] [--keep DIR]
//   --quick: pixels twice as large (a quicker, coarser run)
//   --keep DIR: keep the bitmaps there
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <dlfcn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "programs/service/impedance/LineImpedance.h"

using namespace impedance;

namespace {

struct Row {
    std::string label;
    Geometry g;
    double pixel;  // um, atlc's fine pixel
};

const char* Name(Structure s) {
    static const char* names[] = {"",           "Outer Single",        "Inner Single",
                                  "Outer Diff", "Inner Diff",          "Outer Copper Single",
                                  "Outer Copper Diff", "Inner Copper Single", "Inner Copper Diff"};
    return names[static_cast<int>(s)];
}

// Three geometry sets; every length is a multiple of twice the set's pixel.
// H2 reaches from the trace's base to the upper plane.
std::vector<Row> Rows(double pixelScale) {
    struct Set {
        const char* name;
        double W1, W2, innerW1, innerW2, T1, H1, Er1, H2, Er2, S1, D1, C1, C2, C3, CEr, pixel;
    } sets[] = {
        {"A", 125, 110, 75, 65, 35, 100, 4.2, 135, 4.2, 150, 150, 20, 15, 20, 3.5, 1.25},
        {"B", 150, 137.5, 100, 90, 17.5, 75, 3.8, 142.5, 3.6, 125, 125, 12.5, 10, 12.5, 3.3, 1.25},
        {"C", 350, 335, 150, 135, 35, 200, 4.5, 215, 4.3, 250, 250, 25, 20, 25, 3.8, 2.5},
    };
    std::vector<Row> rows;
    for (int code = 1; code <= 8; ++code) {
        for (const Set& s : sets) {
            Geometry g;
            g.structure = static_cast<Structure>(code);
            g.W1 = s.W1;
            g.W2 = s.W2;
            g.T1 = s.T1;
            g.H1 = s.H1;
            g.Er1 = s.Er1;
            if (IsOuter(g.structure)) {
                g.C1 = s.C1;
                g.C2 = s.C2;
                g.C3 = IsDifferential(g.structure) ? s.C3 : 0;
                g.CEr = s.CEr;
            } else {
                // Between two planes a 50 ohm line is narrower.
                g.W1 = s.innerW1;
                g.W2 = s.innerW2;
                g.H2 = s.H2;
                g.Er2 = s.Er2;
            }
            if (IsDifferential(g.structure)) g.S1 = s.S1;
            if (IsCoplanar(g.structure)) g.D1 = s.D1;
            rows.push_back({s.name, g, s.pixel * pixelScale});
        }
    }
    return rows;
}

double RoundUp(double v, double step) { return std::ceil(v / step - 1e-9) * step; }

// The closed box of a row: half width and height, multiples of 2 pixels.
void Box(const Geometry& g, double pixel, double& halfWidth, double& top) {
    const CrossSection open(g);
    const double extent = std::max(open.Signal().x1, open.Signal().x3) + (IsCoplanar(g.structure) ? g.D1 : 0.0);
    if (IsOuter(g.structure)) {
        halfWidth = RoundUp(extent + 4 * open.TraceBase(), 2 * pixel);
        top = RoundUp(open.TraceBase() + g.T1 + 4 * open.TraceBase(), 2 * pixel);
    } else {
        halfWidth = RoundUp(extent + 4 * open.Top(), 2 * pixel);
        top = open.Top();
    }
}

void Put32(std::string& s, unsigned v) {
    for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xff);
}

// The box drawn in 24-bit colour, one pixel per p x p cell sampled at its
// centre: red the right (or only) trace, blue the left trace of a pair,
// green ground copper, the planes and the frame; dielectrics in colours of
// their own, named to atlc with -d.
std::string DrawBitmap(const CrossSection& box, double pixel, const std::string& path, std::string& options) {
    const int cols = static_cast<int>(std::lround(2 * box.HalfWidth() / pixel)) + 2;
    const int rows = static_cast<int>(std::lround(box.Top() / pixel)) + 2;
    std::map<double, unsigned> colours;
    const bool pair = IsDifferential(box.Geom().structure);
    const int stride = (cols * 3 + 3) / 4 * 4;
    std::string data(static_cast<size_t>(stride) * rows, '\0');
    for (int r = 0; r < rows; ++r) {  // r = 0 is the bottom row
        for (int c = 0; c < cols; ++c) {
            const double x = -box.HalfWidth() + (c - 0.5) * pixel;
            const double y = (r - 0.5) * pixel;
            unsigned colour;
            if (r == 0 || c == 0 || r == rows - 1 || c == cols - 1) {
                colour = 0x00ff00;
            } else if (box.Signal().Contains(std::fabs(x), y, 0)) {
                colour = (pair && x < 0) ? 0x0000ff : 0xff0000;
            } else if (box.HasGround() && box.Ground().Contains(std::fabs(x), y, 0)) {
                colour = 0x00ff00;
            } else {
                const double er = box.Permittivity(x, y, true);
                if (er == 1.0) {
                    colour = 0xffffff;
                } else {
                    auto it = colours.find(er);
                    if (it == colours.end()) it = colours.emplace(er, 0x203040u + 0x101010u * colours.size()).first;
                    colour = it->second;
                }
            }
            char* p = &data[static_cast<size_t>(r) * stride + c * 3];
            p[0] = static_cast<char>(colour & 0xff);
            p[1] = static_cast<char>((colour >> 8) & 0xff);
            p[2] = static_cast<char>((colour >> 16) & 0xff);
        }
    }
    std::string file = "BM";
    Put32(file, 54 + static_cast<unsigned>(data.size()));
    Put32(file, 0);
    Put32(file, 54);
    Put32(file, 40);
    Put32(file, static_cast<unsigned>(cols));
    Put32(file, static_cast<unsigned>(rows));
    file += std::string("\x01\x00\x18\x00", 4);
    Put32(file, 0);
    Put32(file, static_cast<unsigned>(data.size()));
    Put32(file, 2835);
    Put32(file, 2835);
    Put32(file, 0);
    Put32(file, 0);
    std::ofstream(path, std::ios::binary) << file << data;
    options.clear();
    for (const auto& [er, colour] : colours) {
        char text[64];
        std::snprintf(text, sizeof text, " -d %06x=%.6g", colour, er);
        options += text;
    }
    return path;
}

double ChildrenCpu() {
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return u.ru_utime.tv_sec + u.ru_utime.tv_usec * 1e-6 + u.ru_stime.tv_sec + u.ru_stime.tv_usec * 1e-6;
}

double OwnCpu() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

// atlc's Zo (single) or Zdiff (pair) for the bitmap, and its CPU time.
double RunAtlc(const std::string& bitmap, const std::string& options, bool pair, double& cpu) {
    const std::string command = "atlc -s -S" + options + " " + bitmap + " 2>&1";
    const double before = ChildrenCpu();
    FILE* out = popen(command.c_str(), "r");
    std::string text;
    char buffer[512];
    while (out && fgets(buffer, sizeof buffer, out)) text += buffer;
    if (out) pclose(out);
    cpu = ChildrenCpu() - before;
    const char* key = pair ? "Zdiff=" : "Zo=";
    const size_t at = text.find(key);
    if (at == std::string::npos) {
        std::fprintf(stderr, "atlc said: %s\n", text.c_str());
        return NAN;
    }
    return std::atof(text.c_str() + at + std::strlen(key));
}

// With --press-keys under the X display: F3, a second later Ctrl+Q, sent to
// the window under the pointer by XTest (its library loaded at run time:
// Debian ships no headers for it without the -dev package).
int PressKeys() {
    Display* display = XOpenDisplay(nullptr);
    void* xtst = dlopen("libXtst.so.6", RTLD_NOW);
    if (!display || !xtst) return 1;
    using KeyFn = int (*)(Display*, unsigned, int, unsigned long);
    using MoveFn = int (*)(Display*, int, int, int, unsigned long);
    auto key = reinterpret_cast<KeyFn>(dlsym(xtst, "XTestFakeKeyEvent"));
    auto move = reinterpret_cast<MoveFn>(dlsym(xtst, "XTestFakeMotionEvent"));
    if (!key || !move) return 1;
    move(display, -1, 200, 200, 0);
    XFlush(display);
    usleep(300000);
    auto tap = [&](KeySym symbol, bool control) {
        const KeyCode ctl = XKeysymToKeycode(display, XK_Control_L), k = XKeysymToKeycode(display, symbol);
        if (control) key(display, ctl, 1, 0);
        key(display, k, 1, 0);
        key(display, k, 0, 0);
        if (control) key(display, ctl, 0, 0);
        XFlush(display);
    };
    tap(XK_F3, false);
    usleep(1000000);
    tap(XK_q, true);
    usleep(300000);
    XCloseDisplay(display);
    return 0;
}

// transcalc's Z0 (microstrip) or 2 Z0o (coupled microstrip) of an outer
// row without mask; NAN for the other structures or when it did not answer.
double RunTranscalc(const Geometry& g, const std::string& self, const std::string& home) {
    if (g.structure != Structure::OuterSingle && g.structure != Structure::OuterDiff) return NAN;
    const bool pair = g.structure == Structure::OuterDiff;
    mkdir(home.c_str(), 0700);
    mkdir((home + "/.transcalc").c_str(), 0700);
    const std::string state = home + "/.transcalc/transcalc.trc";
    {
        std::ofstream out(state);
        out << "#\n# written by bench/impedance_solver\n#\n\n" << (pair ? "Coupled Microstrip" : "Microstrip") << "\n"
            << g.Er1 << " NA\n1 NA\n" << g.H1 << " um\n1e+20 mil\n" << g.T1 << " um\n5.8e+07 NA\n0 NA\n0 um\n"
            << "NULL NA\n0.001 GHz\nNULL NA\nNULL NA\n" << (g.W1 + g.W2) / 2 << " um\n";
        if (pair) out << g.S1 + (g.W1 - g.W2) / 2 << " um\n";
        out << "1 m\nNULL NA\n" << (pair ? "" : "NULL NA\n") << "Fix 0\nFix 0\n0 Ohm\n" << (pair ? "0 Ohm\n" : "")
            << "0 Deg\nNULL NA\n" << (pair ? "" : "NULL NA\n") << "Values are consistent\n";
    }
    const std::string command = "HOME=" + home + " timeout 60 xvfb-run -a sh -c 'transcalc >/dev/null 2>&1 & p=$!; sleep 3; " +
                                self + " --press-keys; sleep 1; kill $p 2>/dev/null; wait' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return NAN;
    std::ifstream in(state);
    std::string line;
    std::vector<double> ohms;
    while (std::getline(in, line)) {
        if (line.size() > 4 && line.compare(line.size() - 4, 4, " Ohm") == 0) ohms.push_back(std::atof(line.c_str()));
    }
    if (ohms.size() < (pair ? 2u : 1u)) return NAN;
    return pair ? 2 * ohms[1] : ohms[0];
}

std::string Figure(double v) {
    if (std::isnan(v)) return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", v);
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && !std::strcmp(argv[1], "--press-keys")) return PressKeys();
    char self[4096] = "";
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length > 0) self[length] = '\0';
    double scale = 1.0;
    std::string keep;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--quick")) scale = 2.0;
        else if (!std::strcmp(argv[i], "--keep") && i + 1 < argc) keep = argv[++i];
    }
    char folder[] = "/tmp/impedance_solver_XXXXXX";
    const std::string dir = keep.empty() ? std::string(mkdtemp(folder)) : keep;
    std::FILE* load = std::fopen("/proc/loadavg", "r");
    char loadText[128] = "";
    if (load && std::fgets(loadText, sizeof loadText, load)) std::printf("load at start: %s", loadText);
    if (load) std::fclose(load);
    std::printf("| structure | set | open (ours) | box (ours) | atlc fine | error %% | atlc -> 0 | ours ms | atlc s | ratio | transcalc |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|---|---|\n");
    double worstError = 0, worstRatio = 0;
    int n = 0;
    for (const Row& row : Rows(scale)) {
        const bool pair = IsDifferential(row.g.structure);
        // Ours, as the service answers a forward row (the open structure).
        const double t0 = OwnCpu();
        const double open = SolveLine(row.g).Impedance();
        const double oursCpu = OwnCpu() - t0;
        // Ours in atlc's box.
        double halfWidth = 0, top = 0;
        Box(row.g, row.pixel, halfWidth, top);
        const CrossSection box(row.g, halfWidth, top);
        FieldOptions closed;
        closed.groundedBox = true;
        const double boxed = SolveSection(box, closed, false).Impedance();
        // atlc at p and 2p.
        std::string options;
        const std::string stem = dir + "/row" + std::to_string(n++);
        double fineCpu = 0, coarseCpu = 0;
        const double fine = RunAtlc(DrawBitmap(box, row.pixel, stem + "-fine.bmp", options), options, pair, fineCpu);
        const double coarse =
            RunAtlc(DrawBitmap(box, 2 * row.pixel, stem + "-coarse.bmp", options), options, pair, coarseCpu);
        const double converged = 2 * fine - coarse;
        const double error = 100 * (boxed - fine) / fine;
        const double ratio = oursCpu / fineCpu;
        worstError = std::max(worstError, std::fabs(error));
        worstRatio = std::max(worstRatio, ratio);
        const double transcalc = RunTranscalc(row.g, self, stem + "-transcalc");
        std::printf("| %s | %s | %.2f | %.2f | %.2f | %+.2f | %.2f | %.0f | %.1f | 1/%.0f | %s |\n",
                    Name(row.g.structure), row.label.c_str(), open, boxed, fine, error, converged, oursCpu * 1000,
                    fineCpu, 1 / ratio, Figure(transcalc).c_str());
        std::fflush(stdout);
    }
    std::printf("worst error %.2f %%, worst time ratio 1/%.0f (pixels %.3g um and %.3g um for sets A, B; C twice)\n",
                worstError, 1 / worstRatio, 1.25 * scale, 2.5 * scale);
    return worstError <= 1.0 && worstRatio <= 0.1 ? 0 : 1;
}
