// Writing ".xls" workbooks: a BIFF8 Workbook stream of text cells (shared
// string table and LABELSST cells) inside a Compound File container of 512-byte
// sectors, from the published format descriptions.
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <unordered_map>

#include "platform/SpreadsheetFormats.h"

namespace platform::spreadsheet_detail {

namespace {

using Bytes = std::vector<uint8_t>;

void Put16(Bytes& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(Bytes& b, uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}
void Set32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// ---- BIFF8 records ----

constexpr size_t kMaxRecordData = 8224;
constexpr int kMaxRows = 65536;
constexpr int kMaxCols = 256;
constexpr size_t kMaxTextUnits = 32767;
constexpr uint16_t kCellXf = 15;  // the first cell format after the 15 style formats

void Record(Bytes& out, uint16_t type, const Bytes& data) {
    Put16(out, type);
    Put16(out, static_cast<uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
}

std::vector<uint16_t> Utf16(const std::string& utf8) {
    std::vector<uint16_t> units;
    for (wchar_t wc : SpreadsheetUtf8ToWide(utf8)) {
        const auto c = static_cast<uint32_t>(wc);
        if (c >= 0x10000) {
            units.push_back(static_cast<uint16_t>(0xD800 + ((c - 0x10000) >> 10)));
            units.push_back(static_cast<uint16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            units.push_back(static_cast<uint16_t>(c));
        }
    }
    return units;
}

void Bof(Bytes& out, uint16_t kind) {
    Bytes d;
    Put16(d, 0x0600);  // BIFF8
    Put16(d, kind);    // 0x0005 workbook globals, 0x0010 worksheet
    Put16(d, 0x0DBB);  // build
    Put16(d, 0x07CC);  // year
    Put32(d, 0);       // file history
    Put32(d, 0x06);    // lowest version that can read it: BIFF8
    Record(out, 0x0809, d);
}

void Font(Bytes& out) {
    Bytes d;
    Put16(d, 200);     // 10 pt in twips
    Put16(d, 0);       // no attributes
    Put16(d, 0x7FFF);  // automatic colour
    Put16(d, 400);     // normal weight
    Put16(d, 0);       // no super- or subscript
    d.insert(d.end(), {0, 0, 0, 0});  // underline, family, character set, reserved
    const char name[] = "Arial";
    d.push_back(sizeof name - 1);
    d.push_back(0);  // 8-bit characters
    d.insert(d.end(), name, name + sizeof name - 1);
    Record(out, 0x0031, d);
}

void Xf(Bytes& out, bool style, uint8_t usedAttributes) {
    Bytes d;
    Put16(d, 0);                         // font
    Put16(d, 0);                         // number format "General"
    Put16(d, style ? 0xFFF5 : 0x0001);   // locked; a style has no parent, a cell the style 0
    d.push_back(0x20);                   // bottom-aligned
    d.push_back(0);                      // no rotation
    d.push_back(0);                      // no indent
    d.push_back(usedAttributes);
    Put32(d, 0);                         // borders
    Put32(d, 0);                         // border colours
    Put16(d, 0x20C0);                    // pattern colours
    Record(out, 0x00E0, d);
}

void Globals(Bytes& out, const SheetList& sheets, const Bytes& sst, std::vector<size_t>& sheetOffsetFields) {
    Bof(out, 0x0005);
    Record(out, 0x0042, {0xB0, 0x04});  // code page 1200: texts are UTF-16
    Bytes window;
    for (uint32_t v : {0u, 0u, 0x3000u, 0x1E00u, 0x0038u, 0u, 0u, 1u, 0x0258u}) Put16(window, v);
    Record(out, 0x003D, window);
    for (int i = 0; i < 5; ++i) Font(out);  // font 4 does not exist: five records give 0-3 and 5
    for (int i = 0; i < 15; ++i) Xf(out, true, i == 0 ? 0x00 : 0xF4);
    Xf(out, false, 0x00);
    Record(out, 0x0293, {0x00, 0x80, 0x00, 0xFF});  // built-in style "Normal" on format 0
    for (const auto& sheet : sheets) {
        std::vector<uint16_t> name = Utf16(SpreadsheetWideToUtf8(sheet->Name()));
        if (name.size() > 31) name.resize(31);
        Bytes d;
        Put32(d, 0);  // stream offset of the sheet's BOF, set later
        d.push_back(0);  // visible
        d.push_back(0);  // worksheet
        d.push_back(static_cast<uint8_t>(name.size()));
        d.push_back(1);  // 16-bit characters
        for (uint16_t u : name) Put16(d, u);
        sheetOffsetFields.push_back(out.size() + 4);
        Record(out, 0x0085, d);
    }
    out.insert(out.end(), sst.begin(), sst.end());
    Record(out, 0x000A, {});
}

// The shared string table, split into CONTINUE records: a string's header is
// never split, and each continued run of characters starts with its
// option byte.
class SstBuilder {
public:
    uint32_t Add(const std::string& text) {
        ++m_total;
        const auto found = m_index.find(text);
        if (found != m_index.end()) return found->second;
        const uint32_t index = static_cast<uint32_t>(m_index.size());
        m_index.emplace(text, index);
        m_strings.push_back(Utf16(text));
        return index;
    }

    Bytes Build() const {
        Bytes out, cur;
        bool first = true;
        auto flush = [&]() {
            Record(out, first ? 0x00FC : 0x003C, cur);
            first = false;
            cur.clear();
        };
        Put32(cur, m_total);
        Put32(cur, static_cast<uint32_t>(m_strings.size()));
        for (const auto& s : m_strings) {
            if (cur.size() + 3 + (s.empty() ? 0 : 2) > kMaxRecordData) flush();
            Put16(cur, static_cast<uint32_t>(s.size()));
            cur.push_back(1);
            size_t pos = 0;
            while (pos < s.size()) {
                size_t room = (kMaxRecordData - cur.size()) / 2;
                if (room == 0) {
                    flush();
                    cur.push_back(1);
                    room = (kMaxRecordData - 1) / 2;
                }
                const size_t take = std::min(room, s.size() - pos);
                for (size_t i = 0; i < take; ++i) Put16(cur, s[pos + i]);
                pos += take;
            }
        }
        flush();
        return out;
    }

    bool TooLong() const {
        for (const auto& s : m_strings)
            if (s.size() > kMaxTextUnits) return true;
        return false;
    }

private:
    uint32_t m_total = 0;
    std::unordered_map<std::string, uint32_t> m_index;
    std::vector<std::vector<uint16_t>> m_strings;
};

// One worksheet substream; false when a cell lies outside the BIFF8 grid.
bool Worksheet(Bytes& out, const SpreadsheetSheet& sheet, SstBuilder& sst, bool selected) {
    if (sheet.LastRow() > kMaxRows || sheet.LastCol() > kMaxCols) return false;
    Bof(out, 0x0010);
    Bytes dim;
    const bool empty = sheet.Rows().empty();
    Put32(dim, empty ? 0 : static_cast<uint32_t>(sheet.FirstRow()));
    Put32(dim, empty ? 0 : static_cast<uint32_t>(sheet.LastRow()));
    int firstCol = 0;
    if (!empty) {
        firstCol = INT32_MAX;
        for (const auto& row : sheet.Rows())
            if (!row.second.empty()) firstCol = std::min(firstCol, row.second.begin()->first);
    }
    Put16(dim, empty ? 0 : static_cast<uint32_t>(firstCol));
    Put16(dim, empty ? 0 : static_cast<uint32_t>(sheet.LastCol()));
    Put16(dim, 0);
    Record(out, 0x0200, dim);
    for (const auto& row : sheet.Rows()) {
        for (const auto& cell : row.second) {
            // An empty text leaves the cell empty, as in the ".xlsx" writer.
            if (cell.second.text.empty()) continue;
            Bytes d;
            Put16(d, static_cast<uint32_t>(row.first));
            Put16(d, static_cast<uint32_t>(cell.first));
            Put16(d, kCellXf);
            Put32(d, sst.Add(cell.second.text));
            Record(out, 0x00FD, d);
        }
    }
    Bytes window;
    for (uint32_t v : {selected ? 0x06B6u : 0x04B6u, 0u, 0u, 0x40u, 0u, 0u, 0u, 0u, 0u}) Put16(window, v);
    Record(out, 0x023E, window);
    Record(out, 0x000A, {});
    return true;
}

// ---- Compound File ----

constexpr uint32_t kSector = 512;
constexpr uint32_t kFree = 0xFFFFFFFF, kEnd = 0xFFFFFFFE, kFatSect = 0xFFFFFFFD, kDifSect = 0xFFFFFFFC;
constexpr uint32_t kNoStream = 0xFFFFFFFF;
constexpr uint32_t kHeaderDifat = 109;
constexpr uint32_t kPerSector = kSector / 4;

void DirectoryEntry(Bytes& out, const char* name, uint8_t type, uint32_t child, uint32_t start, uint32_t size) {
    Bytes e(128, 0);
    size_t len = 0;
    for (; name && name[len]; ++len) {
        e[2 * len] = static_cast<uint8_t>(name[len]);
    }
    const uint32_t nameBytes = name ? static_cast<uint32_t>((len + 1) * 2) : 0;
    e[64] = static_cast<uint8_t>(nameBytes);
    e[66] = type;
    e[67] = 1;  // black
    Set32(e, 68, kNoStream);
    Set32(e, 72, kNoStream);
    Set32(e, 76, child);
    Set32(e, 116, start);
    Set32(e, 120, size);
    out.insert(out.end(), e.begin(), e.end());
}

// The container with the one stream "Workbook": its sectors first, then
// the directory, the allocation table and, for large files, the sectors
// that list the allocation table beyond the header's 109 entries.
Bytes CompoundFile(Bytes stream) {
    if (stream.size() < 4096) stream.resize(4096, 0);  // smaller streams would belong to the mini stream
    const uint32_t streamSectors = static_cast<uint32_t>((stream.size() + kSector - 1) / kSector);
    stream.resize(static_cast<size_t>(streamSectors) * kSector, 0);
    uint32_t fat = 1, difat = 0;
    for (;;) {
        const uint32_t total = streamSectors + 1 + fat + difat;
        const uint32_t needFat = (total + kPerSector - 1) / kPerSector;
        const uint32_t needDifat = needFat > kHeaderDifat ? (needFat - kHeaderDifat + kPerSector - 2) / (kPerSector - 1) : 0;
        if (needFat == fat && needDifat == difat) break;
        fat = needFat;
        difat = needDifat;
    }
    const uint32_t dirSector = streamSectors;
    const uint32_t fatStart = dirSector + 1;
    const uint32_t difatStart = fatStart + fat;

    Bytes table;
    for (uint32_t i = 0; i < fat * kPerSector; ++i) {
        uint32_t v = kFree;
        if (i < streamSectors) v = i + 1 == streamSectors ? kEnd : i + 1;
        else if (i == dirSector) v = kEnd;
        else if (i >= fatStart && i < difatStart) v = kFatSect;
        else if (i >= difatStart && i < difatStart + difat) v = kDifSect;
        Put32(table, v);
    }
    Bytes header;
    header.insert(header.end(), {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1});
    header.resize(24, 0);
    for (uint32_t v : {0x003Eu, 0x0003u, 0xFFFEu, 0x0009u, 0x0006u}) Put16(header, v);
    header.resize(40, 0);
    for (uint32_t v : {0u, fat, dirSector, 0u, 0x1000u, kEnd, 0u, difat ? difatStart : kEnd, difat}) Put32(header, v);
    for (uint32_t i = 0; i < kHeaderDifat; ++i) Put32(header, i < fat ? fatStart + i : kFree);

    Bytes difatSectors;
    for (uint32_t s = 0; s < difat; ++s) {
        for (uint32_t k = 0; k < kPerSector - 1; ++k) {
            const uint32_t i = kHeaderDifat + s * (kPerSector - 1) + k;
            Put32(difatSectors, i < fat ? fatStart + i : kFree);
        }
        Put32(difatSectors, s + 1 < difat ? difatStart + s + 1 : kEnd);
    }
    Bytes dir;
    DirectoryEntry(dir, "Root Entry", 5, 1, kEnd, 0);
    DirectoryEntry(dir, "Workbook", 2, kNoStream, 0, static_cast<uint32_t>(stream.size()));
    DirectoryEntry(dir, nullptr, 0, kNoStream, 0, 0);
    DirectoryEntry(dir, nullptr, 0, kNoStream, 0, 0);

    Bytes file = std::move(header);
    file.insert(file.end(), stream.begin(), stream.end());
    file.insert(file.end(), dir.begin(), dir.end());
    file.insert(file.end(), table.begin(), table.end());
    file.insert(file.end(), difatSectors.begin(), difatSectors.end());
    return file;
}

}  // namespace

bool WriteXlsBook(const std::string& path, const SheetList& sheets) {
    SstBuilder sst;
    std::vector<Bytes> substreams;
    for (size_t i = 0; i < sheets.size(); ++i) {
        substreams.emplace_back();
        if (!Worksheet(substreams.back(), *sheets[i], sst, i == 0)) return false;
    }
    if (sst.TooLong()) return false;
    Bytes stream;
    std::vector<size_t> offsetFields;
    Globals(stream, sheets, sst.Build(), offsetFields);
    for (size_t i = 0; i < substreams.size(); ++i) {
        Set32(stream, offsetFields[i], static_cast<uint32_t>(stream.size()));
        stream.insert(stream.end(), substreams[i].begin(), substreams[i].end());
    }
    if (stream.size() > 0x7FFFFFFFu) return false;
    const Bytes file = CompoundFile(std::move(stream));
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    out.close();
    return static_cast<bool>(out);
}

}  // namespace platform::spreadsheet_detail
