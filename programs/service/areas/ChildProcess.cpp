/*
 * Runs one program by fork and execv while the calling thread waits, and keeps the tail of its
 * standard error. One steady-clock deadline covers two phases: reading the pipe until it closes,
 * then polling waitpid until the child is reaped. If either phase passes the deadline, timedOut is
 * set and the process group is killed.
 */
#include "programs/service/areas/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

namespace {

constexpr std::size_t kKeptErrorBytes = 2000;

// In the child: only calls that are safe after fork in a threaded process.
[[noreturn]] void ExecChild(const std::vector<char*>& argv, int errorWrite) {
    ::setpgid(0, 0);
    const int null = ::open("/dev/null", O_RDWR);
    if (null >= 0) {
        ::dup2(null, STDIN_FILENO);
        ::dup2(null, STDOUT_FILENO);
    }
    ::dup2(errorWrite, STDERR_FILENO);
    ::execv(argv[0], argv.data());
    ::_exit(127);
}

}  // namespace

ChildResult RunChild(const std::vector<std::string>& arguments, int limitSeconds) {
    ChildResult result;
    if (arguments.empty()) return result;
    // Built before the fork, since the child of a threaded process must not allocate. The pointers
    // lead into `arguments`, which outlives the call.
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    int pipeEnds[2];
    // Both ends close at execv; the child's standard error stays open because a dup2 copy does not
    // inherit the flag.
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) return result;
    const pid_t pid = ::fork();
    if (pid == 0) ExecChild(argv, pipeEnds[1]);
    ::close(pipeEnds[1]);
    if (pid < 0) {
        ::close(pipeEnds[0]);
        return result;
    }
    ::setpgid(pid, pid);  // also from here: the group exists before any kill
    result.started = true;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limitSeconds);
    bool open = true;
    while (open) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            result.timedOut = true;
            break;
        }
        pollfd watch{pipeEnds[0], POLLIN, 0};
        // Waits at most a second at a time; a quiet or interrupted poll goes back to the deadline
        // check.
        if (::poll(&watch, 1, static_cast<int>(std::min<long long>(left.count(), 1000))) <= 0) continue;
        char buffer[512];
        const ssize_t got = ::read(pipeEnds[0], buffer, sizeof buffer);
        if (got <= 0) {
            open = false;
            continue;
        }
        result.errorText.append(buffer, static_cast<std::size_t>(got));
        // With 1900 bytes kept and 512 read, the first 412 go.
        if (result.errorText.size() > kKeptErrorBytes)
            result.errorText.erase(0, result.errorText.size() - kKeptErrorBytes);
    }
    ::close(pipeEnds[0]);
    // Standard error closed: the child is ending, or it closed it itself; it
    // still has until the deadline.
    int status = 0;
    while (!result.timedOut) {
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        if (std::chrono::steady_clock::now() >= deadline) result.timedOut = true;
        else ::usleep(20000);
    }
    if (result.timedOut) {
        ::kill(-pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        return result;
    }
    // A child ended by a signal leaves exited false and status -1; a failed execv shows as status
    // 127.
    result.exited = WIFEXITED(status);
    result.status = result.exited ? WEXITSTATUS(status) : -1;
    return result;
}
