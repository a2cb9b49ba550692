/*
 * Exercises the ZrMempool functions from outside, through the addresses they return and the state
 * of the process's memory map. Patterns written into blocks show whether blocks overlap, and page
 * addresses kept as integers show whether freed or destroyed regions really went back to the
 * system. The misuse cases run in child processes, since the pool ends the process when it detects
 * them.
 */
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

#include "boardkit/model/ZrMempool.h"

namespace {

// Clears the low bits, which works because a page size is a power of two: with 4096-byte pages,
// 0x12345 becomes 0x12000.
std::uintptr_t PageOf(const void* p) {
    static const std::uintptr_t page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    return reinterpret_cast<std::uintptr_t>(p) & ~(page - 1);
}

// Whether the page holding the address is mapped in this process.
bool IsMapped(std::uintptr_t page) {
    unsigned char v;
    // mincore reports an unmapped range as ENOMEM; a failure for another reason counts as mapped,
    // so it cannot pass for a successful unmap.
    return mincore(reinterpret_cast<void*>(page), 1, &v) == 0 || errno != ENOMEM;
}

// Bytes wrap modulo 256, and Holds recomputes the same sequence, so only the seed has to be
// remembered.
void Fill(void* p, std::size_t n, unsigned char seed) {
    auto* b = static_cast<unsigned char*>(p);
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<unsigned char>(seed + i * 7);
}

bool Holds(const void* p, std::size_t n, unsigned char seed) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (std::size_t i = 0; i < n; ++i) {
        if (b[i] != static_cast<unsigned char>(seed + i * 7)) return false;
    }
    return true;
}

TEST(ZrMempoolTest, NullArgumentsDoNothing) {
    void* pool = ZrCreateMempool();
    ASSERT_NE(pool, nullptr);
    ZrMempoolFree(pool, nullptr);
    EXPECT_EQ(ZrMempoolMalloc(nullptr, 16), nullptr);
    ZrDestroyMempool(nullptr);
    // The pool must still serve requests after the null calls above.
    EXPECT_NE(ZrMempoolMalloc(pool, 16), nullptr);
    ZrDestroyMempool(pool);
}

TEST(ZrMempoolTest, BlocksAreAlignedDisjointAndReusedPerSize) {
    void* pool = ZrCreateMempool();
    ASSERT_NE(pool, nullptr);
    // Sizes on both sides of every class edge, up to and past the own-region limit.
    const std::size_t sizes[] = {0,    1,    7,     8,      9,      1023,   1024,   1025,   1152,      1153,
                                 2048, 2049, 65536, 100000, 229376, 229377, 262143, 262144, 300 * 1024};
    std::vector<std::pair<void*, std::size_t>> blocks;
    for (int round = 0; round < 3; ++round) {
        for (std::size_t s : sizes) {
            void* p = ZrMempoolMalloc(pool, s);
            ASSERT_NE(p, nullptr) << s;
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 8, 0u) << s;
            // The seed is the block's index, and 3 rounds of 19 sizes make 57 blocks, so no two
            // blocks share a seed.
            Fill(p, s, static_cast<unsigned char>(blocks.size()));
            blocks.emplace_back(p, s);
        }
    }
    // Checked only once every block is filled and still live, so a later block that overwrote an
    // earlier one shows up here.
    for (std::size_t i = 0; i < blocks.size(); ++i)
        EXPECT_TRUE(Holds(blocks[i].first, blocks[i].second, static_cast<unsigned char>(i))) << blocks[i].second;

    // A freed block serves the next request of its size.
    void* small = ZrMempoolMalloc(pool, 40);
    ZrMempoolFree(pool, small);
    // 33 and 40 both round up to 40 in steps of 8, so the block freed at 40 has to serve this
    // smaller request.
    EXPECT_EQ(ZrMempoolMalloc(pool, 33), small);
    void* medium = ZrMempoolMalloc(pool, 5000);
    ZrMempoolFree(pool, medium);
    EXPECT_EQ(ZrMempoolMalloc(pool, 5000), medium);
    ZrDestroyMempool(pool);
}

TEST(ZrMempoolTest, LargeBlockHasItsOwnRegionUntilFreed) {
    void* pool = ZrCreateMempool();
    ASSERT_NE(pool, nullptr);
    const std::size_t size = 300 * 1024;
    char* big = static_cast<char*>(ZrMempoolMalloc(pool, size));
    ASSERT_NE(big, nullptr);
    std::memset(big, 0x5A, size);
    // Not in the pool's first 64 KiB region.
    const char* first = static_cast<char*>(pool);
    // The pool handle is taken as the start of the first region; the block must end before it or
    // begin at least 64 KiB after it.
    EXPECT_TRUE(big + size <= first || big >= first + 64 * 1024);

    const std::uintptr_t pages[] = {PageOf(big), PageOf(big + size / 2), PageOf(big + size - 1)};
    for (std::uintptr_t p : pages) EXPECT_TRUE(IsMapped(p));
    ZrMempoolFree(pool, big);
    // Looked at before the next pool request, because a new mapping could land on the same
    // addresses.
    for (std::uintptr_t p : pages) EXPECT_FALSE(IsMapped(p));

    EXPECT_NE(ZrMempoolMalloc(pool, 64), nullptr);
    ZrDestroyMempool(pool);
}

