/*
 * Runs the assembler on a small source and holds its object module against the test writer in two
 * ways. The first test walks the module by the schema and has the writer rebuild it from the same
 * records, which must reproduce framing and check value. The second makes single records through
 * the writer's own calls and looks for their bytes in the assembler's output.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/e2e/quilla/QuillaRun.h"
#include "tests/tavrowriter/TavroExeWriter.h"
#include "tests/tavrowriter/test/TavroSchema.h"

// The assembler's object modules and the test writer share the module framing, the check value
// and several records; what the assembler writes must read the same through the writer's
// encoding.

namespace tavrotest {
namespace {

Bytes ToBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

// An empty needle counts as found in any non-empty haystack, so a caller should know that its
// slice holds something.
bool Contains(const Bytes& haystack, const Bytes& needle) {
    return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) != haystack.end();
}

// Assembles the source anew for each test. A failed ASSERT in SetUp keeps the test body from
// running, so the bodies can index the first bytes of `object_` without a check.
class QuillaModule : public ::testing::Test {
protected:
    void SetUp() override {
        box_.Write("o.msa",
                   "        NAME obj\n        PUBLIC pub\n        RSEG CODE\npub:    NOP\n        DW 1234h\n"
                   "        END\n");
        const quilla_e2e::Result result = box_.Run({"o.msa", "-c#"});
        ASSERT_EQ(result.code, 0) << result.out;
        object_ = ToBytes(box_.Read("o.r18"));
        ASSERT_GT(object_.size(), 20u);
    }

    quilla_e2e::Sandbox box_;
    Bytes object_;
};

TEST_F(QuillaModule, RecordsFitTheLayoutsAndTheCheckValueIsTheWriters) {
    tavroschema::Walker walker(object_, false);
    ASSERT_EQ(object_[0], 1);
    walker.Seek(1);
    ASSERT_TRUE(walker.SkipBody(1));
    // Marks where the begin record ends and the records to be copied start.
    const std::size_t beginEnd = walker.Position();
    std::vector<int> tags;
    for (;;) {
        const auto tag = walker.Fixed(1);
        ASSERT_TRUE(tag.has_value()) << "the module does not end";
        tags.push_back(static_cast<int>(*tag));
        // 63 is the end tag, 0x3F, and has no body to skip; the check value follows directly.
        if (*tag == 63)
            break;
        ASSERT_TRUE(walker.SkipBody(static_cast<int>(*tag))) << "record " << *tag << " does not fit";
    }
    const std::size_t checkValue = walker.Position();
    // Two check bytes and the closing 0xFF are all that may follow.
    ASSERT_EQ(checkValue + 3, object_.size());
    EXPECT_EQ(object_.back(), 0xFF);
    EXPECT_EQ(tags.front(), 189);

    // The same module rebuilt by the writer from the assembler's begin record and records.
    ModuleHeader header{object_[0], object_[1], object_[2], object_[3], object_[4], object_[5], object_[6]};
    const std::string name(object_.begin() + 8, object_.begin() + 8 + object_[7]);
    // The version comes from the module itself, as the header does.
    TavroExeWriter writer(object_[1]);
    // The range stops before the end tag, because the writer adds its own along with the check
    // value.
    writer.AddModule(name, header).AddRaw(Bytes(object_.begin() + static_cast<std::ptrdiff_t>(beginEnd),
                                                 object_.begin() + static_cast<std::ptrdiff_t>(checkValue - 1)));
    const Bytes file = writer.Build();
    const auto& extent = writer.Extents().at(1);
    EXPECT_EQ(Bytes(file.begin() + static_cast<std::ptrdiff_t>(extent.begin),
                    file.begin() + static_cast<std::ptrdiff_t>(extent.end)),
              Bytes(object_.begin(), object_.end() - 1));
}

TEST_F(QuillaModule, SharedRecordsAreEncodedAlike) {
    TavroExeWriter writer(9);
    writer.SetVersionTrailer(1, 0);
    const std::uint32_t pub = writer.AddName("pub");
    const std::uint32_t type = writer.AddAttribute1(0x8000, BasicType::kUnsignedChar);
    SymbolRecord symbol;
    symbol.storageClass = StorageClass::kPublicSegment;
    symbol.name = pub;
    TavroExeWriter::Module& module = writer.AddModule("obj");
    module.AddSymbol(symbol);
    const Bytes file = writer.Build();
    const auto& header = writer.Extents().at(0);
    const auto& first = writer.Extents().at(1);
    // The index is part of the record's bytes, so the search below can only succeed if both sides
    // number this type 100.
    EXPECT_EQ(type, 100u);

    // The version record with an empty size table follows the assembler's module begin record.
    const Bytes version(file.begin() + 7, file.begin() + 12);
    // The begin record takes 8 bytes plus the three letters of "obj", so the version record lies
    // at 11 to 15.
    EXPECT_EQ(Bytes(object_.begin() + 11, object_.begin() + 16), version);
    // The name, type and symbol records, as the assembler writes them for pub.
    const Bytes records(file.begin() + 12, file.begin() + static_cast<std::ptrdiff_t>(header.checkValue - 1));
    // The name record is 17 bytes: tag, four-byte length, kind, four-byte text length, "pub" and a
    // four-byte parent. The type record is the rest.
    EXPECT_TRUE(Contains(object_, Bytes(records.begin(), records.begin() + 17)));
    EXPECT_TRUE(Contains(object_, Bytes(records.begin() + 17, records.end())));
    const Bytes symbolRecord(file.begin() + static_cast<std::ptrdiff_t>(first.begin + 11),
                             file.begin() + static_cast<std::ptrdiff_t>(first.checkValue - 1));
    // A plain symbol is 5 bytes of tag and length plus 16 of content; this also rules out an empty
    // search.
    ASSERT_EQ(symbolRecord.size(), 21u);
    EXPECT_TRUE(Contains(object_, symbolRecord));
}

}  // namespace
}  // namespace tavrotest
