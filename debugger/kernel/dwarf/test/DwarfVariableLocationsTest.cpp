/*
 * Assembles a small DWARF image in memory and checks where the reader says its symbols live. SetUp
 * writes the abbreviations, one unit and one location list into a single buffer, notes where each
 * section starts and opens the reader over it. One test then walks the parameter's pieces by
 * function offset; the other checks fixed addresses, location tables and the contexts that hold
 * the variables. Both look symbols up by name, so names in the image must stay distinct.
 */
#include <gtest/gtest.h>

#include "ToolUtil/debuginfo/OgLocationCode.h"
#include "debugger/kernel/dwarf/PaSymbolDwarf.h"
#include "debugger/kernel/model/DiVariableExpression.h"
#include "debugger/kernel/dwarf/test/DwarfTestSupport.h"
#include "debugger/kernel/typemodel/PaSymbol.h"

using namespace dbginfo;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Writes the low `size` bytes of value, least significant first, to match the little-endian flag
// given to the reader: 0x140 in 4 bytes becomes 40 01 00 00. A size above 8 would shift past the
// 64-bit value.
void Put(Bytes& out, std::uint64_t value, int size) {
    for (int i = 0; i < size; ++i) out.push_back(value >> (8 * i) & 0xff);
}

void Text(Bytes& out, const char* text) {
    for (; *text; ++text) out.push_back(static_cast<std::uint8_t>(*text));
    out.push_back(0);
}

// A unit with a function f (0x100 to 0x140) whose parameter p lives in two stretches of a
// location list, and a global g at a static address.
class DwarfVariableLocationsTest : public ::testing::Test {
protected:
    void SetUp() override {
        const Bytes abbrev = {1, 0x11, 1, 0x03, 0x08, 0,    0,                       // compile unit
                              2, 0x2e, 1, 0x03, 0x08, 0x11, 0x01, 0x12, 0x01, 0, 0,  // subprogram
                              3, 0x05, 0, 0x03, 0x08, 0x02, 0x06, 0,    0,           // parameter, list
                              4, 0x34, 0, 0x03, 0x08, 0x02, 0x0a, 0,    0,           // variable, block1
                              0};
        Bytes body{1};
        Text(body, "m.c");
        body.push_back(2);
        Text(body, "f");
        Put(body, 0x100, 4);
        Put(body, 0x140, 4);
        body.push_back(3);
        Text(body, "p");
        Put(body, 0, 4);
        // Ends the children of f, so that g becomes a child of the unit and not a local of f.
        body.push_back(0);
        body.push_back(4);
        Text(body, "g");
        // The block holds 5 bytes: the opcode 0x03 and the four address bytes added next.
        body.insert(body.end(), {5, 0x03});
        Put(body, 0x2000, 4);
        body.push_back(0);
        Bytes info;
        // The length leaves out its own field; the 7 counts the version (2), abbreviation offset
        // (4) and address size (1) that precede the entries.
        Put(info, body.size() + 7, 4);
        Put(info, 2, 2);
        Put(info, 0, 4);
        info.push_back(4);
        info.insert(info.end(), body.begin(), body.end());
        Bytes loc;
        // The unit entry has no low address, so these ranges count from 0. Within f they are
        // offsets 0 to 0x10 and 0x20 to 0x30, ends excluded.
        for (auto [begin, end, op] : {std::tuple{0x100, 0x110, 0x50}, std::tuple{0x120, 0x130, 0x51}}) {
            Put(loc, begin, 4);
            Put(loc, end, 4);
            Put(loc, 1, 2);
            loc.push_back(static_cast<std::uint8_t>(op));
        }
        Put(loc, 0, 8);

        file_ = abbrev;
        ElfDebugInfoReader::Sections sections;
        sections.abbrev = {0, static_cast<std::uint32_t>(abbrev.size())};
        // The buffer's size before the append is the section's start, so each offset must be taken
        // before its bytes are added.
        sections.info = {file_.size(), static_cast<std::uint32_t>(info.size())};
        file_.insert(file_.end(), info.begin(), info.end());
        sections.loc = {file_.size(), static_cast<std::uint32_t>(loc.size())};
        file_.insert(file_.end(), loc.begin(), loc.end());
        // The reader comes last because appending to file_ can move its bytes.
        reader_ = std::make_unique<ElfDebugInfoReader>(file_.data(), file_.size(), "m.elf", true, sections,
                                                       OgCfiNamesPtr(), &translation_, TestMemory(), nullptr);
    }

