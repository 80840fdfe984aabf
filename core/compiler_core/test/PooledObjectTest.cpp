// The compiler's small-object pool and the heap set up for a whole unit.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/compiler_core/src/ir/PooledObject.h"

namespace {

using quillc::kPoolAlignment;
using quillc::PoolAllocate;
using quillc::PoolRelease;

TEST(SmallObjectPool, BlocksAreWordAlignedApartByTheirRoundedSizeAndReused) {
    // Sizes a word apart, odd sizes, the smallest and the largest the free lists keep, and
    // sizes beyond them that the general allocator serves.
    const std::size_t sizes[] = {1, 8, 12, 40, 48, 56, 64, 72, 88, 200, 256, 504, 512, 600, 4096};
    // Sizes the free lists keep whatever their exact limit.
    const std::size_t kSmall = 256;
    for (std::size_t size : sizes) {
        const std::size_t rounded = (size + kPoolAlignment - 1) / kPoolAlignment * kPoolAlignment;
        std::vector<std::uintptr_t> blocks;
        for (int i = 0; i < 64; ++i) {
            void* block = PoolAllocate(size);
            ASSERT_NE(block, nullptr);
            std::fill_n(static_cast<unsigned char*>(block), size, static_cast<unsigned char>(i));
            blocks.push_back(reinterpret_cast<std::uintptr_t>(block));
        }
        for (std::uintptr_t b : blocks)
            EXPECT_EQ(b % kPoolAlignment, 0u) << "size " << size;
        // No two blocks overlap, and the fill of each block survived the others.
        std::vector<std::uintptr_t> sorted = blocks;
        std::sort(sorted.begin(), sorted.end());
        std::uintptr_t closest = UINTPTR_MAX;
        for (std::size_t i = 1; i < sorted.size(); ++i)
            closest = std::min(closest, sorted[i] - sorted[i - 1]);
        EXPECT_GE(closest, rounded) << "size " << size;
        for (int i = 0; i < 64; ++i) {
            const auto* bytes = reinterpret_cast<const unsigned char*>(blocks[i]);
            EXPECT_EQ(std::count(bytes, bytes + size, static_cast<unsigned char>(i)), static_cast<long>(size));
        }
        if (size <= kSmall) {
            // Blocks cut one after the other from a chunk lie their rounded size apart, no
            // more (this test is alone in its process: no free list holds blocks yet).
            EXPECT_EQ(closest, rounded) << "size " << size;
            // A released block is the next one handed out for its size.
            void* last = reinterpret_cast<void*>(blocks.back());
            blocks.pop_back();
            PoolRelease(last, size);
            EXPECT_EQ(PoolAllocate(size), last) << "size " << size;
            blocks.push_back(reinterpret_cast<std::uintptr_t>(last));
        }
        for (std::uintptr_t b : blocks)
            PoolRelease(reinterpret_cast<void*>(b), size);
    }
}

TEST(SmallObjectPool, AdoptedMemoryIsCutUpWholeBeforeAFreshChunk) {
    // A size no other test of this process takes, so that no free list holds blocks of it.
    constexpr std::size_t kSize = 472;
    constexpr std::size_t kCount = 40;
    alignas(kPoolAlignment) static unsigned char adopted[kSize * kCount];
    quillc::PoolAdopt(adopted, sizeof adopted);
    const auto begin = reinterpret_cast<std::uintptr_t>(adopted);
    const auto end = begin + sizeof adopted;
    // What is left of the chunk in use comes first (less than a chunk), then the adopted
    // memory, block after block, then a fresh chunk.
    std::vector<std::uintptr_t> blocks;
    std::size_t before = 0, inside = 0, after = 0;
    for (std::size_t i = 0; i < (std::size_t{4} << 20) / kSize && after < kCount; ++i) {
        const auto block = reinterpret_cast<std::uintptr_t>(PoolAllocate(kSize));
        blocks.push_back(block);
        if (block >= begin && block < end) {
            EXPECT_EQ(after, 0u) << "a fresh chunk before the adopted memory was used up";
            EXPECT_EQ(block, begin + inside * kSize);
            ++inside;
        } else if (inside == 0) {
            ++before;
        } else {
            ++after;
        }
    }
    EXPECT_EQ(inside, kCount);
    EXPECT_EQ(after, kCount);
    for (std::uintptr_t b : blocks)
        PoolRelease(reinterpret_cast<void*>(b), kSize);
}

#if !defined(__SANITIZE_ADDRESS__)  // the sanitizer's allocator is not the one set up here

// The flags of the mapping that holds `address`, from /proc/self/smaps.
std::set<std::string> MappingFlags(std::uintptr_t address) {
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    bool inside = false;
    while (std::getline(smaps, line)) {
        unsigned long from = 0, to = 0;
        char dash = 0;
        std::istringstream head(line);
        if (head >> std::hex >> from >> dash >> to && dash == '-') {
            inside = address >= from && address < to;
            continue;
        }
        if (inside && line.rfind("VmFlags:", 0) == 0) {
            std::istringstream words(line.substr(8));
            std::set<std::string> flags;
            for (std::string flag; words >> flag;)
                flags.insert(flag);
            return flags;
        }
    }
    return {};
}

TEST(HeapForUnit, LargeBlocksComeFromTheHeapWhichTakesHugePages) {
    quillc::PrepareHeapForUnit();
    quillc::PrepareHeapForUnit();  // once per process: the second call changes nothing
    // Eight megabytes: above the allocator's default mapping threshold, so without the set-up
    // the block would be a mapping of its own, faulted in and given back on every use.
    void* block = std::malloc(8 << 20);
    ASSERT_NE(block, nullptr);
    const auto address = reinterpret_cast<std::uintptr_t>(block);
    EXPECT_LT(address, reinterpret_cast<std::uintptr_t>(::sbrk(0)));
    std::ifstream thp("/sys/kernel/mm/transparent_hugepage/enabled");
    if (thp) {
        const std::set<std::string> flags = MappingFlags(address);
        EXPECT_EQ(flags.count("hg"), 1u) << "the heap is not advised to take huge pages";
    }
    // What was freed at the top stays for the next block instead of going back to the system.
    const void* breakBefore = ::sbrk(0);
    std::free(block);
    EXPECT_EQ(::sbrk(0), breakBefore);
}

#endif

}  // namespace
