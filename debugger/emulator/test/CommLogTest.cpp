/*
 * Pins down the exact text of the communication log. The first test gives FormatLine one line's
 * bytes at a time, each a 16-bit value in which a flag marks a discarded byte. The second drives a
 * real file through Open, Add and Close, then reads it back and compares header and body. Close
 * has to come before the reading, since a partly filled line may still be pending.
 */
#include "debugger/emulator/CommLog.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace {

std::vector<std::uint16_t> Bytes(const std::string& text, std::size_t discardFrom = 99, std::size_t discardTo = 99) {
    std::vector<std::uint16_t> bytes;
    // The discarded run is half open: 2 and 4 flag bytes 2 and 3. The default 99 lies past every
    // text here and so flags nothing. Going through uint8_t first keeps a byte such as 0xC0 from
    // being sign-extended into the upper byte.
    for (std::size_t i = 0; i < text.size(); ++i)
        bytes.push_back(static_cast<std::uint16_t>(static_cast<std::uint8_t>(text[i]) |
                                                   (i >= discardFrom && i < discardTo ? CommLog::kDiscarded : 0)));
    return bytes;
}

TEST(CommLog, LinesShowAsciiAndHexWithDiscardedRunsBracketed) {
    using D = CommLog::Direction;
    struct Case {
        D direction;
        std::vector<std::uint16_t> bytes;
        // True when the line before ended inside a discarded run, so this one starts with the run
        // still open.
        bool carried;
        const char* line;
    };
    // The first text needs its explicit length of 6, because it starts with zero bytes and would
    // otherwise be empty; 0x00 and 0xC0 show as dots. A run that reaches the last byte is closed
    // at the far end of the hex field, past the padding, as in the abc case.
    const Case cases[] = {
        {D::Sent, Bytes(std::string("\0\0\0\0\x40\xC0", 6)), false,
         ">>  ....@.             00 00 00 00 40 C0                                \n"},
        {D::Received, Bytes(";||:"), false,
         "<<  ;||:               3B 7C 7C 3A                                      \n"},
        // A run in the middle of the first group, one across the groups, one to the line's end.
        {D::Received, Bytes("abcdefghijklmnop", 2, 4), false,
         "<<  abcdefghijklmnop   61 62(63-64)65 66 67 68   69 6A 6B 6C 6D 6E 6F 70\n"},
        {D::Received, Bytes("abcdefghijklmnop", 6, 10), false,
         "<<  abcdefghijklmnop   61 62 63 64 65 66(67-68---69-6A)6B 6C 6D 6E 6F 70\n"},
        {D::Received, Bytes("abcdefghij", 6, 8), false,
         "<<  abcdefghij         61 62 63 64 65 66(67-68)  69 6A                  \n"},
        {D::Received, Bytes("abc", 1, 3), false, "<<  abc                61(62-63                                         )\n"},
        // A run carried over from the line before.
        {D::Received, Bytes("xy", 0, 1), true, "<<  xy              ---78)79                                            \n"},
    };
    for (const Case& c : cases) EXPECT_EQ(CommLog::FormatLine(c.direction, c.bytes, c.carried), c.line);
}

// A line of the log: 72 columns and the line end.
std::string Padded(const std::string& text) { return text + std::string(72 - text.size(), ' ') + "\n"; }

std::string Read(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(CommLog, TheFileHasAHeaderAndBreaksLinesAtSixteenBytesAndAtTurns) {
    const std::string path = ::testing::TempDir() + "commlog-test.log";
    std::string reason;
    // 1 January 2026, 12:00 UTC: the header's time is local, so only its year is compared.
    auto log = CommLog::Open(path, "/proj", "hello", 1767268800, false, reason);
    ASSERT_TRUE(log) << reason;
    // Eighteen bytes, A to R: sixteen fill a line, and Q and R wait in the next. The received byte
    // then ends that line early and puts an empty line between the two directions.
    for (int i = 0; i < 18; ++i) log->Add(CommLog::Direction::Sent, static_cast<std::uint8_t>('A' + i), false);
    log->Add(CommLog::Direction::Received, ';', false);
    ASSERT_TRUE(log->Close(reason)) << reason;
    const std::string text = Read(path);
    EXPECT_EQ(text.rfind("\nProject: /proj\\hello\nTime:    ", 0), 0u) << text;
    EXPECT_NE(text.find(" 2026\n\n\nDIR +--- ASCII ----+   +--------------------- HEX ---------------------+\n\n"),
              std::string::npos)
        << text;
    const std::string body = text.substr(text.find("+\n\n") + 3);
    EXPECT_EQ(body,
              Padded(">>  ABCDEFGHIJKLMNOP   41 42 43 44 45 46 47 48   49 4A 4B 4C 4D 4E 4F 50") +
                  Padded(">>  QR                 51 52") + "\n" + Padded("<<  ;                  3B"));

    // Forced flush: a line per byte, in the file at once.
    log = CommLog::Open(path, "/proj", "hello", 0, true, reason);
    ASSERT_TRUE(log);
    log->Add(CommLog::Direction::Sent, ':', false);
    log->Add(CommLog::Direction::Sent, ':', false);
    ASSERT_TRUE(log->Close(reason));
    const std::string forced = Read(path);
    // The path is the one used above, yet only the two new lines follow the first heading, so Open
    // starts the file afresh.
    EXPECT_EQ(forced.substr(forced.find("+\n\n") + 3),
              Padded(">>  :                  3A") + Padded(">>  :                  3A"));
    std::remove(path.c_str());
}

}  // namespace
