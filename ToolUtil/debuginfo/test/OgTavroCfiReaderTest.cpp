/*
 * Checks the call frame reader against the writer and against hand-made records. Names and common
 * records are definitions, which the reader keeps by id and answers with null; a data record
 * yields a raw block, which MakeCallFrameInfo turns into frame information with the help of a
 * segment resolver. Definitions must therefore be read before the records that refer to them. The
 * round trip compares rows at each code offset rather than bytes, and other tests feed malformed
 * or randomly damaged input, where a format error is an expected way out.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "ToolUtil/debuginfo/OgCfiFormatError.h"
#include "ToolUtil/debuginfo/OgCfiNames.h"
#include "ToolUtil/debuginfo/OgCfiRowData.h"
#include "ToolUtil/debuginfo/OgTavroCfi.h"
#include "ToolUtil/debuginfo/OgTavroCfiWriter.h"
#include "ToolUtil/debuginfo/test/CfiFixture.h"
#include "ToolUtil/debuginfo/OgLocationBinaryOp.h"
#include "ToolUtil/debuginfo/OgLocationFrameAddress.h"
#include "ToolUtil/debuginfo/OgLocationLiteral.h"
#include "ToolUtil/debuginfo/OgLocationLoad.h"
#include "ToolUtil/debuginfo/OgLocationRegister.h"
#include "ToolUtil/tavroformat/test/TvTestSupport.h"

namespace {

class NoSegments : public OgCfiSegmentResolver {
public:
    // Index 1 yields 0, which counts as having no number, so its block takes the name from
    // FunctionName instead; index 0 yields 10.
    std::uint32_t SegmentNumber(std::uint32_t index) const override { return index == 1 ? 0 : index + 10; }
    std::string FunctionName(std::uint32_t) const override { return "CODE_SEG"; }
};

// Splits a buffer of CFI records (0xD4, length, body) and reads every record, collecting the
// raw blocks in order.
std::vector<std::unique_ptr<OgCfiRawBlock>> ReadAll(OgTavroCfi& reader, const TvBuffer& buffer) {
    std::vector<std::unique_ptr<OgCfiRawBlock>> blocks;
    std::size_t at = 0;
    while (at < buffer.size()) {
        EXPECT_EQ(buffer[at++], 0xD4);
        // The length is built from seven-bit groups, lowest first, up to a byte with a clear top
        // bit: 85 01 gives 5 + (1 << 7) = 133. The call to at() throws if the buffer ends inside
        // the length.
        std::size_t length = 0;
        for (unsigned shift = 0;; shift += 7) {
            const std::uint8_t byte = buffer.at(at++);
            length |= static_cast<std::size_t>(byte & 0x7F) << shift;
            if (!(byte & 0x80))
                break;
        }
        // Null means the record was a definition, which stays in the reader for later records, so
        // only data records add a block.
        if (auto block = reader.ReadRecord(buffer.data() + at, buffer.data() + at + length))
            blocks.push_back(std::move(block));
        at += length;
    }
    return blocks;
}

void ExpectSameRows(const OgCallFrameInfo& written, const OgCallFrameInfo& read) {
    // ASSERT leaves the function here, because with different lengths the loop could ask the read
    // block for offsets it does not cover.
    ASSERT_EQ(written.CodeLength(), read.CodeLength());
    for (std::uint32_t offset = 0; offset < written.CodeLength(); ++offset)
        EXPECT_TRUE(RowAt(written, offset) == RowAt(read, offset)) << "at offset " << offset;
}

// A target with more than the fixture: a static overlay frame, a base address, and frame cells
// of an extension names block below and above the stack frame's address.
struct RichFixture : CfiFixture {
    // Resources are numbered in the order they are added: R0 to R3 take 0 to 3, SP 4, PC 5 and V
    // 6. Reordering these calls would break the lookups by number, such as Resource(6) for V
    // below.
    RichFixture() {
        rich = OgCfiNames::Create();
        for (int i = 0; i < 4; ++i)
            rr.push_back(rich.AddResource("R" + std::to_string(i), 8));
        rsp = rich.AddResource("SP", 16);
        rpc = rich.AddResource("PC", 16);
        rich.AddVirtualResource("V", 32);
        stack = rich.AddStackFrame(rsp, 3);
        overlay = rich.AddStaticOverlayFrame("OVL");
        base = rich.AddBaseAddress(2);
        OgCallFrameInfoData initial(rich);
        initial.CfaResourceOffset(stack, rsp, 2);
        initial.CfaNotUsed(overlay);
        initial.CfaNotUsed(base);
        initial.AtFrame(rpc, stack, -2);
        for (int i = 0; i < 4; ++i)
            initial.SameValue(rr[i]);
        initial.Undefined(rich.Resource(6));
        richCommon = MakeBaseCommon(rich, 2, 2, rpc, 1, initial);

        // The extension block goes on counting after its base, so the cells become 7 and 8, and
        // its common block adds rules just for those two on top of richCommon.
        cells = OgCfiNames::CreateExtension(rich);
        below = cells.AddFrameCell(stack, -4, 16);
        above = cells.AddFrameCell(stack, 6, 8);
        OgCallFrameInfoData extra(cells);
        extra.Undefined(below);
        extra.SameValue(above);
        cellCommon = MakeExtendedCommon(richCommon, cells, extra);
    }

    OgCfiNamesPtr rich, cells;
    std::vector<OgCfiResourceRef> rr;
    OgCfiResourceRef rsp, rpc, below, above;
    OgCfiFrameRef stack, overlay, base;
    OgCallFrameInfo::CommonPtr richCommon, cellCommon;
};

TEST(OgTavroCfi, WrittenBlocksReadBackToTheSameRows) {
    RichFixture f;
    std::vector<std::unique_ptr<OgCallFrameInfo>> written;

    auto a = std::make_unique<OgCallFrameInfo>(f.common, 80, std::string("a"));
    a->AdvanceTo(2);
    a->CfaResourceOffset(f.cfa, f.sp, 3);
    a->AtFrame(f.r[0], f.cfa, -3);
    a->AdvanceTo(5);
    // The state is saved before Invalid, so that RestoreState at 9 brings back the rules set at 2;
    // the rows from 5 to 8 are the ones that differ.
    a->RememberState();
    a->Invalid();
    a->InResource(f.r[3], f.r[1]);
    a->AdvanceTo(9);
    a->RestoreState();
    a->AdvanceTo(70);
    a->CfaResourceOffset(f.cfa, f.sp, 2);
    a->SameValue(f.r[0]);
    written.push_back(std::move(a));

    auto b = std::make_unique<OgCallFrameInfo>(f.richCommon, 40, std::nullopt);
    b->AdvanceTo(4);
    b->CfaResourceOffset(f.stack, f.rsp, 6);
    b->CfaUsed(f.overlay);
    b->CfaExpression(f.base, OgLocationLoad::Create(OgLocationFrameAddress::Create(f.stack) +
                                                        OgLocationLiteral::Create(-2),
                                                    2, 3));
    b->AtFrame(f.rr[2], f.overlay, 4);
    b->ResourceExpression(f.rr[3], OgLocationRegister::Create(f.rr[1]) + OgLocationLiteral::Create(1));
    b->AdvanceTo(300);  // beyond the block: never written, never read
    written.push_back(std::move(b));

    auto c = std::make_unique<OgCallFrameInfo>(f.cellCommon, 20, std::nullopt);
    c->AdvanceTo(6);
    c->AtFrame(f.below, f.stack, -8);
    c->SameValue(f.rr[1]);
    c->Undefined(f.above);
    written.push_back(std::move(c));

    OgTavroCfiWriter writer;
    TvBuffer buffer;
    std::int32_t function = 0;
    for (const auto& info : written)
        writer.WriteBlock(*info, function++, buffer);

    OgTavroCfi reader;
    const auto blocks = ReadAll(reader, buffer);
    ASSERT_EQ(blocks.size(), written.size());
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        SCOPED_TRACE(i);
        // The raw block holds the function index plus one, so index 0 reads back as 1.
        EXPECT_EQ(blocks[i]->segmentPlusOne, i + 1);
        const auto read = blocks[i]->MakeCallFrameInfo(NoSegments());
        ExpectSameRows(*written[i], *read);
        EXPECT_EQ(read->GetCommon()->CodeAlign(), written[i]->GetCommon()->CodeAlign());
        EXPECT_EQ(read->GetCommon()->DataAlign(), written[i]->GetCommon()->DataAlign());
        // The reader built its own names blocks from the bytes, so resources on the two sides can
        // only match by content.
        EXPECT_TRUE(read->GetCommon()->ReturnAddress() == written[i]->GetCommon()->ReturnAddress());
    }
    // Segment 0 resolves by number; segment 1 has no number and resolves by name.
    EXPECT_EQ(blocks[0]->MakeCallFrameInfo(NoSegments())->Segment().number, 10u);
    EXPECT_EQ(blocks[1]->MakeCallFrameInfo(NoSegments())->Segment().name, "CODE_SEG");
    // The frame cells of the extension names block keep their signed offsets.
    const OgCfiNamesPtr cells = reader.Names(2);
    ASSERT_TRUE(cells.IsSet());
    EXPECT_EQ(cells.Resource(7).FrameOffset(), -4);
    EXPECT_EQ(cells.Resource(8).FrameOffset(), 6);
}

TEST(OgTavroCfi, DefinitionsOutsideTheTablesAreNullWithoutGrowingThem) {
    OgTavroCfi reader;
    EXPECT_FALSE(reader.Names(0).IsSet());
    EXPECT_FALSE(reader.Names(0xFFFFFFFF).IsSet());
    EXPECT_FALSE(reader.Common(12));
    const TvBuffer names = Bytes({0x01, 0x03, 0x00, 0x00});  // first layout, id 3, empty
    EXPECT_EQ(reader.ReadRecord(names.data(), names.data() + names.size()), nullptr);
    EXPECT_TRUE(reader.Names(3).IsSet());
    EXPECT_EQ(reader.Names(3).ResourceCount(), 0u);
    EXPECT_FALSE(reader.Names(4).IsSet());
}

TEST(OgTavroCfi, CommonDefaultingFollowsAugmentationAndFlags) {
    struct Case { const char* augmentation; std::uint8_t flags; std::uint32_t expected; };
    // A has no rule of its own in the record, so its kind shows the default that the augmentation
    // and the flags select; B is set explicitly and must stay undefined in each case.
    const Case cases[] = {
        {"Norvik 1", 2, OgCfiResourceRule::kNotGiven},
        {"Norvik 2", 2, OgCfiResourceRule::kSameValue},
        {"Norvik 2", 0, OgCfiResourceRule::kUndefined},
    };
    for (const Case& c : cases) {
        OgTavroCfi reader;
        const TvBuffer names = Bytes({0x01, 0x00, 0x00, 0x02, 0x01, 'A', 0x08, 0x01, 'B', 0x08});
        reader.ReadRecord(names.data(), names.data() + names.size());
        TvBuffer common = Bytes({0x02, 0x00, 0x01, 0x08});
        // Exactly 8 characters are copied, without the terminating zero, to match the length byte
        // 08 above; a case with a longer or shorter text would need another length.
        common.insert(common.end(), c.augmentation, c.augmentation + 8);
        for (int byte : {0x01, 0x01, 0x01, 0x00, int{c.flags}, 0x00, 0x07, 0x01})  // undefined B
            common.push_back(static_cast<std::uint8_t>(byte));
        reader.ReadRecord(common.data(), common.data() + common.size());
        OgCfiRowData row(reader.Names(0));
        reader.Common(0)->ApplyInitial(row);
        EXPECT_EQ(row.Row().resources[0].kind, c.expected) << c.augmentation << " " << int(c.flags);
        EXPECT_EQ(row.Row().resources[1].kind, OgCfiResourceRule::kUndefined);
    }
}

TEST(OgTavroCfi, MalformedRecordsAreFormatErrors) {
    TvThrowingChecks checks;
    struct Case { TvBuffer body; const char* message; };
    // The id FF FF 7F is three groups of seven set bits, 2^21 - 1 = 2097151. The count of 127 is
    // refused as such, because no bytes are left in the record to hold that many entries.
    const Case cases[] = {
        {Bytes({0x04}), "Unknown cfi sub tag: 4"},
        {Bytes({0x03, 0x05, 0x10, 0x00}), "No Common block defined for id 5"},
        {Bytes({0x05, 0x00, 0x02}), "OgTavroCfi - Unknown CFI Names record version: 2"},
        {Bytes({0x01, 0x00, 0x01, 0x07}), "OgTavroCfi:ReadFrames - Unknown frame kind: 7"},
        {Bytes({0x01, 0x00, 0x01, 0x00, 0x05, 0x03, 0x00}), "OgTavroCfi - unknown resource index: 5"},
        {Bytes({0x01, 0x00, 0x00, 0x01, 0x09, 'A'}), "OgTavroCfi - record ends inside a field"},
        {Bytes({0x01, 0x00, 0x00, 0x7F}), "OgTavroCfi - count larger than its record: 127"},
        {Bytes({0x05, 0x00, 0x01, 0x09, 0x08}), "No NAMES block defined for id 8"},
        {Bytes({0x01, 0xFF, 0xFF, 0x7F, 0x00, 0x00}), "OgTavroCfi - record id out of range: 2097151"},
    };
    for (const Case& c : cases) {
        // A new reader for each case keeps out definitions from an earlier one, so a missing id is
        // really missing.
        OgTavroCfi reader;
        try {
            reader.ReadRecord(c.body.data(), c.body.data() + c.body.size());
            ADD_FAILURE() << "accepted " << Hex(c.body);
        } catch (const TvInternalError& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

TEST(OgTavroCfi, DataRecordKinds) {
    CfiFixture f;
    OgTavroCfiWriter writer;
    TvBuffer buffer;
    writer.WriteCommon(f.common, buffer);
    OgTavroCfi reader;
    ReadAll(reader, buffer);
    struct Case { TvBuffer body; bool whole; std::size_t labels; };
    // The fifth byte is the kind: 1 is the default, 2 the whole segment, and 3 lists labels after
    // a count. A count of zero makes kind 3 a default as well.
    const Case cases[] = {
        {Bytes({0x06, 0x00, 0x04, 0x00, 0x01}), false, 0},
        {Bytes({0x06, 0x00, 0x04, 0x00, 0x02}), true, 0},
        {Bytes({0x06, 0x00, 0x04, 0x00, 0x03, 0x00}), false, 0},
        {Bytes({0x06, 0x00, 0x04, 0x00, 0x03, 0x02, 0x03, 0x01, 0x10, 0x01, 0x02, 0x20}), false, 2},
    };
    for (const Case& c : cases) {
        const auto block = reader.ReadRecord(c.body.data(), c.body.data() + c.body.size());
        ASSERT_NE(block, nullptr);
        const auto info = block->MakeCallFrameInfo(NoSegments());
        EXPECT_EQ(info->IsWholeSegment(), c.whole);
        EXPECT_EQ(info->RangeCount(), c.labels);
        EXPECT_EQ(info->IsDefault(), !c.whole && c.labels == 0);
    }
    const TvBuffer labelled = cases[3].body;
    // The raw block is gone at the end of this statement, so info has to stand on its own.
    const auto info = reader.ReadRecord(labelled.data(), labelled.data() + labelled.size())->MakeCallFrameInfo(NoSegments());
    // The first label's bytes 03 01 10 become word 0x13, with the 1 in the bits above the 3, and
    // offset 0x10.
    EXPECT_EQ(info->Range(0).word, 0x13u);
    EXPECT_EQ(info->Range(0).offset, 0x10u);
    EXPECT_EQ(info->Range(1).Space(), 2u);
    TvThrowingChecks checks;
    const TvBuffer unknown = Bytes({0x06, 0x00, 0x04, 0x00, 0x04});
    EXPECT_THROW(reader.ReadRecord(unknown.data(), unknown.data() + unknown.size()), TvInternalError);
}

}  // namespace

namespace {

// Damaged records never crash the reader or the interpreter: each ends in a definition, a
// block or a format error.
TEST(OgTavroCfi, DamagedRecordsEndInFormatErrors) {
    RichFixture f;
    OgCallFrameInfo block(f.cellCommon, 30, std::nullopt);
    block.AdvanceTo(3);
    block.CfaExpression(f.base, OgLocationFrameAddress::Create(f.stack) + OgLocationLiteral::Create(4));
    block.AtFrame(f.below, f.stack, -6);
    OgTavroCfiWriter writer;
    TvBuffer records;
    writer.WriteBlock(block, 1, records);

    // The handler does nothing, so a bad record surfaces as the OgCfiFormatError caught below; the
    // previous handler is put back after the runs.
    const GeInternalErrorHandler previous = GeSetInternalErrorHandler([](const char*) {});
    std::uint32_t seed = 99;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    int blocks = 0;
    for (int run = 0; run < 2000; ++run) {
        TvBuffer damaged = records;
        for (int k = 0; k < 1 + run % 3; ++k)
            damaged[(next() >> 8) % damaged.size()] = static_cast<std::uint8_t>(next() >> 16);
        OgTavroCfi reader;
        std::size_t at = 0;
        try {
            while (at + 2 <= damaged.size()) {
                // One length byte is read and cut to what remains, so both pointers stay inside
                // the buffer: at position 10 of 15 bytes, 7F gives 3.
                const std::size_t length = std::min<std::size_t>(damaged[at + 1] & 0x7F, damaged.size() - at - 2);
                if (auto raw = reader.ReadRecord(damaged.data() + at + 2, damaged.data() + at + 2 + length)) {
                    const auto info = raw->MakeCallFrameInfo(NoSegments());
                    // Building a row runs the interpreter over the possibly damaged instructions;
                    // the row itself is not needed.
                    RowAt(*info, 10);
                    ++blocks;
                }
                at += 2 + length;
            }
        } catch (const OgCfiFormatError&) {
        }
    }
    GeSetInternalErrorHandler(previous);
    // Without this check the test would pass even if each run failed before it reached a block.
    EXPECT_GT(blocks, 0);
}

}  // namespace
