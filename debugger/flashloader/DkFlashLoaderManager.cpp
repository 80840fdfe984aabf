/*
 * Programs flash by running loader programs on the target one after another, each fed the
 * application image or the part of it in the loader's range. A standalone loader gets its
 * arguments, runs to its end and is judged by its exit code. A functions loader is driven from the
 * host: RunFunctions() plans the writes and sets a breakpoint, and Execute() judges the last call
 * at each hit and prepares the next one. Descriptions and the image path are set before Run(),
 * which stops at the first loader that fails and otherwise reports image bytes that were not
 * taken.
 */
#include "debugger/flashloader/DkFlashLoaderManager.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <thread>
#include <vector>

#include "common/resources/ResFormat.h"
#include "common/shellkit/IfArgVars.h"
#include "debugger/flashloader/Crc16Xmodem.h"
#include "debugger/flashloader/DkFlashLoaderTexts.h"
#include "debugger/flashloader/FlashWritePlan.h"
#include "debugger/flashloader/SimpleCodeFile.h"
#include "debugger/kit/DkBreakpoint.h"
#include "debugger/kit/DkContext.h"
#include "debugger/kit/DkExecutor.h"
#include "debugger/kit/DkKit.h"
#include "debugger/kit/DkLog.h"
#include "debugger/kit/DkNotify.h"
#include "debugger/kit/DkRecords.h"
#include "debugger/kit/DkSymbol.h"
#include "debugger/kit/DkType.h"
#include "debugger/kit/DkValue.h"
#include "platform/Paths.h"
#include "platform/Reporter.h"
#include "platform/xmlkit/PxXmlFileLoader.h"

namespace {

constexpr std::int16_t kFailure = -1;
constexpr std::int16_t kArgumentsFailed = -3;
constexpr std::int16_t kLoaderFailed = -4;
// Execute()'s answers at the breakpoint: 0 lets the loader run on from the location just set, 1
// leaves it stopped, which ends the wait in RunFunctions().
constexpr int kContinue = 0;
constexpr int kStop = 1;

template <typename... Args>
std::string Text(const char* format, const Args&... args) {
    ResFormat f(format);
    (void)(f % ... % args);
    return ResFormatStr(f);
}

template <typename... Args>
void LogError(const char* format, const Args&... args) {
    DkLogText(kDkLogError, Text(format, args...));
}

std::string Hex(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(value));
    return text;
}

// The path with its extension (after the last dot of the file name) replaced by "sim".
std::string ImagePath(const std::string& debugFile) {
    const std::size_t slash = debugFile.find_last_of("/\\");
    const std::size_t dot = debugFile.rfind('.');
    // A dot before the last slash belongs to a directory, so build.d/app becomes build.d/app.sim,
    // while out/app.dbg becomes out/app.sim.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return debugFile + ".sim";
    return debugFile.substr(0, dot) + ".sim";
}

bool ExpandInPlace(std::string& path) {
    std::string failed;
    return IfExpandSingleArgVars(path, false, failed);
}

// The location of a code or buffer symbol of the loader: a function of that name, else an
// assembler label, in the global scope.
bool FindEntry(const std::string& name, DcLocation& location) {
    const DkContext global = DkContext::GetGlobalContext();
    const DkFunctionSymbol function(name, global);
    if (function.GetHandle() && function.GetLocationIn(location, global)) return true;
    const DkAsmLabelSymbol label(name, global);
    return label.GetHandle() && label.GetLocationIn(location, global);
}

std::uint16_t Evaluate(const std::string& text, DkValue& value) {
    DkExpression expression;
    std::uint16_t status = expression.Compile(text, false);
    if (status == 0) status = expression.Evaluate(value, false);
    return status;
}

// Execution has ended when the kernel says so; the poll reads the flags without waiting.
class PrefixProgramWaiter : public DkNotifySubscriber {
public:
    // Subscribing waits for the constructor body, when running_ and aborted_ exist, because
    // OnNotify() writes to them. running_ starts out true, so the object has to be made before
    // DkGo(): a stop notified earlier would be missed and the wait could go on for ever.
    PrefixProgramWaiter(bool quiet, DkFlashLoaderUi* ui)
        : DkNotifySubscriber(kDkSubscribeLater), quiet_(quiet), ui_(ui) {
        Subscribe();
    }
    ~PrefixProgramWaiter() override { Unsubscribe(); }

    void OnNotify(std::uint32_t code) override {
        if (code == kDkNotifyStopped) running_ = false;
    }
    // Quiet runs and runs without a user interface cannot be aborted from here. An abort only asks
    // the kernel to stop; the answer stays true until the stop notification has come, so the
    // caller's loop does not end while the target still runs.
    bool Poll() {
        if (quiet_ || !ui_) return running_;
        ui_->SetMainFrameText(kFlRunning);
        if (ui_->AbortKeysDown()) {
            if (running_) DkStop();
            aborted_ = true;
        }
        return running_;
    }
    bool Aborted() const { return aborted_; }

private:
    std::atomic<bool> running_{true};
    std::atomic<bool> aborted_{false};
    bool quiet_;
    DkFlashLoaderUi* ui_;
};

