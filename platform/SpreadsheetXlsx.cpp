// Reading ".xlsx" workbooks: the package through minizip, its XML parts
// through expat. The workbook part gives the sheet names and order, its
// relationships the sheet parts; sheet parts are streamed and reading stops at
// the row limit; the shared strings are read afterwards, only as far as the
// sheets refer to them.
#include <expat.h>
#include <minizip/unzip.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <functional>
#include <set>

#include "platform/SpreadsheetFormats.h"

namespace platform::spreadsheet_detail {

namespace {

// What a malformed package may make us hold: whole-read parts, streamed
// parts (after decompression), one text, and all texts kept.
constexpr size_t kMaxSmallPart = 16u << 20;
constexpr size_t kMaxStreamedPart = 256u << 20;
constexpr size_t kMaxText = 1u << 20;
constexpr size_t kMaxAllText = 64u << 20;
constexpr int kPendingShared = -1;  // a cell kind until the shared strings are read

// ---- package ----

class Package {
public:
    explicit Package(const std::string& path) : m_zip(unzOpen64(path.c_str())) {}
    ~Package() {
        if (m_zip) unzClose(m_zip);
    }
    Package(const Package&) = delete;
    Package& operator=(const Package&) = delete;
    bool IsOpen() const { return m_zip != nullptr; }

    // Feeds the part's bytes to the sink, which answers false to stop early.
    // False when the part is missing, corrupt or larger than the cap.
    bool Stream(const std::string& name, size_t cap, const std::function<bool(const char*, size_t)>& sink) {
        if (!m_zip || unzLocateFile(m_zip, name.c_str(), 2) != UNZ_OK) return false;
        if (unzOpenCurrentFile(m_zip) != UNZ_OK) return false;
        char buffer[1 << 16];
        size_t total = 0;
        bool ok = true;
        bool stoppedEarly = false;
        for (;;) {
            const int n = unzReadCurrentFile(m_zip, buffer, sizeof buffer);
            if (n < 0) {
                ok = false;
                break;
            }
            if (n == 0) break;
            total += static_cast<size_t>(n);
            if (total > cap) {
                ok = false;
                break;
            }
            if (!sink(buffer, static_cast<size_t>(n))) {
                stoppedEarly = true;
                break;
            }
        }
        const bool crcOk = unzCloseCurrentFile(m_zip) == UNZ_OK;
        // A stop before the end cannot test the checksum of the whole part.
        return ok && (crcOk || stoppedEarly);
    }

private:
    unzFile m_zip;
};

// ---- XML ----

const char* LocalName(const char* name) {
    const char* bar = std::strrchr(name, '|');
    return bar ? bar + 1 : name;
}

const char* Attribute(const char** atts, const char* local, const char* nsPart = nullptr) {
    for (int i = 0; atts[i]; i += 2) {
        const char* bar = std::strrchr(atts[i], '|');
        const char* name = bar ? bar + 1 : atts[i];
        if (std::strcmp(name, local) != 0) continue;
        if (nsPart ? (bar && std::string(atts[i], bar).find(nsPart) != std::string::npos) : !bar) return atts[i + 1];
    }
    return nullptr;
}

// An expat parser with element and text handlers bound to a handler object
// (start (local name, attributes), end (local name), text (bytes)).
template <class Handler>
class XmlReader {
public:
    explicit XmlReader(Handler& h) : m_parser(XML_ParserCreateNS(nullptr, '|')), m_handler(h) {
        XML_SetUserData(m_parser, this);
        XML_SetElementHandler(m_parser, &OnStart, &OnEnd);
        XML_SetCharacterDataHandler(m_parser, &OnText);
    }
    ~XmlReader() { XML_ParserFree(m_parser); }
    XmlReader(const XmlReader&) = delete;
    XmlReader& operator=(const XmlReader&) = delete;

    // False once the document is malformed or the handler failed.
    bool Feed(const char* data, size_t size, bool final) {
        if (m_stopped) return true;
        if (XML_Parse(m_parser, data, static_cast<int>(size), final) == XML_STATUS_OK) return !m_failed;
        if (XML_GetErrorCode(m_parser) == XML_ERROR_ABORTED) {
            m_stopped = true;
            return !m_failed;
        }
        return false;
    }
    bool Stopped() const { return m_stopped; }
    // Called by the handler: end the document here; with failed, as an error.
    void Stop(bool failed) {
        m_failed = m_failed || failed;
        XML_StopParser(m_parser, XML_FALSE);
    }

