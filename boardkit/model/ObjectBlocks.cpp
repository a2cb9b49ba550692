#include "boardkit/model/ObjectBlocks.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define PELLORA_OBJECT_BLOCKS_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PELLORA_OBJECT_BLOCKS_ASAN 1
#endif
#endif
#ifdef PELLORA_OBJECT_BLOCKS_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace {

// 64 KiB a block: a few hundred objects of the model's sizes, and few
// enough allocations that a million copies cost a few thousand.
constexpr std::size_t kBlockBytes = 64 * 1024;

// The word before each object: how far back its block's header lies and how
// many bytes the object has (for the poisoning).
struct Lead {
    std::uint32_t back;
    std::uint32_t bytes;
};
static_assert(sizeof(Lead) == ObjectBlocks::kAlign, "the lead is one aligned word");

void Poison(void* at, std::size_t bytes) {
#ifdef PELLORA_OBJECT_BLOCKS_ASAN
    ASAN_POISON_MEMORY_REGION(at, bytes);
#else
    (void)at;
    (void)bytes;
#endif
}

void Unpoison(void* at, std::size_t bytes) {
#ifdef PELLORA_OBJECT_BLOCKS_ASAN
    ASAN_UNPOISON_MEMORY_REGION(at, bytes);
#else
    (void)at;
    (void)bytes;
#endif
}

}  // namespace

// The header of a block, followed by its room.
// The header's size, a whole number of aligned words.
constexpr std::size_t kHeader = 16;

struct ObjectBlocks::Block {
    // The objects living in the block, and one while the maker fills it.
    std::atomic<std::size_t> holds{1};
    std::size_t room = 0;

    char* Room() { return reinterpret_cast<char*>(this) + kHeader; }
};

namespace {

// Emptied blocks of the standard size kept for the next maker, up to 16 MiB:
// freed, they went back to the system at once (the allocator trims its heap
// above a large free chunk), and a layer read again faulted every page of
// its copies in anew. Never destroyed: a copy may be released at any time,
// even while the program ends.
struct SpareBlocks {
    static constexpr std::size_t kMost = 256;
    std::mutex mutex;
    std::vector<void*> blocks;

    static SpareBlocks& Get() {
        static SpareBlocks* spare = new SpareBlocks();
        return *spare;
    }
    void* Take() {
        std::lock_guard<std::mutex> lock(mutex);
        if (blocks.empty()) return nullptr;
        void* b = blocks.back();
        blocks.pop_back();
        return b;
    }
    bool Keep(void* block) {
        std::lock_guard<std::mutex> lock(mutex);
        if (blocks.size() >= kMost) return false;
        if (blocks.capacity() == 0) blocks.reserve(kMost);
        blocks.push_back(block);
        return true;
    }
};

}  // namespace

ObjectBlocks::~ObjectBlocks() {
    Drop(m_block);
}

void ObjectBlocks::StartBlock(std::size_t need) {
    Drop(m_block);
    const std::size_t standard = kBlockBytes - kHeader;
    const std::size_t room = std::max(standard, need);
    static_assert(sizeof(Block) <= kHeader && kHeader % kAlign == 0, "the room starts aligned");
    // A spare block's room is poisoned already: each object was as it went.
    void* spare = room == standard ? SpareBlocks::Get().Take() : nullptr;
    m_block = new (spare ? spare : ::operator new(kHeader + room)) Block();
    m_block->room = room;
    m_used = 0;
    ++m_nBlocks;
    if (!spare) Poison(m_block->Room(), room);
}

void* ObjectBlocks::Take(std::size_t bytes) {
    const std::size_t size = (bytes + kAlign - 1) / kAlign * kAlign;
    const std::size_t need = sizeof(Lead) + size;
    if (!m_block || m_block->room - m_used < need) StartBlock(need);
    char* at = m_block->Room() + m_used;
    m_used += need;
    m_block->holds.fetch_add(1, std::memory_order_relaxed);
    Unpoison(at, need);
    const Lead lead{static_cast<std::uint32_t>(at - reinterpret_cast<char*>(m_block)),
                    static_cast<std::uint32_t>(size)};
    std::memcpy(at, &lead, sizeof lead);
    return at + sizeof(Lead);
}

void ObjectBlocks::Give(void* object) {
    char* at = static_cast<char*>(object) - sizeof(Lead);
    Lead lead;
    std::memcpy(&lead, at, sizeof lead);
    Block* block = reinterpret_cast<Block*>(at - lead.back);
    Poison(at, sizeof(Lead) + lead.bytes);
    Drop(block);
}

void ObjectBlocks::Drop(Block* block) {
    if (!block || block->holds.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    const std::size_t room = block->room;
    block->~Block();
    if (room == kBlockBytes - kHeader && SpareBlocks::Get().Keep(block)) return;
    // Unpoisoned for the allocator, which poisons freed memory itself.
    Unpoison(reinterpret_cast<char*>(block) + kHeader, room);
    ::operator delete(block);
}
