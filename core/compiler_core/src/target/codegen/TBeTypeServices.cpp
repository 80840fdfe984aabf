/*
 * Turns a type into its numeric code and back, remembering the first type seen with each code for
 * the way back.
 */
#include "core/compiler_core/src/target/codegen/TBeTypeServices.h"

#include "core/compiler_core/src/ir/PaType.h"
#include "core/compiler_core/src/ir/PaTypeToOther.h"

std::int32_t TBeTypeServices::TypeId(const quillc::PaType* type) const {
    if (type == nullptr) return 0;
    const std::int32_t code = type->Underlying()->ParstType();
    firstAsked_.emplace(code, type);
    return code;
}

const quillc::PaType* TBeTypeServices::TypeOfId(std::int32_t id) const {
    if (auto found = firstAsked_.find(id); found != firstAsked_.end()) return found->second;
    // The cast below would cut 0x10001 down to 1 and find another type.
    if (id <= 0 || id > 0xFFFF) return nullptr;
    return quillc::PaTypeToOther::Instance().TypeOfParst(static_cast<std::uint16_t>(id));
}
