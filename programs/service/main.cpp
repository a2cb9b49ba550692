// PelloraService: the local service of the desktop. Reads its options,
// opens its folder, database and log, binds its three ports and serves
// until it is told to stop (SIGTERM, SIGINT) or its parent has ended.
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "deskshell/net/ServiceState.h"
#include "platform/Folders.h"
#include "platform/IniFile.h"
#include "programs/service/ServiceLogFile.h"
#include "programs/service/ServiceOptions.h"
#include "programs/service/ServiceSecrets.h"
#include "programs/service/ServiceServers.h"
#include "programs/service/ServiceStore.h"
#include "programs/service/areas/AccountArea.h"

namespace {

constexpr int kStatusFailed = 1;
constexpr int kStatusUsage = 2;

// The key shared with the desktop: the same setting of the same file.
std::string ServiceKey(const std::string& programDir) {
    return platform::GetProfileString(programDir + "/DataTransManagement.ini", service_settings::kGroup,
                                      service_settings::kServiceKey, service_settings::kServiceKeyDefault, 4096);
}

// The impedance signing constant: the desktop's setting of the same file.
std::string ImpedanceSignKey(const std::string& programDir) {
    return platform::GetProfileString(programDir + "/DataTransManagement.ini", service_settings::kGroup,
                                      service_settings::kImpedanceSign, service_settings::kImpedanceSignDefault, 4096);
}

bool MakePrivateFolder(const std::string& path) {
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    return std::filesystem::is_directory(path, ec) && ::chmod(path.c_str(), 0700) == 0;
}

// A line of standard input without its echo when it is a terminal.
std::string ReadPassword() {
    termios saved{};
    const bool terminal = ::isatty(STDIN_FILENO) && ::tcgetattr(STDIN_FILENO, &saved) == 0;
    if (terminal) {
        std::cerr << "Password: " << std::flush;
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    std::string password;
    std::getline(std::cin, password);
    if (terminal) {
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        std::cerr << "\n";
    }
    return password;
}

int AddUser(ServiceStore& store, const std::string& email) {
    std::string error;
    if (service_accounts::MakeAccount(store, email, ReadPassword(), error) == 0) {
        std::cerr << "PelloraService: " << error << "\n";
        return kStatusFailed;
    }
    std::cout << "PelloraService: account " << service_accounts::NormalizedEmail(email) << " made\n";
    return 0;
}

bool ParentGone(int parentPid) {
    return parentPid != 0 && ::getppid() != parentPid;
}

// Waits for a stop signal, looking at the parent twice a second.
void WaitForStop(const sigset_t& stopSignals, int parentPid) {
    const timespec pause{0, 500 * 1000 * 1000};
    for (;;) {
        if (::sigtimedwait(&stopSignals, nullptr, &pause) > 0 || ParentGone(parentPid)) return;
    }
}

int Serve(ServiceContext& context, const sigset_t& stopSignals, int parentPid) {
    ServiceServers servers(context);
    std::string error;
    if (!servers.Bind(error)) {
        std::cerr << "PelloraService: " << error << "\n";
        context.log.Line("not started: " + error);
        return kStatusFailed;
    }
    servers.Start();
    const std::string ports = "dispatch " + std::to_string(servers.DispatchPort()) + ", http " +
                              std::to_string(servers.HttpPort()) + ", shop " + std::to_string(servers.ShopPort());
    std::cout << "PelloraService: listening on 127.0.0.1: " << ports << std::endl;
    context.log.Line("listening on 127.0.0.1: " + ports + "; data in " + context.config.dataDir);
    WaitForStop(stopSignals, parentPid);
    servers.Stop();
    context.log.Line("stopped");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const ServiceOptions options = ParseServiceOptions(std::vector<std::string>(argv, argv + argc), platform::ProgramDir());
    if (options.help) {
        std::cout << ServiceUsage();
        return 0;
    }
    if (!options.error.empty()) {
        std::cerr << "PelloraService: " << options.error << "\n";
        return kStatusUsage;
    }
    // The desktop's child ends with it; a parent gone before this line is
    // seen by the check after it.
    if (options.parentPid != 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (ParentGone(options.parentPid)) return 0;
    }
    // The stop signals are taken by the main thread alone; every thread
    // made from here on inherits the mask.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&stopSignals, signal);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    ::signal(SIGPIPE, SIG_IGN);
    ::umask(077);

    const ServiceConfig& config = options.config;
    ServiceState::Instance().SetServiceKey(ServiceKey(config.programDir));
    ServiceState::Instance().SetImpedanceSignKey(ImpedanceSignKey(config.programDir));
    std::string error;
    ServiceStore store;
    ServiceLogFile log;
    if (!service_secrets::Init()) error = "libsodium cannot run on this machine";
    else if (!MakePrivateFolder(config.dataDir) || !MakePrivateFolder(config.dataDir + "/files"))
        error = "cannot make the folder " + config.dataDir;
    else if (!store.Open(config.dataDir + "/service.db", error))
        error = "cannot open the database in " + config.dataDir + ": " + error;
    if (!error.empty()) {
        std::cerr << "PelloraService: " << error << "\n";
        return kStatusFailed;
    }
    log.Open(config.dataDir + "/service.log");
    if (!options.addUser.empty()) return AddUser(store, options.addUser);
    ServiceContext context{config, store, log};
    return Serve(context, stopSignals, options.parentPid);
}
