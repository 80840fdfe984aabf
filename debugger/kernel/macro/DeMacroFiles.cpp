/*
 * Keeps the loaded macro files in load order, each entry owning the statement tree parsed from its
 * text. Loading reads the file, parses it behind the file start text, stores the tree under a new
 * entry and then declares what the tree defines. Unloading goes the other way: the symbols are
 * removed by owner name before the entry and its tree are destroyed. Text made by the kernel takes
 * the same parse and declare steps, but belongs to a permanent internal owner outside the list.
 */
#include "debugger/kernel/macro/DeMacroFiles.h"

#include <memory>
#include <vector>

#include "debugger/kernel/expr/DeCOperators.h"
#include "debugger/kernel/expr/DeEvalScope.h"
#include "debugger/kernel/expr/DeHostData.h"
#include "debugger/kernel/expr/DeKernelHooks.h"
#include "debugger/kernel/expr/DeMacroSymbols.h"
#include "debugger/kernel/expr/DeTexts.h"
#include "debugger/kernel/expr/DeValue.h"
#include "debugger/kernel/macro/DeParser.h"
#include "platform/InputFile.h"

namespace {

constexpr std::uint16_t kFailed = 0xffff;

// A loaded file: its name and its definitions.
class DeMacroFile final : public DeMacroOwner {
public:
    explicit DeMacroFile(std::string name) : name_(std::move(name)) {}
    const std::string& Name() const override { return name_; }
    // The stored pointer keeps the tree alive as long as its owner. A loaded file gets one tree,
    // while the internal owner gains one with each text that parses.
    void Keep(DeCodeOpPtr unit) { units_.push_back(std::move(unit)); }

private:
    std::string name_;
    std::vector<DeCodeOpPtr> units_;
};

// The entries are held by pointer so that a growing or shifting vector does not move them: the
// owner passed to Declare and the text returned by DeGetMacroFileName stay at one address until
// their entry is erased.
std::vector<std::unique_ptr<DeMacroFile>>& Files() {
    static std::vector<std::unique_ptr<DeMacroFile>> files;
    return files;
}

// Since this owner is not in Files(), it is not counted, has no index and is not visited by
// DeUnloadAllMacroFiles.
DeMacroFile& Internal() {
    static DeMacroFile internal("<internal>");
    return internal;
}

void Log(int severity, const std::string& text) {
    if (DeHooks().log) DeHooks().log(severity, text);
}

// The buffer receives the message even when `report` is false; the flag governs only the log.
void Report(const std::string& text, bool report, char* buffer, std::size_t length) {
    if (report) Log(3, text);
    DeCopyToBuffer(text, buffer, length);
}

// Without a hook, or when the hook refuses, the name is used as given. Loading and unloading both
// expand, because entries are stored and compared under the expanded name.
std::string Expanded(const std::string& name) {
    std::string expanded;
    if (DeHooks().expandPath && DeHooks().expandPath(name, expanded)) return expanded;
    return name;
}

// The file's text up to its first zero byte; false when it cannot be read or is no regular
// file (a folder, a FIFO that would block, a device that never ends).
bool ReadText(const std::string& path, std::string& text) {
    std::string reason;
    if (!platform::ReadInputFile(path, text, reason)) return false;
    if (const auto zero = text.find('\0'); zero != std::string::npos) text.erase(zero);
    return true;
}

std::string SyntaxError(const DeParseState& state, const std::string& name) {
    return DeFormatText(kDeMacroSyntaxError,
                        {state.message, name, std::to_string(state.errorLine), std::to_string(state.errorColumn)});
}

}  // namespace

