#include "core/compiler_core/src/ir/PaTargetControl.h"

#include "core/compiler_core/src/ir/PaType.h"

namespace quillc {

namespace {

// The memory attribute of a pointed-to type, 255 when it has none.
int MemoryOf(const PaType& type) { return type.HasMemoryAttribute() ? type.MemoryAttribute() : 255; }

}  // namespace

bool PaTargetControl::ConvertsPointer(const PaPointerType& from, const PaType& to, std::uint32_t&) const {
    const PaPointerType* target = to.AsPointerType();
    if (target == nullptr)
        return false;
    const PaType* fromReferenced = from.Ref();
    const PaType* toReferenced = target->Ref();
    // Only the memories are compared, not the pointed-to types: memory 3 against no attribute is 3
    // against 255 and is refused, while two types without an attribute match.
    return fromReferenced != nullptr && toReferenced != nullptr && MemoryOf(*fromReferenced) == MemoryOf(*toReferenced);
}

bool PaTargetControl::MayDeleteVariable(const PaVariableSymbol&) const { return true; }
bool PaTargetControl::MayDeleteFunction(const PaFunctionSymbol&) const { return true; }
bool PaTargetControl::MayInlineFunction(const PaFunctionSymbol&, int) const { return true; }

// Intrinsics are the target's own: a target that names none has none.
bool PaTargetControl::IsIntrinsicFunction(const PaFunctionSymbol&, PaIntrinsicFunctionNumber&) const { return false; }

unsigned PaTargetControl::ObjectAlignment(const PaDataType& type) const { return type.Alignment(); }

// The checks leave the facts untouched, so memory and refusal keep the values the caller set.
bool PaTargetControl::CheckVariableDeclaration(PaDeclarationFacts&) const { return true; }
bool PaTargetControl::CheckFunctionDeclaration(PaDeclarationFacts&) const { return true; }
bool PaTargetControl::CheckSegmentPragma(PaDeclarationFacts&) const { return true; }
bool PaTargetControl::AcceptsLiteral(std::uint16_t) const { return true; }
std::uint16_t PaTargetControl::DefaultMemory(const PaDeclarationFacts&, bool) const { return 255; }

}  // namespace quillc
