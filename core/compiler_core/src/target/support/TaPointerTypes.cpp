/*
 * Converts pointer values to and from segmented pointers. CastAssign asks TaWideningOfParst how
 * many offset bits to keep and which tag goes above them; CastTo handles the opposite direction.
 */
#include "core/compiler_core/src/target/support/TaPointerTypes.h"

TaPointerWidening TaWideningOfParst(std::uint16_t parst) {
    if (parst == 10 || parst == 11)
        return {8, 0};
    if (parst == 12)
        return {16, 0x10000};
    if (parst == 13)
        return {16, 0x20000};
    // Pages 1 to 15 of the two paged memories: the page number in the byte above the offset,
    // the last page following the same rule as the others (0xF00, not 0x1500).
    if (parst >= 16 && parst <= 30)
        return {8, 0x100u * (parst - 15u)};
    // The second family restarts at page 1: 31 gives 0x100 and 45 gives 0xF00, the same tags as 16
    // and 30.
    if (parst >= 31 && parst <= 45)
        return {8, 0x100u * (parst - 30u)};
    return {0, 0};
}

void MySegmentedPointerType::CastAssign(SsWord* v, const SsWord* w, const SsAbstractType* wType) const {
    if (wType->AsSegmentedPointer()) {
        for (int i = 0; i < 5; ++i) v[i] = w[i];
        v[0] &= 0xFFFFu;
        for (int i = 1; i < 5; ++i) v[i] = 0;
        return;
    }
    if (wType->AsPlainPointer()) {
        const auto* plain = dynamic_cast<const MyVeryPlainPointerType*>(wType);
        if (plain == nullptr)
            return;
        for (int i = 0; i < 5; ++i) v[i] = w[i];
        const TaPointerWidening widening = TaWideningOfParst(plain->Parst());
        if (widening.keptBits != 0) {
            // The mask comes before the tag, so stray bits above the offset cannot mix with it.
            // For parst 17, offset 0x34 keeps 8 bits and becomes 0x234; for parst 12, 0x1234
            // becomes 0x11234.
            v[0] &= (SsWord(1) << widening.keptBits) - 1;
            for (int i = 1; i < 5; ++i) v[i] = 0;
            v[0] |= widening.tag;
        }
        Normalize(v);
        return;
    }
    SsSegmentedPointerType::CastAssign(v, w, wType);
}

void MySegmentedPointerType::CastTo(SsWord* v, const SsAbstractType* targetType, const SsWord* w) const {
    if (targetType->AsIntegralType() || targetType->AsPlainPointer())
        ConvertInto(v, targetType, w);
    else
        ReportError(v, "MySegmentedpointer castto");
}
