#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "ToolUtil/check/GeAssert.h"
#include "ToolUtil/console/MsConsoleException.h"
#include "ToolUtil/tavroformat/TvRecordTags.h"
#include "assembler/AsmMemoryRun.h"
#include "core/compiler_core/src/target/asmbridge/OgAfe1.h"

// The bridge against quilla itself: a line assembled through the bridge gives the very records
// quilla writes for the same text in a module of its own.

namespace {

// The compiler's side of a line's names: "here" is a label of segment part 0, "outside" an
// external symbol (number 0), "ten" an absolute value.
class FakeFinder final : public OgLabelFinder {
public:
    bool FindLabel(const std::string& name, OgFoundLabel& found) override {
        found = {};
        if (name == "here") found.flag = kOgLabelRelocatable, found.value16 = 0, found.value1 = 0x10;
        else if (name == "outside") found.flag = kOgLabelExternal, found.value16 = 0;
        else if (name == "ten") found.flag = kOgLabelAbsolute, found.value1 = 10;
        else return false;
        return true;
    }
    bool ReferenceLabel(const std::string& name) override {
        referenced.push_back(name);
        return true;
    }
    bool FindSegment(const std::string&, std::uint32_t&) override { return false; }
    void NoteSegment(const std::string&) override {}
    std::vector<std::string> referenced;
};

std::vector<std::uint8_t> QuillaObject(const std::string& source) {
    const quilla::MemoryRun run = quilla::AssembleInMemory({{"t.msa", source}}, {"t.msa", "-o", "t.r18"});
    EXPECT_EQ(run.code, 0) << run.console;
    auto it = run.written.find("t.r18");
    if (it == run.written.end()) return {};
    return std::vector<std::uint8_t>(it->second.begin(), it->second.end());
}

std::string Hex(const std::vector<std::uint8_t>& bytes) {
    std::string out;
    char buf[4];
    for (std::uint8_t b : bytes) {
        snprintf(buf, sizeof buf, "%.2X ", b);
        out += buf;
    }
    return out;
}

bool Contains(const std::vector<std::uint8_t>& haystack, const std::vector<std::uint8_t>& needle) {
    return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) != haystack.end();
}

// Lines whose values are all known are compared with quilla's object; the records of lines
// with values the linker computes carry the file and line of their source in their range
// checks, so the engine's own tests compare those (assembler/test/AsmLineModeTest.cpp).
TEST(OgAfe1, LinesGiveQuillasRecords) {
    struct Case {
        const char* line;
        std::uint32_t size;
        bool known;  // no value left to the linker
    };
    const Case cases[] = {
        {"\tLD\tR0,#5", 2, true},       {"\tADD\tR1,R2", 2, true},  {"\tLD\tR3,#ten", 2, true},
        {"\tCALL\toutside", 3, false},  {"\tJP\there", 3, false},   {"\tDB\t1,2,3", 3, true},
        {"\tDW\toutside+2", 2, false},  {"\tNOP", 1, true},         {"\tLDW\tRR4,#1234H", 4, true},
        {"\tJR\tNZ,here", 2, false},    {"\tDJNZ\tR1,here", 2, false},
    };
    OgAfe1 bridge(0, 0);
    FakeFinder finder;
    for (const Case& c : cases) {
        OgAsmLineRecord line(false, c.line);
        bridge.BeginSegment(0, 0);
        bridge.SetLineLocation(0, 0x10);  // where quilla places the line below
        const std::uint32_t size = bridge.AsmLine(line, finder, DiSourceRange());
        EXPECT_EQ(size, c.size) << c.line;
        ASSERT_EQ(line.Items().size(), 2u) << c.line;
        EXPECT_EQ(line.Items()[0].byteCount, c.size);
        EXPECT_FALSE(line.Items()[0].bytes.empty());
        if (!c.known) continue;
        const std::string source =
            std::string("\tNAME\tt\nten\tEQU\t10\n\tRSEG\tCODE\n\tDS\t16\n") + c.line + "\n\tEND\n";
        const std::vector<std::uint8_t> object = QuillaObject(source);
        EXPECT_TRUE(Contains(object, line.Items()[0].bytes)) << c.line << "\n  bridge: " << Hex(line.Items()[0].bytes)
                                                             << "\n  quilla: " << Hex(object);
    }
}

