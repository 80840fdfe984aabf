/*
 * Classifies expressions as trees of numbered forms and takes such trees apart again. Leaves are
 * given their form by the caller, a fixed table decides which operands combine into which form,
 * and scaling wraps a tree together with an integer constant. The query functions walk from a node
 * towards one particular leaf, choosing the child by form number. The table, the scaling switch
 * and the walks share these numbers, so a new form has to be added to each of them that may meet
 * it.
 */
#include "core/compiler_core/src/optimizer/LinearForm.h"

#include <utility>

#include "ToolUtil/ssvalue/SsValue.h"
#include "core/compiler_core/src/ir/PaInitializerBasicType.h"
#include "core/compiler_core/src/ir/PaInitializerEDG.h"
#include "core/compiler_core/src/ir/PaSymbol.h"
#include "core/compiler_core/src/ir/PaType.h"
#include "core/compiler_core/src/optimizer/GoCvm.h"

namespace {

using C = GoCvmConstants;

bool Is(const LinearForm* node, std::uint32_t form) { return node != nullptr && node->Form() == form; }
// Form 4 is a converted form 1, and the table accepts either wherever it asks for a primary
// operand.
bool IsPrimary(const LinearForm* node) { return Is(node, 1) || Is(node, 4); }

// A row of the combination table: the operation, the operands' forms (0: no operand; 14 stands
// for "1 or 4", 90 for "9 or 10") and the result.
struct Rule {
    int operation;
    std::uint32_t first, second, result;
};
// These values are patterns, not forms. The number 14 is also the result of some comparison rows,
// so a row cannot ask for an operand of that real form.
constexpr std::uint32_t kPrimary = 14, kProduct = 90, kNone = 0;
// Rows for addition and multiplication list one operand order, form 3 first and form 2 second,
// because Combine swaps the operands into it. Comparisons are not swapped and so have a row and a
// result for each order.
constexpr Rule kRules[] = {
    {C::kAdd, kPrimary, kPrimary, 7},
    {C::kAdd, kPrimary, 2, 5},
    {C::kAdd, 3, kPrimary, 11},
    {C::kAdd, 3, kProduct, 13},
    {C::kSubtract, kPrimary, kPrimary, 8},
    {C::kMultiply, kPrimary, kPrimary, 9},
    {C::kMultiply, kPrimary, 2, 6},
    {C::kMultiply, 3, kPrimary, 12},
    {C::kConvert, 1, kNone, 4},
    {C::kConvert, 9, kNone, 10},
    {C::kLess, kPrimary, 3, 14},
    {C::kLess, 3, kPrimary, 15},
    {C::kGreaterEqual, kPrimary, 3, 14},
    {C::kGreaterEqual, 3, kPrimary, 15},
};

bool Matches(std::uint32_t wanted, const LinearForm* node) {
    // An absent operand has to be null, so the conversion rows fail when a second operand is
    // supplied.
    if (wanted == kNone) return node == nullptr;
    if (wanted == kPrimary) return IsPrimary(node);
    if (wanted == kProduct) return Is(node, 9) || Is(node, 10);
    return Is(node, wanted);
}

// Joins word 0 as the low half and word 1 as the high half. Low 0xfffffffe with high 0xffffffff
// gives -2; the mask stops a sign-extended low word from spilling into the high half.
std::int64_t Signed(const SsValue& value) {
    SsWord low = 0, high = 0;
    value.ToValue(&low, 0);
    value.ToValue(&high, 1);
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(high) << 32) | (low & 0xffffffffu));
}

