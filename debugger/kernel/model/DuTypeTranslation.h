#pragma once
#include "debugger/kernel/typemodel/PaTypeTranslation.h"

// The kernel's translation from debug types to the target value types of the processor
// descriptor: a scalar type's value type, and the first basic integer type of a byte size.
class DuTypeTranslation : public dbginfo::PaTypeTranslation {
public:
    const SsAbstractType* SsType(const dbginfo::PaType& type) const override;
    const SsAbstractType* SsTypeOfSize(std::uint64_t byteSize, bool isSigned) const override;
};
