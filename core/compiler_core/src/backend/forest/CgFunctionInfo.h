#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "ToolUtil/general/GeRcPtr.h"
#include "core/compiler_core/src/backend/forest/CgInterface.h"
#include "core/compiler_core/src/backend/forest/CgLocationTable.h"
#include "core/compiler_core/src/backend/forest/CgFunctionArgument.h"

namespace quillc {
class PaFunctionSymbol;
class PaFunctionType;
}  // namespace quillc

class BeArgumentLayout;
class BeCallingConvention;
class BeTypeServices;
class CgFrameLayout;

// Walks the incoming register parameters that were folded into another location.
struct CgFoldCursor {
    int next = 0;
    CgVariableLocation* location = nullptr;
    CgVariableLocation* destination = nullptr;
};

// The code generator's description of the function being compiled.
class BeFunctionInfo {
public:
    virtual ~BeFunctionInfo() = default;
    virtual const quillc::PaFunctionSymbol* FunctionObject() const = 0;
    virtual const quillc::PaFunctionType* FunctionType() const = 0;
    virtual BeArgumentLayout* ArgumentLayout() const = 0;
    virtual GeRcPtr<BeRegisterSet> RegisterSet() const = 0;
    virtual std::unique_ptr<CgFrameLayout> CreateFrameLayout(int frameKind) = 0;
    virtual bool NextFoldedParameter(CgFoldCursor& cursor) const = 0;
    virtual std::uint8_t AllocationFlag1() const = 0;
    virtual std::uint8_t AllocationFlag2() const = 0;
};

// The function being compiled as the code generator sees it: its arguments in passing order
// (the hidden result pointer included, first or last as the calling convention says), their
// layout, and the table of every location of the function.
class CgFunctionInfo : public BeFunctionInfo {
public:
    struct Flags {
        std::uint8_t allocation1 = 0;  // the forest's mode
        std::uint8_t allocation2 = 0;  // the speed flag
        bool foldRegisterMoves = false;
        bool splitVariables = true;
        bool frameFlag = true;
        bool keepVariableLocations = false;
    };

    // `passed` gives the types in which the parameters of a definition without prototype
    // arrive (its type lists none); a prototype's own parameter types stand otherwise.
    CgFunctionInfo(const quillc::PaFunctionSymbol* function, GeRcPtr<BeRegisterSet> registers,
                   BeCallingConvention& convention, const Flags& flags,
                   const std::vector<const quillc::PaType*>& passed = {});
    ~CgFunctionInfo() override;

    const quillc::PaFunctionSymbol* FunctionObject() const override { return function_; }
    const quillc::PaFunctionType* FunctionType() const override { return type_; }
    BeArgumentLayout* ArgumentLayout() const override { return layout_.get(); }
    GeRcPtr<BeRegisterSet> RegisterSet() const override { return registers_; }
    std::unique_ptr<CgFrameLayout> CreateFrameLayout(int frameKind) override;
    bool NextFoldedParameter(CgFoldCursor& cursor) const override;
    std::uint8_t AllocationFlag1() const override { return flags_.allocation1; }
    std::uint8_t AllocationFlag2() const override { return flags_.allocation2; }

    CgLocationTable& Locations() { return *table_; }
    const CgLocationTable& Locations() const { return *table_; }
    int ArgumentCount() const { return static_cast<int>(arguments_.size()); }
    CgFunctionArgument* ArgumentRecord(int index) const;
    const BeTypeServices& Types() const { return types_; }
    bool FoldRegisterMoves() const { return flags_.foldRegisterMoves; }
    bool FrameFlag() const { return flags_.frameFlag; }

private:
    const BeTypeServices& types_;
    const quillc::PaFunctionSymbol* function_;
    const quillc::PaFunctionType* type_;
    GeRcPtr<BeRegisterSet> registers_;
    std::vector<std::unique_ptr<CgFunctionArgument>> arguments_;
    std::unique_ptr<BeArgumentLayout> layout_;
    std::unique_ptr<CgLocationTable> table_;
    Flags flags_;
};
