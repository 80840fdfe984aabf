/*
 * Gives access to the stopped program from the point of view of one frame. Memory and location
 * requests go to the context's remapper, and statement questions go to its step state, which
 * receives the context to analyse. Both objects are held by counted reference, so copies and
 * adopting contexts see each other's steps and cached analysis. The kernel's global, stop and
 * current contexts live in one static structure: InitContexts must run before they are used, and
 * FreeContexts ends their life.
 */
#include "debugger/kernel/model/DuContext.h"

#include <memory>

#include "debugger/kernel/model/DuDebugInfo.h"
#include "debugger/kernel/internalerror/DuInternalError.h"
#include "debugger/kernel/model/DuModelState.h"

using namespace dbginfo;

namespace {

// The kernel-wide contexts and the remapper of the real target they share (Init to EndSession).
struct Contexts {
    // The default constructor of DuContext takes its remapper from here, so this is filled before
    // the first context is made.
    GeRcPtr<DuRemapper> target;
    std::unique_ptr<DuContext> global;
    std::unique_ptr<DuContext> stop;
    std::unique_ptr<DuContext> current;
};

// A function-local static is built at its first use, so this does not depend on the order in which
// source files initialise their globals.
Contexts& KernelContexts() {
    static Contexts contexts;
    return contexts;
}

// A context over no frame (the caller of the outermost frame) has nothing to read or write.
constexpr std::int16_t kNoFrame = -1;

// Catches use of a kernel context before InitContexts or after FreeContexts, before the null
// pointer is dereferenced.
DuContext& Existing(const std::unique_ptr<DuContext>& context) {
    if (!context) DuInternalError("The kernel's contexts do not exist");
    return *context;
}

}  // namespace

// The remapper is taken as it stands at this moment. A context made before InitContexts keeps a
// null one and does not pick up the target later.
DuContext::DuContext() : state_(new DxStepState), remapper_(KernelContexts().target) {}

DuContext::DuContext(const GeRcPtr<DuRemapper>& remapper) : state_(new DxStepState), remapper_(remapper) {}

DuContext& DuContext::Current() { return Existing(KernelContexts().current); }
DuContext& DuContext::Stop() { return Existing(KernelContexts().stop); }
DuContext& DuContext::Global() { return Existing(KernelContexts().global); }

// A context without a remapper gives another one without a remapper, so a walk up the stack can
// end by testing Remapper() and one step too many does no harm.
DuContext DuContext::Caller() const { return DuContext(remapper_ ? remapper_->Caller() : GeRcPtr<DuRemapper>()); }

// The remapper's result is passed on unchanged. Without a remapper the result is -1 and neither
// the buffer nor the status is written.
std::int16_t DuContext::Read(const DcLocation& location, std::uint32_t length, std::uint8_t* buffer,
                             std::uint8_t* status) const {
    return remapper_ ? remapper_->Read(location, length, buffer, status) : kNoFrame;
}

std::int16_t DuContext::Write(const DcLocation& location, std::uint32_t length, const std::uint8_t* data,
                              std::uint8_t* status) const {
    return remapper_ ? remapper_->Write(location, length, data, status) : kNoFrame;
}

std::int16_t DuContext::GetLocation(DcLocation& location) const {
    return remapper_ ? remapper_->GetLocation(location) : kNoFrame;
}
std::int16_t DuContext::SetLocation(const DcLocation& location) const {
    return remapper_ ? remapper_->SetLocation(location) : kNoFrame;
}
bool DuContext::IsValid() const { return remapper_ && remapper_->IsValid(); }
bool DuContext::FrameLocation(int selector, DcLocation& location) const {
    return remapper_ && remapper_->FrameLocation(selector, location);
}

bool DuContext::OverlayCandidates(std::vector<DcLocation>& chain,
                                  std::vector<std::vector<DcLocation>>& candidates) const {
    return remapper_ && remapper_->OverlayCandidates(chain, candidates);
}

