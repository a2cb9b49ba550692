#pragma once

#include <string>
#include <vector>

// How a child process ended.
struct ChildResult {
    bool started = false;
    bool exited = false;    // it ended by itself (status valid)
    int status = -1;        // its exit status
    bool timedOut = false;  // it was killed at the time limit
    std::string errorText;  // the end of what it wrote to standard error
};

// Runs the program (arguments[0], a path) with the arguments as they are —
// no shell reads them — in a process group of its own, with standard input
// and output on /dev/null, and kills the whole group when it is still
// running after `limitSeconds`.
ChildResult RunChild(const std::vector<std::string>& arguments, int limitSeconds);
