#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ToolUtil/general/DiFile.h"
#include "ToolUtil/general/DiSourceRange.h"
#include "core/compiler_core/src/output/object/OgStatementInfo.h"
#include "core/compiler_core/src/output/object/OgTavroSourceLineSequenceWriter.h"
#include "core/compiler_core/src/output/object/OgTavroStatementInfoWriter.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Every entry is line `entry` of one file, its text from column 1.
class FlatSequence final : public DiSourceLineSequence {
public:
    std::uint32_t Line(std::uint32_t entry) const override { return entry; }
    std::uint32_t Column(std::uint32_t) const override { return 0; }
    bool HasNoSource(std::uint32_t) const override { return false; }
    bool IsDashFile(std::uint32_t) const override { return false; }
    std::uint32_t Depth(std::uint32_t) const override { return 1; }
    DiFile* File(std::uint32_t) const override { return nullptr; }
    std::uint32_t NextRowStart(std::uint32_t entry) const override { return entry + 1; }
    void Walk(Builder&) const override {}
};

const FlatSequence kLines;

DiSourceRange At(std::uint32_t line, std::uint32_t start, std::uint32_t end) {
    return {DiSourcePosition(line, start, &kLines), DiSourcePosition(line, end, &kLines)};
}

OgStatementStep Step(std::int32_t kind, const DiSourceRange& range) { return OgStatementStep(kind, {range}); }

const Bytes kCommon1 = {213, 33, 1, 0, 1, 1, 0, 5, 0xF8, 0xFF, 0xFF, 0xFF, 0x0F, 17, 0xEC, 0xFF, 0xFF, 0xFF, 0x0F,
                        41, 14, 0, 0, 1, 1, 1, 1, 1, 0, 1, 0, 1, 1, 1, 1};

// The instructions of a program record after its header (sub-tag, common, length, function,
// flags, outline and the four numbers of the source range).
Bytes Instructions(const Bytes& record, std::size_t headerEnd) { return Bytes(record.begin() + headerEnd, record.end()); }

TEST(OgTavroStatementInfoWriter, OneCommonBlockPerCodeFactorBeforeItsFirstProgram) {
    OgTavroStatementInfoWriter writer([](const quillc::PaSymbol&) { return 0u; }, [](const void*) { return 0u; });
    Bytes out;
    EXPECT_EQ(writer.CommonIndex(1, out), 0u);
    EXPECT_EQ(out, kCommon1);
    EXPECT_EQ(writer.CommonIndex(1, out), 0u);
    EXPECT_EQ(out.size(), kCommon1.size());
    EXPECT_EQ(writer.CommonIndex(2, out), 1u);
    EXPECT_EQ(out.size(), 2 * kCommon1.size());
    EXPECT_EQ(out[kCommon1.size() + 3], 1);  // its index
}

TEST(OgTavroStatementInfoWriter, RowsAreSpecialValuesWithTheAdvancesThatDoNotFitWrittenApart) {
    OgStatementInfo info(12, 1, nullptr, false, true, 7);
    info.AddStep(0, Step(OgStatementStep::kStatement, At(3, 8, 20)));                // line 3
    info.AddStep(4, Step(OgStatementStep::kStatement, At(4, 8, 20)));                // +1 line, +4 bytes
    info.AddStep(24, Step(OgStatementStep::kContinuation, At(1, 8, 20)));            // -3 lines, +20 bytes
    for (std::size_t i = 0; i + 1 < info.StepCount(); ++i) info.AddSuccessor(i, i + 1);
    info.AddExit(2);
    OgTavroStatementInfoWriter writer([](const quillc::PaSymbol&) { return 0u; }, [](const void*) { return 0u; });
    Bytes out;
    writer.Write(info, out);
    ASSERT_GT(out.size(), kCommon1.size());
    EXPECT_EQ(Bytes(out.begin(), out.begin() + kCommon1.size()), kCommon1);
    const Bytes program(out.begin() + kCommon1.size(), out.end());
    ASSERT_GE(program.size(), 2u);
    EXPECT_EQ(program[0], 213);
    const std::size_t body = 2;  // the length fits one byte
    EXPECT_EQ(program[1], program.size() - body);
    // Sub-tag, common 0, length 12, no function, primary, outline 7, the range 1.8 to 4.20 (3 lines on).
    EXPECT_EQ(Bytes(program.begin() + body, program.begin() + body + 10), (Bytes{2, 0, 12, 0, 2, 7, 1, 8, 3, 20}));
    // Step 0: line 3 from 0 (3 = 3 - 0 in range), columns +8 - -8 = 16 and +20 - -20 = 40, address 0:
    // 3584 + 3 + 5 * (16 + 17 * 40) = 7067 = 0x1B9B.
    // Step 1: line +1, columns 8 and 20, address +4: 3584 + 1 + 5 * (8 + 17 * (20 + 41 * 4)) = 19265 = 0x4B41.
    // Step 2: kind 10 (continuation); the line goes back 3 (advance_line -3, then 0 in range),
    // address +20 = const_add_pc (17) and 3 in the special value:
    // 3584 + 0 + 5 * (8 + 17 * (20 + 41 * 3)) = 15779 = 0x3DA3; it leaves the function.
    EXPECT_EQ(Instructions(program, body + 10),
              (Bytes{0x1B, 0x9B, 0x4B, 0x41, 9, 10, 0x7D, 8, 10, 3, 0x7D, 7, 0x3D, 0xA3}));
}