// The compiler writes its lines with the operation in the first column; the bridge reads no
// label field, so such a line gives what quilla makes of the same statement after a blank.
TEST(OgAfe1, FirstColumnIsTheOperation) {
    const char* const lines[] = {"LD R0,#1", "NOP", "LD\tR3,#ten", "DB 1,2,3", "LDW RR4,#1234H", "ADD R1,R2"};
    OgAfe1 bridge(0, 0);
    FakeFinder finder;
    for (const char* text : lines) {
        OgAsmLineRecord line(false, text);
        bridge.SetLineLocation(0, 0x10);
        const std::uint32_t size = bridge.AsmLine(line, finder, DiSourceRange());
        ASSERT_FALSE(line.Items().empty()) << text;
        EXPECT_GT(size, 0u) << text;
        const std::string source = std::string("\tNAME\tt\nten\tEQU\t10\n\tRSEG\tCODE\n\tDS\t16\n\t") + text + "\n\tEND\n";
        const std::vector<std::uint8_t> object = QuillaObject(source);
        EXPECT_TRUE(Contains(object, line.Items()[0].bytes)) << text << "\n  bridge: " << Hex(line.Items()[0].bytes)
                                                             << "\n  quilla: " << Hex(object);
        OgAsmLineRecord tabbed(false, std::string("\t") + text);
        bridge.SetLineLocation(0, 0x10);
        EXPECT_EQ(bridge.AsmLine(tabbed, finder, DiSourceRange()), size) << text;
        EXPECT_EQ(tabbed.Items()[0].bytes, line.Items()[0].bytes) << text;
    }
    // A name in the first column is no label either: the line names no operation.
    OgAsmLineRecord labelled(false, "here: NOP");
    EXPECT_THROW(bridge.AsmLine(labelled, finder, DiSourceRange()), MsConsoleException);
}

std::vector<std::string> g_failedChecks;
void NoteFailedCheck(const char* text) { g_failedChecks.push_back(text ? text : ""); }

// The compiler's checks stay with the compiler's handler while a bridge lives, between its
// lines and after it is gone, and after quilla's own runs.
TEST(OgAfe1, ChecksStayWithTheCallersHandler) {
    g_failedChecks.clear();
    const GeInternalErrorHandler before = GeSetInternalErrorHandler(NoteFailedCheck);
    {
        OgAfe1 bridge(0, 0);
        FakeFinder finder;
        GeInternalError("made");
        OgAsmLineRecord line(false, "LD R0,#1");
        bridge.AsmLine(line, finder, DiSourceRange());
        GeInternalError("after a line");
        OgAsmLineRecord wrong(false, "BOGUS R0");
        EXPECT_THROW(bridge.AsmLine(wrong, finder, DiSourceRange()), MsConsoleException);
        GeInternalError("after a refused line");
        QuillaObject("\tNAME\tt\n\tRSEG\tCODE\n\tNOP\n\tEND\n");
        GeInternalError("after a run");
    }
    GeInternalError("after the bridge");
    EXPECT_EQ(GeSetInternalErrorHandler(before), &NoteFailedCheck);
    EXPECT_EQ(g_failedChecks,
              (std::vector<std::string>{"made", "after a line", "after a refused line", "after a run", "after the bridge"}));
}

// A compiler-made line the engine refuses is an internal error of the compilation.
TEST(OgAfe1, CompilerLineInErrorIsAnInternalError) {
    OgAfe1 bridge(0, 0);
    FakeFinder finder;
    OgAsmLineRecord line(false, "\tBOGUS\tR0");
    EXPECT_THROW(bridge.AsmLine(line, finder, DiSourceRange()), MsConsoleException);
}

