// Reading ".xls" workbooks (BIFF8, and BIFF5 with its 8-bit code pages): the
// workbook stream from its Compound File container, then its records, from
// the published format description. Every field is read within its record
// (and a shared string within its table's records), so a length that lies
// ends the string or the record, never the read; a record cut by the end of
// the stream ends the part it belongs to. Each sheet is read once, and the
// cells kept in all sheets together are bounded by the read limits.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <set>

#include "platform/CodePage936.h"
#include "platform/SpreadsheetFormats.h"

namespace platform::spreadsheet_detail {

namespace {

enum RecordType : uint16_t {
    kFormula = 0x0006,
    kEof = 0x000A,
    kDateMode = 0x0022,
    kFilePass = 0x002F,
    kContinue = 0x003C,
    kCodePage = 0x0042,
    kBoundSheet = 0x0085,
    kMulRk = 0x00BD,
    kRString = 0x00D6,
    kXf = 0x00E0,
    kSst = 0x00FC,
    kLabelSst = 0x00FD,
    kNumber = 0x0203,
    kLabel = 0x0204,
    kBoolErr = 0x0205,
    kString = 0x0207,
    kRk = 0x027E,
    kFormat = 0x041E,
    kBof = 0x0809,
};

// Days from 1900-01-00 to 1904-01-01 in the 1900 system.
constexpr double k1904Offset = 1462;

uint16_t Le16(const std::string& d, size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(d[at]) | static_cast<uint8_t>(d[at + 1]) << 8);
}
uint32_t Le32(const std::string& d, size_t at) { return Le16(d, at) | static_cast<uint32_t>(Le16(d, at + 2)) << 16; }
double LeDouble(const std::string& d, size_t at) {
    uint64_t bits = 0;
    for (int i = 7; i >= 0; --i) bits = bits << 8 | static_cast<uint8_t>(d[at + static_cast<size_t>(i)]);
    double v = 0;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// An RK number: a 30-bit integer or the top of a double, maybe over 100.
double RkValue(uint32_t rk) {
    double v = 0;
    if (rk & 2) {
        v = static_cast<double>(static_cast<int32_t>(rk) >> 2);
    } else {
        const uint64_t bits = static_cast<uint64_t>(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&v, &bits, sizeof v);
    }
    return (rk & 1) ? v / 100 : v;
}

// ---- records ----

struct Record {
    uint16_t type = 0;
    size_t data = 0;  // offset of the record's data in the stream
    size_t size = 0;
};

// The records of the stream from an offset on; a record cut by the end of
// the stream ends the walk.
class RecordWalk {
public:
    RecordWalk(const std::string& stream, size_t from) : m_stream(stream), m_pos(from) {}
    bool Next(Record& r) {
        if (m_pos + 4 > m_stream.size()) return false;
        r.type = Le16(m_stream, m_pos);
        r.size = Le16(m_stream, m_pos + 2);
        r.data = m_pos + 4;
        if (r.data + r.size > m_stream.size()) return false;
        m_pos = r.data + r.size;
        return true;
    }
    // The type of the record after the last one read, 0 at the end.
    uint16_t PeekType() const { return m_pos + 4 <= m_stream.size() ? Le16(m_stream, m_pos) : 0; }

private:
    const std::string& m_stream;
    size_t m_pos;
};

// ---- texts ----

std::string Utf16ToUtf8(const std::u16string& units) {
    std::wstring wide;
    wide.reserve(units.size());
    for (size_t i = 0; i < units.size(); ++i) {
        const char32_t u = units[i];
        if (u >= 0xD800 && u < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000) {
            wide += static_cast<wchar_t>(0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00));
            ++i;
        } else {
            wide += static_cast<wchar_t>(u);
        }
    }
    return SpreadsheetWideToUtf8(wide);
}

// The characters 0x80-0x9F of Windows-1252; the rest of it is Latin-1.
constexpr char16_t kCp1252High[32] = {0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D,   0x017D, 0x8F,
                                      0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};

// An 8-bit text of a BIFF5 book in its code page: 936 (GBK), 1252 and the
// Latin-1 of the others.
std::string ByteTextToUtf8(const std::string& bytes, uint16_t codePage) {
    if (codePage == 936) return Cp936ToUtf8(bytes);
    std::u16string units;
    for (const char ch : bytes) {
        const auto b = static_cast<uint8_t>(ch);
        units += (codePage == 1252 && b >= 0x80 && b < 0xA0) ? kCp1252High[b - 0x80] : static_cast<char16_t>(b);
    }
    return Utf16ToUtf8(units);
}

// The data of a record and of the CONTINUE records after it, joined, with
// where each continuation starts: a string's characters that run on into a
// continuation start there with a new option byte.
struct Continued {
    std::string data;
    std::vector<size_t> starts;
    bool StartsPiece(size_t pos) const { return std::binary_search(starts.begin(), starts.end(), pos); }
};

// A BIFF8 string (XLUnicodeString: 16-bit count, or ShortXLUnicodeString: 8-bit
// count) at pos; its rich runs and extension are passed over. A string cut
// by the end of the data reads as far as it goes; false when not even its
// header is there.
bool ReadUnicodeString(const Continued& c, size_t& pos, bool shortCount, std::string& out) {
    const std::string& d = c.data;
    const size_t header = shortCount ? 2 : 3;
    if (pos + header > d.size()) return false;
    const size_t count = shortCount ? static_cast<uint8_t>(d[pos]) : Le16(d, pos);
    uint8_t flags = static_cast<uint8_t>(d[pos + header - 1]);
    pos += header;
    size_t runs = 0, extension = 0;
    if ((flags & 0x08) && pos + 2 <= d.size()) {
        runs = Le16(d, pos);
        pos += 2;
    }
    if ((flags & 0x04) && pos + 4 <= d.size()) {
        extension = Le32(d, pos);
        pos += 4;
    }
    std::u16string units;
    for (size_t k = 0; k < count && pos < d.size(); ++k) {
        if (c.StartsPiece(pos)) flags = static_cast<uint8_t>(d[pos++]);
        if (flags & 0x01) {
            if (pos + 2 > d.size()) break;
            units += static_cast<char16_t>(Le16(d, pos));
            pos += 2;
        } else {
            if (pos >= d.size()) break;
            units += static_cast<char16_t>(static_cast<uint8_t>(d[pos++]));
        }
    }
    out = Utf16ToUtf8(units);
    const uint64_t skip = 4 * static_cast<uint64_t>(runs) + extension;
    pos = skip > d.size() - std::min(pos, d.size()) ? d.size() : pos + static_cast<size_t>(skip);
    return true;
}

// ---- the book ----

struct SheetEntry {
    std::string name;
    uint32_t offset = 0;
};

class BookReader {
public:
    BookReader(const std::string& stream, const SpreadsheetReadLimits& limits)
        : m_stream(stream), m_limits(limits), m_cellsLeft(BookCellLimit(limits)) {}

