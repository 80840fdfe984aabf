/*
 * Passes the value operations of a target type on to the bound processor descriptor's function
 * table, always with the descriptor's own type object as the first argument. The bound table and
 * the map of proxies are shared by the free functions here. A table must be bound before a new
 * proxy is asked for, because the proxy takes its reference to the table at that moment. Later
 * requests for the same type object get the same proxy until the map is cleared, either directly
 * or by binding a different table. Operations with a second operand unwrap that operand's proxy
 * through Other, so both operands must be proxies.
 */
#include "debugger/kernel/expr/SsProxyType.h"

#include <map>
#include <memory>

#include "debugger/kernel/internalerror/DuInternalError.h"

namespace {

// Not owned. Proxies hold a reference to the table behind this pointer, so it may change only
// together with the clearing of the map.
const DbProcFunctions_1* boundProcessor = nullptr;
// Keyed by the type object's address; the proxies live until the session ends.
std::map<DbTargetType*, std::unique_ptr<SsProxyType>>& Proxies() {
    // Built on the first call, so the map is ready even if a static initializer elsewhere asks for
    // a proxy first.
    static std::map<DbTargetType*, std::unique_ptr<SsProxyType>> proxies;
    return proxies;
}

}  // namespace

// Binding the table that is already bound keeps the existing proxies, so pointers to them stay
// good.
void SsBindProxyProcessor(const DbProcFunctions_1* processor) {
    // The old proxies go first: they refer to the old table, and a new processor's type object
    // could have the same address as an old one and be answered with the wrong proxy.
    if (processor != boundProcessor) SsFreeProxyTypes();
    boundProcessor = processor;
}

// The dereference relies on DuInternalError not returning.
const DbProcFunctions_1& SsProxyProcessor() {
    if (!boundProcessor) DuInternalError("No processor descriptor for target values");
    return *boundProcessor;
}

bool SsProxyProcessorBound() { return boundProcessor != nullptr; }

// The handle serves only as a key here, so two type objects that describe the same type still get
// two proxies. A known handle is answered without looking at the bound table.
const SsProxyType* SsProxyTypeFor(DbTargetType* handle) {
    auto& proxies = Proxies();
    auto found = proxies.find(handle);
    if (found == proxies.end())
        found = proxies.emplace(handle, std::make_unique<SsProxyType>(SsProxyProcessor(), handle)).first;
    // The map keeps ownership. Adding further proxies does not move this one, so the pointer holds
    // until the map is cleared.
    return found->second.get();
}

// Pointers handed out earlier by SsProxyTypeFor dangle after this, so values made with them must
// no longer be used.
void SsFreeProxyTypes() { Proxies().clear(); }

// A null type ends in the same internal error as a type that is not a proxy.
DbTargetType* SsProxyType::Other(const SsAbstractType* type) const {
    const SsProxyType* proxy = type ? type->AsProxy() : nullptr;
    if (!proxy) DuInternalError("Illegal proxy mix");
    return proxy->handle_;
}

// The kind queries answer with this proxy itself or with null, so a caller can test for a kind and
// go on with the result as the type.
const SsAbstractType* SsProxyType::AsPlainPointer() const { return Kind(processor_.TypeIsPlainPointer(handle_)); }
const SsAbstractType* SsProxyType::AsSegmentedPointer() const { return Kind(processor_.TypeIsSegmentedPointer(handle_)); }
const SsAbstractType* SsProxyType::AsIntegralType() const { return Kind(processor_.TypeIsIntegralType(handle_)); }
const SsAbstractType* SsProxyType::AsIntegralBase() const { return Kind(processor_.TypeIsIntegralBase(handle_)); }
const SsAbstractType* SsProxyType::AsFloat() const { return Kind(processor_.TypeIsFloat(handle_)); }
const SsAbstractType* SsProxyType::AsKind6() const { return Kind(processor_.TypeIsKind6(handle_)); }
const SsAbstractType* SsProxyType::AsKind7() const { return Kind(processor_.TypeIsKind7(handle_)); }
const SsAbstractType* SsProxyType::AsKind8() const { return Kind(processor_.TypeIsKind8(handle_)); }
const SsAbstractType* SsProxyType::AsKind9() const { return Kind(processor_.TypeIsKind9(handle_)); }
const SsAbstractType* SsProxyType::AsKind10() const { return Kind(processor_.TypeIsKind10(handle_)); }

void SsProxyType::FromString(SsWord* v, const char* text) const { processor_.TypeFromString(handle_, v, text); }
void SsProxyType::FromInt64(SsWord* v, SsWord low, SsWord high) const { processor_.TypeFromInt64(handle_, v, low, high); }
void SsProxyType::FromInt(SsWord* v, std::int32_t value) const { processor_.TypeFromInt(handle_, v, value); }
void SsProxyType::FromUnsigned(SsWord* v, std::uint32_t value) const { processor_.TypeFromUnsigned(handle_, v, value); }
void SsProxyType::FromBytes(SsWord* v, const std::uint8_t* bytes) const { processor_.TypeFromBytes(handle_, v, bytes); }

