// The whole headless process on real small boards: `Pellora JOB FOLDER` run
// as a user runs it, its process CPU and wall time, the time of each audit
// item (from its audit-log line), and KiCad's own DRC of the same board
// beside it when KiCad is installed, as a ratio.
//
// The boards: the KiCad demo boards of kicad-demos with at least ten nets
// (2 and 4 copper layers) and a six-layer board made from one, plotted with
// their IPC-D-356 netlist by scripts/kicad_boards/bench_boards.py (Debian's
// /usr/bin/python3, which holds pcbnew) into the benchmark's folder, or taken
// from PELLORA_BENCH_BOARDS (a folder that script plotted). Without KiCad the
// committed plots of testdata/kicad-boards are run, without a KiCad figure.
// Beside them: the fixed costs (the process started and ended with nothing to
// do, and a board of one net audited whole), the 12-layer siemens set and the
// six-layer OrCAD set (plane layers of thousands of vertices) of the test
// data, and generated six-layer boards of 1000 to 4000 nets, whose times show
// how the run grows with the features.
//
// KiCad's figures: its DRC call (pcbnew.WriteDRCReport) and the whole Python
// process that loads the board and runs it, in CPU seconds. "ratio" is our
// whole process's CPU over KiCad's whole DRC process; "ratio drc" over the
// DRC call alone. The machine's load is printed with the table: wall times
// follow it, CPU times much less. The renderer's shader cache is on, as on a
// user's machine, and filled by an untimed first run; a first run on a fresh
// machine compiles the shaders (about 0.3 s more).
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "small_board_files.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

const std::string kLauncher = PELLORA_PROGRAM_DIR "/Pellora";
const std::string kSource = PELLORA_SOURCE_DIR;
const std::string kTestData = PELLORA_TESTDATA_DIR;
const char* kKiCadPython = "/usr/bin/python3";

struct Board {
    std::string name;
    std::string folder;
    std::string kicadBoard;  // the .kicad_pcb KiCad's DRC runs on; empty: none
    int layers = 0;
    int nets = 0;
};

struct ChildRun {
    bool ok = false;
    int status = -1;
    double cpu = 0;   // seconds, user and system of the process and its threads
    double wall = 0;  // seconds
    std::string out;
};

std::string BenchRoot() {
    static const std::string root = [] {
        const std::string r = "/tmp/pellora_small_board_process_" + std::to_string(getpid());
        fs::create_directories(r + "/home");
        return r;
    }();
    return root;
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs the program with its output to a file; a home and data folders of the
// benchmark's own, so that the rule file beside the program is the one read.
ChildRun Spawn(const std::vector<std::string>& args) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string v(*e);
        bool own = false;
        for (const char* name : {"HOME=", "XDG_DATA_HOME=", "XDG_CONFIG_HOME=", "XDG_CACHE_HOME=", "QT_QPA_PLATFORM=",
                                 "MESA_SHADER_CACHE_DISABLE="})
            own = own || v.rfind(name, 0) == 0;
        if (!own) env.push_back(v);
    }
    // The renderer's shader cache is on, as on a user's machine, in the
    // benchmark's own cache folder; the warm-up run fills it.
    const std::string home = BenchRoot() + "/home";
    env.push_back("HOME=" + home);
    env.push_back("XDG_DATA_HOME=" + home + "/.local/share");
    env.push_back("XDG_CONFIG_HOME=" + home + "/.config");
    env.push_back("XDG_CACHE_HOME=" + home + "/.cache");
    std::vector<char*> envp, argv;
    for (std::string& e : env) envp.push_back(&e[0]);
    envp.push_back(nullptr);
    std::vector<std::string> a = args;
    for (std::string& s : a) argv.push_back(&s[0]);
    argv.push_back(nullptr);
    const std::string outPath = BenchRoot() + "/child.out";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    ChildRun run;
    pid_t pid = 0;
    const auto start = std::chrono::steady_clock::now();
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return run;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return run;
    run.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.cpu = usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    run.ok = WIFEXITED(status);
    run.status = run.ok ? WEXITSTATUS(status) : -1;
    run.out = ReadText(outPath);
    return run;
}

// ---- the boards ----

// Copper layers: the Gerber X2 files whose function is copper.
int CopperLayers(const std::string& folder) {
    int n = 0;
    for (const fs::directory_entry& e : fs::directory_iterator(folder))
        if (ReadText(e.path().string()).find("%TF.FileFunction,Copper") != std::string::npos) ++n;
    return n;
}

// Nets: the names of the IPC-D-356 records, columns 4 to 17.
int NetlistNets(const std::string& folder) {
    std::set<std::string> names;
    for (const fs::directory_entry& e : fs::directory_iterator(folder)) {
        if (e.path().extension() != ".d356" && e.path().extension() != ".ipc") continue;
        std::istringstream lines(ReadText(e.path().string()));
        for (std::string line; std::getline(lines, line);)
            if (line.size() > 17 && (line.rfind("317", 0) == 0 || line.rfind("327", 0) == 0)) {
                std::string name = line.substr(3, 14);
                name.erase(name.find_last_not_of(' ') + 1);
                if (!name.empty() && name != "N/C") names.insert(name);
            }
    }
    return static_cast<int>(names.size());
}

