#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "core/compiler_core/src/backend/forest/BeArgumentLayout.h"

namespace quillc {
class PaFunctionType;
class PaType;
}  // namespace quillc

class BeTypeServices;
class CgFunctionArgument;

// The generic calling convention: every argument starts in a stack slot of its size rounded up
// to the stack unit (padded at the front unless the no-padding flag is set); the target's
// convention then moves arguments into registers and fixes positions, and the layout puts the
// register arguments first, each group in position order. Results larger than the largest
// direct result, and results that are not scalar, travel through a hidden pointer argument.
class BeCallingConvention {
public:
    BeCallingConvention(const BeTypeServices& types, std::uint32_t stackUnit, std::uint32_t largestDirectResult,
                        bool noPadding);
    BeCallingConvention(const BeCallingConvention&) = delete;
    BeCallingConvention& operator=(const BeCallingConvention&) = delete;
    virtual ~BeCallingConvention() = default;

    // The hidden pointer type of a result, or null when it is returned directly.
    virtual const quillc::PaType* HiddenResultType(const quillc::PaType* returnType, std::int64_t size);
    virtual const quillc::PaType* HiddenResultTypeFor(const quillc::PaFunctionType* function,
                                                      const quillc::PaType* returnType, std::int64_t size);
    // Whether the hidden result pointer comes after the declared parameters.
    virtual bool HiddenResultLast(const quillc::PaFunctionType* function);
    // The target's placement of register arguments; nothing in the generic convention.
    virtual void AssignArguments(const quillc::PaFunctionType* function, BeArgumentLayout& layout);
    virtual std::int64_t Padding(std::int64_t size, std::int64_t slotSize);

    std::unique_ptr<BeArgumentLayout> CreateLayout(const quillc::PaFunctionType* function,
                                                   const std::vector<CgFunctionArgument*>& records, bool hiddenResult,
                                                   int hiddenIndex);
    // Gives an argument its stack slot: the slot size, and its offset inside the slot. The
    // layout, when given, keeps the slot size of the argument `number`.
    std::int64_t SizeArgument(CgFunctionArgument& record, BeArgumentLayout* layout = nullptr, int number = -1);
    const quillc::PaType* HiddenResultTypeOf(const quillc::PaFunctionType* function,
                                             const quillc::PaType* returnType);
    std::int64_t RoundToUnit(std::int64_t size) const;

    const BeTypeServices& Types() const { return types_; }
    std::uint32_t StackUnit() const { return stackUnit_; }

private:
    const BeTypeServices& types_;
    std::uint32_t stackUnit_;
    std::uint32_t largestDirectResult_;
    bool noPadding_;
};
