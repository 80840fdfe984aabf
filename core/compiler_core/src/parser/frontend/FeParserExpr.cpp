// Expressions: parsing by precedence, the usual conversions, type checks, and the folding of
// integer constant expressions in the target's integer types.

#include <algorithm>
#include <clocale>
#include <cstring>
#include <cwchar>
#include <locale.h>
#include <span>

#include "core/compiler_core/src/parser/frontend/FeFrontEndState.h"
#include "core/compiler_core/src/parser/frontend/FeParser.h"

namespace fe {

namespace {

// Turns tokens into typed expression trees and folds constants on the way. The grammar functions
// run from Expr down to PrimaryExpr, each reading one level of precedence, and hand their operands
// to a second group (Assign, Conditional, Binary, Unary, Cast, Subscript, Member, Call) that
// checks types, converts and builds nodes. What passes between them is an Operand: a node plus
// facts about it, such as a folded integer value, whether it is an lvalue, or whether it is a
// constant address. A wrong operand is reported once and replaced by an ErrorOperand, whose error
// type the later checks let through silently. Folded constants share state: integerConstants_
// keeps one record per type and value, and freeExpressions_ holds replaced nodes for reuse, so an
// operand must not be used again after it was folded.
constexpr std::uint32_t M(FeMessage message) { return static_cast<std::uint32_t>(message); }

// The kind tests below look at the skipped type, so a type reference counts as what it refers to.
// Code that compares two records with == has to skip both first, as Conditional and
// CheckAssignable do for structures.
const TypeRecord* Skip(const TypeRecord* type) { return SkipTypeRefs(type); }
bool IsKind(const TypeRecord* type, TypeKind kind) { return Skip(type)->kind == kind; }
bool IsError(const TypeRecord* type) { return IsKind(type, TypeKind::Error); }
bool IsArithmetic(const TypeRecord* type) { return IsKind(type, TypeKind::Integer) || IsKind(type, TypeKind::Float); }
bool IsPointer(const TypeRecord* type) { return IsKind(type, TypeKind::Pointer); }
bool IsScalar(const TypeRecord* type) { return IsArithmetic(type) || IsPointer(type); }
bool IsStructure(const TypeRecord* type) { return IsKind(type, TypeKind::Struct) || IsKind(type, TypeKind::Union); }

// A higher number binds tighter. Zero marks a token that is no binary operator, which is what ends
// the loop in BinaryExpr; assignment, the question mark and the comma are left at zero because
// other functions read them.
int Precedence(Punct p) {
    switch (p) {
    case Punct::OrOr: return 1;
    case Punct::AndAnd: return 2;
    case Punct::Pipe: return 3;
    case Punct::Caret: return 4;
    case Punct::Amp: return 5;
    case Punct::EqEq: case Punct::Ne: return 6;
    case Punct::Lt: case Punct::Gt: case Punct::Le: case Punct::Ge: return 7;
    case Punct::Shl: case Punct::Shr: return 8;
    case Punct::Plus: case Punct::Minus: return 9;
    case Punct::Star: case Punct::Slash: case Punct::Percent: return 10;
    default: return 0;
    }
}

// A compound assignment maps to the same operator as its plain form, and Assign tells the two
// apart with opFlags. A token that is not listed comes out as Operator::Assign, so callers must
// pass an operator token.
Operator OperatorOf(Punct p) {
    switch (p) {
    case Punct::Plus: case Punct::PlusAssign: return Operator::Add;
    case Punct::Minus: case Punct::MinusAssign: return Operator::Subtract;
    case Punct::Star: case Punct::StarAssign: return Operator::Multiply;
    case Punct::Slash: case Punct::SlashAssign: return Operator::Divide;
    case Punct::Percent: case Punct::PercentAssign: return Operator::Remainder;
    case Punct::Shl: case Punct::ShlAssign: return Operator::ShiftLeft;
    case Punct::Shr: case Punct::ShrAssign: return Operator::ShiftRight;
    case Punct::Amp: case Punct::AndAssign: return Operator::And;
    case Punct::Pipe: case Punct::OrAssign: return Operator::Or;
    case Punct::Caret: case Punct::XorAssign: return Operator::Xor;
    case Punct::EqEq: return Operator::Equal;
    case Punct::Ne: return Operator::NotEqual;
    case Punct::Lt: return Operator::Less;
    case Punct::Gt: return Operator::Greater;
    case Punct::Le: return Operator::LessEqual;
    case Punct::Ge: return Operator::GreaterEqual;
    case Punct::AndAnd: return Operator::LogicalAnd;
    case Punct::OrOr: return Operator::LogicalOr;
    default: return Operator::Assign;
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Values
// ---------------------------------------------------------------------------------------------

const SsIntegralType* Parser::SsTypeOf(const TypeRecord* type) {
    // A null type or one that is not an integer gets int's arithmetic type, so a caller that needs
    // the exact width must pass an integer type. The remainder below keeps the table index under
    // 11.
    IntegerKind kind = IntegerKind::Int;
    if (type != nullptr && Skip(type)->kind == TypeKind::Integer)
        kind = Skip(type)->integerKind;
    const auto k = static_cast<unsigned>(kind) % 11;
    return ssTypes_[k].get();
}

SsValue Parser::ValueIn(const SsValue& value, const TypeRecord* type) {
    SsValue result(SsTypeOf(type));
    result.CastAssign(value);
    return result;
}

const char* Parser::ValueText(const SsValue& value) {
    char buffer[40];
    value.ToDecimalString(buffer, sizeof buffer);
    return il_.Text(buffer);
}

// Converts the value to the type and back and asks whether it survived. The signs are compared as
// well because equality is not enough: -1 put into an unsigned type of the same width comes back
// as -1, yet it was a large positive number in between.
bool Parser::ValueFits(const SsValue& value, const TypeRecord* type) {
    SsValue converted = ValueIn(value, type);
    SsValue back(value.Type());
    back.CastAssign(converted);
    return back == value && converted.IsNegative() == value.IsNegative();
}

// Only the low 32-bit word is read, and the sign is taken from the original value, not from the
// converted one. An unsigned 0xffffffff therefore gives 4294967295, although the same word read as
// a signed one would be -1, while a negative int -1 gives -1.
std::int64_t Parser::ValueAsInt64(const SsValue& value) {
    SsValue wide(ssTypes_[static_cast<unsigned>(IntegerKind::Long)].get());
    wide.CastAssign(value);
    SsWord words[2] = {};
    wide.ToValue(&words[0], 0);
    const std::int32_t low = static_cast<std::int32_t>(words[0]);
    return value.IsNegative() ? static_cast<std::int64_t>(low) : static_cast<std::int64_t>(std::uint32_t(words[0]));
}

// Takes a node that Recycle put aside before making a new one. A reused node is reset completely,
// since its old constant, operands or flags would otherwise show up in the new expression.
Expression* Parser::NewExpr(ExpressionKind kind, const TypeRecord* type, Position where) {
    Expression* e;
    if (freeExpressions_.empty()) {
        e = il_.MakeExpression();
    } else {
        e = freeExpressions_.back();
        freeExpressions_.pop_back();
        // The node is announced to il_ for reuse while it still has its old contents; the reset
        // comes after.
        il_.ReuseExpression(e);
        *e = Expression();
    }
    e->kind = kind;
    e->type = type;
    e->position = where;
    return e;
}

// Builds an operation with up to three operands. Null operands are passed over, so the chain has
// no gaps, and an operand's place in it tells its role: for a conditional the order is condition,
// second operand, third operand.
Expression* Parser::Operation(Operator op, const TypeRecord* type, Position where, Expression* a, Expression* b,
                              Expression* c) {
    Expression* e = NewExpr(ExpressionKind::Operation, type, where);
    e->op = static_cast<std::uint8_t>(op);
    // Operands are chained through `next`; each operand node belongs to one parent.
    Expression* operands[3] = {a, b, c};
    Expression* last = nullptr;
    for (Expression* operand : operands) {
        if (operand == nullptr)
            continue;
        // A node that already has a successor sits in another parent's chain, and linking it again
        // would cut that chain. A copy is linked instead; it is shallow, so both nodes share the
        // operands below them. Compound assignment depends on this, because its left operand goes
        // first into the checked operation and then into the store.
        if (operand->next != nullptr) {
            Expression* copy = il_.MakeExpression();
            *copy = *operand;
            copy->next = nullptr;
            operand = copy;
        }
        if (last == nullptr)
            e->operands = operand;
        else
            last->next = operand;
        last = operand;
    }
    return e;
}

// Yields the operand as a floating value if it is a constant, and false if it is not, if its
// constant has no floatType or if no fromSigned hook is installed. An integer constant is
// delivered in long double format, so a caller that converts further must name LongDouble as the
// source format, as Convert does.
bool Parser::FloatValueOf(const Operand& op, InternalFloat& value) {
    const FloatOperations& floats = InstalledHooks().floats;
    if (floats.fromSigned == nullptr || op.expr == nullptr)
        return false;
    const TypeRecord* type = Skip(op.expr->type);
    if (op.value) {
        if (type->kind != TypeKind::Integer)
            return false;
        const std::int64_t v = ValueAsInt64(*op.value);
        int error = 0;
        // The hook takes the 64-bit value as two 32-bit halves. -2 goes in as low 0xfffffffe and
        // high 0xffffffff, and the type's signedness picks the function that reads those halves as
        // -2 or as a large number.
        const auto low = static_cast<std::uint32_t>(static_cast<std::uint64_t>(v));
        const auto high = static_cast<std::uint32_t>(static_cast<std::uint64_t>(v) >> 32);
        (IntegerKindIsSigned(type->integerKind) ? floats.fromSigned : floats.fromUnsigned)(FloatKind::LongDouble, low,
                                                                                            high, value, error);
        return true;
    }
    if (op.expr->kind != ExpressionKind::Constant || op.expr->constant == nullptr ||
        op.expr->constant->kind != ConstantKind::Float || op.expr->constant->floatType == 0)
        return false;
    const Constant& constant = *op.expr->constant;
    value.type = constant.floatType;
    // The layout matches what FloatConstant and NumberLiteral write: word 0 the value's type, word
    // 1 its status, words 2 to 8 the seven payload words. The three places must change together.
    value.status = constant.floatValue[1];
    std::copy(constant.floatValue + 2, constant.floatValue + 9, value.payload);
    return true;
}

Operand Parser::FloatConstant(const InternalFloat& value, const TypeRecord* type, Position where) {
    Constant* constant = il_.Make<Constant>();
    constant->type = type;
    constant->kind = ConstantKind::Float;
    constant->floatType = value.type;
    constant->floatValue[0] = static_cast<std::uint32_t>(value.type);
    constant->floatValue[1] = value.status;
    std::copy(value.payload, value.payload + 7, constant->floatValue + 2);
    Operand op;
    op.expr = NewExpr(ExpressionKind::Constant, type, where);
    op.expr->constant = constant;
    // A floating constant has no integer value in op.value, so it cannot pass as an integer
    // constant expression; floatConstant is what marks it as arithmetic constant.
    op.floatConstant = true;
    return op;
}

// Folds the four basic operations in the format of the result type. Both operands must already be
// converted to that type, because the hook is given a single kind for both of them; Binary calls
// this after UsualArithmetic. On false, result is untouched and the caller builds an ordinary
// operation.
bool Parser::FoldFloat(Punct op, const Operand& left, const Operand& right, const TypeRecord* type, Position where,
                       Operand& result) {
    const FloatOperations& floats = InstalledHooks().floats;
    InternalFloat a, b, out;
    if (floats.add == nullptr || !FloatValueOf(left, a) || !FloatValueOf(right, b))
        return false;
    const FloatKind kind = Skip(type)->floatKind;
    int error = 0, inexact = 0;
    switch (op) {
    case Punct::Plus: floats.add(kind, a, b, out, error, inexact); break;
    case Punct::Minus: floats.subtract(kind, a, b, out, error, inexact); break;
    case Punct::Star: floats.multiply(kind, a, b, out, error, inexact); break;
    case Punct::Slash: floats.divide(kind, a, b, out, error, inexact); break;
    default: return false;
    }
    result = FloatConstant(out, type, where);
    return true;
}

// Makes the operand for an integer constant. The value is first converted to the type, so the
// caller may pass one computed in another width. The constant record is shared, but the expression
// node is new each time, because nodes are linked into chains through next and one node cannot
// stand in two places.
Operand Parser::IntegerConstant(const SsValue& value, const TypeRecord* type, Position where) {
    Operand op;
    op.value = ValueIn(value, type);
    // Constant records are read-only: one record serves every use of a value in a type. The
    // value's two low words hold all of it (no integer type is wider than 64 bits).
    const SsWord* words = op.value->Data();
    // A reference into the map, so the assignment below fills the entry itself. The type pointer
    // is part of the key: 1 as an int and 1 as a long get separate records.
    Constant*& constant =
        integerConstants_[ConstantKey{type, std::uint64_t{words[0]} | std::uint64_t{words[1]} << 32}];
    if (constant == nullptr) {
        char text[40];
        op.value->ToDecimalString(text, sizeof text);
        constant = il_.Make<Constant>();
        constant->type = type;
        constant->kind = ConstantKind::Integer;
        constant->integerText = text;
    }
    op.expr = NewExpr(ExpressionKind::Constant, type, where);
    op.expr->constant = constant;
    // A zero constant may become a null pointer. The flag outlives a conversion to a pointer type
    // and is dropped by one to a type that is no pointer.
    op.nullPointer = value.IsZero();
    return op;
}

// A constant operand that a fold replaced: a node that nothing links to yet (operands with a
// value are folded before they would be linked), made again for the next expression.
void Parser::Recycle(const Operand& op) {
    Expression* e = op.expr;
    // Only a constant leaf that has no successor is taken back. A node with next set is already an
    // operand of something, and reusing it would change that expression.
    if (e != nullptr && e->kind == ExpressionKind::Constant && e->next == nullptr && e->operands == nullptr)
        freeExpressions_.push_back(e);
}

// Replaces one or two constant operands by their result. The operands are given back first, so the
// new node may well be the very node a or b had; type and position are passed by value for that
// reason, and the caller must not touch the old operands' nodes afterwards.
Operand Parser::Folded(const SsValue& value, const TypeRecord* type, Position where, const Operand& a,
                       const Operand* b) {
    Recycle(a);
    if (b != nullptr)
        Recycle(*b);
    return IntegerConstant(value, type, where);
}

Operand Parser::ErrorOperand(Position where) {
    Operand op;
    op.expr = NewExpr(ExpressionKind::None, ErrorType(), where);
    return op;
}

// Returns 0 for whatever has no size: functions, void, types listed in incomplete_ and arrays with
// no element count. Pointer arithmetic passes report as false and uses the zero as a test, giving
// its own message; sizeof passes true.
std::uint64_t Parser::SizeOf(const TypeRecord* type, Position where, bool report) {
    const TypeRecord* skipped = Skip(type);
    if (skipped->kind == TypeKind::Routine || skipped->kind == TypeKind::Void || incomplete_.count(skipped) ||
        (skipped->kind == TypeKind::Array && skipped->elementCount == 0)) {
        if (report && skipped->kind != TypeKind::Error)
            Report(M(skipped->kind == TypeKind::Routine ? FeMessage::BadSizeofOperand : FeMessage::IncompleteType),
                   where);
        return 0;
    }
    return skipped->size;
}

// ---------------------------------------------------------------------------------------------
// Conversions
// ---------------------------------------------------------------------------------------------

Operand Parser::Decay(Operand op) {
    const TypeRecord* skipped = Skip(op.expr->type);
    if (skipped->kind == TypeKind::Array) {
        // The array's address is a constant when it was known to be one, when the array is a
        // string literal, or when it is a variable that is not local to a block. An initializer
        // can then use the array's name.
        const TypeRecord* pointer = PointerType(skipped->referenced);
        Operand result;
        result.expr = Operation(Operator::Cast, pointer, op.expr->position, op.expr);
        result.addressConstant = op.addressConstant || op.isString ||
                                 (op.designates != nullptr && !static_cast<const Variable*>(op.designates)->blockLocal);
        result.designates = op.designates;
        return result;
    }
    if (skipped->kind == TypeKind::Routine) {
        Operand result;
        const Expression* e = op.expr;
        // The node of *fp is dropped and its operand, the pointer, is used directly, so (*fp)(x)
        // and fp(x) lead to the same tree. When the node names a known routine, as *f does for a
        // function f, the code below takes the routine's address instead.
        if (e->routine == nullptr && e->kind == ExpressionKind::Operation &&
            e->op == static_cast<std::uint8_t>(Operator::Indirect) && e->operands != nullptr) {
            // A function reached through a pointer (`*fp`, `**fp`) stands for the pointer's value.
            result.expr = const_cast<Expression*>(e->operands);
            result.addressConstant = op.addressConstant;
            result.designates = op.designates;
            return result;
        }
        result.expr = NewExpr(ExpressionKind::RoutineAddress, PointerType(op.expr->type), op.expr->position);
        result.expr->routine = op.expr->routine;
        result.addressConstant = true;
        result.designates = op.designates;
        return result;
    }
    return op;
}

// Makes an operand usable as a value. Since lvalue is cleared, assignment and the address operator
// refuse the result. The bitField flag stays on purpose: Promote needs it after this call.
Operand Parser::Rvalue(Operand op) {
    // Reading an object is no address; an array read stays its address.
    if (op.lvalue && !IsKind(op.expr->type, TypeKind::Array))
        op.nullOffset.reset();
    op = Decay(op);
    op.lvalue = false;
    return op;
}

// Applies the integer promotions; floating and pointer operands only go through Rvalue.
Operand Parser::Promote(Operand op) {
    op = Rvalue(op);
    const TypeRecord* promoted = PromotedType(op.expr->type);
    // An unsigned bit-field narrower than int holds only values an int can represent, so it
    // promotes to int as an unsigned char does.
    const TypeRecord* plain = Skip(op.expr->type);
    const TypeRecord* integer = IntegerType(IntegerKind::Int);
    // The width decides: with a 32-bit int, an unsigned field of 5 bits holds at most 31 and
    // becomes int, while one of 32 bits stays unsigned int. Without this, a comparison of the
    // small field with -1 would be made in unsigned arithmetic.
    if (op.bitField && op.expr->field != nullptr && IsKind(op.expr->type, TypeKind::Integer) &&
        !IntegerKindIsSigned(plain->integerKind) && plain->size == integer->size &&
        op.expr->field->bitWidth < integer->size * 8)
        promoted = integer;
    if (promoted != op.expr->type && IsKind(op.expr->type, TypeKind::Integer))
        return Convert(op, promoted, op.expr->position);
    return op;
}

// Converts without judging whether the language allows it; Cast and CheckAssignable do that first.
// Constants are folded into the new type, anything else gets a Cast node. An operand already of
// that type, or one with an error type on either side, comes back as it was, with all its flags.
Operand Parser::Convert(Operand op, const TypeRecord* type, Position where) {
    if (IdenticalTypes(Skip(op.expr->type), Skip(type)) || IsError(type) || IsError(op.expr->type))
        return op;
    Operand result;
    if (op.value && IsKind(type, TypeKind::Integer))
        return Folded(ValueIn(*op.value, type), type, where, op);
    const FloatOperations& floats = InstalledHooks().floats;
    InternalFloat value;
    if (IsKind(type, TypeKind::Float) && FloatValueOf(op, value)) {
        // A floating constant converted to another floating type, or an integer constant made
        // floating: the value in the new type.
        InternalFloat converted;
        int error = 0, inexact = 0;
        // An integer constant was delivered by FloatValueOf as long double, so that is its source
        // format; a floating constant is in the format of its own type.
        const FloatKind from = op.value ? FloatKind::LongDouble : Skip(op.expr->type)->floatKind;
        floats.convert(value, from, converted, Skip(type)->floatKind, error, inexact);
        return FloatConstant(converted, type, where);
    }
    // Folds offset computations written with a null pointer. For (unsigned)&((T*)0)->m with m at
    // offset 8, the inner cast sets nullOffset to 0, Member adds 8, the address operator passes it
    // on, and here it becomes the integer constant 8, usable as an array bound.
    if (IsKind(type, TypeKind::Integer) && op.nullOffset && IsPointer(op.expr->type)) {
        SsValue offset(SsTypeOf(IntegerType(IntegerKind::Long)));
        offset.AssignSigned64(*op.nullOffset);
        return IntegerConstant(offset, type, where);
    }
    // A floating constant becomes an integer in two steps: the hook gives 64 bits, signed or
    // unsigned as the target is, and those are then narrowed to the target's own width.
    if (IsKind(type, TypeKind::Integer) && !op.value && FloatValueOf(op, value)) {
        std::uint32_t low = 0, high = 0;
        int error = 0, inexact = 0;
        const bool isSigned = IntegerKindIsSigned(Skip(type)->integerKind);
        (isSigned ? floats.toSigned : floats.toUnsigned)(Skip(op.expr->type)->floatKind, value, low, high, error,
                                                         inexact);
        const SsIntegralType wide(64, isSigned);
        const SsValue whole(&wide, low, high);
        SsValue narrowed(SsTypeOf(type));
        narrowed.CastAssign(whole);
        Operand folded = IntegerConstant(narrowed, type, where);
        // Still an integer constant expression only through a cast (C90 6.4).
        return folded;
    }
    // No fold applied, so the conversion stays in the tree. The flags are copied one by one
    // because each survives under its own condition; value is left unset, which is right even for
    // an integer constant made a pointer, as that is no longer an integer constant.
    result.expr = Operation(Operator::Cast, type, where, op.expr);
    result.floatConstant = op.floatConstant && IsArithmetic(type);
    result.addressConstant = op.addressConstant;
    result.nullPointer = op.nullPointer && IsPointer(type);
    // An integer constant cast to a pointer is a constant address, and its number is kept as the
    // starting offset. For (T*)0 that is 0, for (T*)256 it is 256, and Member adds field offsets
    // to it.
    if (op.value && IsPointer(type)) {
        result.addressConstant = true;
        result.nullOffset = ValueAsInt64(*op.value);
    }
    if (op.nullOffset && IsPointer(type))
        result.nullOffset = op.nullOffset;
    return result;
}

// The explicit cast: checks what is allowed and leaves the conversion to Convert. A cast to void
// takes an operand of any type, so it is handled before the checks that demand scalars.
Operand Parser::Cast(Operand op, const TypeRecord* type, Position where) {
    op = Rvalue(op);
    if (IsKind(type, TypeKind::Void)) {
        Operand result;
        result.expr = Operation(Operator::Cast, type, where, op.expr);
        return result;
    }
    if (IsError(op.expr->type) || IsError(type))
        return ErrorOperand(where);
    // Both sides must be scalar, and a pointer and a floating type cannot be cast into each other
    // in either direction.
    if (!IsScalar(type) || !IsScalar(op.expr->type) || (IsKind(type, TypeKind::Float) && IsPointer(op.expr->type)) ||
        (IsPointer(type) && IsKind(op.expr->type, TypeKind::Float))) {
        Report(M(FeMessage::BadCast), where);
        return ErrorOperand(where);
    }
    // A cast may narrow a pointer into a memory that the source's contains, or widen it, but
    // between two memories of which neither contains the other the address would be read in
    // another space. A null pointer points into no memory; function pointers keep their rules.
    const auto& convertsBetweenMemories = InstalledHooks().pointerConversionCheck;
    // The hook is asked in both directions because an explicit cast may widen or narrow; only when
    // neither direction holds is the cast refused. CheckAssignable asks in one direction, since an
    // implicit conversion may not narrow.
    if (convertsBetweenMemories && IsPointer(type) && IsPointer(op.expr->type) && !op.nullPointer &&
        !IsKind(Skip(type)->referenced, TypeKind::Routine) && !IsKind(Skip(op.expr->type)->referenced, TypeKind::Routine) &&
        !convertsBetweenMemories(type, op.expr->type) && !convertsBetweenMemories(op.expr->type, type)) {
        Report(M(FeMessage::BadCast), where);
        return ErrorOperand(where);
    }
    Operand result = Convert(op, type, where);
    if (IsPointer(type) && op.value)
        result.addressConstant = true;
    // A cast's value is no bit-field, even where it converts to the field's own type: an
    // unsigned field cast to unsigned int promotes no further.
    result.bitField = false;
    return result;
}

// Brings both operands to their common type, changes them in place and returns that type. Both
// must be arithmetic; the callers check this first.
const TypeRecord* Parser::UsualArithmetic(Operand& a, Operand& b, Position where) {
    const TypeRecord* ta = Skip(a.expr->type);
    const TypeRecord* tb = Skip(b.expr->type);
    const TypeRecord* result = nullptr;
    if (ta->kind == TypeKind::Float || tb->kind == TypeKind::Float) {
        // An integer operand counts as -1, below every floating kind, so the floating side wins.
        // The maximum works only while FloatKind lists its kinds from the narrowest to the widest.
        const int ka = ta->kind == TypeKind::Float ? static_cast<int>(ta->floatKind) : -1;
        const int kb = tb->kind == TypeKind::Float ? static_cast<int>(tb->floatKind) : -1;
        result = FloatType(static_cast<FloatKind>(std::max(ka, kb)));
    } else {
        a = Promote(a);
        b = Promote(b);
        const TypeRecord* pa = Skip(a.expr->type);
        const TypeRecord* pb = Skip(b.expr->type);
        const IntegerKind ka = pa->integerKind, kb = pb->integerKind;
        // Each signed kind is followed by its unsigned partner in IntegerKind, so halving the
        // number gives both the same rank. The maximum below and the step of 1 to the unsigned
        // partner rely on the same order.
        auto rank = [](IntegerKind k) { return static_cast<int>(k) / 2; };   // int 2, long 3
        IntegerKind kind;
        if (ka == kb) {
            kind = ka;
        } else if (rank(ka) == rank(kb)) {
            kind = std::max(ka, kb);   // the unsigned one
        } else {
            const IntegerKind high = rank(ka) > rank(kb) ? ka : kb;
            const IntegerKind low = rank(ka) > rank(kb) ? kb : ka;
            const bool highSigned = IntegerKindIsSigned(high);
            // The signs differ and the higher rank is signed. For long and unsigned int, long is
            // chosen if it is the larger type and so holds every unsigned int; if both have the
            // same size, neither signed type can, and the result is unsigned long.
            if (!highSigned || IntegerKindIsSigned(low))
                kind = high;
            else if (IntegerType(high)->size > IntegerType(low)->size)
                kind = high;
            else
                kind = static_cast<IntegerKind>(static_cast<int>(high) + 1);
        }
        result = IntegerType(kind);
    }
    a = Convert(Rvalue(a), result, where);
    b = Convert(Rvalue(b), result, where);
    return result;
}

// Reports an operand that cannot be stored to, and returns nothing: callers go on and build the
// node, so that parsing continues. An error type is let through silently because it was reported
// before.
void Parser::RequireModifiable(const Operand& op, Position where) {
    const TypeRecord* type = op.expr->type;
    if (IsError(type))
        return;
    if (!op.lvalue) {
        Report(M(FeMessage::NotLvalue), where);
        return;
    }
    const TypeRecord* skipped = Skip(type);
    // Arrays count as constant here, since an array as a whole cannot be assigned.
    bool constant = (QualifiersOf(type) & kQualConst) != 0 || skipped->kind == TypeKind::Array;
    if (IsStructure(type)) {
        // A structure with a const member cannot be assigned as a whole, even when the structure
        // itself is not const.
        for (const FieldRecord* f = skipped->fields; f != nullptr && !constant; f = f->next)
            constant = (QualifiersOf(f->type) & kQualConst) != 0;
    }
    if (constant)
        Report(M(FeMessage::NotModifiable), where);
}

// Whether `value` may be assigned to an object of type `target`; reports with `message`
// (assignment, initialization, argument or return) when it may not, and converts the value.
bool Parser::CheckAssignable(const TypeRecord* target, Operand& value, Position where, std::uint32_t message) {
    value = Rvalue(value);
    const TypeRecord* source = value.expr->type;
    // An error type on either side counts as assignable, so that a mistake already reported brings
    // no second message.
    if (IsError(target) || IsError(source))
        return true;
    const TypeRecord* t = Skip(target);
    const TypeRecord* s = Skip(source);
    bool ok = false;
    if (IsArithmetic(t) && IsArithmetic(s)) {
        ok = true;
    } else if (IsStructure(t) && IsStructure(s)) {
        ok = t == s;
    } else if (t->kind == TypeKind::Pointer && s->kind == TypeKind::Pointer) {
        // Pointer mismatches are of two sorts. Pointers into memories that do not convert clear ok
        // and end the assignment with the caller's message; differing pointees or lost qualifiers
        // are reported as IncompatiblePointers, but the conversion still goes ahead.
        ok = true;
        const TypeRecord* tp = t->referenced;
        const TypeRecord* sp = s->referenced;
        const std::uint64_t tq = QualifiersOf(tp) & (kQualConst | kQualVolatile);
        const std::uint64_t sq = QualifiersOf(sp) & (kQualConst | kQualVolatile);
        // A void pointer matches any pointer to an object, but not a pointer to a function: when
        // one side points to a function, the pointees are compared even if the other is void.
        const bool voidSide = IsKind(tp, TypeKind::Void) || IsKind(sp, TypeKind::Void);
        const bool functionSide = IsKind(tp, TypeKind::Routine) || IsKind(sp, TypeKind::Routine);
        const auto& convertsBetweenMemories = InstalledHooks().pointerConversionCheck;
        // A null pointer points into no memory.
        if (convertsBetweenMemories && !functionSide && !value.nullPointer && !convertsBetweenMemories(target, source))
            ok = false;
        else if ((voidSide && !functionSide) ? false : !Compatible(UnqualifiedType(tp), UnqualifiedType(sp)))
            Report(M(FeMessage::IncompatiblePointers), where, {}, source);
        else if ((sq & ~tq) != 0)
            Report(M(FeMessage::IncompatiblePointers), where, {}, source);
    } else if (t->kind == TypeKind::Pointer && IsKind(s, TypeKind::Integer)) {
        ok = true;
        // Only a constant zero may become a pointer without a message. A variable that happens to
        // hold 0 has no value here and is reported.
        if (!(value.value && value.value->IsZero()))
            Report(M(FeMessage::IntegerPointerMix), where, {}, source);
    } else if (IsKind(t, TypeKind::Integer) && s->kind == TypeKind::Pointer) {
        ok = true;
        Report(M(FeMessage::IntegerPointerMix), where, {}, source);
    }
    if (!ok) {
        Report(message, where, {}, source);
        value = ErrorOperand(where);
        return false;
    }
    // Recorded before the conversion, because Convert makes a new operand. A null pointer counts
    // as a constant address too, so it may initialize a static pointer.
    const bool wasAddress = value.addressConstant || value.nullPointer;
    value = Convert(value, UnqualifiedType(target), where);
    if (wasAddress && IsPointer(target))
        value.addressConstant = true;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Parsing
// ---------------------------------------------------------------------------------------------

Operand Parser::Expr() {
    Operand left = AssignmentExpr();
    while (Is(Punct::Comma)) {
        const Position where = Take().position;
        Operand right = AssignmentExpr();
        Operand result;
        left = Rvalue(left);
        right = Rvalue(right);
        // The comma's type is the right operand's after array and function decay. The result gets
        // no value, so (1, 2) is not an integer constant expression even though both sides are.
        result.expr = Operation(Operator::Comma, right.expr->type, where, left.expr, right.expr);
        left = result;
    }
    return left;
}

// The left side is read as a whole conditional expression, which is more than the grammar allows
// before an assignment; RequireModifiable then refuses what is no lvalue. The right side calls
// this function again, so a = b = c groups as a = (b = c).
Operand Parser::AssignmentExpr() {
    const Position start = Peek().position;
    // Nest counts recursion and refuses when the source nests too deeply, which keeps the parser
    // from running out of stack. On the normal path each successful Nest is matched by an Unnest.
    if (!Nest(start))
        return ErrorOperand(start);
    Operand left = ConditionalExpr();
    const Tok& tok = Peek();
    if (tok.cls == TokClass::Punct) {
        switch (tok.punct) {
        case Punct::Assign: case Punct::StarAssign: case Punct::SlashAssign: case Punct::PercentAssign:
        case Punct::PlusAssign: case Punct::MinusAssign: case Punct::ShlAssign: case Punct::ShrAssign:
        case Punct::AndAssign: case Punct::XorAssign: case Punct::OrAssign: {
            const Tok op = Take();
            Operand right = AssignmentExpr();
            left = Assign(op.punct, left, right, op.position);
            break;
        }
        default: break;
        }
    }
    Unnest();
    return left;
}

// Builds a store. The result has the left side's unqualified type and is no lvalue, so (a = b) = c
// is reported.
Operand Parser::Assign(Punct op, Operand left, Operand right, Position where) {
    RequireModifiable(left, where);
    const TypeRecord* type = left.expr->type;
    Operand result;
    if (IsError(type) || IsError(right.expr->type))
        return ErrorOperand(where);
    if (op == Punct::Assign) {
        CheckAssignable(type, right, where, M(FeMessage::BadAssignment));
        result.expr = Operation(Operator::Assign, UnqualifiedType(type), where, left.expr, right.expr);
        return result;
    }
    // A compound assignment: the operation's checks on (left op right), then the store.
    Operand current = left;
    // The left side is used here as a value to be read, while left itself keeps its lvalue flag
    // for the store.
    current.lvalue = false;
    // Binary is called for its checks and conversions, and the node it makes is only a source for
    // the right operand. For d += 1 with a double d, it turns the 1 into a double constant, and
    // that converted operand goes into the store.
    Operand value = Binary(op == Punct::PlusAssign ? Punct::Plus : op == Punct::MinusAssign ? Punct::Minus
                           : op == Punct::StarAssign ? Punct::Star : op == Punct::SlashAssign ? Punct::Slash
                           : op == Punct::PercentAssign ? Punct::Percent : op == Punct::ShlAssign ? Punct::Shl
                           : op == Punct::ShrAssign ? Punct::Shr : op == Punct::AndAssign ? Punct::Amp
                           : op == Punct::XorAssign ? Punct::Caret : Punct::Pipe,
                           current, right, where);
    if (IsError(value.expr->type))
        return ErrorOperand(where);
    // The right operand as the operation converted it.
    Expression* converted = value.expr->operands != nullptr && value.expr->operands->next != nullptr
                                ? const_cast<Expression*>(value.expr->operands->next)
                                : right.expr;
    result.expr = Operation(OperatorOf(op), UnqualifiedType(type), where, left.expr, converted);
    result.expr->opFlags = 1;   // assigning form
    return result;
}

// Between the question mark and the colon a full expression may stand, comma included. The part
// after the colon calls this function again, so a ? b : c ? d : e groups to the right.
Operand Parser::ConditionalExpr() {
    Operand c = BinaryExpr(1);
    if (!Is(Punct::Question))
        return c;
    const Position where = Take().position;
    Operand a = Expr();
    Expect(Punct::Colon);
    Operand b = ConditionalExpr();
    return Conditional(c, a, b, where);
}

// Finds the common type of the two branches, trying arithmetic, the same structure, void,
// pointers, and a pointer with a constant zero in that order; anything else is reported.
Operand Parser::Conditional(Operand c, Operand a, Operand b, Position where) {
    c = Rvalue(c);
    a = Rvalue(a);
    b = Rvalue(b);
    if (IsError(c.expr->type) || IsError(a.expr->type) || IsError(b.expr->type))
        return ErrorOperand(where);
    if (!IsScalar(c.expr->type)) {
        Report(M(FeMessage::NotScalar), c.expr->position);
        return ErrorOperand(where);
    }
    const TypeRecord* ta = Skip(a.expr->type);
    const TypeRecord* tb = Skip(b.expr->type);
    const TypeRecord* type = nullptr;
    if (IsArithmetic(ta) && IsArithmetic(tb)) {
        type = UsualArithmetic(a, b, where);
    } else if (IsStructure(ta) && ta == tb) {
        type = a.expr->type;
    } else if (ta->kind == TypeKind::Void && tb->kind == TypeKind::Void) {
        type = VoidType();
    } else if (ta->kind == TypeKind::Pointer && tb->kind == TypeKind::Pointer) {
        // If one branch is a void pointer, the result is that void pointer's type; otherwise the
        // second branch's type is taken and the two pointees must be compatible.
        type = IsKind(ta->referenced, TypeKind::Void) ? a.expr->type : b.expr->type;
        if (!IsKind(ta->referenced, TypeKind::Void) && !IsKind(tb->referenced, TypeKind::Void) &&
            !Compatible(UnqualifiedType(ta->referenced), UnqualifiedType(tb->referenced)))
            Report(M(FeMessage::IncompatiblePointers), where, {}, b.expr->type);
    } else if (ta->kind == TypeKind::Pointer && b.value && b.value->IsZero()) {
        type = a.expr->type;
    } else if (tb->kind == TypeKind::Pointer && a.value && a.value->IsZero()) {
        type = b.expr->type;
    } else {
        Report(M(FeMessage::IncompatibleOperands), where);
        return ErrorOperand(where);
    }
    Operand result;
    // Folds only when the condition and both branches are integer constants. UsualArithmetic has
    // converted both by now, so the chosen one already has the common type: 1 ? 2 : 3u gives an
    // unsigned 2.
    if (c.value && a.value && b.value) {
        return c.value->IsZero() ? b : a;
    }
    result.expr = Operation(Operator::Conditional, type, where, c.expr, a.expr, b.expr);
    result.addressConstant = c.value && (a.addressConstant || a.value) && (b.addressConstant || b.value);
    return result;
}

// Precedence climbing: reads one operand, then takes operators as long as they bind at least as
// tightly as asked. In a - b - c the right side of the first minus is read with level 10, stops at
// the second minus of level 9, and the result is (a - b) - c. In a + b * c the star has level 10
// and goes to the right side.
Operand Parser::BinaryExpr(int precedence) {
    Operand left = CastExpr();
    for (;;) {
        const Tok& tok = Peek();
        if (tok.cls != TokClass::Punct)
            return left;
        const int p = Precedence(tok.punct);
        if (p < precedence || p == 0)
            return left;
        const Tok op = Take();
        if (!Nest(op.position))
            return ErrorOperand(op.position);
        Operand right = BinaryExpr(p + 1);
        Unnest();
        left = Binary(op.punct, left, right, op.position);
    }
}

// Checks, converts, folds and builds a binary operation. The logical operators, the comparisons
// and pointer arithmetic return from the first switch; plus and minus on two arithmetic operands
// leave it and join the other arithmetic operators below.
Operand Parser::Binary(Punct op, Operand left, Operand right, Position where) {
    left = Rvalue(left);
    right = Rvalue(right);
    const TypeRecord* tl = Skip(left.expr->type);
    const TypeRecord* tr = Skip(right.expr->type);
    if (tl->kind == TypeKind::Error || tr->kind == TypeKind::Error)
        return ErrorOperand(where);
    const TypeRecord* intType = IntegerType(IntegerKind::Int);
    Operand result;
    switch (op) {
    case Punct::AndAnd:
    case Punct::OrOr: {
        if (!IsScalar(tl) || !IsScalar(tr)) {
            Report(M(FeMessage::NotScalar), IsScalar(tl) ? right.expr->position : left.expr->position);
            return ErrorOperand(where);
        }
        // Folds only when both sides are constants. The operands may have different types, as each
        // is only tested for zero.
        if (left.value && right.value) {
            const bool l = left.value->IsNonZero(), r = right.value->IsNonZero();
            SsValue v(SsTypeOf(intType), op == Punct::AndAnd ? (l && r) : (l || r));
            return Folded(v, intType, where, left, &right);
        }
        if (left.value && ((op == Punct::AndAnd && left.value->IsZero()) || (op == Punct::OrOr && left.value->IsNonZero()))) {
            SsValue v(SsTypeOf(intType), op == Punct::OrOr ? 1 : 0);
            Operand folded = IntegerConstant(v, intType, where);
            folded.value.reset();   // not a constant expression: the other side is evaluated
            folded.expr = Operation(OperatorOf(op), intType, where, left.expr, right.expr);
            return folded;
        }
        result.expr = Operation(OperatorOf(op), intType, where, left.expr, right.expr);
        return result;
    }
    case Punct::EqEq: case Punct::Ne: case Punct::Lt: case Punct::Gt: case Punct::Le: case Punct::Ge: {
        const bool equality = op == Punct::EqEq || op == Punct::Ne;
        if (IsArithmetic(tl) && IsArithmetic(tr)) {
            // The comparison is made in the common type, which decides the answer: with a 32-bit
            // int, -1 < 1u compares 4294967295 with 1 and folds to 0.
            UsualArithmetic(left, right, where);
            if (left.value && right.value) {
                const SsValue& a = *left.value;
                const SsValue& b = *right.value;
                bool r = false;
                switch (op) {
                case Punct::EqEq: r = a == b; break;
                case Punct::Ne: r = a != b; break;
                case Punct::Lt: r = a < b; break;
                case Punct::Gt: r = a > b; break;
                case Punct::Le: r = a <= b; break;
                default: r = a >= b; break;
                }
                return Folded(SsValue(SsTypeOf(intType), r ? 1 : 0), intType, where, left, &right);
            }
            InternalFloat a, b;
            const FloatOperations& floats = InstalledHooks().floats;
            if (floats.compare != nullptr && IsKind(left.expr->type, TypeKind::Float) && FloatValueOf(left, a) &&
                FloatValueOf(right, b)) {
                // If either value is not a number, the comparison is unordered and c means
                // nothing: != gives 1 and every other comparison gives 0. That is why each case
                // looks at unordered before c.
                int unordered = 0;
                const int c = floats.compare(Skip(left.expr->type)->floatKind, a, b, unordered);
                bool r = false;
                switch (op) {
                case Punct::EqEq: r = !unordered && c == 0; break;
                case Punct::Ne: r = unordered || c != 0; break;
                case Punct::Lt: r = !unordered && c < 0; break;
                case Punct::Gt: r = !unordered && c > 0; break;
                case Punct::Le: r = !unordered && c <= 0; break;
                default: r = !unordered && c >= 0; break;
                }
                Operand folded = IntegerConstant(SsValue(SsTypeOf(intType), r ? 1 : 0), intType, where);
                folded.value.reset();   // an arithmetic constant, not an integer constant expression
                folded.floatConstant = true;
                return folded;
            }
        } else if (tl->kind == TypeKind::Pointer && tr->kind == TypeKind::Pointer) {
            const bool voidSide = IsKind(tl->referenced, TypeKind::Void) || IsKind(tr->referenced, TypeKind::Void);
            // A void pointer may be compared with any pointer for equality, but ordering two
            // pointers needs compatible pointees.
            if (!(equality && voidSide) && !Compatible(UnqualifiedType(tl->referenced), UnqualifiedType(tr->referenced)))
                Report(M(FeMessage::IncompatiblePointers), where, {}, right.expr->type);
        } else if (tl->kind == TypeKind::Pointer && IsKind(tr, TypeKind::Integer)) {
            // Comparing a pointer for equality with a constant zero is the usual null test and
            // goes unreported. Other integers, and ordering against zero, are reported, but the
            // integer is still converted to the pointer's type so that both operands match.
            if (!(equality && right.value && right.value->IsZero()))
                Report(M(FeMessage::IntegerPointerMix), where, {}, right.expr->type);
            right = Convert(right, left.expr->type, where);
        } else if (tr->kind == TypeKind::Pointer && IsKind(tl, TypeKind::Integer)) {
            if (!(equality && left.value && left.value->IsZero()))
                Report(M(FeMessage::IntegerPointerMix), where, {}, left.expr->type);
            left = Convert(left, right.expr->type, where);
        } else {
            Report(M(FeMessage::IncompatibleOperands), where);
            return ErrorOperand(where);
        }
        result.expr = Operation(OperatorOf(op), intType, where, left.expr, right.expr);
        return result;
    }
    case Punct::Plus:
    case Punct::Minus: {
        // Two arithmetic operands leave the switch here, so what follows deals with at least one
        // operand that is not arithmetic.
        if (IsArithmetic(tl) && IsArithmetic(tr))
            break;
        const bool subtract = op == Punct::Minus;
        if (tl->kind == TypeKind::Pointer && tr->kind == TypeKind::Pointer && subtract) {
            if (!Compatible(UnqualifiedType(tl->referenced), UnqualifiedType(tr->referenced))) {
                Report(M(FeMessage::IncompatibleOperands), where);
                return ErrorOperand(where);
            }
            if (SizeOf(tl->referenced, where, false) == 0)
                Report(M(FeMessage::VoidPointerArithmetic), where);
            // The node subtracts the two pointers and has the target's ptrdiff type. Nothing is
            // divided by the element size here, so whoever reads the node must tell a pointer
            // difference from an integer subtraction by its operand types.
            result.expr = Operation(Operator::Subtract, IntegerType(Config().ptrdiffKind), where, left.expr, right.expr);
            // The distance of two addresses in one object, as offset computations write it.
            result.addressConstant = left.addressConstant && right.addressConstant;
            return result;
        }
        // The pointer may stand on either side of a plus but only on the left of a minus: 1 + p is
        // accepted, 1 - p leaves pointer null and is reported.
        Operand* pointer = tl->kind == TypeKind::Pointer ? &left : tr->kind == TypeKind::Pointer && !subtract ? &right
                                                                                                           : nullptr;
        Operand* integer = pointer == &left ? &right : &left;
        if (pointer == nullptr || !IsKind(integer->expr->type, TypeKind::Integer)) {
            Report(M(FeMessage::IncompatibleOperands), where);
            return ErrorOperand(where);
        }
        const TypeRecord* pointee = Skip(pointer->expr->type)->referenced;
        if (SizeOf(pointee, where, false) == 0 && !IsError(pointee))
            Report(M(FeMessage::VoidPointerArithmetic), where);
        // The operands keep their order in the source, so for 1 + p the pointer is the second one.
        // The integer goes in as written, counting elements and not bytes.
        result.expr = Operation(subtract ? Operator::Subtract : Operator::Add, pointer->expr->type, where, left.expr,
                                right.expr);
        // A constant address plus a constant integer is still a constant address, so a + 3 can
        // initialize a static pointer.
        result.addressConstant = pointer->addressConstant && integer->value.has_value();
        return result;
    }
    default: break;
    }
    // The arithmetic operators.
    const bool integral = op == Punct::Percent || op == Punct::Shl || op == Punct::Shr || op == Punct::Amp ||
                          op == Punct::Pipe || op == Punct::Caret;
    // Remainder, shifts and bit operations need integers on both sides; the rest take any
    // arithmetic type. The message points at the left operand if that one is wrong, otherwise at
    // the right.
    if (integral ? (!IsKind(tl, TypeKind::Integer) || !IsKind(tr, TypeKind::Integer))
                 : (!IsArithmetic(tl) || !IsArithmetic(tr))) {
        Report(M(integral ? FeMessage::NotIntegral : FeMessage::NotArithmetic),
               (integral ? IsKind(tl, TypeKind::Integer) : IsArithmetic(tl)) ? right.expr->position
                                                                             : left.expr->position);
        return ErrorOperand(where);
    }
    const TypeRecord* type;
    // A shift has the promoted left operand's type, and the count is promoted on its own. Going
    // through UsualArithmetic would be wrong here: an unsigned long count would make a signed left
    // operand unsigned and change what a right shift does.
    if (op == Punct::Shl || op == Punct::Shr) {
        left = Promote(left);
        right = Promote(right);
        type = left.expr->type;
    } else {
        type = UsualArithmetic(left, right, where);
    }
    if (left.value && right.value) {
        SsValue a = *left.value;
        const SsValue& b = *right.value;
        // There is no result to fold, so the operation stays in the tree without a value. Used
        // where an integer constant is required, it is then refused by IntegerConstantExpr.
        if ((op == Punct::Slash || op == Punct::Percent) && b.IsZero()) {
            Report(M(FeMessage::DivisionByZeroInExpression), where);
            result.expr = Operation(OperatorOf(op), type, where, left.expr, right.expr);
            return result;
        }
        if (op == Punct::Shl || op == Punct::Shr) {
            const std::int64_t count = ValueAsInt64(b);
            // A valid count runs from 0 to the width less one. For a 32-bit left operand, 31 is
            // folded, while 32 or -1 is reported and left unfolded.
            if (b.IsNegative() || count >= std::int64_t(Skip(type)->size * 8)) {
                Report(M(FeMessage::ShiftCountRange), where);
                result.expr = Operation(OperatorOf(op), type, where, left.expr, right.expr);
                return result;
            }
            // The count is rebuilt in the left operand's arithmetic type, since the operands may
            // have promoted to different types.
            SsValue shift(a.Type(), static_cast<std::int32_t>(count));
            a = op == Punct::Shl ? a << shift : a >> shift;
        } else {
            switch (op) {
            case Punct::Plus: a = a + b; break;
            case Punct::Minus: a = a - b; break;
            case Punct::Star: a = a * b; break;
            case Punct::Slash: a = a / b; break;
            case Punct::Percent: a = a % b; break;
            case Punct::Amp: a = a & b; break;
            case Punct::Pipe: a = a | b; break;
            default: a = a ^ b; break;
            }
        }
        // Only signed arithmetic reports an overflow; unsigned arithmetic wraps by definition. In
        // both cases the folded value is used, so parsing goes on with a constant.
        if ((a.Status() & SsWord(SsStatus::Overflow)) != 0 && IntegerKindIsSigned(Skip(type)->integerKind))
            Report(M(FeMessage::IntegerOverflow), where);
        return Folded(ValueIn(a, type), type, where, left, &right);
    }
    // Covers a division whose left side is not constant, such as x / 0. It concerns integers only,
    // because a zero converted to a floating type no longer has an integer value.
    if ((op == Punct::Slash || op == Punct::Percent) && right.value && right.value->IsZero())
        Report(M(FeMessage::DivisionByZeroInExpression), where);
    if (IsKind(type, TypeKind::Float) && FoldFloat(op, left, right, type, where, result))
        return result;
    result.expr = Operation(OperatorOf(op), type, where, left.expr, right.expr);
    // Constants that could not be folded, for example with no floating hooks installed, still mark
    // the whole expression as an arithmetic constant.
    result.floatConstant = (left.floatConstant || left.value) && (right.floatConstant || right.value) &&
                           IsKind(type, TypeKind::Float);
    return result;
}

// A parenthesis opens a cast only if a type name follows, which takes a second token of lookahead.
// The excluded keywords are those that begin an expression, so (sizeof x) is left to the primary
// expressions.
Operand Parser::CastExpr() {
    if (Is(Punct::LParen)) {
        const Tok& next = PeekSecond();
        const bool typeName = (next.cls == TokClass::Keyword && next.keyword != Keyword::Sizeof &&
                               next.keyword != Keyword::SegmentBegin && next.keyword != Keyword::SegmentEnd &&
                               next.keyword != Keyword::SegmentSize && next.keyword != Keyword::Asm) ||
                              IsTypedefName(next);
        if (typeName) {
            const Position where = Take().position;
            if (!Nest(where))
                return ErrorOperand(where);
            Position at;
            const TypeRecord* type = TypeName(at);
            Expect(Punct::RParen);
            // The operand is itself a cast expression, so (int)(char)x applies the inner cast
            // first, and (int)-x takes the minus as part of the operand.
            Operand operand = CastExpr();
            Unnest();
            return Cast(operand, type, where);
        }
    }
    return UnaryExpr();
}

Operand Parser::UnaryExpr() {
    const Tok& tok = Peek();
    if (tok.cls == TokClass::Keyword && tok.keyword == Keyword::Sizeof)
        return SizeofExpr(Take().position);
    if (tok.cls == TokClass::Keyword &&
        (tok.keyword == Keyword::SegmentBegin || tok.keyword == Keyword::SegmentEnd || tok.keyword == Keyword::SegmentSize)) {
        const Tok t = Take();
        return SegmentOperator(t.keyword, t.position);
    }
    if (tok.cls != TokClass::Punct)
        return PostfixExpr();
    switch (tok.punct) {
    case Punct::PlusPlus: case Punct::MinusMinus: case Punct::Amp: case Punct::Star: case Punct::Plus:
    case Punct::Minus: case Punct::Tilde: case Punct::Bang: {
        const Tok op = Take();
        if (!Nest(op.position))
            return ErrorOperand(op.position);
        // The grammar differs between the two groups: ++ and -- take a unary expression, the other
        // operators a cast expression. So -(char)x is read as the minus of a cast.
        Operand operand = (op.punct == Punct::PlusPlus || op.punct == Punct::MinusMinus) ? UnaryExpr() : CastExpr();
        Unnest();
        return Unary(op.punct, operand, op.position);
    }
    default: return PostfixExpr();
    }
}

// Checks and folds a prefix operator. The default case at the end is the logical not, the one
// operator UnaryExpr passes on that has no case of its own.
Operand Parser::Unary(Punct op, Operand operand, Position where) {
    if (IsError(operand.expr->type))
        return operand;
    Operand result;
    switch (op) {
    case Punct::PlusPlus:
    case Punct::MinusMinus: {
        RequireModifiable(operand, where);
        const TypeRecord* type = operand.expr->type;
        if (!IsScalar(type)) {
            Report(M(FeMessage::NotScalar), where);
            return ErrorOperand(where);
        }
        // Stepping a pointer needs the pointee's size, so a pointer to void, to a function or to
        // an incomplete type is reported; the node is built all the same.
        if (IsPointer(type) && SizeOf(Skip(type)->referenced, where, false) == 0)
            Report(M(FeMessage::VoidPointerArithmetic), where);
        result.expr = Operation(op == Punct::PlusPlus ? Operator::PreIncrement : Operator::PreDecrement,
                                UnqualifiedType(type), where, operand.expr);
        return result;
    }
    // The operand is deliberately not passed through Rvalue: decay would turn an array into a
    // pointer to its element, and the address of an array must have a type that points to the
    // whole array.
    case Punct::Amp: {
        if (Skip(operand.expr->type)->kind == TypeKind::Routine) {
            result = Decay(operand);
            return result;
        }
        if (!operand.lvalue) {
            Report(M(FeMessage::NotLvalue), where);
            return ErrorOperand(where);
        }
        if (operand.bitField) {
            Report(M(FeMessage::AddressOfBitField), where);
            return ErrorOperand(where);
        }
        if (operand.registerVariable) {
            Report(M(FeMessage::AddressOfRegister), where);
            return ErrorOperand(where);
        }
        // The hook may choose a pointer type of its own for the object; if there is no hook or it
        // gives none, the plain pointer type is used.
        const auto& pointerTo = InstalledHooks().pointerTo;
        const TypeRecord* pointer = pointerTo ? pointerTo(operand.expr->type, true) : nullptr;
        if (pointer == nullptr)
            pointer = PointerType(operand.expr->type);
        if (operand.expr->kind == ExpressionKind::Variable) {
            result.expr = NewExpr(ExpressionKind::VariableAddress, pointer, where);
            result.expr->variable = operand.expr->variable;
            auto* variable = const_cast<Variable*>(operand.expr->variable);
            // The mark goes on the variable's own record, which every use of the variable shares,
            // not on this node.
            variable->flagsA |= 0x02;
            // A variable outside any block has a fixed address, and so has one in a block that is
            // static or extern; the address of any other local is known only at run time.
            result.addressConstant = !variable->blockLocal || variable->storage == StorageClass::Static ||
                                     variable->storage == StorageClass::Extern;
        } else {
            const Expression* inner = operand.expr;
            // &*p and &p[i] take the pointer's value.
            if (inner->kind == ExpressionKind::Operation && inner->op == static_cast<std::uint8_t>(Operator::Indirect)) {
                result.expr = Operation(Operator::Cast, pointer, where, const_cast<Expression*>(inner->operands));
            } else {
                result.expr = Operation(Operator::FieldAddress, pointer, where, operand.expr);
                result.expr->op = static_cast<std::uint8_t>(Operator::FieldAddress);
            }
            // On an lvalue, addressConstant says that the object's address is constant, and the
            // address operator makes that address the value. The offset from a null pointer passes
            // through in the same way.
            result.addressConstant = operand.addressConstant;
            result.nullOffset = operand.nullOffset;
        }
        return result;
    }
    case Punct::Star: {
        operand = Rvalue(operand);
        const TypeRecord* type = Skip(operand.expr->type);
        if (type->kind != TypeKind::Pointer) {
            Report(M(FeMessage::NotPointer), where);
            return ErrorOperand(where);
        }
        result.expr = Operation(Operator::Indirect, type->referenced, where, operand.expr);
        // Through a pointer to void or to a function there is no object to store to, so the result
        // is no lvalue.
        result.lvalue = !IsKind(type->referenced, TypeKind::Void) && !IsKind(type->referenced, TypeKind::Routine);
        result.addressConstant = operand.addressConstant;
        // Carries a known function through the star, so that for (*f)(x) Call can still tell which
        // routine is called.
        if (IsKind(type->referenced, TypeKind::Routine))
            result.expr->routine = operand.expr->routine;
        return result;
    }
    case Punct::Plus:
    case Punct::Minus: {
        operand = Rvalue(operand);
        if (!IsArithmetic(operand.expr->type)) {
            Report(M(FeMessage::NotArithmetic), where);
            return ErrorOperand(where);
        }
        operand = Promote(operand);
        if (op == Punct::Plus)
            return operand;
        if (operand.value) {
            // Negating the most negative value of a signed type overflows: with a 32-bit int,
            // -(-2147483647 - 1) is reported. For an unsigned operand the result wraps silently.
            SsValue v = operand.value->Negate();
            if ((v.Status() & SsWord(SsStatus::Overflow)) != 0 && IntegerKindIsSigned(Skip(operand.expr->type)->integerKind))
                Report(M(FeMessage::IntegerOverflow), where);
            return Folded(v, operand.expr->type, where, operand);
        }
        InternalFloat value;
        const FloatOperations& floats = InstalledHooks().floats;
        if (floats.negate != nullptr && IsKind(operand.expr->type, TypeKind::Float) && FloatValueOf(operand, value)) {
            InternalFloat negated;
            int error = 0;
            floats.negate(Skip(operand.expr->type)->floatKind, value, negated, error);
            return FloatConstant(negated, operand.expr->type, where);
        }
        result.expr = Operation(IsKind(operand.expr->type, TypeKind::Float) ? Operator::NegateFloat : Operator::Negate,
                                operand.expr->type, where, operand.expr);
        result.floatConstant = operand.floatConstant;
        return result;
    }
    case Punct::Tilde: {
        operand = Rvalue(operand);
        if (!IsKind(operand.expr->type, TypeKind::Integer)) {
            Report(M(FeMessage::NotIntegral), where);
            return ErrorOperand(where);
        }
        // Promotion comes before the complement and changes the result: ~(unsigned char)0 is taken
        // in int and gives -1, not 255.
        operand = Promote(operand);
        if (operand.value)
            return Folded(operand.value->Complement(), operand.expr->type, where, operand);
        result.expr = Operation(Operator::Complement, operand.expr->type, where, operand.expr);
        return result;
    }
    default: {
        operand = Rvalue(operand);
        if (!IsScalar(operand.expr->type)) {
            Report(M(FeMessage::NotScalar), where);
            return ErrorOperand(where);
        }
        const TypeRecord* intType = IntegerType(IntegerKind::Int);
        // Only integer constants fold here; the negation of a floating constant stays an operation
        // in the tree.
        if (operand.value)
            return Folded(SsValue(SsTypeOf(intType), operand.value->IsZero() ? 1 : 0), intType, where, operand);
        result.expr = Operation(Operator::Not, intType, where, operand.expr);
        return result;
    }
    }
}

Operand Parser::SizeofExpr(Position where) {
    const TypeRecord* type = nullptr;
    if (Is(Punct::LParen)) {
        const Tok& next = PeekSecond();
        // After a type name in parentheses the operand is finished, so sizeof (int) - 1 is a
        // subtraction. If no type name follows, the parenthesis belongs to an ordinary unary
        // expression.
        if ((next.cls == TokClass::Keyword && next.keyword != Keyword::Sizeof) || IsTypedefName(next)) {
            Take();
            Position at;
            type = TypeName(at);
            Expect(Punct::RParen);
        }
    }
    if (type == nullptr) {
        if (!Nest(where))
            return ErrorOperand(where);
        // The operand is parsed for its type only and its tree is dropped. It does not go through
        // Rvalue, so an array keeps its type: for int a[10] with a 4-byte int the result is 40,
        // not the size of a pointer.
        Operand operand = UnaryExpr();
        Unnest();
        if (operand.bitField) {
            Report(M(FeMessage::BadSizeofOperand), where);
            return ErrorOperand(where);
        }
        type = operand.expr->type;
    }
    if (IsError(type))
        return ErrorOperand(where);
    const std::uint64_t size = SizeOf(type, where, true);
    if (size == 0 && !IsError(type))
        return ErrorOperand(where);
    const TypeRecord* sizeType = IntegerType(Config().sizeKind);
    // The size is split into two 32-bit words for the constant, whose type is the target's own
    // size type.
    SsWord low = static_cast<SsWord>(size), high = static_cast<SsWord>(size >> 32);
    return IntegerConstant(SsValue(SsTypeOf(sizeType), low, high), sizeType, where);
}

// Reads a segment's name in parentheses and makes a constant that refers to the segment. The
// operand has no integer value, only addressConstant, so even the size cannot serve as an array
// bound or a case label.
Operand Parser::SegmentOperator(Keyword which, Position where) {
    if (!Config().extendedLanguage) {
        Report(M(FeMessage::KeywordNeedsExtended), where,
               which == Keyword::SegmentBegin ? "__segment_begin" : which == Keyword::SegmentEnd ? "__segment_end"
                                                                                                : "__segment_size");
    }
    Expect(Punct::LParen);
    std::string name;
    const Position at = Peek().position;
    if (Peek().cls == TokClass::String) {
        const std::string_view text = Take().text;
        // Drops the two quotes and takes the characters between them as written, without decoding
        // escapes. The size test keeps the subtraction from going below zero.
        name = std::string(text.substr(1, text.size() >= 2 ? text.size() - 2 : 0));
    } else if (Peek().cls == TokClass::Identifier) {
        name = std::string(Take().text);
    } else {
        Report(1038, at);
    }
    Expect(Punct::RParen);
    if (name.size() > 256)
        Report(M(FeMessage::SegmentNameTooLong), at);
    SegmentOperand* segment = il_.Make<SegmentOperand>();
    segment->name = il_.Text(name);
    segment->op = which == Keyword::SegmentBegin ? 0 : which == Keyword::SegmentEnd ? 1 : 2;
    Constant* constant = il_.Make<Constant>();
    constant->kind = ConstantKind::Address;
    constant->subKind = kSegmentOperatorSubKind;
    constant->segment = segment;
    // The operators stand for the segment's start and end, addresses in the segment's memory;
    // the size is an integer of sizeof's type.
    const auto& memoryOf = InstalledHooks().segmentMemory;
    const std::uint8_t memory = memoryOf ? memoryOf(segment->name, at) : kNoMemory;
    segment->type = VoidType();
    // Without a memory for the segment, the operators yield a plain void pointer; with one, the
    // memory is encoded in the qualifier bits of the pointed-to type, so the pointer checks of
    // Cast and CheckAssignable can see it.
    if (memory != kNoMemory)
        segment->type = MakeQualifiedType(segment->type, kQualMemory | (std::uint64_t{memory} << kQualMemoryShift));
    const TypeRecord* type = segment->op == 2 ? IntegerType(Config().sizeKind) : PointerType(segment->type);
    constant->type = type;
    Operand op;
    op.expr = NewExpr(ExpressionKind::Constant, type, where);
    op.expr->constant = constant;
    op.addressConstant = true;
    return op;
}

// Applies suffixes from left to right in a loop, each one taking the operand made so far, so
// a.b[1](x) calls the element of the member.
Operand Parser::PostfixExpr() {
    Operand operand = PrimaryExpr();
    int nested = 0;
    for (;;) {
        const Tok& tok = Peek();
        if (tok.cls != TokClass::Punct)
            break;
        const Position where = tok.position;
        if (tok.punct == Punct::LBracket) {
            Take();
            if (!Nest(where))
                return ErrorOperand(where);
            // Subscripts and calls make the tree deeper without recursion, so each one stays
            // counted while the loop runs, and all are given back together at its end. This bounds
            // a long chain such as f()()() as well as real nesting.
            ++nested;
            Operand index = Expr();
            Expect(Punct::RBracket);
            operand = Subscript(operand, index, where);
        } else if (tok.punct == Punct::LParen) {
            Take();
            if (!Nest(where))
                return ErrorOperand(where);
            ++nested;
            operand = Call(operand, where);
        } else if (tok.punct == Punct::Dot || tok.punct == Punct::Arrow) {
            const bool arrow = Take().punct == Punct::Arrow;
            operand = Member(operand, arrow, where);
        } else if (tok.punct == Punct::PlusPlus || tok.punct == Punct::MinusMinus) {
            const bool increment = Take().punct == Punct::PlusPlus;
            // The operator has been taken, so an operand that was already reported is passed on
            // and the loop looks at the next suffix.
            if (IsError(operand.expr->type))
                continue;
            RequireModifiable(operand, where);
            const TypeRecord* type = operand.expr->type;
            if (!IsScalar(type)) {
                Report(M(FeMessage::NotScalar), where);
                operand = ErrorOperand(where);
                continue;
            }
            if (IsPointer(type) && SizeOf(Skip(type)->referenced, where, false) == 0)
                Report(M(FeMessage::VoidPointerArithmetic), where);
            Operand result;
            result.expr = Operation(increment ? Operator::PostIncrement : Operator::PostDecrement,
                                    UnqualifiedType(type), where, operand.expr);
            operand = result;
        } else {
            break;
        }
    }
    depth_ -= nested;
    return operand;
}

// Builds base[index] as an indirection of their sum, the form the address operator knows how to
// undo.
Operand Parser::Subscript(Operand base, Operand index, Position where) {
    base = Rvalue(base);
    index = Rvalue(index);
    if (IsError(base.expr->type) || IsError(index.expr->type))
        return ErrorOperand(where);
    // The language defines the subscript as a sum, so the pointer may be inside the brackets: 2[a]
    // means a[2].
    if (!IsPointer(base.expr->type) && IsPointer(index.expr->type))
        std::swap(base, index);
    if (!IsPointer(base.expr->type)) {
        Report(M(FeMessage::NotPointer), where);
        return ErrorOperand(where);
    }
    if (!IsKind(index.expr->type, TypeKind::Integer)) {
        Report(M(FeMessage::NotIntegral), index.expr->position);
        return ErrorOperand(where);
    }
    const TypeRecord* element = Skip(base.expr->type)->referenced;
    // Without an element size the sum has no meaning, so unlike plain pointer arithmetic this ends
    // in an error operand.
    if (SizeOf(element, where, false) == 0) {
        Report(M(FeMessage::PointerToIncomplete), where);
        return ErrorOperand(where);
    }
    Operand sum;
    sum.expr = Operation(Operator::Add, base.expr->type, where, base.expr, index.expr);
    Operand result;
    result.expr = Operation(Operator::Indirect, element, where, sum.expr);
    result.lvalue = true;
    // An element of a constant address at a constant index has a constant address itself, so &a[3]
    // can initialize a static pointer.
    result.addressConstant = base.addressConstant && index.value.has_value();
    return result;
}

Operand Parser::Member(Operand base, bool arrow, Position where) {
    if (Peek().cls != TokClass::Identifier) {
        Report(M(FeMessage::ExpectedIdentifier), Peek().position);
        return ErrorOperand(where);
    }
    // The name is taken before the base is examined, so that after an earlier error parsing
    // resumes behind the member and not on it.
    const Tok name = Take();
    if (IsError(base.expr->type))
        return base;
    const TypeRecord* type = base.expr->type;
    if (arrow) {
        base = Rvalue(base);
        if (!IsPointer(base.expr->type)) {
            Report(M(FeMessage::NotPointer), where);
            return ErrorOperand(where);
        }
        // The type is kept unskipped beside the record, because its qualifiers are needed below
        // and the skipped record no longer shows them.
        type = Skip(base.expr->type)->referenced;
    }
    const TypeRecord* record = Skip(type);
    if (!IsStructure(record)) {
        Report(M(FeMessage::NotStructOrUnion), where);
        return ErrorOperand(where);
    }
    if (incomplete_.count(record)) {
        Report(M(FeMessage::IncompleteType), where);
        return ErrorOperand(where);
    }
    const FieldRecord* field = record->fields;
    while (field != nullptr && (field->name == nullptr || name.text != field->name))
        field = field->next;
    if (field == nullptr) {
        Report(M(FeMessage::NoSuchField), name.position, name.text);
        return ErrorOperand(where);
    }
    // Qualifiers of the structure reach its members.
    const std::uint64_t qualifiers = QualifiersOf(type) & (kQualConst | kQualVolatile);
    const TypeRecord* fieldType = qualifiers != 0 ? MakeQualifiedType(field->type, qualifiers) : field->type;
    Operand result;
    Expression* object = base.expr;
    // The arrow is made explicit, so p->x and (*p).x give the same tree: a field of an
    // indirection.
    if (arrow) {
        object = Operation(Operator::Indirect, type, where, base.expr);
    }
    const bool bit = (field->flags & kFieldBitField) != 0;
    result.expr = Operation(bit ? Operator::BitField : Operator::Field, fieldType, name.position, object);
    result.expr->field = field;
    // Through a pointer there is always an object to store to. With a dot the member is an lvalue
    // only if the structure is, so a member of a function's result cannot be assigned.
    result.lvalue = arrow || base.lvalue;
    result.bitField = bit;
    result.addressConstant = base.addressConstant || (base.designates != nullptr && !arrow);
    result.designates = arrow ? nullptr : base.designates;
    // Offsets add up along nested members: in ((T*)0)->a.b with a at 8 and b at 4 the result is
    // 12. A bit-field gets no offset because it has no address of its own.
    if (base.nullOffset && !bit)
        result.nullOffset = *base.nullOffset + static_cast<std::int64_t>(field->offset);
    return result;
}

// Reads the arguments after the opening parenthesis, checks them against the prototype if there is
// one, and links callee and arguments into one chain. The arguments are read before the callee is
// checked, so that its errors leave no tokens behind.
Operand Parser::Call(Operand callee, Position where) {
    std::vector<Operand> arguments;
    if (!Is(Punct::RParen)) {
        do {
            // Arguments are assignment expressions because a comma at this level separates them; a
            // comma operator needs its own parentheses.
            arguments.push_back(AssignmentExpr());
        } while (Accept(Punct::Comma));
    }
    Expect(Punct::RParen);
    if (IsError(callee.expr->type))
        return ErrorOperand(where);
    // The routine is looked up before Rvalue rewrites the callee. It is known for f, &f and *f,
    // and stays null for a call through a pointer variable.
    const Routine* called = callee.expr->kind == ExpressionKind::RoutineAddress || callee.expr->routine != nullptr
                                ? callee.expr->routine
                                : nullptr;
    const Position calleeAt = callee.expr->position;
    callee = Rvalue(callee);
    const TypeRecord* pointer = Skip(callee.expr->type);
    if (pointer->kind != TypeKind::Pointer || !IsKind(pointer->referenced, TypeKind::Routine)) {
        Report(M(FeMessage::NotFunction), where);
        return ErrorOperand(where);
    }
    const TypeRecord* routine = Skip(pointer->referenced);
    const RoutineSupplement* supplement = routine->routine;
    const bool prototyped = supplement != nullptr && (supplement->flags & kRoutinePrototyped) != 0;
    if (!prototyped && Config().requirePrototypes)
        Report(M(FeMessage::CallWithoutPrototype), calleeAt,
               called != nullptr && called->name != nullptr ? called->name : "(*)");
    const Parameter* parameter = prototyped ? supplement->parameters : nullptr;
    Expression* first = nullptr;
    Expression* last = nullptr;
    bool countReported = false;
    for (Operand& argument : arguments) {
        // Reported once, at the first surplus argument. The surplus ones are still promoted and
        // linked, like the variable arguments of a function that takes them.
        if (prototyped && parameter == nullptr && (supplement->flags & kRoutineVarArgs) == 0 && !countReported) {
            Report(M(FeMessage::TooManyArguments), argument.expr->position);
            countReported = true;
        }
        if (parameter != nullptr) {
            // The argument is converted to the parameter's type in place. The result need not be
            // tested, since a refused argument has become an error operand that can be linked like
            // any other.
            CheckAssignable(parameter->type, argument, argument.expr->position, M(FeMessage::BadArgument));
            parameter = parameter->next;
        } else {
            argument = Rvalue(argument);
            if (IsKind(argument.expr->type, TypeKind::Void))
                Report(M(FeMessage::ConstantConditionalUse), argument.expr->position);
            if (IsArithmetic(argument.expr->type)) {
                // The default argument promotions: float becomes double.
                if (IsKind(argument.expr->type, TypeKind::Float) &&
                    Skip(argument.expr->type)->floatKind == FloatKind::Float)
                    argument = Convert(argument, FloatType(FloatKind::Double), argument.expr->position);
                else
                    argument = Promote(argument);
            }
        }
        Expression* node = argument.expr;
        // The same precaution as in Operation: a node that has a successor is in use elsewhere,
        // and overwriting its next would break that chain.
        if (node->next != nullptr) {
            Expression* copy = il_.MakeExpression();
            *copy = *node;
            copy->next = nullptr;
            node = copy;
        }
        if (last == nullptr)
            first = node;
        else
            last->next = node;
        last = node;
    }
    // Parameters are left over, so the call has too few arguments; the variable part of a
    // prototype is not in this list and does not count.
    if (prototyped && parameter != nullptr)
        Report(M(FeMessage::TooFewArguments), lastEnd_);
    Operand result;
    Expression* call = NewExpr(ExpressionKind::Operation, routine->referenced, where);
    call->op = static_cast<std::uint8_t>(Operator::Call);
    call->opFlags = 0x20;
    call->calledRoutine = called;
    Expression* target = callee.expr;
    if (target->next != nullptr) {
        Expression* copy = il_.MakeExpression();
        *copy = *target;
        copy->next = nullptr;
        target = copy;
    }
    // The callee comes first in the chain and the arguments follow in source order. With no
    // arguments, first is null and the callee stands alone.
    target->next = first;
    call->operands = target;
    result.expr = call;
    return result;
}

// Reads a name, a literal or an expression in parentheses. The operands keep their raw form,
// without decay or promotion, so that sizeof and the address operator can see the real type.
Operand Parser::PrimaryExpr() {
    const Tok& tok = Peek();
    switch (tok.cls) {
    case TokClass::Identifier: {
        const Tok name = Take();
        Binding* b = Lookup(name.ident);
        if (b == nullptr) {
            if (Is(Punct::LParen)) {
                // A call of an undeclared function declares it "extern int name()".
                Report(M(FeMessage::ImplicitFunction), name.position, name.text);
                const TypeRecord* intType = IntegerType(IntegerKind::Int);
                // The type is built without the prototype flag, so Call applies the default
                // promotions to the arguments and does not check how many there are.
                TypeRecord* type = il_.Make<TypeRecord>();
                type->kind = TypeKind::Routine;
                type->referenced = intType;
                type->routine = il_.Make<RoutineSupplement>();
                DeclSpec spec;
                spec.storage = StorageClass::Extern;
                Declarator d;
                d.ident = name.ident;
                d.position = name.position;
                d.type = type;
                // Declared at file scope, visible from here on.
                std::vector<ScopeFrame> inner(scopes_.begin() + 1, scopes_.end());
                // The inner scopes are set aside so that DeclareRoutine finds itself at file
                // scope, and are put back afterwards in the same order. They must be restored
                // before the null test, or a failed declaration would leave the parser without its
                // block scopes.
                scopes_.resize(1);
                b = DeclareRoutine(spec, d, false);
                scopes_.insert(scopes_.end(), inner.begin(), inner.end());
                if (b == nullptr)
                    return ErrorOperand(name.position);
                b->implicit = true;
            } else {
                Report(M(FeMessage::UndefinedIdentifier), name.position, name.text);
                // Declared now so the name is reported once.
                Binding* e = Bind(Binding::Kind::Variable, name.ident, name.position, ErrorType());
                e->referenced = true;
                return ErrorOperand(name.position);
            }
        }
        b->referenced = true;
        Operand op;
        switch (b->kind) {
        case Binding::Kind::EnumConstant:
            // An enumeration constant is an ordinary int constant from here on, so it can be used
            // in array bounds, case labels and further folding.
            return IntegerConstant(*b->value, IntegerType(IntegerKind::Int), name.position);
        case Binding::Kind::Typedef:
            Report(M(FeMessage::ExpectedExpression), name.position);
            return ErrorOperand(name.position);
        case Binding::Kind::Routine: {
            // A function's name becomes a node of kind None that carries the routine. Decay turns
            // it into a RoutineAddress as soon as the value is needed.
            op.expr = NewExpr(ExpressionKind::None, b->type, name.position);
            op.expr->routine = static_cast<Routine*>(b->entity);
            op.designates = b->entity;
            return op;
        }
        default: {
            if (b->entity == nullptr)
                return ErrorOperand(name.position);
            auto* variable = static_cast<Variable*>(b->entity);
            op.expr = NewExpr(ExpressionKind::Variable, variable->type, name.position);
            op.expr->variable = variable;
            op.lvalue = true;
            op.registerVariable = variable->storage == StorageClass::Register;
            op.designates = variable;
            return op;
        }
        }
    }
    case TokClass::Number: return NumberLiteral(Take());
    case TokClass::Char:
    case TokClass::WideChar: return CharLiteral(Take());
    case TokClass::String:
    case TokClass::WideString: return StringLiteral();
    case TokClass::Punct:
        if (tok.punct == Punct::LParen) {
            const Position where = Take().position;
            if (!Nest(where))
                return ErrorOperand(where);
            // The inner operand is returned as it is, so (x) is still an lvalue and (0) still a
            // null pointer constant.
            Operand inner = Expr();
            Unnest();
            Expect(Punct::RParen);
            return inner;
        }
        break;
    default: break;
    }
    // The unexpected token is reported but not taken, so the caller can still use it, for instance
    // as the closing parenthesis it expects.
    Report(M(FeMessage::ExpectedExpression), tok.position);
    return ErrorOperand(tok.position);
}

Operand Parser::NumberLiteral(const Tok& tok) {
    const std::string text(tok.text);
    // A point makes a number floating, and so does an e unless the number starts with 0x: 1e5 is
    // floating, while in 0x1E the E is a digit.
    const bool isFloat = (text.find_first_of(".") != std::string::npos) ||
                         ((text.size() < 2 || (text[1] != 'x' && text[1] != 'X')) && text.find_first_of("eE") != std::string::npos);
    if (isFloat) {
        // Digits, a point, an exponent, then at most one of the suffixes f, F, l, L.
        std::size_t i = 0;
        // Several points are read without complaint here and counted further down, so 1.2.3 gives
        // one message for the whole literal.
        while (i < text.size() && (std::isdigit(static_cast<unsigned char>(text[i])) || text[i] == '.'))
            ++i;
        if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
            ++i;
            if (i < text.size() && (text[i] == '+' || text[i] == '-'))
                ++i;
            const std::size_t digits = i;
            while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])))
                ++i;
            if (digits == i) {
                Report(M(FeMessage::BadFloatConstant), tok.position, text);
                return ErrorOperand(tok.position);
            }
        }
        FloatKind kind = FloatKind::Double;
        // A suffix is accepted only as the very last character; anything after it leaves i short
        // of the end and the literal is refused.
        if (i + 1 == text.size() && (text[i] == 'f' || text[i] == 'F'))
            kind = FloatKind::Float, ++i;
        else if (i + 1 == text.size() && (text[i] == 'l' || text[i] == 'L'))
            kind = FloatKind::LongDouble, ++i;
        if (i != text.size() || std::count(text.begin(), text.end(), '.') > 1) {
            Report(M(FeMessage::BadFloatConstant), tok.position, text);
            return ErrorOperand(tok.position);
        }
        Constant* constant = il_.Make<Constant>();
        const TypeRecord* type = FloatType(kind);
        constant->type = type;
        constant->kind = ConstantKind::Float;
        const auto& floats = InstalledHooks().floats;
        if (floats.fromText != nullptr) {
            InternalFloat value;
            int error = 0, inexact = 0;
            // The hook is given the number without its suffix, as the kind already says what the
            // suffix meant.
            const std::string digits = text.substr(0, text.size() - (kind != FloatKind::Double ? 1 : 0));
            floats.fromText(kind, digits.c_str(), value, error, inexact);
            constant->floatValue[0] = static_cast<std::uint32_t>(value.type);
            constant->floatType = value.type;
            constant->floatValue[1] = value.status;
            std::copy(value.payload, value.payload + 7, constant->floatValue + 2);

        }
        constant->integerText = text;   // the literal as written, for texts
        Operand op;
        op.expr = NewExpr(ExpressionKind::Constant, type, tok.position);
        op.expr->constant = constant;
        op.floatConstant = true;
        return op;
    }
    // An integer: its digits in base 8, 10 or 16, then the suffixes u and l in either order.
    unsigned base = 10;
    std::size_t i = 0;
    if (text.size() > 1 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        i = 2;
    } else if (text[0] == '0') {
        // A lone 0 is read as octal too, which makes no difference to its value.
        base = 8;
    }
    const std::size_t start = i;
    SsValue value(ssTypes_[static_cast<unsigned>(IntegerKind::UnsignedLong)].get());
    bool overflow = false, badDigit = false;
    std::uint64_t exact = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        if (digit < 0)
            break;
        // A digit too large for the base is noted and reading goes on, so 089 is reported as one
        // bad literal and not split in two.
        if (digit >= static_cast<int>(base))
            badDigit = true;
        exact = exact * base + unsigned(digit);
        // The value is cut back to 32 bits after each digit, so the next multiplication by at most
        // 16 cannot exceed 64 bits. The flag remembers that something was lost.
        if (exact > 0xffffffffULL)
            overflow = true, exact &= 0xffffffffULL;
    }
    bool isUnsigned = false, isLong = false;
    for (; i < text.size(); ++i) {
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
        // Each suffix letter counts once, in either case and order: 1ul and 1LU are accepted,
        // while the second l of 1ll ends the loop and the literal is refused.
        if (c == 'u' && !isUnsigned)
            isUnsigned = true;
        else if (c == 'l' && !isLong)
            isLong = true;
        else
            break;
    }
    if (i != text.size() || badDigit || (base == 16 && i == start)) {
        Report(M(FeMessage::BadConstantSuffix), tok.position, text);
        return ErrorOperand(tok.position);
    }
    // The value lies below 2^32, the width of the largest integer type; larger is an error.
    if (overflow) {
        Report(M(FeMessage::ConstantTooLarge), tok.position);
        exact = 0xffffffffULL;
    }
    value = SsValue(value.Type(), static_cast<SsWord>(exact), 0);
    // The value as the unsigned long holds it: non-negative, so it fits an integer type when it
    // is at most that type's largest value.
    const unsigned longBits = value.Type()->BitCount();
    // Shifting a 64-bit number by 64 is undefined, so the widest case is handled apart; the test
    // in fits does the same.
    const std::uint64_t held = longBits >= 64 ? exact : exact & ((std::uint64_t{1} << longBits) - 1);
    const auto fits = [&](IntegerKind kind) {
        const SsIntegralType* t = ssTypes_[static_cast<unsigned>(kind)].get();
        // A signed type has one bit less for the value: a 32-bit int holds up to 2147483647.
        const unsigned bits = t->BitCount() - (t->IsSigned() ? 1u : 0u);
        return bits >= 64 || held <= (std::uint64_t{1} << bits) - 1;
    };
    // The first type of the list that holds the value.
    using K = IntegerKind;
    static constexpr K kDecimal[] = {K::Int, K::Long, K::UnsignedLong};
    static constexpr K kOther[] = {K::Int, K::UnsignedInt, K::Long, K::UnsignedLong};
    static constexpr K kUnsigned[] = {K::UnsignedInt, K::UnsignedLong};
    static constexpr K kLong[] = {K::Long, K::UnsignedLong};
    static constexpr K kUnsignedLong[] = {K::UnsignedLong};
    std::span<const K> candidates = kUnsignedLong;
    // The lists follow C90. With 32-bit int and long, decimal 2147483648 passes over int and long
    // and becomes unsigned long, whereas 0x80000000 may also be unsigned int and stops there.
    // Order matters, since the first type that fits is taken.
    if (!isUnsigned && !isLong)
        candidates = base == 10 ? std::span<const K>(kDecimal) : std::span<const K>(kOther);
    else if (isUnsigned && !isLong)
        candidates = kUnsigned;
    else if (!isUnsigned)
        candidates = kLong;
    IntegerKind kind = K::UnsignedLong;
    for (const IntegerKind candidate : candidates) {
        if (fits(candidate)) {
            kind = candidate;
            break;
        }
    }
    if (!fits(kind) && !overflow)
        Report(M(FeMessage::ConstantTooLarge), tok.position);
    return IntegerConstant(value, IntegerType(kind), tok.position);
}