TEST(ZrMempoolTest, DestroyUnmapsEveryRegionAndANewPoolWorks) {
    void* pool = ZrCreateMempool();
    ASSERT_NE(pool, nullptr);
    std::set<std::uintptr_t> pages{PageOf(pool)};
    for (int i = 0; i < 50000; ++i) {
        // Sizes cycle from 16 to 64. Every fifth block is freed, so reuse is mixed in while about
        // 40,000 blocks stay live.
        void* p = ZrMempoolMalloc(pool, 16 + i % 49);
        ASSERT_NE(p, nullptr);
        pages.insert(PageOf(p));
        if (i % 5 == 0) ZrMempoolFree(pool, p);
    }
    void* big = ZrMempoolMalloc(pool, 1 << 20);  // an own region left unfreed
    ASSERT_NE(big, nullptr);
    pages.insert(PageOf(big));
    // Guards the test itself: the unmap check below means little unless the pool has spread over
    // many pages.
    ASSERT_GT(pages.size(), 100u);

    ZrDestroyMempool(pool);
    std::size_t stillMapped = 0;
    // Only the saved page numbers are used here; the blocks themselves must not be touched after
    // the destroy.
    for (std::uintptr_t p : pages) stillMapped += IsMapped(p) ? 1 : 0;
    EXPECT_EQ(stillMapped, 0u);

    void* again = ZrCreateMempool();
    ASSERT_NE(again, nullptr);
    void* p = ZrMempoolMalloc(again, 24);
    ASSERT_NE(p, nullptr);
    std::memset(p, 1, 24);
    ZrMempoolFree(again, p);
    ZrDestroyMempool(again);
}

TEST(ZrMempoolTest, HugeRequestsFail) {
    void* pool = ZrCreateMempool();
    ASSERT_NE(pool, nullptr);
    // This is 2^32 - 64, so adding 64 in 32-bit arithmetic would give 0. Sizes this close to the
    // limit must yield null, not a small block from a wrapped sum.
    EXPECT_EQ(ZrMempoolMalloc(pool, 0xFFFFFFC0u), nullptr);
    EXPECT_EQ(ZrMempoolMalloc(pool, 0xFFFFFFFFu), nullptr);
    EXPECT_EQ(ZrMempoolMalloc(pool, static_cast<std::size_t>(-1)), nullptr);
    ZrDestroyMempool(pool);
}

TEST(ZrMempoolTest, HeapPairIsPlainMalloc) {
    void* p = ZrMemAlloc(100);
    ASSERT_NE(p, nullptr);
    std::memset(p, 0, 100);
    ZrMemFree(p);
    // Freeing null is allowed, as with free.
    ZrMemFree(nullptr);
}

using ZrMempoolDeathTest = ::testing::Test;

TEST_F(ZrMempoolDeathTest, MisuseEndsTheProcess) {
    // The threadsafe style runs the test binary anew for each death statement, so the pools made
    // inside never exist in the parent and need no destroy.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            void* a = ZrCreateMempool();
            void* b = ZrCreateMempool();
            ZrMempoolFree(b, ZrMempoolMalloc(a, 32));
        },
        "does not belong to this pool");
    // The second free of the same block must be caught at the call itself.
    EXPECT_DEATH(
        {
            void* a = ZrCreateMempool();
            void* p = ZrMempoolMalloc(a, 32);
            ZrMempoolFree(a, p);
            ZrMempoolFree(a, p);
        },
        "not in use");
    // The write alone goes unnoticed; the damage is found when the next request of that size takes
    // the block from the free list.
    EXPECT_DEATH(
        {
            void* a = ZrCreateMempool();
            void* p = ZrMempoolMalloc(a, 32);
            ZrMempoolFree(a, p);
            std::memset(static_cast<char*>(p) - 8, 0, 8);  // a stray write over the free block's header
            ZrMempoolMalloc(a, 32);
        },
        "free list is corrupted");
    // An offset of 8 keeps the pointer 8-byte aligned, so alignment alone cannot give it away.
    // Only the message prefix is matched, which leaves open which check fires.
    EXPECT_DEATH(
        {
            void* a = ZrCreateMempool();
            ZrMempoolFree(a, static_cast<char*>(ZrMempoolMalloc(a, 64)) + 8);  // inside a block
        },
        "ZrMempool: ");
}

}  // namespace
