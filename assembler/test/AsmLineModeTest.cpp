#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "assembler/AsmEngine.h"
#include "assembler/AsmMemoryRun.h"

// The engine one line at a time (the compiler's built-in assembler) against quilla itself: a
// line gives the very records quilla writes for the same line in a module of its own, where the
// names the caller answers are declared as the module declares them.

namespace quilla {
namespace {

std::string Hex(const std::vector<uint8_t>& bytes) {
    std::string out;
    char buf[4];
    for (uint8_t b : bytes) {
        snprintf(buf, sizeof buf, "%.2X ", b);
        out += buf;
    }
    return out;
}

AsmEngine::LineHooks Names() {
    AsmEngine::LineHooks hooks;
    hooks.lookup = [](const std::string& name, AsmEngine::LineName& found) {
        if (name == "here") found = {AsmEngine::LineName::Relocatable, 0x10, 0, 0};
        else if (name == "outside") found = {AsmEngine::LineName::External, 0, 0, 0};
        else if (name == "ten") found = {AsmEngine::LineName::Absolute, 10, 0, 0};
        else return false;
        return true;
    };
    hooks.internalError = [](const char* function, const char* diagnostic, long, long) {
        ADD_FAILURE() << function << ": " << diagnostic;
    };
    return hooks;
}

TEST(AsmLineMode, LinesGiveQuillasRecords) {
    struct Case {
        const char* line;
        uint32_t size;
    };
    const Case cases[] = {
        {"\tLD\tR0,#5", 2},      {"\tADD\tR1,R2", 2},  {"\tLD\tR3,#ten", 2},      {"\tCALL\toutside", 3},
        {"\tJP\there", 3},       {"\tDB\t1,2,3", 3},   {"\tDW\toutside+2", 2},    {"\tNOP", 1},
        {"\tLDW\tRR4,#1234H", 4}, {"\tJR\tNZ,here", 2}, {"\tDJNZ\tR1,here", 2},   {"\tLD\tR2,#HIGH(here)", 2},
        {"\tDS\t3", 3},
    };
    AsmEngine engine;
    engine.StartLineMode(Names());
    for (const Case& c : cases) {
        const AsmEngine::LineResult r = engine.AssembleLine(c.line, 0, 0x10, "t.msa", 7);
        EXPECT_FALSE(r.error) << c.line << ": " << *r.error;
        EXPECT_EQ(r.size, c.size) << c.line;
        const std::string source = std::string("\tNAME\tt\n\tEXTERN\toutside\nten\tEQU\t10\n\tRSEG\tCODE\n\tDS\t16\nhere:\n") +
                                   c.line + "\n\tEND\n";
        const MemoryRun run = AssembleInMemory({{"t.msa", source}}, {"t.msa", "-o", "t.r18"});
        ASSERT_EQ(run.code, 0) << run.console;
        const std::string& object = run.written.at("t.r18");
        const std::vector<uint8_t> bytes(object.begin(), object.end());
        EXPECT_NE(std::search(bytes.begin(), bytes.end(), r.records.begin(), r.records.end()), bytes.end())
            << c.line << "\n  line:   " << Hex(r.records) << "\n  quilla: " << Hex(bytes);
    }
}

// The engine keeps the parts of a compiler's module from line to line: a line read after lines
// of other parts, and of its own part at other locations, gives what it gives on an engine that
// reads nothing else.
TEST(AsmLineMode, ALineGivesTheSameAfterLinesOfOtherParts) {
    struct Case {
        const char* line;
        int part;
        uint32_t location;
    };
    const Case cases[] = {
        {"\tJP\there", 0, 0x10},      {"\tDB\t1,2,3", 300, 0x40},   {"\tJR\tNZ,here", 0, 0x30},
        {"\tJR\tNZ,here", 5, 0x30},   {"\tDS\t3", 300, 0x43},       {"\tLD\tR0,#unknown", 7, 0},
        {"\tCALL\toutside", 7, 0x08}, {"\tDW\there", 2, 0x200},     {"\tJP\there", 300, 0x46},
        {"\tJR\tNZ,here", 0, 0x12},   {"\tDJNZ\tR1,here", 1, 0x20}, {"\tNOP", 0, 0x13},
    };
    AsmEngine engine;
    engine.StartLineMode(Names());
    for (const Case& c : cases) {
        const AsmEngine::LineResult r = engine.AssembleLine(c.line, c.part, c.location, "t.c", 3);
        AsmEngine alone;
        alone.StartLineMode(Names());
        const AsmEngine::LineResult expected = alone.AssembleLine(c.line, c.part, c.location, "t.c", 3);
        EXPECT_EQ(r.error, expected.error) << c.line << " in part " << c.part;
        EXPECT_EQ(r.size, expected.size) << c.line << " in part " << c.part;
        EXPECT_EQ(Hex(r.records), Hex(expected.records)) << c.line << " in part " << c.part;
    }
}

// A line read again, at another location, in another part, at another source line, or after the
// caller's answer for one of its names changed, gives what an engine that never read it gives.
TEST(AsmLineMode, ALineReadAgainGivesWhatAFreshEngineGives) {
    struct Case {
        const char* line;
        int part;
        uint32_t location;
        int lineNo;
        int32_t ten;  // the caller's value of "ten" and offset of "here"
    };
    const Case cases[] = {
        {"\tLD\tR0,#5", 0, 0, 1, 10},       {"\tLD\tR0,#5", 4, 0x21, 2, 10},   {"\tDB\t1,2,3", 0, 0, 3, 10},
        {"\tDB\t1,2,3", 9, 0x7, 4, 10},     {"\tLD\tR3,#ten", 0, 0, 5, 10},    {"\tLD\tR3,#ten", 0, 0, 6, 20},
        {"\tJP\there", 1, 0x10, 7, 10},     {"\tJP\there", 1, 0x10, 8, 30},    {"\tJR\t$+2", 0, 0, 9, 10},
        {"\tJR\t$+2", 0, 0x13, 10, 10},     {"\tDW\t$", 2, 0x40, 11, 10},      {"\tDW\t$", 2, 0x42, 12, 10},
        {"\tDS\t2", 0, 0x5, 13, 10},        {"\tDS\t2", 0, 0x9, 14, 10},       {"\tLD\tR0,#300", 0, 0, 15, 10},
        {"\tLD\tR0,#300", 0, 0, 16, 10},    {"\tLD\tR0,#5", 300, 0x1000, 17, 10},
    };
    int32_t ten = 10;
    auto hooks = [&ten] {
        AsmEngine::LineHooks h = Names();
        h.lookup = [&ten](const std::string& name, AsmEngine::LineName& found) {
            if (name == "ten") found = {AsmEngine::LineName::Absolute, ten, 0, 0};
            else if (name == "here") found = {AsmEngine::LineName::Relocatable, ten, 0, 0};
            else return false;
            return true;
        };
        return h;
    };
    AsmEngine engine;
    engine.StartLineMode(hooks());
    for (const Case& c : cases) {
        ten = c.ten;
        const AsmEngine::LineResult r = engine.AssembleLine(c.line, c.part, c.location, "t.c", c.lineNo);
        AsmEngine fresh;
        fresh.StartLineMode(hooks());
        const AsmEngine::LineResult expected = fresh.AssembleLine(c.line, c.part, c.location, "t.c", c.lineNo);
        EXPECT_EQ(r.error, expected.error) << c.line << " at line " << c.lineNo;
        EXPECT_EQ(r.size, expected.size) << c.line << " at line " << c.lineNo;
        EXPECT_EQ(Hex(r.records), Hex(expected.records)) << c.line << " at line " << c.lineNo;
    }
}

TEST(AsmLineMode, ErrorsAndTheReducedDirectiveSet) {
    AsmEngine engine;
    engine.StartLineMode(Names());
    struct Case {
        const char* line;
        const char* error;  // a part of the "Error[" line, or null
        uint32_t size;
    };
    const Case cases[] = {
        {"\tRSEG\tCODE", "Error[40]", 0},      // no segment switching in a line
        {"\tIF\t1", "Error[40]", 0},           // nor conditional assembly
        {"\tLD\tR0,#unknown", "Error[50]", 0}, // a name nobody defines
        {"\tDC32\t1", nullptr, 4},
        {"\tLD\tR0,\x01#1", nullptr, 2},        // characters of value 1 are not there
        {"#define X 1", "Error[", 0},          // no preprocessor lines
        {"LD\tR0,#1 /* a comment", nullptr, 2},  // the first column holds the operation
        {"x\tLD\tR0,#1", "Error[40]", 0},       // and never a label
        {"\tNOP", nullptr, 1},                 // the comment above ended with its line
    };
    for (const Case& c : cases) {
        const AsmEngine::LineResult r = engine.AssembleLine(c.line, 3, 0, "f.c", 12);
        EXPECT_EQ(r.size, c.size) << c.line;
        if (c.error) {
            ASSERT_TRUE(r.error.has_value()) << c.line;
            EXPECT_NE(r.error->find(c.error), std::string::npos) << c.line << ": " << *r.error;
            EXPECT_NE(r.error->find("\"f.c\",12"), std::string::npos) << *r.error;
            EXPECT_TRUE(r.records.empty());
        } else {
            EXPECT_FALSE(r.error.has_value()) << c.line << ": " << *r.error;
        }
    }
}

TEST(AsmLineMode, KnownNames) {
    AsmEngine engine;
    engine.StartLineMode(Names());
    EXPECT_TRUE(engine.KnowsName("LD"));
    EXPECT_TRUE(engine.KnowsName("TID"));
    EXPECT_TRUE(engine.KnowsName("DB"));
    // A full run's directives, which the line mode leaves out, in any case: the compiler's lines
    // are read again by a full run.
    EXPECT_TRUE(engine.KnowsName("RSEG"));
    EXPECT_TRUE(engine.KnowsName("limit"));
    EXPECT_FALSE(engine.KnowsName("counter"));
    EXPECT_FALSE(engine.KnowsName("LIMITS"));
}

// The index values of a line's records (segment and external numbers) in the two forms; a
// number the two-byte form cannot hold is an object-format limit.
TEST(AsmLineMode, IndexValuesInEitherForm) {
    struct Case {
        int part;
        bool variable;
        std::vector<uint8_t> index;
    };
    const Case cases[] = {
        {300, false, {0x01, 0x2C}}, {300, true, {0xAC, 0x02}}, {0, true, {0x00}},
        {127, true, {0x7F}},        {128, true, {0x80, 0x01}}, {0, false, {0x00, 0x00}},
    };
    for (const Case& c : cases) {
        AsmEngine::LineHooks hooks = Names();
        hooks.lookup = [&](const std::string& name, AsmEngine::LineName& found) {
            if (name != "far") return false;
            found = {AsmEngine::LineName::Relocatable, 4, c.part, 0};
            return true;
        };
        AsmEngine engine;
        AsmEngine::LineSettings settings;
        settings.variableLengthIndex = c.variable;
        engine.StartLineMode(hooks, settings);
        const AsmEngine::LineResult r = engine.AssembleLine("\tDW\tfar", 0, 0, "t.c", 1);
        ASSERT_FALSE(r.error) << *r.error;
        std::vector<uint8_t> expected = {tavro::t_push_rel};
        expected.insert(expected.end(), c.index.begin(), c.index.end());
        for (uint8_t b : {0, 0, 0, 4}) expected.push_back(b);
        EXPECT_NE(std::search(r.records.begin(), r.records.end(), expected.begin(), expected.end()), r.records.end())
            << c.part << (c.variable ? " variable: " : " fixed: ") << Hex(r.records);
    }
    std::string failed;
    AsmEngine::LineHooks hooks = Names();
    hooks.lookup = [](const std::string&, AsmEngine::LineName& found) {
        found = {AsmEngine::LineName::Relocatable, 0, 70000, 0};
        return true;
    };
    hooks.internalError = [&](const char*, const char* diagnostic, long, long) { failed = diagnostic; };
    AsmEngine engine;
    engine.StartLineMode(hooks);
    engine.AssembleLine("\tDW\tfar", 0, 0, "t.c", 1);
    EXPECT_EQ(failed, "Object format limit exceeded");
}

// The compiler checks its displacements and index offsets itself: their values get no range
// check for the linker, where quilla's records have one. Other operands keep theirs.
TEST(AsmLineMode, RangeChecksTheCompilerMakesItself) {
    auto rangeCheck = [](int32_t lo, int32_t hi) {
        std::vector<uint8_t> r = {tavro::t_check};
        for (int32_t v : {lo, hi})
            for (int shift : {24, 16, 8, 0}) r.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> shift));
        return r;
    };
    struct Case {
        const char* line;
        std::vector<uint8_t> check;
        bool kept;
    };
    const Case cases[] = {
        {"\tLDE\tR0,#N:outside[RR2]", rangeCheck(0, 65535), false},  // 16-bit displacement
        {"\tLDE\tR0,#outside[RR2]", rangeCheck(-128, 127), false},   // LDE's short one
        {"\tLDC\tR0,#T:outside[RR2]", rangeCheck(-128, 127), false}, // LDC's short one
        {"\tLD\tR0,#outside[R2]", rangeCheck(0, 255), false},        // an index offset
        {"\tLD\tR0,outside", rangeCheck(0, 255), true},
        {"\tLD\tR0,#outside", rangeCheck(-128, 255), true},
    };
    AsmEngine engine;
    engine.StartLineMode(Names());
    for (const Case& c : cases) {
        const AsmEngine::LineResult r = engine.AssembleLine(c.line, 0, 0, "t.c", 1);
        ASSERT_FALSE(r.error) << c.line << ": " << *r.error;
        const bool inLine = std::search(r.records.begin(), r.records.end(), c.check.begin(), c.check.end()) != r.records.end();
        EXPECT_EQ(inLine, c.kept) << c.line << ": " << Hex(r.records);
        const std::string source = std::string("\tNAME\tt\n\tEXTERN\toutside\n\tRSEG\tCODE\n") + c.line + "\n\tEND\n";
        const MemoryRun run = AssembleInMemory({{"t.msa", source}}, {"t.msa", "-o", "t.r18"});
        ASSERT_EQ(run.code, 0) << run.console;
        const std::string& text = run.written.at("t.r18");
        const std::vector<uint8_t> object(text.begin(), text.end());
        EXPECT_NE(std::search(object.begin(), object.end(), c.check.begin(), c.check.end()), object.end()) << c.line;
    }
}