TEST(OgAfe1, VerifyingSizesWithoutChangingTheLine) {
    OgAfe1 bridge(0, 0);
    FakeFinder finder;
    OgAsmLineRecord line(false, "\tJP\there");
    line.Append(0, {}, "kept");
    EXPECT_EQ(bridge.VerifyAsmLine(line, finder, DiSourceRange()), 3u);
    ASSERT_EQ(line.Items().size(), 1u);
    EXPECT_EQ(line.Items()[0].text, "kept");
    EXPECT_EQ(finder.referenced, std::vector<std::string>{"here"});
    // A name the compiler does not know yet sizes as well while verifying.
    EXPECT_EQ(bridge.VerifyAsmLine(OgAsmLineRecord(false, "\tCALL\tunknown"), finder, DiSourceRange()), 3u);
}

TEST(OgAfe1, ListTextShowsLocationCodeAndSource) {
    OgAfe1 bridge(0, 0);
    FakeFinder finder;
    OgAsmLineRecord line(false, "\tLD\tR0,#5");
    bridge.SetLineLocation(0, 0x123);
    bridge.AsmLine(line, finder, DiSourceRange());
    ASSERT_EQ(line.Items().size(), 2u);
    const std::string& text = line.Items()[1].text;
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text[0], 24);  // where the source text starts
    EXPECT_EQ(text.substr(1), "0123   0C05" + std::string(13, ' ') + "        LD      R0,#5");

    // Without list text the line gets its records alone, the same as with it.
    bridge.SetListText(false);
    OgAsmLineRecord bare(false, "\tLD\tR0,#5");
    bridge.SetLineLocation(0, 0x123);
    EXPECT_EQ(bridge.AsmLine(bare, finder, DiSourceRange()), 2u);
    ASSERT_EQ(bare.Items().size(), 1u);
    EXPECT_EQ(bare.Items()[0].bytes, line.Items()[0].bytes);
    EXPECT_EQ(bare.Items()[0].byteCount, 2u);
    // An error still comes with the line's text and the diagnostic.
    OgAsmLineRecord wrong(false, "\tBOGUS\tR0");
    EXPECT_THROW(bridge.AsmLine(wrong, finder, DiSourceRange()), MsConsoleException);
    ASSERT_EQ(wrong.Items().size(), 2u);
    EXPECT_EQ(wrong.Items()[0].text, "\tBOGUS\tR0");
    EXPECT_FALSE(wrong.Items()[1].text.empty());
}

TEST(OgAfe1, QuoteSymbol) {
    OgAfe1 bridge(0, 0);
    struct Case {
        const char* name;
        const char* quoted;  // null: plain
    };
    const Case cases[] = {
        {"counter_1?", nullptr}, {"TID", "`TID`"},       {"two words", "`two words`"}, {"9lives", "`9lives`"},
        {"", "``"},              {"a`b\\c", "`a\\`b\\\\c`"}, {"LD", "`LD`"},
        // Words the assembler knows in capitals: a condition code, the size prefix T, a
        // register pair, an operand keyword.
        {"c", "`c`"},            {"t", "`t`"},             {"rr2", "`rr2`"},             {"bit", "`bit`"},
    };
    for (const Case& c : cases) {
        const std::optional<std::string> q = bridge.QuoteSymbol(c.name);
        if (c.quoted) {
            ASSERT_TRUE(q.has_value()) << c.name;
            EXPECT_EQ(*q, c.quoted);
        } else {
            EXPECT_FALSE(q.has_value()) << c.name << " -> " << *q;
        }
    }
    // The assembler keeps 255 characters of a plain name: a longer one is quoted to stay whole.
    EXPECT_FALSE(bridge.QuoteSymbol(std::string(255, 'x')).has_value());
    EXPECT_EQ(bridge.QuoteSymbol(std::string(256, 'x')), "`" + std::string(256, 'x') + "`");
}

TEST(OgAfe1, OnlyDataDirectivesInALine) {
    OgAfe1 bridge(0, 0);
    FakeFinder finder;
    EXPECT_EQ(bridge.VerifyAsmLine(OgAsmLineRecord(true, "\tDC16\t1,2"), finder, DiSourceRange()), 4u);
    EXPECT_EQ(bridge.VerifyAsmLine(OgAsmLineRecord(true, "\tDS\t5"), finder, DiSourceRange()), 5u);
    // A segment directive is an unknown word in a line: no bytes.
    EXPECT_EQ(bridge.VerifyAsmLine(OgAsmLineRecord(true, "\tRSEG\tCODE"), finder, DiSourceRange()), 0u);
}

}  // namespace

