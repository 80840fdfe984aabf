/*
 * Answers the target's questions about the function being generated by asking the back end's
 * function information, and passes the growth of its frame on to a frame layout made for that
 * function. TBeFunctions creates one per function and hands it to the target support before the
 * forest is generated. The layout is stateful: stack parameters come first, then
 * MarkParametersEnd, then the rest of the frame, and MarkFrameEnd last.
 */
#include "core/compiler_core/src/target/codegen/TBeFunctionFrame.h"

#include "core/compiler_core/src/backend/forest/BeArgumentLayout.h"
#include "core/compiler_core/src/backend/forest/CgFrameLayout.h"
#include "core/compiler_core/src/backend/forest/CgFunctionInfo.h"
#include "core/compiler_core/src/backend/forest/CgFunctionArgument.h"
#include "core/compiler_core/src/output/OgModuleFunctions.h"
#include "core/compiler_core/src/ir/PaSymbol.h"
#include "core/compiler_core/src/ir/PaType.h"
#include "core/compiler_core/src/target/regalloc/RegalC01.h"

namespace {

// The object attribute of `__fast` functions.
constexpr int kFastAttribute = 18;
// Locals are laid out from the lowest address up.
constexpr int kLowestFirst = 0;

}  // namespace

TBeFunctionFrame::TBeFunctionFrame(CgFunctionInfo& info, const OgFrameKind* stack)
    : info_(info), stack_(stack), layout_(info.CreateFrameLayout(CgFrameArea::kDownward)) {}

// Defined here because the header only declares CgFrameLayout, and destroying layout_ needs the
// complete type.
TBeFunctionFrame::~TBeFunctionFrame() = default;

// A function without a type counts as a plain one, here and in the two queries below.
bool TBeFunctionFrame::IsInterrupt() const {
    const quillc::PaFunctionType* type = info_.FunctionType();
    return type != nullptr && type->IsInterrupt();
}

bool TBeFunctionFrame::IsMonitor() const {
    const quillc::PaFunctionType* type = info_.FunctionType();
    return type != nullptr && type->IsMonitor();
}

bool TBeFunctionFrame::IsTask() const {
    const quillc::PaFunctionType* type = info_.FunctionType();
    return type != nullptr && type->IsTask();
}

bool TBeFunctionFrame::IsFast() const {
    const quillc::PaFunctionSymbol* function = info_.FunctionObject();
    // The count is checked before the attribute is read: a symbol with 18 attributes has numbers 0
    // to 17 and is not fast.
    return function != nullptr && kFastAttribute < function->AttributeCount() && function->HasAttribute(kFastAttribute);
}

bool TBeFunctionFrame::IsMain() const {
    const quillc::PaFunctionSymbol* function = info_.FunctionObject();
    return function != nullptr && function->IsMain();
}

std::string TBeFunctionFrame::Name() const {
    const quillc::PaFunctionSymbol* function = info_.FunctionObject();
    return function != nullptr ? function->Name() : std::string();
}

DiSourceRange TBeFunctionFrame::Position() const {
    const quillc::PaFunctionSymbol* function = info_.FunctionObject();
    return function != nullptr ? function->SourceRange() : DiSourceRange();
}

// The answer comes from the register allocator's current state, not from info_, so it holds only
// once this function's registers have been assigned.
bool TBeFunctionFrame::RegisterUsed(std::int32_t r) const { return reg_used_C01(r); }

// Codes follow argument order, but arguments outside registers leave no gap: with the first and
// third of three in registers, the third one's code is at index 1.
std::vector<std::int32_t> TBeFunctionFrame::ParameterLocations() const {
    std::vector<std::int32_t> codes;
    const BeArgumentLayout* layout = info_.ArgumentLayout();
    for (int number = 0; layout != nullptr && number < layout->Count(); ++number) {
        int code = -1;
        if (const CgFunctionArgument* argument = layout->Argument(number); argument != nullptr && argument->InRegister(code))
            codes.push_back(code);
    }
    return codes;
}

// Adds up whole slots, not the sizes of the values: a generic pointer of three bytes in its
// four-byte slot counts as 4, and an argument in a register as nothing.
std::int32_t TBeFunctionFrame::ParameterSize() {
    std::int64_t size = 0;
    const BeArgumentLayout* layout = info_.ArgumentLayout();
    for (int number = 0; layout != nullptr && number < layout->Count(); ++number) {
        const CgLocation* location = nullptr;
        std::int32_t offset = 0;
        if (const CgFunctionArgument* argument = layout->Argument(number);
            argument != nullptr && argument->InMemory(location, offset))
            size += layout->SlotSize(number);
    }
    return static_cast<std::int32_t>(size);
}

// Both reference points are fixed at the layout's present position, so this has to come after the
// stack parameters are allocated and before anything else is.
void TBeFunctionFrame::MarkParametersEnd() {
    layout_->SetFramePointerOffset();
    layout_->SetCfaOffset();
}

void TBeFunctionFrame::Allocate(std::int32_t size) { layout_->Allocate(size); }

std::int32_t TBeFunctionFrame::AllocateAutoArea(std::int32_t alignment) {
    return layout_->AllocateLocals(alignment, kLowestFirst);
}

// Offsets are settled here, so the frame must have its full size by now.
void TBeFunctionFrame::MarkFrameEnd() { layout_->ComputeOffsets(); }

OgFrameTable TBeFunctionFrame::StackFrame(std::uint32_t bytes) const {
    OgFrameTable table;
    // With no stack kind, or with zero bytes, the table stays empty instead of holding a zero
    // entry.
    if (stack_ != nullptr && bytes != 0)
        table.Set(stack_->Index(), bytes);
    return table;
}
