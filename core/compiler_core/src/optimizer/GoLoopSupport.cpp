/*
 * Answers structural questions about expression nodes, variables and types by inspection alone,
 * changing no node. Type questions come down to an integer's bit count: GoIntegerRange turns it
 * into bounds, on which wrapping, containment and step matching build. Variable questions come
 * down to GoDirectVariable, which ties a load or store to the variable it covers whole.
 * GoMatchStep joins both strands to recognise a statement that advances a variable by a constant.
 * An unsuitable type or shape gives null, false or an empty optional, which callers must test.
 */
#include "core/compiler_core/src/optimizer/GoLoopSupport.h"

#include "core/compiler_core/src/ir/PaSymbol.h"
#include "core/compiler_core/src/ir/PaType.h"
#include "core/compiler_core/src/optimizer/GoVar.h"

namespace {

using C = GoCvmConstants;

const quillc::PaIntegerType* IntegerOf(const quillc::PaType* type) {
    if (type == nullptr) return nullptr;
    if (const quillc::PaIntegerType* integer = type->AsIntegerType()) return integer;
    const quillc::PaType* underlying = type->Underlying();
    return underlying != nullptr && underlying != type ? underlying->AsIntegerType() : nullptr;
}

bool IsVolatile(const quillc::PaType* type) {
    const quillc::PaDataType* data = type != nullptr ? type->AsDataType() : nullptr;
    return data != nullptr && data->IsVolatile();
}

// Conversions between integer types at least as wide as the variable keep its value modulo its
// width, which is all the store keeps.
GoExprCvm* StripConversions(GoExprCvm* node, unsigned bits) {
    // Both ends of each conversion must be wide enough: for a 32-bit variable, a trip through 16
    // bits would lose the upper half, so the answer is null rather than the node reached so far.
    while (node != nullptr && node->Operation() == C::kConvert && node->Op1() != nullptr) {
        const quillc::PaIntegerType* to = IntegerOf(node->Type());
        const quillc::PaIntegerType* from = IntegerOf(node->Op1()->Type());
        if (to == nullptr || from == nullptr || to->BitCount() < bits || from->BitCount() < bits) return nullptr;
        node = node->Op1();
    }
    return node;
}

// Zero for a variable that is not an integer, a width at which StripConversions would accept any
// integer conversion. GoMatchStep therefore checks the variable's range before it relies on this.
unsigned BitsOf(const GoVar* variable) {
    const quillc::PaIntegerType* integer = IntegerOf(variable->Type());
    return integer != nullptr ? integer->BitCount() : 0;
}

bool IsLoadOf(GoExprCvm* node, const GoVar* variable) {
    node = StripConversions(node, BitsOf(variable));
    GoVarAddrCvm* address = node != nullptr ? GoDirectVariable(node) : nullptr;
    return node != nullptr && node->Operation() == C::kLoad && address != nullptr && address->Variable() == variable;
}

}  // namespace

std::string GoLoopVariableName(const GoVar* variable) {
    if (variable == nullptr) return "?";
    if (variable->Symbol() == nullptr) return "temp";
    const std::string name = variable->Symbol()->Name();
    return variable->Index() == 0 ? name : name + "#" + std::to_string(variable->Index());
}

// The range tests depend on the numeric order of the operation constants: one inserted between two
// bounds counts as a write here.
bool GoIsWriteNode(GoExprCvm* node) {
    const int op = node->Operation();
    return op == GoCvmConstants::kStore || op == GoCvmConstants::kBitAssign ||
           (op >= GoCvmConstants::kAddAssign && op <= GoCvmConstants::kRemainderAssign) ||
           op == GoCvmConstants::kShiftRightAssign || op == GoCvmConstants::kShiftLeftAssign ||
           (op >= GoCvmConstants::kAndAssign && op <= GoCvmConstants::kXorAssign) ||
           (op >= GoCvmConstants::kPostIncrement && op <= GoCvmConstants::kPointerSubtractAssign) ||
           (op >= GoCvmConstants::kBitPostIncrement && op <= GoCvmConstants::kBitAddAssign) ||
           op == GoCvmConstants::kBitXorAssign || node->AsIncDec() != nullptr || node->AsBitIncDec() != nullptr;
}

