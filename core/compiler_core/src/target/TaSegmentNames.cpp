#include "core/compiler_core/src/target/TaSegmentNames.h"

#include "core/compiler_core/src/parser/edg_specific/PaSymbol.h"
#include "core/compiler_core/src/parser/edg_specific/PaType.h"
#include "core/compiler_core/src/parser/frontend/FeContract.h"

namespace {

std::optional<std::string> SegmentName(const quillc::PaVariableSymbol& variable, const BeSegmentPragma* pragma,
                                       bool constant) {
    if (const char* own = variable.LocationString())
        return std::string(own);
    if (pragma == nullptr || pragma->constant != constant)
        return std::nullopt;
    const quillc::PaType* type = variable.Type();
    // A type without a memory attribute matches only a pragma without one.
    const std::uint16_t memory =
        type != nullptr && type->HasMemoryAttribute() ? type->MemoryAttribute() : fe::kNoMemory;
    if (pragma->memory != memory)
        return std::nullopt;
    return pragma->name;
}

}  // namespace

std::optional<std::string> TaSegmentNames::ConstSegmentName(const quillc::PaVariableSymbol& variable,
                                                            const BeSegmentPragma* pragma) const {
    return SegmentName(variable, pragma, true);
}

std::optional<std::string> TaSegmentNames::DataSegmentName(const quillc::PaVariableSymbol& variable,
                                                           const BeSegmentPragma* pragma) const {
    return SegmentName(variable, pragma, false);
}
