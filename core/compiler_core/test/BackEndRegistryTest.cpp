/*
 * Checks two lookups the back end relies on: segment descriptors found by exact name, and access
 * keys that decide when two memory accesses count as the same. Keys are compared first with plain
 * addresses as operands. Later tests resolve keys to labels and names through a stub label table,
 * whose fixed answers show whether a result came from the table or from the key itself.
 */
#include <gtest/gtest.h>

#include "core/compiler_core/src/backend/BeAccessKey.h"
#include "core/compiler_core/src/backend/BeSegmentPartLabel.h"
#include "core/compiler_core/src/backend/SegmentRegistry.h"

TEST(SegmentRegistry, OneDescriptorPerExactName) {
    SegmentRegistry registry;
    SegmentRegistry::Segment* code = registry.GetSegment("CODE", 1, 2, 3, 4);
    // The nines are ignored: the numbers count only when a name is first requested, so the
    // descriptor keeps 1 to 4.
    EXPECT_EQ(registry.GetSegment("CODE", 9, 9, 9, 9), code);
    EXPECT_EQ(code->first, 1);
    EXPECT_EQ(code->fourth, 4);
    EXPECT_NE(registry.GetSegment("code", 1, 2, 3, 4), code);
    EXPECT_EQ(registry.Count(), 2u);
}

TEST(BeAccessKey, StaticAccessesShareKeysAndFrameAccessesDoNot) {
    int object = 0, symbol = 0;
    struct : BeSegmentPartLabel {
        bool HasName() const override { return false; }
        bool HasNumber() const override { return false; }
        bool HasLabelObject() const override { return false; }
        std::string Name() const override { return ""; }
        void EnsureName() override {}
    } label;
    const BeAccessKey staticA(&object, &symbol, 4, 1, 1, 100);
    const BeAccessKey staticB(&object, &symbol, 4, 1, 1, 200);
    // With 1 as the sixth argument the last one does not count, so 100 and 200 give equal keys.
    EXPECT_EQ(staticA, staticB);
    EXPECT_NE(staticA, BeAccessKey(&object, &symbol, 6, 1, 1, 100));

    const BeAccessKey frameA(&object, &symbol, 4, 1, 0, 100);
    const BeAccessKey frameB(&object, &symbol, 4, 1, 0, 200);
    // With 0 as the sixth argument the last one is part of the identity.
    EXPECT_NE(frameA, frameB);
    EXPECT_EQ(frameA, BeAccessKey(&object, &symbol, 4, 1, 0, 100));
    EXPECT_NE(frameA, staticA);

    EXPECT_EQ(BeAccessKey(), BeAccessKey());
    EXPECT_TRUE(BeAccessKey().IsUnknown());
    EXPECT_EQ(BeAccessKey().AccessFlag(), 1);
    EXPECT_FALSE(staticA.IsUnknown());

    const BeAccessKey labelKey = BeAccessKey::ForLabel(&label, 0, 1, 7);
    EXPECT_EQ(labelKey, BeAccessKey::ForLabel(&label, 0, 1, 8));
    EXPECT_EQ(labelKey.Label(), &label);
    static const char constant[] = "?C0";
    // Pointers are compared here, not text: the key must return the very address it was given.
    EXPECT_EQ(BeAccessKey::ForConstant(constant, &symbol, 1, 1, 3).Constant(), constant);
}

namespace {

class TestLabel : public BeSegmentPartLabel {
public:
    explicit TestLabel(std::string name) : name_(std::move(name)) {}
    // An empty name counts as none, which leads LabelName to its placeholder below.
    bool HasName() const override { return !name_.empty(); }
    bool HasNumber() const override { return false; }
    bool HasLabelObject() const override { return false; }
    std::string Name() const override { return name_; }
    void EnsureName() override { ++ensured; }
    int ensured = 0;

private:
    std::string name_;
};

class TestTable : public BeLabelTable {
public:
    BeSegmentPartLabel* LabelOf(const void*) override { return &objectLabel; }
    BeSegmentPartLabel* LabelOfConstant(const char*) override { return &constantLabel; }
    TestLabel objectLabel{"?object"}, constantLabel{"?constant"};
};

}  // namespace

TEST(BeAccessKey, LabelsAndTheirNames) {
    TestTable table;
    int object = 0, symbol = 0;
    TestLabel named("loop"), anonymous("");
    const BeAccessKey ofObject(&object, &symbol, 0, 1, 1, 1);
    EXPECT_EQ(ofObject.Label(table), &table.objectLabel);
    EXPECT_EQ(ofObject.LabelName(table), "?object");
    const BeAccessKey ofLabel = BeAccessKey::ForLabel(&named, 0, 1, 2);
    EXPECT_EQ(ofLabel.Label(table), &named);
    // Checked before LabelName runs, so the count covers the Label call alone.
    EXPECT_EQ(named.ensured, 1);
    EXPECT_EQ(ofLabel.LabelName(table), "loop");
    EXPECT_EQ(BeAccessKey::ForLabel(&anonymous, 0, 1, 3).LabelName(table), "???DummyLabelName???");
    static const char constant[] = "?C1";
    const BeAccessKey ofConstant = BeAccessKey::ForConstant(constant, &symbol, 1, 1, 4);
    EXPECT_EQ(ofConstant.Label(table), &table.constantLabel);
    // The name is the constant's own text, not the "?constant" of its table label.
    EXPECT_EQ(ofConstant.LabelName(table), "?C1");
}
