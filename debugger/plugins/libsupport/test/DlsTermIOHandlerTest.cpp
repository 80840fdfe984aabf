// The Terminal I/O handler between the kernel's thread, where the target writes and reads, and
// the GUI thread, where input is typed: line ends, the trimmed output, reads that wait for a
// delivery or a stop, and no delivery lost between a failed read and its wait.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "common/shellkit/IfContentStorage.h"
#include "debugger/plugins/libsupport/DlsTarget.h"
#include "debugger/plugins/libsupport/DlsTermIOHandler.h"
#include "debugger/plugins/libsupport/DlsTermIOSettings.h"
#include "platform/xmlkit/PxXmlTree.h"

namespace {

struct Recorder : GeEvent<DlsTermIOHandlerEvent>::Handler {
    void HandleEvent(const DlsTermIOHandlerEvent& event) override { events.push_back(event); }
    int Count(DlsTermIOHandlerEvent::Kind kind) const {
        int n = 0;
        for (const auto& e : events) n += e.kind == kind;
        return n;
    }
    std::vector<DlsTermIOHandlerEvent> events;
};

struct Provider : DlsTermIOInputProvider {
    bool RequestInput() override {
        ++requests;
        return false;
    }
    std::atomic<int> requests{0};
};

struct Target : DlsTarget {
    bool Init(DlsGeneric&) override { return true; }
    void Shutdown() override {}
    void DeliverInput(const char* bytes, std::size_t count) override { delivered.append(bytes, count); }
    std::string delivered;
};

TEST(DlsTermIOHandler, LineFeedsBecomeCarriageReturnLineFeeds) {
    DlsTermIOHandler handler;
    Recorder events;
    struct Case {
        std::vector<std::string> writes;
        const char* output;
    };
    const Case cases[] = {
        {{"\n", "\r\n", "\n"}, "\r\n\r\n\r\n"},
        {{"a\nb\r\nc"}, "a\r\nb\r\nc"},
        {{"x\r", "\ny"}, "x\r\ny"},  // the pair split over two writes stays one
        {{"\n\n"}, "\r\n\r\n"},
    };
    for (const Case& c : cases) {
        DlsTermIOHandler one;
        for (const std::string& w : c.writes) one.WriteOutput(w.data(), w.size());
        EXPECT_EQ(one.Output(), c.output);
    }
    handler.WriteOutput("Hi!\n", 4);
    ASSERT_EQ(events.events.back().kind, DlsTermIOHandlerEvent::kOutputAppended);
    EXPECT_EQ(events.events.back().first, 0u);
    EXPECT_EQ(events.events.back().last, 5u);
}

TEST(DlsTermIOHandler, LongOutputLosesItsFrontBeforeTheNextWrite) {
    DlsTermIOHandler handler;
    Recorder events;
    std::string block(DlsTermIOHandler::kTrimAt - 1, 'a');
    handler.WriteOutput(block.data(), block.size());
    EXPECT_EQ(events.Count(DlsTermIOHandlerEvent::kOutputTrimmed), 0);
    handler.WriteOutput("b", 1);
    EXPECT_EQ(handler.OutputSize(), DlsTermIOHandler::kTrimAt);
    EXPECT_EQ(events.Count(DlsTermIOHandlerEvent::kOutputTrimmed), 0);
    handler.WriteOutput("c", 1);
    EXPECT_EQ(events.Count(DlsTermIOHandlerEvent::kOutputTrimmed), 1);
    EXPECT_EQ(handler.OutputSize(), DlsTermIOHandler::kTrimAt - DlsTermIOHandler::kTrimBy + 1);
    EXPECT_EQ(handler.Output().substr(handler.OutputSize() - 2), "bc");
}

TEST(DlsTermIOHandler, AReadWaitsForTheWholeCountAndTheNextLineDeliversEverything) {
    Provider provider;
    DlsTermIOHandler handler(&provider);
    auto target = std::make_unique<Target>();
    Target* t = target.get();
    handler.SetTarget(std::move(target));
    Recorder events;
    handler.InputText("abc", 3, true);  // nobody reads yet: it stays buffered
    EXPECT_EQ(handler.InputSize(), 3u);
    char buffer[8] = {};
    EXPECT_FALSE(handler.ReadInput(buffer, 5));
    EXPECT_TRUE(handler.ReadPending());
    EXPECT_EQ(provider.requests, 1);
    handler.InputText("de\n", 3, true);
    EXPECT_EQ(t->delivered, "abcde\n");
    EXPECT_FALSE(handler.ReadPending());
    EXPECT_EQ(handler.InputSize(), 0u);
    EXPECT_EQ(events.Count(DlsTermIOHandlerEvent::kInputTaken), 6);
    // Enough buffered: the read is served at once.
    handler.InputText("xyz", 3, false);
    ASSERT_TRUE(handler.ReadInput(buffer, 2));
    EXPECT_EQ(std::string(buffer, 2), "xy");
    EXPECT_EQ(handler.InputSize(), 1u);
}

// The kernel thread's console read: fails, waits, and is woken by a delivery on the GUI thread
// or by a stop request — even one that arrives before the wait begins.
TEST(DlsTermIOHandler, WaitingReadsEndWithADeliveryOrAStop) {
    Provider provider;
    DlsTermIOHandler handler(&provider);
    handler.SetTarget(std::make_unique<Target>());
    char buffer[4];

    // Delivered between the failed read and the wait: the wait returns at once.
    ASSERT_FALSE(handler.ReadInput(buffer, 1));
    handler.InputText("q", 1, true);
    EXPECT_TRUE(handler.WaitForInput());

    std::atomic<bool> woke{false};
    std::thread kernel([&] {
        ASSERT_FALSE(handler.ReadInput(buffer, 1));
        woke = handler.WaitForInput();
    });
    while (!handler.ReadPending()) std::this_thread::yield();
    handler.InputText("r", 1, true);
    kernel.join();
    EXPECT_TRUE(woke);

    // A stop request (notification 18) ends the wait with false.
    std::atomic<int> answer{-1};
    std::thread stopped([&] {
        ASSERT_FALSE(handler.ReadInput(buffer, 1));
        answer = handler.WaitForInput() ? 1 : 0;
    });
    while (!handler.ReadPending()) std::this_thread::yield();
    DkDispatchNotification(DlsTermIOHandler::kStopRequested);
    stopped.join();
    EXPECT_EQ(answer, 0);
}

// Output written on the kernel thread while the GUI thread copies it: the lock keeps every
// copy whole (run under ThreadSanitizer for the proof).
TEST(DlsTermIOHandler, OutputWrittenOnTheKernelThreadIsReadWholeOnTheGuiThread) {
    DlsTermIOHandler handler;
    std::atomic<bool> done{false};
    std::thread kernel([&] {
        for (int i = 0; i < 20000; ++i) handler.WriteOutput("0123456789\n", 11);
        done = true;
    });
    std::size_t bad = 0;
    while (!done) {
        std::string copy = handler.Output();
        // Every line is whole: ten digits and a carriage-return line-feed pair.
        for (std::size_t at = copy.find('\n'); at != std::string::npos; at = copy.find('\n', at + 1))
            bad += at < 1 || copy[at - 1] != '\r';
    }
    kernel.join();
    EXPECT_EQ(bad, 0u);
    EXPECT_LE(handler.OutputSize(), DlsTermIOHandler::kTrimAt + 12);
}

TEST(DlsTermIOHandler, ResetDropsTheInputAndTellsEveryone) {
    DlsTermIOHandler handler;
    Recorder events;
    handler.InputText("abc", 3, false);
    handler.Reset();
    EXPECT_EQ(handler.InputSize(), 0u);
    EXPECT_EQ(events.events.back().kind, DlsTermIOHandlerEvent::kReset);
}

}  // namespace

