/*
 * Damages a well-formed names-and-types part in 3000 rounds and checks that reading it either
 * works or ends in TvFormatError or TvAbandoned. Sample builds the bytes, Exercise reads them and
 * then queries the resulting types and names, and the test alters a new copy in each round. Any
 * other exception leaves the loop and fails the test.
 */
#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "debugger/kernel/tavro/TvNamesAndTypes.h"
#include "debugger/kernel/tavro/TvNamesBuilder.h"
#include "debugger/kernel/tavro/TvTypeCache.h"
#include "debugger/kernel/tavro/TvTypePrinter.h"
#include "debugger/kernel/tavro/test/TavroRecordWriter.h"
#include "debugger/kernel/tavro/test/TavroTestSupport.h"
#include "debugger/kernel/typemodel/PaType.h"

using namespace dbginfo;

namespace {

// A names-and-types part that uses most record forms.
TvBuffer Sample() {
    TavroRecordWriter w;
    // Names are numbered from 0 in the order written: N is 0, S inside it is 1, a is 2 and T is 3,
    // so typedef 102 is called T. Type numbers start at 100.
    w.PlainName("N");
    w.PlainName("S", 0);
    w.PlainName("a");
    w.PlainName("T");
    w.TypedName(1, 104);
    w.MemoryAttribute(3, 2, 5, 0x7, "NEAR");
    w.MemoryKeyword(0, 1, "__packed");
    w.TargetCounts({0xFF, 0xFF, 0xFF, 3, 9});
    w.BasicTypeSize(54, 0x81);
    // Points to 101 before that record is written, and 101 has a member of type 100, so the sample
    // holds both a forward reference and a cycle.
    w.Pointer(100, 101);
    w.Struct(101, 1, 1, 4, {{0, "", 2, 100, 0}, {2, "", 2, 105, 12}});
    w.Typedef(102, 101, 3);
    w.Qualified(103, false, 3, 102, 0x03, {0x40});
    w.Function(104, 6, 1, {103, 13});
    w.Qualified(105, true, 3, 104, 0x25);
    w.Array(106, 103, 8, 2);
    w.EnumInline(107, 6, "E", {{"x", 0, 1}});
    w.StructInline(108, true, "U", 2, {{0, "m", 0, 107, 0}});
    w.PointerToMember(109, 101, 6, 5);
    w.Bitfield(110, 3, 1, 5);
    return w.Bytes();
}

// Reads the part, then asks every question a loaded file gets asked. Only the reader's two
// failures may come out of it.
void Exercise(const TvBuffer& bytes) {
    TvNamesAndTypes names(nullptr);
    std::istringstream input(std::string(bytes.begin(), bytes.end()));
    TvNamesBuilder builder(names, input, TvNamesBuilder::Settings{10, true, "m"});
    std::uint8_t out[5];
    // The tag is an int so that the byte 0xFF stays distinct from EOF.
    for (int tag; (tag = input.get()) != EOF;) {
        switch (tag) {
        case 0xCD: builder.ReadScopedName(); break;
        case 0x4A: builder.ReadType(); break;
        case 0x4F: builder.ReadSizeType(out); break;
        case 0xC1: builder.ReadDefaultPointerTypes(out); break;
        case 0xC6: builder.ReadMemoryInfo(); break;
        case 0xD3: builder.ReadAttributeName(); break;
        default: return;  // the loader refuses unknown records
        }
    }
    builder.Finish();
    const TvModuleTable& table = builder.Table();
    for (std::uint32_t i = 100; i < 100 + table.TypeCount(); ++i) {
        const PaType* type = table.Type(i);
        // The table can hold no type for an index, above all after damage, so null is skipped and
        // not counted as a failure.
        if (!type) continue;
        std::ostringstream text;
        type->Print(text, 1);
        type->Declare("v", text, 1);
        type->Underlying();
        type->HasMemoryAttribute();
        if (const PaDataType* data = type->AsDataType()) data->Size();
    }
    for (std::size_t i = 0; i < table.NameCount(); ++i) scoped_name_text(names.Universe(), table.Name(i));
    names.LinkScopes();
}

TEST(TvMalformedInput, DamagedRecordsFailCleanly) {
    InternalErrors errors;
    const TvBuffer sample = Sample();
    // The undamaged sample must read without an exception first; otherwise the failures counted
    // below would say nothing about the damage.
    ASSERT_NO_THROW(Exercise(sample));
    // A fixed seed gives the same damage on each run, so a failing round can be repeated.
    std::mt19937 random(1234);
    int failures = 0;
    for (int round = 0; round < 3000; ++round) {
        TvBuffer bytes = sample;
        const int changes = 1 + static_cast<int>(random() % 4);
        for (int c = 0; c < changes; ++c) {
            const std::size_t at = random() % bytes.size();
            switch (random() % 3) {
            case 0: bytes[at] = static_cast<std::uint8_t>(random()); break;
            case 1: bytes[at] ^= static_cast<std::uint8_t>(1u << (random() % 8)); break;
            default: bytes.resize(at); break;
            }
            // Cutting at position 0 leaves nothing, and the next change would then take a
            // remainder by zero. This break leaves the loop over changes, while those in the
            // switch leave only the switch.
            if (bytes.empty()) break;
        }
        try {
            Exercise(bytes);
        } catch (const TvFormatError&) {
            ++failures;
        } catch (const TvAbandoned&) {
            ++failures;
        }
    }
    // Rounds that still read well are allowed, but at least one must fail, which shows that the
    // damage reaches the reader.
    EXPECT_GT(failures, 0);
}

}  // namespace
