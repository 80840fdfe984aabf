/*
 * Serves the requests a target's library makes by running into a breakpoint at __DebugBreak. A hit
 * goes from Break to the protocol, which reads the operation number, gets the matching parameter
 * block from the reader, calls the host's library functions and assigns the results back into the
 * block. The number it returns tells the kernel how to proceed, and Check answers in the same way
 * once a step has ended. DlsDebugBreakSupport owns the whole chain, in which each object refers to
 * the ones built before it.
 */
#include "debugger/plugins/libsupport/DlsDebugBreak.h"

#include <ctime>
#include <vector>

#include "debugger/kit/DkLog.h"
#include "debugger/kit/DkStatement.h"
#include "debugger/kit/DkSymbol.h"
#include "debugger/plugins/libsupport/DlsTexts.h"

namespace {

constexpr std::uint32_t kStringChunk = 32;
// A text longer than this is no file name or assertion text: the request is refused.
constexpr std::size_t kMaxString = 4096;
constexpr std::uint32_t kOrdinaryStatement = 1;
constexpr int kStepOut = 5;

// Keeps the low 32 bits as a signed number, so a member read as 4294967295 becomes -1.
std::int32_t Low32(std::int64_t value) { return static_cast<std::int32_t>(value); }

}  // namespace

// Whole chunks are read, so up to 31 bytes behind the terminator must be readable too. The limit
// allows 128 chunks, which makes 4095 characters the longest text accepted, with its terminator as
// the last byte.
std::optional<std::string> DlsDebugBreakProtocol::TargetString(DlsParameterBlock& block, int member) {
    DcLocation at;
    if (!block.Location(member, at)) return std::nullopt;
    std::string text;
    while (text.size() < kMaxString) {
        std::uint8_t chunk[kStringChunk];
        if (!target_.Read(at, kStringChunk, chunk)) return std::nullopt;
        for (std::uint8_t byte : chunk) {
            if (byte == 0) return text;
            text += static_cast<char>(byte);
        }
        at += kStringChunk;
    }
    return std::nullopt;
}

int DlsDebugBreakProtocol::NotImplemented(const char* declaration) {
    DkLogWarning(DlsFormat(kDlsNotImplemented, declaration).c_str());
    return 0;
}

// Without a readable exit code the run stops with 1 after two log entries; otherwise the library
// function decides the answer.
int DlsDebugBreakProtocol::Exit() {
    auto block = reader_.Block("(__Debug__ExitParams*)operands");
    std::int64_t code = 0;
    if (!block || !block->Integer(0, code)) {
        DkLogMessage(kDlsExitReached);
        DkLogError(kDlsExitCodeFailed);
        return 1;
    }
    return funcs_.Exit(Low32(code));
}

int DlsDebugBreakProtocol::OpenFile() {
    auto block = reader_.Block("(__Debug__openParams*)operands");
    if (!block) return 1;
    const auto name = TargetString(*block, 0);
    std::int64_t mode = 0;
    const bool ok = name && block->Integer(1, mode);
    // An unreadable name or mode is reported to the target as result -1 and the run goes on; only
    // a missing block stops it.
    block->Assign(2, ok ? funcs_.Open(*name, Low32(mode)) : -1);
    return 0;
}

int DlsDebugBreakProtocol::CloseFile() {
    auto block = reader_.Block("(__Debug__closeParams*)operands");
    if (!block) return 1;
    // The preset -1 is what Close receives if Integer leaves the variable unwritten.
    std::int64_t handle = -1;
    block->Integer(0, handle);
    block->Assign(1, funcs_.Close(Low32(handle)));
    return 0;
}

int DlsDebugBreakProtocol::Transfer(bool write) {
    auto block = reader_.Block(write ? "(__Debug__writeParams*)operands" : "(__Debug__readParams*)operands");
    if (!block) return 1;
    std::int64_t handle = -1, count = 0;
    DcLocation buffer;
    block->Integer(0, handle);
    block->Location(1, buffer);
    block->Integer(2, count);
    std::uint32_t done = 0;
    // A negative count is taken as 0: 0xFFFFFFFF reads as -1 and transfers nothing.
    const auto n = static_cast<std::uint32_t>(Low32(count) < 0 ? 0 : Low32(count));
    const int answer = write ? funcs_.Write(Low32(handle), buffer, n, done) : funcs_.Read(Low32(handle), buffer, n, done);
    // Answer 1 stops the run with the result member untouched; after other answers the count done
    // is written back and the run goes on.
    if (answer == 1) return 1;
    block->Assign(3, done);
    return 0;
}

int DlsDebugBreakProtocol::Seek() {
    auto block = reader_.Block("(__Debug__lseekParams*)operands");
    if (!block) return 1;
    std::int64_t handle = -1, offset = 0, origin = 0;
    block->Integer(0, handle);
    block->Integer(1, offset);
    block->Integer(2, origin);
    block->Assign(3, funcs_.Seek(Low32(handle), Low32(offset), Low32(origin)));
    return 0;
}

int DlsDebugBreakProtocol::Time() {
    auto block = reader_.Block("(__DebugTimeParams*) operands");
    if (!block) return 1;
    const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
    block->Assign(0, now);
    // As with C's time(), the pointer may be null; then only the result member gets the time.
    if (block->IsTrue(1)) block->AssignPointee(1, now);
    return 0;
}

int DlsDebugBreakProtocol::Clock() {
    auto block = reader_.Block("(__DebugClockParams*)operands");
    if (!block) return 1;
    block->Assign(0, static_cast<std::int64_t>(std::clock()));
    return 0;
}

