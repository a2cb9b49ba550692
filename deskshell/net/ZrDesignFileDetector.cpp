/*
 * Names the design tool behind a board file, from its extension or, where that does not decide,
 * from its contents. Detect looks at the lower-cased extension: files without one and "pcb" files
 * go to ContentTool, "brd" files to BrdIsEagle, and the other known extensions settle the answer
 * alone. ContentTool first rules out CAM data by the end of the file, then searches head and tail
 * for signatures, the first hit winning. An empty m_tool means that nothing was recognised.
 */
#include "deskshell/net/ZrDesignFileDetector.h"

#include <filesystem>
#include <fstream>
#include <regex>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr std::streamoff kHeadBytes = 4096;
constexpr std::streamoff kTailBytes = 64;
constexpr std::streamoff kBrdBytes = 512;

// Searched for anywhere in the window, so "CB FILE 9 VERSION 2.70" is also found inside "PCB FILE
// 9 VERSION 2.70".
const char* const kProtelSignatures[] = {
    "PCB 3.0 Binary File",
    "CB FILE 9 VERSION 2.00",
    "CB FILE 9 VERSION 2.70",
    "CB FILE 6 VERSION 2.80",
    "KIND=Protel_Advanced_PCB|VERSION=3.00|",
    "KIND=Protel_Advanced_PCB|VERSION=4.0",
    "KIND=Protel_Advanced_PCB|VERSION=5.0",
    "PCB 4.0 Binary File",
    "PCB FILE 4",
};
const char* const kAdSignatures[] = {"PCB 5.0 Binary File", "PCB 6.0 Binary File"};
const char* const kPadsSignature = "{2FE18320-6448-11d1-A412-000000000000}";
const char* const kPcadSignatures[] = {"P-CAD 2001 PCB", "P-CAD 2002 PCB", "P-CAD 2004 PCB", "P-CAD 2006 PCB"};

bool IsTrailingBlank(char c) {
    return c == '\t' || c == '\n' || c == '\r' || c == 0x1A || c == ' ';
}

// The signature scan: a match counts only when at least one more byte
// follows it; after a partial match of n characters the scan resumes n + 1
// positions further on.
bool HasSignature(const std::vector<char>& bytes, size_t limit, const std::string& signature) {
    // Capped by the bytes really read, so a file shorter than the window is not indexed past its
    // end.
    const size_t size = std::min(bytes.size(), limit);
    size_t at = 0;
    while (at < size) {
        if (bytes[at] != signature[0]) {
            ++at;
            continue;
        }
        size_t n = 0;
        while (n < signature.size() && at + n < size && bytes[at + n] == signature[n]) ++n;
        if (n == signature.size() && at + n < size) return true;
        at += n + 1;
    }
    return false;
}

template <size_t N>
bool HasAny(const std::vector<char>& bytes, size_t limit, const char* const (&signatures)[N]) {
    for (const char* signature : signatures) {
        if (HasSignature(bytes, limit, signature)) return true;
    }
    return false;
}

std::vector<char> ReadAt(std::ifstream& in, std::streamoff offset, std::streamoff count) {
    std::vector<char> bytes(static_cast<size_t>(std::max<std::streamoff>(count, 0)));
    // An earlier read that ran into the end of the file leaves the stream in a failed state, in
    // which the next read would give nothing.
    in.clear();
    in.seekg(offset);
    in.read(bytes.data(), count);
    // Cut to what was read: a short read gives fewer bytes and a failed one an empty vector, which
    // EndsWithCamCode takes as the end of its backward walk.
    bytes.resize(static_cast<size_t>(std::max<std::streamsize>(in.gcount(), 0)));
    return bytes;
}

// CAM data end with an end-of-program code: the last eight bytes before the
// trailing blanks (the first eight when no more are left) hold M00, M01,
// M02, M2 or M30.
bool EndsWithCamCode(std::ifstream& in, std::streamoff size) {
    // Walks back one byte at a time. In a 100-byte file ending in "M02*", CR and LF, end stops at
    // 98 and bytes 90 to 97 are examined.
    std::streamoff end = size;
    while (end > 0) {
        const std::vector<char> one = ReadAt(in, end - 1, 1);
        if (one.empty() || !IsTrailingBlank(one[0])) break;
        --end;
    }
    const std::streamoff start = end > 8 ? end - 8 : 0;
    const std::vector<char> tail = ReadAt(in, start, end > 8 ? 8 : std::min<std::streamoff>(8, size));
    std::string text;
    for (char c : tail) {
        if (c == '\0') break;
        text += c;
    }
    // The first branch covers M2 and M02. The search is not anchored, so "M02*" counts as well.
    static const std::regex kEndCode("M0?2|M0[012]|M30");
    return std::regex_search(text, kEndCode);
}

