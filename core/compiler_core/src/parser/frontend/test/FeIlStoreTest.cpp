// The memory of the records only a body reads, handed on chunk by chunk as the bodies are done.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/compiler_core/src/parser/frontend/FeIlStore.h"

namespace {

using fe::Expression;
using ExpressionArena = fe::BodyArena<Expression>;

struct Taken {
    void* memory;
    std::size_t size;
};
std::vector<Taken> taken;
void Take(void* memory, std::size_t size) { taken.push_back(Taken{memory, size}); }

bool Inside(const Taken& chunk, const void* record) {
    const auto at = reinterpret_cast<std::uintptr_t>(record);
    const auto base = reinterpret_cast<std::uintptr_t>(chunk.memory);
    return at >= base && at + sizeof(Expression) <= base + chunk.size;
}

// Makes records while `regions` regions have begun until one lands in a chunk of its own;
// answers the first record of that chunk. `last` receives the record made before it.
Expression* FillChunk(ExpressionArena& arena, std::uint32_t regions, Expression*& last) {
    Expression* previous = arena.Make(regions);
    for (;;) {
        Expression* e = arena.Make(regions);
        if (e != previous + 1) {
            last = previous;
            return e;
        }
        previous = e;
    }
}

TEST(FeBodyArena, HandsOnChunksInOrderOnceTheirRegionsAreDone) {
    taken.clear();
    // Chunk A holds records of regions up to 2 (count 3), chunk B up to 4, chunk C up to 5.
    ExpressionArena arena;
    Expression* last = nullptr;
    Expression* firstOfA = arena.Make(3);
    Expression* firstOfB = FillChunk(arena, 3, last);
    const Expression* lastOfA = last;
    Expression* firstOfC = FillChunk(arena, 5, last);
    arena.Make(6);
    EXPECT_EQ(firstOfB->kind, fe::ExpressionKind::None);

    arena.Release(2, Take);
    EXPECT_TRUE(taken.empty());
    arena.Release(3, Take);
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_TRUE(Inside(taken[0], firstOfA) && Inside(taken[0], lastOfA));
    EXPECT_FALSE(Inside(taken[0], firstOfB));
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(taken[0].memory) % taken[0].size, 0u);
    EXPECT_GE(taken[0].size, std::size_t{1} << 20);
    // A chunk is handed on once only.
    arena.Release(5, Take);
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_TRUE(Inside(taken[1], firstOfB) && Inside(taken[1], last));
    arena.Release(6, Take);
    ASSERT_EQ(taken.size(), 3u);
    EXPECT_TRUE(Inside(taken[2], firstOfC));
    // After the chunk in use went, records come from a new one.
    Expression* fresh = arena.Make(7);
    for (const Taken& chunk : taken)
        EXPECT_FALSE(Inside(chunk, fresh));
}

TEST(FeBodyArena, ARecordTakenUpAgainKeepsItsChunkAndThoseAfterIt) {
    taken.clear();
    ExpressionArena arena;
    Expression* last = nullptr;
    Expression* old = arena.Make(2);
    FillChunk(arena, 2, last);
    arena.Make(3);
    // A record of the first chunk reused for region 8: both chunks wait for it, in order.
    ExpressionArena::Reuse(old, 9);
    arena.Release(8, Take);
    EXPECT_TRUE(taken.empty());
    arena.Release(9, Take);
    EXPECT_EQ(taken.size(), 2u);
}

}  // namespace
