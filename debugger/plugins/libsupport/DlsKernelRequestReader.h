#pragma once
#include "debugger/plugins/libsupport/DlsDebugBreak.h"

// The requests of the debug-break protocol as the kernel reads them: "operation" is the target
// library's C variable, and each parameter block is the structure that the C expression
// "(<structure>*)operands" addresses, compiled and evaluated by the kernel in its current
// context. The members' widths, signedness and offsets are whatever the target's debug
// information declares; nothing of their layout is known here.
class DlsKernelRequestReader : public DlsRequestReader {
public:
    Operation ReadOperation(std::int64_t& value) override;
    std::unique_ptr<DlsParameterBlock> Block(const char* expression) override;
};

// The size of the target's int as the kernel evaluates "sizeof(int)"; 0 when it cannot, which
// leaves no file handle to hand out.
std::uint32_t DlsTargetIntBytes();