// The checks of the contents, in their order; "" when none hits.
std::string ContentTool(const std::string& path) {
    std::ifstream in(fs::u8path(path), std::ios::binary);
    if (!in) return "";
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0) return "";
    // Comes before the signatures, so a file ending in such a code gets no tool even if its head
    // would match one.
    if (EndsWithCamCode(in, size)) return "";
    // Read once for three searches: the AD signatures may lie anywhere in these 4096 bytes, the
    // Protel and PCAD ones only in the first 256.
    const std::vector<char> head = ReadAt(in, 0, std::min(size, kHeadBytes));
    if (HasAny(head, 256, kProtelSignatures)) return "Protel";
    if (HasAny(head, static_cast<size_t>(kHeadBytes), kAdSignatures)) return "AD";
    // The size test keeps the offset below from going negative. The signature has 38 characters
    // and must lie within the last 64 bytes with at least one byte after it, such as a line end.
    if (size > kTailBytes) {
        const std::vector<char> tail = ReadAt(in, size - kTailBytes, kTailBytes);
        if (HasSignature(tail, tail.size(), kPadsSignature)) return "PADS";
    }
    if (HasAny(head, 256, kPcadSignatures)) return "PCAD";
    return "";
}

// False also when the file cannot be opened. Detect then answers "Allegro", which therefore means
// only that "eagle.dtd" was not found in the first 512 bytes.
bool BrdIsEagle(const std::string& path) {
    std::ifstream in(fs::u8path(path), std::ios::binary);
    if (!in) return false;
    const std::vector<char> head = ReadAt(in, 0, kBrdBytes);
    return HasSignature(head, head.size(), "eagle.dtd");
}

// Changes only A to Z, whatever the locale, and leaves the bytes of UTF-8 characters alone;
// "PcbDoc" becomes "pcbdoc".
std::string LowerAscii(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

}  // namespace

ZrDesignFileDetector::ZrDesignFileDetector(std::string path) : m_path(std::move(path)) {}

bool ZrDesignFileDetector::Detect() {
    // Cleared first, so that a repeated call that fails does not keep the earlier answer.
    m_tool.clear();
    std::error_code error;
    // The overload with an error code reports a missing or unreachable path as false instead of
    // throwing.
    if (!fs::is_regular_file(fs::u8path(m_path), error)) return false;
    // The extension is that of the file name: a dot in a folder name
    // ("/tmp/job.v2/board") gives the file none.
    const size_t nameStart = m_path.find_last_of("/\\");
    const size_t dot = m_path.find_last_of('.');
    if (dot == std::string::npos || (nameStart != std::string::npos && dot < nameStart)) {
        m_tool = ContentTool(m_path);
        return !m_tool.empty();
    }
    const std::string extension = LowerAscii(m_path.substr(dot + 1));
    if (extension == "pcb") {
        m_tool = ContentTool(m_path);
        // A regular file with this extension is thus always detected, while one without an
        // extension and without a hit is not.
        if (m_tool.empty()) m_tool = "UnknownPCB";
    } else if (extension == "pcbdoc") {
        m_tool = "AD";
    } else if (extension == "ddb" || extension == "bkp") {
        m_tool = "Protel";
    } else if (extension == "cam") {
        m_tool = "CAM";
    } else if (extension == "job") {
        m_tool = "Job";
    } else if (extension == "asc") {
        m_tool = "asc";
    } else if (extension == "brd") {
        m_tool = BrdIsEagle(m_path) ? "Eagle" : "Allegro";
    } else if (extension == "cad") {
        m_tool = "cad";
    } else if (extension == "max" || extension == "min") {
        m_tool = "Orcad";
    } else if (extension == "kicad_pcb") {
        m_tool = "KiCad";
    }
    // An extension not listed above leaves the tool empty and gives false without a look at the
    // contents.
    return !m_tool.empty();
}
