/*
 * Checks the byte counts reported per memory and per segment, and the order in which a module's
 * parts are put out. Part returns fixed values for what both pieces of code ask, and Pointers
 * turns a vector of parts into the pointer list they take. Arranged runs one pass of the
 * arrangement and translates the reordered pointers back into readable tags. The parts vector has
 * to stay unchanged while pointers into it are in use.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ToolUtil/general/DiSourceRange.h"
#include "core/compiler_core/src/output/OgMemoryUsage.h"
#include "core/compiler_core/src/output/OgModuleLabels.h"
#include "core/compiler_core/src/output/OgSymbolFacts.h"
#include "core/compiler_core/src/output/OgPartArrangement.h"
#include "core/compiler_core/src/output/test/OgFakePartBase.h"

namespace {

// Every entry is line `entry` of one file.
class FlatSequence final : public DiSourceLineSequence {
public:
    std::uint32_t Line(std::uint32_t entry) const override { return entry; }
    std::uint32_t Column(std::uint32_t) const override { return 0; }
    bool HasNoSource(std::uint32_t) const override { return false; }
    bool IsDashFile(std::uint32_t) const override { return false; }
    std::uint32_t Depth(std::uint32_t) const override { return 1; }
    DiFile* File(std::uint32_t) const override { return nullptr; }
    // Each entry is a row of its own, so the next row starts one entry further on.
    std::uint32_t NextRowStart(std::uint32_t entry) const override { return entry + 1; }
    void Walk(Builder&) const override {}
};

// The positions made by Lines hold the address of this object, so it has to outlive them. At
// namespace scope it lasts through all tests.
const FlatSequence kSequence;

DiSourceRange Lines(std::uint32_t first, std::uint32_t last) {
    return {DiSourcePosition(first, 0, &kSequence), DiSourcePosition(last, 0, &kSequence)};
}

// A part as the summaries and the arrangement see it: name, memory, size, weakness, placement,
// source range and the name it sorts by.
class Part final : public OgFakePartBase {
public:
    // A weak kind of 0 marks an ordinary part. The summaries are tested with kinds 1 and 2, and
    // both count as shared bytes.
    Part(std::string name, std::int32_t type, std::uint32_t size, std::uint8_t weak = 0)
        : name_(std::move(name)), type_(type), size_(size), weak_(weak) {}

    // Returns the part itself so that calls can be chained inside an initializer list. Data parts
    // pass false for `statements`.
    Part& At(DiSourceRange range, bool statements = true) {
        range_ = range;
        statements_ = statements;
        return *this;
    }
    // A part that is not freestanding is held together with the part that follows it in the list,
    // but only in the first pass.
    Part& KeepWithNext() {
        freestanding_ = false;
        return *this;
    }
    Part& SortName(std::string name) {
        sortName_ = std::move(name);
        return *this;
    }

    const std::string& Name() const override { return name_; }
    std::int32_t SegmentType() const override { return type_; }
    std::uint32_t Size() const override { return size_; }
    std::uint8_t WeakKind() const override { return weak_; }
    bool IsFreestanding() const override { return freestanding_; }
    bool HasStatements() const override { return statements_; }
    DiSourceRange SourceRange(OgModuleLabels&) override { return range_; }
    std::string FirstLabelName(OgModuleLabels&) override { return sortName_; }
    // The index is a constant and SetIndex drops its value, so a test cannot observe any numbering
    // through these parts.
    std::int32_t Index() const override { return -1; }
    void SetIndex(std::int32_t) override {}
    void DefineLabel(OgAsmLabel*, std::int32_t) override {}
    void AddLine(const std::string&, std::uint32_t) override {}
    std::uint32_t AddInlineAsmLine(const std::string&) override { return 0; }
    void Publish(OgModuleLabels&, OgVariableLocations&, OgModuleFunctions&) override {}
    void VerifyAndAssemble() override {}
    bool BeginInFilter(OgOutputFilter&) override { return false; }
    void Emit(OgOutputFilter&, OgModuleLabels&) override {}

private:
    std::string name_;
    std::int32_t type_;
    std::uint32_t size_;
    std::uint8_t weak_;
    bool freestanding_ = true;
    bool statements_ = false;
    // Parts that never call At share this default range, which is how a test gets parts with equal
    // positions.
    DiSourceRange range_;
    std::string sortName_;
};

// The numbers decide the order of the rows in the memory summary: code (1), data (3), xdata (13).
constexpr std::int32_t kCode = 1;
constexpr std::int32_t kXdata = 13;
constexpr std::int32_t kData = 3;

// The pointers lead into the vector's own storage and become invalid if it grows or is destroyed.
std::vector<OgSegmentPart*> Pointers(std::vector<Part>& parts) {
    std::vector<OgSegmentPart*> pointers;
    for (Part& part : parts) pointers.push_back(&part);
    return pointers;
}

using Lines_ = std::vector<std::string>;

// The groups are split off from the right, so the first one may be short: 1234567 becomes "1 234
// 567". Three digits or fewer get no blank.
TEST(OgMemoryUsage, CountsAreGroupedByThreesFromTheRight) {
    EXPECT_EQ(OgMemoryUsage::FormatCount(0), "0");
    EXPECT_EQ(OgMemoryUsage::FormatCount(123), "123");
    EXPECT_EQ(OgMemoryUsage::FormatCount(1000), "1 000");
    EXPECT_EQ(OgMemoryUsage::FormatCount(1234567), "1 234 567");
}

TEST(OgMemoryUsage, MemoriesInTypeOrderAlignedWithWeakBytesShared) {
    // The ordinary CODE bytes are 1200 + 34 = 1234; the 6 weak bytes of TABLE lie in the same
    // memory but are shown apart as shared. Counts are padded to the width of "1 234", and "byte"
    // to that of "bytes".
    std::vector<Part> parts{{"DATA_Z", kData, 1}, {"CODE", kCode, 1200}, {"CODE", kCode, 34},
                            {"TABLE", kCode, 6, 1}, {"ONLYWEAK", kXdata, 5, 2}};
    const OgMemoryUsageCustomizer customizer;
    // A memory with weak bytes only still has its row, with a plain count of 0.
    EXPECT_EQ(OgMemoryUsage::MemorySummary(Pointers(parts), "m", false, customizer),
              (Lines_{" 1 234 bytes of CODE  memory (+ 6 bytes shared)",
                      "     1 byte  of DATA  memory",
                      "     0 bytes of XDATA memory (+ 5 bytes shared)"}));
    // Here the rows go by segment name and not by memory type, so ONLYWEAK (type 13) stands before
    // TABLE (type 1). Weak bytes appear as plain counts, and a line with one blank comes first.
    EXPECT_EQ(OgMemoryUsage::SegmentSummary(Pointers(parts), "m", false, customizer),
              (Lines_{" ", " 1 234 bytes in segment CODE", "     1 byte  in segment DATA_Z",
                      "     5 bytes in segment ONLYWEAK", "     6 bytes in segment TABLE"}));
}

TEST(OgMemoryUsage, AModuleWithoutBytesSaysSo) {
    // A part of size 0 gives no row, so the memory summary falls back to its single line and the
    // segment summary keeps only its leading blank line. An empty list gives the same fallback;
    // passing true adds the module name.
    std::vector<Part> parts{{"CODE", kCode, 0}};
    const OgMemoryUsageCustomizer customizer;
    EXPECT_EQ(OgMemoryUsage::MemorySummary(Pointers(parts), "m", false, customizer), (Lines_{" 0 bytes of memory"}));
    EXPECT_EQ(OgMemoryUsage::MemorySummary({}, "m", true, customizer), (Lines_{" 0 bytes of memory  in module m"}));
    EXPECT_EQ(OgMemoryUsage::SegmentSummary(Pointers(parts), "m", false, customizer), (Lines_{" "}));
}

TEST(OgMemoryUsage, ATargetNamesItsOwnUnitsAndMemories) {
    class Words final : public OgMemoryUsageCustomizer {
    public:
        // The unit is chosen after this adjustment: 2 bytes become 1 and take the singular "word",
        // and 8 weak bytes become "4 words shared".
        std::uint64_t AdjustCount(std::int32_t, std::uint64_t count) const override { return count / 2; }
        std::string SingularUnit(std::int32_t) const override { return "word"; }
        std::string PluralUnit(std::int32_t) const override { return "words"; }
        std::string MemoryName(std::int32_t) const override { return "PROGRAM"; }
    };
    std::vector<Part> parts{{"CODE", kCode, 2}, {"CODE2", kCode, 8, 1}};
    EXPECT_EQ(OgMemoryUsage::MemorySummary(Pointers(parts), "mod", true, Words()),
              (Lines_{" 1 word of PROGRAM memory (+ 4 words shared)  in module mod"}));
    // With the module name added, segment names are padded too: "CODE" gets a blank to match
    // "CODE2", so that the commas line up.
    EXPECT_EQ(OgMemoryUsage::SegmentSummary(Pointers(parts), "mod", true, Words()),
              (Lines_{" ", " 1 word  in segment CODE  , module mod", " 4 words in segment CODE2 , module mod"}));
}

// Tag n names the part at index n before sorting, so `tags` needs at least as many entries as
// `parts`.
std::vector<std::string> Arranged(std::vector<Part>& parts, bool firstPass, const std::vector<std::string>& tags) {
    std::vector<OgSegmentPart*> list = Pointers(parts);
    static const OgFrontEndSymbolFacts facts;
    OgModuleLabels labels(nullptr, false, facts);
    OgPartArrangement::Arrange(list, labels, firstPass);
    std::vector<std::string> order;
    // Arranging moves only the pointers, not the parts. The distance from the start of the vector
    // is therefore still the part's original index, and the cast holds because Pointers puts in
    // nothing but Part objects.
    for (OgSegmentPart* part : list) order.push_back(tags[static_cast<Part*>(part) - parts.data()]);
    return order;
}

TEST(OgPartArrangement, SegmentsFollowTheSourceAndInterleave) {
    // The first lines are 20, 5, 12, 1 and 30. Sorted they run 1, 5, 12, 20, 30, which places a
    // DATA part between two CODE parts.
    std::vector<Part> parts{Part("CODE", kCode, 4).At(Lines(20, 25)), Part("CODE", kCode, 4).At(Lines(5, 9)),
                            Part("DATA", kData, 2).At(Lines(12, 12), false),
                            Part("DATA", kData, 2).At(Lines(1, 1), false), Part("CODE", kCode, 4).At(Lines(30, 31))};
    EXPECT_EQ(Arranged(parts, true, {"f20", "f5", "d12", "d1", "f30"}),
              (std::vector<std::string>{"d1", "f5", "d12", "f20", "f30"}));
}

TEST(OgPartArrangement, KeepWithNextHoldsOnlyInTheFirstPass) {
    std::vector<Part> parts{Part("CODE", kCode, 4).At(Lines(20, 25)).KeepWithNext(),
                            Part("CODE", kCode, 4).At(Lines(5, 9)), Part("CODE", kCode, 4).At(Lines(10, 12))};
    EXPECT_EQ(Arranged(parts, true, {"a", "b", "c"}), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(Arranged(parts, false, {"a", "b", "c"}), (std::vector<std::string>{"b", "c", "a"}));
}

TEST(OgPartArrangement, EqualPositionsGoByNameThenByFormerPlace) {
    // No part has a range, so the name decides first and "x" moves to the front. The three parts
    // named "y" keep their former order A, C, D.
    std::vector<Part> parts{Part("A", kData, 1).SortName("y"), Part("B", kData, 1).SortName("x"),
                            Part("C", kData, 1).SortName("y"), Part("D", kData, 1).SortName("y")};
    EXPECT_EQ(Arranged(parts, true, {"Ay", "Bx", "Cy", "Dy"}), (std::vector<std::string>{"Bx", "Ay", "Cy", "Dy"}));
    std::vector<Part> none;
    EXPECT_TRUE(Arranged(none, true, {}).empty());
}

}  // namespace
