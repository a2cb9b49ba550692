#include "platform/Aplib.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

namespace platform::aplib {

namespace {

// Packer window and hash chains. The chain heads and the links (one per
// window position) fill 512 KiB of the work memory.
constexpr unsigned kWindowBits = 16;
constexpr std::size_t kWindow = std::size_t{1} << kWindowBits;  // offsets 1 .. kWindow - 1
constexpr std::size_t kWindowMask = kWindow - 1;
constexpr unsigned kHashBits = 16;
constexpr std::size_t kHashSize = std::size_t{1} << kHashBits;
constexpr int kMaxChain = 16;                            // candidates tried per position
constexpr std::size_t kNiceLength = 258;                 // a match this long ends the search
constexpr std::size_t kMaxMatch = std::size_t{1} << 24;  // keeps every gamma far below 2^31
constexpr std::uint32_t kNone = 0xFFFFFFFFu;
static_assert((kHashSize + kWindow) * sizeof(std::uint32_t) <= kWorkMemSize, "work memory");

// Bits taken by a literal byte, the cost every other code is weighed against.
constexpr unsigned kLiteralBits = 9;

unsigned HighBit(std::uint32_t v) {
    return 31u - static_cast<unsigned>(__builtin_clz(v));
}

// Bits of the gamma code of v (v >= 2).
unsigned GammaBits(std::uint32_t v) {
    return 2 * HighBit(v);
}

// Length bonus that the stream adds to a match's coded length at an offset.
unsigned LengthBonus(std::size_t offset) {
    return (offset >= 32000 ? 1u : 0u) + (offset >= 1280 ? 1u : 0u) + (offset < 128 ? 2u : 0u);
}

std::uint32_t Hash3(const unsigned char* p) {
    const std::uint32_t v = (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
    return (v * 2654435761u) >> (32 - kHashBits);
}

// Number of equal bytes at a and b, at most limit.
std::size_t MatchLength(const unsigned char* a, const unsigned char* b, std::size_t limit) {
    std::size_t n = 0;
    while (n + 8 <= limit) {
        std::uint64_t x, y;
        std::memcpy(&x, a + n, 8);
        std::memcpy(&y, b + n, 8);
        if (x != y) return n + static_cast<std::size_t>(__builtin_ctzll(x ^ y)) / 8;
        n += 8;
    }
    while (n < limit && a[n] == b[n]) ++n;
    return n;
}

// Writes bytes and tag bits into a bounded buffer. A tag byte is reserved at
// the current position when the first of its bits is written.
class BitWriter {
public:
    BitWriter(unsigned char* dst, std::size_t capacity) : dst_(dst), capacity_(capacity) {}

    void Byte(unsigned v) {
        if (pos_ >= capacity_) {
            ok_ = false;
            return;
        }
        dst_[pos_++] = static_cast<unsigned char>(v);
    }
    void Bit(unsigned b) {
        if (bitsLeft_ == 0) {
            if (pos_ >= capacity_) {
                ok_ = false;
                return;
            }
            tagPos_ = pos_;
            dst_[pos_++] = 0;
            bitsLeft_ = 8;
        }
        --bitsLeft_;
        if (b) dst_[tagPos_] = static_cast<unsigned char>(dst_[tagPos_] | (1u << bitsLeft_));
    }
    void Bits(unsigned v, unsigned count) {
        while (count-- > 0) Bit((v >> count) & 1u);
    }
    void Gamma(std::uint32_t v) {
        for (int i = static_cast<int>(HighBit(v)) - 1; i >= 0; --i) {
            Bit((v >> i) & 1u);
            Bit(i > 0 ? 1u : 0u);
        }
    }
    bool ok() const { return ok_; }
    std::size_t size() const { return pos_; }

private:
    unsigned char* dst_;
    std::size_t capacity_;
    std::size_t pos_ = 0;
    std::size_t tagPos_ = 0;
    unsigned bitsLeft_ = 0;
    bool ok_ = true;
};

enum class Code { kLiteral, kOneByte, kShort, kRepeat, kMatch };

struct Choice {
    Code code = Code::kLiteral;
    std::size_t offset = 0;
    std::size_t length = 1;
    long savings = 0;  // bits saved against literals
};

// The cheaper of the short and the ordinary code for a match of length bytes
// at offset, when it beats literals.
void WeighMatch(std::size_t offset, std::size_t length, bool afterMatch, Choice& best) {
    const unsigned bonus = LengthBonus(offset);
    if (length >= bonus + 2) {
        const auto high = static_cast<std::uint32_t>((offset >> 8) + (afterMatch ? 2 : 3));
        const unsigned cost = 2 + GammaBits(high) + 8 + GammaBits(static_cast<std::uint32_t>(length - bonus));
        const long savings = static_cast<long>(kLiteralBits * length) - static_cast<long>(cost);
        if (savings > best.savings) best = {Code::kMatch, offset, length, savings};
    }
    if (offset < 128 && length >= 2) {
        const std::size_t shortLength = length < 3 ? length : 3;
        const long savings = static_cast<long>(kLiteralBits * shortLength) - 11;
        if (savings > best.savings) best = {Code::kShort, offset, shortLength, savings};
    }
}

}  // namespace

std::size_t MaxPackedSize(std::size_t n) {
    return n + n / 8 + 64;
}

std::size_t Pack(const unsigned char* src, std::size_t n, unsigned char* dst, std::size_t capacity) {
    if (!src || !dst || n == 0 || n > 0xFFFFFFFFu) return kError;
    std::unique_ptr<std::uint32_t[]> work(new (std::nothrow) std::uint32_t[kWorkMemSize / sizeof(std::uint32_t)]);
    if (!work) return kError;
    std::uint32_t* head = work.get();
    std::uint32_t* link = head + kHashSize;
    for (std::size_t h = 0; h < kHashSize; ++h) head[h] = kNone;
    auto insert = [&](std::size_t pos) {
        if (pos + 3 > n) return;
        const std::uint32_t h = Hash3(src + pos);
        link[pos & kWindowMask] = head[h];
        head[h] = static_cast<std::uint32_t>(pos);
    };

    BitWriter out(dst, capacity);
    out.Byte(src[0]);
    insert(0);
    std::size_t repeatOffset = 0;  // 0: none yet
    bool afterMatch = false;
    std::size_t i = 1;
    while (i < n && out.ok()) {
        const std::size_t limit = (n - i < kMaxMatch) ? n - i : kMaxMatch;
        Choice best;
        if (!afterMatch && repeatOffset != 0 && repeatOffset <= i) {
            const std::size_t length = MatchLength(src + i, src + i - repeatOffset, limit);
            if (length >= 2) {
                const long savings =
                    static_cast<long>(kLiteralBits * length) - (4 + GammaBits(static_cast<std::uint32_t>(length)));
                if (savings > best.savings) best = {Code::kRepeat, repeatOffset, length, savings};
            }
        }
        if (limit >= 3) {
            std::uint32_t candidate = head[Hash3(src + i)];
            std::size_t longest = 0;
            for (int chain = kMaxChain; candidate != kNone && chain > 0; --chain) {
                const std::size_t offset = i - candidate;
                if (offset >= kWindow) break;
                // Only a candidate that also matches one byte beyond the
                // longest match so far can be longer.
                if (longest > 0 && src[candidate + longest] != src[i + longest]) {
                    candidate = link[candidate & kWindowMask];
                    continue;
                }
                const std::size_t length = MatchLength(src + i, src + candidate, limit);
                if (length > longest) {
                    longest = length;
                    WeighMatch(offset, length, afterMatch, best);
                    if (length >= kNiceLength || length == limit) break;
                }
                candidate = link[candidate & kWindowMask];
            }
        }
        if (best.savings < 2) {
            // One byte from up to 15 back, or a zero byte, in seven bits.
            if (src[i] == 0) {
                best = {Code::kOneByte, 0, 1, 2};
            } else {
                const std::size_t reach = i < 15 ? i : 15;
                for (std::size_t k = 1; k <= reach; ++k) {
                    if (src[i - k] == src[i]) {
                        best = {Code::kOneByte, k, 1, 2};
                        break;
                    }
                }
            }
        }

        switch (best.code) {
            case Code::kLiteral:
                out.Bit(0);
                out.Byte(src[i]);
                afterMatch = false;
                break;
            case Code::kOneByte:
                out.Bits(0x7, 3);
                out.Bits(static_cast<unsigned>(best.offset), 4);
                afterMatch = false;
                break;
            case Code::kShort:
                out.Bits(0x6, 3);
                out.Byte(static_cast<unsigned>((best.offset << 1) | (best.length - 2)));
                repeatOffset = best.offset;
                afterMatch = true;
                break;
            case Code::kRepeat:
                out.Bits(0x2, 2);
                out.Gamma(2);
                out.Gamma(static_cast<std::uint32_t>(best.length));
                afterMatch = true;
                break;
            case Code::kMatch:
                out.Bits(0x2, 2);
                out.Gamma(static_cast<std::uint32_t>((best.offset >> 8) + (afterMatch ? 2 : 3)));
                out.Byte(static_cast<unsigned>(best.offset & 0xFF));
                out.Gamma(static_cast<std::uint32_t>(best.length - LengthBonus(best.offset)));
                repeatOffset = best.offset;
                afterMatch = true;
                break;
        }
        for (std::size_t k = 0; k < best.length; ++k) insert(i + k);
        i += best.length;
    }
    // End code: a short match with offset 0.
    out.Bits(0x6, 3);
    out.Byte(0);
    return out.ok() ? out.size() : kError;
}

namespace {

// Reads tag bits and bytes from a bounded buffer; every read past the end
// fails.
class BitReader {
public:
    BitReader(const unsigned char* src, std::size_t length) : src_(src), length_(length) {}

