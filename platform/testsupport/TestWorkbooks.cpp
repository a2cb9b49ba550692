/*
 * Runs Python scripts for tests and reads workbooks back through xlrd. RunPython sends a script to
 * one long-lived interpreter over a socket pair and starts a separate process when no answer comes
 * back. ReadBackWithXlrd builds on that: a script dumps the cells into a tab-separated text file,
 * which is then parsed into sheets. The shared interpreter handles one request at a time, under a
 * mutex.
 */
#include "platform/testsupport/TestWorkbooks.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>

extern char** environ;

namespace platform::testing {

namespace {

// Returns the exit code, or -1 when the program cannot be started, cannot be waited for or is
// ended by a signal. The first element must be a full path, because posix_spawn does not search
// PATH.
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

// The interpreter that runs the scripts of one test program: it reads a
// request from descriptor 3 (a socket), runs the script as `python3 -c` would
// (its arguments in sys.argv, in the caller's working folder, fresh globals)
// and answers with the exit code. Texts are decoded as Python decodes its
// command line.
const char* kServerScript = R"PY(
import os, socket, sys, traceback
conn = socket.socket(fileno=3)
requests = conn.makefile('rb')
def field():
    line = requests.readline()
    if not line:
        sys.exit(0)
    return os.fsdecode(requests.read(int(line)))
while True:
    count = int(field())
    cwd, script, args = field(), field(), [field() for _ in range(count - 2)]
    code = 0
    try:
        os.chdir(cwd)
        sys.argv = ['-c'] + args
        exec(compile(script, '<string>', 'exec'), {'__name__': '__main__', '__builtins__': __builtins__})
    except SystemExit as e:
        code = e.code if isinstance(e.code, int) else (0 if e.code is None else 1)
        if e.code is not None and not isinstance(e.code, int):
            print(e.code, file=sys.stderr)
    except BaseException:
        traceback.print_exc()
        code = 1
    sys.stdout.flush()
    sys.stderr.flush()
    conn.sendall(b'%d\n' % code)
)PY";

// Importing a workbook module takes about a second of CPU time, and a test
// writes many small books: one interpreter per test program, started at the
// first script, runs them all. When it cannot start or dies, the scripts
// run in an interpreter of their own again.
class PythonServer {
public:
    // Made at the first call; its destructor ends the interpreter when the program exits normally.
    static PythonServer& Instance() {
        static PythonServer server;
        return server;
    }

    // The script's exit code, or nothing when the interpreter is not there.
    std::optional<int> Run(const std::string& script, const std::vector<std::string>& args) {
        // Held from request to answer, so an exit code cannot reach the wrong caller.
        std::lock_guard<std::mutex> lock(mutex_);
        if (fd_ < 0 && !Start()) return std::nullopt;
        std::error_code ec;
        // The interpreter is a separate process with its own working folder, so the caller's
        // current one goes along with each request.
        const std::string cwd = std::filesystem::current_path(ec).string();
        // The count includes the folder and the script: two arguments give 4, and the server reads
        // 4 - 2 argument fields.
        std::string request = Field(std::to_string(args.size() + 2)) + Field(cwd) + Field(script);
        for (const std::string& a : args) request += Field(a);
        std::optional<int> code;
        if (SendAll(request)) code = ReadCode();
        // Without an answer the stream can no longer be matched to requests, so the interpreter is
        // given up for the rest of the program.
        if (!code) Stop();
        return code;
    }

private:
    PythonServer() = default;
    ~PythonServer() { Stop(); }

    // The length in bytes goes first, so "ab" becomes "2", a newline and "ab", and a script may
    // contain newlines without escaping.
    static std::string Field(const std::string& text) { return std::to_string(text.size()) + "\n" + text; }

    bool Start() {
        if (failed_) return false;
        // Set in advance so that each early return below leaves it set; only a complete start
        // clears it.
        failed_ = true;  // one attempt per program
        int pair[2];
        // Close-on-exec keeps this side's end out of the interpreter, which would otherwise hold
        // its own connection open and never see the end of input.
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pair[1], 3);
        std::vector<std::string> argv{"/usr/bin/python3", "-c", kServerScript};
        std::vector<char*> args;
        for (std::string& a : argv) args.push_back(a.data());
        args.push_back(nullptr);
        pid_t pid = 0;
        const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        // With this copy left open, reading would not report the end of the stream after the
        // interpreter dies.
        close(pair[1]);
        if (spawned != 0) {
            close(pair[0]);
            return false;
        }
        pid_ = pid;
        fd_ = pair[0];
        failed_ = false;
        return true;
    }

    void Stop() {
        // Must come before the wait: the interpreter leaves its loop only when its input ends, so
        // the reverse order would hang.
        if (fd_ >= 0) close(fd_);  // the interpreter ends at the end of its input
        fd_ = -1;
        if (pid_ > 0) waitpid(pid_, nullptr, 0);
        pid_ = 0;
        failed_ = true;
    }

    bool SendAll(const std::string& data) {
        size_t sent = 0;
        while (sent < data.size()) {
            // MSG_NOSIGNAL turns a dead interpreter into an error return instead of a SIGPIPE that
            // kills the test. A send may take only part of the data, hence the loop.
            const ssize_t n = send(fd_, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return false;
            sent += static_cast<size_t>(n);
        }
        return true;
    }

    std::optional<int> ReadCode() {
        std::string line;
        char c = 0;
        // Collects digits up to the newline. An error, a closed connection or 16 characters
        // without a newline count as no answer.
        while (line.size() < 16) {
            const ssize_t n = recv(fd_, &c, 1, 0);
            if (n <= 0) return std::nullopt;
            if (c == '\n') return std::atoi(line.c_str());
            line += c;
        }
        return std::nullopt;
    }

    std::mutex mutex_;
    pid_t pid_ = 0;
    int fd_ = -1;
    bool failed_ = false;
};

// Reverses esc of the dump script in one pass from the left, so an escaped backslash followed by
// the letter n stays a backslash and an n instead of becoming a newline. A lone backslash at the
// end is kept.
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

// Writes an S line for each sheet, followed by a C line with zero-based row and column for each
// cell that is not empty or blank. Numbers are written as Python floats, so 3 reads back as "3.0".
// Escaping keeps tabs and newlines out of the fields, which the parser relies on.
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
    return RunPython("import " + module) == 0;
}

int RunPython(const std::string& script, const std::vector<std::string>& args) {
    // A script that was under way when the interpreter died starts over in its own process below,
    // so its first effects can happen twice.
    if (const std::optional<int> code = PythonServer::Instance().Run(script, args)) return *code;
    std::vector<std::string> argv{"/usr/bin/python3", "-c", script};
    argv.insert(argv.end(), args.begin(), args.end());
    return Spawn(argv);
}

bool ReadBackWithXlrd(const std::string& path, std::vector<ReadBackSheet>& sheets) {
    // Cleared first, so the list is empty whenever false is returned.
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
        // getline yields no piece after a final tab, so a cell with empty text would have three
        // fields and be skipped; this adds the fourth.
        if (line.size() && line.back() == '\t') f.push_back("");
        // Cell lines carry no sheet name and belong to the latest S line, so the order of the dump
        // matters.
        if (f.size() >= 2 && f[0] == "S") sheets.push_back({Unescape(f[1]), {}});
        if (f.size() >= 4 && f[0] == "C" && !sheets.empty())
            sheets.back().cells[{std::stoi(f[1]), std::stoi(f[2])}] = Unescape(f[3]);
    }
    std::filesystem::remove(dump);
    return true;
}

}  // namespace platform::testing
