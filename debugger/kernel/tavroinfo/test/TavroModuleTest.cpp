/*
 * Builds one module from a hand-filled header and a few raw records, then runs a table of named
 * queries against it, comparing the returned bytes exactly.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "debugger/kernel/tavroinfo/TavroModule.h"

namespace {

// Each raw record is handed out only when the caller's buffer and the stored bytes both hold the
// size that the record announces.
TEST(TavroModule, QueryChecksBufferAndRecordSizes) {
    TavroModule::Header header;
    header.beginTag = 1;
    header.b[0] = 10;
    header.b[1] = 1;
    // Years count from 1900, so 126 reads back as 2026 and appears as 0x7e in the begin records.
    header.year = 126;
    header.name = "main";
    TavroModule module(header, 3);
    EXPECT_TRUE(module.BeginFlag());
    EXPECT_EQ(module.Year(), 2026);
    EXPECT_EQ(module.Number(), 3u);
    EXPECT_EQ(module.Name(), "main");
    EXPECT_EQ(module.FileName(), "main");
    // The literal is split because a and b are hex digits and would otherwise extend the \x05
    // escape.
    module.SetAux1(std::string("\x08\x00\x05" "ab", 5));  // announces 5 bytes, holds 2
    module.SetAux(std::string("\x01", 1));
    module.SetDebug("\x07");

    struct Case {
        const char* query;
        int size;
        std::string expected;
    };
    // A begin record takes five header bytes, the year, the name length and the name: 5 + 1 + 1 +
    // 4 = 11, so size 11 just fits and 10 gets nothing.
    const Case cases[] = {
        {"T_BEG_LIB", 64, std::string("\x0a\x01\x00\x00\x00\x7e\x04" "main", 11)},
        {"T_BEG_PGM", 11, std::string("\x0a\x01\x00\x00\x00\x7e\x04" "main", 11)},
        {"T_BEG_PGM", 10, ""},
        {"T_AUX_1", 64, ""},
        {"T_AUX", 64, ""},
        {"T_DEBUG", 1, "\x07"},
        {"T_DEBUG", 0, ""},
        {"T_ABS_VAR", 64, ""},
        {"t_debug", 64, ""},
    };
    for (const Case& c : cases) {
        // The filler shows whether a refused query wrote into the buffer.
        std::vector<char> buffer(64, '?');
        const int count = module.Query(c.query, buffer.data(), c.size);
        EXPECT_EQ(std::string(buffer.data(), static_cast<std::size_t>(count)), c.expected) << c.query << " " << c.size;
        if (count == 0) {
            EXPECT_EQ(buffer[0], '?') << c.query;
        }
    }
}

}  // namespace
