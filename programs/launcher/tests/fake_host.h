#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "programs/launcher/Launcher.h"

// A launcher host that records every call and answers from scripted values:
// the ticks and dates are taken in turn (the last one repeats), the audit is
// a function the test sets.
class FakeHost : public launcher::LauncherHost {
public:
    std::vector<std::string> calls;
    std::function<int(const std::string&, const std::string&)> audit = [](const std::string&, const std::string&) {
        return 0;
    };
    std::vector<std::string> summary;   // what RunSummary answers
    std::vector<std::string> warnings;  // what RunWarnings answers
    std::string rulesPath;              // what RulesPath answers
    int loopResult = 0;
    std::deque<std::uint64_t> ticks{1000, 5810};
    std::deque<launcher::LocalDate> dates{{2025, 3, 2}};
    std::string programDir;
    int todayCalls = 0;

    void SetAppStatus(bool status) override { calls.push_back(std::string("SetAppStatus(") + (status ? "true)" : "false)")); }
    void ShowNoLoginWidget() override { calls.push_back("ShowNoLoginWidget"); }
    int RunNoUI(const std::string& job, const std::string& input) override {
        calls.push_back("RunNoUI(" + job + "," + input + ")");
        return audit(job, input);
    }
    std::vector<std::string> RunSummary() override { return summary; }
    std::vector<std::string> RunWarnings() override { return warnings; }
    std::string RulesPath() override { return rulesPath; }
    void SetWindowIcon(const std::string& path) override { calls.push_back("SetWindowIcon(" + path + ")"); }
    int RunEventLoop() override {
        calls.push_back("RunEventLoop");
        return loopResult;
    }
    std::uint64_t TickMs() override { return Next(ticks); }
    launcher::LocalDate Today() override {
        ++todayCalls;
        return Next(dates);
    }
    std::string ProgramDir() override { return programDir; }

private:
    template <typename T>
    static T Next(std::deque<T>& values) {
        const T value = values.front();
        if (values.size() > 1) values.pop_front();
        return value;
    }
};
