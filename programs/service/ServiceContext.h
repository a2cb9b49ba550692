#pragma once

#include <string>

class ServiceLogFile;
class ServiceStore;

// What the service was started with: its folders, the key it shares with
// the desktop and the ports it listens on (0: any free port).
struct ServiceConfig {
    std::string dataDir;     // database, stored files, certificates, service.log
    std::string programDir;  // the program folder: dfmbominfo.db and the settings file
    std::string serviceKey;  // 16 bytes, the same as the desktop's
    int dispatchPort = 9090;
    int httpPort = 8080;
    int shopPort = 8443;
    // The design conversion: the Python with KiCad's pcbnew module (Debian's
    // own; a Python of another build may lack it) and the time limit of one
    // conversion.
    std::string kicadPython = "/usr/bin/python3";
    int conversionLimitSeconds = 20;
};

// The service's shared state that every area handler reaches: the
// configuration, the database and the log. The address of the HTTP API is
// known once its port is bound, before any request is answered.
struct ServiceContext {
    ServiceConfig config;
    ServiceStore& store;
    ServiceLogFile& log;
    int boundHttpPort = 0;

    // "http://127.0.0.1:<bound HTTP port>", the base of the addresses the
    // service hands out (stored files, the package database).
    std::string HttpBase() const { return "http://127.0.0.1:" + std::to_string(boundHttpPort); }
};
