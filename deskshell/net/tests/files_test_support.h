/*
 * Helpers for tests that work on real files: they write and read whole files as raw bytes, list an
 * archive's entries and run shell commands. They keep no shared state. Text placed in a command
 * for RunCommand should go through ShellQuoted first, as the command is interpreted by a shell.
 */
#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unzip.h>

// Writes bytes to a file (folders created as needed).
inline void WriteBytes(const std::filesystem::path& file, const std::string& bytes) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened gives an empty string, just as an empty file does.
inline std::string ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The entry names of an archive as minizip reads them, in stored order.
inline std::vector<std::string> ArchiveNames(const std::filesystem::path& archive) {
    std::vector<std::string> names;
    unzFile unz = unzOpen64(archive.c_str());
    if (!unz) return names;
    for (int step = unzGoToFirstFile(unz); step == UNZ_OK; step = unzGoToNextFile(unz)) {
        // minizip adds no terminator to a name that fills the buffer, so one zeroed byte is held
        // back for it.
        char name[4096] = {};
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(unz, &info, name, sizeof name - 1, nullptr, 0, nullptr, 0) == UNZ_OK) {
            names.emplace_back(name);
        }
    }
    unzClose(unz);
    return names;
}

// Runs a shell command; its exit status and its standard output.
struct CommandResult {
    int status = -1;
    std::string output;
};

inline CommandResult RunCommand(const std::string& command) {
    CommandResult result;
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return result;
    char buffer[4096];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, got);
    // Called only after the output is read to its end, so the command can't block on a full pipe.
    const int status = ::pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

inline bool HasProgram(const char* path) {
    return std::filesystem::exists(path);
}

// A path quoted for the shell.
inline std::string ShellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'') {
            // A single quote cannot be escaped inside single quotes, so the text is closed, an
            // escaped quote added and the text reopened: it's becomes 'it'\''s'.
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}