namespace {

// The value of the escape sequence whose backslash is just before body[i]; i moves past it.
// Hexadecimal digits beyond what a wide character holds are dropped as they are read.
std::uint32_t DecodeEscape(std::string_view body, std::size_t& i) {
    const char e = body[i++];
    switch (e) {
    case 'n': return '\n';
    case 't': return '\t';
    case 'v': return '\v';
    case 'b': return '\b';
    case 'r': return '\r';
    case 'f': return '\f';
    case 'a': return 7;
    case 'x': {
        std::uint32_t v = 0;
        while (i < body.size() && std::isxdigit(static_cast<unsigned char>(body[i]))) {
            const char h = body[i++];
            v = (v << 4) | std::uint32_t(std::isdigit(static_cast<unsigned char>(h)) ? h - '0' : (std::tolower(h) - 'a' + 10));
            // Cutting after every digit keeps the last four: \x12345 gives 0x2345. Callers that
            // want a plain char cut further to 8 bits.
            v &= 0xffff;
        }
        return v;
    }
    default:
        if (e >= '0' && e <= '7') {
            std::uint32_t v = std::uint32_t(e - '0');
            // At most two more digits follow the first, so \1234 is the character 83 (octal 123)
            // followed by the digit 4.
            for (int n = 0; n < 2 && i < body.size() && body[i] >= '0' && body[i] <= '7'; ++n)
                v = v * 8 + std::uint32_t(body[i++] - '0');
            return v;
        }
        // Any other character stands for itself, which covers the backslash, both quotes and the
        // question mark.
        return static_cast<unsigned char>(e);
    }
}

// The multibyte character that starts at body[i] in the source's encoding: UTF-8, or the
// encoding of the locale named by --enable_multibytes_locale. i moves past it; a byte that
// starts no valid character is a character of its own.
std::uint32_t MultibyteCharacter(std::string_view body, std::size_t& i, const std::string& localeName) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(body[k]); };
    if (!localeName.empty()) {
        if (locale_t named = newlocale(LC_CTYPE_MASK, localeName.c_str(), locale_t{})) {
            // mbrtowc reads by the thread's current locale, so the named one is installed just for
            // this call. The previous locale is put back before the named one is freed, as a
            // locale in use must not be freed.
            const locale_t previous = uselocale(named);
            std::mbstate_t state{};
            wchar_t w = 0;
            const std::size_t n = std::mbrtowc(&w, body.data() + i, body.size() - i, &state);
            uselocale(previous);
            freelocale(named);
            // The three excluded results are a null character, an invalid sequence and one that is
            // cut off by the end of the literal; each of them falls through to the single byte.
            if (n != 0 && n != static_cast<std::size_t>(-1) && n != static_cast<std::size_t>(-2)) {
                i += n;
                return static_cast<std::uint32_t>(w);
            }
        }
        // With a locale named, the text is not tried as UTF-8, even if the locale cannot be
        // opened.
        return byte(i++);
    }
    const unsigned char lead = byte(i);
    const std::size_t length = lead >= 0xF0 && lead < 0xF5 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 && lead < 0xE0 ? 2 : 1;
    if (length == 1 || i + length > body.size()) return byte(i++);
    // The mask keeps the lead byte's value bits: five for two bytes, four for three, three for
    // four. The bytes C3 A9 give 3, then 3 * 64 + 0x29 = 0xE9.
    std::uint32_t v = lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return byte(i++);
        v = (v << 6) | (byte(i + k) & 0x3F);
    }
    // Overlong forms and surrogates are no characters.
    if ((length == 3 && v < 0x800) || (length == 4 && (v < 0x10000 || v > 0x10FFFF)) || (v >= 0xD800 && v < 0xE000))
        return byte(i++);
    i += length;
    return v;
}

}  // namespace

