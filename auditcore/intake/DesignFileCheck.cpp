/*
 * Names the design tool behind a PCB file by its suffix and, where the suffix settles nothing, by
 * searching the raw bytes for fixed texts. Recognize is the entry: it fills the result fields
 * directly or hands over to CheckByHeader or CheckPcbDoc, which open the file and run the
 * signature checks on it. Each signature check writes only the version string, and only on a
 * match, while its caller sets the tool name and the Gerber flag. Whenever the content is
 * consulted, a file that ends like Gerber or drill data is turned away.
 */
#include "auditcore/intake/DesignFileCheck.h"

#include <algorithm>
#include <filesystem>
#include <memory>

#include "auditcore/intake/FileKindTests.h"

namespace {

// unique_ptr skips its deleter for a null pointer, so a failed fopen does not reach fclose.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// A failure gives 0, which leaves the checks an empty window where no signature is found. The
// position is left at the end of the file, so readers must seek first, as ReadWindow does.
long FileLength(std::FILE* file) {
    if (std::fseek(file, 0, SEEK_END) != 0) return 0;
    const long n = std::ftell(file);
    return n < 0 ? 0 : n;
}

// Up to `length` bytes from `offset`.
std::string ReadWindow(std::FILE* file, long offset, long length) {
    std::string out;
    if (offset < 0 || length <= 0 || std::fseek(file, offset, SEEK_SET) != 0) return out;
    out.resize(static_cast<std::size_t>(length));
    // Cuts the string down to the bytes really read, so that a short read leaves no padding zeros
    // to be searched.
    out.resize(std::fread(&out[0], 1, out.size(), file));
    return out;
}

}  // namespace

bool DesignFileCheck::FindSignature(std::FILE* file, long offset, long length, const std::string& text) {
    // A plain substring search: a match starting inside an earlier partial
    // match is found as well.
    return ReadWindow(file, offset, length).find(text) != std::string::npos;
}

bool DesignFileCheck::Recognize() {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(strFilePath, ec)) return false;
    // The dot is sought in the whole path. For "out.d/board" the suffix becomes "d/board", which
    // matches no entry and ends in CheckByHeader, just as a path without a dot does.
    const std::size_t dot = strFilePath.rfind('.');
    if (dot == std::string::npos) return CheckByHeader();
    const std::string suffix = intake::LowerAscii(strFilePath.substr(dot + 1));
    auto set = [&](const char* tool, const char* version, bool beGerber) {
        strConvertTool = tool;
        strConvertToolVer = version;
        bBeGerber = beGerber;
        return true;
    };
    if (suffix == "pcb") {
        // For "pcb" the header only refines the tool: with no known signature the file still
        // counts as recognised, as "UnknownPCB".
        if (!CheckByHeader()) set("UnknownPCB", "", false);
        return true;
    }
    if (suffix == "pcbdoc") return CheckPcbDoc();
    if (suffix == "ddb" || suffix == "bkp") return set("Protel", "Protel Series", true);
    if (suffix == "cam") return set("CAM", "CAM", false);
    if (suffix == "job") return set("Job", "Job", false);
    if (suffix == "asc") return set("asc", "asc", false);
    if (suffix == "brd") return set("Allegro", "Allegro", false);
    if (suffix == "cad") return set("cad", "cad", false);
    if (suffix == "max" || suffix == "min") return set("Orcad", "Orcad", false);
    if (suffix == "kicad_pcb") return set("KiCad", "KiCad", false);
    return CheckByHeader();
}

bool DesignFileCheck::CheckByHeader() {
    FilePtr file(std::fopen(strFilePath.c_str(), "rb"));
    if (!file) return false;
    if (intake::MatchGerberEnd(file.get())) return false;
    const long length = FileLength(file.get());
    struct Test {
        bool (DesignFileCheck::*check)(std::FILE*, long);
        const char* tool;
        bool beGerber;
    };
    const Test tests[] = {{&DesignFileCheck::CheckProtel, "Protel", true},
                          {&DesignFileCheck::CheckAd, "AD", true},
                          {&DesignFileCheck::CheckPads, "PADS", true},
                          {&DesignFileCheck::CheckPcad, "PCAD", false}};
    // The first check that matches wins. It has already stored the version, so only the tool and
    // the flag are added here.
    for (const Test& t : tests) {
        if (!(this->*t.check)(file.get(), length)) continue;
        strConvertTool = t.tool;
        bBeGerber = t.beGerber;
        return true;
    }
    return false;
}

