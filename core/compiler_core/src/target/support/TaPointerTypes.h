#pragma once
#include <cstdint>

#include "ToolUtil/ssvalue/SsSegmentedPointerType.h"

// The SAM8 pointer value types. A plain pointer of the target knows the parse-tree type number
// (parst) of the memory it was made for, so that widening it into a generic (segmented) pointer
// can put the right memory tag above its offset.
class MyVeryPlainPointerType : public SsPlainPointerType {
public:
    MyVeryPlainPointerType(unsigned bits, const SsIntegralType* differenceType, std::uint16_t parst, bool isSigned)
        : SsPlainPointerType(bits, differenceType, isSigned), parst_(parst) {}
    std::uint16_t Parst() const { return parst_; }

private:
    std::uint16_t parst_;
};

// One class per memory's parst, so that each memory's pointers are a type of their own.
template <std::uint16_t N>
class MyPlainPointerType : public MyVeryPlainPointerType {
public:
    MyPlainPointerType(unsigned bits, const SsIntegralType* differenceType, bool isSigned)
        : MyVeryPlainPointerType(bits, differenceType, N, isSigned) {}
};

// The target's segmented pointers (the paged tiny pointer and the generic pointer): a plain
// pointer widens into one by the tag of its memory.
class MySegmentedPointerType : public SsSegmentedPointerType {
public:
    using SsSegmentedPointerType::SsSegmentedPointerType;

    void CastAssign(SsWord* v, const SsWord* w, const SsAbstractType* wType) const override;
    void CastTo(SsWord* v, const SsAbstractType* targetType, const SsWord* w) const override;
};

// The low bits kept and the tag ORed in when a pointer of `parst` widens into a segmented one.
struct TaPointerWidening {
    unsigned keptBits;  // 0: the value is copied as it is
    std::uint32_t tag;
};
TaPointerWidening TaWideningOfParst(std::uint16_t parst);
