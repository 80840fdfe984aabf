// Register values formatted and parsed as the Register window shows and reads them, and filter
// files read and written in the system's text form.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>

#include "debugger/gui/codeview/DgRegSfrFilterFile.h"
#include "debugger/gui/codeview/DgRegSfrValue.h"

namespace {

namespace fs = std::filesystem;

// The directory is named after the process id, so test processes running side by side keep apart.
// Within one process each object gets the same path and its destructor removes the whole tree, so
// two must not live at once; the tests here each hold one.
class TempDir {
public:
    TempDir() : path_(fs::temp_directory_path() / ("regfilter-" + std::to_string(::getpid()))) {
        fs::create_directories(path_);
    }
    ~TempDir() { fs::remove_all(path_); }
    std::string File(const std::string& name, const std::string& text) const {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the path is returned. Binary mode keeps the line ends of each case as written.
        std::ofstream(path_ / name, std::ios::binary) << text;
        return (path_ / name).string();
    }
    std::string Path(const std::string& name) const { return (path_ / name).string(); }

private:
    fs::path path_;
};

}  // namespace

TEST(DgRegSfrValue, FormatsInEachBase) {
    struct Case {
        std::uint64_t value;
        std::uint32_t bits;
        int base;
        const char* text;
        // Expected lengths of the two parts of the text; in each case they add up to its whole
        // length, as 2 + 8 for "0b00101010".
        int prefix, digits;
    };
    // The width sets the padding except in base 10: 8 bits take 2 hexadecimal, 3 octal or 8 binary
    // digits. A register that fits one digit gets no prefix, and 0x1234 in 12 bits loses its top
    // digit.
    const Case cases[] = {
        {42, 8, 16, "0x2A", 2, 2},
        {42, 8, 2, "0b00101010", 2, 8},
        {42, 8, 8, "0052", 1, 3},
        {42, 8, 10, "42", 0, 2},
        {1, 1, 2, "1", 0, 1},
        {1, 1, 16, "1", 0, 1},
        {7, 8, 10, "7", 0, 1},
        {0xBEEF, 16, 16, "0xBEEF", 2, 4},
        {5, 3, 8, "5", 0, 1},
        {UINT64_MAX, 64, 10, "18446744073709551615", 0, 20},
        {0x1234, 12, 16, "0x234", 2, 3},
    };
    for (const Case& c : cases) {
        std::string text;
        // No case expects a negative count, so an output left unset by the formatter shows up as a
        // mismatch.
        int prefix = -1, digits = -1;
        DgRegSfrFormatValue(c.value, c.bits, c.base, text, prefix, digits);
        EXPECT_EQ(text, c.text) << c.value << " base " << c.base;
        EXPECT_EQ(prefix, c.prefix) << c.text;
        EXPECT_EQ(digits, c.digits) << c.text;
    }
    // With no text of its own, a register is labelled by the part after the last dot, or by its
    // whole name when there is none.
    EXPECT_EQ(DgRegSfrLabel("CTL.MODE.LO", ""), "LO");
    EXPECT_EQ(DgRegSfrLabel("CTL", ""), "CTL");
    EXPECT_EQ(DgRegSfrLabel("CTL.EN", "Enable"), "Enable");
}

TEST(DgRegSfrValue, ParsesTypedValuesAndRefusesWhatDoesNotFit) {
    struct Case {
        const char* text;
        bool accepted;
        std::uint64_t value;
    };
    // The prefix picks the base: "017" is octal, 1 * 8 + 7 = 15, which is why "09" is refused.
    // Blanks around a number are accepted, blanks inside it are not.
    const Case cases[] = {
        {"0x1f", true, 31},
        {"0B101", true, 5},
        {"017", true, 15},
        {"255", true, 255},
        {"  42 ", true, 42},
        {"0", true, 0},
        {"0x", false, 0},
        {"-1", false, 0},
        {"0x 1", false, 0},
        {"09", false, 0},
        {"", false, 0},
        {"   ", false, 0},
        {"1 2", false, 0},
        {"0xFFFFFFFFFFFFFFFF", true, UINT64_MAX},
        // 2^64 would wrap to 0: refused.
        {"18446744073709551616", false, 0},
        {"0x10000000000000000", false, 0},
    };
    for (const Case& c : cases) {
        // No accepted case expects 12345, so a parse that reports success without storing a value
        // fails.
        std::uint64_t value = 12345;
        EXPECT_EQ(DgRegSfrParseValue(c.text, value), c.accepted) << c.text;
        if (c.accepted) EXPECT_EQ(value, c.value) << c.text;
    }
}

