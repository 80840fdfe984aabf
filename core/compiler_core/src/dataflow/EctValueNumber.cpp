/*
 * Makes and releases the leaf value numbers and gives all value numbers their shared queries and
 * counted handles. A factory call on a handle looks a constant, location or chain up by its key
 * and makes a new leaf only on a miss; the leaf enters itself in its dictionary when built and
 * takes itself out when destroyed. The dictionaries hold plain pointers that are not counted, so a
 * leaf lives just as long as some handle refers to it. Operators are passed on to the creation
 * functions of EctValueNumber, which may answer with an existing or simpler value.
 */
#include "core/compiler_core/src/dataflow/EctValueNumber.h"

#include <cstdio>
#include <map>
#include <unordered_map>
#include <utility>

#include "ToolUtil/check/GeAssert.h"
#include "ToolUtil/console/MsConsole.h"
#include "core/compiler_core/src/dataflow/EctRecordPool.h"
#include "core/compiler_core/src/dataflow/EctValueNumberFactory.h"

namespace {

// Numbers start at 1 and grow with each value number made, so an operand has a smaller number than
// a node built over it.
std::uint64_t NextSerial() {
    static std::uint64_t serial = 0;
    return ++serial;
}

// The base accessors that call this still return a placeholder afterwards, so they have a result
// if the assertion comes back.
void IllegalCall() { GeAssert(false, "Illegal call"); }

// The builtin is undefined for 0; both callers rule that out first.
int TrailingZeros(std::uint64_t v) { return __builtin_ctzll(v); }

// A value nothing is known of, or the optimistic placeholder of a value not known yet; each is
// equal only to itself.
class Unknown : public EctValueNumber {
public:
    // Neither kind is entered in a dictionary, so two calls with the same width give two different
    // values.
    Unknown(int width, bool top) : width_(width), top_(top) {}
    void Dispose() override { EctRecordPool<Unknown>::Delete(this); }
    std::string Print(int) const override { return "???"; }
    int GetWidth() const override { return width_; }
    bool IsUnknown() const override { return true; }
    bool IsTop() const override { return top_; }
    int UnsignedBits() const override { return width_; }
    int SignedBits() const override { return width_; }

private:
    int width_;
    bool top_;
};

class ConstValue;
class LocValue;
class ChainValue;

// The live leaves by their keys. The dictionaries outlive every value number (they are never
// destroyed): a value number released during the program's exit still finds its dictionary.
std::unordered_map<std::uint64_t, ConstValue*>& Constants() {
    static auto* table = new std::unordered_map<std::uint64_t, ConstValue*>;
    return *table;
}
using LocKey = std::pair<int, const EctValueLocation*>;
// The address only picks the bucket. The dictionary is searched by key and not walked, so no
// result depends on the order of its entries.
struct LocKeyHash {
    std::size_t operator()(const LocKey& key) const {
        return std::hash<const void*>()(key.second) ^ static_cast<std::size_t>(key.first);
    }
};
std::unordered_map<LocKey, LocValue*, LocKeyHash>& Locations() {
    static auto* table = new std::unordered_map<LocKey, LocValue*, LocKeyHash>;
    return *table;
}
using ChainKey = std::pair<int, std::vector<std::uint32_t>>;
// An ordered map, because the key holds a vector, which has an ordering but no standard hash. The
// order of the list counts: {1, 2} and {2, 1} are different merges, so callers must list the
// chains in a fixed order.
std::map<ChainKey, ChainValue*>& Chains() {
    static auto* table = new std::map<ChainKey, ChainValue*>;
    return *table;
}

class ConstValue : public EctValueNumber {
public:
    // Make one only after a lookup has missed. A second object for the same value would take over
    // the entry, and the death of either would erase it.
    explicit ConstValue(std::uint64_t value) : value_(value) { Constants()[value] = this; }
    ~ConstValue() override { Constants().erase(value_); }
    void Dispose() override { EctRecordPool<ConstValue>::Delete(this); }
    std::string Print(int mode) const override {
        char text[32];
        std::snprintf(text, sizeof text, mode == 0 ? "%llu" : "0x%llx", static_cast<unsigned long long>(value_));
        return text;
    }
    int GetWidth() const override { return 0; }
    bool IsConstant() const override { return true; }
    bool IsStatic() const override { return true; }
    std::uint64_t GetConstant() const override { return value_; }
    // The count of leading zeros is undefined for 0, hence the separate case. For 255 there are 56
    // leading zeros, so 64 - 56 = 8 bits.
    int UnsignedBits() const override { return value_ == 0 ? 0 : 64 - __builtin_clzll(value_); }
    // Constants count as non-negative, so one more bit holds the sign: 255 needs 9.
    int SignedBits() const override { return UnsignedBits() + 1; }

private:
    std::uint64_t value_;
};

class LocValue : public EctValueNumber {
public:
    LocValue(int width, const EctValueLocation* location) : width_(width), location_(location) {
        Locations()[{width, location}] = this;
    }
    ~LocValue() override { Locations().erase({width_, location_}); }
    void Dispose() override { EctRecordPool<LocValue>::Delete(this); }
    std::string Print(int) const override { return location_->Print(); }
    int GetWidth() const override { return width_; }
    bool IsLocation() const override { return true; }
    bool IsStatic() const override { return true; }
    const EctValueLocation* GetLocation() const override { return location_; }
    int UnsignedBits() const override { return width_; }
    int SignedBits() const override { return width_; }

private:
    int width_;
    const EctValueLocation* location_;
};

class ChainValue : public EctValueNumber {
public:
    // The key is built from the member because the parameter has already been moved from.
    ChainValue(int width, std::vector<std::uint32_t> chains) : width_(width), chains_(std::move(chains)) {
        Chains()[{width_, chains_}] = this;
    }
    ~ChainValue() override { Chains().erase({width_, chains_}); }
    void Dispose() override { EctRecordPool<ChainValue>::Delete(this); }
    std::string Print(int) const override {
        std::string text = "[";
        for (std::size_t i = 0; i < chains_.size(); ++i) {
            // Eight hexadecimal digits, the prefix and the terminator take 11 characters. The
            // chains 1 and 26 print as [0x1, 0x1A].
            char item[16];
            std::snprintf(item, sizeof item, "0x%X", chains_[i]);
            text += (i != 0 ? ", " : "") + std::string(item);
        }
        return text + "]";
    }
    int GetWidth() const override { return width_; }
    bool IsChain() const override { return true; }
    const std::vector<std::uint32_t>& GetChain() const override { return chains_; }
    int UnsignedBits() const override { return width_; }
    int SignedBits() const override { return width_; }

private:
    int width_;
    std::vector<std::uint32_t> chains_;
};

}  // namespace

