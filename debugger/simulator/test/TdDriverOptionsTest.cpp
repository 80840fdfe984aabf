/*
 * Runs the simulator driver's option parser over a table of command lines and compares the exact
 * error text of each, then checks every option together in one accepted command line. A second
 * test feeds the line reader from string streams. The two tests share no state, and each table row
 * gets a fresh TdDriverOptions, so nothing parsed for one row can count as a repeated option in
 * the next.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "debugger/simulator/TdDriverOptions.h"
#include "debugger/simulator/TduLineReader.h"

namespace {

TEST(TdDriverOptions, ParsesAndRefuses) {
    // An empty `error` marks a command line that must be accepted. `core` and `kind` are compared
    // for those rows alone, because the loop moves on once a row with an error text has matched
    // it.
    struct Case {
        std::vector<const char*> args;
        const char* error;
        std::int32_t core;
        std::int32_t kind;
    };
    const Case cases[] = {
        {{"--core", "SAM8XRI", "-d", "sim", "--other", "-B"}, "", 4, 1},
        {{"-d", "emu"}, "", 2, 2},
        {{"-d", "sim", "-d", "sim"}, "Option: '-d <driver>' (driver type), multiply defined", 2, 1},
        {{"-d sim"}, "Option: '-d <driver>' (driver type), syntax error", 2, 0},
        {{"-d"}, "Option: '-d <driver>' (driver type), driver missing", 2, 0},
        {{"-d", "Sim"}, "Option: '-d driver' (driver type), has illegal argument", 2, 0},
        {{"--core", "z80"}, "Option: '--core type', unknown type", 2, 0},
        {{"--core"}, "Option: '--core <type>', type missing", 2, 0},
        {{"--core", "sam8", "--core", "sam8"}, "Option: '--core <type>', multiply defined", 0, 0},
        {{"--mapu", "--mapu"}, "Option: '--mapu' (memory map TAVRO) multiply defined", 2, 0},
        {{"-B", "-d", "sim", "-B"}, "Option: '-B' (enable batch mode) multiply defined", 2, 1},
        {{"-Bx"}, "Option: '-B' (enable batch mode) syntax error", 2, 0},
        {{"-p", "a.ddf", "-p", "b.ddf"}, "Option: '-p file' (device description file name) multiply defined", 2, 0},
        {{"-pa.ddf"}, "Option: '-p file' (device description file name) syntax error", 2, 0},
        {{"-d", "sim", "-p"}, "Option: '-p file' (device description file name) missing argument", 2, 1},
    };
    for (const Case& c : cases) {
        TdDriverOptions options;
        EXPECT_EQ(options.Parse(static_cast<std::int32_t>(c.args.size()), c.args.data()), c.error) << c.args[0];
        if (*c.error) continue;
        EXPECT_EQ(options.core, c.core);
        EXPECT_EQ(options.kind, c.kind);
    }
    TdDriverOptions options;
    // The count passed to Parse must match this list: 9 entries, with `--core`, `-d` and `-p` each
    // taking the entry after them.
    const char* args[] = {"--core", "sam8xrc", "-d", "sim", "-B", "-p", "dev.ddf", "--mapu", "--disable_interrupts"};
    ASSERT_EQ(options.Parse(9, args), "");
    EXPECT_EQ(options.coreName, "sam8x");
    EXPECT_EQ(options.kindText, "Simulator");
    EXPECT_TRUE(options.batch && options.mapFromDebugFile && options.disableInterrupts);
    EXPECT_EQ(options.ddfPath, "dev.ddf");
}

TEST(TduLineReader, SkipsEmptyLinesKeepsBlanksAndCutsLongLines) {
    // The two empty lines are skipped, but the third holds two blanks and counts as content.
    // "last" is returned although no newline ends it, and the call after it finds nothing and
    // returns false.
    std::istringstream in("\n\n  \nlast");
    std::string line;
    ASSERT_TRUE(TduReadNonEmptyLine(in, line));
    EXPECT_EQ(line, "  ");
    ASSERT_TRUE(TduReadNonEmptyLine(in, line));
    EXPECT_EQ(line, "last");
    EXPECT_FALSE(TduReadNonEmptyLine(in, line));
    // Of the 20000 characters, 16382 are returned. The other 3618 are dropped with their line, so
    // the following read gives "next" and not the remainder.
    std::istringstream longLine(std::string(20000, 'x') + "\nnext\n");
    ASSERT_TRUE(TduReadNonEmptyLine(longLine, line));
    EXPECT_EQ(line.size(), 16382u);
    ASSERT_TRUE(TduReadNonEmptyLine(longLine, line));
    EXPECT_EQ(line, "next");
}

}  // namespace
