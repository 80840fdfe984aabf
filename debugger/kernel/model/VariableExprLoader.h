#pragma once
#include <cstdint>

#include "ToolUtil/debuginfo/OgLocationEvaluator.h"
#include "debugger/kernel/model/DuContext.h"

// Answers the loads a variable's location expression asks for while it is evaluated in one
// context: registers by name, frame addresses and memory. Every failure throws the
// sub-expression error 12, so that no made-up value locates a variable.
class VariableExprLoader : public OgLocationExpr::Loader {
public:
    explicit VariableExprLoader(const DuContext& context) : context_(context) {}

    std::uint64_t RegisterValue(const OgCfiResourceRef& resource) override;
    std::uint64_t FrameAddress(const OgCfiFrameRef& frame) override;
    std::uint64_t Load(std::uint64_t address, std::uint8_t size, std::int32_t memoryType) override;

private:
    const DuContext& context_;
};