EctValueNumber::EctValueNumber() : serial_(NextSerial()) {}

// Compares by content, but just one level deep: the operands of expressions must be the same
// objects, which suffices because equal operands are unique while they live. Unknown values match
// nothing but themselves and fall through to false.
bool EctValueNumber::IsEqual(const EctValueNumber& other) const {
    if (this == &other) return true;
    if (IsConstant() && other.IsConstant()) return GetConstant() == other.GetConstant();
    if (IsLocation() && other.IsLocation())
        return GetWidth() == other.GetWidth() && GetLocation() == other.GetLocation();
    if (IsChain() && other.IsChain()) return GetWidth() == other.GetWidth() && GetChain() == other.GetChain();
    if (IsExpression() && other.IsExpression())
        return GetOperator() == other.GetOperator() && GetWidth() == other.GetWidth() &&
               GetLeft().Get() == other.GetLeft().Get() && GetRight().Get() == other.GetRight().Get();
    return false;
}

// Adding 1 to a low mask gives a power of two: 7 becomes 8, 8 & 7 is 0, and the result is 3. With
// all 64 bits set the sum wraps to 0 and the result is -1, so callers see no mask there.
int EctValueNumber::LowMaskBits() const {
    if (!IsConstant()) return -1;
    const std::uint64_t t = GetConstant() + 1;
    if (t == 0 || (t & (t - 1)) != 0) return -1;
    return TrailingZeros(t);
}

