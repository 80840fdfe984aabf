// The SAM8 side of the profiling benchmark (run.sh): a debugger host over kernel, processor
// descriptor and simulator driver with profiling.so loaded as the debugger loads it, which runs
// a program from its load to its exit, with profiling switched on from the Profiling window's
// bar or left off. Prints "RESULT <seconds> <calls of fib>" (calls 0 when profiling is off).
//   profiling_bench PROGRAM KERNEL COREDESC MIMICDRV PROFILING on|off
#include <QApplication>
#include <QToolButton>
#include <QTreeWidget>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "debugger/kit/DkBreakpoint.h"
#include "debugger/kit/DkExecutor.h"
#include "debugger/kit/DkKit.h"
#include "debugger/kit/DkUle.h"
#include "ide/framework/gui/IfGuiModule.h"
#include "ide/framework/gui/IfPersistentWndFactory.h"

namespace {

int Fail(const char* what) {
    std::fprintf(stderr, "profiling_bench: %s\n", what);
    return 1;
}

// The calls column of the function's row; 0 without a row.
unsigned long CallsOf(QTreeWidget& list, const char* function) {
    for (int i = 0; i < list.topLevelItemCount(); ++i)
        if (list.topLevelItem(i)->text(0) == function) return list.topLevelItem(i)->text(1).toULong();
    return 0;
}

int Run(const char* program, const char* plugin, bool profile) {
    const char* args[] = {"--core", "sam8", "-d", "sim", "-B"};
    if (DkStartSession(5, args, nullptr) != 0 || DkSessionStarted() != 0) return Fail("the session does not start");
    if (DkLoadPlugin(plugin) != 0) return Fail("profiling.so does not load");
    IfGuiModuleHandle module = IfLoadGuiModule(plugin);
    if (!module) return Fail("profiling.so does not start as a GUI module");
    const std::uint8_t options[4] = {1, 1, 0, 0};
    if (DkLoadApplication(program, options) != 0) return Fail("the program does not load");
    auto* factory = dynamic_cast<IfPersistentDockWndFactory*>(IfPersistentWndFactory::Find("Profiling"));
    if (!factory) return Fail("no Profiling window");
    std::unique_ptr<QWidget> frame(factory->CreateViewFrame(nullptr));
    auto* list = frame ? frame->findChild<QTreeWidget*>("Profiling") : nullptr;
    auto* toggle = frame ? frame->findChild<QToolButton*>("9987") : nullptr;
    auto* refresh = frame ? frame->findChild<QToolButton*>("9984") : nullptr;
    if (!list || !toggle || !refresh) return Fail("the Profiling window has no list or bar");
    if (profile) toggle->click();
    if (profile != toggle->isChecked()) return Fail("profiling cannot be switched on");

    const std::vector<DcLocation> at = DkUle::FromText("exit", false).GetLocations(true);
    if (at.empty()) return Fail("the program has no exit");
    DkBreakpoint end(at.front(), kDkBreakpointCode);
    if (end.Set() != 0) return Fail("no breakpoint at exit");
    const auto start = std::chrono::steady_clock::now();
    if (DkGo() != 0) return Fail("the program does not run");
    while (DkIsTargetExecuting()) std::this_thread::sleep_for(std::chrono::microseconds(200));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    refresh->click();
    std::printf("RESULT %.6f %lu\n", seconds, CallsOf(*list, "fib"));
    end.Remove();
    frame.reset();
    IfFreeGuiModule(module);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 7 || (std::strcmp(argv[6], "on") != 0 && std::strcmp(argv[6], "off") != 0)) {
        std::fprintf(stderr, "usage: profiling_bench PROGRAM KERNEL COREDESC MIMICDRV PROFILING on|off\n");
        return 2;
    }
    int qtArgc = 3;
    char name[] = "profiling_bench", option[] = "-platform", platform[] = "offscreen";
    char* qtArgv[] = {name, option, platform, nullptr};
    QApplication app(qtArgc, qtArgv);
    if (DkInit(argv[2]) != 0 || DkLoadProcessor(argv[3]) != 0 || DkLoadDriver(argv[4]) != 0)
        return Fail("kernel, processor or driver does not load");
    const int status = Run(argv[1], argv[5], std::strcmp(argv[6], "on") == 0);
    DkExit();
    DkUnloadKernel();
    return status;
}