TEST(AsmLineMode, TidAdditionAndSegmentNames) {
    auto tidBytes = [](int addition) {
        AsmEngine engine;
        AsmEngine::LineSettings settings;
        settings.tidAddition = addition;
        engine.StartLineMode(Names(), settings);
        return engine.AssembleLine("\tDW\tTID", 0, 0, "t.c", 1).records;
    };
    const std::vector<uint8_t> plain = tidBytes(0), added = tidBytes(5);
    ASSERT_EQ(plain.size(), added.size());
    ASSERT_FALSE(plain.empty());
    EXPECT_EQ(added.back() - plain.back(), 5) << Hex(plain) << "/ " << Hex(added);

    AsmEngine::LineHooks hooks = Names();
    std::vector<std::string> asked;
    hooks.segment = [&](const std::string& name, int& part) {
        asked.push_back(name);
        if (name != "CODE") return false;
        part = 3;
        return true;
    };
    AsmEngine engine;
    engine.StartLineMode(hooks);
    const AsmEngine::LineResult r = engine.AssembleLine("\tDW\tSFB(CODE)", 0, 0, "t.c", 1);
    ASSERT_FALSE(r.error) << *r.error;
    const std::vector<uint8_t> sfb = {tavro::t_push_sfb, 0x00, 0x03};
    EXPECT_NE(std::search(r.records.begin(), r.records.end(), sfb.begin(), sfb.end()), r.records.end()) << Hex(r.records);
    const AsmEngine::LineResult unknown = engine.AssembleLine("\tDW\tSFE(DATA)", 0, 0, "t.c", 1);
    EXPECT_TRUE(unknown.error.has_value());
    EXPECT_EQ(asked, (std::vector<std::string>{"CODE", "DATA"}));
}

}  // namespace
}  // namespace quilla