void Report(const DkFlashLoaderManager::ErrorSink& sink, const std::string& program, const std::string& reason) {
    if (sink) sink(Text(kFlArguments, program, reason).c_str());
}

// The description file's values by element name; a missing element is an empty optional.
struct FileValues {
    PxXmlNode root;
    // A missing element returns false and leaves out as it was, so optional elements can be read
    // without a check and keep their defaults.
    bool Get(const char* name, std::string& out) const {
        const PxXmlNode node = root.FirstChild(name);
        if (!node) return false;
        out = node.Value();
        return true;
    }
};

// Accepts a decimal number from 0 to 255 with white space around it. The stream would take -1 and
// wrap it, hence the look at the first character. Anything after the number refuses the text: 0x10
// reads as 0 and fails at the x. out changes only on success.
bool ReadByte(const std::string& text, std::uint8_t& out) {
    std::istringstream in(text);
    unsigned long value = 0;
    in >> std::ws;
    if (in.peek() == '-' || !(in >> value) || value > 0xFF || !(in >> std::ws).eof()) return false;
    out = static_cast<std::uint8_t>(value);
    return true;
}

bool ReadUnsigned(const std::string& text, std::uint32_t& out) {
    std::istringstream in(text);
    unsigned long long value = 0;
    in >> std::ws;
    if (in.peek() == '-' || !(in >> value) || value > 0xFFFFFFFFull || !(in >> std::ws).eof()) return false;
    out = static_cast<std::uint32_t>(value);
    return true;
}

// Case and surrounding white space do not matter. Any word outside the two lists, an empty one
// included, is refused and leaves out alone.
bool ReadBool(std::string text, bool& out) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::size_t a = text.find_first_not_of(" \t\r\n"), b = text.find_last_not_of(" \t\r\n");
    text = a == std::string::npos ? "" : text.substr(a, b - a + 1);
    if (text == "1" || text == "true" || text == "yes")
        out = true;
    else if (text == "0" || text == "false" || text == "no")
        out = false;
    else
        return false;
    return true;
}

// Fills d as it goes, so after a refusal d may be half filled and has to be dropped. A standalone
// loader must name its program, and a missing range goes to ParseFlashRange() as empty text; a
// functions loader also needs a page size, at least one block and a range.
bool ParseFile(const std::string& path, FlashLoaderDescription& d) {
    PxXmlFileLoader loader;
    if (!loader.Load(platform::ToPosixPath(path))) return false;
    const FileValues v{loader.RootElement()};
    if (v.root.Name() != "flashloader") return false;
    std::string kind, range;
    if (!v.Get("kind", kind)) return false;
    if (kind == "standalone") {
        d.kind = FlashLoaderDescription::kStandalone;
        if (!v.Get("exe", d.programPath)) return false;
        v.Get("args", d.arguments);
        v.Get("macro", d.macroPath);
        v.Get("range", range);
        return ParseFlashRange(d, range);
    }
    if (kind != "functions") return false;
    d.kind = FlashLoaderDescription::kFunctions;
    std::string page;
    std::vector<std::string> blocks;
    for (PxXmlNode b = v.root.FirstChild("block"); b; b = b.NextSibling("block")) blocks.push_back(b.Value());
    if (!v.Get("exe", d.programPath) || !v.Get("page", page) || blocks.empty() || !v.Get("range", range)) return false;
    v.Get("args", d.arguments);
    v.Get("macro", d.macroPath);
    // Every page of the plan is a multiple of the page size: 0 would divide by zero, and a
    // range without blocks would leave the blocks without a start.
    if (!ReadUnsigned(page, d.pageSize) || d.pageSize == 0 || range.empty()) return false;
    std::string text;
    // Absent elements leave the defaults of d, but one that is there and cannot be read refuses
    // the whole file.
    if (v.Get("filler", text) && !ReadByte(text, d.filler)) return false;
    if (v.Get("checks", text) && !ReadBool(text, d.checks)) return false;
    return ParseFlashRange(d, range, &blocks);
}

}  // namespace

bool DkReadFlashLoaderFile(const std::string& given, FlashLoaderDescription& description) {
    std::string path = given;
    if (!ExpandInPlace(path)) {
        LogError(kFlBadPath, given);
        return false;
    }
    // Parsed into a local so that a refused file leaves the caller's description as it was.
    FlashLoaderDescription d;
    if (!ParseFile(path, d)) {
        LogError(kFlBadDescription, path);
        return false;
    }
    description = std::move(d);
    return true;
}

