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

// The one layout of a generic (`__generic`) pointer, which every conversion, offset, comparison,
// load, store and block move of the code generator, every three- and four-byte initializer and
// every runtime routine that takes one (toolkit/src: ?x_LD_GP, ?x_ST_GP, ?MOVE_xxG/?MOVE_Gxx)
// reads and writes:
//  - as a number: the memory class times 0x10000 plus the 16-bit address, so that constant
//    folding, casts from long and comparisons order the classes above the addresses;
//  - in registers: the class in byte 0, the address in word 0 (bytes 1 and 2, byte 1 the less
//    significant); the three-byte group R12:RR14 holds the class in R12 and the address in RR14;
//  - in memory (big-endian, as every value): the address's high byte, its low byte, then the
//    class: an initializer writes "DW address" then "DB class", and a four-byte one a zero
//    byte after them.
// Classes: 0 the register file, whose 16-bit address is the page in the high byte and the
// register in the low byte (page 0 for `__tiny` and `__tiny2`); 1 `__near`; 2 `__code`.
constexpr std::uint32_t kGenericRegisterFile = 0;
constexpr std::uint32_t kGenericNear = 1;
constexpr std::uint32_t kGenericCode = 2;

// The class of a memory attribute of the front end (38 `__near`, 39 `__code`, the register
// file's memories otherwise).
constexpr std::uint32_t TaGenericClassOfMemory(std::uint32_t memoryAttribute) {
    return memoryAttribute == 38 ? kGenericNear : memoryAttribute == 39 ? kGenericCode : kGenericRegisterFile;
}

// The low bits kept and the tag ORed in when a pointer of `parst` widens into a segmented one.
struct TaPointerWidening {
    unsigned keptBits;  // 0: the value is copied as it is
    std::uint32_t tag;
};
TaPointerWidening TaWideningOfParst(std::uint16_t parst);
