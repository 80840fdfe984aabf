#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "ToolUtil/general/DiSourceRange.h"
#include "core/compiler_core/src/output/OgFrameTable.h"

class EbkCodeNode;

// What the prologue, the epilogue and the call code need to know of the function being
// generated: its kind, the registers the allocator used, where its parameters arrived, and its
// frame layout. The back end's function information answers through this interface.
class TaFunctionFrame {
public:
    virtual ~TaFunctionFrame() = default;

    virtual bool IsInterrupt() const = 0;
    virtual bool IsMonitor() const = 0;
    virtual bool IsTask() const = 0;
    // `__fast`: meaningful on an interrupt function only.
    virtual bool IsFast() const = 0;
    // The program's `main`, which saves no registers.
    virtual bool IsMain() const = 0;
    // The function's name, which a fast interrupt's return names.
    virtual std::string Name() const = 0;
    virtual DiSourceRange Position() const = 0;
    // Whether the register allocator used register r (0 to 29) in the function.
    virtual bool RegisterUsed(std::int32_t r) const = 0;
    // The location codes of the incoming parameters that arrive in registers.
    virtual std::vector<std::int32_t> ParameterLocations() const = 0;

    // The frame layout, in the order the prologue drives it: the bytes of the stack parameters,
    // the end of the parameters, each further allocation, the auto area (answering its size),
    // then the frame end, after which every offset is computed.
    virtual std::int32_t ParameterSize() = 0;
    virtual void MarkParametersEnd() = 0;
    virtual void Allocate(std::int32_t size) = 0;
    virtual std::int32_t AllocateAutoArea(std::int32_t alignment) = 0;
    virtual void MarkFrameEnd() = 0;

    // Bytes on the function's stack as a frame table of the module's function table; without a
    // frame kind for the stack, or for no bytes, the table holds no entry.
    virtual OgFrameTable StackFrame(std::uint32_t) const { return OgFrameTable(); }
};

// One call-frame transfer of an instruction that moves the stack pointer or saves a register:
// the canonical frame address moves by `value` bytes, register `resource` is saved at CFA
// offset `value`, or the stack-pointer entry is marked with `flag` (the two halves of a
// 16-bit stack adjustment).
struct TaTransfer {
    enum Kind : std::uint8_t { kCfa, kSave, kMark };
    Kind kind;
    std::int32_t value = 0;
    std::int32_t resource = -1;
    bool flag = false;

    bool operator==(const TaTransfer&) const = default;
};
using TaTransferList = std::vector<TaTransfer>;

// Receives the transfer list of each code node that has one; the instruction graph keeps it
// as the node's first set.
class TaTransferSink {
public:
    virtual ~TaTransferSink() = default;
    virtual void Attach(EbkCodeNode* node, const TaTransferList& transfers) = 0;
};