// Hands arguments to a loader already on the target by writing its __argvbuf, __argv and __argc.
// Each line of text is one argument, trimmed of blanks, and blank lines are skipped. For the lines
// -v and out.bin the strings go to offsets 0 and 3 and need 3 + 8 = 11 bytes. Returns 0, or
// kArgumentsFailed with the reason sent to sink.
std::int16_t DkSetProgramArguments(const std::string& text, const std::string& programPath,
                                   const DkFlashLoaderManager::ErrorSink& sink) {
    const auto fail = [&](const std::string& reason) {
        Report(sink, programPath, reason);
        return kArgumentsFailed;
    };
    DkExpression argcExpression;
    if (argcExpression.Compile("__argc", false) != 0) return fail(kFlNoArgc);
    DkValue argc;
    if (argcExpression.Evaluate(argc, false) != 0) return fail(kFlArgcValue);

    std::vector<std::string> arguments;
    std::size_t total = 0;
    std::istringstream lines(text);
    for (std::string piece; std::getline(lines, piece);) {
        const std::size_t a = piece.find_first_not_of(" \t"), b = piece.find_last_not_of(" \t");
        if (a == std::string::npos) continue;
        arguments.push_back(piece.substr(a, b - a + 1));
        total += arguments.back().size() + 1;
    }
    if (!arguments.empty()) {
        DkExpression argvExpression, bufferExpression;
        if (argvExpression.Compile("__argv", false) != 0 || bufferExpression.Compile("__argvbuf", false) != 0)
            return fail(kFlNoArgv);
        DkValue argv, buffer;
        if (argvExpression.Evaluate(argv, false) != 0 || bufferExpression.Evaluate(buffer, false) != 0)
            return fail(kFlArgvNoArrays);
        // The values of arrays decay to pointers; their variables keep the array types.
        const DkArrayType argvType = DkCVariableSymbol("__argv", DkContext()).GetType().AsArrayType();
        const DkArrayType bufferType = DkCVariableSymbol("__argvbuf", DkContext()).GetType().AsArrayType();
        if (!argvType.GetHandle() || !bufferType.GetHandle()) return fail(kFlArgvNoArrays);
        // Both sizes are checked before the first byte is written, so a list that is too long
        // changes nothing on the target.
        if (argvType.GetElementCount() < arguments.size()) return fail(Text(kFlArgvTooSmall, arguments.size()));
        if (bufferType.GetElementCount() < total) return fail(Text(kFlArgvBufTooSmall, total));
        DcLocation at;
        if (!buffer.GetLvalueLocation(at)) return fail(kFlArgvBufNoAddress);
        std::size_t offset = 0;
        for (std::size_t i = 0; i < arguments.size(); ++i) {
            const std::string& argument = arguments[i];
            std::vector<std::uint8_t> bytes(argument.begin(), argument.end());
            bytes.push_back(0);
            std::vector<std::uint8_t> status(bytes.size());
            if (DkContext().WriteMemory(8, at + static_cast<std::uint32_t>(offset),
                                        static_cast<std::uint32_t>(bytes.size()), bytes.data(), 8, status.data()) != 0)
                return fail(kFlArgvBufWrite);
            DkValue ignored;
            // Left to the expression evaluator, which knows the pointer type; the second argument
            // of the example gives __argv[1] = __argvbuf + 3.
            if (Evaluate("__argv[" + std::to_string(i) + "] = __argvbuf + " + std::to_string(offset), ignored) != 0)
                return fail(kFlArgvSet);
            offset += argument.size() + 1;
        }
    }
    // The count goes last: after a failure above, __argc still has its old value and does not
    // announce strings that are not there.
    DkValue count;
    if (count.SetSigned(static_cast<std::int64_t>(arguments.size())) != 0 || argc.Assign(count) != 0)
        return fail(kFlArgcSet);
    return 0;
}

// An undefined hook counts as success, as does a missing kernel, so callers need not know which
// hooks a macro file brings. Only a defined function whose evaluation fails gives kFailure.
std::int16_t DkCallMacroFunctionIfDefined(const std::string& name, const DkFlashLoaderManager::ErrorSink& sink) {
    const DkKernelFunctions_1* kernel = DkKernelTable();
    if (!kernel) return 0;
    bool defined = false;
    kernel->FirstMacroFunction();
    DkMacroFunctionRecord record{};
    while (kernel->NextMacroFunction(&record))
        if (record.kind == 0 && record.name && name == record.name) defined = true;
    if (!defined) return 0;
    DkValue result;
    if (Evaluate(name + "()", result) != 0) {
        if (sink) sink(Text(kFlMacroFailed, name).c_str());
        return kFailure;
    }
    return 0;
}