bool DesignFileCheck::CheckProtel(std::FILE* file, long length) {
    struct Signature {
        const char* text;
        const char* version;
    };
    static const Signature signatures[] = {
        {"PCB 3.0 Binary File", "PROTEL98"},
        {"CB FILE 9 VERSION 2.00", "PROTEL2.0"},
        {"CB FILE 9 VERSION 2.70", "PROTEL2.7"},
        {"CB FILE 6 VERSION 2.80", "PROTEL2.8"},
        {"KIND=Protel_Advanced_PCB|VERSION=3.00|", "PROTEL98EX"},
        {"KIND=Protel_Advanced_PCB|VERSION=4.0", "PROTEL98EX"},
        {"KIND=Protel_Advanced_PCB|VERSION=5.0", "PROTEL98EX"},
        {"PCB 4.0 Binary File", "PROTEL99SE"},
        {"PCB FILE 4", "Protel Series"},
    };
    const long window = std::min(length, 256L);
    for (const Signature& s : signatures) {
        // Entries are matched as prefixes of longer texts too: "VERSION=5.01" is caught by the
        // entry ending in "VERSION=5.0".
        if (!FindSignature(file, 0, window, s.text)) continue;
        strConvertToolVer = s.version;
        return true;
    }
    return false;
}

bool DesignFileCheck::CheckAd(std::FILE* file, long length) {
    const long window = std::min(length, 4096L);
    const bool v5 = FindSignature(file, 0, window, "PCB 5.0 Binary File");
    const bool v6 = FindSignature(file, 0, window, "PCB 6.0 Binary File");
    if (!v5 && !v6) return false;
    strConvertToolVer = v5 && v6 ? "AD6-AD9" : (v5 ? "before AD6" : "after AD10");
    return true;
}

bool DesignFileCheck::CheckPads(std::FILE* file, long length) {
    // Keeps the tail offset positive and the id bytes 22 to 29 inside the file. For 1000 bytes the
    // tail window starts at 936.
    if (length <= 64) return false;
    if (!FindSignature(file, length - 64, 64, "{2FE18320-6448-11d1-A412-000000000000}")) return false;
    const std::string id = ReadWindow(file, 22, 8);
    struct Letter {
        char c;
        const char* version;
    };
    static const Letter letters[] = {
        {'H', "PowerPcb V4.0"}, {'I', "PowerPcb V5.0"}, {'J', "PADS 2004"}, {'K', "PADS9"}};
    strConvertToolVer = "PADS Unknown";
    // Table order decides, not the position in the id: with both "K" and "H" present the result is
    // "PowerPcb V4.0".
    for (const Letter& l : letters) {
        if (id.find(l.c) == std::string::npos) continue;
        strConvertToolVer = l.version;
        break;
    }
    return true;
}

bool DesignFileCheck::CheckPcad(std::FILE* file, long length) {
    const long window = std::min(length, 256L);
    for (const char* year : {"2001", "2002", "2004", "2006"}) {
        if (!FindSignature(file, 0, window, std::string("P-CAD ") + year + " PCB")) continue;
        strConvertToolVer = std::string("P-CAD ") + year;
        return true;
    }
    return false;
}

bool DesignFileCheck::CheckPcbDoc() {
    FilePtr file(std::fopen(strFilePath.c_str(), "rb"));
    if (!file) return false;
    if (intake::MatchGerberEnd(file.get())) return false;
    strConvertTool = "AD";
    strConvertToolVer = "AD Series";
    bBeGerber = true;
    // The result is ignored on purpose: without a signature "AD Series" stays, since CheckAd
    // writes the version only on a match.
    CheckAd(file.get(), FileLength(file.get()));
    return true;
}