Board Describe(const std::string& name, const std::string& folder, const std::string& kicadBoard) {
    Board b{name, folder, kicadBoard};
    b.layers = CopperLayers(folder);
    b.nets = NetlistNets(folder);
    return b;
}

bool KiCadPresent() {
    const ChildRun r = Spawn({kKiCadPython, "-c", "import pcbnew"});
    return r.ok && r.status == 0;
}

std::vector<Board> KiCadBoards() {
    std::string root;
    if (const char* given = std::getenv("PELLORA_BENCH_BOARDS")) {
        root = given;
    } else if (KiCadPresent()) {
        root = BenchRoot() + "/kicad";
        std::fprintf(stderr, "plotting the KiCad demo boards into %s\n", root.c_str());
        const ChildRun r = Spawn({kKiCadPython, kSource + "/scripts/kicad_boards/bench_boards.py", "plot", root});
        if (!r.ok || r.status != 0) root.clear();
    }
    std::vector<Board> boards;
    if (!root.empty() && fs::is_directory(root)) {
        for (const fs::directory_entry& e : fs::directory_iterator(root))
            if (fs::exists(e.path() / "board.kicad_pcb"))
                boards.push_back(
                    Describe(e.path().filename().string(), e.path().string(), (e.path() / "board.kicad_pcb").string()));
    } else {
        const fs::path committed = fs::path(kSource) / "testdata" / "kicad-boards";
        if (fs::is_directory(committed))
            for (const fs::directory_entry& e : fs::directory_iterator(committed))
                if (fs::is_directory(e.path() / "clean"))
                    boards.push_back(Describe(e.path().filename().string(), (e.path() / "clean").string(), ""));
    }
    std::sort(boards.begin(), boards.end(), [](const Board& a, const Board& b) {
        return std::make_pair(a.layers, a.nets) < std::make_pair(b.layers, b.nets);
    });
    return boards;
}

Board GeneratedBoard(int nets, int layers) {
    const std::string name = "generated_" + std::to_string(layers) + "l_" + std::to_string(nets);
    const std::string folder = BenchRoot() + "/" + name;
    std::string netlist;
    small_board::WriteBoard(small_board::BoardSpec{nets, layers}, folder, "board.ipc", netlist);
    return Describe(name, folder, "");
}

// ---- one run ----

// The audit log folder of today beside the program.
std::string TodaysLog() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char day[16];
    std::strftime(day, sizeof day, "%Y-%m-%d", &local);
    return PELLORA_PROGRAM_DIR "/AuditLog/" + std::string(day);
}

// Item name -> its log's time cell (ms) on the lines of this input, summed
// over the lines the run added after the sizes the files had before it.
std::map<std::string, double> ItemTimes(const std::string& input, const std::map<std::string, std::uintmax_t>& before) {
    std::map<std::string, double> times;
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(TodaysLog(), ec)) {
        if (e.path().extension() != ".csv" || e.path().filename() == "all.csv") continue;
        const auto it = before.find(e.path().string());
        const std::string text = ReadText(e.path().string()).substr(it == before.end() ? 0 : it->second);
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind(input + ",", 0) != 0) continue;
            times[e.path().stem().string()] += std::atof(line.substr(line.find_last_of(',') + 1).c_str());
        }
    }
    return times;
}

std::map<std::string, std::uintmax_t> LogSizes() {
    std::map<std::string, std::uintmax_t> sizes;
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(TodaysLog(), ec)) sizes[e.path().string()] = e.file_size();
    return sizes;
}

double AuditSeconds(const std::string& out) {
    const std::string key = "audit finished in ";
    const std::size_t at = out.find(key);
    return at == std::string::npos ? -1 : std::atof(out.c_str() + at + key.size());
}

struct KiCadFigures {
    double drc = 0;      // the DRC call, CPU seconds
    double process = 0;  // the whole Python process, CPU seconds
};

KiCadFigures KiCadDrc(const std::string& kicadBoard) {
    const ChildRun r = Spawn({kKiCadPython, kSource + "/scripts/kicad_boards/bench_boards.py", "drc", kicadBoard});
    KiCadFigures f;
    if (!r.ok || r.status != 0 || r.out.rfind("drc ", 0) != 0) return f;
    f.drc = std::atof(r.out.c_str() + 4);
    f.process = r.cpu;
    return f;
}

struct Row {
    Board board;
    double cpu = 0, wall = 0, audit = 0;
    KiCadFigures kicad;
    std::map<std::string, double> items;
};
std::vector<Row> g_rows;