// A variable without a symbol, such as a temporary, passes once the address and volatile tests do.
bool GoIsPrivateVariable(const GoVar* variable) {
    if (variable == nullptr || variable->AddressTaken() || IsVolatile(variable->Type())) return false;
    const quillc::PaDataSymbol* data = variable->Symbol() != nullptr ? variable->Symbol()->AsDataSymbol() : nullptr;
    return data == nullptr || !data->HasStaticStorage();
}

bool GoIsVolatileAccess(GoExprCvm* node) {
    if (IsVolatile(node->Type())) return true;
    GoExprCvm* address = node->Op1();
    const quillc::PaPointerType* pointer =
        address != nullptr && address->Type() != nullptr ? address->Type()->AsPointerType() : nullptr;
    // The access's own type may lack the qualifier, so the type its address points to is asked as
    // well.
    return pointer != nullptr && IsVolatile(pointer->Ref());
}

std::optional<std::pair<std::int64_t, std::int64_t>> GoIntegerRange(const quillc::PaType* type) {
    const quillc::PaIntegerType* integer = IntegerOf(type);
    if (integer == nullptr) return std::nullopt;
    const unsigned bits = integer->BitCount();
    // With at most 32 bits, the bounds and the count of values both fit in 64-bit signed
    // arithmetic. A signed 8-bit type gives -128 to 127, an unsigned one 0 to 255.
    if (bits < 2 || bits > 32) return std::nullopt;
    if (integer->IsSigned())
        return std::make_pair(-(std::int64_t{1} << (bits - 1)), (std::int64_t{1} << (bits - 1)) - 1);
    return std::make_pair(std::int64_t{0}, (std::int64_t{1} << bits) - 1);
}

std::optional<std::pair<std::int64_t, std::int64_t>> GoScalarRange(const quillc::PaType* type) {
    if (auto range = GoIntegerRange(type)) return range;
    const quillc::PaType* underlying = type != nullptr ? type->Underlying() : nullptr;
    const quillc::PaPointerType* pointer = underlying != nullptr ? underlying->AsPointerType() : nullptr;
    if (pointer == nullptr) return std::nullopt;
    const std::uint64_t size = pointer->Size();
    // Pointers wider than four bytes have no range, so GoWrapTo returns their values unchanged.
    if (size < 1 || size > 4) return std::nullopt;
    return std::make_pair(std::int64_t{0}, static_cast<std::int64_t>((std::uint64_t{1} << (8 * size)) - 1));
}

std::int64_t GoWrapTo(std::int64_t value, const quillc::PaType* type) {
    const auto range = GoScalarRange(type);
    if (!range) return value;
    const std::uint64_t modulus = static_cast<std::uint64_t>(range->second - range->first) + 1;
    // Unsigned subtraction cannot overflow, and its own wrap is harmless because the modulus is a
    // power of two. For 200 in a signed 8-bit type: 200 + 128 = 328, 328 % 256 = 72, and -128 + 72
    // = -56.
    const std::uint64_t shifted = static_cast<std::uint64_t>(value) - static_cast<std::uint64_t>(range->first);
    return range->first + static_cast<std::int64_t>(shifted % modulus);
}

std::optional<std::int64_t> GoIntegerValue(GoConstCvm* constant) {
    const quillc::PaIntegerType* integer = constant != nullptr ? IntegerOf(constant->Type()) : nullptr;
    if (integer == nullptr) return std::nullopt;
    const unsigned bits = integer->BitCount();
    if (bits < 1 || bits > 32) return std::nullopt;
    // Bits above the type's width are dropped before the sign is applied: 240 in a signed 8-bit
    // type has its top bit set and becomes 240 - 256 = -16.
    std::int64_t value = constant->Value() & ((std::uint64_t{1} << bits) - 1);
    if (integer->IsSigned() && bits > 1 && (value >> (bits - 1)) != 0) value -= std::int64_t{1} << bits;
    return value;
}