TEST(DgRegSfrFilterFile, SavedFilesLoadBackAndLongLinesAreReadWhole) {
    TempDir dir;
    DgRegSfrFilterFile file(dir.Path("filter.sfr"));
    file.SetOverride("P0", 2);
    file.SetOverride("FLAGS", 10);
    // Setting P0 again replaces its base and keeps its place, so the saved file lists P0 with base
    // 8 ahead of FLAGS.
    file.SetOverride("P0", 8);
    const std::size_t group = file.FindOrAddGroup("Ports");
    file.AddMemberIfAbsent(group, "P0");
    file.AddMemberIfAbsent(group, "P1");
    file.AddMemberIfAbsent(group, "P0");
    // A group with more members than a 1022-character line holds.
    const std::size_t big = file.FindOrAddGroup("Many");
    // The names alone come to 2290 characters, which puts the group's line well past that length.
    for (int i = 0; i < 200; ++i) file.AddMemberIfAbsent(big, "REGISTER_" + std::to_string(i));
    file.FindOrAddGroup("Empty");
    ASSERT_TRUE(file.Save());
    std::ifstream in(dir.Path("filter.sfr"), std::ios::binary);
    // The inner parentheses keep this from being read as a function declaration.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string head =
        "[SfrOverride]\r\nsfr = \"P0\", base=8\r\nsfr = \"FLAGS\", base=10\r\n\r\n[SfrGroupInfo]\r\n";
    EXPECT_EQ(bytes.substr(0, head.size()), head);
    EXPECT_EQ(bytes.find("Empty"), std::string::npos);

    // A second object has only the file to go by, so the checks below see what was saved and not
    // what the first one still holds.
    DgRegSfrFilterFile loaded(dir.Path("filter.sfr"));
    ASSERT_TRUE(loaded.Load());
    ASSERT_NE(loaded.FindOverride("P0"), nullptr);
    EXPECT_EQ(loaded.FindOverride("P0")->base, 8);
    ASSERT_EQ(loaded.Groups().size(), 2u);
    EXPECT_EQ(loaded.Groups()[0].members, (std::vector<std::string>{"P0", "P1"}));
    EXPECT_EQ(loaded.Groups()[1].members.size(), 200u);
    EXPECT_EQ(loaded.Groups()[1].members.back(), "REGISTER_199");
}

TEST(DgRegSfrFilterFile, ReadsTheFormsTheSystemWritesAndRefusesOthers) {
    TempDir dir;
    struct Case {
        const char* text;
        bool loads;
    };
    // Blanks may stand in for a comma, a base may be repeated, and sections of other names are
    // skipped whatever they hold. An unknown key, a missing number, an unclosed quote or an
    // unquoted member fails the load.
    const Case cases[] = {
        {"[SfrOverride]\nsfr=\"A\"\n\n[SfrGroupInfo]\ngroup = \"G\" \"A\",\"B\"\n", true},
        {"  [SfrOverride]\n\tsfr = \"A\" , base = 2 , base=16,\n", true},
        {"[SfrOverride]\nsfr = \"A\", radix=2\n", false},
        {"[SfrOverride]\nsfr = \"A\", base=\n", false},
        {"[SfrGroupInfo]\ngroup = \"G\", \"A\n", false},
        {"[SfrGroupInfo]\ngroup = \"G\", A\n", false},
        {"[Other]\nanything\n[SfrGroupInfo]\ngroup = \"G\", \"A\"\n[Later]\nrubbish\n", true},
        {"", true},
    };
    for (const Case& c : cases) {
        DgRegSfrFilterFile file(dir.File("case.sfr", c.text));
        EXPECT_EQ(file.Load(), c.loads) << c.text;
    }
    // Two lines for the same group merge into one with both members, and an override without a
    // base is kept but flagged as having none.
    DgRegSfrFilterFile file(dir.File("case.sfr", "[SfrOverride]\r\nsfr = \"A\"\r\nsfr = \"B\", base=2\r\n"
                                                 "[SfrGroupInfo]\r\ngroup = \"G\", \"A\"\r\ngroup = \"G\", \"B\"\r\n"));
    ASSERT_TRUE(file.Load());
    ASSERT_NE(file.FindOverride("A"), nullptr);
    EXPECT_FALSE(file.FindOverride("A")->hasBase);
    EXPECT_TRUE(file.FindOverride("B")->hasBase);
    ASSERT_EQ(file.Groups().size(), 1u);
    EXPECT_EQ(file.Groups()[0].members, (std::vector<std::string>{"A", "B"}));
    // An empty path or a missing file fails, while an existing empty file loads, as the last case
    // above shows.
    EXPECT_FALSE(DgRegSfrFilterFile("").Load());
    EXPECT_FALSE(DgRegSfrFilterFile(dir.Path("missing.sfr")).Load());
}
