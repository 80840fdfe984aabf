// probixbat: one debug session from the command line. It binds the kernel, loads the processor
// descriptor, the driver and the plug-ins, loads the application, runs it until it stops (or
// passes a cycle limit), records time stamps and stack use, ends the session and answers 0 for
// a completed run and 1 for every failure, so that scripts can trust it.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <filesystem>

#include "ToolUtil/general/GeFreshBuf.h"
#include "common/resources/ResFormat.h"
#include "debugger/batch/BatCommandLine.h"
#include "debugger/batch/BatFiles.h"
#include "debugger/batch/BatKernelStacks.h"
#include "debugger/batch/BatStackUsage.h"
#include "debugger/batch/BatState.h"
#include "debugger/batch/BatSubscribers.h"
#include "debugger/batch/BatTexts.h"
#include "debugger/batch/BatTimestamps.h"
#include "debugger/driverlib/DbuMessages.h"
#include "debugger/flashloader/DkFlashLoaderManager.h"
#include "debugger/kit/DkExecutor.h"
#include "debugger/kit/DkKit.h"

namespace {

// The identity the kernel knows this host by; it keeps the execution thread at normal priority
// for exactly this name.
constexpr const char* kHostName = "NORVIK PROBIX Command Line Utility";
constexpr const char* kHostVersion = "5.2.9.0";
constexpr int kStopWaitSeconds = 5;

template <typename... Args>
void Message(const char* text, const Args&... args) {
    ResFormat format(text);
    (void)(format % ... % args);
    std::cerr << ResFormatStr(format) << '\n';
}

// Each report on a line of its own: the debug log's errors follow on the same stream.
int BatReportFlashError(const char* text) {
    std::cerr << (text ? text : kBatFlashDownloadError) << '\n';
    return 0;
}

// Runs the flash loaders of the description files before the application is loaded; quiet, as
// no one is there to watch a progress bar or press the abort keys.
bool ProgramFlash(const BatOptions& options, const std::string& debugFile) {
    DkFlashLoaderManager manager(BatReportFlashError, true);
    for (const std::string& file : options.FlashLoaders()) {
        if (!manager.AddLoaderFile(file)) {
            Message(kBatFlashLoaderFailed, file);
            return false;
        }
    }
    if (!(options.GenerateSim() ? manager.ConvertImage(debugFile) : manager.UseImageFile(debugFile))) {
        Message(kBatFlashImageFailed, debugFile);
        return false;
    }
    if (manager.Run() != 0) {
        Message(kBatFlashFailed);
        return false;
    }
    return true;
}

// The rest of a run once the session has started: every failure ends the session first.
int Fail() {
    DkExit();
    return 1;
}

// Defines what a macro file defines; its set-up hooks run when the application loads and when
// the session ends. Errors come back in the buffer rather than through the log, so that the
// message names the file.
bool LoadMacroFile(const std::string& path) {
    char error[512] = {};
    if (DkKernelTable()->AddMacroFile(path.c_str(), 0, error, sizeof error) == 0) return true;
    Message(kBatMacroFailed, path, std::string(error));
    return false;
}

// Runs the target until it stops, or until the cycle counter passes `limit` (0: no limit).
// A driver that keeps the limit itself stops at the first instruction past it; another one is
// polled and stopped some time after. The stop is waited for in both cases, so that nothing the
// execution thread still uses is taken away under it.
int Run(std::uint64_t limit) {
    BatState& state = BatGetState();
    state.stopped = false;
    state.driverFailed = false;
    state.errorLogged = false;
    const bool driverLimit = limit != 0 && limit <= UINT32_MAX &&
                             DkKernelTable()->DriverCommand("CycleLimit", static_cast<std::uint32_t>(limit), nullptr) == 0;
    if (DkGo() != 0) {
        std::cerr << kBatGoFailed << '\n';
        return Fail();
    }
    using namespace std::chrono_literals;
    while (!state.stopped) {
        std::this_thread::sleep_for(driverLimit ? 10ms : 100ms);
        std::uint64_t cycles = 0;
        if (limit == 0 || driverLimit || DkGetCycleCounter(cycles) != 0 || cycles <= limit) continue;
        Message(kBatCycleLimit, cycles, limit);
        if (DkStopSynchronous(kStopWaitSeconds) != 0) {
            std::cerr << kBatStopFailed << '\n';
            return Fail();
        }
        state.stopped = true;
    }
    std::uint64_t cycles = 0;
    if (driverLimit && DkGetCycleCounter(cycles) == 0 && cycles > limit) Message(kBatCycleLimit, cycles, limit);
    if (state.driverFailed || state.errorLogged) {
        std::cerr << kBatDriverError << '\n';
        return Fail();
    }
    return 0;
}

// The kernel's memory in its global context, for the stack monitor.
class KernelStackMemory : public BatStackMemory {
public:
    bool Read(const DcLocation& at, std::uint32_t count, std::uint8_t* bytes) override {
        return BatReadGlobal(at, count, bytes);
    }
    bool Write(const DcLocation& at, std::uint32_t count, const std::uint8_t* bytes) override {
        return BatWriteGlobal(at, count, bytes);
    }
    bool WatchPushes() override {
        pushes_ = BatWatchPushes();
        return pushes_ != 0;
    }
    bool Pushed(const DcLocation& at, std::uint32_t count, std::uint8_t* flags) override {
        return BatReadPushes(pushes_, at, count, flags);
    }

private:
    std::uint32_t pushes_ = 0;
};

// What needs the loaded session: plug-ins, subscribers, the application, the run and the
// reports. Answers the exit code.
int RunSession(const BatOptions& options, const BatCommandLine& line) {
    for (const std::string& plugin : options.Plugins()) {
        if (DkLoadPlugin(plugin.c_str()) != 0) {
            Message(kBatPluginFailed, plugin);
            return Fail();
        }
    }
    BatNotifySubscriber notify;
    BatLoggingSubscriber logging;
    BatPathExpander paths;
    DkBroadcastSessionStarted();

    if (!options.FlashLoaders().empty() && !ProgramFlash(options, line.positional[2])) return Fail();
    for (const std::string& macro : options.Macros()) {
        if (!LoadMacroFile(macro)) return Fail();
    }
    const std::uint64_t limit =
        options.HasCycleLimit() ? static_cast<std::uint64_t>(static_cast<std::int64_t>(options.CycleLimit())) : 0;
    // Without a limit and without a plug-in that ends the run at the program's exit, only the
    // target itself can stop: say so rather than seem to hang.
    if (limit == 0 && options.Plugins().empty()) std::cerr << kBatNoEnd << '\n';
    const std::string& application = line.positional[2];
    if (DkLoadApplication(application.c_str(), nullptr) != 0) {
        Message(kBatLoadFailed, application);
        return Fail();
    }

    const bool watchStacks = !options.StackFile().empty() || options.HasStackLimit();
    KernelStackMemory memory;
    BatStackUsage stacks;
    if (watchStacks)
        stacks.Prepare(BatKernelStacks(), options.StackFile(),
                       options.HasStackLimit() ? static_cast<std::uint32_t>(options.StackLimit()) : 0, memory);

    std::unique_ptr<BatTimestampLog> timestamps;
    std::vector<std::unique_ptr<TimestampBreak>> timestampBreaks;
    if (!options.TimestampFile().empty()) {
        timestamps = std::make_unique<BatTimestampLog>(options.TimestampFile());
        BatSetTimestampLog(timestamps.get());
        BatSetupTimestampBreaks(options.TimestampItems(), options.Silent(), timestampBreaks, std::cerr);
    }

    const int status = Run(limit);
    if (status != 0) return status;  // the session has ended

    if (timestamps) {
        BatSetTimestampLog(nullptr);
        timestampBreaks.clear();
        std::string error;
        if (!timestamps->Write(error)) {
            Message(kBatTimestampFileFailed, options.TimestampFile());
            std::cerr << error << '\n';
            return Fail();
        }
    }
    if (watchStacks && !stacks.Report(memory, std::cerr)) return Fail();

    DkKernelTable()->Broadcast(kDkNotifySessionAboutToEnd);
    DkKernelTable()->Broadcast(kDkNotifySessionEnding);
    DkExit();
    return 0;
}

// The run's files are checked before anything is loaded: an input that is no regular file, or
// a log that is an input or cannot be created, ends the run before the program runs.
bool CheckFiles(const BatOptions& options, const BatCommandLine& line) {
    std::vector<std::string> inputs{line.positional[2]};
    inputs.insert(inputs.end(), options.Macros().begin(), options.Macros().end());
    for (std::size_t i = 0; i + 1 < line.backend.size(); ++i)
        if (line.backend[i] == "-p") inputs.push_back(line.backend[i + 1]);
    for (const std::string& input : inputs) {
        std::string reason;
        if (!BatAddInput(input, reason)) {
            Message(kBatInputRefused, input, reason);
            return false;
        }
    }
    std::vector<std::string> outputs;
    for (const std::string& output : {options.TimestampFile(), options.StackFile()})
        if (!output.empty()) outputs.push_back(output);
    std::string failed, reason;
    if (!BatCheckOutputs(outputs, failed, reason)) {
        Message(kBatOutputRefused, failed, reason);
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // Registered for the life of the process: argument variables may be expanded at any time.
    static BatArgVarExpander argVars;
    GeFreshStreamGuard column(std::cerr);
    // The drivers' messages go to the error stream, once, as the drivers' own batch option
    // sends them: no message box stands in for a console here, and no debug log window.
    DbuSetBatchMode();

    BatOptions options;
    BatCommandLine line;
    if (BatParseCommandLine(argc, argv, options, line, std::cout, std::cerr) != 0) return 1;
    if (line.positional.size() != 3) {
        BatPrintBanner(std::cout);
        BatShowUsage(std::cerr, options.Parser());
        return 1;
    }
    if (!options.Silent()) BatPrintBanner(std::cout);
    std::cout.flush();
    if (!CheckFiles(options, line)) return 1;

    DkSetClientIdentity(kHostName, kHostVersion);
    if (DkInit("kernel.dll") != 0) {
        std::cerr << kBatKernelFailed << '\n';
        return 1;
    }
    const std::string& processor = line.positional[0];
    if (DkLoadProcessor(processor.c_str()) != 0) {
        Message(kBatProcessorFailed, processor);
        return 1;
    }
    // A descriptor in the bin folder of a tool kit names that tool kit.
    BatGetState().toolkitDir = std::filesystem::path(processor).parent_path().parent_path().string();
    const std::string& driver = line.positional[1];
    if (DkLoadDriver(driver.c_str()) != 0) {
        Message(kBatDriverFailed, driver);
        return 1;
    }
    std::vector<const char*> backend;
    for (const std::string& argument : line.backend) backend.push_back(argument.c_str());
    if (DkStartSession(static_cast<std::int32_t>(backend.size()), backend.data(), nullptr) != 0) {
        std::cerr << kBatSessionFailed << '\n';
        return 1;
    }
    // A back end that aborted the session with a fatal error ("Unknown driver") still lets it
    // start; the run must not go on as if it had.
    if (DbuFatalErrorShown()) {
        std::cerr << kBatSessionFailed << '\n';
        return Fail();
    }
    DkZone::LoadZones();
    const int status = RunSession(options, line);
    std::cout.flush();
    return status;
}
