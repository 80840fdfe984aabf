// Expression translation: which front-end expression, constant and operator becomes which
// operation of the tree builder, and in which order operands are translated.

#include <array>

#include "core/compiler_core/src/irgen/Il2cvm.h"

#include "ToolUtil/check/GeAssert.h"
#include "ToolUtil/console/MsConsole.h"
#include "core/compiler_core/src/optimizer/GoCvm.h"
#include "core/compiler_core/src/ir/PaFloatOperations.h"
#include "core/compiler_core/src/ir/PaSourceLineSequenceEDG.h"
#include "core/compiler_core/src/ir/PaSymbolTableEDG.h"
#include "core/compiler_core/src/ir/PaTypeEDG.h"
#include "core/compiler_core/src/parser/frontend/FeContract.h"

namespace il2cvm {

namespace {

using quillc::PaType;

quillc::PaSymbolTableEDG& Symbols() { return quillc::PaSymbolTableEDG::Instance(); }
PaType* TypeOf(const fe::TypeRecord* record) { return quillc::PaAllTypesEDG::Create(record); }

using B = GoBuilder;
using Op = fe::Operator;

// Going through uint8_t keeps a single operator's index within the 256 entries.
constexpr std::size_t Index(Op op) { return static_cast<std::uint8_t>(op); }

// The builder's operation number of each front-end operator, unary and binary: 256-entry tables
// filled once. Beyond the operators this front end produces (fe::Operator), the tables keep the
// rows of the other operator numbers of the IL's table by number.
struct Tables {
    std::array<std::uint8_t, 256> unary{};
    std::array<std::uint8_t, 256> binary{};
    Tables() {
        // The fill comes first so that an operator number without a row below reads as the None
        // code instead of as some valid operation.
        unary.fill(B::kUnaryNone);
        binary.fill(B::kBinaryNone);
        unary[Index(Op::Indirect)] = B::kUnaryIndirect;
        // Integer and floating negation share one code; BuildUnary receives the result type
        // separately.
        unary[Index(Op::Negate)] = unary[Index(Op::NegateFloat)] = B::kUnaryNegate;
        unary[Index(Op::Not)] = B::kUnaryNot;
        unary[Index(Op::Complement)] = B::kUnaryComplement;
        // Three groups of four, one after the other.
        for (std::size_t group = 0; group < 3; ++group) {
            // The step of 4 covers the twelve numbers from PostIncrement to PostIncrement + 11,
            // the same upper bound that GenerateOperation tests. A change to the number of groups
            // has to be made in both places.
            unary[Index(Op::PostIncrement) + 4 * group] = B::kUnaryPostIncrement;
            unary[Index(Op::PostDecrement) + 4 * group] = B::kUnaryPostDecrement;
            unary[Index(Op::PreIncrement) + 4 * group] = B::kUnaryPreIncrement;
            unary[Index(Op::PreDecrement) + 4 * group] = B::kUnaryPreDecrement;
        }
        // Add to Assign, and the group of the same eleven that follows them.
        const std::uint8_t first[] = {B::kAdd,     B::kSubtract, B::kMultiply,     B::kDivide,
                                      B::kEqual,   B::kNotEqual, B::kGreater,      B::kLess,
                                      B::kGreaterEqual, B::kLessEqual, B::kAssign};
        // Entry i of the list fills two rows: i = 1, subtraction, goes to Add + 1 and Add + 12.
        // The list must therefore keep the order of the front end's operator numbers.
        for (std::size_t i = 0; i < 11; ++i)
            binary[Index(Op::Add) + i] = binary[Index(Op::Add) + 11 + i] = first[i];
        binary[50] = B::kPointerAdd;
        binary[51] = B::kPointerSubtract;
        binary[52] = B::kAssign;
        binary[Index(Op::Remainder)] = B::kRemainder;
        binary[67] = B::kPointerAdd;
        binary[68] = B::kPointerDifference;
        const std::uint8_t compare[] = {B::kEqual, B::kNotEqual, B::kGreater, B::kLess, B::kGreaterEqual, B::kLessEqual};
        // Rows 69 to 74 take the six comparisons in list order, so 69 is kEqual and 74 is
        // kLessEqual.
        for (std::size_t i = 0; i < 6; ++i)
            binary[69 + i] = compare[i];
        binary[77] = binary[78] = B::kPlainStore;
        // Rows 80 to 84 take five consecutive builder codes starting at kAddAssign, and rows 85 to
        // 88 take the first four of them again. Reordering those constants in GoBuilder would
        // silently change these rows.
        for (std::size_t i = 0; i < 5; ++i)
            binary[80 + i] = static_cast<std::uint8_t>(B::kAddAssign + i);
        for (std::size_t i = 0; i < 4; ++i)
            binary[85 + i] = static_cast<std::uint8_t>(B::kAddAssign + i);
        binary[89] = B::kPointerAddAssign;
        binary[90] = B::kPointerSubtractAssign;
        binary[91] = B::kShiftLeftAssign;
        binary[92] = B::kShiftRightAssign;
        binary[93] = B::kAndAssign;
        binary[94] = B::kOrAssign;
        binary[95] = B::kXorAssign;
        binary[96] = B::kSubscript;
        binary[Index(Op::ShiftLeft)] = B::kShiftLeft;
        binary[Index(Op::ShiftRight)] = B::kShiftRight;
        binary[Index(Op::And)] = B::kAnd;
        binary[Index(Op::Or)] = B::kOr;
        binary[Index(Op::Xor)] = B::kXor;
        binary[Index(Op::Comma)] = B::kComma;
        binary[Index(Op::LogicalAnd)] = B::kLogicalAnd;
        binary[Index(Op::LogicalOr)] = B::kLogicalOr;
    }
};

// The local static is built on first use, and C++ guarantees that this happens once even with
// several threads; afterwards the tables are only read.
const Tables& TheTables() {
    static const Tables tables;
    return tables;
}

// Must stay in step with the rows of Tables. A number accepted here without a row would reach
// BuildBinary as kBinaryNone, while a number left out, such as 75, 76 or 79, falls through to the
// internal error at the end of GenerateOperation unless an earlier branch takes it.
bool IsBinaryKind(int kind) {
    return (kind >= 28 && kind <= 52) || (kind >= 66 && kind <= 74) || kind == 77 || kind == 78 ||
           (kind >= 80 && kind <= 96) || (kind >= 106 && kind <= 111) || kind == 115 || kind == 116;
}

// Type references are skipped first, so a typedef of a pointer type counts as a pointer. A missing
// type counts as no pointer.
bool IsPointer(const fe::TypeRecord* type) {
    return type != nullptr && fe::SkipTypeRefs(type)->kind == fe::TypeKind::Pointer;
}

// The builder code of an arithmetic operation in its assigning form: the front end marks a
// compound assignment with flag 1 on the operation it performs.
int AssigningCode(int code, bool pointer) {
    // Only addition and subtraction depend on the left operand: p += 2 on a pointer becomes
    // kPointerAddAssign, n += 2 on an integer kAddAssign. A code without an assigning form here,
    // such as kPointerAdd, comes back unchanged.
    switch (code) {
    case B::kAdd: return pointer ? B::kPointerAddAssign : B::kAddAssign;
    case B::kSubtract: return pointer ? B::kPointerSubtractAssign : B::kSubtractAssign;
    case B::kMultiply: return B::kMultiplyAssign;
    case B::kDivide: return B::kDivideAssign;
    case B::kRemainder: return B::kRemainderAssign;
    case B::kXor: return B::kXorAssign;
    case B::kAnd: return B::kAndAssign;
    case B::kOr: return B::kOrAssign;
    case B::kShiftLeft: return B::kShiftLeftAssign;
    case B::kShiftRight: return B::kShiftRightAssign;
    default: return code;
    }
}

DiSourceRange RangeOfExpression(const fe::Expression* e) {
    // Without a recorded range the expression's single position serves as both start and end.
    if (e->range != nullptr)
        return PaRange(&e->range->start, &e->range->end);
    return PaRange(&e->position, &e->position);
}

// Finds the routine a call names outright, or null when the target is computed. A comma expression
// is followed into its second operand, so (a, f)(x) still counts as a direct call of f, through
// nested commas as well.
const fe::Routine* DirectCallee(const fe::Expression* callee) {
    if (callee == nullptr)
        return nullptr;
    if (callee->kind == fe::ExpressionKind::RoutineAddress)
        return callee->routine;
    if (callee->kind == fe::ExpressionKind::Operation && callee->op == static_cast<std::uint8_t>(fe::Operator::Comma))
        return callee->operands != nullptr ? DirectCallee(callee->operands->next) : nullptr;
    return nullptr;
}

// The address of an lvalue: the address its value is loaded from.
GoBuiltExpr AddressOfLoad(GoBuiltExpr value, PaType* type, GoBuilder& builder) {
    // An lvalue is translated as a load from its address, so taking the address means removing
    // that load: load(p) becomes p. A value with any other operation at its root has no address to
    // give and ends in the internal error.
    GoExprCvm* node = value.Node();
    if (node == nullptr || node->Operation() != GoCvmConstants::kLoad || node->Op1() == nullptr) {
        Fail("GenerateOperation", "Unexpected expression operator kind.");
        return {};
    }
    // The address is detached from the load before the load node is deleted, because it lives on
    // as the root of the result.
    auto* address = static_cast<GoExprCvm*>(node->Op1()->Detach());
    delete node;
    GoBuiltExpr result(address);
    result.Merge(value);
    return builder.BuildConversion(type, address->Type(), result);
}

// The operand list holds the callee first and the arguments after it. The arguments are translated
// from left to right and the callee last, which also fixes the order in which their literals are
// appended. The form of call is then chosen by how much is known about the target.
GoBuiltExpr GenerateCall(const fe::Expression* e, const GoBlockSeq& block, GoBuilder& builder, LiteralList& literals) {
    const fe::Expression* callee = e->operands;
    std::size_t count = 0;
    // The list is walked once just to count, because GoBuiltArgs is constructed with the number of
    // arguments.
    for (const fe::Expression* a = callee != nullptr ? callee->next : nullptr; a != nullptr; a = a->next)
        ++count;
    GoBuiltArgs arguments(count);
    for (const fe::Expression* a = callee != nullptr ? callee->next : nullptr; a != nullptr; a = a->next)
        arguments.AddArgument(GenerateExpr(a, block, builder, literals));
    GoBuiltExpr calleeExpr = GenerateExpr(callee, block, builder, literals);
    if (calleeExpr.IsEmpty()) {
        Fail("GenerateOperation", "Call without callee");
        return {};
    }
    const DiSourceRange range = RangeOfExpression(e);
    PaType* result = TypeOf(e->type);
    if (const fe::Routine* routine = DirectCallee(callee)) {
        // Flag 0x20 selects the plain call form, which receives neither the routine's symbol nor a
        // source range.
        if ((e->opFlags & 0x20) != 0)
            return builder.BuildCall(result, calleeExpr, arguments, block);
        return builder.BuildDirectCall(result, calleeExpr, arguments, block, Symbols().ForRoutine(routine), range);
    }
    // The callee is not a direct reference, but the front end still names a routine for the call,
    // so its symbol goes along. With no such routine the call is built as a purely indirect one.
    if (e->calledRoutine != nullptr)
        return builder.BuildVirtualRoutineCall(result, calleeExpr, arguments, block, Symbols().ForRoutine(e->calledRoutine),
                                               range);
    return builder.BuildIndirectCall(result, calleeExpr, arguments, block, range);
}

// Translates member access, member addresses and bit-fields. The object is the first operand; its
// translated type supplies the record type, and the field record supplies offset and width. Only
// the two plain member operators return before the bit-field part.
GoBuiltExpr GenerateField(const fe::Expression* e, const GoBlockSeq& block, GoBuilder& builder, LiteralList& literals) {
    const fe::Expression* object = e->operands;
    const fe::FieldRecord* field = e->field;
    // The field may be attached to the expression itself or to its second operand.
    if (field == nullptr && object != nullptr && object->next != nullptr)
        field = object->next->field;
    const int op = e->op;
    if (op == static_cast<int>(fe::Operator::FieldAddress) && field == nullptr) {
        // The address of the lvalue the operand designates.
        return AddressOfLoad(GenerateExpr(object, block, builder, literals), TypeOf(e->type), builder);
    }
    if (field == nullptr || object == nullptr) {
        Fail("GenerateOperation", "Unexpected expression operator kind.");
        return {};
    }
    bool unwrapped = false;
    // Operator 26 is peeled off here because GenerateOperation rejects it. Only one level is
    // removed, so a nested one still ends in the internal error. The unwrapped flag later decides
    // how the member address is formed.
    if (object->kind == fe::ExpressionKind::Operation && object->op == 26) {
        object = object->operands;
        unwrapped = true;
    }
    GoBuiltExpr base = GenerateExpr(object, block, builder, literals);
    if (base.IsEmpty())
        return base;
    PaType* fieldType = TypeOf(field->type);
    if (op == static_cast<int>(fe::Operator::Field) || op == static_cast<int>(fe::Operator::FieldAddress)) {
        PaType* record = base.Node()->Type();
        if (op == static_cast<int>(fe::Operator::Field))
            return builder.BuildMember(TypeOf(e->type), field->offset, record, base, block);
        // After unwrapping, the base is passed together with its own type as the record. Otherwise
        // the base already is an address and the field's byte offset is added to it: a field at
        // offset 8 gives base + 8.
        if (unwrapped)
            return builder.BuildMemberAddress(fieldType, field->offset, record, base);
        return builder.BuildPointerOffset(TypeOf(e->type), static_cast<std::int64_t>(field->offset), base);
    }
    // Bit-fields.
    const int position = static_cast<int>((field->offset - field->byteOffset) * 8 + field->bitOffset);
    PaType* access = fieldType != nullptr ? fieldType->AsIntegerType() : nullptr;
    // A field whose type has CType 15 is accessed through the unsigned counterpart of that type,
    // if there is one, and converted back to the field's type at the end.
    const bool boolean = access != nullptr && access->AsScalarType()->CType() == 15;
    if (boolean && access->AsIntegerType()->Unsigned() != nullptr)
        access = access->AsIntegerType()->Unsigned();
    // A field type that is not an integer type cannot be read as a bit-field.
    if (access == nullptr) {
        Fail("GenerateOperation", "Unexpected expression operator kind.");
        return {};
    }
    GoBuiltExpr result;
    // The position passed on counts bits from byteOffset, the start of the access. With offset 6,
    // byteOffset 4 and bitOffset 3 it is (6 - 4) * 8 + 3 = 19.
    if (op == static_cast<int>(fe::Operator::BitField)) {
        result = builder.BuildMemberBitField(access, field->byteOffset, field->bitWidth, position, base.Node()->Type(),
                                             base, block);
    } else {
        // For the remaining bit-field operators the base may be a pointer, and then the record is
        // the type it points to; otherwise the base's own type is used.
        PaType* pointer = base.Node()->Type()->Underlying()->AsPointerType();
        PaType* record = pointer != nullptr ? pointer->AsPointerType()->Ref() : base.Node()->Type();
        result = builder.BuildBitField(access, field->byteOffset, field->bitWidth, position, record, base, block);
        // This operator returns before the conversion below, so a field accessed through the
        // unsigned type keeps that type in the result.
        if (op == static_cast<int>(fe::Operator::BitFieldPointer))
            return result;
    }
    if (boolean)
        return builder.BuildConversion(fieldType, access, result);
    return result;
}

}  // namespace

// Only the low eight bits of kind count, so 300 would read row 44; callers must pass numbers from
// 0 to 255. A number without a row returns kUnaryNone.
int UnaryOperatorCode(int kind) { return TheTables().unary[static_cast<std::uint8_t>(kind)]; }
// Same indexing as for the unary table; kBinaryNone marks a number without a row.
int BinaryOperatorCode(int kind) { return TheTables().binary[static_cast<std::uint8_t>(kind)]; }

GoBuiltExpr GenerateConstant(const fe::Constant* constant, const GoBlockSeq& block, GoBuilder& builder,
                             LiteralList& literals) {
    if (constant == nullptr)
        return {};
    // Covers the constants referred to from inside this one. A string or aggregate itself is
    // appended further down, after whatever it refers to.
    CollectLiterals(constant, literals);
    PaType* type = TypeOf(constant->type);
    switch (constant->kind) {
    case fe::ConstantKind::Integer:
        // The value is made directly from the constant's digits and its type, without passing
        // through a host integer here.
        return builder.BuildConstant(SsValue(type->SsType(), constant->integerText.c_str()), type);
    case fe::ConstantKind::String:
    case fe::ConstantKind::Aggregate: {
        quillc::PaSymbol* symbol = Symbols().ForConstant(constant);
        literals.push_back(symbol);
        // A string or aggregate has a symbol of its own, so its value is read like that of a
        // variable.
        return builder.BuildVarValue(symbol, type->Underlying(), block);
    }
    case fe::ConstantKind::Float: {
        SsValue value(type->SsType());
        if (!PaFloatConstantValue(*constant, type->SsType(), value))
            MsConsole::Instance().InternalError("Il2cvm - GenerateConstant", "float constant without value");
        return builder.BuildConstant(value, type);
    }
    case fe::ConstantKind::Address: {
        quillc::PaSymbol* symbol = nullptr;
        GoBuiltExpr address;
        const fe::Entity* entity = constant->addressEntity;
        fe::AddressBase base = constant->addressBase;
        // A segment operator's value is the address of a symbol standing for the segment: the
        // linker resolves it to the segment's start, end or size.
        if (constant->subKind == fe::kSegmentOperatorSubKind && constant->segment != nullptr)
            base = fe::AddressBase::Self;
        else if (entity != nullptr && entity->entry != nullptr && base != fe::AddressBase::Constant &&
                 base != fe::AddressBase::Self)
            base = entity->entry->kind == fe::SymbolKind::Routine ? fe::AddressBase::Routine : fe::AddressBase::Variable;
        // By now the kind of the entity's symbol has overridden the recorded base: a constant
        // marked Variable whose entity is a routine takes the Routine branch. The entity never
        // overrides Constant and Self, but a segment operator turns whatever was recorded into
        // Self.
        switch (base) {
        case fe::AddressBase::Routine:
            symbol = Symbols().ForRoutine(static_cast<const fe::Routine*>(constant->addressEntity));
            // Only routines set the address here. The other cases leave it empty, and that
            // emptiness is what makes the code after the switch build a variable address.
            address = builder.BuildSymbolRef(symbol, symbol->Type()->PointerTo());
            break;
        case fe::AddressBase::Variable:
            symbol = Symbols().ForVariable(static_cast<const fe::Variable*>(constant->addressEntity));
            break;
        case fe::AddressBase::Constant:
            symbol = Symbols().ForConstant(static_cast<const fe::Constant*>(constant->addressEntity));
            break;
        case fe::AddressBase::Self:
            // The constant itself is the key for its symbol here, not the entity it refers to.
            symbol = Symbols().ForConstant(constant);
            break;
        default:
            Fail("GenerateConstant", "Unexpected address constant kind");
            return {};
        }
        // A symbol without a type leaves the pointer type null, and the conversion to the
        // constant's type is then skipped.
        PaType* pointer = symbol->Type() != nullptr ? symbol->Type()->PointerTo() : nullptr;
        if (address.IsEmpty())
            address = builder.BuildVarAddress(symbol, pointer);
        if (pointer != nullptr && !type->Equals(*pointer))
            address = builder.BuildConversion(type, pointer, address);
        if (constant->addressOffset != 0) {
            // An address held in an integer type, as in (long)&a + 8, takes the offset as an
            // ordinary addition, since a pointer offset requires a pointer result.
            if (type->AsIntegerType() != nullptr)
                return builder.BuildBinary(B::kAdd, type, address, builder.BuildIntConstant(constant->addressOffset, type), block);
            GeAssert(type->AsPointerType() != nullptr, "Constant address and result not pointer or integer");
            GeAssert(type->AsPointerType() == nullptr || type->AsPointerType()->Ref() == nullptr ||
                         type->AsPointerType()->Ref()->AsFunctionType() == nullptr,
                     "Constant address to function + offset not allowed");
            return builder.BuildPointerOffset(type, constant->addressOffset, address);
        }
        return address;
    }
    default:
        Fail("GenerateConstant", "Unexpected constant kind");
        return {};
    }
}

namespace {

// Dispatches on the operator number, testing the special groups before the general binary ranges.
// Operands form a linked list, and a missing one stays null, which GenerateExpr turns into an
// empty result.
GoBuiltExpr GenerateOperation(const fe::Expression* e, const GoBlockSeq& block, GoBuilder& builder,
                              LiteralList& literals) {
    const int kind = e->op;
    const fe::Expression* first = e->operands;
    const fe::Expression* second = first != nullptr ? first->next : nullptr;
    const fe::Expression* third = second != nullptr ? second->next : nullptr;
    PaType* type = TypeOf(e->type);
    const auto is = [kind](Op op) { return kind == static_cast<int>(op); };
    // The unary operators, and the complement with the three groups of increments after it.
    if (is(Op::Indirect) || is(Op::Negate) || is(Op::NegateFloat) || is(Op::Not) ||
        (kind >= static_cast<int>(Op::Complement) && kind <= static_cast<int>(Op::PostIncrement) + 11)) {
        GoBuiltExpr operand = GenerateExpr(first, block, builder, literals);
        return builder.BuildUnary(UnaryOperatorCode(kind), type, operand, block);
    }
    if (is(Op::Cast)) {
        GoBuiltExpr operand = GenerateExpr(first, block, builder, literals);
        // The source type of the conversion is the front end's type of the operand, not the type
        // of the tree just built for it.
        return builder.BuildConversion(type, first != nullptr ? TypeOf(first->type) : nullptr, operand);
    }
    // This operator is meaningful only as the object of a member access, where GenerateField
    // removes it; reaching it here is an internal error.
    if (kind == 26) {
        Fail("GenerateOperation", "Unexpected expression operator kind.");
        return {};
    }
    // Relies on the member and bit-field operators being numbered without foreign operators
    // between these two.
    if (kind >= static_cast<int>(Op::FieldAddress) && kind <= static_cast<int>(Op::BitFieldPointerConverted))
        return GenerateField(e, block, builder, literals);
    if (is(Op::Conditional)) {
        // The operands are translated last to first. Separate statements fix that order; as
        // arguments of one call C++ would leave it unspecified, and the order of the collected
        // literals could change with the compiler.
        GoBuiltExpr whenFalse = GenerateExpr(third, block, builder, literals);
        GoBuiltExpr whenTrue = GenerateExpr(second, block, builder, literals);
        GoBuiltExpr condition = GenerateExpr(first, block, builder, literals);
        return builder.BuildConditional(condition, whenTrue, whenFalse);
    }
    if (is(Op::Call) || is(Op::VirtualCall))
        return GenerateCall(e, block, builder, literals);
    if (IsBinaryKind(kind)) {
        // The right operand is translated before the left one, again in separate statements so
        // that the order is fixed.
        GoBuiltExpr right = GenerateExpr(second, block, builder, literals);
        GoBuiltExpr left = GenerateExpr(first, block, builder, literals);
        int code = BinaryOperatorCode(kind);
        const bool leftPointer = first != nullptr && IsPointer(first->type);
        const bool rightPointer = second != nullptr && IsPointer(second->type);
        // Address arithmetic comes as plain addition and subtraction on pointer operands.
        if (code == B::kAdd && rightPointer && !leftPointer && (e->opFlags & 1) == 0) {
            // For 2 + p the operands are swapped, so that the pointer stands on the left just as
            // in p + 2.
            std::swap(left, right);
            code = B::kPointerAdd;
        } else if (code == B::kAdd && leftPointer && (e->opFlags & 1) == 0) {
            code = B::kPointerAdd;
        } else if (code == B::kSubtract && leftPointer && rightPointer) {
            // Two pointers give a difference, p - q. This has to be tested before the next branch,
            // which would otherwise take p - q for a pointer minus an integer.
            code = B::kPointerDifference;
        } else if (code == B::kSubtract && leftPointer && (e->opFlags & 1) == 0) {
            code = B::kPointerSubtract;
        }
        // Compound additions were kept out of the pointer forms above because AssigningCode knows
        // only the plain codes. For p += 3 the code is still kAdd here and becomes
        // kPointerAddAssign; had it already been kPointerAdd, it would come back unchanged and the
        // assignment would be lost.
        if ((e->opFlags & 1) != 0)
            code = AssigningCode(code, leftPointer);
        return builder.BuildBinary(code, type, left, right, block);
    }
    Fail("GenerateOperation", "Expression operator kind NYI");
    return {};
}

}  // namespace

// The recursive entry through which operands, arguments and callees are translated. A null
// expression and kind None both give an empty result without an error, so callers that need an
// operand must test for that, as GenerateCall does for the callee.
GoBuiltExpr GenerateExpr(const fe::Expression* e, const GoBlockSeq& block, GoBuilder& builder, LiteralList& literals) {
    if (e == nullptr)
        return {};
    switch (e->kind) {
    case fe::ExpressionKind::None:
        return {};
    case fe::ExpressionKind::Operation:
        return GenerateOperation(e, block, builder, literals);
    case fe::ExpressionKind::Constant:
        return GenerateConstant(e->constant, block, builder, literals);
    case fe::ExpressionKind::Variable:
        // The type comes from the expression, that is from this use of the variable, and not from
        // its symbol.
        return builder.BuildVarValue(Symbols().ForVariable(e->variable), TypeOf(e->type), block);
    case fe::ExpressionKind::VariableAddress:
        return builder.BuildVarAddress(Symbols().ForVariable(e->variable), TypeOf(e->type));
    case fe::ExpressionKind::RoutineAddress:
        return builder.BuildSymbolRef(Symbols().ForRoutine(e->routine), TypeOf(e->type));
    }
    // The switch has no default, so a compiler that checks enum switches can point out a kind
    // without a case; at run time such a kind ends here.
    Fail("GenerateExpr", "Expression kind NYI");
    return {};
}

}  // namespace il2cvm
