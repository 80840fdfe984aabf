#include "debugger/kernel/model/DuTypeTranslation.h"

#include "ToolUtil/ssvalue/SsAbstractType.h"
#include "debugger/kernel/internalerror/DuInternalError.h"
#include "debugger/kernel/model/DuTargetTables.h"
#include "debugger/kernel/typemodel/PaType.h"

using namespace dbginfo;

namespace {

// Basic-type codes tried in order: char, short, int, long, long long of each signedness.
constexpr std::int32_t kSignedCodes[] = {2, 4, 6, 8, 10};
constexpr std::int32_t kUnsignedCodes[] = {3, 5, 7, 9, 11};
constexpr std::int32_t kIntCode = 6;

// A processor descriptor or kernel table without these slots cannot size a type: calling through
// the empty slot would end the process, so the operation is abandoned instead.
const SsAbstractType* BasicValueType(std::int32_t code) {
    if (!DuProcessor().GetBasicType || !DuKernel().ProxyType)
        DuInternalError("No basic target types bound to the debug-information model.");
    return DuKernel().ProxyType(DuProcessor().GetBasicType(code));
}

}  // namespace

const SsAbstractType* DuTypeTranslation::SsType(const PaType& type) const {
    if (!type.AsScalarType()) DuInternalError("Attempted to get SsType from non-scalar PaType.");
    if (!DuKernel().SymbolValueType) DuInternalError("No symbol value types bound to the debug-information model.");
    return DuKernel().SymbolValueType(type);
}

const SsAbstractType* DuTypeTranslation::SsTypeOfSize(std::uint64_t byteSize, bool isSigned) const {
    if (byteSize <= 0xFFFFFFFFu) {
        for (std::int32_t code : isSigned ? kSignedCodes : kUnsignedCodes) {
            const SsAbstractType* candidate = BasicValueType(code);
            if (candidate && (candidate->BitCount() + 7u) / 8u == byteSize) return candidate;
        }
    }
    return BasicValueType(kIntCode);
}
