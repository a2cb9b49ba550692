#include "boardkit/model/ZrPathUtil.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <vector>

#include "boardkit/model/ZrStringUtil.h"

extern char** environ;

namespace {

template <class S, class C>
S Replaced(S s, C from, C to) {
    std::replace(s.begin(), s.end(), from, to);
    return s;
}

std::atomic<ZrFolderChooser> g_folderChooser{nullptr};

// Splits a parameter text the way the Windows C runtime splits a command
// line: blanks and tabs separate arguments outside double quotes; a double
// quote opens or closes a quoted part; "" inside a quoted part is a literal
// quote; 2n backslashes before a quote give n backslashes and the quote acts,
// 2n+1 give n backslashes and a literal quote; other backslashes are literal.
std::vector<std::wstring> SplitCommandLine(const std::wstring& s) {
    std::vector<std::wstring> args;
    const std::size_t n = s.size();
    std::size_t i = 0;
    for (;;) {
        while (i < n && (s[i] == L' ' || s[i] == L'\t')) ++i;
        if (i >= n) break;
        std::wstring arg;
        bool quoted = false;
        while (i < n) {
            const wchar_t c = s[i];
            if (!quoted && (c == L' ' || c == L'\t')) break;
            if (c == L'\\') {
                std::size_t count = 0;
                while (i < n && s[i] == L'\\') ++count, ++i;
                if (i < n && s[i] == L'"') {
                    arg.append(count / 2, L'\\');
                    if (count % 2) {
                        arg += L'"';
                        ++i;
                    }
                } else {
                    arg.append(count, L'\\');
                }
            } else if (c == L'"') {
                if (quoted && i + 1 < n && s[i + 1] == L'"') {
                    arg += L'"';
                    i += 2;
                } else {
                    quoted = !quoted;
                    ++i;
                }
            } else {
                arg += c;
                ++i;
            }
        }
        args.push_back(arg);
    }
    return args;
}

// Programs started and not yet reaped. They are collected without blocking
// on the next start, so none of them lingers as a zombie for long.
std::mutex g_childMutex;
std::vector<pid_t> g_children;

void ReapFinishedChildren() {
    std::lock_guard<std::mutex> lock(g_childMutex);
    g_children.erase(std::remove_if(g_children.begin(), g_children.end(),
                                    [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; }),
                     g_children.end());
}

}  // namespace

std::string StandardPath(const char* path) {
    return Replaced(std::string(path ? path : ""), '/', '\\');
}

std::string StandardPathPos(const char* path) {
    return Replaced(std::string(path ? path : ""), '\\', '/');
}

std::wstring StandardPathCString(const std::wstring& path) {
    return Replaced(path, L'/', L'\\');
}

std::wstring StandardPathString(const std::string& path) {
    return Replaced(ZrStringToWString(path), L'/', L'\\');
}

std::wstring StandardPathStringPos(const std::string& path) {
    return Replaced(ZrStringToWString(path), L'\\', L'/');
}

const wchar_t* GetModuleDirW() {
    thread_local std::wstring buffer;
    std::string exe(256, '\0');
    for (;;) {
        const ssize_t len = readlink("/proc/self/exe", exe.data(), exe.size());
        if (len < 0) {
            exe.clear();
            break;
        }
        if (static_cast<std::size_t>(len) < exe.size()) {
            exe.resize(static_cast<std::size_t>(len));
            break;
        }
        exe.resize(exe.size() * 2);
    }
    const std::size_t slash = exe.rfind('/');
    buffer = ZrStringToWString(slash == std::string::npos ? std::string() : exe.substr(0, slash + 1));
    return buffer.c_str();
}

void SetFileSaveDirHook(ZrFolderChooser chooser) {
    g_folderChooser.store(chooser);
}

const wchar_t* GetFileSaveDir(void* ownerWindow) {
    thread_local std::wstring buffer;
    const ZrFolderChooser chooser = g_folderChooser.load();
    buffer = chooser ? chooser(ownerWindow, L"选择目录") : std::wstring();
    return buffer.c_str();
}

const wchar_t* GetDirFromPath(const wchar_t* path) {
    thread_local std::wstring buffer;
    buffer = Replaced(std::wstring(path ? path : L""), L'/', L'\\');
    const std::size_t cut = buffer.rfind(L'\\');
    buffer.resize(cut == std::wstring::npos ? 0 : cut);
    return buffer.c_str();
}

bool ComparePointYX(const AcGePoint2d& a, const AcGePoint2d& b) {
    const double dy = a.y - b.y;
    return dy < -1e-8 || (std::fabs(dy) < 1e-8 && a.x - b.x < -1e-8);
}

bool ComparePointXY(const AcGePoint2d& a, const AcGePoint2d& b) {
    const double dx = a.x - b.x;
    return dx < -1e-8 || (std::fabs(dx) < 1e-8 && a.y - b.y < -1e-8);
}

void AutoRunGenesis(const wchar_t* params) {
    // Bringing the automation program's window to the front by its window
    // class has no counterpart here; the program is only started.
    ReapFinishedChildren();
    const std::string program = ZrWStringToUTF8(GetModuleDirW()) + "AutoRun/AutoRun";
    if (access(program.c_str(), X_OK) != 0) return;

    std::vector<std::string> args{program};
    if (params) {
        for (const std::wstring& a : SplitCommandLine(params)) args.push_back(ZrWStringToUTF8(a.c_str()));
    }
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return;
    std::lock_guard<std::mutex> lock(g_childMutex);
    g_children.push_back(pid);
}