namespace {

TEST(DlsTermIOSettings, DefaultsDesktopValuesAndTheContentStorage) {
    DlsTermIOSettings defaults;
    EXPECT_EQ(defaults.InputSource(), DlsTermIOSettings::kKeyboard);
    EXPECT_EQ(defaults.InputMode(), 10);
    EXPECT_EQ(defaults.InputEcho(), 1);
    EXPECT_FALSE(defaults.ShowReset());
    EXPECT_EQ(defaults.Filename(), "$PROJ_DIR$\\TermIOInput.txt");

    PxXmlTree desktop("Desktop");
    PxXmlNode section = desktop.Root().NewChild("Static");
    PxXmlNode terminal = section.NewChild("TerminalIO");
    terminal.SetValue("InputSource", 2);
    terminal.SetValue("Filename", "in.txt");
    DlsTermIOSettings read(section);
    EXPECT_EQ(read.InputSource(), DlsTermIOSettings::kFile);
    EXPECT_EQ(read.Filename(), "in.txt");
    EXPECT_EQ(read.InputMode(), 10);

    PxXmlTree layout("Layout");
    PxXmlNode window = layout.Root().NewChild("Window");
    PxXmlNode content = layout.Root().NewChild("Content");
    content.NewChild("TerminalIO");
    IfContentStorage storage("TerminalIO", window, content, 1);
    // Nothing stored: back to the defaults, and the restore says so.
    EXPECT_FALSE(read.Restore(storage));
    EXPECT_EQ(read.InputSource(), DlsTermIOSettings::kKeyboard);
    EXPECT_EQ(read.Filename(), "$PROJ_DIR$\\TermIOInput.txt");

    read.SetInputSource(DlsTermIOSettings::kFile);
    read.SetInputMode(DlsTermIOSettings::kBinaryFile);
    read.SetFilename("data.bin");
    read.SetShowReset(true);
    ASSERT_TRUE(read.Save(storage));
    DlsTermIOSettings back;
    ASSERT_TRUE(back.Restore(storage));
    EXPECT_EQ(back.InputSource(), DlsTermIOSettings::kFile);
    EXPECT_EQ(back.InputMode(), 1);
    EXPECT_EQ(back.Filename(), "data.bin");
    EXPECT_TRUE(back.ShowReset());
}

}  // namespace