void BM_WholeProcess(benchmark::State& state, const Board& board) {
    Row row;
    row.board = board;
    for (auto _ : state) {
        const auto sizes = LogSizes();
        const ChildRun r = Spawn({kLauncher, board.name, board.folder});
        if (!r.ok || r.status > 250 || AuditSeconds(r.out) < 0) {
            state.SkipWithError(("the audit did not complete, status " + std::to_string(r.status)).c_str());
            return;
        }
        row.cpu += r.cpu;
        row.wall += r.wall;
        row.audit += AuditSeconds(r.out);
        for (const auto& [name, ms] : ItemTimes(board.folder, sizes)) row.items[name] += ms;
    }
    const double n = static_cast<double>(state.iterations());
    row.cpu /= n, row.wall /= n, row.audit /= n;
    for (auto& item : row.items) item.second /= n;
    if (!board.kicadBoard.empty()) row.kicad = KiCadDrc(board.kicadBoard);
    state.counters["layers"] = board.layers;
    state.counters["nets"] = board.nets;
    state.counters["cpu s"] = row.cpu;
    state.counters["wall s"] = row.wall;
    state.counters["audit s"] = row.audit;
    if (row.kicad.process > 0) {
        state.counters["kicad drc s"] = row.kicad.drc;
        state.counters["kicad process s"] = row.kicad.process;
        state.counters["ratio"] = row.cpu / row.kicad.process;
    }
    g_rows.push_back(row);
}

// The fixed cost of a process: started and ended at once (one argument, the
// usage answer), after the libraries are loaded and the application object
// is made.
void BM_ProcessStartUp(benchmark::State& state) {
    double cpu = 0, wall = 0;
    for (auto _ : state) {
        const ChildRun r = Spawn({kLauncher, "usage"});
        if (!r.ok || r.status != 251) {
            state.SkipWithError("the launcher did not give its usage answer");
            return;
        }
        cpu += r.cpu, wall += r.wall;
    }
    state.counters["cpu s"] = cpu / static_cast<double>(state.iterations());
    state.counters["wall s"] = wall / static_cast<double>(state.iterations());
}

void PrintTable() {
    if (g_rows.empty()) return;
    double load[3] = {0, 0, 0};
    if (std::FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf %lf %lf", &load[0], &load[1], &load[2]) != 3) load[0] = -1;
        std::fclose(f);
    }
    std::printf("\nwhole process, seconds (load %.1f %.1f %.1f on %ld cores)\n", load[0], load[1], load[2],
                sysconf(_SC_NPROCESSORS_ONLN));
    std::printf("%-24s %6s %5s %7s %7s %7s %9s %11s %6s %9s\n", "board", "layers", "nets", "cpu", "wall", "audit",
                "kicad drc", "kicad proc.", "ratio", "ratio drc");
    for (const Row& r : g_rows) {
        std::printf("%-24s %6d %5d %7.3f %7.3f %7.3f", r.board.name.c_str(), r.board.layers, r.board.nets, r.cpu,
                    r.wall, r.audit);
        if (r.kicad.process > 0)
            std::printf(" %9.3f %11.3f %6.2f %9.2f\n", r.kicad.drc, r.kicad.process, r.cpu / r.kicad.process,
                        r.kicad.drc > 0 ? r.cpu / r.kicad.drc : 0.0);
        else
            std::printf(" %9s %11s %6s %9s\n", "-", "-", "-", "-");
    }
    std::printf("\nitem times, ms (from the audit log), the items of 1 ms and more, largest first\n");
    for (const Row& r : g_rows) {
        std::vector<std::pair<double, std::string>> items;
        double sum = 0;
        for (const auto& [name, ms] : r.items) {
            sum += ms;
            if (ms >= 1) items.emplace_back(ms, name);
        }
        std::sort(items.rbegin(), items.rend());
        std::printf("%-24s sum %.0f:", r.board.name.c_str(), sum);
        for (const auto& [ms, name] : items) std::printf(" %s %.0f (%.0f%%),", name.c_str(), ms, sum > 0 ? 100 * ms / sum : 0);
        std::printf("\n");
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    static std::vector<Board> boards;
    for (const Board& b : KiCadBoards()) boards.push_back(b);
    boards.push_back(GeneratedBoard(1, 2));
    // Sets of the test data, plotted without X2 attributes: their copper
    // layers are given.
    const std::pair<const char*, int> sets[] = {{"siemens", 12}, {"orcad", 6}};
    for (const auto& [set, layers] : sets) {
        const fs::path folder = fs::path(kTestData) / "gerbonara/tests/resources" / set;
        if (!fs::is_directory(folder)) continue;
        boards.push_back(Describe(set, folder.string(), ""));
        boards.back().layers = layers;
    }
    for (int nets : {1000, 2000, 4000}) boards.push_back(GeneratedBoard(nets, 6));
    benchmark::RegisterBenchmark("BM_ProcessStartUp", BM_ProcessStartUp)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(5);
    for (const Board& b : boards)
        benchmark::RegisterBenchmark(("BM_WholeProcess/" + b.name).c_str(), BM_WholeProcess, b)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(1);
    // One untimed run first: the shader cache is filled as by a user's
    // first board.
    Spawn({kLauncher, "warm-up", boards.front().folder});
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintTable();
    std::error_code ec;
    fs::remove_all(BenchRoot(), ec);  // the plotted and generated boards
    return 0;
}