    bool Read(SheetList& sheets) {
        if (!ReadGlobals()) return false;
        std::set<uint32_t> offsets;
        for (const SheetEntry& entry : m_sheets) {
            if (!offsets.insert(entry.offset).second) return false;  // one sheet named twice
            auto sheet = std::make_unique<SpreadsheetSheet>(SpreadsheetUtf8ToWide(entry.name));
            ReadSheet(entry.offset, *sheet);
            sheets.push_back(std::move(sheet));
        }
        return true;
    }

private:
    // A text of the book at pos within one record: 16-bit counted.
    std::string RecordText(const Record& r, size_t at, bool shortCount) const {
        if (at > r.size) return {};
        if (!m_biff8) {
            const size_t head = shortCount ? 1 : 2;
            if (at + head > r.size) return {};
            const size_t n = shortCount ? static_cast<uint8_t>(m_stream[r.data + at]) : Le16(m_stream, r.data + at);
            const size_t from = r.data + at + head;
            return ByteTextToUtf8(m_stream.substr(from, std::min(n, r.data + r.size - from)), m_codePage);
        }
        Continued one{m_stream.substr(r.data + at, r.size - at), {}};
        size_t pos = 0;
        std::string text;
        ReadUnicodeString(one, pos, shortCount, text);
        return text;
    }

