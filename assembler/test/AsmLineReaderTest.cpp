#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assembler/AsmLineReader.h"
#include "assembler/MemoryStreams.h"

// The block line reader gives the lines of a file exactly as a split at the line breaks does:
// lines across block ends, lines longer than a block, a last line without a break, byte 0.

namespace quilla {
namespace {

struct Line {
    std::string text;
    bool broken;
    bool operator==(const Line&) const = default;
};

std::vector<Line> SplitAtBreaks(const std::string& content) {
    std::vector<Line> lines;
    size_t start = 0;
    for (size_t i = 0; i < content.size(); ++i)
        if (content[i] == '\n') {
            lines.push_back({content.substr(start, i - start), true});
            start = i + 1;
        }
    if (start < content.size()) lines.push_back({content.substr(start), false});
    return lines;
}

std::vector<Line> ReadAll(const std::string& content) {
    TextInput input(content);
    AsmLineReader reader(input);
    std::vector<Line> lines;
    std::string_view line;
    bool broken = false;
    while (reader.Next(line, broken)) lines.push_back({std::string(line), broken});
    EXPECT_FALSE(reader.Next(line, broken));  // the end stays the end
    return lines;
}

TEST(AsmLineReader, GivesTheLinesOfASplitAtTheBreaks) {
    std::string manyLines;  // lines of varied length over several blocks, so that some cross a block end
    for (int i = 0; i < 40000; ++i) manyLines += std::string(static_cast<size_t>(i % 37), 'a' + i % 26) + "\n";
    const std::string longLine(200000, 'x');  // longer than a block
    const std::string cases[] = {
        "",
        "\n",
        "\n\n\n",
        "one line",
        "first\nlast without a break",
        "LD R0,#1\r\n\tRET\n",
        std::string("with\0zero\nbytes\0\n", 17),
        manyLines,
        manyLines + "tail",
        longLine,
        "a\n" + longLine + "\nb\n" + longLine,
    };
    for (const std::string& content : cases)
        EXPECT_EQ(ReadAll(content), SplitAtBreaks(content)) << "content of " << content.size() << " bytes";
}

}  // namespace
}  // namespace quilla
