// The memory buffer over the real kernel, processor descriptor and simulator, on a quillc
// program that fills a table: what the buffer reads is what the program wrote, what it writes
// the program reads back, a stop marks the units that changed, and searches cross chunks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "debugger/gui/hexview/HvAbstractView.h"
#include "debugger/gui/memory/DgAbstractMemoryView.h"
#include "debugger/gui/memory/DgMemoryBuffer.h"
#include "debugger/gui/memory/DgMemoryBufferCache.h"
#include "debugger/gui/memory/DgMemoryTransfer.h"
#include "debugger/kit/DkMemory.h"
#include "debugger/kit/DkUle.h"
#include "debugger/plugins/testing/SimulatedCProgram.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The two empty functions are stopping points: at filled the table is complete but not yet summed,
// and at summed the sum is done and table[5] has just changed from 38 to 0x55. The sum therefore
// still counts the old value of unit 5.
constexpr const char* kProgram = "unsigned char table[48];\n"
                                 "volatile unsigned int sum;\n"
                                 "void filled(void) {}\n"
                                 "void summed(void) {}\n"
                                 "int main(void)\n"
                                 "{\n"
                                 "  int i;\n"
                                 "  for (i = 0; i < 48; ++i) table[i] = (unsigned char)(i * 7 + 3);\n"
                                 "  filled();\n"
                                 "  sum = 0;\n"
                                 "  for (i = 0; i < 48; ++i) sum += table[i];\n"
                                 "  table[5] = 0x55;\n"
                                 "  summed();\n"
                                 "  return 0;\n"
                                 "}\n";

// Mirrors the program's unsigned char cast: unit 36 is 255, and unit 37 wraps from 262 to 6.
unsigned Expected(unsigned i) { return (i * 7 + 3) & 0xFF; }

class MemoryBuffer : public SimulatedCProgram {
protected:
    // Uses EXPECT because a fatal assertion can't be used in a function that returns a value. A
    // name without a location gives a default location, and the test goes on.
    DcLocation Where(const char* name) {
        const std::vector<DcLocation> at = DkUle::FromText(name, true).GetLocations(true);
        EXPECT_FALSE(at.empty()) << name;
        return at.empty() ? DcLocation() : at.front();
    }
    // Selects the zone of a location in the buffer.
    void Show(DgMemoryBuffer& buffer, const DcLocation& at) {
        // The position of a name in this list is the index SelectZone takes. A fatal assertion
        // here leaves only Show, so callers wrap the call in ASSERT_NO_FATAL_FAILURE to stop the
        // test as well.
        std::vector<std::string> names;
        buffer.ZoneNames(names);
        for (int i = 0; i < buffer.ZoneCount(); ++i) {
            if (names[static_cast<std::size_t>(i)] == at.GetZone().GetName()) {
                ASSERT_TRUE(buffer.SelectZone(i));
            }
        }
        // Also catches the case where no name matched and the buffer kept its former zone.
        ASSERT_EQ(buffer.CurrentZone().GetId(), at.GetZone().GetId());
    }
};

}  // namespace

