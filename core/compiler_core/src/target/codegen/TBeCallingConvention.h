#pragma once
#include <cstdint>

#include "core/compiler_core/src/backend/forest/BeCallingConvention.h"

// The SAM8 calling convention: stack arguments follow each other without gaps in slots of their
// own size; scalars travel in the working registers as TaArgumentRegisters chooses, and an
// aggregate result comes back through a hidden pointer to a result area in the memory of
// automatic variables, whatever its size. Scalars of every size come back in registers. What is an aggregate is the type's code:
// a structure the front end gives a scalar's code (its only member's) travels as that scalar.
class TBeCallingConvention : public BeCallingConvention {
public:
    explicit TBeCallingConvention(const BeTypeServices& types);

    const quillc::PaType* HiddenResultType(const quillc::PaType* returnType, std::int64_t size) override;
    void AssignArguments(const quillc::PaFunctionType* function, BeArgumentLayout& layout) override;

protected:
    // The result type in the memory of the result area: the front end's qualified type.
    virtual const quillc::PaType* InResultMemory(const quillc::PaType* type) const;
};
