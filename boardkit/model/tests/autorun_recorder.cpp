// Stand-in for the automation program in tests: writes its arguments (after
// the program path), each followed by a zero byte, to the file named by
// PELLORA_AUTORUN_RECORD. The file appears complete, by a rename.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    const char* record = std::getenv("PELLORA_AUTORUN_RECORD");
    if (!record) return 2;
    const std::string partial = std::string(record) + ".part";
    FILE* f = std::fopen(partial.c_str(), "wb");
    if (!f) return 3;
    for (int i = 1; i < argc; ++i) std::fwrite(argv[i], 1, std::strlen(argv[i]) + 1, f);
    if (std::fclose(f) != 0) return 4;
    return std::rename(partial.c_str(), record) == 0 ? 0 : 5;
}