// A power of two has a single set bit, which v & (v - 1) clears: 8 & 7 is 0 and gives 3, while 6 &
// 5 is 4 and gives -1. Zero would pass that test, so it is refused separately.
int EctValueNumber::PowerOfTwo() const {
    if (!IsConstant()) return -1;
    const std::uint64_t v = GetConstant();
    if (v == 0 || (v & (v - 1)) != 0) return -1;
    return TrailingZeros(v);
}

std::uint64_t EctValueNumber::GetConstant() const {
    IllegalCall();
    return 0;
}

// Needs a constant. Two forms fit: an upper half of 0 with any lower half, and a sign-extended
// negative. So 0xffffffff reads as -1, which matches how a handle made from an int stores it.
// 0x100000000 has the upper half 1 and saturates to 2147483647; when bit 63 is set, a value that
// does not fit saturates to the smallest int.
int EctValueNumber::ToInt(bool& overflow) const {
    overflow = false;
    const std::uint64_t v = GetConstant();
    const auto lo = static_cast<std::uint32_t>(v);
    const auto hi = static_cast<std::uint32_t>(v >> 32);
    if (hi == 0 || (hi == 0xffffffffu && (lo & 0x80000000u) != 0)) return static_cast<std::int32_t>(lo);
    overflow = true;
    return (hi & 0x80000000u) == 0 ? 2147483647 : -2147483647 - 1;
}

int EctValueNumber::GetOperator() const {
    IllegalCall();
    return -1;
}

const EctValueLocation* EctValueNumber::GetLocation() const {
    IllegalCall();
    return nullptr;
}

const std::vector<std::uint32_t>& EctValueNumber::GetChain() const {
    IllegalCall();
    // Static, because the caller receives a reference that must outlive the call.
    static const std::vector<std::uint32_t> none;
    return none;
}

// This version serves the leaves, which have no operands to search; operator nodes override it.
EctValueNumberPtr EctValueNumber::Substitute(const EctValueNumberPtr& old, const EctValueNumberPtr& replacement) {
    return old.Get() == this ? replacement : Self();
}

// The table is indexed by op - kGt and so relies on the conditions having consecutive codes in the
// order of the enum. kGe is 16, which picks entry 1, kLt. The check must come first, since other
// codes would index outside the table.
int EctValueNumber::InvertCondition(int op) {
    static constexpr int kInverted[] = {kLe, kLt, kGe, kGt, kNe, kEq};
    if (!IsCondition(op))
        MsConsole::Instance().InternalError("EctValueNumber::InvertCondition", "Not a conditional operator");
    return kInverted[op - kGt];
}

// Exchanging the operands turns a < b into b > a; equality and inequality stay as they are.
int EctValueNumber::FlipCondition(int op) {
    static constexpr int kFlipped[] = {kLt, kLe, kGt, kGe, kEq, kNe};
    if (!IsCondition(op))
        MsConsole::Instance().InternalError("EctValueNumber::FlipCondition", "Not a conditional operator");
    return kFlipped[op - kGt];
}

// Handles.

EctValueNumberPtr::EctValueNumberPtr(EctValueNumber* value) : value_(value) {
    if (value_ != nullptr) ++value_->references_;
}

EctValueNumberPtr::EctValueNumberPtr(const EctValueNumberPtr& other) : EctValueNumberPtr(other.value_) {}

// The new value is counted, and its pointer copied, before the old one is released. The old value
// may be a node whose operand handle is `other` itself, and releasing it first could destroy both
// that handle and the value it refers to.
EctValueNumberPtr& EctValueNumberPtr::operator=(const EctValueNumberPtr& other) {
    if (other.value_ != value_) {
        EctValueNumber* value = other.value_;
        if (value != nullptr) ++value->references_;
        Reset();
        value_ = value;
    }
    return *this;
}

