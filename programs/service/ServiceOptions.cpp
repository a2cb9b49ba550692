/*
 * Turns the argument list into a ServiceOptions and stops at the first mistake, with its text in
 * error. ParseServiceOptions sets the default folders first and then walks the arguments, handing
 * each option that takes a value to ReadValue, which writes straight into the result. Number
 * options go through a table and ReadNumber, the text ones through a chain of comparisons. The
 * help text repeats options and defaults by hand, so a new one needs a change there too.
 */
#include "programs/service/ServiceOptions.h"

#include <charconv>

#include "platform/Folders.h"

namespace {

// Takes the whole text or nothing: from_chars skips no blanks and stops at the first character
// that does not fit, so "80x" fails the end test, and a number too large for int fails through ec.
// On failure value is untouched, so a default stays.
bool ReadNumber(const std::string& text, int low, int high, int& value) {
    int parsed = 0;
    const auto read = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (read.ec != std::errc() || read.ptr != text.data() + text.size() || parsed < low || parsed > high) return false;
    value = parsed;
    return true;
}

// The option's value into the port or pid; false with the error set.
bool ReadValue(const std::string& option, const std::string& value, ServiceOptions& options) {
    struct NumberOption {
        const char* name;
        int* target;
        int low;
        int high;
    };
    // The rows point into the options passed in, so the table is built anew for each call. Both
    // limits are themselves allowed: 0 passes for a port, but not for a pid.
    const NumberOption numbers[] = {
        {"--port-dispatch", &options.config.dispatchPort, 0, 65535},
        {"--port-http", &options.config.httpPort, 0, 65535},
        {"--port-shop", &options.config.shopPort, 0, 65535},
        {"--parent", &options.parentPid, 1, 0x7fffffff},
        {"--conversion-limit", &options.config.conversionLimitSeconds, 1, 3600},
    };
    for (const NumberOption& number : numbers) {
        if (option != number.name) continue;
        if (ReadNumber(value, number.low, number.high, *number.target)) return true;
        options.error = option + " wants a number from " + std::to_string(number.low) + " to " +
                        std::to_string(number.high) + ", not '" + value + "'";
        return false;
    }
    if (option == "--data") {
        options.config.dataDir = value;
    } else if (option == "--kicad-python") {
        options.config.kicadPython = value;
    } else if (option == "--add-user") {
        options.addUser = value;
    } else {
        options.error = "unknown option '" + option + "' (see --help)";
        return false;
    }
    return true;
}

}  // namespace

ServiceOptions ParseServiceOptions(const std::vector<std::string>& args, const std::string& programDir) {
    ServiceOptions options;
    options.config.dataDir = platform::LocalServiceDataDir();
    options.config.programDir = programDir;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& option = args[i];
        if (option == "--help" || option == "-h") {
            // Takes no value and does not end the loop, so a mistake after it still sets error.
            options.help = true;
            continue;
        }
        if (i + 1 >= args.size()) {
            options.error = "option '" + option + "' wants a value (see --help)";
            return options;
        }
        // The increment steps over the value, so the loop goes on with the next option; a repeated
        // option keeps its last value.
        if (!ReadValue(option, args[++i], options)) return options;
    }
    // Catches an empty --data value as well as an empty default; reached only when every argument
    // was read without a mistake.
    if (options.config.dataDir.empty()) options.error = "--data wants a folder";
    return options;
}

std::string ServiceUsage() {
    return "Usage: PelloraService [OPTION]...\n"
           "The local service of Pellora: the login and accounts, usage records, uploads, BOM information\n"
           "reports, the package database download and the update files, on 127.0.0.1 only. The desktop\n"
           "starts it by itself when its service addresses are this machine's and nothing answers there;\n"
           "run it alone to keep it running between desktop sessions.\n"
           "\n"
           "  --data DIR            keep the database, stored files, certificates and service.log in DIR\n"
           "                        (default: $XDG_DATA_HOME/Pellora/localservice)\n"
           "  --port-dispatch PORT  the dispatch service (Thrift), default 9090\n"
           "  --port-http PORT      the HTTP API (usage records, uploads, sign-up page), default 8080\n"
           "  --port-shop PORT      the web shop over HTTPS, default 8443\n"
           "                        (0 for any of them: a free port, told on the first output line)\n"
           "  --kicad-python PATH   the Python that imports KiCad's pcbnew for design conversion\n"
           "                        (default /usr/bin/python3)\n"
           "  --conversion-limit S  the longest a design conversion may run, in seconds (default 20)\n"
           "  --add-user EMAIL      make an account for EMAIL with a password read from standard input,\n"
           "                        then exit\n"
           "  --parent PID          end when process PID has ended (the desktop passes its own)\n"
           "  --help                this text\n"
           "\n"
           "The key shared with the desktop is service_key of [service] in DataTransManagement.ini of the\n"
           "program folder (the built-in default when it is not set).\n";
}