// Gives the literal type int, as C does, for wide literals too.
Operand Parser::CharLiteral(const Tok& tok) {
    const bool wide = tok.cls == TokClass::WideChar;
    std::string_view body = tok.text.substr(wide ? 2 : 1);
    if (!body.empty() && body.back() == '\'')
        body.remove_suffix(1);
    std::vector<std::uint32_t> chars;
    for (std::size_t i = 0; i < body.size();) {
        unsigned char c = static_cast<unsigned char>(body[i++]);
        if (c != '\\') {
            if (wide && Config().multibytes && c >= 0x80) {
                // Steps back to the lead byte, which the loop has already passed, because the
                // decoder wants to see the whole sequence.
                --i;
                chars.push_back(MultibyteCharacter(body, i, Config().locale));
            } else {
                chars.push_back(c);
            }
            continue;
        }
        if (i >= body.size())
            break;
        chars.push_back(DecodeEscape(body, i));
    }
    const TypeRecord* intType = IntegerType(IntegerKind::Int);
    if (chars.empty()) {
        Report(M(FeMessage::EmptyCharConstant), tok.position);
        return ErrorOperand(tok.position);
    }
    // The literal is reported but keeps a value: a wide one takes its first character, a plain one
    // its last, so 'ab' is the value of b.
    if (chars.size() > 1)
        Report(M(FeMessage::CharConstantTooLong), tok.position);
    if (wide) {
        return Convert(IntegerConstant(SsValue(SsTypeOf(intType), std::int32_t(chars[0] & 0xffff)), intType, tok.position),
                       intType, tok.position);
    }
    // A plain char's value, sign-extended when char is signed.
    const TypeRecord* charType = PlainCharType();
    SsValue c(SsTypeOf(charType));
    // Going through the plain char type applies its sign: with an 8-bit char, '\xff' is -1 if char
    // is signed and 255 if it is not.
    c.CastAssign(SsValue(SsTypeOf(intType), std::int32_t(chars.back() & 0xff)));
    return IntegerConstant(ValueIn(c, intType), intType, tok.position);
}

