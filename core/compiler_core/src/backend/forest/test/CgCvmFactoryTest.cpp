/*
 * Builds nodes through the factory and checks the class, type, links and coverage it gives them,
 * and the kinds it refuses. Each test starts from a fresh fixture, whose callbacks supply small
 * fixed sizes, so whether a store covers its variable follows from plain byte counts. Finished
 * trees are held by owning pointers or handed to the forest, and refusals are read back as text
 * through CheckCapture.
 */
#include <gtest/gtest.h>

#include <memory>

#include "core/compiler_core/src/backend/forest/CgCvmFactory.h"
#include "core/compiler_core/src/backend/forest/CgCvmForest.h"
#include "core/compiler_core/src/backend/forest/test/ForestTestSupport.h"

namespace {

// Arbitrary type numbers; only the fixture's size callback gives them meaning, and kVoid gets -1
// there.
constexpr std::int32_t kVoid = 1, kChar = 2, kInt = 3;

struct Fixture {
    CgCvmForest forest;
    // A two-byte variable; char is one byte, int two.
    CgFrameLocation variable{nullptr, nullptr, 0};
    // Has to follow `forest`, since members are built in declaration order and the factory
    // receives it. The second callback captures `this` to recognise `variable` by address, so a
    // fixture must stay where it was built.
    CgCvmFactory factory{forest, kVoid,
                         {[](std::int32_t t) -> std::int64_t { return t == kChar ? 1 : t == kInt ? 2 : -1; },
                          [this](const CgVariableLocation* l) -> std::int64_t { return l == &variable ? 2 : -1; }}};
    // Makes a new node on every call, and each one adds to the variable's use count.
    CgCvm* Ref() { return factory.VariableRef(BeCvmConstants::kVariableAddress, kInt, &variable); }
};

TEST(CgCvmFactory, StoresKnowWhenTheyCoverTheirVariable) {
    Fixture f;
    std::unique_ptr<CgCvm> whole(f.factory.Store(BeCvmConstants::kStore, 0, kInt, nullptr, f.Ref(), new CgCvm(38, kInt)));
    EXPECT_TRUE(whole->FullStore());
    EXPECT_EQ(whole->DefinedVariable(), whole->Op1());
    // A char store writes one of the variable's two bytes, so the rest keeps its old value and the
    // variable does not count as defined.
    std::unique_ptr<CgCvm> part(f.factory.Store(BeCvmConstants::kStore, 0, kChar, nullptr, f.Ref(), new CgCvm(38, kChar)));
    EXPECT_FALSE(part->FullStore());
    EXPECT_EQ(part->DefinedVariable(), nullptr);
    // Through a constant offset the store still names the variable.
    auto* offset = f.factory.Expression(BeCvmConstants::kAddOffset, kInt, f.Ref(), new CgCvm(38, kInt));
    std::unique_ptr<CgCvm> shifted(f.factory.Store(BeCvmConstants::kStore, 0, kInt, nullptr, offset, new CgCvm(38, kInt)));
    EXPECT_TRUE(shifted->FullStore());
    // Three Ref() calls, three uses: all three trees are still alive here.
    EXPECT_EQ(f.variable.UseCount(), 3);
}

TEST(CgCvmFactory, RefusesKindsItCannotMake) {
    CheckCapture capture;
    Fixture f;
    CgCvm notALabel(38, kInt);
    // The message quotes the kind of the rejected target, 38, not that of the jump.
    EXPECT_EQ(f.factory.Jump(BeCvmConstants::kJump, &notALabel, nullptr), nullptr);
    EXPECT_TRUE(CheckCapture::Saw("Illegal CVM (38)"));
    std::unique_ptr<CgCvm> label(f.factory.Label(nullptr));
    // With a proper label as target, the refused number is the jump kind itself, 4.
    EXPECT_EQ(f.factory.Jump(4, label.get(), nullptr), nullptr);
    EXPECT_TRUE(CheckCapture::Saw("Illegal CVM (4)"));
    EXPECT_EQ(f.factory.IncDec(53, 0, kInt, 1, nullptr, new CgCvm(38, kInt)), nullptr);
    EXPECT_EQ(f.factory.Ind(48, 0, kInt, nullptr, new CgCvm(38, kInt), nullptr), nullptr);
    EXPECT_EQ(f.factory.Expression(99, kInt, new CgCvm(38, kInt), nullptr), nullptr);
    EXPECT_TRUE(CheckCapture::Saw("Illegal CVM (99)"));
    CheckCapture::Texts().clear();
    // Only the report is required for bit offset 3; the result is held by an owner in case a node
    // is made all the same.
    std::unique_ptr<CgCvm> bit(f.factory.Bit(BeCvmConstants::kBitTest, 0, kChar, 3, 1, nullptr, new CgCvm(38, kChar), nullptr));
    EXPECT_TRUE(CheckCapture::Saw("Illegal offset (3)"));
}

TEST(CgCvmFactory, MakesTheClassOfEachKind) {
    Fixture f;
    std::unique_ptr<CgCvm> init(f.factory.Ind(BeCvmConstants::kInitAuto, 0, kInt, nullptr, f.Ref(), nullptr));
    EXPECT_NE(dynamic_cast<CgInitAutoCvm*>(init.get()), nullptr);
    std::unique_ptr<CgCvm> statement(f.factory.Expression(BeCvmConstants::kExpressionStatement, kVoid,
                                                          new CgCvm(38, kChar), nullptr));
    // The statement was requested as kVoid but takes the type of its operand.
    EXPECT_EQ(statement->TypeId(), kChar);
    std::unique_ptr<CgCvm> argument(f.factory.Expression(BeCvmConstants::kArgument, kInt, new CgCvm(2, kVoid),
                                                         new CgCvm(38, kInt)));
    EXPECT_NE(argument->Argument(), nullptr);
    std::unique_ptr<CgCvm> sequence(f.factory.Expression(BeCvmConstants::kSequence, kInt, new CgCvm(38, kInt),
                                                         new CgCvm(38, kInt)));
    EXPECT_EQ(sequence->Kind(), BeCvmConstants::kSequence);
}

TEST(CgCvmFactory, RootsAreLinkedAndEnteredWithTheirStatements) {
    Fixture f;
    // A made-up address that the test only compares and does not read through.
    DiStatement* statement = reinterpret_cast<DiStatement*>(0x40);
    // Must come before AddRoot: an entered statement is attached to the next root added.
    f.factory.Enter(statement, {});
    auto* op = f.factory.Expression(12, kInt, new CgCvm(38, kInt), new CgCvm(38, kInt));
    CgCvm* root = f.factory.Expression(BeCvmConstants::kExpressionStatement, kVoid, op, nullptr);
    f.factory.AddRoot(root);
    f.factory.EndBlock();
    f.factory.AddRoot(f.factory.Label(nullptr));
    ASSERT_EQ(f.forest.Blocks().size(), 2u);
    // No LinkParents call is needed here, because AddRoot links the whole tree, down to the
    // operands of `op`.
    EXPECT_EQ(op->Parent(), root);
    EXPECT_EQ(op->Op2()->Parent(), op);
    ASSERT_TRUE(f.forest.Blocks()[0]->roots[0].statements);
    EXPECT_EQ(f.forest.Blocks()[0]->roots[0].LastStatement(), statement);
}

}  // namespace