    bool ReadGlobals() {
        RecordWalk walk(m_stream, 0);
        Record r;
        if (!walk.Next(r) || r.type != kBof || r.size < 4) return false;
        const uint16_t version = Le16(m_stream, r.data);
        if (version != 0x0600 && version != 0x0500) return false;
        m_biff8 = version == 0x0600;
        while (walk.Next(r) && r.type != kEof) {
            switch (r.type) {
            case kFilePass:
                return false;  // an encrypted book
            case kCodePage:
                if (r.size >= 2) m_codePage = Le16(m_stream, r.data);
                break;
            case kDateMode:
                m_date1904 = r.size >= 2 && Le16(m_stream, r.data) == 1;
                break;
            case kFormat:
                if (r.size >= 2) m_dateFormats[Le16(m_stream, r.data)] = IsDateFormat(RecordText(r, 2, !m_biff8));
                break;
            case kXf:
                if (r.size >= 4) m_xfFormats.push_back(Le16(m_stream, r.data + 2));
                break;
            case kSst:
                ReadSst(r, walk);
                break;
            case kBoundSheet:
                // Worksheets only: chart and macro sheets hold no cells to read.
                if (r.size >= 6 && static_cast<uint8_t>(m_stream[r.data + 5]) == 0)
                    m_sheets.push_back({RecordText(r, 6, true), Le32(m_stream, r.data)});
                break;
            default:
                break;
            }
        }
        return true;
    }

    void ReadSst(const Record& sst, RecordWalk& walk) {
        Continued c{m_stream.substr(sst.data, sst.size), {}};
        Record r;
        while (walk.PeekType() == kContinue && walk.Next(r)) {
            c.starts.push_back(c.data.size());
            c.data.append(m_stream, r.data, r.size);
        }
        if (c.data.size() < 8) return;
        const uint32_t unique = Le32(c.data, 4);
        size_t pos = 8;
        std::string text;
        for (uint32_t i = 0; i < unique && ReadUnicodeString(c, pos, false, text); ++i) m_sst.push_back(text);
    }

    // A format code shows a date when it holds a date or time letter outside
    // its quoted texts, escapes and bracketed parts.
    static bool IsDateFormat(const std::string& code) {
        bool quoted = false;
        int bracket = 0;
        for (size_t i = 0; i < code.size(); ++i) {
            const char c = code[i];
            if (c == '"') quoted = !quoted;
            if (quoted) continue;
            if (c == '\\' || c == '_' || c == '*') {
                ++i;
            } else if (c == '[') {
                ++bracket;
            } else if (c == ']' && bracket > 0) {
                --bracket;
            } else if (bracket == 0 && std::strchr("dDmMyYhHsS", c) && c != '\0') {
                return true;
            }
        }
        return false;
    }

    bool IsDateXf(uint16_t xf) const {
        if (xf >= m_xfFormats.size()) return false;
        const uint16_t format = m_xfFormats[xf];
        if ((format >= 14 && format <= 22) || (format >= 27 && format <= 36) || (format >= 45 && format <= 47) ||
            (format >= 50 && format <= 58))
            return true;
        const auto it = m_dateFormats.find(format);
        return it != m_dateFormats.end() && it->second;
    }

    // A number cell; a date of a 1904-based book becomes the 1900-system
    // serial of the same day, as the other readers give dates.
    SpreadsheetSheet::Cell NumberCell(uint16_t xf, double v) const {
        if (m_date1904 && v >= 1 && IsDateXf(xf)) v += k1904Offset;
        return {kCellNumber, v, {}};
    }

    void Put(SpreadsheetSheet& sheet, int row, int col, SpreadsheetSheet::Cell cell) {
        if (row >= m_limits.maxRows || col >= m_limits.maxCols || m_cellsLeft <= 0) {
            sheet.NoteCell(row, col);  // past the limits: the used range only
            return;
        }
        --m_cellsLeft;
        sheet.SetCell(row, col, std::move(cell));
    }