// The reference moves over, so the count of the value does not change. The source is emptied
// before Reset, as the release may destroy the source handle along with the old value.
EctValueNumberPtr& EctValueNumberPtr::operator=(EctValueNumberPtr&& other) noexcept {
    if (&other != this) {
        EctValueNumber* value = other.value_;
        other.value_ = nullptr;
        Reset();
        value_ = value;
    }
    return *this;
}

// The handle is emptied before Dispose runs, so it no longer points to the value while that is
// being destroyed. Disposing of an operator node releases its operands in turn, which may free a
// whole tree.
void EctValueNumberPtr::Reset() {
    EctValueNumber* value = value_;
    value_ = nullptr;
    if (value != nullptr && --value->references_ == 0) value->Dispose();
}

EctValueNumberPtr::EctValueNumberPtr(int value) : EctValueNumberPtr(Constant(static_cast<std::uint32_t>(value))) {}

// An entry that is found belongs to a live constant, since the destructor erases it.
EctValueNumberPtr EctValueNumberPtr::Constant(std::uint64_t value) {
    const auto found = Constants().find(value);
    if (found != Constants().end()) return EctValueNumberPtr(found->second);
    return EctValueNumberPtr(EctRecordPool<ConstValue>::New(value));
}

// Shifting a 64-bit value by 64 is undefined, so from 64 on all bits are set directly. Mask(8) is
// 0xff and Mask(0) is 0; n must not be negative.
EctValueNumberPtr EctValueNumberPtr::Mask(int n) {
    return Constant(n >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1);
}

EctValueNumberPtr EctValueNumberPtr::Unknown(int width) {
    // The :: is needed because inside this class the plain name means the static method.
    return EctValueNumberPtr(EctRecordPool<::Unknown>::New(width, false));
}

EctValueNumberPtr EctValueNumberPtr::Top(int width) {
    return EctValueNumberPtr(EctRecordPool<::Unknown>::New(width, true));
}

EctValueNumberPtr EctValueNumberPtr::Location(int width, const EctValueLocation* location) {
    const auto found = Locations().find({width, location});
    if (found != Locations().end()) return EctValueNumberPtr(found->second);
    return EctValueNumberPtr(EctRecordPool<LocValue>::New(width, location));
}

// The lookup key takes a copy of the list, so the list is still whole when it is moved into a new
// value.
EctValueNumberPtr EctValueNumberPtr::Chain(int width, std::vector<std::uint32_t> chains) {
    const auto found = Chains().find({width, chains});
    if (found != Chains().end()) return EctValueNumberPtr(found->second);
    return EctValueNumberPtr(EctRecordPool<ChainValue>::New(width, std::move(chains)));
}

bool EctValueNumberPtr::IsTop() const { return value_ != nullptr && value_->IsTop(); }
bool EctValueNumberPtr::IsConstant() const { return value_ != nullptr && value_->IsConstant(); }
bool EctValueNumberPtr::IsLocation() const { return value_ != nullptr && value_->IsLocation(); }
bool EctValueNumberPtr::IsOperator(int op) const { return value_ != nullptr && value_->IsOperator(op); }

