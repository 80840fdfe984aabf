#pragma once
#include <cstdint>

class SsAbstractType;

namespace dbginfo {

class PaType;

// The debug module's translation from type handles to the target value types in which values of
// those types are computed. The type implementations hand it out so that a handle can name its
// own value type (PaType::SsType) without knowing the module.
class PaTypeTranslation {
public:
    virtual ~PaTypeTranslation() = default;
    // The value type of a scalar type; a type that is not scalar is an internal error
    // ("Attempted to get SsType from non-scalar PaType.").
    virtual const SsAbstractType* SsType(const PaType& type) const = 0;
    // The first integer value type of exactly `byteSize` bytes of the given signedness.
    virtual const SsAbstractType* SsTypeOfSize(std::uint64_t byteSize, bool isSigned) const = 0;
};

}  // namespace dbginfo
