#include "boardkit/camio/GerberImport.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <cwctype>
#include <dirent.h>
#include <string>

#include "boardkit/camio/DrrFileParse.h"
#include "boardkit/camio/ExcellonParse.h"
#include "boardkit/camio/ExtrepParse.h"
#include "boardkit/camio/RS274XParse.h"
#include "boardkit/model/ZrColor.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/model/ZrStringUtil.h"
#include "platform/Parallel.h"

namespace {

// End of a digit run starting at i (i itself when there is none).
std::size_t DigitRunEnd(const char* s, std::size_t n, std::size_t i) {
    while (i < n && IsAsciiDigit(s[i])) ++i;
    return i;
}

bool Contains(const char* s, std::size_t n, const char* what) {
    const std::size_t m = std::strlen(what);
    if (m > n) return false;
    for (std::size_t i = 0; i + m <= n; ++i)
        if (s[i] == what[0] && std::memcmp(s + i, what, m) == 0) return true;
    return false;
}

// Where a regular expression's "." stops: the first CR or LF.
std::size_t DotEnd(const char* s, std::size_t n, std::size_t from) {
    while (from < n && s[from] != '\n' && s[from] != '\r') ++from;
    return from;
}

// "(D\d+)?\*" at i.
bool DTail(const char* s, std::size_t n, std::size_t i) {
    if (i < n && s[i] == 'D') {
        const std::size_t e = DigitRunEnd(s, n, i + 1);
        if (e > i + 1 && e < n && s[e] == '*') return true;
    }
    return i < n && s[i] == '*';
}

// "[+-]?\d+" at i: the end of the digits, or 0 when there are none.
std::size_t SignedDigits(const char* s, std::size_t n, std::size_t i) {
    if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
    const std::size_t e = DigitRunEnd(s, n, i);
    return e > i ? e : 0;
}

// Reads an open file the way the sniffing needs: chunks of at most 1023
// bytes, each ending after a LF when one comes first, NUL bytes kept. The
// file is read in small pieces: a test usually decides within its first
// lines, and the whole file is read once more when it becomes a layer.
class SniffReader {
public:
    explicit SniffReader(std::FILE* file) : m_file(file) {
        std::fseek(file, 0, SEEK_SET);
        m_buffer.resize(kPiece);
    }
    bool Next(const char*& line, std::size_t& len) {
        if (m_pos + 1023 > m_end && !m_eof) Fill();
        if (m_pos >= m_end) return false;
        const std::size_t limit = std::min<std::size_t>(m_end - m_pos, 1023);
        const char* start = m_buffer.data() + m_pos;
        const void* lf = std::memchr(start, '\n', limit);
        len = lf ? static_cast<const char*>(lf) - start + 1 : limit;
        line = start;
        m_pos += len;
        return true;
    }

private:
    // More than a chunk, so that every fill reads something.
    static constexpr std::size_t kPiece = 16384;
    void Fill() {
        std::memmove(m_buffer.data(), m_buffer.data() + m_pos, m_end - m_pos);
        m_end -= m_pos;
        m_pos = 0;
        const std::size_t got = std::fread(m_buffer.data() + m_end, 1, m_buffer.size() - m_end, m_file);
        if (got == 0) m_eof = true;
        m_end += got;
    }
    std::FILE* m_file;
    std::vector<char> m_buffer;
    std::size_t m_pos = 0;
    std::size_t m_end = 0;
    bool m_eof = false;
};

bool HasHighByte(const char* s, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        if (static_cast<unsigned char>(s[i]) >= 0x80) return true;
    return false;
}

// Counts text and non-text lines: true when the file is to be given up as
// binary at this text line.
struct TextCounter {
    long text = 0;
    long binary = 0;
    // False for a non-text line (to be skipped); sets reject when the
    // non-text lines win.
    bool Count(const char* s, std::size_t n, bool& reject) {
        if (HasHighByte(s, n)) {
            ++binary;
            return false;
        }
        ++text;
        reject = binary > 10 && binary > text;
        return true;
    }
};

std::string Narrow(const std::wstring& path) {
    return ZrWStringToString(path);
}

std::wstring LowerCopy(std::wstring s) {
    for (wchar_t& c : s) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return s;
}

// The extension of the file name: the text from its last "." on; empty when
// there is none or the name starts with it.
std::wstring FileExtension(const std::wstring& path) {
    const std::size_t slash = path.find_last_of(L"/\\");
    const std::size_t nameStart = slash == std::wstring::npos ? 0 : slash + 1;
    const std::size_t dot = path.rfind(L'.');
    if (dot == std::wstring::npos || dot <= nameStart) return std::wstring();
    return path.substr(dot);
}

enum class PathKind { Missing, Folder, File };

PathKind KindOf(const std::wstring& path) {
    struct stat st {};
    if (::stat(Narrow(path).c_str(), &st) != 0) return PathKind::Missing;
    return S_ISDIR(st.st_mode) ? PathKind::Folder : PathKind::File;
}

}  // namespace

