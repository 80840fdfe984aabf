/*
 * Feeds small device description files to DbuDdfHandler and checks how it parses values, memory
 * ranges, reset entries and included register files. Each test writes its text into a temporary
 * directory through the fixture, opens a handler on the returned path and then queries it. Getters
 * answer false for an entry they cannot find or read. Open answers 0 even for a file that does not
 * exist, so the load state has to be asked separately.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "debugger/driverlib/DbuDdfHandler.h"
#include "debugger/driverlib/DbuMessages.h"

namespace {

namespace fs = std::filesystem;

class DdfFiles : public testing::Test {
protected:
    void SetUp() override {
        // Process id plus test name keeps the directories of tests running in parallel processes
        // apart.
        dir_ = fs::temp_directory_path() / ("ddf-" + std::to_string(::getpid()) + "-" +
                                            testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string Write(const std::string& name, const std::string& text) {
        const fs::path path = dir_ / name;
        // Binary mode keeps the line ends as written. The stream is a temporary, so it is closed
        // and its text flushed before the path goes back to a caller who opens it.
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }
    fs::path dir_;
};

// Memory0 to Memory2 are good entries with no costs, two costs, and four costs plus a bus width;
// Memory3 to Memory8 are malformed and Memory9 has no value. The tests ask for them by number, so
// a new entry must not shift these. In the reset section the line without an equals sign comes
// before the last entry and hides it.
const char* const kDevice =
    "; a derivative\n"
    "[CpuCore]\n"
    "core = sam8xrc\n"
    "[ProgramStartAddress]\n"
    "Start=0100\n"
    "[Memory]\n"
    "Memory0 = ROM CODE 0 FFFF R\n"
    "Memory1 = RAM DATA 0x0 0x0FF RW 1 2\n"
    "Memory2 = XRAM DATA 0 FF RW 1 2 3 4 16\n"
    "Memory3 = BAD DATA 0 FF rw\n"
    "Memory4 = BAD DATA 0 FF RW 1 2 3 4 24\n"
    "Memory5 = BAD DATA 0 FF RW 1\n"
    "Memory6 = BAD DATA 0 1FFFFFFFF RW\n"
    "Memory7 = BAD DATA 0 FG RW\n"
    "Memory8 = BAD DATA\n"
    "Memory9 = \n"
    "[InterruptList]\n"
    "Interrupt0 = INT0 0x0100 1 2\n"
    "[SfrReset]\n"
    "Reset7 = P0 0xE0 1 0xFF\n"
    "\n"
    "; comment\n"
    "Reset0 = SYM 0xDF 1 0\n"
    "Reset1 = BAD\n"
    "NotReset\n"
    "Reset2 = AFTER 0xD5 1 0\n";

TEST_F(DdfFiles, ValuesAndMemoryEntries) {
    DbuDdfHandler ddf;
    ASSERT_EQ(ddf.Open(Write("dev.ddf", kDevice), false), 0);
    EXPECT_TRUE(ddf.IsLoaded());
    std::string value;
    // Section and key match without regard to case: the file spells them CpuCore and core.
    ASSERT_TRUE(ddf.GetValue("cpucore", "CORE", value));
    EXPECT_EQ(value, "sam8xrc");
    EXPECT_FALSE(ddf.GetValue("Memory", "Memory9", value));  // empty counts as missing
    ASSERT_TRUE(ddf.GetInterrupt(0, value));
    EXPECT_EQ(value, "INT0 0x0100 1 2");
    EXPECT_FALSE(ddf.GetInterrupt(1, value));

    DbuDdfMemoryEntry rom;
    ASSERT_TRUE(ddf.GetMemory(0, rom, false));
    EXPECT_EQ(rom.name, "ROM");
    EXPECT_EQ(rom.zone, "CODE");
    EXPECT_EQ(rom.start, 0u);
    // Addresses are hexadecimal even without the 0x prefix, so FFFF reads as 0xFFFF.
    EXPECT_EQ(rom.end, 0xFFFFu);
    EXPECT_EQ(rom.access, DbuDdfMemoryEntry::ReadOnly);
    EXPECT_EQ(rom.costForm, DbuDdfMemoryEntry::NoCosts);

    DbuDdfMemoryEntry ram;
    ASSERT_TRUE(ddf.GetMemory(1, ram, false));
    EXPECT_EQ(ram.costForm, DbuDdfMemoryEntry::ReadWriteCosts);
    EXPECT_EQ(ram.costs[0], 1u);
    EXPECT_EQ(ram.costs[1], 2u);
    DbuDdfMemoryEntry xram;
    ASSERT_TRUE(ddf.GetMemory(2, xram, false));
    EXPECT_EQ(xram.costForm, DbuDdfMemoryEntry::SequentialCosts);
    EXPECT_EQ(xram.busWidth, DbuDdfMemoryEntry::Bus16);
    EXPECT_EQ(xram.costs[3], 4u);

    // Lower-case access, a bus of 24 bits, a cut cost group, an address over 32 bits, a bad
    // hexadecimal number, missing words: each entry is refused and the caller's record kept.
    for (int n = 3; n <= 8; ++n) {
        // A fresh record on each pass, so a write by a refused entry shows up for that entry
        // alone.
        DbuDdfMemoryEntry kept;
        kept.name = "kept";
        EXPECT_FALSE(ddf.GetMemory(n, kept, false)) << n;
        EXPECT_EQ(kept.name, "kept");
    }
}

TEST_F(DdfFiles, MalformedMemoryIsReportedWithTheValueAndTheFile) {
    DbuDdfHandler ddf;
    const std::string path = Write("dev.ddf", kDevice);
    ddf.Open(path, false);
    std::vector<std::string> log;
    testing::internal::CaptureStderr();
    DbuDdfMemoryEntry entry;
    EXPECT_FALSE(ddf.GetMemory(3, entry, true));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("'BAD DATA 0 FF rw'"), std::string::npos) << err;
    EXPECT_NE(err.find(path), std::string::npos);
}

TEST_F(DdfFiles, ResetSectionForms) {
    DbuDdfHandler named;
    named.Open(Write("named.ddf", kDevice), false);
    DbuDdfResetEntry e;
    ASSERT_TRUE(named.GetSfrReset(0, e, false));  // numbered by order, not by the key's digits
    EXPECT_EQ(e.name, "P0");
    EXPECT_EQ(e.address, 0xE0u);
    EXPECT_EQ(e.size, 1u);
    EXPECT_EQ(e.value, 0xFFu);
    ASSERT_TRUE(named.GetSfrReset(1, e, false));
    EXPECT_EQ(e.name, "SYM");
    ASSERT_TRUE(named.GetSfrReset(2, e, false));  // "BAD": a name without numbers
    // The record is reused from the SYM entry at 0xDF, so 0 shows that a missing number is filled
    // in and not left over from before.
    EXPECT_EQ(e.address, 0u);
    EXPECT_FALSE(named.GetSfrReset(3, e, false));  // "NotReset" ended the section

    // A value that begins with a number has no name, and the other fields move up by one. The
    // second entry also has no blanks around its equals sign, and its last field 12 reads as 0x12.
    DbuDdfHandler unnamed;
    unnamed.Open(Write("unnamed.ddf", "[SfrReset]\nReset0 = 0xD5 1 0x00\nReset1=xE0 2 12\n"), false);
    ASSERT_TRUE(unnamed.GetSfrReset(0, e, false));
    EXPECT_EQ(e.name, "");
    EXPECT_EQ(e.address, 0xD5u);
    ASSERT_TRUE(unnamed.GetSfrReset(1, e, false));
    EXPECT_EQ(e.size, 2u);
    EXPECT_EQ(e.value, 0x12u);

    // An over-long line ends the section; nothing past it is read.
    DbuDdfHandler longLine;
    longLine.Open(Write("long.ddf", "[SfrReset]\nReset0 = 0xD5 1 0\nReset1 = " + std::string(20000, '1') + "\nReset2 = 0xD6 1 0\n"), false);
    EXPECT_TRUE(longLine.GetSfrReset(0, e, false));
    EXPECT_FALSE(longLine.GetSfrReset(1, e, false));
}

TEST_F(DdfFiles, IncludedRegisterFile) {
    Write("regs.sfr", "[SfrReset]\nReset0 = 0xD5 1 0x3\n");
    DbuDdfHandler ddf;
    ddf.SetUseSfrInclude(true);
    // The relative name resolves against the directory of the including file. This file has no
    // reset section of its own, so the value 3 checked below can come only from regs.sfr.
    const std::string path = Write("inc.ddf", "[SfrInclude]\nFile = regs.sfr\n");
    ddf.Open(path, false);
    EXPECT_TRUE(ddf.HasSfrFile());
    EXPECT_EQ(ddf.GetSfrFilePath(), (dir_ / "regs.sfr").string());
    DbuDdfResetEntry e;
    ASSERT_TRUE(ddf.GetSfrReset(0, e, false));
    EXPECT_EQ(e.value, 3u);

    DbuDdfHandler missing;
    missing.SetUseSfrInclude(true);
    testing::internal::CaptureStderr();
    missing.Open(Write("miss.ddf", "[SfrInclude]\nFile = none.sfr\n"), true);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(missing.HasSfrFile());
    EXPECT_NE(err.find("I/O register description file"), std::string::npos);
}

TEST_F(DdfFiles, MissingFile) {
    DbuDdfHandler ddf;
    testing::internal::CaptureStderr();
    // Open with false stays silent about a missing file; CheckFileExists below is the call that
    // reports it.
    EXPECT_EQ(ddf.Open((dir_ / "none.ddf").string(), false), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(ddf.IsLoaded());
    EXPECT_FALSE(ddf.FileExists());
    testing::internal::CaptureStderr();
    EXPECT_FALSE(ddf.CheckFileExists());
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("does not exist. Unable to continue."), std::string::npos) << err;

    DbuDdfHandler empty;
    EXPECT_EQ(empty.Open("", true), 0);
    EXPECT_TRUE(empty.FileExists());
}

}  // namespace