// A primary file of 10 lines that includes a 5-line file after its line 3, in the directory
// "inc/", and a file without a directory.
class TwoFiles final : public DiSourceLineSequence {
public:
    std::uint32_t Line(std::uint32_t) const override { return 0; }
    std::uint32_t Column(std::uint32_t) const override { return 0; }
    bool HasNoSource(std::uint32_t) const override { return false; }
    bool IsDashFile(std::uint32_t) const override { return false; }
    std::uint32_t Depth(std::uint32_t) const override { return 1; }
    DiFile* File(std::uint32_t) const override { return nullptr; }
    std::uint32_t NextRowStart(std::uint32_t entry) const override { return entry + 1; }
    void Walk(Builder& builder) const override {
        builder.EnterFile(0, 0, main_);
        builder.ChangeFile(0, main_, 1);
        builder.EnterFile(3, 0, header_);
        builder.LeaveFile();
        builder.EnterFile(7, 5, header_);
        builder.LeaveFile();
    }

private:
    GeRcPtr<DiFile> main_{new DiFile("b.c", 0, 10)};
    GeRcPtr<DiFile> header_{new DiFile("inc/a.h", 0, 5)};
};

TEST(OgTavroSourceLineSequenceWriter, FilesByNameDirectoriesApartAndTheIncludesAsInstructions) {
    const TwoFiles sequence;
    OgTavroFileMap files;
    Bytes out;
    OgTavroSourceLineSequenceWriter::Write(sequence, out, files);
    ASSERT_EQ(files.Files().size(), 2u);
    EXPECT_EQ(files.Files()[0]->Name(), "b.c");  // "b.c" sorts before "inc/a.h"
    ASSERT_GT(out.size(), 2u);
    EXPECT_EQ(out[0], 214);
    const Bytes body(out.begin() + 2, out.end());
    Bytes expected = {1, 4, 'i', 'n', 'c', '/', 2};
    for (const char* name : {"b.c", "a.h"}) {
        expected.push_back(0);
        expected.push_back(static_cast<std::uint8_t>(std::string(name).size()));
        expected.insert(expected.end(), name, name + std::string(name).size());
        expected.push_back(std::string(name) == "a.h" ? 1 : 0);
        const Bytes time(body.begin() + static_cast<std::ptrdiff_t>(expected.size()),
                         body.begin() + static_cast<std::ptrdiff_t>(expected.size()) + 6);
        expected.insert(expected.end(), time.begin(), time.end());
        expected.push_back(std::string(name) == "a.h" ? 5 : 10);
    }
    // Enter b.c, go on in it from line 1, enter and leave a.h after line 3, enter a.h inside
    // line 7 at column 5 and leave it.
    expected.insert(expected.end(), {1, 0, 0, 3, 0, 0, 1, 1, 3, 1, 2, 4, 7, 5, 1, 2});
    EXPECT_EQ(body, expected);
    EXPECT_EQ(out[1], body.size());

}

}  // namespace
