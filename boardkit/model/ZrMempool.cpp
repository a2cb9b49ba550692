#include "boardkit/model/ZrMempool.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace {

constexpr std::size_t kGranularity = 64 * 1024;
constexpr std::size_t kOwnRegionSize = 0x40000;  // requests from here on get a region of their own
constexpr std::size_t kMaxRequest = 0xFFFFFFC0;  // requests from here on fail
constexpr std::size_t kAlign = 8;
// Regions carved into blocks grow with the pool, doubling its size up to
// this step, so that a large index needs few regions (each one mapping and
// unmapping system call) and a small one stays small.
constexpr std::size_t kMaxGrowth = 4 * 1024 * 1024;

constexpr std::uint64_t kRegionMagic = 0x5A724D656D526567ULL;
constexpr std::uint8_t kUsed = 0xA5;
constexpr std::uint8_t kFree = 0x5A;
constexpr std::uint8_t kOwnRegionBin = 0xFF;

// Size classes: 8 to 1024 bytes in steps of 8, then eight classes per
// doubling up to 256 KiB.
constexpr std::size_t kSmallMax = 1024;
constexpr int kSmallBins = static_cast<int>(kSmallMax / kAlign);
constexpr int kMediumBins = 8 * 8;
constexpr int kBins = kSmallBins + kMediumBins;

struct Pool;

// Header at the start of every mapped region.
struct Region {
    std::uint64_t magic;
    Pool* pool;
    Region* prev;
    Region* next;
    std::size_t size;  // bytes mapped
};

// Header in front of every block.
struct BlockHeader {
    std::uint32_t regionOffset;  // bytes from the region's start to this header
    std::uint8_t bin;            // size class, or kOwnRegionBin
    std::uint8_t state;          // kUsed or kFree
    std::uint16_t check;         // ties the header to its pool and address
};

// The pool's bookkeeping, at the start of its first region.
struct Pool {
    Region region;       // the first region; head of the region list
    Region* bumpRegion;  // the region carved from, and its unused space
    char* bumpPtr;
    char* bumpEnd;
    std::size_t carved;  // bytes mapped in regions carved into blocks
    void* bins[kBins];   // free lists, linked through the blocks' first word
};

static_assert(sizeof(Region) % kAlign == 0, "blocks after a region header stay aligned");
static_assert(sizeof(BlockHeader) == kAlign, "the header keeps blocks aligned");
static_assert(sizeof(Pool) % kAlign == 0, "blocks after the pool stay aligned");
static_assert(kBins < kOwnRegionBin, "bin numbers fit the header");

[[noreturn]] void Fatal(const char* what) {
    std::fprintf(stderr, "ZrMempool: %s\n", what);
    std::fflush(stderr);
    std::abort();
}

std::size_t RoundUp(std::size_t n, std::size_t unit) {
    return (n + unit - 1) / unit * unit;
}

std::uint16_t Check(const Pool* pool, const BlockHeader* h) {
    const std::uint64_t x = reinterpret_cast<std::uintptr_t>(pool) ^ reinterpret_cast<std::uintptr_t>(h);
    return static_cast<std::uint16_t>((x * 0x9E3779B97F4A7C15ULL) >> 48);
}

int BinFor(std::size_t size) {
    if (size <= kSmallMax) return size == 0 ? 0 : static_cast<int>((size + kAlign - 1) / kAlign - 1);
    const std::size_t t = size - 1;
    const int d = 63 - __builtin_clzll(t) - 10;  // t lies in [1024 << d, 2048 << d)
    const std::size_t base = kSmallMax << d;
    const int j = static_cast<int>((t - base) / (base / 8));
    return kSmallBins + d * 8 + j;
}

std::size_t BinSize(int bin) {
    if (bin < kSmallBins) return static_cast<std::size_t>(bin + 1) * kAlign;
    const int d = (bin - kSmallBins) / 8;
    const int j = (bin - kSmallBins) % 8;
    const std::size_t base = kSmallMax << d;
    return base + static_cast<std::size_t>(j + 1) * (base / 8);
}

void* MapRegion(std::size_t size) {
    void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return p == MAP_FAILED ? nullptr : p;
}

Pool* CheckedPool(void* handle) {
    Pool* pool = static_cast<Pool*>(handle);
    if (pool->region.magic != kRegionMagic || pool->region.pool != pool) Fatal("not a memory pool");
    return pool;
}

// Maps a region of at least payload bytes after its header and links it
// behind the first region.
Region* AddRegion(Pool* pool, std::size_t payload) {
    const std::size_t size = RoundUp(sizeof(Region) + payload, kGranularity);
    void* mem = MapRegion(size);
    if (!mem) return nullptr;
    Region* r = new (mem) Region{kRegionMagic, pool, &pool->region, pool->region.next, size};
    if (r->next) r->next->prev = r;
    pool->region.next = r;
    return r;
}