// Is itself the breakpoint at the loader's FlashBreak, so that Execute() can keep the state of a
// functions run in its members from one hit to the next. One object serves all loaders of a run,
// so RunFunctions() has to set that state anew for each.
struct DkFlashLoaderManager::Impl : public DkBreakpoint {
    Impl(ErrorSink s, bool q, DkFlashLoaderUi* u)
        : sink(std::move(s)), quiet(q), ui(u),
          base([](std::uint32_t severity, const std::string& text) { DkLogText(severity, text); }) {}

    ErrorSink sink;
    bool quiet;
    DkFlashLoaderUi* ui;
    std::vector<FlashLoaderDescription> descriptions;
    // Where each description came from (its file, or its program), for the messages about it.
    std::vector<std::string> sources;
    std::string currentSource;
    FlashLoaderDescription current;
    std::string inputPath, loaderPath;
    SimpleCodeFile base;

    DcLocation initEntry, writeEntry, eraseWriteEntry, flashBreak, configureEntry, checksumEntry, bufferStart,
        bufferEnd;
    // params stands for theFlashParams on the target, hostParams for a copy filled on the host.
    // The loader's answers are read through params; hostParams is not refreshed from them.
    DkValue params, hostParams;
    bool configurePending = false, checksumSupported = false, checks = true, checksumPending = false;

    std::vector<FlashWriteUnit> units;
    std::size_t nextUnit = 0;
    std::atomic<std::uint32_t> unitsWritten{0};
    SimpleCodeFile input{[](std::uint32_t severity, const std::string& text) { DkLogText(severity, text); }};
    std::size_t checksumsRequested = 0;
    std::uint16_t expectedChecksum = 0;
    std::uint32_t checkedStart = 0, checkedLength = 0;
    std::atomic<std::int16_t> runResult{kFailure};

    // A null text reports a failure that this code has no words of its own for. Without a sink the
    // answer is 0.
    int Sink(const char* text) { return sink ? sink(text) : 0; }

    // Arguments and macro in overrides win over those in the file, but only if they are not empty.
    // Both lists grow together, since Run() finds the source of a description by its index.
    bool AddFile(const std::string& path, const FlashLoaderDescription* overrides) {
        FlashLoaderDescription d;
        if (!DkReadFlashLoaderFile(path, d)) return false;
        if (overrides) {
            if (!overrides->arguments.empty()) d.arguments = overrides->arguments;
            if (!overrides->macroPath.empty()) d.macroPath = overrides->macroPath;
        }
        descriptions.push_back(std::move(d));
        sources.push_back(path);
        return true;
    }

    std::int16_t Run();
    std::int16_t RunStandalone(const FlashLoaderDescription& d);
    std::int16_t RunFunctions(const FlashLoaderDescription& d);
    bool LoadMacro(const FlashLoaderDescription& d);
    std::int16_t FinishMacro(const FlashLoaderDescription& d, bool succeeded);
    bool PrepareInput(const FlashLoaderDescription& d);
    std::int16_t LoadProgram(const FlashLoaderDescription& d);
    bool SetMember(std::uint32_t index, std::int64_t number);
    bool SetPointerMember(std::uint32_t index, std::uint32_t address);
    bool Call(const char* name, const DcLocation& entry, const FlashWriteUnit* unit);
    bool CallInit();
    bool CallWrite(const FlashWriteUnit& unit);
    bool CallChecksum(const SimpleCodeRecord& record);
    int Execute() override;
};