TEST_F(MemoryBuffer, ReadsAndWritesTheSimulatedTarget) {
    ASSERT_NO_FATAL_FAILURE(Build("table", kProgram));
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(RunTo("filled"));
    DgMemoryBuffer buffer;
    ASSERT_GT(buffer.ZoneCount(), 0);
    const DcLocation table = Where("table");
    ASSERT_NO_FATAL_FAILURE(Show(buffer, table));
    EXPECT_EQ(buffer.BytesPerUnit(), 1);
    EXPECT_EQ(buffer.Length(), buffer.EndAddress() - buffer.StartAddress());

    std::vector<std::uint8_t> units(48), marks(48), unreadable(48);
    std::uint64_t got = 0;
    ASSERT_EQ(buffer.Read(table.GetAddress(), 48, units.data(), marks.data(), got, unreadable.data()), 0);
    EXPECT_EQ(got, 48u);
    for (unsigned i = 0; i < 48; ++i) {
        ASSERT_EQ(units[i], Expected(i)) << i;
        ASSERT_EQ(marks[i], 0) << i;
        ASSERT_EQ(unreadable[i], 0) << i;
    }

    const std::uint64_t start = table.GetAddress();
    std::uint64_t found = 0;
    // Units 20 to 27 start with 143. The factor 7 is odd, so the 48 table values all differ and
    // this pattern occurs in the table just once; both directions must therefore land on unit 20.
    const std::vector<std::uint8_t> pattern(units.begin() + 20, units.begin() + 28);
    EXPECT_EQ(buffer.Find(pattern.size(), pattern.data(), start, found, nullptr, true), HvAbstractDoc::kFound);
    EXPECT_EQ(found, start + 20);
    EXPECT_EQ(buffer.Find(pattern.size(), pattern.data(), start + 47, found, nullptr, false), HvAbstractDoc::kFound);
    EXPECT_EQ(found, start + 20);
    // Neighbouring table units differ by 7 modulo 256, so this run can't occur inside the table.
    const std::uint8_t absent[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x09};
    EXPECT_EQ(buffer.Find(8, absent, start, found, nullptr, true), HvAbstractDoc::kNotFound);

    // Edits through the buffer reach the target: the program sums what the simulator holds.
    const std::uint8_t written[] = {0xA0, 0xA1, 0xA2, 0xA3};
    // The program is stopped between filling and summing, so these edits have to be made now to
    // show up in its sum.
    buffer.Write(start + 10, 4, written);
    std::uint8_t removed[2] = {};
    // Delete hands back the old units and leaves zeros in their place without moving later units,
    // which is why units 20 and 21 count as 0 in the sum below.
    buffer.Delete(start + 20, 2, removed);
    EXPECT_EQ(removed[0], Expected(20));
    EXPECT_EQ(removed[1], Expected(21));
    unsigned sum = 0;
    // The untouched table sums to 5224. Writing units 10 to 13 replaces 334 with 646, and clearing
    // units 20 and 21 removes 293, which gives 5243.
    for (unsigned i = 0; i < 48; ++i)
        sum += i >= 10 && i < 14 ? written[i - 10] : (i == 20 || i == 21) ? 0 : Expected(i);
    ASSERT_NO_FATAL_FAILURE(RunTo("summed"));
    // The stop: the context event snapshots the cache; the next painting marks what changed.
    buffer.OnDebugEvent({DgMemoryBuffer::kContextSet});
    buffer.BeginUpdate();
    ASSERT_EQ(buffer.Read(start, 16, units.data(), marks.data(), got, nullptr), 0);
    buffer.EndUpdate();
    EXPECT_EQ(units[5], 0x55);
    EXPECT_EQ(marks[5], DgMemoryBufferCache::kChangedMark);
    EXPECT_EQ(marks[4], 0);
    // Unit 10 was edited through the buffer before the run and the program left it alone, so it
    // must not show as changed.
    EXPECT_EQ(marks[10], 0);
    // Later reads come from the cache with their marks.
    ASSERT_EQ(buffer.Read(start, 16, units.data(), marks.data(), got, nullptr), 0);
    EXPECT_EQ(marks[5], DgMemoryBufferCache::kChangedMark);
    // The program's sum (16 bits, the high byte first) of the table as the simulator held it.
    std::uint8_t bytes[2] = {};
    ASSERT_EQ(DkReadMemory8(Where("sum"), 2, bytes, 8, nullptr), 0);
    // With a sum of 5243 (0x147B) the bytes are 0x14 and 0x7B.
    EXPECT_EQ(static_cast<unsigned>(bytes[0] << 8 | bytes[1]), sum & 0xFFFF);
}

