/*
 * Checks how a timestamp item is split into an address and a label, and how the timestamp log
 * reaches the disk. The log test collects rows with Add, writes them with one Write call and reads
 * the file back.
 */
#include <gtest/gtest.h>

#include "debugger/batch/BatTimestamps.h"
#include "platform/AtomicFile.h"
#include "tests/e2e/ToolRun.h"

namespace {

TEST(BatTimestamps, AddressFormOfAnItem) {
    struct Case {
        const char* item;
        bool matches;
        std::uint64_t address;
        const char* label;
    };
    // Addresses are hexadecimal with or without "0x", so "add" is 0xadd. Both sides of the colon
    // must be present, and the label ends at the first blank.
    const Case cases[] = {
        {"1a2b:tick", true, 0x1a2b, "tick"},
        {"0x1a2b:tick", true, 0x1a2b, "tick"},
        {"add:x", true, 0xadd, "x"},
        {"1a2b:", false, 0, ""},
        {"main", false, 0, ""},
        {":tick", false, 0, ""},
        {"12:tick more", true, 0x12, "tick"},
        {"g1:x", false, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        const auto parsed = BatParseTimestampAddress(c.item);
        ASSERT_EQ(parsed.has_value(), c.matches);
        // An item that rightly fails to match has no address or label to compare.
        if (!parsed) continue;
        EXPECT_EQ(parsed->address, c.address);
        EXPECT_EQ(parsed->label, c.label);
    }
}

TEST(BatTimestamps, TheLogIsWrittenWholeAndAFolderThatIsMissingIsAnError) {
    e2e::Folder folder("batstamp");
    BatTimestampLog log(folder.Path("t.txt"));
    log.Add("nosuch", "NOTFOUND");
    log.Add("main", "1234");
    std::string error;
    ASSERT_TRUE(log.Write(error)) << error;
    std::string text;
    ASSERT_TRUE(platform::ReadWholeFile(folder.Path("t.txt"), text));
    EXPECT_EQ(text, "nosuch\tNOTFOUND\nmain\t1234\n");
    BatTimestampLog missing(folder.Path("no/t.txt"));
    // Write reports the missing folder through its result and the error text.
    EXPECT_FALSE(missing.Write(error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
