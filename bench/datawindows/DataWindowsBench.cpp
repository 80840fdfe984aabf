// The data windows' side of bench/datawindows (run.sh): a host that loads a debug file into the
// kernel with the processor descriptor and the simulator driver, as the IDE's session does, and
// times one window figure per run, printing "RESULT ..." lines for run.sh.
//   datawindows_bench disasm    PROGRAM KERNEL CORE DRIVER      the Disassembly model paged over the code zone
//   datawindows_bench registers PROGRAM KERNEL CORE DRIVER N    N steps, the Register window refreshed after each
//   datawindows_bench memory    PROGRAM KERNEL CORE DRIVER      a Memory window paged through 64 KB, repainted per page
// Further figures (one mode each) join the table of modes below.
#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "debugger/gui/codeview/DgDisasmAbstractView.h"
#include "debugger/gui/codeview/DgRegSfrMfcView.h"
#include "debugger/gui/memory/DgMemoryMfcView.h"
#include "debugger/kit/DkExecutor.h"
#include "debugger/kit/DkKit.h"
#include "debugger/kit/DkUle.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

bool StartSession(const char* program, const char* kernel, const char* core, const char* driver) {
    if (DkInit(kernel) != 0 || DkLoadProcessor(core) != 0 || DkLoadDriver(driver) != 0) return false;
    const char* args[] = {"--core", "sam8", "-d", "sim", "-B"};
    if (DkStartSession(5, args, nullptr) != 0 || DkSessionStarted() != 0) return false;
    const std::uint8_t options[4] = {1, 1, 0, 0};
    return DkLoadApplication(program, options) == 0;
}

bool WaitStopped() {
    for (int i = 0; i < 600000 && DkIsTargetExecuting(); ++i) std::this_thread::yield();
    return !DkIsTargetExecuting();
}

// Pages the Disassembly model from main to the end of the code zone, every line produced.
int Disassembly(int, char**) {
    const std::vector<DcLocation> main = DkUle::FromText("main", false).GetLocations(true);
    if (main.empty()) return 1;
    const auto start = Clock::now();
    DgDisasmAbstractView model;
    model.SetMixedMode(false);
    const std::uint32_t page = 60;
    model.SetLineCounts(page, page);
    model.GoTo(main.front(), false, true);
    std::size_t lines = 0, labels = 0;
    std::uint64_t last = 0;
    while (true) {
        for (const DgDisasmBuffer::Line& line : model.Lines().Lines()) {
            if (line.location.GetAddress() < last) continue;
            ++lines;
            if (!line.text.empty() && line.text.back() == ':') ++labels;
        }
        last = model.Lines().Lines().back().location.GetAddress() + 1;
        if (!model.Scroll(1, page)) break;
    }
    std::printf("RESULT %.6f %zu %zu\n", Seconds(start), lines, labels);
    return 0;
}

// Steps one instruction at a time; after each step the Register window's model re-reads its
// group and the window repaints: the time from the step's end to the painted values.
int Registers(int argc, char** argv) {
    const int steps = argc > 0 ? std::max(1, std::atoi(argv[0])) : 200;
    const std::vector<DcLocation> main = DkUle::FromText("main", false).GetLocations(true);
    if (main.empty()) return 1;
    DgRegSfrMfcView view;
    view.resize(640, 480);
    view.show();
    view.OnInitialUpdate();
    // Shown and painted once, so that the window's rows exist as a user sees them.
    QApplication::processEvents();
    view.repaint();
    if (view.RowCache().empty()) return 1;
    std::vector<double> times;
    for (int i = 0; i < steps; ++i) {
        if (DkInstructionStepInto() != 0 || !WaitStopped()) return 1;
        const auto start = Clock::now();
        DgFireDebugEvent(4);
        view.repaint();
        times.push_back(Seconds(start));
    }
    std::sort(times.begin(), times.end());
    const auto at = [&](double q) {
        return times[std::min(times.size() - 1, static_cast<std::size_t>(q * times.size()))];
    };
    std::printf("RESULT %.6f %.6f %zu\n", at(0.5), at(0.99), times.size());
    return 0;
}

// A Memory window over the largest zone, paged from its start through 64 KB with a synchronous
// repaint of every page: the time of each page from the scroll to the painted bytes.
int Memory(int, char**) {
    DgMemoryMfcDoc document;
    DgMemoryMfcView view(&document);
    view.resize(760, 480);
    view.show();
    view.OnInitialUpdate();
    DgMemoryBuffer& buffer = document.Buffer();
    int largest = 0;
    std::uint64_t size = 0;
    for (int i = 0; i < buffer.ZoneCount(); ++i) {
        buffer.SelectZone(i);
        if (buffer.EndAddress() - buffer.StartAddress() > size) {
            size = buffer.EndAddress() - buffer.StartAddress();
            largest = i;
        }
    }
    buffer.SelectZone(0);
    view.SelectZone(largest);
    QApplication::processEvents();
    view.repaint();
    HvAbstractView& logic = view.ViewLogic();
    const std::uint64_t page = std::max<std::uint64_t>(logic.visibleRows, 1);
    const std::uint64_t rows = std::min<std::uint64_t>(logic.RowCount(), 65536 / logic.unitsPerRow);
    std::vector<double> times;
    for (std::uint64_t top = page; top < rows; top += page) {
        const auto start = Clock::now();
        view.ScrollTo(0, static_cast<std::int64_t>(top));
        view.repaint();
        times.push_back(Seconds(start));
    }
    if (times.empty()) return 1;
    std::sort(times.begin(), times.end());
    const auto at = [&](double q) {
        return times[std::min(times.size() - 1, static_cast<std::size_t>(q * times.size()))];
    };
    std::printf("RESULT %.6f %.6f %zu\n", at(0.5), at(0.99), times.size());
    return 0;
}

struct Mode {
    const char* name;
    std::function<int(int, char**)> run;
};

}  // namespace

int main(int argc, char** argv) {
    const Mode modes[] = {{"disasm", Disassembly}, {"registers", Registers}, {"memory", Memory}};
    if (argc < 6) {
        std::fprintf(stderr, "usage: datawindows_bench MODE PROGRAM KERNEL CORE DRIVER [ARGS]\n");
        return 2;
    }
    QApplication app(argc, argv);
    if (!StartSession(argv[2], argv[3], argv[4], argv[5])) {
        std::fprintf(stderr, "datawindows_bench: the session did not start\n");
        return 1;
    }
    int result = 2;
    for (const Mode& mode : modes)
        if (std::strcmp(argv[1], mode.name) == 0) result = mode.run(argc - 6, argv + 6);
    DkExit();
    DkUnloadKernel();
    return result;
}
