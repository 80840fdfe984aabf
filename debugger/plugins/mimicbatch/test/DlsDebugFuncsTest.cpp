/*
 * Runs the batch library functions against a fake target memory, a fake host and a temporary
 * folder. A pipe stands in for standard input, and a log sink collects the messages in Logged(),
 * so a test can check results, target bytes, console output and log texts together. SetUp builds
 * all of this anew for each test; only the log is shared, which is why it is cleared there.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "debugger/kit/DkLog.h"
#include "debugger/plugins/libsupport/DlsGeneric.h"
#include "debugger/plugins/mimicbatch/DlsDebugFuncsBat.h"
#include "common/shellkit/IfArgVarExpander.h"
#include "tests/e2e/ToolRun.h"

namespace {

// In the target's own mode bits, which HostOpenFlags turns into the host's open flags.
constexpr std::int32_t kWriteCreateTruncate = 0x0001 | 0x0100 | 0x0200;
constexpr std::int32_t kReadOnly = 0x0000;

// Target memory as a sparse map: a byte never written reads as 0. Accesses that start at 0x8000 or
// above fail, which lets a test provoke a memory error by its address alone.
class FakeTarget : public DlsTargetAccess {
public:
    bool Read(const DcLocation& at, std::uint32_t count, std::uint8_t* bytes) override {
        if (at.GetAddress() >= 0x8000) return false;  // unreadable memory
        for (std::uint32_t i = 0; i < count; ++i) bytes[i] = memory[at.GetAddress() + i];
        return true;
    }
    bool Write(const DcLocation& at, std::uint32_t count, const std::uint8_t* bytes) override {
        if (at.GetAddress() >= 0x8000) return false;
        for (std::uint32_t i = 0; i < count; ++i) memory[at.GetAddress() + i] = bytes[i];
        return true;
    }
    void Put(std::uint64_t address, const std::string& text) {
        for (std::size_t i = 0; i < text.size(); ++i) memory[address + i] = static_cast<std::uint8_t>(text[i]);
    }
    std::string Get(std::uint64_t address, std::size_t count) {
        std::string text;
        for (std::size_t i = 0; i < count; ++i) text += static_cast<char>(memory[address + i]);
        return text;
    }
    std::map<std::uint64_t, std::uint8_t> memory;
};

class FakeHost : public DlsGeneric {
public:
    void SetExitBreakpoints(const std::string&) override {}
    void WriteOutput(const char* bytes, std::size_t length) override { output.append(bytes, length); }
    // Not what the console test reads from: DlsDebugFuncsBat::Read takes handle 0 from the pipe's
    // descriptor and does not ask the host.
    bool ReadInput(char*, std::size_t) override { return false; }
    std::string output;
};

// The project folder and the flash loader of the tests.
class Folders : public IfArgVarExpander {
public:
    explicit Folders(const e2e::Folder& box) : box_(box) {}
    // Replaces a text only when it is exactly one of the two names; false leaves it untouched.
    bool Expand(std::string& text) override {
        if (text == "$PROJ_DIR$") text = box_.Dir();
        else if (text == "$FLASH_LOADER_PATH$") text = box_.Path("loader.board");
        else return false;
        return true;
    }

private:
    const e2e::Folder& box_;
};

std::vector<std::pair<std::uint32_t, std::string>>& Logged() {
    // Static, because the log sink set in SetUp captures nothing and so cannot reach the fixture's
    // members.
    static std::vector<std::pair<std::uint32_t, std::string>> log;
    return log;
}

class LibraryFunctions : public ::testing::Test {
protected:
    void SetUp() override {
        Logged().clear();
        DkSetLogSink([](std::uint32_t severity, const char* text) { Logged().emplace_back(severity, text); });
        ASSERT_EQ(::pipe(input_), 0);
        // The 2 is the size of the target's int in bytes, which sets the handle limit tested
        // below. The pipe must exist by now, as its read end is passed by value.
        funcs_ = std::make_unique<DlsDebugFuncsBat>(host_, target_, 2, input_[0]);
    }
    void TearDown() override {
        ::close(input_[0]);
        // A test that closes the write end itself sets it to -1, so that it is not closed a second
        // time here.
        if (input_[1] != -1) ::close(input_[1]);
    }
    const DcLocation At(std::uint64_t address) { return DcLocation(4u, address); }

    // Declared before folders_, which keeps a reference to it: members are built in this order and
    // destroyed in reverse.
    e2e::Folder box_{"dls"};
    Folders folders_{box_};
    FakeTarget target_;
    FakeHost host_;
    int input_[2] = {-1, -1};
    std::unique_ptr<DlsDebugFuncsBat> funcs_;
};

TEST_F(LibraryFunctions, FilesInTheProjectFolderWrittenAndReadBack) {
    target_.Put(0x100, "hello, file");
    const std::int32_t out = funcs_->Open("data.txt", kWriteCreateTruncate);
    EXPECT_EQ(out, 3);  // the first handle after the console's
    std::uint32_t written = 0;
    EXPECT_EQ(funcs_->Write(out, At(0x100), 11, written), 0);
    EXPECT_EQ(written, 11u);
    EXPECT_EQ(funcs_->Close(out), 0);
    EXPECT_EQ(box_.Read("data.txt"), "hello, file");

    const std::int32_t in = funcs_->Open(box_.Path("data.txt"), kReadOnly);
    EXPECT_EQ(in, 3);  // the released number comes back first
    // "hello, file" has 11 bytes, so from position 7 only "file" is left and the read of 10 below
    // reports 4.
    EXPECT_EQ(funcs_->Seek(in, 7, 0), 7);
    std::uint32_t read = 0;
    EXPECT_EQ(funcs_->Read(in, At(0x200), 10, read), 0);
    EXPECT_EQ(read, 4u);
    EXPECT_EQ(target_.Get(0x200, 4), "file");
    EXPECT_EQ(funcs_->Read(in, At(0x200), 10, read), 0);
    EXPECT_EQ(read, 0u);  // the end of the file
    EXPECT_EQ(funcs_->Seek(in, 0, 7), -1);  // no such origin
    EXPECT_EQ(funcs_->Close(in), 0);
    EXPECT_EQ(funcs_->Close(in), -1);
}

// The bit 0x8000 is accepted without adding a host flag, while 0x0003 and 0x0010 give no value at
// all. An accepted mode also carries O_CLOEXEC.
TEST_F(LibraryFunctions, OpenModesAreTranslatedAndUnknownBitsRefused) {
    struct Case {
        std::int32_t mode;
        bool accepted;
        int flags;
    };
    const Case cases[] = {
        {0x0000, true, O_RDONLY},
        {0x0002 | 0x0008, true, O_RDWR | O_APPEND},
        {0x0001 | 0x0100 | 0x0400 | 0x8000, true, O_WRONLY | O_CREAT | O_EXCL},
        {0x0003, false, 0},
        {0x0010, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        const auto flags = DlsDebugFuncs::HostOpenFlags(c.mode);
        ASSERT_EQ(flags.has_value(), c.accepted);
        if (flags) EXPECT_EQ(*flags, c.flags | O_CLOEXEC);
    }
    // The create bits are valid by themselves, but one unknown bit refuses the whole mode before a
    // file is made.
    EXPECT_EQ(funcs_->Open("refused.txt", 0x0010 | kWriteCreateTruncate), -1);
    EXPECT_FALSE(box_.Exists("refused.txt"));
    EXPECT_EQ(funcs_->Open("missing.txt", kReadOnly), -1);
    EXPECT_EQ(funcs_->Open("$DEBUG_LOG$", 0), 3);  // the failed opens gave their numbers back
}

TEST_F(LibraryFunctions, HandlesRunOutAtTheTargetsLargestInt) {
    // With a 2-byte int the largest value is 32767, and the last handle given is 32766. ASSERT
    // ends the test at the first mismatch instead of reporting thousands.
    for (std::int32_t expected = 3; expected <= 32766; ++expected) ASSERT_EQ(funcs_->Open("$DEBUG_LOG$", 0), expected);
    EXPECT_EQ(funcs_->Open("$DEBUG_LOG$", 0), -1);
    // With the other numbers taken, the one just released is the only one the next Open can
    // return.
    EXPECT_EQ(funcs_->Close(100), 0);
    EXPECT_EQ(funcs_->Open("$DEBUG_LOG$", 0), 100);
}

TEST_F(LibraryFunctions, ConsoleAndWriteFailures) {
    target_.Put(0x300, "out\n");
    std::uint32_t written = 0;
    EXPECT_EQ(funcs_->Write(1, At(0x300), 4, written), 0);
    EXPECT_EQ(funcs_->Write(2, At(0x300), 3, written), 0);
    EXPECT_EQ(host_.output, "out\nout");
    // Two different failures with the same result 1: handle 9 was never opened, and 0x9000 lies in
    // the fake target's unreadable range. Only the log texts tell them apart.
    EXPECT_EQ(funcs_->Write(9, At(0x300), 3, written), 1);
    EXPECT_EQ(funcs_->Write(1, At(0x9000), 3, written), 1);
    ASSERT_EQ(Logged().size(), 2u);
    EXPECT_EQ(Logged()[0], std::make_pair(kDkLogError, std::string("Invalid file handle 9\n")));
    EXPECT_EQ(Logged()[1], std::make_pair(kDkLogError, std::string("Could not write to file handle 1\n")));
}

TEST_F(LibraryFunctions, TheConsoleReadsStandardInputUpToItsEnd) {
    ASSERT_EQ(::write(input_[1], "line\n", 5), 5);
    std::uint32_t read = 0;
    // Asks for 10 bytes while 5 are waiting: the call returns with these and does not wait for the
    // rest.
    EXPECT_EQ(funcs_->Read(0, At(0x400), 10, read), 0);
    EXPECT_EQ(read, 5u);
    EXPECT_EQ(target_.Get(0x400, 5), "line\n");
    ASSERT_EQ(::write(input_[1], "x", 1), 1);
    EXPECT_EQ(funcs_->Read(0, At(0x9000), 1, read), 1);  // the bytes cannot be stored
    EXPECT_EQ(Logged().back().second, "Could not read from stdin\n");
    ::close(input_[1]);
    // With the write end closed the next read meets the end of the input, which is a success with
    // 0 bytes. The -1 keeps TearDown from closing it again.
    input_[1] = -1;
    EXPECT_EQ(funcs_->Read(0, At(0x400), 10, read), 0);
    EXPECT_EQ(read, 0u);
}

TEST_F(LibraryFunctions, FlashLoaderMessagesInTheDebugLog) {
    // Lies beside loader.board, the path Folders gives for the flash loader. The file holds a
    // backslash and an n, which the logged text shows as a line break; the spaces after "sector"
    // are kept.
    box_.Write("loader.msg", "# messages\n\n12   Erasing\\nsector  \n7 Done\n");
    const std::int32_t log = funcs_->Open("$DEBUG_LOG$", 0);
    std::uint32_t written = 0;
    // The literals are split because a hex escape takes every hex digit that follows: written in
    // one piece, the digits 12 would become part of the escape.
    for (const char* request : {"\x0b" "12", "\x0b" "13", "plain"}) {
        target_.Put(0x500, request);
        EXPECT_EQ(funcs_->Write(log, At(0x500), static_cast<std::uint32_t>(std::string(request).size()), written), 0);
    }
    ASSERT_EQ(Logged().size(), 3u);
    EXPECT_EQ(Logged()[0].second, "Erasing\nsector  \n");
    EXPECT_EQ(Logged()[1].second, "Flash loader message no 13 not found");
    EXPECT_EQ(Logged()[2].second, "plain");
}

TEST_F(LibraryFunctions, AFailedAssertionIsReportedAndStopsTheTarget) {
    std::int32_t flag = 7;
    testing::internal::CaptureStderr();
    EXPECT_EQ(funcs_->ReportAssert("main.c", "12", std::string("main"), "x > 0", flag, "reportAssert"), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "The following failed:\nFunction: main\nFile: main.c\nLine: 12\nExpression failed:\nx > 0\n\n");
    // The batch variant leaves the flag alone; stopping is told by the result 1.
    EXPECT_EQ(flag, 7);
    EXPECT_EQ(Logged().back(), std::make_pair(kDkLogMessage, std::string("The application aborted.")));
    EXPECT_EQ(funcs_->Exit(3), 1);
    EXPECT_EQ(Logged().back(), std::make_pair(kDkLogMessage, std::string("Program exit reached.")));
}

}  // namespace