    // Streams a part through the reader.
    bool ReadPart(Package& pkg, const std::string& name, size_t cap) {
        bool good = true;
        const bool streamed = pkg.Stream(name, cap, [&](const char* d, size_t n) {
            good = Feed(d, n, false);
            return good && !m_stopped;
        });
        if (!streamed || !good) return false;
        return m_stopped || Feed("", 0, true);
    }

private:
    static void OnStart(void* self, const char* name, const char** atts) {
        auto* r = static_cast<XmlReader*>(self);
        r->m_handler.Start(*r, LocalName(name), atts);
    }
    static void OnEnd(void* self, const char* name) {
        auto* r = static_cast<XmlReader*>(self);
        r->m_handler.End(*r, LocalName(name));
    }
    static void OnText(void* self, const char* s, int len) {
        auto* r = static_cast<XmlReader*>(self);
        r->m_handler.Text(*r, s, static_cast<size_t>(len));
    }

    XML_Parser m_parser;
    Handler& m_handler;
    bool m_stopped = false;
    bool m_failed = false;
};

// Undoes the "_xHHHH_" escapes of control characters in spreadsheet texts.
std::string UnescapeText(const std::string& s) {
    if (s.find("_x") == std::string::npos) return s;
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        unsigned v = 0;
        if (s[i] == '_' && i + 6 < s.size() && s[i + 1] == 'x' && s[i + 6] == '_' &&
            std::from_chars(s.data() + i + 2, s.data() + i + 6, v, 16).ptr == s.data() + i + 6) {
            out += SpreadsheetWideToUtf8(std::wstring(1, static_cast<wchar_t>(v)));
            i += 6;
            continue;
        }
        out += s[i];
    }
    return out;
}

// The text of a rich or plain string element (<si> or <is>): every <t>
// joined, phonetic runs (<rPh>) left out.
struct RichText {
    std::string text;
    bool inT = false;
    int phonetic = 0;

    void Start(const char* local) {
        if (!std::strcmp(local, "rPh")) ++phonetic;
        if (!std::strcmp(local, "t") && phonetic == 0) inT = true;
    }
    void End(const char* local) {
        if (!std::strcmp(local, "rPh") && phonetic > 0) --phonetic;
        if (!std::strcmp(local, "t")) inT = false;
    }
    // False when the text grows past its cap.
    bool Text(const char* s, size_t n) {
        if (!inT) return true;
        text.append(s, n);
        return text.size() <= kMaxText;
    }
    void Reset() { *this = RichText(); }
};

// ---- relationships and workbook ----

struct Relationship {
    std::string id, type, target;
};

struct RelsHandler {
    std::vector<Relationship> rels;
    template <class R>
    void Start(R&, const char* local, const char** atts) {
        if (std::strcmp(local, "Relationship") != 0) return;
        const char* id = Attribute(atts, "Id");
        const char* type = Attribute(atts, "Type");
        const char* target = Attribute(atts, "Target");
        if (id && target) rels.push_back({id, type ? type : "", target});
    }
    template <class R>
    void End(R&, const char*) {}
    template <class R>
    void Text(R&, const char*, size_t) {}
};

struct SheetEntry {
    std::string name, relId;
};

struct WorkbookHandler {
    std::vector<SheetEntry> sheets;
    template <class R>
    void Start(R&, const char* local, const char** atts) {
        if (std::strcmp(local, "sheet") != 0) return;
        const char* name = Attribute(atts, "name");
        const char* id = Attribute(atts, "id", "relationships");
        sheets.push_back({name ? name : "", id ? id : ""});
    }
    template <class R>
    void End(R&, const char*) {}
    template <class R>
    void Text(R&, const char*, size_t) {}
};

std::string Folder(const std::string& part) {
    const size_t slash = part.rfind('/');
    return slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
}

// A relationship target as a part name: absolute ("/xl/...") or relative to
// the folder of the source part, with "." and ".." resolved.
std::string ResolveTarget(const std::string& folder, const std::string& target) {
    const std::string joined = !target.empty() && target[0] == '/' ? target.substr(1) : folder + target;
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= joined.size()) {
        size_t end = joined.find('/', start);
        if (end == std::string::npos) end = joined.size();
        const std::string piece = joined.substr(start, end - start);
        if (piece == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!piece.empty() && piece != ".") {
            parts.push_back(piece);
        }
        start = end + 1;
    }
    std::string out;
    for (const auto& p : parts) out += (out.empty() ? "" : "/") + p;
    return out;
}