void* InitBlock(Pool* pool, Region* region, char* at, std::uint8_t bin) {
    BlockHeader* h = reinterpret_cast<BlockHeader*>(at);
    h->regionOffset = static_cast<std::uint32_t>(at - reinterpret_cast<char*>(region));
    h->bin = bin;
    h->state = kUsed;
    h->check = Check(pool, h);
    return h + 1;
}

BlockHeader* HeaderOf(void* block) {
    return static_cast<BlockHeader*>(block) - 1;
}

Region* RegionOf(BlockHeader* h) {
    return reinterpret_cast<Region*>(reinterpret_cast<char*>(h) - h->regionOffset);
}

void* AllocOwnRegion(Pool* pool, std::size_t size) {
    Region* r = AddRegion(pool, sizeof(BlockHeader) + size);
    if (!r) return nullptr;
    return InitBlock(pool, r, reinterpret_cast<char*>(r + 1), kOwnRegionBin);
}

void* AllocFromRegions(Pool* pool, int bin) {
    const std::size_t need = sizeof(BlockHeader) + BinSize(bin);
    if (static_cast<std::size_t>(pool->bumpEnd - pool->bumpPtr) >= need) {
        char* at = pool->bumpPtr;
        pool->bumpPtr += need;
        return InitBlock(pool, pool->bumpRegion, at, static_cast<std::uint8_t>(bin));
    }
    const std::size_t growth = pool->carved < kMaxGrowth ? pool->carved : kMaxGrowth;
    Region* r = AddRegion(pool, need > growth ? need : growth - sizeof(Region));
    if (!r) return nullptr;
    pool->carved += r->size;
    char* at = reinterpret_cast<char*>(r + 1);
    char* end = reinterpret_cast<char*>(r) + r->size;
    // Carve on from whichever region has more room left.
    if (end - (at + need) > pool->bumpEnd - pool->bumpPtr) {
        pool->bumpRegion = r;
        pool->bumpPtr = at + need;
        pool->bumpEnd = end;
    }
    return InitBlock(pool, r, at, static_cast<std::uint8_t>(bin));
}

}  // namespace

void* ZrCreateMempool() {
    void* mem = MapRegion(kGranularity);
    if (!mem) return nullptr;
    Pool* pool = new (mem) Pool();
    pool->region = Region{kRegionMagic, pool, nullptr, nullptr, kGranularity};
    pool->bumpRegion = &pool->region;
    pool->bumpPtr = static_cast<char*>(mem) + sizeof(Pool);
    pool->bumpEnd = static_cast<char*>(mem) + kGranularity;
    pool->carved = kGranularity;
    return pool;
}

void* ZrMempoolMalloc(void* handle, std::size_t size) {
    if (!handle || size >= kMaxRequest) return nullptr;
    Pool* pool = CheckedPool(handle);
    if (size >= kOwnRegionSize) return AllocOwnRegion(pool, size);
    const int bin = BinFor(size);
    if (void* block = pool->bins[bin]) {
        BlockHeader* h = HeaderOf(block);
        if (h->state != kFree || h->bin != bin || h->check != Check(pool, h)) Fatal("free list is corrupted");
        pool->bins[bin] = *static_cast<void**>(block);
        h->state = kUsed;
        return block;
    }
    return AllocFromRegions(pool, bin);
}

void ZrMempoolFree(void* handle, void* block) {
    if (!block || !handle) return;
    Pool* pool = CheckedPool(handle);
    if (reinterpret_cast<std::uintptr_t>(block) % kAlign != 0) Fatal("block does not belong to this pool");
    BlockHeader* h = HeaderOf(block);
    if (h->check != Check(pool, h)) Fatal("block does not belong to this pool");
    if (h->state != kUsed) Fatal("block is not in use (freed twice?)");
    Region* r = RegionOf(h);
    if (r->magic != kRegionMagic || r->pool != pool || h->regionOffset >= r->size)
        Fatal("block does not belong to this pool");
    if (h->bin == kOwnRegionBin) {
        if (r == &pool->region || r->prev->next != r || (r->next && r->next->prev != r))
            Fatal("region list is corrupted");
        r->prev->next = r->next;
        if (r->next) r->next->prev = r->prev;
        munmap(r, r->size);
        return;
    }
    if (h->bin >= kBins) Fatal("block header is corrupted");
    h->state = kFree;
    *static_cast<void**>(block) = pool->bins[h->bin];
    pool->bins[h->bin] = block;
}

void ZrDestroyMempool(void* handle) {
    if (!handle) return;
    Pool* pool = CheckedPool(handle);
    Region* r = pool->region.next;
    while (r) {
        if (r->magic != kRegionMagic || r->pool != pool) Fatal("region list is corrupted");
        Region* next = r->next;
        munmap(r, r->size);
        r = next;
    }
    munmap(pool, pool->region.size);
}

void* ZrMemAlloc(std::size_t size) {
    return std::malloc(size);
}

void ZrMemFree(void* block) {
    std::free(block);
}