void SsProxyType::NegateAssign(SsWord* v) const { processor_.TypeNegateAssign(handle_, v); }
void SsProxyType::ComplementAssign(SsWord* v) const { processor_.TypeComplementAssign(handle_, v); }
void SsProxyType::AbsAssign(SsWord* v) const { processor_.TypeAbsAssign(handle_, v); }
void SsProxyType::FloorAssign(SsWord* v) const { processor_.TypeFloorAssign(handle_, v); }
void SsProxyType::RoofAssign(SsWord* v) const { processor_.TypeRoofAssign(handle_, v); }
void SsProxyType::SignExtend(SsWord* v, unsigned bits) const { processor_.TypeSignExtend(handle_, v, bits); }

// In the binary operations v is both the left operand, in this type, and the place of the result.
// w is read in its own type t, which may differ from this one.
void SsProxyType::AddAssign(SsWord* v, const SsWord* w, const SsAbstractType* t) const {
    processor_.TypeAddAssign(handle_, v, w, Other(t));
}
void SsProxyType::SubAssign(SsWord* v, const SsWord* w, const SsAbstractType* t) const {
    processor_.TypeSubAssign(handle_, v, w, Other(t));
}
void SsProxyType::MulAssign(SsWord* v, const SsWord* w, const SsAbstractType* t) const {
    processor_.TypeMulAssign(handle_, v, w, Other(t));
}
void SsProxyType::DivAssign(SsWord* v, const SsWord* w, const SsAbstractType* t) const {
    processor_.TypeDivAssign(handle_, v, w, Other(t));
}
void SsProxyType::RemAssign(SsWord* v, const SsWord* w, const SsAbstractType* t) const {
    processor_.TypeRemAssign(handle_, v, w, Other(t));
}
void SsProxyType::ShlAssign(SsWord* v, const SsWord* w, const SsAbstractType* t) const {
    processor_.TypeShlAssign(handle_, v, w, Other(t));
}
void SsProxyType::ShrAssign(SsWord* v, const SsWord* w, const SsAbstractType* t) const {
    processor_.TypeShrAssign(handle_, v, w, Other(t));
}
void SsProxyType::AndAssign(SsWord* v, const SsWord* w, const SsAbstractType* t) const {
    processor_.TypeAndAssign(handle_, v, w, Other(t));
}
void SsProxyType::OrAssign(SsWord* v, const SsWord* w, const SsAbstractType* t) const {
    processor_.TypeOrAssign(handle_, v, w, Other(t));
}
void SsProxyType::XorAssign(SsWord* v, const SsWord* w, const SsAbstractType* t) const {
    processor_.TypeXorAssign(handle_, v, w, Other(t));
}
void SsProxyType::CastAssign(SsWord* v, const SsWord* w, const SsAbstractType* t) const {
    processor_.TypeCastAssign(handle_, v, w, Other(t));
}
// Unlike CastAssign, the table takes the other type before the source words here.
void SsProxyType::CastTo(SsWord* v, const SsAbstractType* targetType, const SsWord* w) const {
    processor_.TypeCastTo(handle_, v, Other(targetType), w);
}
// The result may be of another type than the operands: the table returns that type, or null when
// the difference stays in this one. The caller must read v with the type returned.
const SsAbstractType* SsProxyType::Difference(SsWord* v, const SsWord* w, const SsAbstractType* t) const {
    DbTargetType* result = processor_.TypeDifference(handle_, v, w, Other(t));
    return result ? SsProxyTypeFor(result) : this;
}

void SsProxyType::ToValue(const SsWord* v, SsWord* out, unsigned index) const {
    processor_.TypeToValue(handle_, v, out, index);
}
void SsProxyType::ToString(const SsWord* v, char* buffer, std::uint16_t length, const char* format) const {
    processor_.TypeToString(handle_, v, buffer, length, format);
}
void SsProxyType::ToBytes(const SsWord* v, std::uint8_t* out) const { processor_.TypeToBytes(handle_, v, out); }

// The table answers these questions with integers, where anything but 0 counts as true.
bool SsProxyType::IsZero(const SsWord* v) const { return processor_.TypeIsZero(handle_, v) != 0; }
bool SsProxyType::IsNegative(const SsWord* v) const { return processor_.TypeIsNegative(handle_, v) != 0; }
bool SsProxyType::Equal(const SsWord* a, const SsWord* b) const { return processor_.TypeEqual(handle_, a, b) != 0; }
bool SsProxyType::Less(const SsWord* a, const SsWord* b) const { return processor_.TypeLess(handle_, a, b) != 0; }

void SsProxyType::SetMin(SsWord* v) const { processor_.TypeSetMin(handle_, v); }
void SsProxyType::SetMax(SsWord* v) const { processor_.TypeSetMax(handle_, v); }
void SsProxyType::Increment(SsWord* v) const { processor_.TypeIncrement(handle_, v); }
void SsProxyType::Decrement(SsWord* v) const { processor_.TypeDecrement(handle_, v); }
// The count is narrowed to eight bits, so it can express at most 255. SsByteSize works from it: 16
// bits give 15 / 8 + 1 = 2 bytes.
std::uint8_t SsProxyType::BitCount() const { return static_cast<std::uint8_t>(processor_.TypeBitCount(handle_)); }
bool SsProxyType::IsSigned() const { return processor_.TypeIsSigned(handle_) != 0; }