namespace CamSniff {

bool IsUnitLine(const char* s, std::size_t n) {
    auto unitAt = [s, n](std::size_t k) {
        return k + 4 <= n && s[k] == 'M' && s[k + 1] == 'O' &&
               ((s[k + 2] == 'I' && s[k + 3] == 'N') || (s[k + 2] == 'M' && s[k + 3] == 'M'));
    };
    const bool lead = n > 0 && (s[0] == '*' || s[0] == '%');
    if (unitAt(0) || (lead && unitAt(1)) || (n > 0 && s[0] == '%' && unitAt(1)) ||
        (lead && n > 1 && s[1] == '%' && unitAt(2)))
        return true;
    return Contains(s, n, "G70") || Contains(s, n, "G71");
}

bool IsApertureLine(const char* s, std::size_t n) {
    if (n >= 4 && (s[0] == '*' || s[0] == '%') && s[1] == 'A' && s[2] == 'D' && s[3] == 'D') {
        const std::size_t e = DigitRunEnd(s, n, 4);
        if (e > 4) {
            const std::size_t stop = DotEnd(s, n, e);
            if (std::memchr(s + e, '*', stop - e)) return true;
        }
    }
    return Contains(s, n, "G36");
}

bool IsGerberXLine(const char* s, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        if (s[i] != 'X') continue;
        const std::size_t p = SignedDigits(s, n, i + 1);
        if (!p) continue;
        if (p < n && s[p] == 'Y') {
            const std::size_t q = SignedDigits(s, n, p + 1);
            if (q && DTail(s, n, q)) return true;
        }
        if (DTail(s, n, p)) return true;
    }
    return false;
}

bool IsGerberYLine(const char* s, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        if (s[i] != 'Y') continue;
        const std::size_t p = SignedDigits(s, n, i + 1);
        if (p && DTail(s, n, p)) return true;
    }
    return false;
}

bool IsDCodeLine(const char* s, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        if (s[i] != 'D') continue;
        const std::size_t e = DigitRunEnd(s, n, i + 1);
        const std::size_t count = e - i - 1;
        if (count >= 2 && count <= 5 && e < n && s[e] == '*') return true;
    }
    return Contains(s, n, "G36");
}

bool IsToolDefinition(const char* s, std::size_t n) {
    if (n < 2 || s[0] != 'T') return false;
    const std::size_t p = DigitRunEnd(s, n, 1);
    if (p == 1) return false;
    const std::size_t stop = DotEnd(s, n, p);
    for (std::size_t q = p; q < stop; ++q) {
        if (s[q] != 'C') continue;
        if (q + 1 < n && IsAsciiDigit(s[q + 1])) return true;
        if (q + 2 < n && s[q + 1] == '.' && IsAsciiDigit(s[q + 2])) return true;
    }
    return false;
}

bool IsAllegroTool(const char* s, std::size_t n) {
    if (n < 1 || s[0] != ';') return false;
    const std::size_t stop = DotEnd(s, n, 0);
    const std::string line(s, stop);
    const std::size_t h = line.find("Holesize", 2);
    if (h == std::string::npos) return false;
    std::size_t d = h + 9;
    while (d < stop && !IsAsciiDigit(line[d])) ++d;
    if (d >= stop) return false;
    const std::size_t e = line.find('=', d + 2);
    if (e == std::string::npos) return false;
    return line.find("Tolerance", e + 2) != std::string::npos;
}

