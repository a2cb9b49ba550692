// A look at a ".xls" file before freexl reads it: the Compound File
// container is followed to the workbook stream, whose records are walked
// once. freexl allocates what the shared string table and each sheet's
// DIMENSIONS record announce, so those counts are bounded here by the grid
// of the format and the size of the stream. The walk also finds the boolean
// and error cells, which freexl reads as numbers.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/SpreadsheetFormats.h"

namespace platform::spreadsheet_detail {

namespace {

constexpr uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr uint64_t kMaxFile = 1ull << 31;
constexpr uint64_t kMinCellBudget = 1ull << 22;

uint16_t Le16(const std::string& d, size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(d[at]) | static_cast<uint8_t>(d[at + 1]) << 8);
}
uint32_t Le32(const std::string& d, size_t at) { return Le16(d, at) | static_cast<uint32_t>(Le16(d, at + 2)) << 16; }

class CompoundFile {
public:
    explicit CompoundFile(const std::string& data) : m_data(data) {}

    // The named stream ("Workbook", or "Book" for BIFF5); false when the
    // container is malformed or has neither.
    bool ReadWorkbook(std::string& out) {
        if (m_data.size() < 512 || std::memcmp(m_data.data(), "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) != 0) return false;
        const uint16_t shift = Le16(m_data, 30);
        if (shift != 9 && shift != 12) return false;
        m_sector = 1u << shift;
        if (!ReadFat()) return false;
        std::string dir;
        if (!Chain(m_fat, Le32(m_data, 48), UINT64_MAX, false, dir)) return false;
        const uint32_t cutoff = Le32(m_data, 56);
        std::string miniStream;
        for (size_t e = 0; e + 128 <= dir.size(); e += 128) {
            const uint8_t type = static_cast<uint8_t>(dir[e + 66]);
            const uint32_t start = Le32(dir, e + 116);
            const uint64_t size = Le32(dir, e + 120);
            if (type == 5 && e == 0 && !Chain(m_fat, start, size, false, miniStream)) return false;
            if (type != 2 || !(NameIs(dir, e, "Workbook") || NameIs(dir, e, "Book"))) continue;
            if (size >= cutoff) return Chain(m_fat, start, size, false, out);
            std::vector<uint32_t> miniFat;
            std::string raw;
            if (!Chain(m_fat, Le32(m_data, 60), UINT64_MAX, false, raw)) return false;
            for (size_t i = 0; i + 4 <= raw.size(); i += 4) miniFat.push_back(Le32(raw, i));
            m_mini = &miniStream;
            return Chain(miniFat, start, size, true, out);
        }
        return false;
    }

private:
    static bool NameIs(const std::string& dir, size_t e, const char* name) {
        const size_t n = std::strlen(name);
        if (Le16(dir, e + 64) != (n + 1) * 2) return false;
        for (size_t i = 0; i < n; ++i) {
            const uint16_t c = Le16(dir, e + 2 * i);
            if (c != static_cast<uint8_t>(name[i]) && c != static_cast<uint8_t>(name[i] ^ 0x20)) return false;
        }
        return true;
    }

    bool ReadFat() {
        std::vector<uint32_t> fatSectors;
        for (int i = 0; i < 109; ++i) fatSectors.push_back(Le32(m_data, 76 + 4 * i));
        uint32_t difat = Le32(m_data, 68);
        const size_t perSector = m_sector / 4;
        for (uint32_t n = 0; difat < kEndOfChain - 1 && n < m_data.size() / m_sector; ++n) {
            const uint64_t at = (static_cast<uint64_t>(difat) + 1) * m_sector;
            if (at + m_sector > m_data.size()) return false;
            for (size_t i = 0; i + 1 < perSector; ++i) fatSectors.push_back(Le32(m_data, at + 4 * i));
            difat = Le32(m_data, at + 4 * (perSector - 1));
        }
        const uint32_t count = Le32(m_data, 44);
        if (count > fatSectors.size()) return false;
        for (uint32_t i = 0; i < count; ++i) {
            const uint64_t at = (static_cast<uint64_t>(fatSectors[i]) + 1) * m_sector;
            if (at + m_sector > m_data.size()) return false;
            for (size_t k = 0; k < perSector; ++k) m_fat.push_back(Le32(m_data, at + 4 * k));
        }
        return true;
    }

    // Follows a chain of sectors (mini sectors of the mini stream when mini)
    // up to size bytes; false for a chain that leaves the file or loops.
    bool Chain(const std::vector<uint32_t>& table, uint32_t start, uint64_t size, bool mini, std::string& out) const {
        const std::string& source = mini ? *m_mini : m_data;
        const uint64_t unit = mini ? 64 : m_sector;
        const uint64_t base = mini ? 0 : m_sector;
        out.clear();
        uint32_t s = start;
        for (size_t steps = 0; s < kEndOfChain - 1 && out.size() < size; ++steps) {
            const uint64_t at = base + static_cast<uint64_t>(s) * unit;
            if (steps > table.size() || s >= table.size() || at + unit > source.size()) return false;
            out.append(source, at, unit);
            s = table[s];
        }
        if (size != UINT64_MAX) {
            if (out.size() < size) return false;
            out.resize(size);
        }
        return true;
    }

    const std::string& m_data;
    uint32_t m_sector = 512;
    std::vector<uint32_t> m_fat;
    const std::string* m_mini = nullptr;
};

// Which of the sheets (by their stream offsets, in order) holds the record.
int SheetAt(const std::vector<uint32_t>& offsets, size_t pos) {
    int sheet = -1;
    for (size_t i = 0; i < offsets.size(); ++i)
        if (offsets[i] <= pos) sheet = static_cast<int>(i);
    return sheet;
}

}  // namespace

bool CheckXlsFile(const std::string& path, XlsFileFacts& facts) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    in.seekg(0, std::ios::end);
    const auto fileSize = static_cast<uint64_t>(in.tellg());
    if (fileSize > kMaxFile) return false;
    in.seekg(0);
    const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string stream;
    if (!CompoundFile(data).ReadWorkbook(stream)) return false;

    const uint64_t cellBudget = std::max<uint64_t>(kMinCellBudget, 16 * stream.size());
    std::vector<uint32_t> sheetOffsets;
    facts.otherCells.clear();
    for (size_t pos = 0; pos + 4 <= stream.size();) {
        const uint16_t type = Le16(stream, pos);
        const uint16_t len = Le16(stream, pos + 2);
        const size_t d = pos + 4;
        if (d + len > stream.size()) break;  // a cut stream: freexl reads what is there
        if (type == 0x0085 && len >= 4) sheetOffsets.push_back(Le32(stream, d));
        // Every shared string takes at least three bytes of the stream.
        if (type == 0x00FC && len >= 8 && Le32(stream, d + 4) > stream.size() / 3) return false;
        if (type == 0x0200 && len >= 10) {
            const uint64_t rows = len >= 14 ? Le32(stream, d + 4) : Le16(stream, d + 2);
            const uint64_t cols = len >= 14 ? Le16(stream, d + 10) : Le16(stream, d + 6);
            if (rows > 65536 || cols > 256 || rows * cols > cellBudget) return false;
        }
        if (type == 0x0205 && len >= 8) {
            const int sheet = SheetAt(sheetOffsets, pos);
            if (sheet >= 0) facts.otherCells.push_back({sheet, Le16(stream, d), Le16(stream, d + 2)});
        }
        pos = d + len;
    }
    return true;
}

}  // namespace platform::spreadsheet_detail
