#include "platform/testsupport/TestWorkbooks.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

extern char** environ;

namespace platform::testing {

namespace {

int Spawn(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

std::string Unescape(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size()) {
            const char n = s[++i];
            out += n == 't' ? '\t' : n == 'n' ? '\n' : n == 'r' ? '\r' : n;
        } else {
            out += s[i];
        }
    }
    return out;
}

const char* kDumpScript = R"PY(
import sys, xlrd
book = xlrd.open_workbook(sys.argv[1])
def esc(s):
    return s.replace('\\', '\\\\').replace('\t', '\\t').replace('\n', '\\n').replace('\r', '\\r')
with open(sys.argv[2], 'w', encoding='utf-8') as out:
    for sh in book.sheets():
        out.write('S\t' + esc(sh.name) + '\n')
        for r in range(sh.nrows):
            for c in range(sh.ncols):
                cell = sh.cell(r, c)
                if cell.ctype in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK):
                    continue
                v = cell.value if isinstance(cell.value, str) else repr(float(cell.value))
                out.write('C\t%d\t%d\t%s\n' % (r, c, esc(v)))
)PY";

}  // namespace

bool PythonHasModule(const std::string& module) {
    if (access("/usr/bin/python3", X_OK) != 0) return false;
    return Spawn({"/usr/bin/python3", "-c", "import " + module}) == 0;
}

int RunPython(const std::string& script, const std::vector<std::string>& args) {
    std::vector<std::string> argv{"/usr/bin/python3", "-c", script};
    argv.insert(argv.end(), args.begin(), args.end());
    return Spawn(argv);
}

bool ReadBackWithXlrd(const std::string& path, std::vector<ReadBackSheet>& sheets) {
    sheets.clear();
    if (!PythonHasModule("xlrd")) return false;
    const std::string dump = path + ".xlrd.txt";
    if (RunPython(kDumpScript, {path, dump}) != 0) return false;
    std::ifstream in(dump);
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> f;
        std::stringstream ss(line);
        std::string piece;
        while (std::getline(ss, piece, '\t')) f.push_back(piece);
        if (line.size() && line.back() == '\t') f.push_back("");
        if (f.size() >= 2 && f[0] == "S") sheets.push_back({Unescape(f[1]), {}});
        if (f.size() >= 4 && f[0] == "C" && !sheets.empty())
            sheets.back().cells[{std::stoi(f[1]), std::stoi(f[2])}] = Unescape(f[3]);
    }
    std::filesystem::remove(dump);
    return true;
}

}  // namespace platform::testing