bool IsBareTool(const char* s, std::size_t n) {
    if (n < 3 || s[0] != 'T') return false;
    const std::size_t p = DigitRunEnd(s, n, 1);
    return p > 1 && p + 1 == n && (s[p] == '\n' || s[p] == '\r');
}

bool IsDrillXLine(const char* s, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        if (s[i] == 'X' && SignedDigits(s, n, i + 1)) return true;
    return false;
}

bool IsDrillYLine(const char* s, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        if (s[i] == 'Y' && SignedDigits(s, n, i + 1)) return true;
    return false;
}

}  // namespace CamSniff

GerberImport* GerberImport::Create() {
    return new GerberImport();
}

GerberImport::~GerberImport() {
    ReleaseUntaken();
}

void GerberImport::Release() {
    delete this;
}

void GerberImport::ReleaseUntaken() {
    // A record belongs to the layer ref made from it; one that no layer ref
    // took is still the driver's.
    for (FileFormat* f : m_untaken) f->Release();
    m_untaken.clear();
    gerberFormats.clear();
    drillFormats.clear();
}

bool GerberImport::IsRs274X(std::FILE* file) {
    SniffReader reader(file);
    TextCounter counter;
    bool format = false, unit = false, aperture = false, x = false, y = false, d = false;
    const char* s;
    std::size_t n;
    while (reader.Next(s, n)) {
        if (n <= 1) continue;
        bool reject = false;
        if (!counter.Count(s, n, reject)) continue;
        if (reject) return false;
        if (n >= 3 && s[0] == 'G' && s[1] == '0' && s[2] == '4') continue;
        if (!std::strchr("%*DGMXY", s[0]) || s[0] == '\0') continue;
        if (!format) {
            if (Contains(s, n, "FS")) {
                format = true;
                if (Contains(s, n, "MO")) unit = true;
                goto final_test;
            }
        }
        if (!unit && CamSniff::IsUnitLine(s, n)) {
            unit = true;
            goto final_test;
        }
        if (!aperture) aperture = CamSniff::IsApertureLine(s, n);
        if (!x) x = CamSniff::IsGerberXLine(s, n);
        if (!y) y = CamSniff::IsGerberYLine(s, n);
        if (!d) d = CamSniff::IsDCodeLine(s, n);
    final_test:
        if (format && aperture && x && y && d) return true;
    }
    return false;
}

bool GerberImport::IsRs274D(std::FILE* file) {
    SniffReader reader(file);
    bool x = false, y = false, d = false;
    const char* s;
    std::size_t n;
    while (reader.Next(s, n)) {
        if (n <= 1) continue;
        if (n >= 3 && s[0] == 'G' && s[1] == '0' && s[2] == '4') continue;
        if (!std::strchr("%*DGMXY", s[0]) || s[0] == '\0') continue;
        if (!x) x = CamSniff::IsGerberXLine(s, n);
        if (!y) y = CamSniff::IsGerberYLine(s, n);
        if (!d) d = CamSniff::IsDCodeLine(s, n);
        if (x && y && d) return true;
    }
    return false;
}

bool GerberImport::IsExcellon(std::FILE* file) {
    SniffReader reader(file);
    TextCounter counter;
    bool tool = false, bare = false, x = false, y = false;
    const char* s;
    std::size_t n;
    while (reader.Next(s, n)) {
        if (n <= 1) continue;
        bool reject = false;
        if (!counter.Count(s, n, reject)) continue;
        if (reject) return false;
        if (!std::strchr(";GTXY", s[0]) || s[0] == '\0') continue;
        if (!tool && n < 100 && (CamSniff::IsToolDefinition(s, n) || CamSniff::IsAllegroTool(s, n))) {
            tool = true;
        } else if (!bare && n < 100 && CamSniff::IsBareTool(s, n)) {
            bare = true;
        } else if (n <= 32) {
            if (!x) x = CamSniff::IsDrillXLine(s, n);
            if (!y) y = CamSniff::IsDrillYLine(s, n);
        }
        if ((tool || bare) && x && y) return true;
    }
    return false;
}

