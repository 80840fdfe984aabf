#include "debugger/kernel/expr/DuValueTypes.h"

#include "debugger/kernel/expr/DeExprException.h"
#include "debugger/kernel/expr/DeSession.h"
#include "debugger/kernel/expr/DeTexts.h"
#include "debugger/kernel/expr/SsProxyType.h"
#include "debugger/kernel/typemodel/PaType.h"

using namespace dbginfo;

namespace {

constexpr int kPlainChar = 1;
constexpr int kSignedChar = 2;
constexpr int kUnsignedChar = 3;

// Typedefs and qualifiers say nothing about the value's representation.
const PaType& Plain(const PaType& type) {
    const PaType* plain = type.Underlying();
    return plain ? *plain : type;
}

}  // namespace

// The attribute qualifies either the pointer type or, as debug information that keeps it with the
// referenced type does, what it points to.
DbTargetType* DuPointerValueType(const PaType& given) {
    const PaType& type = Plain(given);
    if (type.HasMemoryAttribute()) return SsProxyProcessor().GetPointerType(type.MemoryAttribute());
    const PaPointerType* pointer = type.AsPointerType();
    const PaType* referenced = pointer ? pointer->Ref() : nullptr;
    if (!referenced || !referenced->HasMemoryAttribute()) throw DeExprException(5, DeText(kDePointerWithoutMemory));
    return SsProxyProcessor().GetPointerType(referenced->MemoryAttribute());
}

DbTargetType* DuSymbolValueType(const PaType& given) {
    const PaType& type = Plain(given);
    if (type.AsPointerType()) return DuPointerValueType(type);
    const PaScalarType* scalar = type.AsScalarType();
    int code = scalar ? scalar->CType() : 0;
    const PaIntegerType* integer = type.AsIntegerType();
    // An enumeration computes in the integer type its constants need.
    if (integer && integer->AsEnumType() && DeInSession()) code = DeEnumSummaryOf(*integer->AsEnumType()).representation;
    if (code == kPlainChar) {
        code = integer && integer->IsSigned() ? kSignedChar : kUnsignedChar;
    }
    return SsProxyProcessor().GetBasicType(code);
}
