// The Compound File container of a ".xls" file, followed to its workbook
// stream, and a look at that stream's announced counts. Every walk is bounded
// by the file: a chain of sectors visits each sector at most once, the
// allocation table has no more entries than the file has sectors, and a
// stream is no longer than the file.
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
constexpr uint64_t kMiniSector = 64;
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
        if (m_data.size() < 2 * static_cast<uint64_t>(m_sector)) return false;
        m_sectors = m_data.size() / m_sector - 1;  // the header takes the first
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
            std::string raw;
            if (!Chain(m_fat, Le32(m_data, 60), UINT64_MAX, false, raw)) return false;
            std::vector<uint32_t> miniFat;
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

    // The file offset of a sector, or UINT64_MAX for one outside the file.
    uint64_t SectorAt(uint32_t s) const {
        return s < m_sectors ? (static_cast<uint64_t>(s) + 1) * m_sector : UINT64_MAX;
    }

    // The allocation table from the sectors that the header and the DIFAT
    // chain name; each sector of the file serves as a table sector at most
    // once, and the table ends at the file's last sector.
    bool ReadFat() {
        const uint32_t count = Le32(m_data, 44);
        if (count > m_sectors) return false;
        std::vector<uint32_t> fatSectors;
        for (int i = 0; i < 109 && fatSectors.size() < count; ++i) fatSectors.push_back(Le32(m_data, 76 + 4 * i));
        std::vector<bool> seen(m_sectors, false);
        const size_t perSector = m_sector / 4;
        for (uint32_t difat = Le32(m_data, 68); fatSectors.size() < count && difat < kEndOfChain - 1;) {
            const uint64_t at = SectorAt(difat);
            if (at == UINT64_MAX || seen[difat]) return false;
            seen[difat] = true;
            for (size_t i = 0; i + 1 < perSector && fatSectors.size() < count; ++i)
                fatSectors.push_back(Le32(m_data, at + 4 * i));
            difat = Le32(m_data, at + 4 * (perSector - 1));
        }
        if (fatSectors.size() < count) return false;
        for (const uint32_t s : fatSectors) {
            const uint64_t at = SectorAt(s);
            if (at == UINT64_MAX || seen[s]) return false;
            seen[s] = true;
            for (size_t k = 0; k < perSector && m_fat.size() < m_sectors; ++k) m_fat.push_back(Le32(m_data, at + 4 * k));
        }
        return true;
    }

    // Follows a chain of sectors (mini sectors of the mini stream when mini)
    // up to size bytes; false for a chain that leaves the file, comes back to
    // a sector it passed, or ends before size.
    bool Chain(const std::vector<uint32_t>& table, uint32_t start, uint64_t size, bool mini, std::string& out) const {
        const std::string& source = mini ? *m_mini : m_data;
        const uint64_t unit = mini ? kMiniSector : m_sector;
        const uint64_t base = mini ? 0 : m_sector;
        out.clear();
        if (size != UINT64_MAX && size > source.size()) return false;
        std::vector<bool> seen(table.size(), false);
        for (uint32_t s = start; s < kEndOfChain - 1 && out.size() < size; s = table[s]) {
            if (s >= table.size() || seen[s]) return false;
            seen[s] = true;
            const uint64_t at = base + static_cast<uint64_t>(s) * unit;
            if (at + unit > source.size()) return false;
            out.append(source, at, unit);
        }
        if (size != UINT64_MAX) {
            if (out.size() < size) return false;
            out.resize(size);
        }
        return true;
    }

    const std::string& m_data;
    uint32_t m_sector = 512;
    uint64_t m_sectors = 0;
    std::vector<uint32_t> m_fat;
    const std::string* m_mini = nullptr;
};

}  // namespace

bool ReadXlsStream(const std::string& path, std::string& stream) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    in.seekg(0, std::ios::end);
    const auto fileSize = static_cast<uint64_t>(in.tellg());
    if (fileSize > kMaxFile) return false;
    in.seekg(0);
    // One read of the measured size: a character iterator costs a call a
    // byte, the most of reading a large book in an unoptimised build.
    std::string data(static_cast<std::size_t>(fileSize), '\0');
    in.read(&data[0], static_cast<std::streamsize>(data.size()));
    data.resize(static_cast<std::size_t>(in.gcount()));
    return CompoundFile(data).ReadWorkbook(stream);
}

bool XlsCountsFit(const std::string& stream) {
    const uint64_t cellBudget = std::max<uint64_t>(kMinCellBudget, 16 * stream.size());
    for (size_t pos = 0; pos + 4 <= stream.size();) {
        const uint16_t type = Le16(stream, pos);
        const uint16_t len = Le16(stream, pos + 2);
        const size_t d = pos + 4;
        if (d + len > stream.size()) break;
        // Every shared string takes at least three bytes of the stream.
        if (type == 0x00FC && len >= 8 && Le32(stream, d + 4) > stream.size() / 3) return false;
        if (type == 0x0200 && len >= 10) {
            const uint64_t rows = len >= 14 ? Le32(stream, d + 4) : Le16(stream, d + 2);
            const uint64_t cols = len >= 14 ? Le16(stream, d + 10) : Le16(stream, d + 6);
            if (rows > 65536 || cols > 256 || rows * cols > cellBudget) return false;
        }
        pos = d + len;
    }
    return true;
}

}  // namespace platform::spreadsheet_detail