bool GerberImport::IsEXTREPFile(const std::wstring& path, std::FILE* file) {
    ExtrepParse* reader = ExtrepParse::Create();
    reader->SetJob(job);
    reader->SetResultFlag(reportResultFlag);
    reader->ParseEXTREP(file);
    if (reader->GetResultFlag()) reader->WriteLog(path);
    if (step)
        step->SetExtrepParse(reader);
    else
        reader->Release();
    return true;
}

bool GerberImport::IsDrillToolFile(const std::wstring& path, std::FILE* file) {
    DrrFileParse* reader = DrrFileParse::Create();
    reader->SetResultFlag(reportResultFlag);
    reader->ParseDrr(file);
    if (reader->GetResultFlag()) reader->WriteLog(path);
    if (step)
        step->SetDrrParse(reader);
    else
        reader->Release();
    return true;
}

bool GerberImport::EndsWithEndCommand(const char* text, std::size_t size, bool drill) {
    while (size > 0 && std::strchr(" \t\r\n\x1a", text[size - 1]) && text[size - 1] != '\0') --size;
    // The last command: what follows the last line end, or (in a Gerber file
    // written on one line) the last "*"-ended word.
    std::size_t start = size;
    while (start > 0 && text[start - 1] != '\n' && text[start - 1] != '\r') --start;
    std::string last(text + start, size - start);
    last.erase(0, last.find_first_not_of(" \t"));
    if (!drill) {
        while (!last.empty() && (last.back() == '*' || last.back() == '%')) last.pop_back();
        const std::size_t star = last.find_last_of("*%");
        if (star != std::string::npos) last.erase(0, star + 1);
    }
    if (drill) return last == "M30" || last == "M00";
    return last == "M02" || last == "M2" || last == "M00" || last == "M01";
}

bool GerberImport::IsInFileList(const std::wstring& text) const {
    const std::wstring wanted = LowerCopy(text);
    for (const std::wstring& p : paths)
        if (LowerCopy(p) == wanted) return true;
    return false;
}

FileType GerberImport::GetFileType(const std::wstring& path) {
    std::FILE* file = std::fopen(Narrow(path).c_str(), "rb");
    if (!file) return FILE_UNKNOWN;
    FileType type = FILE_UNKNOWN;
    if (IsRs274X(file))
        type = FILE_RS274X;
    else if (IsExcellon(file))
        type = FILE_EXCELLON;
    std::fclose(file);
    return type;
}

