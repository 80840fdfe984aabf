#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "debugger/kit/DbProcFunctions.h"
#include "debugger/kit/DcLocation.h"
#include "debugger/kit/DkExecutor.h"
#include "debugger/kit/DkKit.h"
#include "debugger/kit/DkLog.h"
#include "debugger/kit/DkMemory.h"
#include "debugger/kit/DkNotify.h"
#include "debugger/kit/DkRegister.h"
#include "platform/DynamicLibrary.h"

namespace {

std::string Driver(const std::string& version) { return std::string(FAKE_DRIVERS_DIR) + "/fake_driver_" + version + ".so"; }

int ThreadCount() {
    int n = 0;
    if (DIR* dir = opendir("/proc/self/task")) {
        while (dirent* entry = readdir(dir))
            if (entry->d_name[0] != '.') ++n;
        closedir(dir);
    }
    return n;
}

// The thread count once the threads that ended have left /proc: a joined thread's entry can
// stay there for a moment after the join returns. Waits at most two seconds for `expected`.
int ThreadCountSettledAt(int expected) {
    int n = ThreadCount();
    for (int i = 0; i < 200 && n != expected; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        n = ThreadCount();
    }
    return n;
}

struct FakeDriverReport {
    int goCalls;
    int endSessionCalls;
    bool runsOnExecutionThread;
    int commands;
};

struct Codes : DkNotifySubscriber {
    std::vector<std::uint32_t> seen;
    void OnNotify(std::uint32_t code) override { seen.push_back(code); }
};

// A host's whole session: the kernel bound through the kit, the processor descriptor and a
// driver bound by the kernel, memory, disassembly, a run and a clean end.
TEST(KernelSession, HostBindsKernelProcessorAndDriverRunsAndEndsCleanly) {
    // ThreadSanitizer's run time starts a thread of its own with the process's first thread and
    // keeps it: one started and joined first lets it be there before the count.
    std::thread([] {}).join();
    const int threadsBefore = ThreadCountSettledAt(1);
    ASSERT_EQ(DkInit(KERNEL_PATH), 0);
    Codes codes;
    ASSERT_EQ(DkLoadProcessor(COREDESC_PATH), 0);
    ASSERT_EQ(DkLoadDriver(Driver("2_2").c_str()), 0);
    std::string error;
    auto driverModule = platform::DynamicLibrary::Load(Driver("2_2"), error);
    ASSERT_TRUE(driverModule);
    auto report = driverModule->EntryAs<FakeDriverReport()>("FakeDriverReportOf", error);

    const char* args[] = {"--core", "sam8", "-d", "sim"};
    ASSERT_EQ(DkStartSession(4, args, "session"), 0);
    ASSERT_EQ(DkSessionStarted(), 0);
    std::vector<DkClientIdentity> clients;
    ASSERT_EQ(DkGetClientIdentities(clients, 8), 3u);  // host, processor descriptor, driver
    EXPECT_STREQ(clients[1].name, "Norvik Probix Processor Descriptor for Samsung SAM8");
    DkBroadcastSessionStarted();

    DkZone code;
    ASSERT_TRUE(DkZone::Find("Code", code));
    EXPECT_EQ(DcLocation(code, 0x1234).ToString(), "Code: 0x1234");
    EXPECT_TRUE(DcLocation(code, 0x10) < DcLocation(code, 0x20));

    // Memory through the kit, the kernel, the descriptor's typed access and the driver.
    const std::uint8_t program[] = {0xE6, 0x20, 0x55, 0xF6, 0x01, 0x00};
    std::uint8_t status[8] = {};
    ASSERT_EQ(DkWriteMemory8(DcLocation(code, 0x100), 6, program, 8, status), 0);
    std::uint8_t back[6] = {};
    ASSERT_EQ(DkReadMemory8(DcLocation(code, 0x100), 6, back, 8, status), 0);
    EXPECT_EQ(std::vector<std::uint8_t>(back, back + 6), std::vector<std::uint8_t>(program, program + 6));
    std::uint16_t words[3] = {};
    ASSERT_EQ(DkReadMemory16(DcLocation(code, 0x100), 3, words, 16, status), 0);
    EXPECT_EQ(words[0], 0xE620);  // the target's byte order
    const std::uint32_t value = 0xCAFEBABE;
    ASSERT_EQ(DkWriteMemory32(DcLocation(code, 0x200), 1, &value, 32, status), 0);
    ASSERT_EQ(DkReadMemory8(DcLocation(code, 0x200), 4, back, 8, status), 0);
    EXPECT_EQ(back[0], 0xCA);
    EXPECT_EQ(back[3], 0xBE);

    // Registers: found by name, read and written through their locations.
    EXPECT_GT(DkRegister::Count(), 40u);
    DcLocation pc, r3, rr2;
    ASSERT_TRUE(DkRegister::LocationOf("PC", pc));
    ASSERT_TRUE(DkRegister::LocationOf("R3", r3));
    ASSERT_TRUE(DkRegister::LocationOf("RR2", rr2));
    EXPECT_FALSE(DkRegister::LocationOf("R16", pc));
    EXPECT_EQ(pc.ToString(), "PC");
    const std::uint16_t newPc = 0x1234;
    ASSERT_EQ(DkWriteMemory16(pc, 1, &newPc, 16, status), 0);
    const std::uint8_t r3Value = 0x7F;
    ASSERT_EQ(DkWriteMemory8(r3, 1, &r3Value, 8, status), 0);
    DkZone registers;
    ASSERT_TRUE(DkZone::Find("Registers", registers));
    std::uint8_t raw[2] = {};
    ASSERT_EQ(DkReadMemory8(DcLocation(registers, 16), 2, raw, 8, status), 0);
    EXPECT_EQ(raw[0], 0x12);  // the program counter, most significant byte first
    EXPECT_EQ(raw[1], 0x34);
    std::uint16_t pair = 0;
    ASSERT_EQ(DkReadMemory16(rr2, 1, &pair, 16, status), 0);
    EXPECT_EQ(pair & 0xFF, 0x7F);  // R3 is the low half of RR2
    DkRegisterInfo info;
    ASSERT_EQ(DkRegister::FindByLocation(r3, info), 0);
    EXPECT_STREQ(info.name, "R3");

    // Disassembly through the kernel and the descriptor.
    const DbDisassemblyLayout layout{1, 1, 0, 0};
    char text[128];
    DkLocationRecord at{code.GetId(), 0, 0x100}, next;
    ASSERT_EQ(DkKernelTable()->DisassembleRange(&at, nullptr, &layout, text, sizeof text, &next), 0u);
    EXPECT_STREQ(text, "    0100    E62055      LD       0x20, #0x55");
    EXPECT_EQ(next.address, 0x103u);

    // A run on the kernel's execution thread, stopped from here.
    ASSERT_EQ(DkGo(), 0);
    EXPECT_EQ(DkGo(), 0xffff);  // one request at a time
    EXPECT_EQ(DkStopSynchronous(5), 0);
    EXPECT_FALSE(DkIsTargetExecuting());
    EXPECT_FALSE(DkIsKernelThread());
    EXPECT_EQ(report().goCalls, 1);
    EXPECT_TRUE(report().runsOnExecutionThread);

    DkBroadcastSessionEnding();
    ASSERT_EQ(DkExit(), 0);
    EXPECT_EQ(report().endSessionCalls, 1);
    EXPECT_EQ(report().commands, 3);  // whether to show cycles; the execution thread started and stopped
    // Four memory writes and both run requests are each announced before they change the
    // target; the stop request ends the run by a break decision. The refused second run is
    // announced on this thread while the kernel thread announces the start of the first: those
    // two may come in either order.
    const std::vector<std::uint32_t> expectedTail = {10, 1, 16, 16, 16, 16, 16, 16, 17, 0, 20, 11, 12};
    ASSERT_GE(codes.seen.size(), expectedTail.size());
    std::vector<std::uint32_t> tail;
    for (std::uint32_t c : codes.seen)
        if (c != kDkNotifyRefresh) tail.push_back(c);
    if (tail.size() == expectedTail.size()) std::sort(tail.begin() + 1, tail.begin() + 8);
    EXPECT_EQ(tail, expectedTail);
    ASSERT_EQ(DkUnloadKernel(), 0);
    EXPECT_EQ(ThreadCountSettledAt(threadsBefore), threadsBefore);  // every thread joined
}

struct LogCapture : DkLoggingSubscriber {
    std::vector<std::string> texts;
    void OnLog(std::uint32_t severity, const std::string& text) override {
        texts.push_back(std::to_string(severity) + ":" + text);
    }
};

TEST(KernelSession, DriverVersionsAndPathsThroughTheKernel) {
    ASSERT_EQ(DkInit(KERNEL_PATH), 0);
    LogCapture log;
    testing::internal::CaptureStderr();
    EXPECT_EQ(DkLoadDriver(Driver("2_1").c_str()), 0xfff3);
    EXPECT_EQ(DkLoadDriver(Driver("3_0").c_str()), 0xfff3);
    const std::string boxes = testing::internal::GetCapturedStderr();
    EXPECT_NE(boxes.find("DriverApi_3"), std::string::npos) << boxes;
    // The refusals are in the debug log as errors as well.
    ASSERT_EQ(log.texts.size(), 2u);
    EXPECT_EQ(log.texts[0].substr(0, 2), "3:");
    EXPECT_NE(log.texts[0].find("DriverApi_3"), std::string::npos);
    EXPECT_EQ(DkLoadDriver(Driver("noentry").c_str()), 0xfff5);
    EXPECT_EQ(DkLoadDriver(Driver("none").c_str()), 0xfff6);
    EXPECT_EQ(DkLoadDriver(""), 0xffff);
    EXPECT_EQ(DkLoadDriver(Driver("1_9").c_str()), 0);  // an older major version is taken
    // Without a processor descriptor no session starts.
    EXPECT_EQ(DkStartSession(0, nullptr, nullptr), 0xffff);
    EXPECT_EQ(DkGo(), 0xffff);
    ASSERT_EQ(DkExit(), 0);
    ASSERT_EQ(DkUnloadKernel(), 0);
}

}  // namespace
