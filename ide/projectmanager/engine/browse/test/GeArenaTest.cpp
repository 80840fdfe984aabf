/*
 * Checks how the arena hands out storage: blocks appear only on demand, requests are packed at
 * aligned places, and one that does not fit starts another block.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "ide/projectmanager/engine/browse/GeArena.h"

namespace {

struct Node {
    double value;
    Node* next;
};

TEST(GeArena, BlocksAndAlignment)
{
    GeArena arena(64);
    EXPECT_EQ(arena.BlockCount(), 0u);
    char* a = static_cast<char*>(arena.Allocate(3));
    // Three bytes still take a whole alignment step: where that is 16, this request starts 16
    // bytes after the first.
    void* b = arena.Allocate(8);
    EXPECT_EQ(arena.BlockCount(), 1u);
    // Back to back, each at the next aligned place.
    EXPECT_EQ(static_cast<char*>(b) - a, std::ptrdiff_t(alignof(std::max_align_t)));
    for (int i = 0; i < 5; ++i) {
        Node* node = new (arena) Node{1.5, nullptr};
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(node) % alignof(Node), 0u);
    }
    EXPECT_GT(arena.BlockCount(), 1u);

    // A large request gets storage of its own; the next small one continues in the block.
    size_t blocks = arena.BlockCount();
    void* before = arena.Allocate(1);
    arena.Allocate(1000);
    void* after = arena.Allocate(1);
    EXPECT_EQ(arena.BlockCount(), blocks + 1);
    EXPECT_EQ(static_cast<char*>(after) - static_cast<char*>(before), std::ptrdiff_t(alignof(std::max_align_t)));

    arena.Clear();
    EXPECT_EQ(arena.BlockCount(), 0u);
    arena.Allocate(1);
    EXPECT_EQ(arena.BlockCount(), 1u);
}

TEST(GeArena, ARequestEndingAtTheBlockEndTakesANewBlock)
{
    const size_t block = 4 * alignof(std::max_align_t);
    GeArena arena(block);
    arena.Allocate(block / 2);
    EXPECT_EQ(arena.BlockCount(), 1u);
    // The second half would end exactly at the block's end, which already counts as not fitting.
    arena.Allocate(block / 2);
    EXPECT_EQ(arena.BlockCount(), 2u);
}

}  // namespace
