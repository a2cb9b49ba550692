#pragma once

#include <cstddef>
#include <cstdint>

// Room for many small model objects made together, such as the copies of a
// step-and-repeat block (hundreds of thousands of pads, lines or region
// vertices from a few lines of a file): a few large allocations instead of
// one per object. Each object's room follows a word that leads back to its
// block; the block counts the objects living in it and is freed with the
// last of them, once the maker has moved on to another block or is gone
// (up to 16 MiB of emptied blocks are kept for the next makers).
//
// A kind that can be made here keeps a mark of it and hands its room back
// through Give from its Release, after its destructor ran. Objects may be
// released in any order and on any thread; one maker is used by one thread.
// In the AddressSanitizer builds the room of an object not alive is
// poisoned, so that a use after release is still reported.
class ObjectBlocks {
public:
    // The alignment every object gets.
    static constexpr std::size_t kAlign = 8;

    ObjectBlocks() = default;
    // Drops the hold on the block being filled.
    ~ObjectBlocks();
    ObjectBlocks(const ObjectBlocks&) = delete;
    ObjectBlocks& operator=(const ObjectBlocks&) = delete;

    // Room for an object of the given size, aligned to kAlign.
    void* Take(std::size_t bytes);
    template <class T>
    void* RoomFor() {
        static_assert(alignof(T) <= kAlign, "the blocks align objects to 8 bytes");
        return Take(sizeof(T));
    }
    // Hands back the room of an object that Take gave, after its destructor
    // ran; frees the block when the object was its last.
    static void Give(void* object);

    // Blocks allocated so far by this maker.
    std::size_t GetBlockCount() const { return m_nBlocks; }

private:
    struct Block;
    static void Drop(Block* block);
    void StartBlock(std::size_t need);

    Block* m_block = nullptr;
    std::size_t m_used = 0;
    std::size_t m_nBlocks = 0;
};
