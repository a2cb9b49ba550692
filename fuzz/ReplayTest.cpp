// Replays the stored inputs of every fuzz target: the seed corpus in
// fuzz/corpus/<target>/ and the inputs that once broke a reader in
// fuzz/regressions/<target>/, each a test of its own. Under the sanitized
// build every one must run clean; inputs named in
// fuzz/regressions/replay-skip.txt wait for a fix that lands elsewhere and
// are left out.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "boardkit/camio/ReadLimits.h"
#include "fuzz/FuzzRegistry.h"

namespace {

namespace fs = std::filesystem;

fs::path FuzzFolder() { return fs::path(PELLORA_SOURCE_DIR) / "fuzz"; }

// The skipped inputs, "<target>/<file>" per line; "#" starts a comment.
std::set<std::string> SkippedInputs() {
    std::set<std::string> skipped;
    std::ifstream in(FuzzFolder() / "regressions" / "replay-skip.txt");
    std::string line;
    while (std::getline(in, line)) {
        line = line.substr(0, line.find('#'));
        line.erase(std::remove_if(line.begin(), line.end(), [](unsigned char c) { return std::isspace(c); }),
                   line.end());
        if (!line.empty()) skipped.insert(line);
    }
    return skipped;
}

std::vector<fs::path> StoredInputs(const std::string& target) {
    std::vector<fs::path> inputs;
    for (const char* kind : {"corpus", "regressions"}) {
        const fs::path folder = FuzzFolder() / kind / target;
        std::error_code ec;
        if (!fs::is_directory(folder, ec)) continue;
        for (const fs::directory_entry& e : fs::directory_iterator(folder))
            if (e.is_regular_file()) inputs.push_back(e.path());
    }
    std::sort(inputs.begin(), inputs.end());
    return inputs;
}

std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One stored input of one target.
struct StoredInput {
    std::string target;
    fs::path path;
};

// Shown as its target and file name in test listings, which would otherwise
// show the object's bytes (addresses that change from run to run).
void PrintTo(const StoredInput& input, std::ostream* out) {
    *out << input.target << "/" << input.path.filename().string();
}

// Every stored input that the replay runs, target by target.
std::vector<StoredInput> ReplayedInputs() {
    const std::set<std::string> skipped = SkippedInputs();
    std::vector<StoredInput> inputs;
    for (const auto& [name, entry] : fuzz::Targets())
        for (const fs::path& input : StoredInputs(name))
            if (!skipped.count(name + "/" + input.filename().string())) inputs.push_back({name, input});
    return inputs;
}

// The test name of an input: its target and file name, letters and digits.
std::string InputName(const testing::TestParamInfo<StoredInput>& info) {
    std::string name = info.param.target + "_" + info.param.path.filename().string();
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name + "_" + std::to_string(info.index);
}

}  // namespace

// Each input is a test of its own, so that each has the test time-out to
// itself: the readers run with the product's own limits, and an input at
// those limits may take seconds under the sanitizers.
class FuzzReplayInput : public testing::TestWithParam<StoredInput> {};

TEST_P(FuzzReplayInput, RunsClean) {
    const StoredInput& input = GetParam();
    const std::string bytes = ReadBytes(input.path);
    fuzz::PrepareInput();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(fuzz::Targets().at(input.target)(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), 0);
    // Times are shown, never judged: with PELLORA_FUZZ_REPLAY_TIMES set,
    // the input's time is printed.
    if (std::getenv("PELLORA_FUZZ_REPLAY_TIMES")) {
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("%8.3f s  %s/%s\n", s, input.target.c_str(), input.path.filename().string().c_str());
        std::fflush(stdout);
    }
    SetReadLimits(ReadLimits());
}

INSTANTIATE_TEST_SUITE_P(Stored, FuzzReplayInput, testing::ValuesIn(ReplayedInputs()), InputName);

TEST(FuzzReplay, EveryTargetHasStoredInputs) {
    for (const auto& [name, entry] : fuzz::Targets()) EXPECT_FALSE(StoredInputs(name).empty()) << name;
}

TEST(FuzzReplay, SkippedInputsExist) {
    for (const std::string& item : SkippedInputs())
        EXPECT_TRUE(fs::exists(FuzzFolder() / "regressions" / item)) << item;
}
