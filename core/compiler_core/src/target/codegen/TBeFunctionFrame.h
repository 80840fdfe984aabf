#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/compiler_core/src/target/codegen/TaFunctionFrame.h"

class CgFrameLayout;
class CgFunctionInfo;
class OgFrameKind;

// The function being generated as the SAM8 prologue, epilogue and calls see it, answered from
// the back end's function information: its kind from the function's type, the registers from
// the allocator's colouring, the register parameters from the argument layout, and the frame
// from the back end's frame layout, which places the stack parameters and locals as the
// prologue grows the frame and fixes every frame offset at its end.
//
// Frame offsets are counted from the end of the stack parameters, the place the frame pointer
// stands behind the return address and its own saved bytes; the target's frame-element
// addressing adds those bytes.
class TBeFunctionFrame final : public TaFunctionFrame {
public:
    // `stack` is the module's frame kind of the stack the function uses, or null.
    explicit TBeFunctionFrame(CgFunctionInfo& info, const OgFrameKind* stack = nullptr);
    ~TBeFunctionFrame() override;

    bool IsInterrupt() const override;
    bool IsMonitor() const override;
    bool IsTask() const override;
    bool IsFast() const override;
    bool IsMain() const override;
    std::string Name() const override;
    DiSourceRange Position() const override;
    bool RegisterUsed(std::int32_t r) const override;
    std::vector<std::int32_t> ParameterLocations() const override;

    std::int32_t ParameterSize() override;
    void MarkParametersEnd() override;
    void Allocate(std::int32_t size) override;
    std::int32_t AllocateAutoArea(std::int32_t alignment) override;
    void MarkFrameEnd() override;
    OgFrameTable StackFrame(std::uint32_t bytes) const override;

private:
    CgFunctionInfo& info_;
    const OgFrameKind* stack_;
    std::unique_ptr<CgFrameLayout> layout_;
};
