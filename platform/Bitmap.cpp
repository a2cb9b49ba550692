#include "platform/Bitmap.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

// Pixels are combined as whole 32-bit words, all four bytes alike; the
// source steps by `Step` bytes a pixel (-4 for a mirrored row). A step known
// at compile time lets the compiler turn the plain row into vector code.
template <int Step, class Combine>
void CombineRowStep(std::uint8_t* dst, const std::uint8_t* src, int count, Combine& combine) {
    for (int i = 0; i < count; ++i) {
        std::uint32_t d;
        std::uint32_t s;
        std::memcpy(&d, dst + 4 * static_cast<std::int64_t>(i), 4);
        std::memcpy(&s, src + Step * static_cast<std::int64_t>(i), 4);
        d = combine(d, s);
        std::memcpy(dst + 4 * static_cast<std::int64_t>(i), &d, 4);
    }
}

template <class Combine>
void CombineRow(std::uint8_t* dst, const std::uint8_t* src, int count, bool mirrored, Combine&& combine) {
    if (mirrored)
        CombineRowStep<-4>(dst, src, count, combine);
    else
        CombineRowStep<4>(dst, src, count, combine);
}

void BlitRow(std::uint8_t* dst, const std::uint8_t* src, int count, RasterOp op, bool mirrored) {
    switch (op) {
        case RasterOp::kCopy:
            if (!mirrored) {
                std::memmove(dst, src, 4 * static_cast<std::size_t>(count));
                return;
            }
            CombineRow(dst, src, count, true, [](std::uint32_t, std::uint32_t s) { return s; });
            return;
        case RasterOp::kOr:
            CombineRow(dst, src, count, mirrored, [](std::uint32_t d, std::uint32_t s) { return d | s; });
            return;
        case RasterOp::kXor:
            CombineRow(dst, src, count, mirrored, [](std::uint32_t d, std::uint32_t s) { return d ^ s; });
            return;
        case RasterOp::kAnd:
            CombineRow(dst, src, count, mirrored, [](std::uint32_t d, std::uint32_t s) { return d & s; });
            return;
    }
}

// Pictures of at least a huge page are mapped on huge-page boundaries with
// huge pages asked for. A 64 MiB picture then takes 32 page faults on first
// touch instead of 16384, which cost more than drawing a board into it; the
// mapping comes zero-filled, so it is never cleared by hand either.
constexpr std::size_t kHugePage = std::size_t(2) << 20;
constexpr std::size_t kPage = 4096;

std::uint8_t* AllocatePixels(std::size_t bytes, std::size_t& mapped) {
    mapped = 0;
    if (bytes < kHugePage) return static_cast<std::uint8_t*>(std::calloc(bytes, 1));
    const std::size_t length = (bytes + kPage - 1) / kPage * kPage;
    const std::size_t reserve = length + kHugePage;
    void* raw = mmap(nullptr, reserve, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    // Keep the aligned part of the reservation and give back the rest.
    const std::uintptr_t start = (reinterpret_cast<std::uintptr_t>(raw) + kHugePage - 1) / kHugePage * kHugePage;
    const std::size_t head = start - reinterpret_cast<std::uintptr_t>(raw);
    if (head) munmap(raw, head);
    if (reserve - head > length) munmap(reinterpret_cast<void*>(start + length), reserve - head - length);
    void* pixels = reinterpret_cast<void*>(start);
#ifdef MADV_HUGEPAGE
    madvise(pixels, length, MADV_HUGEPAGE);  // a hint: small pages still work
#endif
    mapped = length;
    return static_cast<std::uint8_t*>(pixels);
}

}  // namespace

std::unique_ptr<Bitmap> Bitmap::Create(int width, int height) {
    if (width <= 0 || height <= 0) return nullptr;
    // Width x height fits in 62 bits, so four bytes a pixel cannot overflow.
    const std::int64_t pixelCount = static_cast<std::int64_t>(width) * height;
    if (pixelCount > INT64_MAX / 4) return nullptr;
    const std::int64_t bytes = pixelCount * 4;
    if (static_cast<std::uint64_t>(bytes) > SIZE_MAX - kHugePage) return nullptr;
    std::size_t mapped = 0;
    std::uint8_t* pixels = AllocatePixels(static_cast<std::size_t>(bytes), mapped);
    if (!pixels) return nullptr;
    return std::unique_ptr<Bitmap>(new Bitmap(width, height, pixels, mapped));
}