    bool Byte(unsigned& v) {
        if (pos_ >= length_) return false;
        v = src_[pos_++];
        return true;
    }
    bool Bit(unsigned& b) {
        if (bitsLeft_ == 0) {
            if (pos_ >= length_) return false;
            tag_ = src_[pos_++];
            bitsLeft_ = 8;
        }
        --bitsLeft_;
        b = (tag_ >> bitsLeft_) & 1u;
        return true;
    }
    bool Bits(unsigned count, unsigned& v) {
        v = 0;
        for (unsigned b = 0; count-- > 0;) {
            if (!Bit(b)) return false;
            v = (v << 1) | b;
        }
        return true;
    }
    // A gamma number; fails rather than overflow 32 bits.
    bool Gamma(std::uint32_t& v) {
        v = 1;
        unsigned bit = 0, more = 0;
        do {
            if ((v >> 31) != 0 || !Bit(bit) || !Bit(more)) return false;
            v = (v << 1) | bit;
        } while (more);
        return true;
    }

private:
    const unsigned char* src_;
    std::size_t length_;
    std::size_t pos_ = 0;
    unsigned tag_ = 0;
    unsigned bitsLeft_ = 0;
};

// Copies length bytes from offset back, byte by byte where source and target
// overlap (a run). Fails when the offset reaches before the output or the
// copy would pass its end.
bool CopyMatch(unsigned char* dst, std::size_t& out, std::size_t capacity, std::uint64_t offset, std::uint64_t length) {
    if (offset == 0 || offset > out || length > capacity - out) return false;
    unsigned char* to = dst + out;
    const unsigned char* from = to - offset;
    if (length <= 16 && offset >= 16 && capacity - out >= 16) {
        // A short match far enough back: one fixed 16-byte copy, which stays
        // inside the output; the bytes beyond the match are written again later.
        std::memcpy(to, from, 16);
    } else if (offset >= length) {
        std::memcpy(to, from, static_cast<std::size_t>(length));
    } else {
        for (std::uint64_t k = 0; k < length; ++k) to[k] = from[k];
    }
    out += static_cast<std::size_t>(length);
    return true;
}

}  // namespace

std::size_t Depack(const unsigned char* src, std::size_t length, unsigned char* dst, std::size_t capacity) {
    if (!src || !dst || length == 0 || capacity == 0) return kError;
    BitReader in(src + 1, length - 1);
    dst[0] = src[0];
    std::size_t out = 1;
    std::uint64_t repeatOffset = 0;  // 0: none yet, which no copy accepts
    bool afterMatch = false;
    for (;;) {
        unsigned bit = 0;
        if (!in.Bit(bit)) return kError;
        if (bit == 0) {
            unsigned v = 0;
            if (out >= capacity || !in.Byte(v)) return kError;
            dst[out++] = static_cast<unsigned char>(v);
            afterMatch = false;
            continue;
        }
        if (!in.Bit(bit)) return kError;
        if (bit == 1) {
            if (!in.Bit(bit)) return kError;
            if (bit == 1) {
                unsigned offset = 0;
                if (!in.Bits(4, offset) || out >= capacity) return kError;
                if (offset == 0) {
                    dst[out++] = 0;
                } else {
                    if (offset > out) return kError;
                    dst[out] = dst[out - offset];
                    ++out;
                }
                afterMatch = false;
            } else {
                unsigned v = 0;
                if (!in.Byte(v)) return kError;
                const unsigned offset = v >> 1;
                if (offset == 0) return out;
                if (!CopyMatch(dst, out, capacity, offset, 2 + (v & 1u))) return kError;
                repeatOffset = offset;
                afterMatch = true;
            }
            continue;
        }
        std::uint32_t high = 0, count = 0;
        if (!in.Gamma(high)) return kError;
        if (!afterMatch && high == 2) {
            if (!in.Gamma(count) || !CopyMatch(dst, out, capacity, repeatOffset, count)) return kError;
        } else {
            unsigned low = 0;
            if (!in.Byte(low) || !in.Gamma(count)) return kError;
            const std::uint64_t offset = ((std::uint64_t{high} - (afterMatch ? 2 : 3)) << 8) | low;
            std::uint64_t total = count;
            if (offset >= 32000) ++total;
            if (offset >= 1280) ++total;
            if (offset < 128) total += 2;
            if (!CopyMatch(dst, out, capacity, offset, total)) return kError;
            repeatOffset = offset;
        }
        afterMatch = true;
    }
}

}  // namespace platform::aplib