// Adds the memory for literals to a type through its qualifier bits. Without a hook, or when the
// hook names no memory, the type comes back unchanged.
const TypeRecord* Parser::InLiteralMemory(const TypeRecord* type) {
    const auto& memory = InstalledHooks().memoryForLiterals;
    const std::uint8_t literals = memory ? memory() : kNoMemory;
    if (literals == kNoMemory)
        return type;
    return MakeQualifiedType(type, kQualMemory | (std::uint64_t{literals} << kQualMemoryShift));
}

// Joins adjacent literals into one array constant. The operand stays an array and an lvalue, so
// sizeof counts its elements and the address operator accepts it; Decay makes it a pointer
// elsewhere.
Operand Parser::StringLiteral() {
    // The characters' values; a literal with a wide piece is wide, and a wide piece keeps what
    // a wide character holds of each escape.
    std::vector<std::uint32_t> values;
    bool wide = false;
    const Position where = Peek().position;
    while (Peek().cls == TokClass::String || Peek().cls == TokClass::WideString) {
        const Tok tok = Take();
        const bool widePiece = tok.cls == TokClass::WideString;
        wide |= widePiece;
        std::string_view body = tok.text.substr(widePiece ? 2 : 1);
        if (!body.empty() && body.back() == '"')
            body.remove_suffix(1);
        for (std::size_t i = 0; i < body.size();) {
            const char c = body[i++];
            if (c != '\\' || i >= body.size()) {
                if (widePiece && Config().multibytes && static_cast<unsigned char>(c) >= 0x80) {
                    --i;
                    values.push_back(MultibyteCharacter(body, i, Config().locale));
                } else {
                    values.push_back(static_cast<unsigned char>(c));
                }
                continue;
            }
            // Escapes are decoded piece by piece, before joining, so "\x4" "1" stays two
            // characters and does not become one.
            const std::uint32_t v = DecodeEscape(body, i);
            values.push_back(widePiece ? v : v & 0xff);
        }
    }
    // The terminating zero is part of the array: "abc" has four elements, and sizeof sees four.
    values.push_back(0);
    const TypeRecord* element = wide ? IntegerType(Config().wcharKind) : PlainCharType();
    // Each character in the element's bytes, the lowest first.
    const std::uint64_t width = wide && element->size > 1 ? element->size : 1;
    std::string bytes;
    bytes.reserve(values.size() * width);
    // A value has 32 bits, so bytes past the fourth are written as zero; shifting by 32 or more
    // would be undefined. With a 2-byte wide character, L"A" gives the bytes 41 00 00 00, the last
    // two being the terminator.
    for (const std::uint32_t v : values)
        for (std::uint64_t b = 0; b < width; ++b) bytes += static_cast<char>(b < 4 ? (v >> (8 * b)) & 0xff : 0);
    const std::uint64_t count = values.size();
    Constant* constant = il_.Make<Constant>();
    constant->kind = ConstantKind::String;
    constant->position = where;   // where the literal's data is reported
    constant->type = InLiteralMemory(ArrayType(element, count));
    constant->stringLength = count;
    constant->stringChars = il_.Text(bytes);
    Operand op;
    op.expr = NewExpr(ExpressionKind::Constant, constant->type, where);
    op.expr->constant = constant;
    op.isString = true;
    op.lvalue = true;
    op.addressConstant = true;
    return op;
}

// Reads a conditional expression, as the grammar of constant expressions asks: a comma or an
// assignment ends it and is left to the caller. Whether the result is constant is not checked
// here.
Operand Parser::ConstantExpr(Position& where) {
    where = Peek().position;
    return ConditionalExpr();
}

// For places that need an integer known at compile time. On false, value is unchanged and a
// message has been given, either here or when the error operand was made.
bool Parser::IntegerConstantExpr(SsValue& value, Position& where) {
    Operand op = ConstantExpr(where);
    if (IsError(op.expr->type))
        return false;
    if (!IsKind(op.expr->type, TypeKind::Integer)) {
        Report(M(FeMessage::NotIntegerConstant), where);
        return false;
    }
    // The folded value is the test for constancy: an expression such as 0 && x has a known result
    // but no value, and is refused here.
    if (!op.value) {
        Report(M(FeMessage::NotConstant), where);
        return false;
    }
    value = *op.value;
    return true;
}

}  // namespace fe
