#pragma once
#include <cstdint>
#include <vector>

#include "ToolUtil/general/GeRcPtr.h"
#include "debugger/kernel/model/DuRemapper.h"
#include "debugger/kernel/model/DxStepState.h"

namespace dbginfo { class PaSymbol; }

// A point of view on the stopped program: a stack frame (its remapper) and the step state that
// caches the statement analysis of that frame. Copies share both. The kernel keeps three global
// contexts: the frame-less global context, the stop context and the current (user-selected)
// context.
class DuContext {
public:
    // A new step state over the shared real-target remapper.
    DuContext();
    explicit DuContext(const GeRcPtr<DuRemapper>& remapper);
    DuContext(const GeRcPtr<DxStepState>& state, const GeRcPtr<DuRemapper>& remapper)
        : state_(state), remapper_(remapper) {}

    static DuContext& Current();
    static DuContext& Stop();
    static DuContext& Global();

    // Same remapper object.
    bool operator==(const DuContext& other) const { return remapper_.Get() == other.remapper_.Get(); }
    DuRemapper* Remapper() const { return remapper_.Get(); }
    const GeRcPtr<DxStepState>& StepState() const { return state_; }

    // A context (new step state) over the calling frame; its remapper is null for the outermost
    // frame.
    DuContext Caller() const;

    std::int16_t Read(const DcLocation& location, std::uint32_t length, std::uint8_t* buffer, std::uint8_t* status) const;
    std::int16_t Write(const DcLocation& location, std::uint32_t length, const std::uint8_t* data,
                       std::uint8_t* status) const;
    std::int16_t GetLocation(DcLocation& location) const;
    std::int16_t SetLocation(const DcLocation& location) const;
    bool IsValid() const;
    bool FrameLocation(int selector, DcLocation& location) const;
    bool OverlayCandidates(std::vector<DcLocation>& chain, std::vector<std::vector<DcLocation>>& candidates) const;

    std::int16_t Read8(const DcLocation& at, std::uint32_t count, std::uint8_t* buffer, std::uint32_t width, std::uint8_t* status) const;
    std::int16_t Read16(const DcLocation& at, std::uint32_t count, std::uint16_t* buffer, std::uint32_t width, std::uint8_t* status) const;
    std::int16_t Read32(const DcLocation& at, std::uint32_t count, std::uint32_t* buffer, std::uint32_t width, std::uint8_t* status) const;
    std::int16_t Read64(const DcLocation& at, std::uint32_t count, std::uint64_t* buffer, std::uint32_t width, std::uint8_t* status) const;
    std::int16_t Write8(const DcLocation& at, std::uint32_t count, const std::uint8_t* data, std::uint32_t width, std::uint8_t* status) const;
    std::int16_t Write16(const DcLocation& at, std::uint32_t count, const std::uint16_t* data, std::uint32_t width, std::uint8_t* status) const;
    std::int16_t Write32(const DcLocation& at, std::uint32_t count, const std::uint32_t* data, std::uint32_t width, std::uint8_t* status) const;
    std::int16_t Write64(const DcLocation& at, std::uint32_t count, const std::uint64_t* data, std::uint32_t width, std::uint8_t* status) const;

    // True when the remapper was produced by unwinding.
    bool IsUnwound() const;
    // The analysis kind (0, 1 or 2); the analysed ranges are copied out when it is not 0.
    int GetSourceRanges(std::vector<DiSourceRange>& ranges) const;
    DuStatementPtr GetPrimaryStatement() const;
    DuStatementPtr GetStatement() const;
    DuStatementLocationPtr GetStatementLocation() const;
    void CollectAnalysis(DxStepState::Analysis& out) const;
    void InvalidateAnalysis() const;

    void PushStep(const DuStatementPtr& statement) const { state_->Push(statement); }
    DuStatementPtr TopStep() const { return state_->Top(); }
    void PopStep() const { state_->Pop(); }
    bool HasSteps() const { return state_->HasSteps(); }
    void ClearSteps() const { state_->Clear(); }

    const dbginfo::PaSymbol* GetFunction() const;

    // Takes the other context's step state and remapper.
    void Adopt(const DuContext& other);

private:
    GeRcPtr<DxStepState> state_;
    GeRcPtr<DuRemapper> remapper_;
};

// Init: the shared real-target remapper, the global context, the stop context as its copy and
// the current context as the stop context's copy.
void InitContexts();
// EndSession: destroys the current, stop and global contexts.
void FreeContexts();
// The stop and the current context take the given context's step state and remapper.
void SetStopContext(const DuContext& context);
// The current context takes the given context's step state and remapper.
void SetCurrentContext(const DuContext& context);

// Memory access in the global context (the frame-less view of the real target).
std::int16_t ReadMemory8(const DcLocation& at, std::uint32_t count, std::uint8_t* buffer, std::uint32_t width, std::uint8_t* status);
std::int16_t ReadMemory16(const DcLocation& at, std::uint32_t count, std::uint16_t* buffer, std::uint32_t width, std::uint8_t* status);
std::int16_t ReadMemory32(const DcLocation& at, std::uint32_t count, std::uint32_t* buffer, std::uint32_t width, std::uint8_t* status);
std::int16_t ReadMemory64(const DcLocation& at, std::uint32_t count, std::uint64_t* buffer, std::uint32_t width, std::uint8_t* status);
std::int16_t WriteMemory8(const DcLocation& at, std::uint32_t count, const std::uint8_t* data, std::uint32_t width, std::uint8_t* status);
std::int16_t WriteMemory16(const DcLocation& at, std::uint32_t count, const std::uint16_t* data, std::uint32_t width, std::uint8_t* status);
std::int16_t WriteMemory32(const DcLocation& at, std::uint32_t count, const std::uint32_t* data, std::uint32_t width, std::uint8_t* status);
std::int16_t WriteMemory64(const DcLocation& at, std::uint32_t count, const std::uint64_t* data, std::uint32_t width, std::uint8_t* status);