// Memory saved as Intel hex and turned into bytes by objcopy is what the window's model shows;
// fills change what they should; restoring the file brings the bytes back.
TEST_F(MemoryBuffer, SavesFillsAndRestores) {
    ASSERT_NO_FATAL_FAILURE(Build("table", kProgram));
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(RunTo("filled"));
    DgMemoryBuffer buffer;
    const DcLocation table = Where("table");
    ASSERT_NO_FATAL_FAILURE(Show(buffer, table));
    const std::uint64_t start = table.GetAddress();
    std::vector<std::uint8_t> shown(256);
    std::uint64_t got = 0;
    ASSERT_EQ(buffer.Read(start, shown.size(), shown.data(), nullptr, got, nullptr), 0);

    const std::vector<DgMemoryImageFormat> formats = DgMemoryImageFormats();
    ASSERT_FALSE(formats.empty());
    EXPECT_EQ(formats.front().key, "intel-extended");
    const std::string hex = box_.Path("table.hex");
    // The end location is inclusive: start + 255 saves 256 units, the same number as were read
    // into shown.
    ASSERT_EQ(DgSaveMemory(table, DcLocation(table.GetZone(), start + 255), "intel-extended", hex), 0u);
    const std::string bin = box_.Path("table.bin");
    ASSERT_EQ(std::system(("objcopy -I ihex -O binary '" + hex + "' '" + bin + "'").c_str()), 0);
    EXPECT_EQ(Slurp(bin), std::string(shown.begin(), shown.end()));

    // The refused calls get shown as their output vector, and later checks compare memory with it,
    // so a refused parse must leave its argument unchanged.
    const DgFillValueError refused[] = {DgParseFillValue("0x123", shown), DgParseFillValue("0x", shown),
                                        DgParseFillValue("12", shown), DgParseFillValue("", shown)};
    EXPECT_EQ(refused[0], DgFillValueError::kOddDigits);
    EXPECT_EQ(refused[1], DgFillValueError::kNotANumber);
    EXPECT_EQ(refused[2], DgFillValueError::kNoHexPrefix);
    EXPECT_EQ(refused[3], DgFillValueError::kNotANumber);
    std::vector<std::uint8_t> pattern;
    ASSERT_EQ(DgParseFillValue("0x12AB", pattern), DgFillValueError::kNone);
    EXPECT_EQ(pattern, (std::vector<std::uint8_t>{0x12, 0xAB}));
    const int zone = buffer.ZoneIndex();
    // Five units of a two-byte pattern end in the middle of a repeat: 12 AB 12 AB 12, with unit 5
    // untouched.
    DgMemoryFill(buffer, zone, start, 5, DgFillOperation::kCopy, pattern);
    ASSERT_EQ(DgParseFillValue("0xFF", pattern), DgFillValueError::kNone);
    // XOR with 0xFF inverts every bit, so units 8 to 11 become their complement and unit 12 keeps
    // its value.
    DgMemoryFill(buffer, zone, start + 8, 4, DgFillOperation::kXor, pattern);
    std::vector<std::uint8_t> after(16);
    ASSERT_EQ(DgReadUnits(table, 16, after.data(), 1, nullptr), 0);
    EXPECT_EQ(std::vector<std::uint8_t>(after.begin(), after.begin() + 6),
              (std::vector<std::uint8_t>{0x12, 0xAB, 0x12, 0xAB, 0x12, shown[5]}));
    for (unsigned i = 8; i < 12; ++i) EXPECT_EQ(after[i], static_cast<std::uint8_t>(~shown[i])) << i;
    EXPECT_EQ(after[12], shown[12]);
    // A fill that runs past the zone's end stops at it.
    const std::uint64_t last = buffer.ZoneEndAddress(zone);
    std::uint8_t before = 0;
    DgReadUnits(DcLocation(table.GetZone(), last), 1, &before, 1, nullptr);
    // The end address is itself a unit of the zone, so one of the 100 units is still filled. XOR
    // with 0xFF makes that visible whatever the unit held before.
    DgMemoryFill(buffer, zone, last, 100, DgFillOperation::kXor, pattern);
    std::uint8_t end = 0;
    DgReadUnits(DcLocation(table.GetZone(), last), 1, &end, 1, nullptr);
    EXPECT_EQ(end, static_cast<std::uint8_t>(~before));

    // The file was saved before the fills, so restoring it must undo both of them.
    ASSERT_EQ(DgRestoreMemory(table.GetZone(), hex), 0u);
    ASSERT_EQ(DgReadUnits(table, 16, after.data(), 1, nullptr), 0);
    EXPECT_EQ(after, std::vector<std::uint8_t>(shown.begin(), shown.begin() + 16));
}

