/*
 * Checks the symbol index of a model: labels by location, the search for the nearest entry,
 * listing by kind, and the placeholder model in use before a load. The fixture loads a LabelModel
 * through the reader factory and fills it with four labels and one enum tag before sorting. A last
 * test covers the copying of names into buffers of limited size.
 */
#include <cstring>
#include <memory>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>

#include "debugger/kernel/model/DuAsmLabelSymbol.h"
#include "debugger/kernel/model/DuEnumTagSymbol.h"
#include "debugger/kernel/model/DuModelState.h"
#include "debugger/kernel/model/DuVarInfo.h"
#include "debugger/kernel/model/test/FakeModel.h"
#include "debugger/kernel/model/test/FakePaSymbol.h"
#include "debugger/kernel/model/test/FakeTarget.h"

using namespace dbginfo;

namespace {

constexpr std::uint32_t kCode = 1;

// Labels live at their address in memory type 1; a label at address 0 has none.
class LabelVarInfo : public DuVarInfo {
public:
    using DuVarInfo::DuVarInfo;
    // A null symbol or one that is no FakeAsmSymbol fails the cast and gets an empty label, as
    // does address 0. The label start yields address 0x100 in memory type 1, which SetUp maps to
    // the CODE zone.
    TvLabel SymbolLabel(const PaSymbol* symbol) const override {
        const auto* label = dynamic_cast<const FakeAsmSymbol*>(symbol);
        return label && label->Address() ? TvLabel(TvLabel::kAbs, 1, label->Address()) : TvLabel();
    }
};

// A model whose variable information indexes labels.
class LabelModel : public FakeModel {
public:
    DuVarInfo* VarInfo() override { return &variables; }
    bool IsAbsoluteEntryModule(const PaSymbol* symbol) override { return symbol && symbol->Name() == "entry"; }
    LabelVarInfo variables{*this};
};

struct DuVarInfoTest : ::testing::Test {
    void SetUp() override {
        target.AddZone({kCode, "CODE", 0, 0xFFFF, 8, false});
        target.memoryTypeZone[1] = kCode;
        InitDebugInfo();
        // Must come before the load, which creates the model through this factory; the cast below
        // relies on getting a LabelModel.
        DuSetReaderFactory([](std::uint8_t) -> std::unique_ptr<DuDebugInfo> { return std::make_unique<LabelModel>(); });
        std::istringstream file("x");
        ASSERT_EQ(LoadDebugInfo("a.out", file, 0), 0);
        model = static_cast<LabelModel*>(&DuCurrentModel());
        // Each symbol keeps a pointer into `labels`, so the array has to outlive the model. They
        // are added in array order, the order in which the tests expect them back.
        for (const auto& label : labels) model->variables.AddLabel(std::make_unique<DuAsmLabelSymbol>(&label, nullptr));
        model->variables.AddSymbol(std::make_unique<DuEnumTagSymbol>(nullptr, "color"));
        model->variables.Sort();
    }
    void TearDown() override {
        DuSetReaderFactory(nullptr);
        FreeDebugInfo();
    }

