#pragma once

// One fuzz target per reader of outside input. Each target file defines its
// entry with PELLORA_FUZZ_TARGET(name): under libFuzzer (PELLORA_FUZZ_MAIN)
// it is the program's LLVMFuzzerTestOneInput; in the ordinary build it is a
// named function that the replay test calls for every stored input, so all
// targets live in one test program.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/testsupport/TestTempDir.h"

namespace fuzz {

using Entry = int (*)(const std::uint8_t* data, std::size_t size);

// Records a target under its name (the replay build); returns true.
bool RegisterTarget(const char* name, Entry entry);

// Sets the readers' bounds before each input to the product's defaults, so
// that a fault between lower bounds and the product's own is found too;
// libFuzzer's -timeout and -rss_limit_mb bound each input's time and memory.
void PrepareInput();

// Writes the bytes to a new file under the temporary folder, the name ending
// in the suffix, and removes it with the holder. Readers that take paths get
// the bytes this way.
class TempFile {
public:
    TempFile(const std::uint8_t* data, std::size_t size, const std::string& suffix);
    const std::string& Path() const { return m_path; }
    // The folder that holds the file (made for it alone).
    const std::string& Folder() const { return m_folder; }

private:
    platform::testing::TestTempDir m_dir{"pellora_fuzz"};
    std::string m_folder = m_dir.Path();
    std::string m_path;
};

// The bytes as text that ends at the first zero byte, as the readers that
// take a zero-terminated buffer see a file.
std::string AsText(const std::uint8_t* data, std::size_t size);

}  // namespace fuzz

#define PELLORA_FUZZ_CONCAT2(a, b) a##b
#define PELLORA_FUZZ_CONCAT(a, b) PELLORA_FUZZ_CONCAT2(a, b)

#ifdef PELLORA_FUZZ_MAIN
#define PELLORA_FUZZ_TARGET(name)                                                              \
    static int PELLORA_FUZZ_CONCAT(FuzzOne_, name)(const std::uint8_t*, std::size_t);          \
    extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {        \
        fuzz::PrepareInput();                                                                  \
        return PELLORA_FUZZ_CONCAT(FuzzOne_, name)(data, size);                                \
    }                                                                                          \
    static int PELLORA_FUZZ_CONCAT(FuzzOne_, name)(const std::uint8_t* data, std::size_t size)
#else
#define PELLORA_FUZZ_TARGET(name)                                                              \
    static int PELLORA_FUZZ_CONCAT(FuzzOne_, name)(const std::uint8_t*, std::size_t);          \
    static const bool PELLORA_FUZZ_CONCAT(kRegistered_, name) =                                \
        fuzz::RegisterTarget(#name, &PELLORA_FUZZ_CONCAT(FuzzOne_, name));                     \
    static int PELLORA_FUZZ_CONCAT(FuzzOne_, name)(const std::uint8_t* data, std::size_t size)
#endif
