// The debugger GUI's console read on the kernel thread: it waits for a line delivered from the
// GUI thread, returns what one delivery brought, and gives up when a stop is requested.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "debugger/plugins/libsupport/DlsDebugFuncsGui.h"
#include "debugger/plugins/libsupport/DlsTarget.h"
#include "debugger/plugins/libsupport/DlsTermIOHandler.h"

namespace {

struct Memory : DlsTargetAccess {
    bool Read(const DcLocation&, std::uint32_t, std::uint8_t*) override { return false; }
    bool Write(const DcLocation&, std::uint32_t count, const std::uint8_t* bytes) override {
        written.assign(reinterpret_cast<const char*>(bytes), count);
        return true;
    }
    std::string written;
};

// The debug-break convention as far as delivery goes: the library functions get the input.
struct Protocol : DlsTarget {
    explicit Protocol(DlsDebugFuncs& f) : funcs(f) {}
    bool Init(DlsGeneric&) override { return true; }
    void Shutdown() override {}
    void DeliverInput(const char* bytes, std::size_t count) override { funcs.DeliverInput(bytes, count); }
    DlsDebugFuncs& funcs;
};

struct NoInput : DlsTermIOInputProvider {
    bool RequestInput() override { return false; }
};

TEST(DlsDebugFuncsGui, AConsoleReadWaitsForOneDeliveryOrAStop) {
    NoInput provider;
    DlsTermIOHandler terminal(&provider);
    Memory memory;
    DlsDebugFuncsGui funcs(terminal, memory, 2);
    terminal.SetTarget(std::make_unique<Protocol>(funcs));
    EXPECT_TRUE(funcs.IsOpenHandle(0));

    std::atomic<int> answer{-1};
    std::uint32_t read = 0;
    std::thread kernel([&] { answer = funcs.Read(0, DcLocation(), 10, read); });
    while (!terminal.ReadPending()) std::this_thread::yield();
    terminal.InputText("abc\n", 4, true);
    kernel.join();
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(read, 4u);  // ten asked for, one line of four delivered
    EXPECT_EQ(memory.written, "abc\n");

    std::thread stopped([&] { answer = funcs.Read(0, DcLocation(), 1, read); });
    while (!terminal.ReadPending()) std::this_thread::yield();
    DkDispatchNotification(DlsTermIOHandler::kStopRequested);
    stopped.join();
    EXPECT_EQ(answer, 1);

    // Typing a line afterwards completes the next read at once.
    terminal.InputText("z", 1, false);
    ASSERT_EQ(funcs.Read(0, DcLocation(), 1, read), 0);
    EXPECT_EQ(memory.written, "z");
}

}  // namespace