// The one integer an initializer holds.
class SingleInteger final : public quillc::PaInitializerBasicType {
public:
    void Begin() override {}
    // Accepts exactly one reported item that is an integer; an array of two integers, or an
    // integer followed by a skipped gap, fails on the count.
    bool End() override { return count_ == 1 && integer_; }
    // The other kinds of item count without setting integer_, so an initializer reported as one
    // zero fill is refused, not read as the integer 0.
    void Zero(std::uint64_t) override { ++count_; }
    void Skip(std::uint64_t) override { ++count_; }
    void String(std::uint64_t, const char*, std::uint16_t) override { ++count_; }
    void WideString(std::uint64_t, const char*, std::uint16_t, std::uint16_t) override { ++count_; }
    void AddressAsInteger(const quillc::PaType&, int, const quillc::PaSymbol*, const SsValue&) override { ++count_; }
    void Integer(const quillc::PaType&, const SsValue& value) override {
        ++count_;
        integer_ = true;
        value_ = Signed(value);
    }
    void Float(const quillc::PaType&, const SsValue&) override { ++count_; }
    void FixedPoint(const quillc::PaType&, const SsValue&) override { ++count_; }
    void Address(const quillc::PaType&, int, const quillc::PaSymbol*, const SsValue&) override { ++count_; }
    void IntegerAsPointer(const quillc::PaType&, const SsValue&) override { ++count_; }
    std::int64_t Value() const { return value_; }

private:
    int count_ = 0;
    bool integer_ = false;
    std::int64_t value_ = 0;
};

// On failure value is left untouched, which lets ConstantOf go on to try a constant variable.
bool IsIntegerConstant(GoExprCvm* expression, std::int64_t& value) {
    GoConstCvm* constant = expression != nullptr ? expression->AsConst() : nullptr;
    const quillc::PaType* type = constant != nullptr ? constant->Type() : nullptr;
    if (type == nullptr || type->Underlying()->AsIntegerType() == nullptr) return false;
    value = Signed(constant->Constant());
    return true;
}

}  // namespace

LinearForm::LinearForm(GoExprCvm* expression, std::uint32_t form, std::unique_ptr<LinearForm> first,
                       std::unique_ptr<LinearForm> second)
    : expression_(expression), form_(form), first_(std::move(first)), second_(std::move(second)) {}

std::unique_ptr<LinearForm> LinearForm::MakeLeaf(GoExprCvm* expression, std::uint32_t form) {
    return std::make_unique<LinearForm>(expression, form, nullptr, nullptr);
}

// Ownership passes to the new node only when a row matches. On null the caller still holds both
// operands, though they may have been swapped.
std::unique_ptr<LinearForm> LinearForm::Combine(GoExprCvm*, int operation, std::unique_ptr<LinearForm>& first,
                                                std::unique_ptr<LinearForm>& second) {
    // Puts form 3 first and form 2 second: a primary plus a form 3 is swapped to match the row
    // giving form 11. Subtraction is left alone because its order matters.
    if ((operation == C::kAdd || operation == C::kMultiply) && first != nullptr && second != nullptr &&
        (Is(second.get(), 3) || Is(first.get(), 2)))
        std::swap(first, second);
    for (const Rule& rule : kRules)
        if (rule.operation == operation && Matches(rule.first, first.get()) && Matches(rule.second, second.get()))
            return std::make_unique<LinearForm>(nullptr, rule.result, std::move(first), std::move(second));
    return nullptr;
}

// The new node holds the constant's expression and takes the operand as its first child. On null
// the operand stays with the caller.
std::unique_ptr<LinearForm> LinearForm::Scale(GoExprCvm* expression, std::unique_ptr<LinearForm>& operand) {
    std::int64_t value = 0;
    if (operand == nullptr || !ConstantOf(expression, value)) return nullptr;
    std::uint32_t form = 0;
    // A plain primary becomes 18 and a sum of two primaries, form 7, becomes 21. Forms that are
    // already scaled reach the default, so scales do not nest, and form 10 is refused too.
    switch (operand->Form()) {
    case 1:
    case 4: form = 18; break;
    case 5: form = 19; break;
    case 6: form = 20; break;
    case 7: form = 21; break;
    case 8: form = 22; break;
    case 9: form = 23; break;
    case 11: form = 26; break;
    case 12: form = 27; break;
    case 13: form = 28; break;
    default: return nullptr;
    }
    return std::make_unique<LinearForm>(expression, form, std::move(operand), nullptr);
}