// The eight accessors by element width share this form: the remapper is tested before its raw
// pointer is handed to the helper, so a context over no frame returns -1 and leaves the buffer and
// status as they were.
std::int16_t DuContext::Read8(const DcLocation& at, std::uint32_t count, std::uint8_t* buffer, std::uint32_t width, std::uint8_t* status) const {
    return !remapper_ ? kNoFrame : DuReadMemory8(remapper_.Get(), at, count, buffer, width, status);
}
std::int16_t DuContext::Read16(const DcLocation& at, std::uint32_t count, std::uint16_t* buffer, std::uint32_t width, std::uint8_t* status) const {
    return !remapper_ ? kNoFrame : DuReadMemory16(remapper_.Get(), at, count, buffer, width, status);
}
std::int16_t DuContext::Read32(const DcLocation& at, std::uint32_t count, std::uint32_t* buffer, std::uint32_t width, std::uint8_t* status) const {
    return !remapper_ ? kNoFrame : DuReadMemory32(remapper_.Get(), at, count, buffer, width, status);
}
std::int16_t DuContext::Read64(const DcLocation& at, std::uint32_t count, std::uint64_t* buffer, std::uint32_t width, std::uint8_t* status) const {
    return !remapper_ ? kNoFrame : DuReadMemory64(remapper_.Get(), at, count, buffer, width, status);
}
// For the writing accessors, -1 for a missing remapper means that nothing was sent to the target.
std::int16_t DuContext::Write8(const DcLocation& at, std::uint32_t count, const std::uint8_t* data, std::uint32_t width, std::uint8_t* status) const {
    return !remapper_ ? kNoFrame : DuWriteMemory8(remapper_.Get(), at, count, data, width, status);
}
std::int16_t DuContext::Write16(const DcLocation& at, std::uint32_t count, const std::uint16_t* data, std::uint32_t width, std::uint8_t* status) const {
    return !remapper_ ? kNoFrame : DuWriteMemory16(remapper_.Get(), at, count, data, width, status);
}
std::int16_t DuContext::Write32(const DcLocation& at, std::uint32_t count, const std::uint32_t* data, std::uint32_t width, std::uint8_t* status) const {
    return !remapper_ ? kNoFrame : DuWriteMemory32(remapper_.Get(), at, count, data, width, status);
}
std::int16_t DuContext::Write64(const DcLocation& at, std::uint32_t count, const std::uint64_t* data, std::uint32_t width, std::uint8_t* status) const {
    return !remapper_ ? kNoFrame : DuWriteMemory64(remapper_.Get(), at, count, data, width, status);
}

// Having a callee is what marks a frame as reached by unwinding. A missing remapper, or one whose
// Self() is null, counts as not unwound.
bool DuContext::IsUnwound() const {
    BacktraceRemapper* frame = remapper_ ? remapper_->Self() : nullptr;
    return frame && frame->Callee();
}

// For kind 0 the caller's ranges keep their old content, so the result must be checked before they
// are used.
int DuContext::GetSourceRanges(std::vector<DiSourceRange>& ranges) const {
    DxStepState::Analysis analysis;
    state_->CollectAnalysis(*this, analysis);
    if (analysis.kind != 0) ranges = analysis.ranges;
    return analysis.kind;
}

// The analysis is a local copy. The pointer returned holds its own reference, so the statement
// survives the end of this method.
DuStatementPtr DuContext::GetPrimaryStatement() const {
    DxStepState::Analysis analysis;
    state_->CollectAnalysis(*this, analysis);
    return analysis.primary;
}

DuStatementPtr DuContext::GetStatement() const {
    DxStepState::Analysis analysis;
    state_->CollectAnalysis(*this, analysis);
    return analysis.statement;
}

DuStatementLocationPtr DuContext::GetStatementLocation() const {
    DxStepState::Analysis analysis;
    state_->CollectAnalysis(*this, analysis);
    return analysis.location;
}

// Gives the kind, ranges, statements and location from one request, which suits callers that need
// several of them to belong together.
void DuContext::CollectAnalysis(DxStepState::Analysis& out) const { state_->CollectAnalysis(*this, out); }

// This can be const because the cache lies in the step state, not in the context. Copies that
// share the step state lose their cached analysis as well.
void DuContext::InvalidateAnalysis() const { state_->Invalidate(); }

