#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/compiler_core/src/backend/codegen/CgDerivationPath.h"

namespace {

// Paths of the nodes of a full derivation tree four levels deep, built the way the spill walk
// builds them, must lead back to the very node they were made for.
TEST(CgDerivationPath, PathsLeadBackToTheirNode) {
    std::vector<std::unique_ptr<CgDerivation>> nodes;
    std::function<CgDerivation*(int)> build = [&](int depth) -> CgDerivation* {
        nodes.push_back(std::make_unique<CgDerivation>(CgDerivation{nullptr, nullptr, 0}));
        CgDerivation* d = nodes.back().get();
        if (depth < 4) {
            d->left = build(depth + 1);
            d->right = build(depth + 1);
        }
        return d;
    };
    CgDerivation* top = build(0);
    int visited = 0;
    std::function<void(CgDerivation*, std::uint32_t, int)> walk = [&](CgDerivation* d, std::uint32_t path, int depth) {
        if (!d) return;
        ++visited;
        EXPECT_EQ(CgDerivationPath::Follow(top, path), d) << path;
        walk(d->left, CgDerivationPath::Left(path, depth), depth + 1);
        walk(d->right, CgDerivationPath::Right(path, depth), depth + 1);
    };
    walk(top, 1, 0);
    EXPECT_EQ(visited, 31);
    // The examples of the encoding: left 2 (10), right 3 (11), right of left 6 (110).
    EXPECT_EQ(CgDerivationPath::Left(1, 0), 2u);
    EXPECT_EQ(CgDerivationPath::Right(1, 0), 3u);
    EXPECT_EQ(CgDerivationPath::Right(2, 1), 6u);
    EXPECT_EQ(CgDerivationPath::Follow(top, 6), top->left->right);
    EXPECT_EQ(CgDerivationPath::Follow(top, 1), top);
}

}  // namespace
