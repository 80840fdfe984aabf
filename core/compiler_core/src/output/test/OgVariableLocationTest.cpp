/*
 * Checks that a variable location behaves as a value: equality goes by kind and contents, and
 * copies and moves carry the whole contents along. Frame locations are built from a base address,
 * a frame object and an offset, and register locations from a list of registers. Standing supplies
 * frame objects whose identity is the address they are told to stand for, so two separate objects
 * can mean the same frame.
 */
#include <gtest/gtest.h>

#include <memory>

#include "ToolUtil/debuginfo/OgCfiNames.h"
#include "core/compiler_core/src/output/OgVariableLocation.h"

namespace {

class Standing final : public OgVariableLocation::FrameObject {
public:
    explicit Standing(const void* object) : object_(object) {}
    const void* StandsFor() const override { return object_; }

private:
    const void* object_;
};

TEST(OgVariableLocation, KindsCompareByTheirParts) {
    // Only the addresses of these variables matter. They all hold 0, yet `base` and `otherBase`
    // are different bases.
    const int base = 0, otherBase = 0, frame = 0, otherFrame = 0;
    const Standing one(&frame), sameFrame(&frame), other(&otherFrame);
    OgCfiNamesPtr names = OgCfiNames::Create();
    const OgCfiResourceRef r14 = names.AddResource("R14", 8);
    const OgCfiResourceRef r15 = names.AddResource("R15", 8);
    OgRegisterPool pool;

    EXPECT_EQ(OgVariableLocation(), OgVariableLocation());
    EXPECT_EQ(OgVariableLocation().GetKind(), OgVariableLocation::kNone);
    // Frame objects that stand for one object are one frame.
    EXPECT_EQ(OgVariableLocation::MakeFrame(&base, &one, 6), OgVariableLocation::MakeFrame(&base, &sameFrame, 6));
    EXPECT_NE(OgVariableLocation::MakeFrame(&base, &one, 6), OgVariableLocation::MakeFrame(&base, &other, 6));
    EXPECT_NE(OgVariableLocation::MakeFrame(&base, &one, 6), OgVariableLocation::MakeFrame(&otherBase, &one, 6));
    // Changing one component at a time, as in these three lines, shows that object, base and
    // offset each count in the comparison.
    EXPECT_NE(OgVariableLocation::MakeFrame(&base, &one, 6), OgVariableLocation::MakeFrame(&base, &one, 7));
    // Register lists compare register by register, whichever list object holds them.
    EXPECT_EQ(OgVariableLocation::MakeRegister(pool.Intern({r14, r15})),
              OgVariableLocation::MakeRegister(OgRegisterListPtr(new OgRegisterList({r14, r15}, false, -1))));
    // The order of the registers counts, and so does the length: below, {R14} differs from {R14,
    // R15} although it is its beginning.
    EXPECT_NE(OgVariableLocation::MakeRegister(pool.Intern({r14, r15})),
              OgVariableLocation::MakeRegister(pool.Intern({r15, r14})));
    EXPECT_NE(OgVariableLocation::MakeRegister(pool.Intern({r14})), OgVariableLocation::MakeRegister(pool.Intern({r14, r15})));
    // Different kinds never compare equal.
    EXPECT_NE(OgVariableLocation::MakeFrame(&base, &one, 0), OgVariableLocation());
    // A static location with a null pointer still has its own kind, so it is not the same as no
    // place.
    EXPECT_NE(OgVariableLocation::MakeStatic(nullptr), OgVariableLocation());
}

TEST(OgVariableLocation, ACopyOutlivesItsOriginal) {
    const int base = 0, frame = 0;
    const Standing object(&frame);
    // Made on the heap so that reset() really destroys it before the copy is read. The base and
    // the frame object are locals that outlive both, since the location hands back their very
    // addresses.
    auto original = std::make_unique<OgVariableLocation>(OgVariableLocation::MakeFrame(&base, &object, -3));
    const OgVariableLocation copy(*original);
    original.reset();
    EXPECT_EQ(copy.GetKind(), OgVariableLocation::kFrame);
    EXPECT_EQ(copy.FrameBase(), &base);
    EXPECT_EQ(copy.GetFrameObject(), &object);
    EXPECT_EQ(copy.FrameOffset(), -3);
    EXPECT_EQ(copy, OgVariableLocation::MakeFrame(&base, &object, -3));

    // Assignment replaces the kind; a moved-from location is one of no place.
    OgVariableLocation assigned;
    assigned = copy;
    EXPECT_EQ(assigned, copy);
    // The target takes over the full contents, while the source must fall back to kNone and not
    // keep its old kind.
    OgVariableLocation moved(std::move(assigned));
    EXPECT_EQ(moved, copy);
    EXPECT_EQ(assigned.GetKind(), OgVariableLocation::kNone);  // NOLINT(bugprone-use-after-move)
}

}  // namespace