// Members 0 to 3 are file, line, function and expression, the line being a text as well; member 4
// takes the flag back.
int DlsDebugBreakProtocol::ReportAssert() {
    auto block = reader_.Block("(__Debug__reportAssertParams*)operands");
    if (!block) return 1;
    const auto file = TargetString(*block, 0);
    const auto line = TargetString(*block, 1);
    const auto expression = TargetString(*block, 3);
    // Stays empty when the function pointer is null or its text unreadable, so the callee can tell
    // that from an empty name; the other texts fall back to "".
    std::optional<std::string> function;
    if (block->IsTrue(2)) function = TargetString(*block, 2);
    std::int32_t flag = 0;
    const int answer = funcs_.ReportAssert(file.value_or(""), line.value_or(""), function, expression.value_or(""), flag,
                                           "");
    block->Assign(4, flag);
    // The answer itself causes the first step out; the count leaves one more for Check.
    if (answer == kStepOut) stepOuts_ = 1;
    return answer;
}

int DlsDebugBreakProtocol::Execute() {
    std::int64_t operation = 0;
    // A missing "operation" stops the run, while one that exists but cannot be read lets it go on.
    switch (reader_.ReadOperation(operation)) {
    case DlsRequestReader::Operation::Missing: return 1;
    case DlsRequestReader::Operation::Unreadable: return 0;
    case DlsRequestReader::Operation::Read: break;
    }
    switch (operation) {
    case kNone: return 1;
    case kExit: return Exit();
    case kGetenv: return NotImplemented("char *getenv(const char *key)");
    case kSystem: return NotImplemented("int system(const char *command)");
    case kTime: return Time();
    case kMessage: return NotImplemented("__message(int messagenr)");
    case kSignal: return NotImplemented("_Sigfun *(signal)(int sig, _Sigfun *fun)");
    case kRaise: return NotImplemented("int (raise)(int sig)");
    case kClose: return CloseFile();
    case kOpen: return OpenFile();
    case kRead: return Transfer(false);
    case kWrite: return Transfer(true);
    case kLseek: return Seek();
    case kRemove: return NotImplemented("int remove(const char *fname)");
    case kRename: return NotImplemented("int rename(const char *oldname, const char *newname)");
    case kClock: return Clock();
    case kAbort: return funcs_.Abort("void _Abort()");
    case kReportAssert: return ReportAssert();
    // Unknown numbers are ignored and the run goes on, unlike kNone, which stops it.
    default: return 0;
    }
}

// After an assertion answered with 5, stepOuts_ is 1: the first call lowers it to 0 and asks for
// the second step out, the next finds 0, resets it to -1 and stops.
int DlsDebugBreakProtocol::Check() {
    if (stepOuts_ != 0) {
        --stepOuts_;
        return kStepOut;
    }
    stepOuts_ = -1;
    return 1;
}

class DlsDebugBreakSupport::Break : public DkBreakpoint {
public:
    // Each early return leaves the breakpoint unset, which Init then reports as failure through
    // IsSet.
    explicit Break(DlsDebugBreakProtocol& protocol) : protocol_(protocol) {
        std::vector<DkFunctionSymbol> functions;
        DkFunctionSymbol::FindByName("__DebugBreak", functions);
        if (functions.empty() || !functions.front().GetHandle()) return;
        DcLocation at;
        std::vector<DkStatement> statements;
        if (!functions.front().GetLocation(at) || DkStatement::ListAtLocation(at, statements) != 0 || statements.empty())
            return;
        DkStatement statement = statements.front();
        if (statement.IsEmpty()) return;
        // For a statement of another kind the breakpoint goes to its first callee instead; without
        // callees there is no place for it.
        if (statement.GetKind() != kOrdinaryStatement) {
            const std::vector<DkStatement> callees = statement.GetCallees();
            if (callees.empty()) {
                DkLogError(DlsFormat(kDlsBreakFailed, "__DebugBreak()").c_str());
                return;
            }
            statement = callees.front();
        }
        SetLocation(statement.GetLocation());
        SetKind(kDkBreakpointCode);
        Set();
    }
    int Execute() override { return protocol_.Execute(); }
    int Check() override { return protocol_.Check(); }

private:
    DlsDebugBreakProtocol& protocol_;
};

DlsDebugBreakSupport::DlsDebugBreakSupport(std::unique_ptr<DlsRequestReader> reader, FuncsFactory factory)
    : reader_(std::move(reader)), factory_(factory) {}

// Defined here because destroying break_ needs the complete Break class.
DlsDebugBreakSupport::~DlsDebugBreakSupport() = default;

// Without a reader it fails before the factory is called. The order of creation matters: the
// protocol keeps references to the reader and the functions, and the breakpoint one to the
// protocol.
bool DlsDebugBreakSupport::Init(DlsGeneric& host) {
    if (!reader_) return false;
    funcs_ = factory_(host);
    protocol_ = std::make_unique<DlsDebugBreakProtocol>(*reader_, *funcs_, DlsKernelTarget());
    break_ = std::make_unique<Break>(*protocol_);
    return break_->IsSet();
}

// Reverse order of Init, so that the breakpoint goes before the protocol it calls. Pointers that
// are already null are accepted, as after an Init without a reader; reader_ is kept.
void DlsDebugBreakSupport::Shutdown() {
    break_.reset();
    protocol_.reset();
    funcs_.reset();
}

void DlsDebugBreakSupport::DeliverInput(const char* bytes, std::size_t count) {
    // Input that comes before Init or after Shutdown is dropped.
    if (funcs_) funcs_->DeliverInput(bytes, count);
}
