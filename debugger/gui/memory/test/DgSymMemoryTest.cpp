// The Symbolic Memory model over the real kernel, processor descriptor and simulator, on a
// quillc program with scalars, a structure and an array of structures: the variables' rows
// stand at their addresses with the bytes the Memory window's buffer reads there, structures
// and arrays are broken into their scalar pieces, raw rows fill the gaps, a value changed by
// the program is marked at the next rebuild, and an edit of a value reaches the target.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "debugger/gui/memory/DgMemoryBuffer.h"
#include "debugger/gui/memory/DgSymMemoryAbstractView.h"
#include "debugger/kit/DkMemory.h"
#include "debugger/kit/DkUle.h"
#include "debugger/plugins/testing/SimulatedCProgram.h"

namespace {

constexpr const char* kProgram =
    "struct point { unsigned char x; unsigned int y; };\n"
    "struct point pts[3];\n"
    "unsigned int counter = 0x1234;\n"
    "void ready(void) {}\n"
    "void again(void) {}\n"
    "int main(void)\n"
    "{\n"
    "  int i;\n"
    "  for (i = 0; i < 3; ++i) { pts[i].x = (unsigned char)(i + 1); pts[i].y = 0x100 * (i + 1); }\n"
    "  ready();\n"
    "  counter = 0x4321;\n"
    "  again();\n"
    "  return 0;\n"
    "}\n";

class SymbolicMemory : public SimulatedCProgram {
protected:
    DcLocation Where(const char* name) {
        const std::vector<DcLocation> at = DkUle::FromText(name, true).GetLocations(true);
        EXPECT_FALSE(at.empty()) << name;
        return at.empty() ? DcLocation() : at.front();
    }
    // Name and address of every variable row of the built rows.
    static std::map<std::string, std::uint64_t> Variables(DgSymMemoryAbstractView& model) {
        std::map<std::string, std::uint64_t> rows;
        for (std::int64_t i = -model.AnchorIndex(); model.IsRowIndexValid(i); ++i) {
            const DgSymMemoryRow& row = model.GetRow(i);
            if (!row.raw) rows[row.name] = row.location.GetAddress();
        }
        return rows;
    }
};

}  // namespace

TEST_F(SymbolicMemory, ShowsTheVariablesAtTheirAddressesWithTheMemoryWindowsBytes) {
    ASSERT_NO_FATAL_FAILURE(Build("sym", kProgram));
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(RunTo("ready"));
    DgSymMemoryAbstractView model;
    ASSERT_FALSE(model.ZoneNames().empty());
    const DcLocation pts = Where("pts");
    model.GoToExpression("pts");
    EXPECT_EQ(model.CurrentZone().GetId(), pts.GetZone().GetId());
    model.RebuildRows(pts);
    ASSERT_GT(model.RowCount(), 0);
    // The anchor row holds the requested address: the first element's first member.
    EXPECT_EQ(model.GetRow(0).name, "pts[0].x");
    EXPECT_EQ(model.GetRow(0).location.GetAddress(), pts.GetAddress());
    // The member y is aligned to two bytes: a padding row stands between.
    EXPECT_TRUE(model.GetRow(1).padding);
    EXPECT_EQ(model.CellText(1, 2), "pts[0] <pad>");
    EXPECT_EQ(model.GetRow(2).name, "pts[0].y");
    EXPECT_EQ(model.GetRow(2).size, 2u);

    const std::map<std::string, std::uint64_t> rows = Variables(model);
    EXPECT_EQ(rows.at("pts[2].x"), pts.GetAddress() + 2 * 4);
    EXPECT_EQ(rows.at("pts[2].y"), pts.GetAddress() + 2 * 4 + 2);
    EXPECT_EQ(rows.at("counter"), Where("counter").GetAddress());

    // Every row's data is what the Memory window's buffer reads at its address.
    DgMemoryBuffer buffer;
    for (int i = 0; i < buffer.ZoneCount(); ++i)
        if (buffer.SelectZone(i) && buffer.CurrentZone().GetId() == pts.GetZone().GetId()) break;
    ASSERT_EQ(buffer.CurrentZone().GetId(), pts.GetZone().GetId());
    int compared = 0;
    for (std::int64_t i = -model.AnchorIndex(); model.IsRowIndexValid(i); ++i) {
        DgSymMemoryRow& row = model.GetRow(i);
        if (row.size != 1 && row.size != 2) continue;
        std::uint8_t bytes[2] = {};
        std::uint64_t got = 0;
        ASSERT_EQ(buffer.Read(row.location.GetAddress(), row.size, bytes, nullptr, got, nullptr), 0);
        char expected[8];
        if (row.size == 1)
            std::snprintf(expected, sizeof expected, "0x%02X", bytes[0]);
        else
            std::snprintf(expected, sizeof expected, "0x%02X%02X", bytes[0], bytes[1]);
        EXPECT_EQ(row.DataText(), expected) << row.name;
        ++compared;
    }
    EXPECT_GT(compared, 8);
    EXPECT_EQ(model.CellText(2, 1), "0x0100");  // pts[0].y, the high byte first
    EXPECT_EQ(model.CellText(2, 2), "pts[0].y");
    EXPECT_EQ(model.CellText(2, 3), "256");
    EXPECT_EQ(model.CellText(2, 4), "unsigned int");
    EXPECT_FALSE(model.GetRow(100000).real);  // outside the rows: the placeholder

    // Next and previous variable within the rows.
    DcLocation found;
    ASSERT_TRUE(model.FindSymbolLocation(pts, false, found));
    EXPECT_EQ(found.GetAddress(), pts.GetAddress() + 1);
    ASSERT_TRUE(model.FindSymbolLocation(DcLocation(pts.GetZone(), pts.GetAddress() + 2), true, found));
    EXPECT_EQ(found.GetAddress(), pts.GetAddress() + 1);
}

TEST_F(SymbolicMemory, MarksChangedValuesAndEditsReachTheTarget) {
    ASSERT_NO_FATAL_FAILURE(Build("sym", kProgram));
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(RunTo("ready"));
    DgSymMemoryAbstractView model;
    const DcLocation counter = Where("counter");
    model.GoToLocation(counter);
    model.RebuildRows(counter);
    ASSERT_EQ(model.GetRow(0).name, "counter");
    EXPECT_FALSE(model.GetRow(0).changed);  // the first time it is shown
    EXPECT_EQ(model.CellText(0, 3), "4660");
    ASSERT_NO_FATAL_FAILURE(RunTo("again"));
    model.RebuildRows(counter);
    EXPECT_TRUE(model.GetRow(0).changed);
    EXPECT_EQ(model.CellText(0, 3), "17185");
    model.RebuildRows(counter);
    EXPECT_FALSE(model.GetRow(0).changed);

    // An edit of the value column assigns through the kernel; the address column is not edited.
    EXPECT_FALSE(model.EditCell(0, 0, "7"));
    ASSERT_TRUE(model.EditCell(0, 3, "0x0A0B"));
    std::uint8_t bytes[2] = {};
    ASSERT_EQ(DkReadMemory8(counter, 2, bytes, 8, nullptr), 0);
    EXPECT_EQ(bytes[0], 0x0A);
    EXPECT_EQ(bytes[1], 0x0B);
    EXPECT_FALSE(model.EditCell(0, 3, "no_such_name +"));
    // A raw row takes no edit.
    model.RebuildRows(DcLocation(counter.GetZone(), counter.GetZone().GetEnd()));
    EXPECT_TRUE(model.GetRow(0).raw);
    EXPECT_FALSE(model.EditCell(0, 1, "1"));
}
