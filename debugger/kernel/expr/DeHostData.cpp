/*
 * Implements the values that live on the debugger's side of an expression: strings, pointers into
 * macro storage, files and callable functions. Clones of a string are independent, while clones of
 * a pointer or a file share what lies behind them, so closing a file through one closes it for the
 * others. Misuse is raised as a numbered DeSubExprException, but a file that cannot be opened is
 * logged and yields a value that is not open. Hooks supply logging, path expansion and client
 * calls, and each is tested for presence before use.
 */
#include "debugger/kernel/expr/DeHostData.h"

#include <cerrno>
#include <filesystem>

#include "debugger/kernel/expr/DeKernelHooks.h"
#include "debugger/kernel/expr/DeTexts.h"
#include "debugger/kernel/expr/DeValue.h"
#include "debugger/kernel/model/DeSubExprException.h"

namespace {

constexpr int kEqual = 11, kNotEqual = 12, kLess = 13, kLessEqual = 14, kGreater = 15, kGreaterEqual = 16;

// order is the sign of a three-way comparison: abc against abd gives a negative order, so kLess
// and kNotEqual hold.
bool Ordered(int code, int order) {
    switch (code) {
        case kEqual: return order == 0;
        case kNotEqual: return order != 0;
        case kLess: return order < 0;
        case kLessEqual: return order <= 0;
        case kGreater: return order > 0;
        case kGreaterEqual: return order >= 0;
        default: throw DeSubExprException(15);
    }
}

void Log(int severity, const std::string& text) {
    if (DeHooks().log) DeHooks().log(severity, text);
}

// The name with argument variables expanded, a relative result taken in the project folder. The
// process's working directory is never changed: other threads rely on it.
bool ExpandFileName(const std::string& name, std::string& path) {
    const DeKernelHooks& hooks = DeHooks();
    std::string expanded = name;
    // Without the hook the name is used as given; a hook that fails stops the open.
    if (hooks.expandPath && !hooks.expandPath(name, expanded)) return false;
    std::filesystem::path file(expanded);
    std::string project;
    // With the project at /work/p, out.txt becomes /work/p/out.txt. A project text that still
    // holds a $ was not fully expanded and is not used, so the path stays relative.
    if (file.is_relative() && hooks.expandPath && hooks.expandPath("$PROJ_DIR$", project) && !project.empty() &&
        project.find('$') == std::string::npos)
        file = std::filesystem::path(project) / file;
    path = file.string();
    return true;
}

}  // namespace

std::unique_ptr<DeHostData> DeHostStringData::Clone() const { return std::make_unique<DeHostStringData>(text_); }

std::string DeHostStringData::ToText(bool quoted) const { return quoted ? "\"" + text_ + "\"" : text_; }

bool DeHostStringData::Compare(int code, const DeHostData& other) const {
    const int order = text_.compare(other.AsString().text_);
    return Ordered(code, order);
}

std::unique_ptr<DeHostData> DeHostPointerData::Clone() const { return std::make_unique<DeHostPointerData>(*this); }

std::string DeHostPointerData::ToText(bool) const { return DeText(kDeHostPointerText); }

bool DeHostPointerData::Compare(int code, const DeHostData& other) const {
    const DeHostPointerData& that = other.AsPointer();
    const bool same = storage_ == that.storage_;
    if (code == kEqual) return same && offset_ == that.offset_;
    if (code == kNotEqual) return !(same && offset_ == that.offset_);
    // Checked before the storages so that an unknown code raises 15 even for unrelated pointers,
    // where an ordering raises 4.
    if (code < kLess || code > kGreaterEqual) throw DeSubExprException(15);
    if (!same) throw DeSubExprException(4);
    // The whole-storage marker orders above every offset.
    const auto a = static_cast<std::uint32_t>(offset_);
    // The cast makes kWhole 0xffffffff, so offset 4 against kWhole gives -1.
    const auto b = static_cast<std::uint32_t>(that.offset_);
    return Ordered(code, a < b ? -1 : a > b ? 1 : 0);
}

struct DeHostFileData::State {
    std::string name;
    std::FILE* stream = nullptr;
    // Runs when the last clone goes. Close sets stream to null, so a stream closed by hand is not
    // closed twice.
    ~State() {
        if (stream) std::fclose(stream);
    }
};

bool DeHostFileData::IsValidMode(const std::string& mode) {
    if (mode.empty() || mode.size() > 3) return false;
    if (mode[0] != 'r' && mode[0] != 'w' && mode[0] != 'a') return false;
    for (std::size_t i = 1; i < mode.size(); ++i)
        if (mode[i] != 'b' && mode[i] != 't' && mode[i] != '+') return false;
    // Three letters need two different ones after the first, one of them +: rb+ passes, rbt and
    // r++ fail.
    if (mode.size() == 3) return mode[1] != mode[2] && (mode[1] == '+' || mode[2] == '+');
    return true;
}