std::int16_t DkFlashLoaderManager::Impl::Run() {
    if (descriptions.empty()) return 0;
    bool anyRange = false;
    for (std::size_t i = 0; i < descriptions.size(); ++i) {
        const FlashLoaderDescription& a = descriptions[i];
        anyRange = anyRange || a.hasRange;
        // Overlaps are only warned about. A loader without a range works on the whole image, so it
        // is reported against every other loader; the message counts loaders from 1.
        for (std::size_t j = i + 1; j < descriptions.size(); ++j) {
            const FlashLoaderDescription& b = descriptions[j];
            const auto within = [&](std::uint32_t x) { return b.rangeStart <= x && x <= b.rangeEnd; };
            if (!a.hasRange || !b.hasRange ||
                (a.segmentName == b.segmentName && (within(a.rangeStart) || within(a.rangeEnd))))
                DkLogText(kDkLogWarning, Text(kFlOverlap, i + 1, j + 1));
        }
    }
    // Ranges are cut out of the image's records, so these must be read first. Loaders without a
    // range get the image by its path alone.
    if (anyRange) {
        const std::int16_t status = base.Read(base.BasePath());
        if (status != 0) {
            Sink(nullptr);
            return status;
        }
    }
    for (std::size_t i = 0; i < descriptions.size(); ++i) {
        // A copy, so that variables are expanded when the loader's turn comes and the stored
        // description keeps its text as given.
        FlashLoaderDescription d = descriptions[i];
        currentSource = sources[i];
        const std::string program = d.programPath;
        if (!ExpandInPlace(d.programPath)) {
            LogError(kFlBadPath, program);
            return kFailure;
        }
        const std::string macro = d.macroPath;
        if (!ExpandInPlace(d.macroPath)) {
            LogError(kFlBadPath, macro);
            return kFailure;
        }
        std::int16_t status = kFailure;
        if (d.kind == FlashLoaderDescription::kStandalone)
            status = RunStandalone(d);
        else if (d.kind == FlashLoaderDescription::kFunctions)
            status = RunFunctions(d);
        if (status != 0) return status;
    }
    for (const SimpleCodeRecord& r : base.Records()) {
        // A record of 256 bytes at 0x1000 with 128 taken gives "128 out of 256 bytes" and the
        // range 0x00001000 to 0x000010FF, which is the whole record and not just the missing part.
        // The test also skips empty records, for which the size - 1 below would wrap.
        if (r.taken >= r.data.size()) continue;
        char text[256];
        std::snprintf(text, sizeof text,
                      "%ld out of %ld bytes from data record %s:[0x%08lX,0x%08lX] will not be flashed",
                      static_cast<long>(r.data.size() - r.taken), static_cast<long>(r.data.size()),
                      SimpleCode::SegmentName(r.segmentType).c_str(), static_cast<unsigned long>(r.address),
                      static_cast<unsigned long>(r.address + r.data.size() - 1));
        DkLogText(kDkLogWarning, std::string("Flash download warning: ") + text);
        base.SetWarnings();
    }
    if (base.Warnings())
        platform::ShowPrompt({kFlWarnings, "", platform::Reporter::Buttons::Ok, platform::Reporter::Icon::Warning});
    return 0;
}

bool DkFlashLoaderManager::Impl::LoadMacro(const FlashLoaderDescription& d) {
    if (d.macroPath.empty()) return true;
    if (DkKernelTable()->AddMacroFile(d.macroPath.c_str(), 1, nullptr, 0) == 0) return true;
    Sink(nullptr);
    return false;
}

// The macro file is unloaded whatever the outcome: one left behind by a failed loader would
// still answer the next loader's and the application's set-up hooks.
std::int16_t DkFlashLoaderManager::Impl::FinishMacro(const FlashLoaderDescription& d, bool succeeded) {
    if (d.macroPath.empty()) return 0;
    std::int16_t status = 0;
    // The exit hook runs only after a success, and before the file that may define it is removed.
    if (succeeded) status = DkCallMacroFunctionIfDefined("execUserFlashExit", sink);
    DkKernelTable()->RemoveMacroFile(d.macroPath.c_str());
    return status;
}

// Leaves the loader's input file in inputPath, which Expand() also answers for $FLASH_FILEPATH$. A
// range gets a file of its own, no range the whole image.
bool DkFlashLoaderManager::Impl::PrepareInput(const FlashLoaderDescription& d) {
    if (d.hasRange) {
        const std::string path = base.WriteRangeFile(d.segmentName, d.rangeStart, d.rangeEnd);
        if (path.empty()) {
            Sink(nullptr);
            return false;
        }
        inputPath = path;
    } else {
        base.SkipRangeFile();
        inputPath = base.BasePath();
    }
    return true;
}

std::int16_t DkFlashLoaderManager::Impl::LoadProgram(const FlashLoaderDescription& d) {
    // Reset after loading, flash mode (the flash set-up hooks), a prefix program.
    static constexpr std::uint8_t kLoaderOptions[4] = {1, 0, 1, 0};
    return static_cast<std::int16_t>(DkLoadApplication(d.programPath.c_str(), kLoaderOptions));
}

