/*
 * Checks the boxed comment header of a listing down to the single blank. Two tests fill an
 * OgListingHeader, turn it into text for a fixed moment and compare its lines with rows built by
 * Repeat; the third calls the static helpers for wrapping and padding directly. The sums in the
 * expected rows show how the widths of lead, key, value and border share the 78 columns.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "core/compiler_core/src/output/OgListingHeader.h"

namespace {

// Splits at newlines and drops them. A final newline adds no line of its own, so text that ends in
// two newlines gives one empty string last, which is the "" that closes the expected box below.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string Repeat(char c, std::size_t n) { return std::string(n, c); }

// The date row depends on the local time zone, so the zone is fixed before the text is made;
// elsewhere 22:13:20 would come out as another hour.
TEST(OgListingHeader, TheBoxOfAnAssemblerListFile) {
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    OgListingHeader header("//", '/');
    header.AddBannerLine("SAM8 C-Compiler V2.30A");
    header.AddBannerLine("Second banner");
    header.AddEntry("Source file", "src/main.c");
    header.AddEntry("List file", "main.s18");
    header.SetClosingText("Closing");
    const std::time_t moment = 1700000000;  // 14 Nov 2023 22:13:20 UTC
    // A source row adds up as 2 for the lead, 4 blanks, 11 for the longest key, 4 for the equals
    // sign with its blanks, 55 for the value and 2 for the border: 78.
    const std::vector<std::string> expected = {
        "//" + Repeat('/', 76),
        "//" + Repeat(' ', 75) + "/",
        "// SAM8 C-Compiler V2.30A" + Repeat(' ', 78 - 25 - 23) + "14/Nov/2023  22:13:20 /",
        "// Second banner" + Repeat(' ', 78 - 16 - 2) + " /",
        "//" + Repeat(' ', 75) + "/",
        "//    Source file =  src/main.c" + Repeat(' ', 55 - 10) + " /",
        "//    List file   =  main.s18" + Repeat(' ', 55 - 8) + " /",
        "//" + Repeat(' ', 75) + "/",
        "//" + Repeat(' ', 78 - 2 - 9) + "Closing /",
        "//" + Repeat('/', 76),
        "",
    };
    const std::string text = header.Text(moment);
    EXPECT_EQ(Lines(text), expected);
    EXPECT_EQ(text.substr(text.size() - 2), "\n\n");
    for (const std::string& line : Lines(text))
        if (!line.empty()) EXPECT_EQ(line.size(), 78u) << line;
}

TEST(OgListingHeader, LongValuesWrapUnderThemselvesAndEmptyOnesKeepTheirKey) {
    OgListingHeader header;
    const std::string commandLine = "quillc " + Repeat('x', 40) + " -o " + Repeat('y', 30);
    header.AddEntry("Command line", commandLine);
    header.AddEntry("Empty", "");
    // Key width 12, so values wrap at 78 - 2 - 5 - 16 = 55 columns.
    const std::vector<std::string> lines = Lines(header.Text(0));
    ASSERT_EQ(lines.size(), 10u);
    // The text up to the blank after -o takes 7 + 40 + 4 = 51 columns and the 30 that follow would
    // pass 55, so the break falls there and 4 blanks fill the piece.
    EXPECT_EQ(lines[3], "#    Command line =  quillc " + Repeat('x', 40) + " -o " + Repeat(' ', 4) + " #");
    EXPECT_EQ(lines[4], "#" + Repeat(' ', 4 + 16) + Repeat('y', 30) + Repeat(' ', 25) + " #");
    EXPECT_EQ(lines[5], "#    Empty        =  " + Repeat(' ', 55) + " #");
    EXPECT_EQ(lines[0], Repeat('#', 78));
}

TEST(OgListingHeader, WrapBreaksAtSpacesThenSeparatorsElseHard) {
    struct Case {
        std::string text;
        std::size_t width;
        std::string wrapped;
    };
    // Pieces are filled up to the width with blanks, but empty text stays empty. A comma or an
    // equals sign stays at the end of the piece it closes.
    const Case cases[] = {
        {"", 10, ""},
        {"abcdefghij", 10, "abcdefghij"},                       // exactly the width: one piece
        {"abcdef ghij klm", 10, "abcdef    \nghij klm  "},
        {"abcdefghijklmno", 10, "abcdefghij\nklmno     "},       // nothing to break at: hard cut
        {"a bcdefghijklm", 10, "a bcdefghi\njklm      "},       // a break in the first half is not taken
        {"abcdef,ghijkl", 10, "abcdef,   \nghijkl    "},
        {"abcdefg=hijk", 10, "abcdefg=  \nhijk      "},
    };
    for (const Case& c : cases) EXPECT_EQ(OgListingHeader::WrapText(c.text, c.width), c.wrapped) << c.text;
    EXPECT_EQ(OgListingHeader::PadBetween("ab", "cd", 6), "ab  cd");
    // Together 7 characters do not fit in 6: both texts are kept whole and no blank goes between
    // them.
    EXPECT_EQ(OgListingHeader::PadBetween("abcd", "efg", 6), "abcdefg");
}

}  // namespace
