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
    EXPECT_FALSE(engine.KnowsName("RSEG"));
    EXPECT_FALSE(engine.KnowsName("counter"));
}

}  // namespace
}  // namespace quilla