std::vector<std::wstring> GerberImport::ListFolder(const std::wstring& folder) {
    std::vector<std::wstring> files;
    const std::string dirPath = Narrow(folder);
    DIR* dir = ::opendir(dirPath.c_str());
    if (!dir) return files;
    std::vector<std::string> names;
    while (dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.empty() || name[0] == '.') continue;
        struct stat st {};
        if (::lstat((dirPath + "/" + name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        names.push_back(name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        const std::size_t n = std::min(a.size(), b.size());
        for (std::size_t i = 0; i < n; ++i) {
            const int ca = std::tolower(static_cast<unsigned char>(a[i]));
            const int cb = std::tolower(static_cast<unsigned char>(b[i]));
            if (ca != cb) return ca < cb;
        }
        if (a.size() != b.size()) return a.size() < b.size();
        return a < b;
    });
    std::wstring base = folder;
    while (base.size() > 1 && (base.back() == L'/' || base.back() == L'\\')) base.pop_back();
    for (const std::string& name : names) files.push_back(base + L"/" + ZrStringToWString(name));
    return files;
}

bool GerberImport::GetFileTypeDir(const std::wstring& folder) {
    for (const std::wstring& file : ListFolder(folder))
        if (GetFileType(file) == FILE_RS274X) return true;
    return false;
}

bool GerberImport::GerberFileCheck() {
    for (const std::wstring& path : paths) {
        switch (KindOf(path)) {
            case PathKind::Missing: return false;
            case PathKind::Folder:
                if (GetFileTypeDir(path)) return true;
                break;
            case PathKind::File:
                if (GetFileType(path) == FILE_RS274X) return true;
                break;
        }
    }
    return false;
}

void GerberImport::PraseDirectory(const std::wstring& folder) {
    for (const std::wstring& file : ListFolder(folder)) CollectFileFormat(file);
}

GerberImport::Probe GerberImport::ProbeFile(const std::wstring& path) {
    Probe probe;
    std::FILE* file = std::fopen(Narrow(path).c_str(), "rb");
    if (!file) return probe;
    FileType type;
    if (IsRs274X(file)) {
        type = FILE_RS274X;
    } else if (IsRs274D(file)) {
        probe.kind = Probe::Rs274d;
        std::fclose(file);
        return probe;
    } else if (IsExcellon(file)) {
        type = FILE_EXCELLON;
    } else {
        probe.kind = Probe::Other;
        std::fclose(file);
        return probe;
    }
    std::fseek(file, 0, SEEK_END);
    const long long size = std::ftell(file);
    if (size < 0 || size > kMaxFileSize) {
        probe.kind = Probe::TooLarge;
        std::fclose(file);
        return probe;
    }
    char* buffer = new char[static_cast<std::size_t>(size) + 1];
    std::fseek(file, 0, SEEK_SET);
    const std::size_t got = std::fread(buffer, 1, static_cast<std::size_t>(size), file);
    std::fclose(file);
    // What a short read left unfilled reads as zero bytes, and so does the
    // terminator.
    std::memset(buffer + got, 0, static_cast<std::size_t>(size) + 1 - got);
    // Zero bytes inside the text would end it early.
    for (char* nul = static_cast<char*>(std::memchr(buffer, '\0', got)); nul;
         nul = static_cast<char*>(std::memchr(nul, '\0', got - static_cast<std::size_t>(nul - buffer))))
        *nul = 'N';
    FileFormat* format = FileFormat::Create(type, path.c_str(), buffer, static_cast<int>(size + 1), 2, 5, ZR_UNIT_INCH,
                                            true, ZERO_TRAILING, 0.0, 0.0);
    // A drill file's own header (METRIC/INCH, LZ/TZ, FILE_FORMAT) gives its
    // first number format; later reads of the layer use the format as it
    // stands.
    if (type == FILE_EXCELLON) ExcellonParse::SeedFormatFromHeader(format->GetBuffer(), format);
    probe.kind = Probe::Layer;
    probe.format = format;
    return probe;
}

FileFormat* GerberImport::TakeProbe(const std::wstring& path, const Probe& probe) {
    switch (probe.kind) {
        case Probe::Unreadable:
            return nullptr;
        case Probe::Rs274d: {
            // The aperture list that would go with it; RS-274D is not read.
            const std::wstring companion = path.substr(0, path.size() - FileExtension(path).size()) + L".REP";
            (void)IsInFileList(companion);
            skippedFiles.push_back(path);
            return nullptr;
        }
        case Probe::Other:
            TakeOtherFile(path);
            return nullptr;
        case Probe::TooLarge:
            skippedFiles.push_back(path);
            return nullptr;
        case Probe::Layer:
            break;
    }
    FileFormat* format = probe.format;
    const bool drill = format->GetFileType() != FILE_RS274X;
    (drill ? drillFormats : gerberFormats).push_back(format);
    // The buffer ends with its terminator.
    const int length = format->GetBufferLen();
    if (!EndsWithEndCommand(format->GetBuffer(), length > 0 ? static_cast<std::size_t>(length - 1) : 0, drill))
        truncatedFiles.push_back(path);
    m_untaken.push_back(format);
    return format;
}

void GerberImport::TakeOtherFile(const std::wstring& path) {
    const std::wstring ext = LowerCopy(FileExtension(path));
    std::FILE* file = ext == L".extrep" || ext == L".drr" ? std::fopen(Narrow(path).c_str(), "rb") : nullptr;
    if (ext == L".extrep") {
        if (file) IsEXTREPFile(path, file);
        skippedFiles.push_back(path);
    } else if (ext == L".drr") {
        if (file) IsDrillToolFile(path, file);
    } else {
        skippedFiles.push_back(path);
    }
    if (file) std::fclose(file);
}

FileFormat* GerberImport::CollectFileFormat(const std::wstring& path) {
    return TakeProbe(path, ProbeFile(path));
}

void GerberImport::CollectFiles(const std::vector<std::wstring>& files) {
    // Files are sniffed and read side by side; what they turned out to be is
    // then taken in their order, so lists, reports and skipped files are
    // those of reading them one by one.
    std::vector<Probe> probes(files.size());
    try {
        platform::RunInParallel(files.size(), m_readThreads, [&](std::size_t i) { probes[i] = ProbeFile(files[i]); });
    } catch (...) {
        for (Probe& p : probes)
            if (p.format) p.format->Release();
        throw;
    }
    for (std::size_t i = 0; i < files.size(); ++i) TakeProbe(files[i], probes[i]);
}

bool GerberImport::StartImport(std::atomic<int>& done, std::atomic<int>& total) {
    // Records of an earlier run belong to their layer refs by now (or are
    // released here): this run starts from empty lists.
    ReleaseUntaken();
    skippedFiles.clear();
    truncatedFiles.clear();
    if (paths.empty()) return false;
    // The paths are scanned from a copy: IsInFileList reads the list.
    const std::vector<std::wstring> scan = paths;
    std::vector<std::wstring> files;
    for (const std::wstring& path : scan) {
        switch (KindOf(path)) {
            case PathKind::Missing: break;  // skipped; the other paths are still read
            case PathKind::Folder: {
                const std::vector<std::wstring> listed = ListFolder(path);
                files.insert(files.end(), listed.begin(), listed.end());
                break;
            }
            case PathKind::File: files.push_back(path); break;
        }
    }
    CollectFiles(files);
    // By the extension of the file name (a "." in a folder name is no
    // extension), in byte order.
    std::stable_sort(skippedFiles.begin(), skippedFiles.end(), [](const std::wstring& a, const std::wstring& b) {
        return FileExtension(a) < FileExtension(b);
    });
    return PraseFiles(done, total);
}

bool GerberImport::PraseFiles(std::atomic<int>& done, std::atomic<int>& total) {
    if (gerberFormats.empty() && drillFormats.empty()) return false;
    if (!job || !step) return false;
    total.exchange(static_cast<int>(gerberFormats.size() + drillFormats.size()));
    // The layers are made here, in collection order, so that names, colours
    // and the order in the job and step never depend on which file is read
    // first.
    std::vector<ZrLayerref*> refs;
    refs.reserve(gerberFormats.size() + drillFormats.size());
    for (FileFormat* format : gerberFormats) refs.push_back(MakeLayer(format));
    for (FileFormat* format : drillFormats) refs.push_back(MakeLayer(format));
    // Each file is then read into its own layer ref. A reader touches only
    // its format and its layer ref, so the files are read side by side.
    // Larger files start first: the last file to finish is then a small one.
    std::vector<std::size_t> order(refs.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&refs](std::size_t a, std::size_t b) {
        return refs[a]->GetFileFormat()->GetBufferLen() > refs[b]->GetFileFormat()->GetBufferLen();
    });
    platform::RunInParallel(order.size(), m_readThreads, [&](std::size_t i) {
        ReadLayer(refs[order[i]], order[i] >= gerberFormats.size());
        done.fetch_add(1);
    });
    return true;
}

ZrLayerref* GerberImport::MakeLayer(FileFormat* format) {
    ZrLayer* layer = ZrLayer::Create();
    layer->SetColor(ZrColor::GetFreeColor());
    const std::wstring name = format->GetFileName();
    layer->SetName(name.c_str());
    layer->SetOldName(name.c_str());
    job->AppendLayer(layer);
    ZrLayerref* ref = ZrLayerref::Create();
    ref->SetLayer(layer);
    ref->setJob(job);
    ref->SetFileFormat(format);
    m_untaken.erase(std::remove(m_untaken.begin(), m_untaken.end(), format), m_untaken.end());
    step->AppendLayerref(ref);
    return ref;
}

void GerberImport::ReadLayer(ZrLayerref* ref, bool drill) {
    FileFormat* format = ref->GetFileFormat();
    if (drill) {
        ExcellonParse reader(format, ref);
        reader.ImportExcellon();
        ref->Update();
        ref->GetLayer()->SetLayerType(LAYER_DRILL);
        return;
    }
    if (format->GetFileType() == FILE_RS274X || format->GetFileType() == FILE_RS274D) {
        RS274XParse reader(format, ref);
        reader.ImprotRs274x();
        if (!reader.GetLayerPolarity()) ref->GetLayer()->SetNegtive(true);
    }
    ref->Update();
}
