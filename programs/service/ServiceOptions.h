#pragma once

#include <string>
#include <vector>

#include "programs/service/ServiceContext.h"

// The command line of PelloraService.
struct ServiceOptions {
    ServiceConfig config;
    bool help = false;
    std::string addUser;   // --add-user EMAIL: make that account and exit
    int parentPid = 0;     // --parent PID: end when that process has ended
    std::string error;     // set when the command line is wrong
};

// Reads the arguments (element 0 is the program); the data folder defaults
// to the user's local-service folder, the program folder to `programDir`.
ServiceOptions ParseServiceOptions(const std::vector<std::string>& args, const std::string& programDir);

// The text of --help.
std::string ServiceUsage();