bool EndsWith(const std::string& s, const char* tail) {
    const size_t n = std::strlen(tail);
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

template <class Handler>
bool ReadSmallPart(Package& pkg, const std::string& name, Handler& handler) {
    XmlReader<Handler> reader(handler);
    return reader.ReadPart(pkg, name, kMaxSmallPart);
}

std::vector<Relationship> ReadRels(Package& pkg, const std::string& part) {
    const std::string relsPart = Folder(part) + "_rels/" + part.substr(Folder(part).size()) + ".rels";
    RelsHandler h;
    if (!ReadSmallPart(pkg, relsPart, h)) return {};
    return h.rels;
}

// ---- sheet ----

// "AB12" as zero-based row and column; false for anything else.
bool ParseCellRef(const char* ref, int& row, int& col) {
    int c = 0, letters = 0;
    const char* p = ref;
    for (; *p >= 'A' && *p <= 'Z'; ++p) {
        if (++letters > 3) return false;
        c = c * 26 + (*p - 'A' + 1);
    }
    int r = 0;
    const char* end = p + std::strlen(p);
    if (letters == 0 || p == end || std::from_chars(p, end, r).ptr != end || r < 1 || r > 1048576) return false;
    row = r - 1;
    col = c - 1;
    return true;
}

bool ParseDouble(const std::string& s, double& v) {
    const char* b = s.data();
    const char* e = b + s.size();
    while (b < e && (*b == ' ' || *b == '\t' || *b == '\n' || *b == '\r')) ++b;
    while (e > b && (e[-1] == ' ' || e[-1] == '\t' || e[-1] == '\n' || e[-1] == '\r')) --e;
    return b < e && std::from_chars(b, e, v).ptr == e;
}

int DaysFromCivil(int y, int m, int d) {
    // Days since 1970-01-01 of a proleptic Gregorian date.
    y -= m <= 2;
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

bool InRange(int v, int low, int high) { return v >= low && v <= high; }
bool InRange(double v, double low, double high) { return v >= low && v <= high; }

// An ISO 8601 date cell ("d") as its serial number; false for a text that is
// no date or time of the years 1900-9999.
bool ParseIsoDate(const std::string& s, double& v) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0;
    double sec = 0;
    const int n = std::sscanf(s.c_str(), "%d-%d-%dT%d:%d:%lf", &y, &mo, &d, &h, &mi, &sec);
    const bool timeOk = InRange(h, 0, 24) && InRange(mi, 0, 59) && InRange(sec, 0.0, 61.0);
    if (n == 3 || n == 6) {
        if (!InRange(y, 1900, 9999) || !InRange(mo, 1, 12) || !InRange(d, 1, 31) || !timeOk) return false;
        v = DateSerial(y, mo, d, h, mi, sec);
        return true;
    }
    if (std::sscanf(s.c_str(), "%d:%d:%lf", &h, &mi, &sec) == 3 && timeOk) {
        v = DateSerial(1899, 12, 31, h, mi, sec);
        return true;
    }
    return false;
}

struct SheetHandler {
    SheetHandler(SpreadsheetSheet& s, SpreadsheetReadLimits l, std::vector<int>& wanted, size_t& bytes,
                 long long& cells)
        : sheet(s), limits(l), sharedWanted(wanted), textBytes(bytes), cellsLeft(cells) {}

    SpreadsheetSheet& sheet;
    SpreadsheetReadLimits limits;
    std::vector<int>& sharedWanted;
    size_t& textBytes;
    long long& cellsLeft;  // of the whole book

    int row = -1, col = -1;
    bool inCell = false, inValue = false, inInline = false;
    std::string type, value;
    RichText inlineText;

    template <class R>
    void Start(R& reader, const char* local, const char** atts) {
        if (!std::strcmp(local, "row")) {
            const char* r = Attribute(atts, "r");
            int n = 0;
            row = r && std::from_chars(r, r + std::strlen(r), n).ptr == r + std::strlen(r) && n >= 1 ? n - 1 : row + 1;
            col = -1;
        } else if (!std::strcmp(local, "c")) {
            StartCell(reader, atts);
        } else if (inCell && !std::strcmp(local, "v")) {
            inValue = true;
        } else if (inCell && !std::strcmp(local, "is")) {
            inInline = true;
        } else if (inInline) {
            inlineText.Start(local);
        }
    }

    template <class R>
    void StartCell(R& reader, const char** atts) {
        const char* ref = Attribute(atts, "r");
        int r = 0, c = 0;
        if (ref && ParseCellRef(ref, r, c)) {
            row = r;
            col = c;
        } else {
            row = std::max(row, 0);
            ++col;
        }
        const char* t = Attribute(atts, "t");
        type = t ? t : "n";
        value.clear();
        inlineText.Reset();
        inCell = true;
        if (row >= limits.maxRows || (col < limits.maxCols && cellsLeft <= 0)) {
            // Past the row limit, or a cell to keep past the book's cells: the
            // used range is known to be larger.
            sheet.NoteCell(row, col);
            inCell = false;
            reader.Stop(false);
        }
    }

    template <class R>
    void End(R& reader, const char* local) {
        if (!std::strcmp(local, "c") && inCell) {
            inCell = false;
            if (!FinishCell()) reader.Stop(true);
        } else if (!std::strcmp(local, "v")) {
            inValue = false;
        } else if (!std::strcmp(local, "is")) {
            inInline = false;
        } else if (inInline) {
            inlineText.End(local);
        }
    }

    template <class R>
    void Text(R& reader, const char* s, size_t n) {
        if (inValue) {
            value.append(s, n);
            if (value.size() > kMaxText) reader.Stop(true);
        } else if (inInline && !inlineText.Text(s, n)) {
            reader.Stop(true);
        }
    }

    bool FinishCell() {
        if (col >= limits.maxCols) {
            sheet.NoteCell(row, col);
            return true;
        }
        --cellsLeft;
        SpreadsheetSheet::Cell cell;
        double v = 0;
        if (type == "n") {
            if (ParseDouble(value, v)) cell = {kCellNumber, v, {}};
        } else if (type == "s") {
            int index = -1;
            if (ParseDouble(value, v) && v >= 0 && v < 2147483647.0) index = static_cast<int>(v);
            cell = {index >= 0 ? kPendingShared : kCellOther, static_cast<double>(index), {}};
            if (index >= 0) sharedWanted.push_back(index);
        } else if (type == "inlineStr" || type == "str") {
            cell = {kCellText, 0.0, UnescapeText(type == "str" ? value : inlineText.text)};
            textBytes += cell.text.size();
        } else if (type == "d") {
            // A date that cannot be a serial (a year like 99999999) stays text.
            cell = ParseIsoDate(value, v) ? SpreadsheetSheet::Cell{kCellNumber, v, {}}
                                          : SpreadsheetSheet::Cell{kCellText, 0.0, UnescapeText(value)};
            textBytes += cell.text.size();
        } else {
            cell = {kCellOther, 0.0, {}};  // "b", "e" and unknown kinds
        }
        sheet.SetCell(row, col, std::move(cell));
        return textBytes <= kMaxAllText;
    }
};

// ---- shared strings ----

struct SharedStringsHandler {
    SharedStringsHandler(const std::vector<int>& w, std::vector<std::string>& f, size_t& bytes)
        : wanted(w), found(f), textBytes(bytes) {}

    const std::vector<int>& wanted;  // sorted, unique
    std::vector<std::string>& found;  // parallel to wanted
    size_t& textBytes;
    int index = -1;
    size_t next = 0;  // position in wanted of the next string to keep
    RichText item;
    bool inItem = false;

    template <class R>
    void Start(R&, const char* local, const char**) {
        if (!std::strcmp(local, "si")) {
            ++index;
            item.Reset();
            inItem = true;
        } else if (inItem) {
            item.Start(local);
        }
    }
    template <class R>
    void End(R& reader, const char* local) {
        if (!inItem) return;
        if (std::strcmp(local, "si") != 0) {
            item.End(local);
            return;
        }
        inItem = false;
        if (next < wanted.size() && wanted[next] == index) {
            found[next] = UnescapeText(item.text);
            textBytes += found[next].size();
            ++next;
            if (textBytes > kMaxAllText) reader.Stop(true);
        }
        if (next >= wanted.size()) reader.Stop(false);
    }
    template <class R>
    void Text(R& reader, const char* s, size_t n) {
        // Only the strings to keep are collected.
        const bool keep = inItem && next < wanted.size() && wanted[next] == index;
        if (keep && !item.Text(s, n)) reader.Stop(true);
    }
};

bool ResolveShared(Package& pkg, const std::string& part, SheetList& sheets, std::vector<int> wanted,
                   size_t& textBytes) {
    std::sort(wanted.begin(), wanted.end());
    wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
    std::vector<std::string> found(wanted.size());
    if (!wanted.empty() && !part.empty()) {
        SharedStringsHandler h(wanted, found, textBytes);
        XmlReader<SharedStringsHandler> reader(h);
        if (!reader.ReadPart(pkg, part, kMaxStreamedPart)) return false;
        found.resize(h.next);
    } else {
        found.clear();
    }
    for (auto& sheet : sheets) {
        for (const auto& row : sheet->Rows()) {
            for (const auto& entry : row.second) {
                if (entry.second.kind != kPendingShared) continue;
                SpreadsheetSheet::Cell* cell = sheet->FindCell(row.first, entry.first);
                const int index = static_cast<int>(cell->number);
                const auto it = std::lower_bound(wanted.begin(), wanted.end(), index);
                const size_t pos = static_cast<size_t>(it - wanted.begin());
                if (pos < found.size() && *it == index) {
                    *cell = {kCellText, 0.0, found[pos]};
                } else {
                    *cell = {kCellOther, 0.0, {}};  // a reference past the table
                }
            }
        }
    }
    return true;
}

std::string FindRelTarget(const std::vector<Relationship>& rels, const std::string& folder, const char* typeTail) {
    for (const auto& r : rels)
        if (EndsWith(r.type, typeTail)) return ResolveTarget(folder, r.target);
    return {};
}

}  // namespace

