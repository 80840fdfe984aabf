/*
 * Drives the debug-break protocol against fakes and checks its answers, its results and its log.
 * The fake reader supplies an operation number and a parameter block, the fake functions record
 * their arguments, and the fake target serves strings from a byte map. Results land in a map owned
 * by the reader, because each block lives only as long as the protocol holds it. The last test
 * leaves the protocol and runs a putchar hook through TargetSupport instead.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "debugger/kit/DkLog.h"
#include "debugger/plugins/libsupport/DlsDebugBreak.h"
#include "debugger/plugins/libsupport/DlsGeneric.h"
#include "debugger/plugins/libsupport/TargetSupport.h"

namespace {

class FakeTarget : public DlsTargetAccess {
public:
    // Records the start address of each read, which lets a test see the chunking. Addresses never
    // filled read as 0, because the map creates missing bytes as zero.
    bool Read(const DcLocation& at, std::uint32_t count, std::uint8_t* bytes) override {
        reads.push_back(at.GetAddress());
        for (std::uint32_t i = 0; i < count; ++i) bytes[i] = memory[at.GetAddress() + i];
        return true;
    }
    bool Write(const DcLocation&, std::uint32_t, const std::uint8_t*) override { return true; }
    void Put(std::uint64_t address, const std::string& text) {
        // The loop runs one step past the text to store its terminating NUL.
        for (std::size_t i = 0; i <= text.size(); ++i) memory[address + i] = i < text.size() ? text[i] : 0;
    }
    std::map<std::uint64_t, std::uint8_t> memory;
    std::vector<std::uint64_t> reads;
};

class FakeHost : public DlsGeneric {
public:
    void SetExitBreakpoints(const std::string&) override {}
    void WriteOutput(const char*, std::size_t) override {}
    bool ReadInput(char*, std::size_t) override { return false; }
};

// A parameter block of integers and pointers, recording the results written.
class FakeBlock : public DlsParameterBlock {
public:
    // Refers to the reader's map, so the results can still be checked after the block is
    // destroyed.
    explicit FakeBlock(std::map<int, std::int64_t>& assigned) : assigned_(assigned) {}
    bool Integer(int member, std::int64_t& value) override {
        if (!values.count(member)) return false;
        value = values[member];
        return true;
    }
    bool Location(int member, DcLocation& location) override {
        location = DcLocation(2u, static_cast<std::uint64_t>(values[member]));
        return values.count(member) != 0;
    }
    bool IsTrue(int member) override { return values[member] != 0; }
    bool Assign(int member, std::int64_t value) override {
        assigned_[member] = value;
        return true;
    }
    bool AssignPointee(int member, std::int64_t value) override {
        // Results written through a pointer member get keys from 100 up, apart from direct ones:
        // member 1 is recorded under 101.
        assigned_[100 + member] = value;
        return true;
    }
    std::map<int, std::int64_t> values;

private:
    std::map<int, std::int64_t>& assigned_;
};

class FakeReader : public DlsRequestReader {
public:
    Operation ReadOperation(std::int64_t& value) override {
        value = operation;
        return state;
    }
    std::unique_ptr<DlsParameterBlock> Block(const char* expression) override {
        // Recorded before the readability check, so a refused request shows up too.
        expressions.push_back(expression);
        if (!blockReadable) return nullptr;
        auto block = std::make_unique<FakeBlock>(assigned);
        // The block works on a copy, so lookups that insert missing members leave the reader's own
        // set unchanged.
        block->values = members;
        return block;
    }
    Operation state = Operation::Read;
    std::int64_t operation = 0;
    bool blockReadable = true;
    std::map<int, std::int64_t> members;
    std::map<int, std::int64_t> assigned;
    std::vector<std::string> expressions;
};

// Library functions that record what they were asked.
class FakeFuncs : public DlsDebugFuncs {
public:
    FakeFuncs(DlsGeneric& host, DlsTargetAccess& target) : DlsDebugFuncs(host, target, 2) {}
    std::int32_t Open(const std::string& name, std::int32_t mode) override {
        opened = name;
        openMode = mode;
        return 5;
    }
    int Write(std::int32_t handle, const DcLocation& at, std::uint32_t count, std::uint32_t& written) override {
        // One fewer than asked, so that a test can tell the written count from the requested one.
        // Handle 9 is the one that fails.
        written = count - 1;
        return handle == 9 ? 1 : 0;
    }
    int ReportAssert(const std::string& file, const std::string& line, const std::optional<std::string>& function,
                     const std::string& expression, std::int32_t& flag, const std::string&) override {
        report = file + "|" + line + "|" + function.value_or("-") + "|" + expression;
        // The flag and the answer 5 play the user's choice to debug; the protocol must pass both
        // on.
        flag = 1;
        return 5;
    }
    std::string opened, report;
    std::int32_t openMode = 0;
};

// The sink lambda captures nothing and reaches the list through this function. The list is shared
// by the tests, so SetUp empties it.
std::vector<std::pair<std::uint32_t, std::string>>& Logged() {
    static std::vector<std::pair<std::uint32_t, std::string>> log;
    return log;
}

class DebugBreak : public ::testing::Test {
protected:
    void SetUp() override {
        Logged().clear();
        DkSetLogSink([](std::uint32_t severity, const char* text) { Logged().emplace_back(severity, text); });
    }
    // The order matters: funcs_ is built on host_ and target_, and protocol_ on reader_, funcs_
    // and target_, so those must come first.
    FakeTarget target_;
    FakeHost host_;
    FakeReader reader_;
    FakeFuncs funcs_{host_, target_};
    DlsDebugBreakProtocol protocol_{reader_, funcs_, target_};
};

TEST_F(DebugBreak, OperationsWithoutParametersAndTheirAnswers) {
    struct Case {
        DlsRequestReader::Operation state;
        std::int64_t operation;
        int answer;
        const char* warning;
    };
    using Op = DlsRequestReader::Operation;
    // A missing operation and operation 0 answer 1, while an unreadable one answers 0. 18 and -1
    // pass silently with 0; 2 and 14 also answer 0 but log a warning with the function's
    // prototype.
    const Case cases[] = {
        {Op::Missing, 0, 1, nullptr},
        {Op::Unreadable, 0, 0, nullptr},
        {Op::Read, 0, 1, nullptr},
        {Op::Read, 18, 0, nullptr},
        {Op::Read, -1, 0, nullptr},
        {Op::Read, 2, 0, "The function \"char *getenv(const char *key)\" was called. This function is not implemented.\n"},
        {Op::Read, 14, 0,
         "The function \"int rename(const char *oldname, const char *newname)\" was called. This function is not "
         "implemented.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        Logged().clear();
        reader_.state = c.state;
        reader_.operation = c.operation;
        EXPECT_EQ(protocol_.Execute(), c.answer);
        if (c.warning) {
            ASSERT_EQ(Logged().size(), 1u);
            EXPECT_EQ(Logged()[0], std::make_pair(kDkLogWarning, std::string(c.warning)));
        } else {
            EXPECT_TRUE(Logged().empty());
        }
        // None of these cases may ask for a parameter block.
        EXPECT_TRUE(reader_.expressions.empty());
    }
}

TEST_F(DebugBreak, OpenReadsTheNameInChunksAndWritesTheHandleBack) {
    // The 32 characters fill 0x1000 to 0x101F and the NUL sits at 0x1020, so the end is found only
    // by a second read starting there.
    const std::string name(32, 'n');  // its NUL begins the second chunk
    target_.Put(0x1000, name);
    reader_.operation = DlsDebugBreakProtocol::kOpen;
    reader_.members = {{0, 0x1000}, {1, 0x0301}};
    EXPECT_EQ(protocol_.Execute(), 0);
    EXPECT_EQ(reader_.expressions, std::vector<std::string>{"(__Debug__openParams*)operands"});
    EXPECT_EQ(funcs_.opened, name);
    EXPECT_EQ(funcs_.openMode, 0x0301);
    EXPECT_EQ(target_.reads, (std::vector<std::uint64_t>{0x1000, 0x1020}));
    // Member 2 receives 5, the handle FakeFuncs::Open returns.
    EXPECT_EQ(reader_.assigned, (std::map<int, std::int64_t>{{2, 5}}));
}

TEST_F(DebugBreak, WriteCountsAndFailures) {
    reader_.operation = DlsDebugBreakProtocol::kWrite;
    reader_.members = {{0, 4}, {1, 0x2000}, {2, 10}};
    EXPECT_EQ(protocol_.Execute(), 0);
    // Ten bytes asked for in member 2, nine reported back in member 3.
    EXPECT_EQ(reader_.assigned, (std::map<int, std::int64_t>{{3, 9}}));
    // Cleared so that the earlier 9 cannot hide or imitate a write by the failing call.
    reader_.assigned.clear();
    reader_.members[0] = 9;  // the library function fails: the target stops, nothing is written
    EXPECT_EQ(protocol_.Execute(), 1);
    EXPECT_TRUE(reader_.assigned.empty());
    reader_.blockReadable = false;
    EXPECT_EQ(protocol_.Execute(), 1);
}

TEST_F(DebugBreak, TimeWithAndWithoutTheObject) {
    reader_.operation = DlsDebugBreakProtocol::kTime;
    // Member 1 is the pointer to the caller's time object; with 0 there, just the direct result in
    // member 0 may be written.
    reader_.members = {{1, 0}};
    EXPECT_EQ(protocol_.Execute(), 0);
    EXPECT_EQ(reader_.expressions.back(), "(__DebugTimeParams*) operands");
    ASSERT_EQ(reader_.assigned.size(), 1u);
    // A lower bound in seconds shows that a real clock was read, without fixing the value.
    EXPECT_GT(reader_.assigned[0], 1700000000);
    reader_.members = {{1, 0x3000}};
    EXPECT_EQ(protocol_.Execute(), 0);
    // With a pointer given, the pointee (key 101) must hold the same time as the direct result,
    // not a second reading.
    EXPECT_EQ(reader_.assigned[101], reader_.assigned[0]);
}

TEST_F(DebugBreak, AnExitWhoseCodeCannotBeReadStops) {
    reader_.operation = DlsDebugBreakProtocol::kExit;
    reader_.blockReadable = false;
    EXPECT_EQ(protocol_.Execute(), 1);
    // The exit message comes before the error, so the user learns of the exit even when its code
    // is unavailable.
    ASSERT_EQ(Logged().size(), 2u);
    EXPECT_EQ(Logged()[0], std::make_pair(kDkLogMessage, std::string("Program exit reached.")));
    EXPECT_EQ(Logged()[1], std::make_pair(kDkLogError, std::string("Failed to access exit code.")));
}

TEST_F(DebugBreak, AnAssertionsDebugStepsOutTwiceThenStops) {
    target_.Put(0x10, "main.c");
    target_.Put(0x20, "42");
    target_.Put(0x30, "x > 0");
    reader_.operation = DlsDebugBreakProtocol::kReportAssert;
    // Member 2, the function name, is a null pointer here; it must reach the report as an absent
    // value, which the fake prints as "-".
    reader_.members = {{0, 0x10}, {1, 0x20}, {2, 0}, {3, 0x30}};
    EXPECT_EQ(protocol_.Execute(), 5);
    EXPECT_EQ(funcs_.report, "main.c|42|-|x > 0");
    EXPECT_EQ(reader_.assigned[4], 1);
    // The assertion's answer 5 is repeated by the first Check, and the second Check answers 1: two
    // steps out, then the stop.
    EXPECT_EQ(protocol_.Check(), 5);
    EXPECT_EQ(protocol_.Check(), 1);
}

// Without a register to read the character from, nothing reaches the terminal: the hook says
// why in the debug log instead of printing whatever the buffer held.
TEST_F(DebugBreak, APutcharWhoseCharacterCannotBeReadPrintsNothing) {
    // Collects output in a string, so that a character printed by mistake would be visible.
    struct Terminal : FakeHost {
        void WriteOutput(const char* bytes, std::size_t count) override { out.append(bytes, count); }
        std::string out;
    } terminal;
    TargetSupport support;
    ASSERT_TRUE(support.Init(terminal));
    // The hooks inside support are private, so the test makes its own. It uses the module-wide
    // host that Init has just set, and any output would therefore land in terminal.
    PutcharBreak hook;
    EXPECT_EQ(hook.Execute(), 0);
    EXPECT_EQ(terminal.out, "");
    ASSERT_FALSE(Logged().empty());
    EXPECT_EQ(Logged().back(), std::make_pair(kDkLogError, std::string("Could not read the character to print from RR14.")));
    support.Shutdown();
}

}  // namespace