Bitmap::~Bitmap() {
    if (m_mapped)
        munmap(m_pixels, m_mapped);
    else
        std::free(m_pixels);
}

std::uint32_t Bitmap::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return 0;
    const std::uint8_t* p = ScanLine(m_height - 1 - y) + 4 * static_cast<std::int64_t>(x);
    return static_cast<std::uint32_t>(p[2]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[0]) << 16);
}

void Bitmap::SetPixel(int x, int y, std::uint32_t colour) {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return;
    std::uint8_t* p = ScanLine(m_height - 1 - y) + 4 * static_cast<std::int64_t>(x);
    p[0] = static_cast<std::uint8_t>(colour >> 16);
    p[1] = static_cast<std::uint8_t>(colour >> 8);
    p[2] = static_cast<std::uint8_t>(colour);
    p[3] = 0;
}

void Bitmap::Fill(std::uint32_t colour) {
    std::uint8_t* row = ScanLine(0);
    for (int x = 0; x < m_width; ++x) {
        row[4 * x + 0] = static_cast<std::uint8_t>(colour >> 16);
        row[4 * x + 1] = static_cast<std::uint8_t>(colour >> 8);
        row[4 * x + 2] = static_cast<std::uint8_t>(colour);
        row[4 * x + 3] = 0;
    }
    for (int i = 1; i < m_height; ++i) std::memcpy(ScanLine(i), row, static_cast<std::size_t>(Stride()));
}

void Blit(Bitmap& dst, int dx, int dy, int w, int h, const Bitmap& src, int sx, int sy, RasterOp op, bool mirrored) {
    if (w <= 0 || h <= 0) return;
    // Offsets i into the block that land inside both bitmaps, in 64 bits so
    // that no corner arithmetic overflows.
    const std::int64_t W = w;
    std::int64_t lo = std::max<std::int64_t>(0, -static_cast<std::int64_t>(dx));
    std::int64_t hi = std::min<std::int64_t>(W, static_cast<std::int64_t>(dst.Width()) - dx);
    if (!mirrored) {
        lo = std::max<std::int64_t>(lo, -static_cast<std::int64_t>(sx));
        hi = std::min<std::int64_t>(hi, static_cast<std::int64_t>(src.Width()) - sx);
    } else {
        // source column sx + w - 1 - i must lie in [0, width)
        lo = std::max<std::int64_t>(lo, static_cast<std::int64_t>(sx) + W - src.Width());
        hi = std::min<std::int64_t>(hi, static_cast<std::int64_t>(sx) + W);
    }
    if (lo >= hi) return;
    const int count = static_cast<int>(hi - lo);

    // A source that is the destination is read from a copy of its block, so
    // that overlapping rectangles combine the original pixels.
    std::unique_ptr<Bitmap> copy;
    const Bitmap* from = &src;
    if (&src == &dst) {
        copy = Bitmap::Create(src.Width(), src.Height());
        if (!copy) return;
        std::memcpy(copy->Bits(), src.Bits(), static_cast<std::size_t>(src.SizeBytes()));
        from = copy.get();
    }

    for (std::int64_t j = 0; j < h; ++j) {
        const std::int64_t ty = dy + j;
        const std::int64_t fy = sy + j;
        if (ty < 0 || ty >= dst.Height() || fy < 0 || fy >= from->Height()) continue;
        std::uint8_t* d = dst.ScanLine(static_cast<int>(dst.Height() - 1 - ty)) + 4 * (dx + lo);
        const std::int64_t firstSource = mirrored ? sx + W - 1 - lo : sx + lo;
        const std::uint8_t* s = from->ScanLine(static_cast<int>(from->Height() - 1 - fy)) + 4 * firstSource;
        BlitRow(d, s, count, op, mirrored);
    }
}

bool MemoryDC::BitBlt(int dx, int dy, int w, int h, const MemoryDC& src, int sx, int sy, RasterOp op, bool mirrored) {
    if (!m_pBitmap || !src.m_pBitmap) return false;
    Blit(*m_pBitmap, dx, dy, w, h, *src.m_pBitmap, sx, sy, op, mirrored);
    return true;
}

}  // namespace platform