DeHostFileData::DeHostFileData(const std::string& name, const std::string& mode) : state_(std::make_shared<State>()) {
    // state_ is set before the checks, so an early return leaves a usable object with a null
    // stream, which IsOpen reports.
    state_->name = name;
    if (!IsValidMode(mode)) {
        Log(3, DeFormatText(kDeBadFileMode, {mode}));
        return;
    }
    std::string path;
    if (!ExpandFileName(name, path)) {
        Log(2, DeFormatText(kDeFileNotOpened, {name}));
        return;
    }
    // The C library of this host knows no text mode: "t" means what no letter means.
    std::string hostMode;
    for (char c : mode)
        if (c != 't') hostMode += c;
    state_->stream = std::fopen(path.c_str(), hostMode.c_str());
    if (!state_->stream) Log(2, DeFormatText(kDeFileNotOpened, {name}));
}

std::unique_ptr<DeHostData> DeHostFileData::Clone() const {
    return std::unique_ptr<DeHostData>(new DeHostFileData(state_));
}

std::string DeHostFileData::ToText(bool) const {
    return IsOpen() ? DeFormatText(kDeOpenFileText, {state_->name}) : "<NULL>";
}

bool DeHostFileData::IsOpen() const { return state_->stream != nullptr; }

std::FILE* DeHostFileData::Stream() const {
    // Reading, writing, rewinding and closing all go through here, so after a failed open or an
    // earlier Close they end in error 14 and do not reach the C library with a null stream.
    if (!state_->stream) throw DeSubExprException(14);
    return state_->stream;
}

void DeHostFileData::Close() const {
    std::fclose(Stream());
    state_->stream = nullptr;
}

void DeHostFileData::Rewind() const { std::rewind(Stream()); }

void DeHostFileData::WriteText(const std::string& text) const { std::fwrite(text.data(), 1, text.size(), Stream()); }

void DeHostFileData::WriteBytes(const std::uint8_t* data, std::size_t count) const {
    std::fwrite(data, 1, count, Stream());
}

int DeHostFileData::ReadHexValue(std::uint32_t& value) const {
    unsigned long number = 0;
    if (std::fscanf(Stream(), "%lx", &number) != 1) return -1;
    // Keeps the low 32 bits where unsigned long is wider: 1ffffffff reads as ffffffff. When no
    // number matched, value was left as it was.
    value = static_cast<std::uint32_t>(number);
    return 0;
}

std::uint32_t DeHostFileData::ReadByte(std::uint8_t& byte) const {
    const int c = std::fgetc(Stream());
    // EOF has to be tested on the int, before the cast, since a byte of 0xff is valid data: it
    // returns 0 with byte set to 255.
    if (c == EOF) return 0xffff;
    byte = static_cast<std::uint8_t>(c);
    return 0;
}

std::unique_ptr<DeHostData> DeHostMacroFunctionData::Clone() const {
    return std::make_unique<DeHostMacroFunctionData>(function_);
}

std::string DeHostMacroFunctionData::ToText(bool) const {
    return DeFormatText(kDeMacroFunctionText, {function_->Name()});
}

std::uint32_t DeHostMacroFunctionData::ParamCount() const {
    return static_cast<std::uint32_t>(function_->Parameters().size());
}

std::string DeHostMacroFunctionData::ParamText() const {
    std::string text = "(";
    // Gives (a,b) for two parameters and () for none.
    for (std::size_t i = 0; i < function_->Parameters().size(); ++i) {
        if (i) text += ",";
        text += function_->Parameters()[i];
    }
    return text + ")";
}

void DeHostMacroFunctionData::Call(DeValue& result, std::vector<DeValue>& arguments, DeEvalScope& scope) const {
    function_->Call(result, arguments, scope);
}

std::unique_ptr<DeHostData> DeHostBuiltinFunctionData::Clone() const {
    return std::make_unique<DeHostBuiltinFunctionData>(*entry_);
}

std::string DeHostBuiltinFunctionData::ToText(bool) const {
    return DeFormatText(kDeBuiltinFunctionText, {entry_->name});
}

void DeHostBuiltinFunctionData::Call(DeValue& result, std::vector<DeValue>& arguments, DeEvalScope& scope) const {
    // The handler fills a fresh value, so result keeps its old contents if the handler throws.
    DeValue fresh;
    entry_->handler(fresh, arguments, scope);
    result = fresh;
}

std::unique_ptr<DeHostData> DeHostPluginFunctionData::Clone() const {
    return std::make_unique<DeHostPluginFunctionData>(*this);
}

std::string DeHostPluginFunctionData::ToText(bool) const { return DeFormatText(kDeClientFunctionText, {name_}); }

void DeHostPluginFunctionData::Call(DeValue& result, std::vector<DeValue>& arguments, DeEvalScope&) const {
    // Cleared first, unlike in the built-in call, so no old value remains in result when the call
    // fails.
    result = DeValue();
    // A client that is gone cannot answer: the call fails as a client failure would.
    if (!DeHooks().callClient) throw DeSubExprException(5);
    if (DeHooks().callClient(clientId_, arguments, cookie_, result) != 0) throw DeSubExprException(5);
}
