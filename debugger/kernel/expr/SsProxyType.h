#pragma once
#include "ToolUtil/ssvalue/SsAbstractType.h"
#include "debugger/kit/DbProcFunctions.h"

// The kernel's stand-in for a target type of the processor descriptor: every operation goes
// through the descriptor's function table with the descriptor's own type object, so the kernel
// computes on target values without knowing the target. There is one proxy per type object
// (SsProxyTypeFor), so two values have the same type exactly when their proxies are the same.
class SsProxyType : public SsAbstractType {
public:
    SsProxyType(const DbProcFunctions_1& processor, DbTargetType* handle) : processor_(processor), handle_(handle) {}
    SsProxyType(const SsProxyType&) = delete;
    SsProxyType& operator=(const SsProxyType&) = delete;

    DbTargetType* Handle() const { return handle_; }

    const SsAbstractType* AsPlainPointer() const override;
    const SsAbstractType* AsSegmentedPointer() const override;
    const SsAbstractType* AsIntegralType() const override;
    const SsAbstractType* AsIntegralBase() const override;
    const SsAbstractType* AsFloat() const override;
    const SsAbstractType* AsKind6() const override;
    const SsAbstractType* AsKind7() const override;
    const SsAbstractType* AsKind8() const override;
    const SsAbstractType* AsKind9() const override;
    const SsAbstractType* AsKind10() const override;
    const SsProxyType* AsProxy() const override { return this; }

    void FromString(SsWord* v, const char* text) const override;
    void FromInt64(SsWord* v, SsWord low, SsWord high) const override;
    void FromInt(SsWord* v, std::int32_t value) const override;
    void FromUnsigned(SsWord* v, std::uint32_t value) const override;
    void FromBytes(SsWord* v, const std::uint8_t* bytes) const override;

    void NegateAssign(SsWord* v) const override;
    void ComplementAssign(SsWord* v) const override;
    void AbsAssign(SsWord* v) const override;
    void FloorAssign(SsWord* v) const override;
    void RoofAssign(SsWord* v) const override;
    void SignExtend(SsWord* v, unsigned bits) const override;

    void AddAssign(SsWord* v, const SsWord* w, const SsAbstractType* wType) const override;
    void SubAssign(SsWord* v, const SsWord* w, const SsAbstractType* wType) const override;
    void MulAssign(SsWord* v, const SsWord* w, const SsAbstractType* wType) const override;
    void DivAssign(SsWord* v, const SsWord* w, const SsAbstractType* wType) const override;
    void RemAssign(SsWord* v, const SsWord* w, const SsAbstractType* wType) const override;
    void ShlAssign(SsWord* v, const SsWord* w, const SsAbstractType* wType) const override;
    void ShrAssign(SsWord* v, const SsWord* w, const SsAbstractType* wType) const override;
    void AndAssign(SsWord* v, const SsWord* w, const SsAbstractType* wType) const override;
    void OrAssign(SsWord* v, const SsWord* w, const SsAbstractType* wType) const override;
    void XorAssign(SsWord* v, const SsWord* w, const SsAbstractType* wType) const override;
    void CastAssign(SsWord* v, const SsWord* w, const SsAbstractType* wType) const override;
    void CastTo(SsWord* v, const SsAbstractType* targetType, const SsWord* w) const override;
    const SsAbstractType* Difference(SsWord* v, const SsWord* w, const SsAbstractType* wType) const override;

    void ToValue(const SsWord* v, SsWord* out, unsigned index) const override;
    void ToString(const SsWord* v, char* buffer, std::uint16_t length, const char* format) const override;
    void ToBytes(const SsWord* v, std::uint8_t* out) const override;

    bool IsZero(const SsWord* v) const override;
    bool IsNegative(const SsWord* v) const override;
    bool Equal(const SsWord* a, const SsWord* b) const override;
    bool Less(const SsWord* a, const SsWord* b) const override;

    void SetMin(SsWord* v) const override;
    void SetMax(SsWord* v) const override;
    void Increment(SsWord* v) const override;
    void Decrement(SsWord* v) const override;
    std::uint8_t BitCount() const override;
    bool IsSigned() const override;

private:
    // The other operand's type object; a type that is not a proxy is an internal error.
    DbTargetType* Other(const SsAbstractType* type) const;
    const SsAbstractType* Kind(std::uint32_t answer) const { return answer ? this : nullptr; }

    const DbProcFunctions_1& processor_;
    DbTargetType* handle_;
};

// Binds the processor descriptor whose types the proxies stand for (null unbinds). The table
// must outlive its binding; unbinding destroys every proxy.
void SsBindProxyProcessor(const DbProcFunctions_1* processor);
// The bound processor table; none bound is an internal error.
const DbProcFunctions_1& SsProxyProcessor();
bool SsProxyProcessorBound();

// The proxy of a type object of the bound processor: the one made before, or a new one.
const SsProxyType* SsProxyTypeFor(DbTargetType* handle);
// Destroys every proxy (the processor's type objects go at the end of a session).
void SsFreeProxyTypes();

// Bytes a value of the type takes: whole bytes for its bits.
inline unsigned SsByteSize(const SsAbstractType& type) { return (type.BitCount() - 1u) / 8u + 1u; }