std::int16_t DkFlashLoaderManager::Impl::RunStandalone(const FlashLoaderDescription& d) {
    // The macro file comes before the load because the load calls set-up hooks that it may define.
    // After this line each exit goes through finish, or the file would stay loaded.
    if (!LoadMacro(d)) return kFailure;
    std::int16_t status = kFailure;
    // Unloads the macro file and picks the result: the loader's own failure wins, and after a
    // success a failing exit hook still turns it into a failure.
    const auto finish = [&](std::int16_t result) {
        const std::int16_t macro = FinishMacro(d, result == 0);
        return result != 0 ? result : macro;
    };
    if (!PrepareInput(d)) return finish(kFailure);
    if ((status = LoadProgram(d)) != 0) return finish(status);
    // Needs the symbols of the loaded program, so it cannot move before LoadProgram().
    if ((status = DkSetProgramArguments(d.arguments, d.programPath, sink)) != 0) return finish(status);
    loaderPath = d.programPath;
    {
        // The block ends the subscription before the exit code is looked at. An abort is told
        // apart from a normal end here, since both stop the target.
        PrefixProgramWaiter waiter(quiet, ui);
        if (DkGo() != 0) return finish(kFailure);
        while (waiter.Poll()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (waiter.Aborted()) {
            DkLogError(kFlAborted);
            return finish(kLoaderFailed);
        }
    }
    std::string exitCode = "$EXIT_CODE$";
    // Compared as text, so anything but a plain 0 is a failure, as is an exit code that cannot be
    // expanded.
    if (!ExpandInPlace(exitCode) || exitCode != "0") {
        DkLogError(kFlExitCode);
        return finish(kLoaderFailed);
    }
    return finish(0);
}

// Changes the host's copy only; the target sees it when Call() assigns the whole structure.
// Members go by position, so the loader's structure must keep their order.
bool DkFlashLoaderManager::Impl::SetMember(std::uint32_t index, std::int64_t number) {
    DkValue value, member;
    return value.SetSigned(number) == 0 && hostParams.Member(index, member) == 0 && member.Assign(value) == 0;
}

bool DkFlashLoaderManager::Impl::SetPointerMember(std::uint32_t index, std::uint32_t address) {
    char text[32];
    std::snprintf(text, sizeof text, "(char*)0x%X", static_cast<unsigned>(address));
    DkValue pointer, member;
    return Evaluate(text, pointer) == 0 && hostParams.Member(index, member) == 0 && member.Assign(pointer) == 0;
}

// Only prepares a call; the loader runs when DkGo() is called or Execute() returns kContinue. The
// execution location is moved last, and only if the data and the parameters got through, so a
// failure there leaves it where it was.
bool DkFlashLoaderManager::Impl::Call(const char* name, const DcLocation& entry, const FlashWriteUnit* unit) {
    bool ok = true;
    if (unit) {
        std::vector<std::uint8_t> status(unit->count);
        ok = DkContext::GetGlobalContext().WriteMemory(8, bufferStart, unit->count, unit->data.data(), 8,
                                                       status.data()) == 0;
    }
    ok = ok && params.Assign(hostParams) == 0 && DkContext::GetGlobalContext().SetLocation(entry) == 0;
    if (!ok) LogError(kFlCallFailed, name);
    return ok;
}

bool DkFlashLoaderManager::Impl::CallInit() {
    if (!SetPointerMember(0, current.rangeStart)) {
        LogError(kFlCallFailed, "FlashInit");
        return false;
    }
    return Call("FlashInit", initEntry, nullptr);
}

bool DkFlashLoaderManager::Impl::CallWrite(const FlashWriteUnit& unit) {
    const char* name = unit.erase ? "FlashErase & FlashWrite" : "FlashWrite";
    // Member 1 carries the byte count in, and Execute() reads the loader's answer from it
    // afterwards. Member 4, the block size, is set only for a unit that erases; a later plain
    // write still sends the old value along.
    const bool ok = SetPointerMember(0, unit.address) && SetMember(1, unit.count) && SetMember(2, unit.offset) &&
                    SetPointerMember(3, static_cast<std::uint32_t>(bufferStart.GetAddress())) &&
                    (!unit.erase || SetMember(4, unit.blockSize));
    if (!ok) {
        LogError(kFlCallFailed, name);
        return false;
    }
    return Call(name, unit.erase ? eraseWriteEntry : writeEntry, &unit);
}

// The start and length of the record go in, and the checksum comes back in member 1 in place of
// the length.
bool DkFlashLoaderManager::Impl::CallChecksum(const SimpleCodeRecord& record) {
    if (!SetPointerMember(0, record.address) || !SetMember(1, static_cast<std::int64_t>(record.data.size()))) {
        LogError(kFlCallFailed, "FlashChecksum");
        return false;
    }
    return Call("FlashChecksum", checksumEntry, nullptr);
}

std::int16_t DkFlashLoaderManager::Impl::RunFunctions(const FlashLoaderDescription& d) {
    current = d;
    if (!LoadMacro(d)) return kFailure;
    const auto finish = [&](std::int16_t result) {
        const std::int16_t macro = FinishMacro(d, result == 0);
        return result != 0 ? result : macro;
    };
    if (!PrepareInput(d)) return finish(kFailure);
    std::int16_t status = input.Read(inputPath);
    if (status != 0) return finish(status);
    if ((status = LoadProgram(d)) != 0) return finish(status);

    // Entry points and buffer bounds that the host cannot do without. They can be looked up only
    // once the loader's symbols are loaded.
    const std::pair<const char*, DcLocation*> required[] = {
        {"FlashInitEntry", &initEntry}, {"FlashWriteEntry", &writeEntry},   {"FlashEraseWriteEntry", &eraseWriteEntry},
        {"FlashBreak", &flashBreak},    {"FlashBufferStart", &bufferStart}, {"FlashBufferEnd", &bufferEnd}};
    for (const auto& [name, location] : required) {
        if (!FindEntry(name, *location)) {
            LogError(kFlMissingSymbol, name);
            return finish(kFailure);
        }
    }
    params = DkValue();
    if (Evaluate("theFlashParams", params) != 0) {
        LogError(kFlMissingSymbol, "theFlashParams");
        return finish(kFailure);
    }
    // Copied from the target so that it has the structure's type and the start values of members
    // that no call sets.
    hostParams = DkValue();
    hostParams.CopyFrom(params);

    configurePending = checksumSupported = false;
    DcLocation ignored;
    // FlashConfigure says that the loader has the step, FlashConfigureEntry where to enter it. A
    // step without its entry is logged and left out, and the run goes on; the checksum below is
    // treated the same way.
    if (FindEntry("FlashConfigure", ignored)) {
        if (FindEntry("FlashConfigureEntry", configureEntry))
            configurePending = true;
        else
            LogError(kFlMissingSymbol, "FlashConfigureEntry");
    }
    if (FindEntry("FlashChecksum", ignored)) {
        if (FindEntry("FlashChecksumEntry", checksumEntry))
            checksumSupported = true;
        else
            LogError(kFlMissingSymbol, "FlashChecksumEntry");
    }

    checks = d.checks;
    // Signed, so that an end below the start gives a negative size and is refused instead of
    // wrapping to a huge one.
    const std::int64_t bufferSize =
        static_cast<std::int64_t>(bufferEnd.GetAddress()) - static_cast<std::int64_t>(bufferStart.GetAddress());
    if (bufferSize < static_cast<std::int64_t>(d.pageSize) || d.pageSize == 0) {
        Sink(Text(kFlBufferTooSmall, bufferSize, d.pageSize).c_str());
        return finish(kFailure);
    }
    // Rounded down to whole pages: a buffer of 2304 bytes with pages of 512 is used for 4 * 512 =
    // 2048.
    const std::uint32_t usable = static_cast<std::uint32_t>(bufferSize) / d.pageSize * d.pageSize;
    FlashWritePlan plan = PlanFlashWrites(input.Records(), usable, d.pageSize, d.filler, d.blocks);
    // Data outside every block, or records out of order, cannot be cut into writes the loader
    // can take: refused before anything is programmed.
    if (plan.error != FlashPlanError::kNone) {
        LogError(kFlBadDescription, currentSource);
        return finish(kFailure);
    }
    units = std::move(plan.units);

    // The loader comes to FlashBreak after each call, where Execute() takes over. It is set before
    // the first start, or the end of FlashInit would pass unseen.
    SetLocation(flashBreak);
    SetKind(kDkBreakpointCode);
    if (Set() != 0) return finish(kFailure);
    if (!CallInit()) {
        Remove();
        return finish(kFailure);
    }
    // Holds unless Execute() gets to the end, so a failed DkGo() or a stop elsewhere counts as a
    // failure too.
    runResult = kFailure;
    nextUnit = 0;
    unitsWritten = 0;
    checksumsRequested = 0;
    checksumPending = false;
    const bool progress = !quiet && ui;
    if (progress) ui->OpenProgress(kFlProgramming, static_cast<std::uint32_t>(units.size()));
    bool aborted = false;
    {
        PrefixProgramWaiter waiter(quiet, ui);
        if (DkGo() == 0) {
            while (waiter.Poll()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                if (progress) ui->SetProgress(unitsWritten);
            }
        }
        aborted = waiter.Aborted();
    }
    if (progress) ui->CloseProgress();
    Remove();
    if (aborted) {
        DkLogError(kFlAborted);
        return finish(kLoaderFailed);
    }
    return finish(runResult);
}

// Called at each hit of FlashBreak: judges the call just finished, then prepares the next one.
// With FlashConfigure, two units and one record to verify there are five hits: the first, after
// FlashInit, starts the configuration, the next two the writes, the fourth the checksum, and the
// fifth compares it and stops with runResult 0.
int DkFlashLoaderManager::Impl::Execute() {
    std::uint64_t answer = 0;
    if (checks || checksumPending) {
        DkValue member;
        const std::uint16_t status = params.Member(1, member);
        if (status != 0) {
            runResult = static_cast<std::int16_t>(status);
            return kStop;
        }
        if (!member.GetInteger(&answer)) {
            runResult = kFailure;
            return kStop;
        }
    }
    // Nonzero is an error from the init, configure or write step. In the checksum phase checks is
    // off, since there it is a legal result.
    if (checks && answer != 0) {
        runResult = kFailure;
        return kStop;
    }
    if (configurePending) {
        configurePending = false;
        if (DkSetProgramArguments(current.arguments, current.programPath, sink) != 0 ||
            DkContext::GetGlobalContext().SetLocation(configureEntry) != 0) {
            LogError(kFlCallFailed, "FlashConfigure");
            runResult = kFailure;
            return kStop;
        }
        return kContinue;
    }
    if (nextUnit < units.size()) {
        if (!CallWrite(units[nextUnit])) {
            runResult = kFailure;
            return kStop;
        }
        // The unit is only handed over here; whether it worked is learned at the next hit.
        ++nextUnit;
        ++unitsWritten;
        return kContinue;
    }
    if (checksumSupported) {
        if (checksumsRequested > 0 && answer != expectedChecksum) {
            LogError(kFlChecksum, Hex(checkedStart), Hex(checkedStart + checkedLength - 1));
            runResult = kFailure;
            return kStop;
        }
        const std::vector<SimpleCodeRecord>& records = input.Records();
        // Verifies the input's records and not the planned units, so filler bytes are not part of
        // the sum.
        if (checksumsRequested < records.size()) {
            const SimpleCodeRecord& record = records[checksumsRequested];
            if (!CallChecksum(record)) {
                runResult = kFailure;
                return kStop;
            }
            expectedChecksum = Crc16Xmodem(record.data.data(), record.data.size());
            checkedStart = record.address;
            checkedLength = static_cast<std::uint32_t>(record.data.size());
            ++checksumsRequested;
            checksumPending = true;
            // A checksum is normally not zero and would be taken for an error code. RunFunctions()
            // sets checks again for the next loader.
            checks = false;
            return kContinue;
        }
    }
    runResult = 0;
    return kStop;
}

DkFlashLoaderManager::DkFlashLoaderManager(ErrorSink sink, bool quiet, DkFlashLoaderUi* ui)
    : impl_(std::make_unique<Impl>(std::move(sink), quiet, ui)) {}

DkFlashLoaderManager::~DkFlashLoaderManager() = default;

bool DkFlashLoaderManager::AddLoader(const FlashLoaderDescription& description) {
    // A program path with .xml in it names a description file. The caller's arguments and macro
    // then override the file's, and the other fields given are not used.
    if (description.programPath.find(".xml") != std::string::npos)
        return impl_->AddFile(description.programPath, &description);
    // A command line's "functions" description cannot be planned without pages.
    if (description.kind == FlashLoaderDescription::kFunctions && description.pageSize == 0) {
        LogError(kFlBadDescription, description.programPath);
        return false;
    }
    impl_->descriptions.push_back(description);
    impl_->sources.push_back(description.programPath);
    return true;
}

bool DkFlashLoaderManager::AddLoaderFile(const std::string& path) { return impl_->AddFile(path, nullptr); }

const std::vector<FlashLoaderDescription>& DkFlashLoaderManager::Descriptions() const { return impl_->descriptions; }

// Writes the image beside the debug file and makes it the base only if the conversion worked;
// otherwise an earlier base path stays.
bool DkFlashLoaderManager::ConvertImage(const std::string& debugFile) {
    const std::string image = ImagePath(debugFile);
    const DkKernelFunctions_1* kernel = DkKernelTable();
    if (!kernel || kernel->ConvertFile(debugFile.c_str(), image.c_str(), 0) != 0) {
        impl_->Sink(nullptr);
        return false;
    }
    impl_->base.SetBasePath(image);
    return true;
}

// Takes an image made earlier. Both files must exist, as their times are compared, but an image
// older than the debug file is only reported and used all the same.
bool DkFlashLoaderManager::UseImageFile(const std::string& debugFile) {
    const std::string image = ImagePath(debugFile);
    std::error_code error;
    const auto debugTime = std::filesystem::last_write_time(platform::ToPosixPath(debugFile), error);
    if (error) {
        impl_->Sink(Text(kFlOpenFailed, debugFile).c_str());
        return false;
    }
    const auto imageTime = std::filesystem::last_write_time(platform::ToPosixPath(image), error);
    if (error) {
        impl_->Sink(Text(kFlOpenFailed, image).c_str());
        return false;
    }
    if (debugTime > imageTime) impl_->Sink(kFlImageOlder);
    impl_->base.SetBasePath(image);
    return true;
}

std::int16_t DkFlashLoaderManager::Run() { return impl_->Run(); }

// Matches the whole text only, not a variable inside a longer one. false means that the name is
// not known here or that no input file has been prepared yet.
bool DkFlashLoaderManager::Expand(std::string& text) {
    if (text == "$FLASH_FILEPATH$") {
        if (impl_->inputPath.empty()) return false;
        text = impl_->inputPath;
        return true;
    }
    if (text == "$FLASH_LOADER_PATH$") {
        text = impl_->loaderPath;
        return true;
    }
    return false;
}