// In the largest zone, eight units found from 1020 and from 1030 units before them (inside the
// first chunk and across two chunks) and from behind: the first match in each direction, as
// one read of the whole range shows it.
TEST_F(MemoryBuffer, SearchesAcrossChunks) {
    ASSERT_NO_FATAL_FAILURE(Build("table", kProgram));
    ASSERT_NO_FATAL_FAILURE(Start());
    DgMemoryBuffer buffer;
    int largest = 0;
    for (int i = 0; i < buffer.ZoneCount(); ++i) {
        // The start and end addresses describe the selected zone only, so each comparison has to
        // switch to the candidate and back to the best zone so far.
        buffer.SelectZone(i);
        const std::uint64_t size = buffer.EndAddress() - buffer.StartAddress();
        buffer.SelectZone(largest);
        if (size > buffer.EndAddress() - buffer.StartAddress()) largest = i;
    }
    buffer.SelectZone(largest);
    // The range read below covers offsets 470 to 2537 from the zone's start, so 3000 units leave
    // room for it.
    ASSERT_GT(buffer.EndAddress() - buffer.StartAddress(), 3000u);
    const std::uint64_t first = buffer.StartAddress() + 1500;
    // Index 1030 of this snapshot is the address first, with 1030 units before it and 1038 from it
    // on.
    std::vector<std::uint8_t> range(2 * 1030 + 8);
    ASSERT_EQ(DgReadUnits(DcLocation(buffer.CurrentZone(), first - 1030), static_cast<std::uint32_t>(range.size()),
                          range.data(), 1, nullptr),
              0);
    const std::vector<std::uint8_t> pattern(range.begin() + 1030, range.begin() + 1038);
    for (const std::uint64_t before : {std::uint64_t(1020), std::uint64_t(1030)}) {
        const auto from = range.begin() + static_cast<std::ptrdiff_t>(1030 - before);
        // The memory may hold the same eight units earlier, for example in a run of equal bytes,
        // so the expected address comes from the snapshot and isn't assumed to be first.
        const auto match = std::search(from, range.end(), pattern.begin(), pattern.end());
        std::uint64_t found = 0;
        EXPECT_EQ(buffer.Find(8, pattern.data(), first - before, found, nullptr, true), HvAbstractDoc::kFound);
        EXPECT_EQ(found, first - 1030 + static_cast<std::uint64_t>(match - range.begin())) << before;
        // A backward match must lie wholly at or before the starting unit, hence the + 1 on the
        // exclusive end. With 1020 the range ends at index 2051, so a match can begin at 2043 at
        // the latest. The pattern itself sits at index 1030, so one match always exists.
        const auto back =
            std::find_end(range.begin() + 1030, range.begin() + static_cast<std::ptrdiff_t>(1030 + before + 1),
                          pattern.begin(), pattern.end());
        EXPECT_EQ(buffer.Find(8, pattern.data(), first + before, found, nullptr, false), HvAbstractDoc::kFound);
        EXPECT_EQ(found, first - 1030 + static_cast<std::uint64_t>(back - range.begin())) << before;
    }
}

