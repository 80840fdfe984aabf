// The SFR definition loader: the accepted forms, attributes and groups, bit fields read and
// written, and files beyond the loader's bounds refused.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "debugger/procdesc/DbuStandardSfrLoader.h"

namespace {

// Register memory keyed by address alone, each cell holding a whole value whatever the size asked
// for. A cell not set before reads as 0. `failReads` affects reads and not writes, so an error
// from a field write can be traced to the read before it.
struct Registers : DbuStandardSfrLoader::Memory {
    std::map<std::uint64_t, std::uint64_t> cells;
    bool failReads = false;
    std::int32_t Read(const DkLocationRecord& l, std::uint16_t, std::uint64_t& value) override {
        if (failReads) return -2;
        value = cells[l.address];
        return 0;
    }
    std::int32_t Write(const DkLocationRecord& l, std::uint16_t, std::uint64_t value) override {
        cells[l.address] = value;
        return 0;
    }
};

class SfrLoader : public testing::Test {
protected:
    // The first callback resolves a zone name and gives its unit width; returning false makes the
    // loader refuse the definition. The second turns a width in bits into a type code: 8 gives 3,
    // 16 gives 5, anything wider 9.
    SfrLoader()
        : loader_(
              [](const std::string& name, std::uint32_t& zone, std::uint16_t& bits) {
                  static const std::map<std::string, std::uint32_t> zones = {{"Bank0", 0}, {"Bank1", 1}, {"Code", 2}};
                  auto it = zones.find(name);
                  if (it == zones.end()) return false;
                  zone = it->second;
                  bits = 8;
                  return true;
              },
              [](std::uint16_t bits) { return bits <= 8 ? 3 : bits <= 16 ? 5 : 9; }) {
        loader_.SetRegisterZone(6);
    }
    // The path depends on the process id alone, so each call overwrites the file of the one
    // before: load it before asking for the next. `paths_` may then hold the same path several
    // times, which works because removing an absent file is no error.
    std::string File(const std::string& text) {
        const std::string path =
            (std::filesystem::temp_directory_path() / ("sfr-" + std::to_string(::getpid()) + ".ddf")).string();
        std::ofstream(path, std::ios::binary) << text;
        paths_.push_back(path);
        return path;
    }
    ~SfrLoader() override {
        for (const auto& p : paths_) std::filesystem::remove(p);
    }
    DbuMemOpStdSfrLoader loader_;
    std::vector<std::string> paths_;
};

TEST_F(SfrLoader, DefinitionsAndAttributes) {
    // The five definitions inside [Sfr] count, those in the sections around it do not. Addresses
    // are hexadecimal with or without 0x while base is decimal, a line starting with a comma
    // continues the definition before it, and an unknown attribute is skipped.
    const std::string path = File(
        "[Memory]\nsfr = \"NOT\", \"Bank0\", 1, 1\n"
        "[Sfr]\n"
        "; a comment\n"
        "sfr = \"P0\", \"Bank0\", E0, 1\n"
        "  sfr=\"P1\",\"Bank0\",0xE1,1 , readOnly, display = \"Port 1\", base = 10\n"
        "sfr = \"P0.3\", \"Bank0\", 0xE0, 1, bitRange = 3\n"
        "sfr = \"P0.hi\", \"Bank0\", 0xE0, 1\n"
        "   , bitRange = 4-7\n"
        "sfr = \"T0\", \"Bank1\", 0xD0, 2, bitMask = 0x0FF0, writeOnly, futureAttribute = 3\n"
        "[Other]\n"
        "sfr = \"AFTER\", \"Bank0\", 1, 1\n");
    ASSERT_TRUE(loader_.LoadSfrs(path));
    ASSERT_EQ(loader_.ItemCount(), 5u);
    const auto* p0 = loader_.ItemAt(0);
    EXPECT_EQ(p0->Name(), "P0");
    EXPECT_EQ(p0->MemoryLocation().zone, 0u);
    EXPECT_EQ(p0->MemoryLocation().address, 0xE0u);
    EXPECT_EQ(p0->SizeInBits(), 8);
    EXPECT_EQ(p0->TypeCode(), 3);
    EXPECT_EQ(p0->RegisterLocation().zone, 6u);
    const auto* p1 = loader_.ItemAt(1);
    EXPECT_EQ(p1->MemoryLocation().address, 0xE1u);
    EXPECT_TRUE(p1->ReadOnly());
    EXPECT_EQ(p1->DisplayText(), "Port 1");
    EXPECT_EQ(p1->DisplayBase(), 10);
    const auto* bit3 = loader_.ItemAt(2);
    // bitRange = 3 becomes the mask 1 << 3 = 0x8, and 4-7 becomes 0xF0.
    EXPECT_EQ(bit3->BitMask(), 0x8u);
    EXPECT_EQ(bit3->BitCount(), 1);
    EXPECT_EQ(loader_.ItemAt(3)->BitMask(), 0xF0u);
    const auto* t0 = loader_.ItemAt(4);
    EXPECT_EQ(t0->SizeInBits(), 16);
    EXPECT_TRUE(t0->WriteOnly());
    EXPECT_EQ(t0->BitCount(), 8);
    EXPECT_EQ(t0->TypeCode(), 5);
    // Register locations are numbered by item index in zone 6, so address 4 is the fifth item and
    // 5 is past the end.
    EXPECT_EQ(loader_.ItemByRegisterLocation(DkLocationRecord{6, 0, 4}), t0);
    EXPECT_EQ(loader_.ItemByRegisterLocation(DkLocationRecord{6, 0, 5}), nullptr);

    Registers memory;
    memory.cells[0xE0] = 0x08;
    std::uint64_t value = 0;
    // The field is masked and moved down to bit 0: (0x08 & 0x08) >> 3 = 1.
    ASSERT_EQ(DbuStandardSfrLoader::ReadValue(*bit3, memory, value), 0);
    EXPECT_EQ(value, 1u);
    memory.cells[0xE0] = 0x0F;
    // Writing a field reads the cell first to keep the other bits: 0x0F outside the mask 0xF0,
    // plus 5 << 4, gives 0x5F. When that read fails, its status is returned.
    ASSERT_EQ(DbuStandardSfrLoader::WriteValue(*loader_.ItemAt(3), memory, 5), 0);
    EXPECT_EQ(memory.cells[0xE0], 0x5Fu);
    memory.failReads = true;
    EXPECT_EQ(DbuStandardSfrLoader::WriteValue(*loader_.ItemAt(3), memory, 5), -2);
}

TEST_F(SfrLoader, MalformedDefinitionsStopTheLoad) {
    const char* bad[] = {
        "[Sfr]\nsfr = \"P0\", \"Bank0\", E0, 1\nreadOnly\n",          // a continuation without a comma
        "[Sfr]\nsfr = \"P0\", \"Nowhere\", E0, 1\n",                  // a zone the kernel does not know
        "[Sfr]\nsfr = \"P0\", \"Bank0\", , 1\n",                      // no address
        "[Sfr]\nsfr = \"P0, \"Bank0\", E0, 1\n",                      // an unterminated name... of sorts
        "[Sfr]\nsfr = \"P0\", \"Bank0\", E0, 1, bitRange = 9-3\n",    // a range upside down
        "[Sfr]\nsfr = \"P0\", \"Bank0\", E0, 1, bitRange = 70\n",     // beyond 64 bits
        "[NoSfr]\n",
    };
    // A new loader for each text, since items stay in a loader from one load to the next.
    for (const char* text : bad) {
        DbuMemOpStdSfrLoader fresh([](const std::string& n, std::uint32_t& z, std::uint16_t& b) {
            z = 0;
            b = 8;
            return n == "Bank0";
        }, nullptr);
        EXPECT_FALSE(fresh.LoadSfrs(File(text))) << text;
    }
    // Items before the malformed line stay.
    ASSERT_FALSE(loader_.LoadSfrs(File("[Sfr]\nsfr = \"A\", \"Bank0\", 1, 1\nsfr = \"B\", \"Bank9\", 2, 1\n")));
    // A was stored before Bank9 was refused; the next load appends to it, which puts C at index 1.
    EXPECT_EQ(loader_.ItemCount(), 1u);
    // A comma and the attribute on the next line make it read-only.
    ASSERT_TRUE(loader_.LoadSfrs(File("[Sfr]\nsfr = \"C\", \"Bank0\", 1, 1\n, readOnly\n")));
    EXPECT_TRUE(loader_.ItemAt(1)->ReadOnly());
    EXPECT_FALSE(loader_.LoadSfrs("/nonexistent/file.ddf"));
}

TEST_F(SfrLoader, FilesBeyondTheBoundsAreRefused) {
    std::string many = "[Sfr]\n";
    // One definition more than the limit: the last is refused and fails the load, while the
    // kMaxItems before it stay.
    for (std::size_t i = 0; i <= DbuStandardSfrLoader::kMaxItems; ++i)
        many += "sfr = \"R" + std::to_string(i) + "\", \"Bank0\", 1, 1\n";
    EXPECT_FALSE(loader_.LoadSfrs(File(many)));
    EXPECT_EQ(loader_.ItemCount(), DbuStandardSfrLoader::kMaxItems);

    DbuMemOpStdSfrLoader fresh(nullptr, nullptr);
    EXPECT_FALSE(fresh.LoadSfrs(File("[Sfr]\n" + std::string(20000, ' ') + "sfr\n")));
    EXPECT_FALSE(fresh.LoadSfrs(File("[Sfr]\nsfr = \"" + std::string(300, 'N') + "\", \"Bank0\", 1, 1\n")));
}

TEST_F(SfrLoader, Groups) {
    // The second Ports line adds to the first group instead of opening another, giving two groups
    // and P0, P1, P2 in the first.
    const std::string path = File(
        "[SfrGroupInfo]\n"
        "group = \"Ports\", \"P0\", \"P1\"\n"
        "group = \"Timers\" \"T0\" \"T1\"\n"
        "group = \"Ports\", \"P2\"\n"
        "[Next]\n");
    ASSERT_TRUE(loader_.LoadGroups(path));
    ASSERT_EQ(loader_.GroupCount(), 2u);
    EXPECT_EQ(loader_.GroupName(0), "Ports");
    EXPECT_EQ(loader_.MemberCount(0), 3u);
    EXPECT_EQ(loader_.MemberName(0, 2), "P2");
    EXPECT_EQ(loader_.MemberCount(1), 2u);  // members without commas between them
    EXPECT_EQ(loader_.GroupName(5), "");
    EXPECT_EQ(loader_.MemberName(1, 9), "");
    EXPECT_FALSE(loader_.LoadGroups(File("[SfrGroupInfo]\ngroup \"X\", \"A\"\n")));
    EXPECT_FALSE(loader_.LoadGroups(File("[SfrGroupInfo]\ngroup = \"X\", \"A\n")));
}

}  // namespace