    FakeTarget target;
    // Two labels at 0x100, one at 0x200, one without a location.
    const FakeAsmSymbol labels[4] = {{"entry", 0x100}, {"start", 0x100}, {"loop", 0x200}, {"nowhere", 0}};
    LabelModel* model = nullptr;
};

std::vector<std::string> Names(const std::vector<const DuSymbol*>& symbols) {
    std::vector<std::string> names;
    for (const DuSymbol* symbol : symbols) names.push_back(symbol->GetName());
    return names;
}

TEST_F(DuVarInfoTest, LabelsAreIndexedByLocation) {
    std::vector<const DuSymbol*> found;
    EXPECT_EQ(DuCurrentModel().SymbolsAtLocation(DcLocation(kCode, 0x100), found), 2);
    EXPECT_EQ(Names(found), std::vector<std::string>({"entry", "start"}));
    // A miss also empties the list left by the call before.
    EXPECT_EQ(DuCurrentModel().SymbolsAtLocation(DcLocation(kCode, 0x101), found), 0);
    EXPECT_TRUE(found.empty());
    // Only labels of the absolute entry module are absolute entries.
    ASSERT_EQ(model->variables.Table().FindByName("nowhere", DuSymbolFilterForKind(11), found), 1);
    EXPECT_FALSE(found[0]->IsAbsoluteEntry());
    ASSERT_EQ(model->variables.Table().FindByName("entry", DuSymbolFilterForKind(11), found), 1);
    EXPECT_TRUE(found[0]->IsAbsoluteEntry());
    DcLocation location;
    // labels[2] is loop, at 0x200. labels[3] has address 0 and thus no label, so the call answers
    // false.
    EXPECT_TRUE(model->variables.SymbolLocation(&labels[2], location));
    EXPECT_EQ(location, DcLocation(kCode, 0x200));
    EXPECT_FALSE(model->variables.SymbolLocation(&labels[3], location));
}

// With `exact` set, an entry at the address itself wins, whatever `next` says. Otherwise `next`
// picks the nearest entry after the address and its absence the nearest before: from 0x180 that is
// 0x200 or 0x100.
TEST_F(DuVarInfoTest, FindAtLocationEx) {
    struct Case {
        std::uint64_t address;
        bool next, exact;
        bool found;
        std::uint64_t answer;
    };
    const Case cases[] = {
        {0x100, false, true, true, 0x100},   // exact hit
        {0x180, false, true, true, 0x100},   // no entry there: the one before
        {0x180, true, true, true, 0x200},    // no entry there: the next one
        {0x100, true, false, true, 0x200},   // next is strictly after
        {0x200, false, false, true, 0x100},  // before is strictly before
        {0x100, false, false, false, 0},     // nothing before the first entry
        {0x80, false, false, false, 0},
        {0x200, true, false, false, 0},      // nothing after the last
        {0x300, false, false, false, 0},     // no entry at or after: no answer without `next`
        {0x80, true, false, true, 0x100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        // Starts with a location that no case expects, so a correct answer must have been written
        // by the call. Its content is not checked when nothing is found.
        DcLocation out(9, 9);
        EXPECT_EQ(DuCurrentModel().FindAtLocationEx(DcLocation(kCode, c.address), c.next, c.exact, out), c.found);
        if (c.found) {
            EXPECT_EQ(out, DcLocation(kCode, c.answer));
        }
    }
}

TEST_F(DuVarInfoTest, AllSymbolsByKind) {
    std::vector<const DuSymbol*> all;
    // Unlike SymbolsAtLocation, AllSymbols appends, and it returns the size of the whole list: 4
    // labels, then 5 with color, then 9 as the 4 labels are added once more.
    EXPECT_EQ(DuCurrentModel().AllSymbols(11, all), 4);
    EXPECT_EQ(Names(all), std::vector<std::string>({"entry", "start", "loop", "nowhere"}));
    EXPECT_EQ(DuCurrentModel().AllSymbols(3, all), 5);  // appended
    EXPECT_EQ(all.back()->GetName(), "color");
    EXPECT_EQ(DuCurrentModel().AllSymbols(5, all), 9);  // labels are variables
}

// The placeholder model answers every symbol query with nothing.
TEST(DuAbsInfoSymbols, PlaceholderHasNoSymbols) {
    FakeTarget target;
    // No file is loaded, so the queries reach the model that is current right after this call.
    InitDebugInfo();
    std::vector<const DuSymbol*> found;
    DcLocation out;
    EXPECT_EQ(DuCurrentModel().SymbolsAtLocation(DcLocation(1, 0), found), 0);
    EXPECT_FALSE(DuCurrentModel().FindAtLocationEx(DcLocation(1, 0), true, true, out));
    EXPECT_EQ(DuCurrentModel().AllSymbols(0, found), 0);
    FreeDebugInfo();
}

}  // namespace

namespace {

TEST(DuCopyName, CutsToTheCallersBuffer) {
    char buffer[8];
    // Filled beforehand so that a write past the given size would show.
    std::memset(buffer, 'x', sizeof buffer);
    // The size includes the terminator: 5 leaves room for 4 characters, and the result counts the
    // characters without it.
    EXPECT_EQ(DuCopyName("CODE_SEGMENT_NAME", buffer, 5), 4u);
    EXPECT_STREQ(buffer, "CODE");
    EXPECT_EQ(buffer[5], 'x');  // nothing beyond the given size
    EXPECT_EQ(DuCopyName("DATA", buffer, sizeof buffer), 4u);
    EXPECT_STREQ(buffer, "DATA");
    // With size 0 not even a terminator is written, so the old text stays.
    EXPECT_EQ(DuCopyName("DATA", buffer, 0), 0u);
    EXPECT_STREQ(buffer, "DATA");
    EXPECT_EQ(DuCopyName("", buffer, 1), 0u);
    EXPECT_STREQ(buffer, "");
}

}  // namespace
