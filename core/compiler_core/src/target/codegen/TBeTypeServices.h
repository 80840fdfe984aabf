#pragma once
#include <map>

#include "core/compiler_core/src/backend/BeFrontEndTypes.h"

// The front end's types as the SAM8 code generator numbers them: a type's id is its target type
// code (1-6 the integers, 7 floating point, 10-50 the pointers by memory, 51 void, 52 and 53
// aggregates, as the front-end set-up registered them), which the grammar's terminals, the
// code actions and the operands read. Everything else is the front end's answer.
class TBeTypeServices final : public BeFrontEndTypes {
public:
    std::int32_t TypeId(const quillc::PaType* type) const override;
    // The first type asked with the code, else the basic type the set-up registered for it.
    const quillc::PaType* TypeOfId(std::int32_t id) const override;

private:
    mutable std::map<std::int32_t, const quillc::PaType*> firstAsked_;
};