// The Memory window's view logic: each zone keeps its selection while another is shown, a
// symbol selects its object whole, and the window never leaves overwrite mode.
TEST_F(MemoryBuffer, TheViewGoesToSymbolsAndKeepsEachZonesSelection) {
    ASSERT_NO_FATAL_FAILURE(Build("table", kProgram));
    ASSERT_NO_FATAL_FAILURE(Start());
    DgMemoryBuffer buffer;
    ASSERT_GT(buffer.ZoneCount(), 1);
    DgAbstractMemoryView view;
    view.SetDocument(&buffer);
    view.AttachBuffer(&buffer);
    const DcLocation table = Where("table");
    ASSERT_TRUE(view.GoTo("table", true));
    EXPECT_EQ(buffer.CurrentZone().GetId(), table.GetZone().GetId());
    EXPECT_EQ(view.Lower().address, table.GetAddress());
    // The upper end of the selection is exclusive: 48 units end at table + 48.
    EXPECT_EQ(view.Higher().address, table.GetAddress() + 48);
    const int zone = buffer.ZoneIndex();
    // Any zone but the table's will do; the check for more than one zone above makes sure it
    // exists.
    const int other = zone == 0 ? 1 : 0;
    view.ChangeZone(other);
    EXPECT_EQ(buffer.ZoneIndex(), other);
    // A zone that has not been shown yet starts with its selection at the zone's first address.
    EXPECT_EQ(view.Lower().address, buffer.StartAddress());
    view.ChangeZone(zone);
    EXPECT_EQ(view.Lower().address, table.GetAddress());
    EXPECT_EQ(view.Higher().address, table.GetAddress() + 48);
    EXPECT_FALSE(view.GoTo("no_such_symbol", true));
    view.ToggleInsertMode();
    EXPECT_TRUE(view.IsOverwriteMode());
    EXPECT_EQ(view.DeleteUnits(0), HvAbstractView::kRefused);
}

TEST(DgMemoryBufferCache, LookupStoreAndCapacity) {
    DgMemoryBufferCache cache;
    cache.SetZoneCount(2);
    const std::uint16_t values[3] = {1, 2, 3};
    // The arguments are zone, first address, unit count, values and marks, then the unit width in
    // bytes. Addresses advance by one per unit whatever the width, so these three units occupy
    // 0x100 to 0x102.
    cache.Store(1, 0x100, 3, values, nullptr, 2, nullptr);
    std::uint16_t back[4] = {};
    std::uint64_t found = 0;
    EXPECT_EQ(cache.Lookup(1, 0x100, 3, back, nullptr, 2, found, nullptr), 0);
    EXPECT_EQ(back[2], 3);
    // Partly cached: a miss, with the leading units counted.
    EXPECT_EQ(cache.Lookup(1, 0x101, 3, back, nullptr, 2, found, nullptr), DgMemoryBufferCache::kMiss);
    // Units 0x101 and 0x102 are cached and 0x103 is not.
    EXPECT_EQ(found, 2u);
    EXPECT_EQ(cache.Lookup(0, 0x100, 1, back, nullptr, 2, found, nullptr), DgMemoryBufferCache::kMiss);
    // Zone 2 is outside the two zones set above and must give a plain miss.
    EXPECT_EQ(cache.Lookup(2, 0x100, 1, back, nullptr, 2, found, nullptr), DgMemoryBufferCache::kMiss);
    // Reaching the capacity of a width drops everything before the next store.
    std::vector<std::uint8_t> many(DgMemoryBufferCache::kCapacity + 5, 7);
    // Five units more than fit: the last one kept is at kCapacity - 1, and the surplus is not
    // cached.
    cache.Store(0, 0, many.size(), many.data(), nullptr, 1, nullptr);
    EXPECT_EQ(cache.Lookup(0, DgMemoryBufferCache::kCapacity - 1, 1, many.data(), nullptr, 1, found, nullptr), 0);
    EXPECT_EQ(cache.Lookup(0, DgMemoryBufferCache::kCapacity, 1, many.data(), nullptr, 1, found, nullptr),
              DgMemoryBufferCache::kMiss);
    // The full one-byte entries of zone 0 make this store clear the cache, so the two-byte units
    // of zone 1 at 0x100 are gone too and only the new unit is found.
    cache.Store(1, 0x48, 1, values, nullptr, 2, nullptr);
    EXPECT_EQ(cache.Lookup(1, 0x100, 1, back, nullptr, 2, found, nullptr), DgMemoryBufferCache::kMiss);
    EXPECT_EQ(cache.Lookup(1, 0x48, 1, back, nullptr, 2, found, nullptr), 0);
}
