// A stand-in for the main program in the updater's tests: appends "start"
// to standin.log beside itself when it starts and "term" when it receives
// SIGTERM (then it ends), and otherwise waits. With the argument "ignore"
// it ignores SIGTERM, so that only SIGKILL ends it.
#include <signal.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>

namespace {

std::string g_log;
volatile sig_atomic_t g_term = 0;

void OnTerm(int) {
    g_term = 1;
}

void Append(const char* text) {
    std::ofstream(g_log, std::ios::app) << text << '\n';
}

}  // namespace

int main(int argc, char** argv) {
    char exe[4096] = {};
    const ssize_t length = readlink("/proc/self/exe", exe, sizeof exe - 1);
    std::string folder = length > 0 ? std::string(exe, static_cast<std::size_t>(length)) : std::string(argv[0]);
    folder = folder.substr(0, folder.rfind('/'));
    g_log = folder + "/standin.log";
    const bool ignore = argc > 1 && std::strcmp(argv[1], "ignore") == 0;
    signal(SIGTERM, ignore ? SIG_IGN : OnTerm);
    Append("start");
    while (!g_term) pause();
    Append("term");
    return 0;
}