bool GoIntegerRangeContains(const quillc::PaType* outer, const quillc::PaType* inner) {
    const auto a = GoIntegerRange(outer);
    const auto b = GoIntegerRange(inner);
    // A type without a range, such as a 64-bit integer, makes the answer false even when it would
    // hold the other.
    return a && b && a->first <= b->first && b->second <= a->second;
}

bool GoSameSize(const quillc::PaType* a, const quillc::PaType* b) {
    const quillc::PaDataType* x = a != nullptr ? a->AsDataType() : nullptr;
    const quillc::PaDataType* y = b != nullptr ? b->AsDataType() : nullptr;
    return x != nullptr && y != nullptr && x->Size() == y->Size();
}

GoVarAddrCvm* GoDirectVariable(GoExprCvm* access) {
    GoExprCvm* address = access->Op1();
    GoVarAddrCvm* variable = address != nullptr ? address->AsVarAddr() : nullptr;
    // The size test turns away partial accesses, such as a one-byte load from a four-byte
    // variable. The operation is not looked at, so callers check for a load or store themselves.
    if (variable == nullptr || !GoSameSize(access->Type(), variable->Variable()->Type())) return nullptr;
    return variable;
}

// `step` is written only when the answer is true.
bool GoMatchStep(GoRootCvm* root, const GoVar* variable, std::int64_t& step) {
    GoRootExprCvm* statement = root->AsRootExpr(C::kExpressionStatement);
    GoExprCvm* store = statement != nullptr ? statement->Expression() : nullptr;
    if (store == nullptr || store->Operation() != C::kStore) return false;
    GoVarAddrCvm* target = GoDirectVariable(store);
    const auto range = GoIntegerRange(variable->Type());
    if (target == nullptr || target->Variable() != variable || !range) return false;
    GoExprCvm* value = StripConversions(store->Op2(), BitsOf(variable));
    if (value == nullptr || (value->Operation() != C::kAdd && value->Operation() != C::kSubtract)) return false;
    GoExprCvm* other = nullptr;
    // A constant on the left is accepted for an addition only, since c - v does not advance v by a
    // constant.
    if (IsLoadOf(value->Op1(), variable))
        other = value->Op2();
    else if (value->Operation() == C::kAdd && IsLoadOf(value->Op2(), variable))
        other = value->Op1();
    const auto constant = other != nullptr ? GoIntegerValue(other->AsConst()) : std::nullopt;
    if (!constant) return false;
    // The store keeps the variable's width: adding c is adding c modulo that width.
    const std::int64_t modulus = range->second - range->first + 1;
    std::int64_t c = value->Operation() == C::kAdd ? *constant : -*constant;
    // For an 8-bit variable, v + 255 has c = 255, above 128, so the step is -1; v - 1 goes from -1
    // to 255 and back to -1. Exactly half the modulus stays positive, so v - 128 gives 128.
    c %= modulus;
    if (c < 0) c += modulus;
    if (c > modulus / 2) c -= modulus;
    step = c;
    return true;
}

bool GoIsWholeRead(GoExprCvm* operand, const GoVar* variable) {
    GoExprCvm* load = operand;
    // At most one conversion is looked through. The range test below then decides: signed 16 to
    // signed 32 bits passes, while signed 32 to unsigned 32 fails, as negative values would
    // change.
    if (load->Operation() == GoCvmConstants::kConvert && load->Op1() != nullptr) load = load->Op1();
    if (load->Operation() != GoCvmConstants::kLoad) return false;
    GoVarAddrCvm* address = GoDirectVariable(load);
    return address != nullptr && address->Variable() == variable && GoSameSize(load->Type(), variable->Type()) &&
           GoIntegerRangeContains(operand->Type(), load->Type());
}
