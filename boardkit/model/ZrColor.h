#pragma once

#include <cstdint>
#include <vector>

// A colour value and, through its static members, the one process-wide layer
// palette. Colour values are 0x00BBGGRR (red in the low byte). Each palette
// entry counts its current users: a new layer takes the least-used colour and
// a removed layer gives it back. The palette is guarded by a mutex, so jobs
// may be built on several threads at once.
class ZrColor {
public:
    ZrColor(int red, int green, int blue) : m_nRed(red), m_nGreen(green), m_nBlue(blue) {}
    explicit ZrColor(std::uint32_t colour)
        : m_nRed(colour & 0xFF), m_nGreen((colour >> 8) & 0xFF), m_nBlue((colour >> 16) & 0xFF) {}

    // 0x00BBGGRR; white when a component lies outside 0..255.
    std::uint32_t GetColor() const;
    // True when the value's three bytes equal red, green and blue.
    bool EqualColor(std::uint32_t colour) const;
    // The member form does nothing; palette entries are freed by value.
    void FreeColor(ZrColor) {}
    void Release() { delete this; }

    // Empties the palette and appends the sixteen base colours, unused.
    static void InitColor();
    // Appends an unused entry unless one with the same low bytes of red,
    // green and blue is already there.
    static void AppendColor(int red, int green, int blue);
    // Takes the least-used entry (lowest entry number on ties), counts one
    // more user and returns its colour; white for an empty palette.
    static std::uint32_t GetFreeColor();
    // Gives back one use of the first entry holding the colour; a count never
    // drops below 0 and an unknown colour changes nothing.
    static void FreeColor(std::uint32_t colour);
    // The entry's colour; white past the end.
    static std::uint32_t GetColorForId(unsigned int id);
    static int GetBaseColorCount();
    // Sets every use count to 0 and keeps the entries.
    static void Reset();
    // Mixes channel by channel as b * (1 - ratio) + a * ratio, rounded half
    // away from zero.
    static std::uint32_t ConvertorTo(std::uint32_t a, std::uint32_t b, double ratio);

private:
    int m_nRed;
    int m_nGreen;
    int m_nBlue;
    int m_nUseCount = 0;
};

// One record of a per-step colour list.
struct ZrColorRecord {
    int red;
    int green;
    int blue;
    int flag;  // 1 for the base colours
};

// A per-object list of the base colours, held by every step.
class ZrColorNew {
public:
    ZrColorNew() = default;

    // Empties the list and appends the sixteen base colours with flag 1.
    void InitColor();
    // Empties the list.
    void Reset() { m_colors.clear(); }
    void Release() { delete this; }

    const std::vector<ZrColorRecord>& GetColors() const { return m_colors; }

private:
    std::vector<ZrColorRecord> m_colors;
};