using V = EctValueNumber;
EctValueNumberPtr EctValueNumberPtr::Add(const EctValueNumberPtr& r) const {
    return V::CreateBinary(V::kAdd, *this, r);
}
EctValueNumberPtr EctValueNumberPtr::Sub(const EctValueNumberPtr& r) const {
    return V::CreateBinary(V::kSub, *this, r);
}
EctValueNumberPtr EctValueNumberPtr::Mul(const EctValueNumberPtr& r) const {
    return V::CreateBinary(V::kMul, *this, r);
}
EctValueNumberPtr EctValueNumberPtr::Div(const EctValueNumberPtr& r) const {
    return V::CreateBinary(V::kDiv, *this, r);
}
EctValueNumberPtr EctValueNumberPtr::Mod(const EctValueNumberPtr& r) const {
    return V::CreateBinary(V::kMod, *this, r);
}
EctValueNumberPtr EctValueNumberPtr::And(const EctValueNumberPtr& r) const {
    return V::CreateBinary(V::kAnd, *this, r);
}
EctValueNumberPtr EctValueNumberPtr::Ior(const EctValueNumberPtr& r) const {
    return V::CreateBinary(V::kIor, *this, r);
}
EctValueNumberPtr EctValueNumberPtr::Xor(const EctValueNumberPtr& r) const {
    return V::CreateBinary(V::kXor, *this, r);
}
EctValueNumberPtr EctValueNumberPtr::Lsl(const EctValueNumberPtr& r) const {
    return V::CreateBinary(V::kLsl, *this, r);
}
EctValueNumberPtr EctValueNumberPtr::Lsr(const EctValueNumberPtr& r) const {
    return V::CreateBinary(V::kLsr, *this, r);
}
EctValueNumberPtr EctValueNumberPtr::Equal(const EctValueNumberPtr& r) const {
    return V::CreateBinary(V::kEq, *this, r);
}
// The result of the signed operators depends on which bit is the sign. Constants have width 0 and
// cannot tell, so the caller names the width.
EctValueNumberPtr EctValueNumberPtr::Asr(const EctValueNumberPtr& r, int width) const {
    return V::CreateSized(V::kAsr, width, *this, r);
}
EctValueNumberPtr EctValueNumberPtr::SDiv(const EctValueNumberPtr& r, int width) const {
    return V::CreateSized(V::kSDiv, width, *this, r);
}
EctValueNumberPtr EctValueNumberPtr::SMod(const EctValueNumberPtr& r, int width) const {
    return V::CreateSized(V::kSMod, width, *this, r);
}
EctValueNumberPtr EctValueNumberPtr::Extend(int width, int bits, bool isSigned) const {
    return V::Extend(width, bits, isSigned, *this);
}
EctValueNumberPtr EctValueNumberPtr::Truncate(int bits) const { return V::Truncate(*this, bits); }
// For the 8-bit sum 0x1F0, Bit(8) shifts the carry down to bit 0 and keeps that bit, giving 1.
EctValueNumberPtr EctValueNumberPtr::Bit(int n) const { return Lsr(EctValueNumberPtr(n)).Truncate(1); }
// n must be at least 1; SignBit(8) reads bit 7.
EctValueNumberPtr EctValueNumberPtr::SignBit(int n) const { return Lsr(EctValueNumberPtr(n - 1)).Truncate(1); }
// Bits above the result are masked off first, so 0x100 counts as zero in 8 bits.
EctValueNumberPtr EctValueNumberPtr::IsZero(int n) const { return And(Mask(n)).Equal(EctValueNumberPtr(0)); }

// Walks down the left operands to a location and adds up the constants on the way back: (x + 4) +
// 6 gives x and 10. The outputs count only when the result is true, since a mask that is too
// narrow is refused after they have been set.
bool EctValueNumberPtr::SplitAddress(const EctValueLocation*& location, EctValueNumberPtr& offset) const {
    if (value_ == nullptr) return false;
    if (value_->IsLocation()) {
        location = value_->GetLocation();
        offset = EctValueNumberPtr(0);
        return true;
    }
    if (value_->IsOperator(V::kAnd) && value_->GetRight()->LowMaskBits() >= 0) {
        if (!value_->GetLeft().SplitAddress(location, offset)) return false;
        const std::uint64_t mask = value_->GetRight()->GetConstant();
        const int bits = location->AddressBits();
        const std::uint64_t address = bits >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << bits) - 1;
        // The mask may be ignored only if it keeps every address bit. With 16 address bits the
        // mask 0xffff passes, while 0xff would cut the address and is refused.
        return address <= mask && (mask & address) == address;
    }
    if (value_->IsOperator(V::kAdd) && value_->GetRight().IsConstant()) {
        if (!value_->GetLeft().SplitAddress(location, offset)) return false;
        offset = offset.Add(value_->GetRight());
        return true;
    }
    return false;
}
