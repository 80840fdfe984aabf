#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "debugger/kit/DcLocation.h"
#include "debugger/kit/DkBreakpoint.h"
#include "debugger/plugins/libsupport/DlsDebugFuncs.h"
#include "debugger/plugins/libsupport/DlsTarget.h"

// One parameter block of a library request: the structure that "operands" points to, whose
// members are taken by position. The target's own debug information fixes their types.
class DlsParameterBlock {
public:
    virtual ~DlsParameterBlock() = default;
    virtual bool Integer(int member, std::int64_t& value) = 0;
    // The target location a pointer member addresses.
    virtual bool Location(int member, DcLocation& location) = 0;
    virtual bool IsTrue(int member) = 0;
    // A result, converted to the member's type.
    virtual bool Assign(int member, std::int64_t value) = 0;
    // A result into the object a pointer member addresses.
    virtual bool AssignPointee(int member, std::int64_t value) = 0;
};

// How the protocol reads a request: the C variable "operation" and the parameter blocks, through
// the target's debug information and the kernel's expression evaluator.
class DlsRequestReader {
public:
    enum class Operation { Missing, Unreadable, Read };
    virtual ~DlsRequestReader() = default;
    virtual Operation ReadOperation(std::int64_t& value) = 0;
    // The block that "(<structure>*)operands" addresses; null when it cannot be had.
    virtual std::unique_ptr<DlsParameterBlock> Block(const char* expression) = 0;
};

// The debug-break protocol: the target's library calls __DebugBreak with an operation number
// and a parameter block; the protocol does the request through the library functions, writes
// the results back and answers the kernel: 0 go on, 1 stop, 5 step out.
class DlsDebugBreakProtocol {
public:
    DlsDebugBreakProtocol(DlsRequestReader& reader, DlsDebugFuncs& funcs, DlsTargetAccess& target)
        : reader_(reader), funcs_(funcs), target_(target) {}
    // A hit of the breakpoint.
    int Execute();
    // A step the protocol asked for has ended: a failed assertion's Debug steps out twice.
    int Check();

    // The operations, by the number in "operation".
    enum : std::int64_t {
        kNone = 0, kExit = 1, kGetenv = 2, kSystem = 3, kTime = 4, kMessage = 5, kSignal = 6, kRaise = 7,
        kClose = 8, kOpen = 9, kRead = 10, kWrite = 11, kLseek = 12, kRemove = 13, kRename = 14, kClock = 15,
        kAbort = 16, kReportAssert = 17,
    };

private:
    // A NUL-terminated text of the target, read in chunks of 32 bytes; nothing when it cannot be
    // read or runs on without end.
    std::optional<std::string> TargetString(DlsParameterBlock& block, int member);
    int NotImplemented(const char* declaration);
    int Exit();
    int OpenFile();
    int CloseFile();
    int Transfer(bool write);
    int Seek();
    int Time();
    int Clock();
    int ReportAssert();

    DlsRequestReader& reader_;
    DlsDebugFuncs& funcs_;
    DlsTargetAccess& target_;
    std::int32_t stepOuts_ = -1;
};

// The preferred convention of the library support: a breakpoint in __DebugBreak. It takes the
// reader that the kernel's evaluator gives; without one the target is served by the label hooks.
class DlsDebugBreakSupport : public DlsTarget {
public:
    using FuncsFactory = std::unique_ptr<DlsDebugFuncs> (*)(DlsGeneric& host);
    DlsDebugBreakSupport(std::unique_ptr<DlsRequestReader> reader, FuncsFactory factory);
    ~DlsDebugBreakSupport() override;
    bool Init(DlsGeneric& host) override;
    void Shutdown() override;
    void DeliverInput(const char* bytes, std::size_t count) override;

private:
    class Break;
    std::unique_ptr<DlsRequestReader> reader_;
    FuncsFactory factory_;
    std::unique_ptr<DlsDebugFuncs> funcs_;
    std::unique_ptr<DlsDebugBreakProtocol> protocol_;
    std::unique_ptr<Break> break_;
};