    const PaSymbol* Find(const std::string& name) const {
        for (const auto& [key, cell] : reader_->Symbols().Symbols())
            if ((*cell)->Name() == name) return *cell;
        return nullptr;
    }

    Bytes file_;
    TestTranslation translation_;
    // Declared last, so it is destroyed before the bytes and translation whose addresses it was
    // given.
    std::unique_ptr<ElfDebugInfoReader> reader_;
};

TEST_F(DwarfVariableLocationsTest, ListsBecomePiecesOfTheFunction) {
    ASSERT_EQ(reader_->FunctionCount(), 1u);
    const auto& [low, record] = reader_->Function(0);
    EXPECT_EQ(low, TvLabel(TvLabel::kAbs, 1, 0x100));
    EXPECT_EQ(record->Size(), 0x40u);
    const PaSymbol* p = Find("p");
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->AsDataSymbol()->IsParameter());
    const DiPieceTable* pieces = record->PieceTable(p);
    ASSERT_NE(pieces, nullptr);
    EXPECT_EQ(pieces->Extent(), 0x40u);
    struct Case {
        std::uint32_t offset;
        std::int32_t kind;
        std::uint8_t operation;  // the one byte of the location expression, 0 for none
    };
    // The offsets probe both sides of each boundary: 0xf is still in the first stretch, 0x10 is in
    // the gap. 0x40 lies just past the function and gives the same state as a gap.
    const Case cases[] = {{0, 1, 0x50},    {0xf, 1, 0x50},  {0x10, 4, 0}, {0x18, 4, 0},
                          {0x20, 1, 0x51}, {0x2f, 1, 0x51}, {0x30, 4, 0}, {0x40, 4, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        const DiVariableState state = pieces->StateAt(c.offset);
        EXPECT_EQ(state.StateKind(), c.kind);
        if (c.operation == 0) {
            EXPECT_TRUE(state.Expressions().empty());
            continue;
        }
        ASSERT_EQ(state.Expressions().size(), 1u);
        const OgLocationCode* code = state.Expressions()[0]->Expression()->AsCode();
        ASSERT_NE(code, nullptr);
        EXPECT_EQ(code->Code(), std::vector<std::uint8_t>{c.operation});
        EXPECT_TRUE(code->IsLittleEndian());
        EXPECT_EQ(code->AddressSize(), 4u);
        EXPECT_EQ(state.Expressions()[0]->MemoryType(), 3);  // data addresses, as DW_OP_addr's
    }
}

TEST_F(DwarfVariableLocationsTest, StaticAddressesAndGlobalTables) {
    const PaSymbol* g = Find("g");
    const PaSymbol* f = Find("f");
    ASSERT_NE(g, nullptr);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(reader_->StaticLocation(g), TvLabel(TvLabel::kAbs, 3, 0x2000));
    EXPECT_EQ(reader_->StaticLocation(f), TvLabel(TvLabel::kAbs, 1, 0x100));
    EXPECT_TRUE(g->AsDataSymbol()->HasStaticStorage());
    const DiLocationTableHandle table = reader_->VariableLocations(g);
    // Address 0x8 lies outside f's code, yet g has a location there, since its address does not
    // depend on the code position.
    EXPECT_EQ(table->StateAt(TvLabel(TvLabel::kAbs, 1, 0x8)).StateKind(), 1);
    EXPECT_EQ(reader_->VariableLocations(f)->StateAt(TvLabel(TvLabel::kAbs, 1, 0x8)).StateKind(), 0);
    // The unit-level variable is paired in its module's context, the parameter in its function's.
    const GeRcPtr<DiVariableContext> module = reader_->ModuleContext(0);
    ASSERT_TRUE(module);
    EXPECT_EQ(module->PairCount(), 1);
    EXPECT_EQ(module->Find(dynamic_cast<const DiVariableObject*>(g), 0).Object(),
              dynamic_cast<const DiVariableObject*>(g));
    // The image has one unit, so index 1 yields an empty handle.
    EXPECT_FALSE(reader_->ModuleContext(1));
    const GeRcPtr<DiVariableContext> function = reader_->Function(0).second->Context();
    EXPECT_EQ(function->PairCount(), 1);
    EXPECT_TRUE(function->Find(dynamic_cast<const DiVariableObject*>(Find("p")), 0).context);
    EXPECT_EQ(reader_->ModuleCount(), 1u);
    EXPECT_EQ(reader_->ModuleName(0), "m.c");
    EXPECT_EQ(reader_->ModuleOfSymbol(f), 0);
}

}  // namespace
