// The Disassembly window's buffer over the real kernel, processor descriptor and simulator, on
// examples/hello: lines decoded by the processor, found by location, marked with the current
// position and the breakpoints, and the window states of a session kept as a stack.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/shellkit/IfPersistentStorage.h"
#include "debugger/gui/session/DgBreakQueries.h"
#include "debugger/gui/session/DgDisasmBuffer.h"
#include "debugger/kit/DbProcFunctions.h"
#include "debugger/kit/DkContext.h"
#include "debugger/plugins/testing/SimulatedCProgram.h"

namespace {

namespace fs = std::filesystem;

// The processor's disassembly of one instruction per line.
bool Produce(DgDisasmBuffer::Line& line) {
    const DkLocationRecord at = line.location.Record();
    DkLocationRecord next{};
    DbDisassemblyLayout layout;
    char text[256] = {};
    if (line.location.GetAddress() >= 0xffff ||
        DkKernelTable()->DisassembleRange(&at, nullptr, &layout, text, sizeof text, &next) != 0 ||
        next.address == at.address)
        return false;
    line.end = DcLocation(next.zone, next.address);
    line.text = text;
    return true;
}

struct Recorder : DgDisasmBuffer::Listener {
    void BufferChanged(DgDisasmBuffer&) override { ++calls; }
    int calls = 0;
};

class DisasmBuffer : public SimulatedCProgram {
protected:
    void SetUp() override {
        fs::copy_file(std::string(ZT_SOURCE_DIR) + "/examples/hello/hello.msa", box_.Path("hello.msa"));
        const std::string kit = e2e::DistDir() + "/sam8/";
        auto r =
            e2e::Run({.argv = {e2e::ToolPath("quilla"), "hello.msa", "-r"}, .dir = box_.Dir(), .unset = {"ZEDOZE8"}});
        ASSERT_EQ(r.code, 0) << r.out;
        r = e2e::Run({.argv = {e2e::ToolPath("joinex"), "hello.r18", "clsam8ss.r18", "-I" + kit + "lib/", "-f",
                               kit + "config/lnksam8.xcl", "-s", "__program_start", "-rt", "-o", "hello.d18"},
                      .dir = box_.Dir(),
                      .unset = {"ZEDOZE8"}});
        ASSERT_EQ(r.code, 0) << r.out;
        program_ = box_.Path("hello.d18");
        ASSERT_NO_FATAL_FAILURE(Start());
    }
    // Lines from `main` on, not yet decoded.
    void Fill(DgDisasmBuffer& buffer, int count) {
        const std::vector<DcLocation> main = DkUle::FromText("main", false).GetLocations(true);
        ASSERT_FALSE(main.empty());
        DcLocation at = main.front();
        for (int i = 0; i < count; ++i) {
            DgDisasmBuffer::Line probe;
            probe.location = at;
            ASSERT_TRUE(Produce(probe));
            DgDisasmBuffer::Line line;
            line.location = at;
            buffer.Lines().push_back(line);
            at = *probe.end;
        }
        buffer.SetVisibleLineCount(static_cast<std::uint32_t>(count));
    }
};

TEST_F(DisasmBuffer, LinesAreDecodedFoundAndMarked) {
    DgDisasmBuffer buffer;
    Recorder recorder;
    buffer.AddListener(&recorder);
    ASSERT_NO_FATAL_FAILURE(Fill(buffer, 6));
    buffer.DecodePendingLines(Produce);
    ASSERT_EQ(buffer.Lines().size(), 6u);
    EXPECT_GE(recorder.calls, 1);
    const DgDisasmBuffer::Line& second = buffer.Lines()[1];
    EXPECT_TRUE(second.decoded);
    EXPECT_NE(second.text.find("LD"), std::string::npos) << second.text;
    // The second instruction is found by its start, exactly or not; inside it only inexactly.
    EXPECT_EQ(buffer.FindLine(second.location, true), std::optional<std::size_t>(1));
    EXPECT_EQ(buffer.FindLine(second.location + 1, false), std::optional<std::size_t>(1));
    EXPECT_EQ(buffer.FindLine(second.location + 1, true), std::nullopt);

    // A breakpoint toggled on the third line marks it; a second toggle takes it away.
    buffer.ToggleBreakpointAtLine(2, -1);
    ASSERT_EQ(DgBreakQueries::OfKind(DgBreakQueries::kCodeType).size(), 1u);
    buffer.RefreshMarks();
    EXPECT_EQ(buffer.Lines()[2].marks & DgDisasmBuffer::kEnabledBreakpoint, DgDisasmBuffer::kEnabledBreakpoint);
    EXPECT_EQ(buffer.Lines()[2].categories.size(), 1u);
    std::string text;
    EXPECT_TRUE(buffer.BreakpointTextAtLine(2, text));
    EXPECT_FALSE(buffer.BreakpointTextAtLine(3, text));
    buffer.ToggleEnabledAtLine(2);
    buffer.RefreshMarks();
    EXPECT_EQ(buffer.Lines()[2].marks, DgDisasmBuffer::kDisabledBreakpoint);
    buffer.ToggleBreakpointAtLine(2, -1);
    EXPECT_TRUE(DgBreakQueries::OfKind(DgBreakQueries::kCodeType).empty());

    // Stopped at main: the first line holds the stop context's position, 9 in instruction mode
    // and 40 otherwise, and switching tells the listeners.
    RunTo("main");
    buffer.RefreshMarks();
    EXPECT_EQ(buffer.Lines()[0].marks, DgDisasmBuffer::kStopInstruction);
    const int before = recorder.calls;
    buffer.SetInstructionMode(false);
    EXPECT_EQ(buffer.Lines()[0].marks, DgDisasmBuffer::kStopSource);
    EXPECT_EQ(recorder.calls, before + 1);

    // Run to a line stops there.
    buffer.RunToLine(3);
    for (int i = 0; i < 6000 && DkIsTargetExecuting(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    DcLocation pc;
    ASSERT_EQ(DkContext::GetStopContext().GetLocation(pc), 0);
    EXPECT_EQ(pc, buffer.Lines()[3].location);
    buffer.RemoveListener(&recorder);
}

TEST_F(DisasmBuffer, AFailedDecodeDropsTheRestAndTheScrollRangeFitsSixteenBits) {
    DgDisasmBuffer buffer;
    ASSERT_NO_FATAL_FAILURE(Fill(buffer, 4));
    int calls = 0;
    buffer.DecodePendingLines([&](DgDisasmBuffer::Line& line) { return ++calls <= 2 && Produce(line); });
    EXPECT_EQ(buffer.Lines().size(), 2u);

    // A zone of 65536 units, factor 1, 20 lines: the maximum 65535 is halved once.
    buffer.SetVisibleLineCount(20);
    const DcLocation top(buffer.Lines()[0].location.GetZone(), 0x1000);
    ASSERT_EQ(top.GetZone().GetEnd() - top.GetZone().GetStart() + 1, 0x10000u);
    const DgDisasmBuffer::Geometry geometry = buffer.ScrollGeometry(top, 3, 1);
    EXPECT_EQ(geometry.maximum, 32767);
    EXPECT_EQ(geometry.page, 10);
    EXPECT_EQ(geometry.position, (0x1000 - top.GetZone().GetStart() + 3) / 2);
}

TEST_F(DisasmBuffer, WindowStatesOfASessionFormAStack) {
    IfPersistentStorage debug("Debug", box_.Path("session.dni").c_str());
    {
        DgDisasmBuffer first, second;
        first.RestoreWindowState();
        second.RestoreWindowState();
        EXPECT_TRUE(first.MixedMode());  // nothing saved: the module's last value
        // The second window's user switched mixed mode off; the first closes first.
        second.SetMixedMode(false);
        first.SaveWindowState();
        second.SaveWindowState();
    }
    DgDisasmBuffer reopened, again;
    reopened.RestoreWindowState();
    EXPECT_FALSE(reopened.MixedMode());  // saved last, restored first
    again.RestoreWindowState();
    EXPECT_TRUE(again.MixedMode());
    unsigned long n = 99;
    EXPECT_TRUE(debug.Load("DisAssemblyWindow", "NumStates", n));
    EXPECT_EQ(n, 0ul);
}

}  // namespace