double DateSerial(int year, int month, int day, int hour, int minute, double second) {
    // Day 0 is 1899-12-31; from 1900-03-01 on, one more for the phantom
    // 1900-02-29 that spreadsheets count.
    const int days = DaysFromCivil(year, month, day) - DaysFromCivil(1899, 12, 31);
    const double serial = days >= 60 ? days + 1 : days;
    return serial + (hour * 3600.0 + minute * 60.0 + second) / 86400.0;
}

bool ReadXlsxBook(const std::string& path, const SpreadsheetReadLimits& limits, SheetList& sheets) {
    Package pkg(path);
    if (!pkg.IsOpen()) return false;
    std::string workbookPart = FindRelTarget(ReadRels(pkg, "_rels/.rels"), "", "/officeDocument");
    if (workbookPart.empty()) workbookPart = "xl/workbook.xml";
    WorkbookHandler wb;
    if (!ReadSmallPart(pkg, workbookPart, wb)) return false;
    const std::string folder = Folder(workbookPart);
    const std::vector<Relationship> rels = ReadRels(pkg, workbookPart);

    // Each part is read once: a book whose sheets share a part (or name none)
    // is malformed, and refused before any sheet is read.
    std::vector<std::string> parts;
    std::set<std::string> distinct;
    for (const auto& entry : wb.sheets) {
        std::string part;
        for (const auto& r : rels)
            if (r.id == entry.relId) part = ResolveTarget(folder, r.target);
        if (part.empty() || !distinct.insert(part).second) return false;
        parts.push_back(part);
    }
    std::vector<int> wanted;
    size_t textBytes = 0;
    long long cellsLeft = BookCellLimit(limits);
    for (size_t i = 0; i < wb.sheets.size(); ++i) {
        auto sheet = std::make_unique<SpreadsheetSheet>(SpreadsheetUtf8ToWide(wb.sheets[i].name));
        SheetHandler h(*sheet, limits, wanted, textBytes, cellsLeft);
        XmlReader<SheetHandler> reader(h);
        if (!reader.ReadPart(pkg, parts[i], kMaxStreamedPart)) return false;
        sheets.push_back(std::move(sheet));
    }
    std::string sharedPart = FindRelTarget(rels, folder, "/sharedStrings");
    if (!ResolveShared(pkg, sharedPart, sheets, std::move(wanted), textBytes)) {
        sheets.clear();
        return false;
    }
    return true;
}

}  // namespace platform::spreadsheet_detail
