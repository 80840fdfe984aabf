#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <vector>

#include "debugger/batch/BatStackUsage.h"
#include "platform/AtomicFile.h"
#include "tests/e2e/ToolRun.h"

namespace {

// Target memory of one zone, recording the reads the monitor makes; with `watched` it keeps a
// record of the bytes the run pushed, as the simulator does.
class FakeMemory : public BatStackMemory {
public:
    bool Read(const DcLocation& at, std::uint32_t count, std::uint8_t* bytes) override {
        reads.push_back(count);
        for (std::uint32_t i = 0; i < count; ++i) bytes[i] = Byte(at.GetAddress() + i);
        return true;
    }
    bool Write(const DcLocation& at, std::uint32_t count, const std::uint8_t* bytes) override {
        for (std::uint32_t i = 0; i < count; ++i) memory[at.GetAddress() + i] = bytes[i];
        return true;
    }
    bool WatchPushes() override { return watched; }
    bool Pushed(const DcLocation& at, std::uint32_t count, std::uint8_t* flags) override {
        for (std::uint32_t i = 0; i < count; ++i) flags[i] = pushes.count(at.GetAddress() + i) ? 1 : 0;
        return watched;
    }
    void Push(std::uint64_t address) {
        pushes.insert(address);
        memory[address] = 0x11;
    }
    std::uint8_t Byte(std::uint64_t address) { return memory.count(address) ? memory[address] : 0; }
    std::map<std::uint64_t, std::uint8_t> memory;
    std::vector<std::uint32_t> reads;
    bool watched = false;
    std::set<std::uint64_t> pushes;
};

BatStack Stack(std::uint64_t start, std::uint64_t end, std::uint32_t kind = 0) {
    return BatStack{true, DcLocation(5u, start), DcLocation(5u, end), "C Stack", 0, kind};
}

TEST(BatStackUsage, MeasuresFromTheFarEndAndReportsAboveTheLimit) {
    struct Case {
        std::uint32_t size, kind, touched, limit;  // touched: bytes the run wrote at the growing end
        std::uint32_t used;
        bool ok;
        std::vector<std::uint32_t> reads;
    };
    const Case cases[] = {
        {100, 0, 70, 60, 70, false, {25, 25, 25, 25}},
        {100, 0, 50, 50, 50, true, {25, 25, 25, 25}},  // equal to the limit does not exceed it
        {100, 0, 0, 99, 0, true, {25, 25, 25, 25}},
        {100, 0, 100, 99, 100, false, {25, 25, 25, 25}},
        {10, 0, 3, 0, 3, true, {10}},
        {20, 0, 0, 0, 0, true, {10, 10}},
        {33, 0, 0, 0, 0, true, {9, 8, 8, 8}},
        {33, 3, 5, 0, 5, true, {9, 8, 8, 8}},  // upwards: the top part is read first
        {40, 3, 40, 90, 40, false, {10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " kind " << c.kind << " touched " << c.touched);
        FakeMemory memory;
        BatStackUsage usage;
        const std::uint64_t start = 0x40;
        usage.Prepare({Stack(start, start + c.size, c.kind)}, "", c.limit, memory);
        for (std::uint32_t i = 0; i < c.size; ++i) ASSERT_EQ(memory.Byte(start + i), 0xCD);
        // The run: a downward stack is used from its top, an upward one from its bottom.
        for (std::uint32_t i = 0; i < c.touched; ++i)
            memory.memory[c.kind >= 2 && c.kind <= 7 ? start + i : start + c.size - 1 - i] = 0x11;
        std::ostringstream err;
        EXPECT_EQ(usage.Report(memory, err), c.ok);
        if (c.ok) {
            EXPECT_EQ(err.str(), "");
        } else {
            std::ostringstream expected;
            expected << "C Stack: Stack usage exceeded " << c.limit << "% usage limit\n  " << c.used
                     << " bytes used out of " << c.size << " (" << c.used * 100 / c.size << "%)\n";
            EXPECT_EQ(err.str(), expected.str());
        }
        // Reads stop at the first part with a used byte; the order of the rest is the case's.
        ASSERT_LE(memory.reads.size(), c.reads.size());
        for (std::size_t i = 0; i < memory.reads.size(); ++i) EXPECT_EQ(memory.reads[i], c.reads[i]);
    }
}

TEST(BatStackUsage, AStackThatEndsBelowItsStartIsNeitherFilledNorMeasured) {
    FakeMemory memory;
    BatStackUsage usage;
    usage.Prepare({Stack(0x80, 0x40), Stack(0x40, 0x40)}, "", 1, memory);
    EXPECT_TRUE(memory.memory.empty());
    std::ostringstream err;
    EXPECT_TRUE(usage.Report(memory, err));
    EXPECT_TRUE(memory.reads.empty());
}

// A frame allocated by moving the stack pointer jumps over the stack's area, leaving its fill
// intact; the pushes below the area show the overflow, with or without a limit. Pushes below the
// stack in use that reach into a lower stack's area are the higher one's.
TEST(BatStackUsage, APushBelowTheStackInUseIsAnOverflow) {
    struct Case {
        const char* what;
        std::vector<std::uint64_t> pushes;
        std::uint64_t pushedFill;  // a push that wrote the fill byte's value there; 0 none
        std::uint32_t limit;
        bool ok;
        const char* log;
        const char* err;
    };
    const Case cases[] = {
        {"a call from a frame below the area", {0xFF, 0xFE, 0x47, 0x46}, 0, 0, false, "C Stack\t0\t32\nC Stack\t186\t32\n",
         "C Stack: Stack overflow\n  186 bytes used out of 32\n"},
        {"pushes inside the area", {0xFF, 0xFE, 0xFD, 0xFC}, 0, 10, false, "C Stack\t0\t32\nC Stack\t4\t32\n",
         "C Stack: Stack usage exceeded 10% usage limit\n  4 bytes used out of 32 (12%)\n"},
        {"a push that wrote the fill byte's value counts", {0xFF, 0xFE, 0xFD}, 0xFD, 0, true,
         "C Stack\t0\t32\nC Stack\t3\t32\n", ""},
        {"no push at the top: the stack is not in use", {0xBF, 0xBE}, 0, 0, true, "C Stack\t2\t32\nC Stack\t0\t32\n", ""},
    };
    e2e::Folder folder("batstack-pushes");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeMemory memory;
        memory.watched = true;
        BatStackUsage usage;
        const std::string log = folder.Path("stack.log");
        usage.Prepare({Stack(0xA0, 0xC0), Stack(0xE0, 0x100)}, log, c.limit, memory);
        for (std::uint64_t address : c.pushes) memory.Push(address);
        if (c.pushedFill != 0) memory.memory[c.pushedFill] = BatStackUsage::kFill;
        std::ostringstream err;
        EXPECT_EQ(usage.Report(memory, err), c.ok);
        EXPECT_EQ(err.str(), c.err);
        std::string text;
        ASSERT_TRUE(platform::ReadWholeFile(log, text));
        EXPECT_EQ(text, c.log);
    }
}

TEST(BatStackUsage, WritesTheLogAndStillChecksWhenTheLogCannotBeWritten) {
    e2e::Folder folder("batstack");
    const std::string log = folder.Path("stack.log");
    FakeMemory memory;
    BatStackUsage usage;
    usage.Prepare({Stack(0x40, 0x40 + 100)}, log, 60, memory);
    for (int i = 0; i < 70; ++i) memory.memory[0x40 + 99 - i] = 0;
    std::ostringstream err;
    EXPECT_FALSE(usage.Report(memory, err));
    std::string text;
    ASSERT_TRUE(platform::ReadWholeFile(log, text));
    EXPECT_EQ(text, "C Stack\t70\t100\n");

    BatStackUsage broken;
    broken.Prepare({Stack(0x40, 0x40 + 100)}, folder.Path("no/such/folder/stack.log"), 60, memory);
    for (int i = 0; i < 70; ++i) memory.memory[0x40 + 99 - i] = 0;
    std::ostringstream err2;
    EXPECT_FALSE(broken.Report(memory, err2));
    EXPECT_NE(err2.str().find("Failed to open stack log file: "), std::string::npos);
    EXPECT_NE(err2.str().find("Stack usage exceeded 60% usage limit"), std::string::npos);

    // A log that cannot be written fails the run though no limit is set.
    for (const std::string& name : {folder.Path("no/such/folder/stack.log"), std::string("/dev/full")}) {
        BatStackUsage unlimited;
        unlimited.Prepare({Stack(0x40, 0x40 + 100)}, name, 0, memory);
        std::ostringstream err3;
        EXPECT_FALSE(unlimited.Report(memory, err3)) << name;
        EXPECT_NE(err3.str().find("Failed to open stack log file: " + name), std::string::npos) << err3.str();
    }
}

}  // namespace