    void ReadSheet(uint32_t offset, SpreadsheetSheet& sheet) {
        RecordWalk walk(m_stream, offset);
        Record r;
        if (!walk.Next(r) || r.type != kBof) return;
        int formulaRow = -1, formulaCol = -1;  // a formula whose text result comes next
        while (walk.Next(r) && r.type != kEof) {
            const size_t d = r.data;
            if (r.type == kString && formulaRow >= 0) {
                Put(sheet, formulaRow, formulaCol, {kCellText, 0.0, RecordText(r, 0, false)});
                formulaRow = -1;
                continue;
            }
            if (r.size < 6 || (r.type != kMulRk && r.type != kFormula && r.type != kNumber && r.type != kRk &&
                               r.type != kLabelSst && r.type != kLabel && r.type != kRString && r.type != kBoolErr))
                continue;
            formulaRow = -1;
            const int row = Le16(m_stream, d);
            const int col = Le16(m_stream, d + 2);
            const uint16_t xf = Le16(m_stream, d + 4);
            switch (r.type) {
            case kNumber:
                if (r.size >= 14) Put(sheet, row, col, NumberCell(xf, LeDouble(m_stream, d + 6)));
                break;
            case kRk:
                if (r.size >= 10) Put(sheet, row, col, NumberCell(xf, RkValue(Le32(m_stream, d + 6))));
                break;
            case kMulRk:
                for (size_t at = 4, c = 0; at + 6 + 2 <= r.size; at += 6, ++c)
                    Put(sheet, row, col + static_cast<int>(c),
                        NumberCell(Le16(m_stream, d + at), RkValue(Le32(m_stream, d + at + 2))));
                break;
            case kLabelSst:
                if (r.size >= 10) {
                    const uint32_t index = Le32(m_stream, d + 6);
                    Put(sheet, row, col,
                        index < m_sst.size() ? SpreadsheetSheet::Cell{kCellText, 0.0, m_sst[index]}
                                             : SpreadsheetSheet::Cell{kCellOther, 0.0, {}});
                }
                break;
            case kLabel:
            case kRString:
                Put(sheet, row, col, {kCellText, 0.0, RecordText(r, 6, false)});
                break;
            case kBoolErr:
                Put(sheet, row, col, {kCellOther, 0.0, {}});
                break;
            case kFormula:
                if (r.size >= 14) ReadFormula(sheet, r, row, col, xf, formulaRow, formulaCol);
                break;
            default:
                break;
            }
        }
    }

    // A formula cell reads as its cached value; a text value is in the
    // STRING record that follows.
    void ReadFormula(SpreadsheetSheet& sheet, const Record& r, int row, int col, uint16_t xf, int& textRow,
                     int& textCol) {
        const size_t v = r.data + 6;
        if (Le16(m_stream, v + 6) != 0xFFFF) {
            Put(sheet, row, col, NumberCell(xf, LeDouble(m_stream, v)));
            return;
        }
        switch (static_cast<uint8_t>(m_stream[v])) {
        case 0:
            textRow = row;
            textCol = col;
            break;
        case 3:
            Put(sheet, row, col, {kCellText, 0.0, {}});
            break;
        default:
            Put(sheet, row, col, {kCellOther, 0.0, {}});  // a boolean or an error
            break;
        }
    }

    const std::string& m_stream;
    SpreadsheetReadLimits m_limits;
    long long m_cellsLeft;
    bool m_biff8 = true;
    uint16_t m_codePage = 1252;
    bool m_date1904 = false;
    std::vector<std::string> m_sst;
    std::vector<uint16_t> m_xfFormats;
    std::map<uint16_t, bool> m_dateFormats;
    std::vector<SheetEntry> m_sheets;
};

}  // namespace

bool ReadXlsBook(const std::string& path, const SpreadsheetReadLimits& limits, SheetList& sheets) {
    std::string stream;
    if (!ReadXlsStream(path, stream) || !XlsCountsFit(stream)) return false;
    BookReader reader(stream, limits);
    if (reader.Read(sheets)) return true;
    sheets.clear();
    return false;
}

}  // namespace platform::spreadsheet_detail
