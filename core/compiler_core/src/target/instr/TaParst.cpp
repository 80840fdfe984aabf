/*
 * Maps the shared type and memory codes to sizes, size classes and signedness, reporting codes it
 * has no answer for.
 */
#include "core/compiler_core/src/target/instr/TaParst.h"

#include "core/compiler_core/src/ir/PaType.h"
#include "core/compiler_core/src/target/instr/TaInternalError.h"

namespace TaParst {

std::uint32_t Size(std::int32_t code, const quillc::PaType* type) {
    if (code == 1 || code == 2 || code == kTiny || code == kTiny2 || (code >= kTinyP1 && code <= kBank1)) return 1;
    // Kinds 14 and 15 take two bytes because the pointer carries its page; from 16 on the kind
    // fixes the page and one byte suffices.
    if (code == 3 || code == 4 || (code >= kNear && code <= kTiny2P) || code == kFunc || code == kTinyFunc) return 2;
    if (code >= 5 && code <= 8) return 4;
    if (code == kGeneric) return 3;
    if (code == kVoid) return 0;
    // Without a data type an aggregate has size 0, with no report.
    if (code == 52 || code == 53) return type != nullptr && type->AsDataType() != nullptr ? static_cast<std::uint32_t>(type->AsDataType()->Size()) : 0;
    TaInternalError("TaParst::Size", "Illegal parser type", code, 0, -1);
    return 0;
}

std::uint32_t SizeClass(std::int32_t code) {
    if (code == 5 || code == 6 || code == 7) return 3;
    if (code == kGeneric) return 2;
    // Codes 8 and 9 are refused here, although Size accepts 8.
    if (code >= 1 && code <= 50 && code != 8 && code != 9) return Size(code) == 2 ? 1 : 0;
    TaInternalError("TaParst::Size", "Illegal parser type", code, 0, -1);
    return 0;
}

bool IsSigned(std::int32_t code) { return code == 1 || code == 3 || code == 5 || code == 7; }

}  // namespace TaParst