// The object a constant's read refers to is the variable of a load of its address: a constant
// of static storage with an initializer.
bool ConstantOf(GoExprCvm* expression, std::int64_t& value) {
    if (IsIntegerConstant(expression, value)) return true;
    if (expression == nullptr || expression->Operation() != C::kLoad || expression->Op1() == nullptr ||
        expression->Type() == nullptr || expression->Type()->Underlying()->AsIntegerType() == nullptr)
        return false;
    GoSymbolCvm* address = expression->Op1()->AsSymbol();
    quillc::PaSymbol* symbol = address != nullptr ? address->Symbol() : nullptr;
    quillc::PaVariableSymbol* variable = symbol != nullptr ? symbol->AsVariableSymbol() : nullptr;
    // The initializer can stand in for the load only if the variable cannot change afterwards,
    // hence the demand for a constant with static storage.
    if (variable == nullptr || !variable->IsConstant() || !variable->HasStaticStorage() ||
        !variable->HasInitializer() || variable->Initializer() == nullptr)
        return false;
    SingleInteger single;
    if (!variable->Initializer()->TraverseBasicTypes(single)) return false;
    value = single.Value();
    return true;
}

// Reads the constant again from the expression Scale stored: a form 18 node made with the literal
// 8 gives 8. An unscaled node gives false, not a factor of 1.
bool ScaleFactor(const LinearForm* node, std::int64_t& value) {
    if (node == nullptr) return false;
    const std::uint32_t f = node->Form();
    if ((f >= 18 && f <= 23) || (f >= 26 && f <= 28)) return ConstantOf(node->Expression(), value);
    return false;
}

// Finds the form 3 leaf. Scaled form 28 leads to its operand 13 and from there to the first child,
// while form 14 has the leaf on the right because comparisons keep their written order.
GoExprCvm* BaseLeaf(const LinearForm* node) {
    while (node != nullptr) {
        switch (node->Form()) {
        case 3: return node->Expression();
        case 11:
        case 12:
        case 13:
        case 15:
        case 26:
        case 27:
        case 28: node = node->First(); break;
        case 14: node = node->Second(); break;
        case 16:
        case 17: node = node->Second() != nullptr ? node->Second()->First() : nullptr; break;
        default: return nullptr;
        }
    }
    return nullptr;
}

// Finds the form 2 leaf, which Combine places second in forms 5 and 6. The scaled forms 19 and 20
// are unwrapped first.
GoExprCvm* InvariantLeaf(const LinearForm* node) {
    while (node != nullptr) {
        switch (node->Form()) {
        case 2: return node->Expression();
        case 19:
        case 20: node = node->First(); break;
        case 5:
        case 6: node = node->Second(); break;
        default: return nullptr;
        }
    }
    return nullptr;
}

// Finds the form 1 leaf, looking through conversions and scales. When both operands are primary,
// as in form 7, it takes the first; where form 3 holds the first place, as in form 11, the primary
// is in the second. Form 26 therefore goes to 11, then to its second child.
GoExprCvm* PrimaryLeaf(const LinearForm* node) {
    while (node != nullptr) {
        const std::uint32_t f = node->Form();
        if (f == 1) return node->Expression();
        if ((f >= 4 && f <= 10) || f == 14 || (f >= 18 && f <= 23) || (f >= 26 && f <= 28))
            node = node->First();
        else if (f == 11 || f == 12 || f == 13 || f == 15)
            node = node->Second();
        else if (f == 16 || f == 17)
            node = node->Second() != nullptr ? node->Second()->Second() : nullptr;
        else
            return nullptr;
    }
    return nullptr;
}

// Finds the other primary of a sum, difference or product of two, the one PrimaryLeaf passes over.
// Form 28 goes to 13, then to the product in its second child, through a conversion if that is
// form 10, and ends in the product's second operand. Trees with a single primary give null.
GoExprCvm* SecondLeaf(const LinearForm* node) {
    while (node != nullptr) {
        switch (node->Form()) {
        case 7:
        case 8:
        case 9: return PrimaryLeaf(node->Second());
        case 10:
        case 21:
        case 22:
        case 23:
        case 28: node = node->First(); break;
        case 13: node = node->Second(); break;
        default: return nullptr;
        }
    }
    return nullptr;
}