namespace {

// The finder of the segment tests: "CODE" is segment part 3; every segment noted is kept.
class SegmentFinder final : public OgLabelFinder {
public:
    bool FindLabel(const std::string& name, OgFoundLabel& found) override {
        if (name != "far") return false;
        found = {};
        found.flag = kOgLabelRelocatable;
        found.value16 = 300;
        return true;
    }
    bool ReferenceLabel(const std::string&) override { return true; }
    bool FindSegment(const std::string& name, std::uint32_t& segment) override {
        segment = 3;
        return name == "CODE";
    }
    void NoteSegment(const std::string& name) override { noted.push_back(name); }
    std::vector<std::string> noted;
};

// Index values follow the encoding the output generator asks for, in the records and in the
// list text that reads them.
TEST(OgAfe1, IndexEncodingOfTheRecords) {
    SegmentFinder finder;
    for (std::uint8_t encoding : {0, 1}) {
        OgAfe1 bridge(0, encoding);
        OgAsmLineRecord line(false, "\tDW\tfar+1");
        bridge.SetLineLocation(0, 0);
        ASSERT_EQ(bridge.AsmLine(line, finder, DiSourceRange()), 2u);
        const std::vector<std::uint8_t> index =
            encoding ? std::vector<std::uint8_t>{tavro::t_push_rel, 0xAC, 0x02} : std::vector<std::uint8_t>{tavro::t_push_rel, 0x01, 0x2C};
        EXPECT_TRUE(Contains(line.Items()[0].bytes, index)) << Hex(line.Items()[0].bytes);
        // The list shows the two unknown bytes, whatever the width of the index before them.
        EXPECT_NE(line.Items()[1].text.find("0000   ....            "), std::string::npos) << line.Items()[1].text;
    }
}

TEST(OgAfe1, SegmentsAndTheTidAddition) {
    SegmentFinder finder;
    OgAfe1 bridge(0, 0);
    OgAsmLineRecord line(false, "\tDW\tSFB(CODE)");
    EXPECT_EQ(bridge.VerifyAsmLine(line, finder, DiSourceRange()), 2u);
    EXPECT_EQ(finder.noted, std::vector<std::string>{"CODE"});  // verifying only notes the name
    bridge.SetLineLocation(0, 0);
    EXPECT_EQ(bridge.AsmLine(line, finder, DiSourceRange()), 2u);
    EXPECT_TRUE(Contains(line.Items()[0].bytes, {tavro::t_push_sfb, 0x00, 0x03})) << Hex(line.Items()[0].bytes);
    // A segment the output generator does not know, in a compiler line, is an internal error.
    OgAsmLineRecord unknown(false, "\tDW\tSFB(NOWHERE)");
    EXPECT_THROW(bridge.AsmLine(unknown, finder, DiSourceRange()), MsConsoleException);

    // The factory's TID addition moves the value of the symbol TID.
    auto tid = [&](std::uint8_t addition) {
        OgAfe1 b(0, 0, addition);
        OgAsmLineRecord l(false, "\tDW\tTID");
        b.SetLineLocation(0, 0);
        b.AsmLine(l, finder, DiSourceRange());
        return l.Items()[0].bytes;
    };
    const std::vector<std::uint8_t> plain = tid(0), added = tid(3);
    ASSERT_EQ(plain.size(), added.size());
    EXPECT_EQ(added.back() - plain.back(), 3) << Hex(plain) << "/ " << Hex(added);
}

TEST(OgAsmLineRecord, AppendDropsEmptyItemsAndTheListMark) {
    OgAsmLineRecord line(true, "\tNOP");
    line.Append(0, {}, "");
    line.Append(0, {}, "\x02text");
    line.Append(1, {0x36, 0xFF}, "");
    ASSERT_EQ(line.Items().size(), 2u);
    EXPECT_EQ(line.Items()[0].text, "text");
    EXPECT_EQ(line.Items()[1].byteCount, 1u);
    EXPECT_TRUE(line.IsUserLine());
}

}  // namespace
