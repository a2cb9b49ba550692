#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// Pictures in memory and the raster operations that combine them, in place of
// device-independent bitmap sections, memory device contexts and BitBlt.
namespace platform {

// A 32-bit picture: each pixel holds the bytes blue, green, red and a fourth
// byte that carries nothing (BGRX). Rows are stored bottom-up: scan line 0 is
// the bottom row of the picture, as in a bottom-up device-independent bitmap,
// which is also the row order OpenGL renders in. Sizes are computed in 64 bits.
// The pixel memory belongs to the bitmap.
class Bitmap {
public:
    static constexpr int kBitsPerPixel = 32;

    // A zero-filled picture; null for a non-positive size or when the memory
    // cannot be had.
    static std::unique_ptr<Bitmap> Create(int width, int height);

    ~Bitmap();
    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int BitsPerPixel() const { return kBitsPerPixel; }
    std::int64_t Stride() const { return static_cast<std::int64_t>(m_width) * 4; }
    std::int64_t SizeBytes() const { return Stride() * m_height; }

    std::uint8_t* Bits() { return m_pixels; }
    const std::uint8_t* Bits() const { return m_pixels; }
    // Scan line i in memory order (0 is the bottom row).
    std::uint8_t* ScanLine(int i) { return m_pixels + Stride() * i; }
    const std::uint8_t* ScanLine(int i) const { return m_pixels + Stride() * i; }

    // Pixel access in device coordinates: y counts rows down from the top.
    // Colours are 0x00BBGGRR; out-of-range reads give 0 and writes do nothing.
    std::uint32_t GetPixel(int x, int y) const;
    void SetPixel(int x, int y, std::uint32_t colour);
    // Sets every pixel to the colour (its fourth byte 0).
    void Fill(std::uint32_t colour);

private:
    Bitmap(int width, int height, std::uint8_t* pixels, std::size_t mapped)
        : m_width(width), m_height(height), m_pixels(pixels), m_mapped(mapped) {}

    int m_width;
    int m_height;
    // Zero-filled when made: from the heap, or for a large picture a memory
    // mapping of m_mapped bytes (0 for heap memory).
    std::uint8_t* m_pixels;
    std::size_t m_mapped;
};

// How a source pixel combines with the destination pixel, over all four bytes.
enum class RasterOp {
    kCopy,  // dst = src (SRCCOPY)
    kOr,    // dst |= src (SRCPAINT)
    kXor,   // dst ^= src (SRCINVERT)
    kAnd,   // dst &= src (SRCAND)
};

// Combines the w x h block of src whose top-left corner is (sx, sy) onto dst
// at (dx, dy), both in device coordinates (y down from the top). With mirrored
// set the block is flipped left to right: destination column dx + i takes
// source column sx + w - 1 - i. Pixels outside either bitmap are skipped, so
// any rectangle is safe. The source may be the destination.
void Blit(Bitmap& dst, int dx, int dy, int w, int h, const Bitmap& src, int sx, int sy, RasterOp op,
          bool mirrored = false);

// A memory device context: a place into which one bitmap is selected at a
// time, for drawing and for raster operations. It does not own the bitmap.
class MemoryDC {
public:
    MemoryDC() = default;
    MemoryDC(const MemoryDC&) = delete;
    MemoryDC& operator=(const MemoryDC&) = delete;

    // Selects the bitmap (null deselects) and returns the one selected before.
    Bitmap* SelectBitmap(Bitmap* bitmap) {
        Bitmap* previous = m_pBitmap;
        m_pBitmap = bitmap;
        return previous;
    }
    Bitmap* GetBitmap() const { return m_pBitmap; }
    // Bits per pixel of the selected bitmap; 0 without one.
    int GetBitsPerPixel() const { return m_pBitmap ? m_pBitmap->BitsPerPixel() : 0; }

    // Blit between the selected bitmaps; false when either has none.
    bool BitBlt(int dx, int dy, int w, int h, const MemoryDC& src, int sx, int sy, RasterOp op, bool mirrored = false);

private:
    Bitmap* m_pBitmap = nullptr;
};

}  // namespace platform
