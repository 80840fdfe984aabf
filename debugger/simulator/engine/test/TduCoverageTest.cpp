/*
 * Tests the records of which addresses a simulated program has run, read or written, and their
 * session files. Single marks are merged into address ranges, which are written as text and read
 * back. Coverage objects are enabled before marking or loading, and each saved session is loaded
 * into a fresh object to show that nothing depends on the first one.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "debugger/simulator/engine/TduCoverage.h"

namespace {

std::string TempDir() {
    // The array must be writable, because mkdtemp replaces the X characters in place.
    char pattern[] = "/tmp/simcovXXXXXX";
    return mkdtemp(pattern);
}

TEST(TduAddressRangeSet, MarksMerge) {
    TduAddressRangeSet set;
    set.Mark(0x100);
    set.Mark(0x102);
    // 0x100 and 0x102 are separate ranges until 0x101 fills the gap and joins them into one.
    set.Mark(0x101);
    EXPECT_EQ(set.RangeCount(), 1u);
    set.Mark(0x100);
    EXPECT_EQ(set.RangeCount(), 1u);
    EXPECT_TRUE(set.Contains(0x102));
    EXPECT_FALSE(set.Contains(0x103));
}

TEST(TduAddressRangeSet, ARangeAtZeroSurvivesTheSessionText) {
    TduAddressRangeSet set;
    // As text, the range from 0 to 0 looks like the older end marker "0 0", so it must not end the
    // reading early.
    set.Mark(0);
    set.Mark(0x200);
    std::stringstream text;
    set.Write(text);
    TduAddressRangeSet back;
    ASSERT_TRUE(back.Read(text));
    EXPECT_TRUE(back.Contains(0));
    EXPECT_TRUE(back.Contains(0x200));  // the ranges after [0, 0] are not lost
    // The older form ends with "0 0"; what follows it is the caller's.
    std::stringstream old("100 10f\n0 0\nreadEnd \n");
    TduAddressRangeSet fromOld;
    ASSERT_TRUE(fromOld.Read(old));
    EXPECT_TRUE(fromOld.Contains(0x10f));
    EXPECT_FALSE(fromOld.Contains(0x110));
    EXPECT_FALSE(fromOld.Contains(0));
    std::string rest;
    // Reading has to stop right after the marker, leaving the next word in the stream for the
    // caller.
    old >> rest;
    EXPECT_EQ(rest, "readEnd");
}

TEST(TduCoverage, SessionsWrittenAndReadBack) {
    const std::string dir = TempDir();
    TduCovermap code;
    code.Enable();
    // Four bytes from 0x100 cover up to 0x103, which is why 0x104 is checked as not executed.
    code.MarkExecuted(0x100, 4);
    code.MarkExecuted(0, 2);
    ASSERT_EQ(code.SaveSession(dir + "/CovermapSession.dat"), 0);
    TduCovermap back;
    back.Enable();
    ASSERT_EQ(back.LoadSession(dir + "/CovermapSession.dat"), 0);
    EXPECT_TRUE(back.IsExecuted(0x103));
    EXPECT_TRUE(back.IsExecuted(1));
    EXPECT_FALSE(back.IsExecuted(0x104));
    back.Disable();
    EXPECT_FALSE(back.IsExecuted(0x103));

    TduDataCoverage data;
    // Clearing before Enable is refused with 0xffff.
    EXPECT_EQ(data.Clear(), 0xffff);
    data.Enable();
    data.MarkRead(2, 0x10, 1);
    data.MarkWritten(2, 0x10, 2);
    data.MarkWritten(4, 0x8000, 1);
    std::uint8_t states[3];
    ASSERT_EQ(data.Read(2, 0x10, 3, states), 0);
    // A read counts 1 and a write 2. Address 0x10 had both, giving 3, while 0x11 was reached by
    // the two-byte write alone and 0x12 by neither.
    EXPECT_EQ(states[0], 3);
    EXPECT_EQ(states[1], 2);
    EXPECT_EQ(states[2], 0);
    ASSERT_EQ(data.SaveSession(dir + "/DataCoverageSession.dat"), 0);
    TduDataCoverage again;
    again.Enable();
    ASSERT_EQ(again.LoadSession(dir + "/DataCoverageSession.dat"), 0);
    ASSERT_EQ(again.Read(2, 0x10, 3, states), 0);
    EXPECT_EQ(states[0], 3);
    EXPECT_EQ(states[1], 2);
    ASSERT_EQ(again.Read(4, 0x8000, 1, states), 0);
    EXPECT_EQ(states[0], 2);
    // The temporary stream closes at the end of the statement, so the text is in the file before
    // it is loaded.
    std::ofstream(dir + "/bad.dat") << "bogus 1\n";
    EXPECT_EQ(again.LoadSession(dir + "/bad.dat"), 0xffff);
    EXPECT_EQ(again.LoadSession(dir + "/missing.dat"), 0xffff);
    std::filesystem::remove_all(dir);
}

}  // namespace
