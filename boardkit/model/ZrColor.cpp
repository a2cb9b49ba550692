/*
 * Keeps one process-wide palette of colours with use counts, and packs and blends colours as
 * 0x00BBGGRR. InitColor fills the palette, which is empty until then; AppendColor adds to it.
 * GetFreeColor hands out a colour and raises its count, and FreeColor lowers that count again.
 * Each palette operation holds the palette's mutex, which is not recursive, so code under the lock
 * may call GetColor or EqualColor but no method that locks.
 */
#include "boardkit/model/ZrColor.h"

#include <cmath>
#include <mutex>

namespace {

constexpr std::uint32_t kWhite = 0xFFFFFF;

struct BaseColour {
    int red, green, blue;
};

constexpr BaseColour kBaseColours[16] = {
    {225, 0, 10},    {0, 235, 15},    {0, 0, 225},     {225, 205, 8},   {255, 0, 255},   {0, 255, 255},
    {127, 0, 255},   {255, 127, 0},   {255, 0, 127},   {192, 192, 192}, {255, 255, 255}, {137, 137, 192},
    {192, 137, 137}, {208, 208, 122}, {107, 223, 107}, {223, 107, 223},
};

bool InByteRange(int v) {
    return v >= 0 && v <= 255;
}

std::uint32_t Pack(int red, int green, int blue) {
    // Red lands in the lowest byte: {225, 0, 10} packs to 0x0A00E1.
    return static_cast<std::uint32_t>(red & 0xFF) | (static_cast<std::uint32_t>(green & 0xFF) << 8) |
           (static_cast<std::uint32_t>(blue & 0xFF) << 16);
}

// The palette lives until the process ends; it is never destroyed, so a
// library's exit code may still use it.
struct Palette {
    std::mutex mutex;
    std::vector<ZrColor> entries;
};

Palette& ThePalette() {
    static Palette* palette = new Palette();
    return *palette;
}

}  // namespace

std::uint32_t ZrColor::GetColor() const {
    if (!InByteRange(m_nRed) || !InByteRange(m_nGreen) || !InByteRange(m_nBlue)) return kWhite;
    return Pack(m_nRed, m_nGreen, m_nBlue);
}

bool ZrColor::EqualColor(std::uint32_t colour) const {
    // The components are compared unmasked, so an entry with one outside 0..255 matches no colour,
    // although GetColor answers white for it. The colour's top byte is ignored.
    return m_nRed == static_cast<int>(colour & 0xFF) && m_nGreen == static_cast<int>((colour >> 8) & 0xFF) &&
           m_nBlue == static_cast<int>((colour >> 16) & 0xFF);
}

void ZrColor::InitColor() {
    Palette& p = ThePalette();
    std::lock_guard<std::mutex> lock(p.mutex);
    // Drops appended colours along with every use count.
    p.entries.clear();
    for (const BaseColour& c : kBaseColours) p.entries.emplace_back(c.red, c.green, c.blue);
}

void ZrColor::AppendColor(int red, int green, int blue) {
    Palette& p = ThePalette();
    std::lock_guard<std::mutex> lock(p.mutex);
    for (const ZrColor& e : p.entries) {
        // Only the low bytes are compared, so 256 counts as a duplicate of 0.
        if ((e.m_nRed & 0xFF) == (red & 0xFF) && (e.m_nGreen & 0xFF) == (green & 0xFF) &&
            (e.m_nBlue & 0xFF) == (blue & 0xFF))
            return;
    }
    p.entries.emplace_back(red, green, blue);
}

std::uint32_t ZrColor::GetFreeColor() {
    Palette& p = ThePalette();
    std::lock_guard<std::mutex> lock(p.mutex);
    if (p.entries.empty()) return kWhite;
    ZrColor* best = &p.entries.front();
    for (ZrColor& e : p.entries) {
        // The strict comparison leaves ties to the earliest entry: counts 1, 0, 0 give the second,
        // and the next call the third.
        if (e.m_nUseCount < best->m_nUseCount) best = &e;
    }
    ++best->m_nUseCount;
    return best->GetColor();
}

void ZrColor::FreeColor(std::uint32_t colour) {
    Palette& p = ThePalette();
    std::lock_guard<std::mutex> lock(p.mutex);
    for (ZrColor& e : p.entries) {
        if (e.EqualColor(colour)) {
            if (e.m_nUseCount > 0) --e.m_nUseCount;
            return;
        }
    }
}

std::uint32_t ZrColor::GetColorForId(unsigned int id) {
    Palette& p = ThePalette();
    std::lock_guard<std::mutex> lock(p.mutex);
    // The id is a zero-based index in palette order, appended colours included.
    if (id >= p.entries.size()) return kWhite;
    return p.entries[id].GetColor();
}

int ZrColor::GetBaseColorCount() {
    Palette& p = ThePalette();
    std::lock_guard<std::mutex> lock(p.mutex);
    return static_cast<int>(p.entries.size());
}

void ZrColor::Reset() {
    Palette& p = ThePalette();
    std::lock_guard<std::mutex> lock(p.mutex);
    for (ZrColor& e : p.entries) e.m_nUseCount = 0;
}

// Ratio 1 gives a, ratio 0 gives b.
std::uint32_t ZrColor::ConvertorTo(std::uint32_t a, std::uint32_t b, double ratio) {
    auto mix = [ratio](std::uint32_t ca, std::uint32_t cb, int shift) {
        const double va = static_cast<double>((ca >> shift) & 0xFF);
        const double vb = static_cast<double>((cb >> shift) & 0xFF);
        // With 200 in a, 100 in b and ratio 0.25 this is 75 + 50 = 125.
        const double v = std::round(vb * (1 - ratio) + va * ratio);
        // A ratio outside 0..1 could leave the byte range: clamp (NaN gives 0).
        return v >= 255 ? 255 : v > 0 ? static_cast<int>(v) : 0;
    };
    return Pack(mix(a, b, 0), mix(a, b, 8), mix(a, b, 16));
}

void ZrColorNew::InitColor() {
    // Fills m_colors, not the shared palette, and takes no lock.
    m_colors.clear();
    for (const BaseColour& c : kBaseColours) m_colors.push_back({c.red, c.green, c.blue, 1});
}