std::uint16_t DeLoadMacroFile(const std::string& given, bool report, char* buffer, std::size_t length) {
    const std::string name = Expanded(given);
    std::string text;
    if (!ReadText(name, text)) {
        Report(DeFormatText(kDeMacroFileNotOpened, {name}), report, buffer, length);
        return kFailed;
    }
    DeParseState state;
    if (DeParseText(kDeFileStart + text, DuContext::Global(), DeRegisterSource(name), state) != 0 || !state.statement) {
        Report(SyntaxError(state, name), report, buffer, length);
        return kFailed;
    }
    // The entry must exist before Declare runs, because Declare takes it as the owner and the
    // failure path below finds it by name.
    Files().push_back(std::make_unique<DeMacroFile>(name));
    DeMacroFile& file = *Files().back();
    file.Keep(state.statement);
    try {
        state.statement->Declare(file);
    } catch (const DeExprException& error) {
        Report(DeErrorReport(error), report, buffer, length);
        // Declare may throw after some definitions are made, so they are taken back here. The
        // unexpanded name is passed because unloading expands it itself.
        DeUnloadMacroFile(given);
        Log(3, DeFormatText(kDeMacroFileUnloaded, {name}));
        return kFailed;
    }
    Log(1, DeFormatText(kDeMacroFileLoaded, {name}));
    return 0;
}

std::uint16_t DeUnloadMacroFile(const std::string& given) {
    const std::string name = Expanded(given);
    auto& files = Files();
    for (auto it = files.begin(); it != files.end(); ++it) {
        if ((*it)->Name() != name) continue;
        // Symbols go first, while their owner and its tree still exist; the erase below destroys
        // both and invalidates the iterator, hence the immediate return.
        DeRemoveMacroSymbolsOf(name);
        files.erase(it);
        return 0;
    }
    return kFailed;
}

std::uint16_t DeUnloadAllMacroFiles() {
    while (!Files().empty()) {
        DeRemoveMacroSymbolsOf(Files().front()->Name());
        Files().erase(Files().begin());
    }
    return 0;
}

std::uint32_t DeGetMacroFileCount() { return static_cast<std::uint32_t>(Files().size()); }

// Places shift when an earlier file is unloaded: with three files, removing place 0 turns place 1
// into place 0. An index past the end gives null.
const char* DeGetMacroFileName(std::uint32_t index) {
    return index < Files().size() ? Files()[index]->Name().c_str() : nullptr;
}

std::uint16_t DeParseMacroText(const std::string& text) {
    DeParseState state;
    if (DeParseText(kDeFileStart + text, DuContext::Global(), DeRegisterSource(Internal().Name()), state) != 0 ||
        !state.statement) {
        Log(3, SyntaxError(state, Internal().Name()));
        return kFailed;
    }
    Internal().Keep(state.statement);
    try {
        state.statement->Declare(Internal());
    } catch (const DeExprException& error) {
        Log(3, DeErrorReport(error));
        // The whole text is logged as well, since there is no file in which the reported position
        // could be looked up.
        Log(3, DeFormatText(kDeInternalMacroFailed, {text}));
        return kFailed;
    }
    return 0;
}

// An undefined name counts as success, which lets callers run optional hooks without asking first;
// a symbol that holds no host object is a failure.
std::uint16_t DeRunMacroFunction(const std::string& name, const DuContext& context) {
    const auto storage = DeLookupMacroSymbol(name);
    if (!storage) return 0;
    if (!storage->HoldsHost()) return kFailed;
    try {
        DeEvalScope scope = DeEvalScope::ForContext(context);
        // The call node has neither callee expression nor arguments: it serves only to apply the
        // host object already looked up, and the result is dropped.
        DeCallOp call(nullptr, {});
        DeValue result;
        call.ApplyHost(result, storage->Host(), scope);
        return 0;
    } catch (const DeExprException& error) {
        Log(3, DeErrorReport(error));
        return kFailed;
    }
}

void DeRegisterClientMacroFunction(std::uint32_t clientId, const std::string& name, const std::string& paramText,
                                   std::uint32_t argumentCount, std::uintptr_t cookie) {
    DeDefineMacroFunction(name, std::make_unique<DeHostPluginFunctionData>(clientId, name, paramText, argumentCount, cookie),
                          kDeClientFunction, nullptr);
}