// Tries three sources in turn and stops at the first that names a function: the primary statement
// of the analysis, the model's answer for the frame, and finally the statements found at the
// program counter. Null means that all three failed.
const PaSymbol* DuContext::GetFunction() const {
    const DuStatementPtr primary = GetPrimaryStatement();
    if (primary && primary->FunctionSymbol()) return primary->FunctionSymbol();
    if (const PaSymbol* function = DuCurrentModel().FunctionOfFrame(remapper_.Get()))
        return function;
    DcLocation pc;
    // A result of 0 is success here. Without a remapper or a program counter there is no address
    // to search by.
    if (!remapper_ || remapper_->GetLocation(pc) != 0) return nullptr;
    std::vector<DuStatementLocationPtr> found;
    if (StatementsAt(pc, found) != 0) return nullptr;
    // Relies on a zero result from StatementsAt to mean that at least one statement was found,
    // since front() needs a non-empty vector.
    return FunctionAt(*found.front().Get());
}

// Shares the other context's objects instead of copying them, so a step pushed through one context
// afterwards is on top in the other too.
void DuContext::Adopt(const DuContext& other) {
    // GeRcPtr exchanges a reference only where the object differs.
    state_.Reset(other.state_.Get());
    remapper_.Reset(other.remapper_.Get());
}

// The order matters: the target remapper must exist before the global context is constructed from
// it, and each later context is copied from the one before. All three therefore start with the
// same step state and the same remapper.
void InitContexts() {
    Contexts& contexts = KernelContexts();
    contexts.target.Reset(new NullLocationRemapper);
    contexts.global = std::make_unique<DuContext>();
    contexts.stop = std::make_unique<DuContext>(*contexts.global);
    contexts.current = std::make_unique<DuContext>(*contexts.stop);
}

// Goes in the reverse order of creation. The remapper is counted, so a context still held
// elsewhere keeps its own reference to it.
void FreeContexts() {
    Contexts& contexts = KernelContexts();
    contexts.current.reset();
    contexts.stop.reset();
    contexts.global.reset();
    contexts.target.Reset();
}

// Moves both contexts to the same frame, so an earlier selection of another frame is dropped. The
// global context is not changed.
void SetStopContext(const DuContext& context) {
    DuContext::Stop().Adopt(context);
    DuContext::Current().Adopt(context);
}

// The stop context stays where it is, so passing DuContext::Stop() here returns the selection to
// the frame of the stop.
void SetCurrentContext(const DuContext& context) { DuContext::Current().Adopt(context); }

// These functions ignore the selected frame, because they go through the global context. They can
// be called only between InitContexts and FreeContexts; outside that span Global() raises the
// internal error.
std::int16_t ReadMemory8(const DcLocation& at, std::uint32_t count, std::uint8_t* buffer, std::uint32_t width, std::uint8_t* status) {
    return DuContext::Global().Read8(at, count, buffer, width, status);
}
std::int16_t ReadMemory16(const DcLocation& at, std::uint32_t count, std::uint16_t* buffer, std::uint32_t width, std::uint8_t* status) {
    return DuContext::Global().Read16(at, count, buffer, width, status);
}
std::int16_t ReadMemory32(const DcLocation& at, std::uint32_t count, std::uint32_t* buffer, std::uint32_t width, std::uint8_t* status) {
    return DuContext::Global().Read32(at, count, buffer, width, status);
}
std::int16_t ReadMemory64(const DcLocation& at, std::uint32_t count, std::uint64_t* buffer, std::uint32_t width, std::uint8_t* status) {
    return DuContext::Global().Read64(at, count, buffer, width, status);
}
std::int16_t WriteMemory8(const DcLocation& at, std::uint32_t count, const std::uint8_t* data, std::uint32_t width, std::uint8_t* status) {
    return DuContext::Global().Write8(at, count, data, width, status);
}
std::int16_t WriteMemory16(const DcLocation& at, std::uint32_t count, const std::uint16_t* data, std::uint32_t width, std::uint8_t* status) {
    return DuContext::Global().Write16(at, count, data, width, status);
}
std::int16_t WriteMemory32(const DcLocation& at, std::uint32_t count, const std::uint32_t* data, std::uint32_t width, std::uint8_t* status) {
    return DuContext::Global().Write32(at, count, data, width, status);
}
std::int16_t WriteMemory64(const DcLocation& at, std::uint32_t count, const std::uint64_t* data, std::uint32_t width, std::uint8_t* status) {
    return DuContext::Global().Write64(at, count, data, width, status);
}
