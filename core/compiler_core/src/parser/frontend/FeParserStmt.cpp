// Statements and initializers.

#include <algorithm>
#include <cstdlib>
#include <string>

#include "core/compiler_core/src/parser/frontend/FeFrontEndState.h"
#include "core/compiler_core/src/parser/frontend/FeParser.h"

namespace fe {

namespace {

constexpr std::uint32_t M(FeMessage message) { return static_cast<std::uint32_t>(message); }

// Compares the kind beneath the type references, so an integer type reached through a reference to
// it still counts as Integer.
bool IsKind(const TypeRecord* type, TypeKind kind) { return SkipTypeRefs(type)->kind == kind; }
bool IsScalarType(const TypeRecord* type) {
    const TypeKind kind = SkipTypeRefs(type)->kind;
    return kind == TypeKind::Integer || kind == TypeKind::Float || kind == TypeKind::Pointer;
}

// Where an address constant points: an object, routine or string literal and a byte offset
// from its start; no entity for an absolute address (a converted integer).
struct AddressParts {
    // Stays null while only integers have been met, which is how ScalarConstant tells an absolute
    // address from one inside an object.
    const Entity* entity = nullptr;
    AddressBase base = AddressBase::Variable;
    // The walkers below add to this instead of setting it, so a caller must start with a fresh
    // AddressParts and ignore its contents when the walk returns false.
    std::int64_t offset = 0;
};

// Reads the decimal text of an integer constant and leaves value alone on failure. Text without a
// minus sign goes through the unsigned conversion, so large unsigned values keep their 64-bit
// pattern: 18446744073709551615 comes back as -1, where strtoll would stop at the largest signed
// value.
bool IntegerValue(const Expression* e, std::int64_t& value) {
    if (e == nullptr || e->kind != ExpressionKind::Constant || e->constant == nullptr ||
        e->constant->kind != ConstantKind::Integer)
        return false;
    const std::string& text = e->constant->integerText;
    value = text.starts_with('-') ? std::strtoll(text.c_str(), nullptr, 10)
                                  : static_cast<std::int64_t>(std::strtoull(text.c_str(), nullptr, 10));
    return true;
}

// Gives 0 when the type is no pointer or has no referenced type; AddressDifference tests for that
// 0 before it divides.
std::int64_t PointeeSize(const TypeRecord* pointer) {
    const TypeRecord* skipped = SkipTypeRefs(pointer);
    return skipped->kind == TypeKind::Pointer && skipped->referenced != nullptr
               ? static_cast<std::int64_t>(SkipTypeRefs(skipped->referenced)->size)
               : 0;
}

// Declared ahead because the two walkers call each other: an indirection in an lvalue needs a
// pointer's value, and a field address or a decayed array needs an object's address.
bool PointerValue(const Expression* e, AddressParts& parts);

// The address of the object an lvalue expression designates.
bool ObjectAddress(const Expression* e, AddressParts& parts) {
    switch (e->kind) {
    case ExpressionKind::Variable:
        parts.entity = e->variable;
        parts.base = AddressBase::Variable;
        return e->variable != nullptr;
    case ExpressionKind::Constant:
        if (e->constant == nullptr || e->constant->kind != ConstantKind::String)
            return false;
        parts.entity = e->constant;
        parts.base = AddressBase::Constant;
        return true;
    case ExpressionKind::Operation:
        // The object that `*p` designates lies at the value of p, so the indirection cancels out
        // and the walk goes on with the pointer itself.
        if (e->op == static_cast<std::uint8_t>(Operator::Indirect))
            return PointerValue(e->operands, parts);
        if (e->op == static_cast<std::uint8_t>(Operator::Field) && e->field != nullptr &&
            ObjectAddress(e->operands, parts)) {
            // Offsets add up as the recursion returns: for `s.b.c` with b at byte 8 and c at byte
            // 4 in b, the result is s plus 12.
            parts.offset += static_cast<std::int64_t>(e->field->offset);
            return true;
        }
        return false;
    default:
        return false;
    }
}

// The address an expression of pointer (or converted-pointer) value gives.
bool PointerValue(const Expression* e, AddressParts& parts) {
    if (e == nullptr)
        return false;
    switch (e->kind) {
    case ExpressionKind::VariableAddress:
        parts.entity = e->variable;
        parts.base = AddressBase::Variable;
        return e->variable != nullptr;
    case ExpressionKind::RoutineAddress:
        parts.entity = e->routine;
        parts.base = AddressBase::Routine;
        return e->routine != nullptr;
    case ExpressionKind::Constant: {
        // An address that is already folded carries its own entity, base and offset. The offset is
        // added, so steps taken outside it are kept.
        if (e->constant != nullptr && e->constant->kind == ConstantKind::Address && e->constant->subKind == 0 &&
            e->constant->addressEntity != nullptr) {
            parts.entity = e->constant->addressEntity;
            parts.base = e->constant->addressBase;
            parts.offset += e->constant->addressOffset;
            return true;
        }
        // An integer used as a pointer is an absolute address: the number becomes the offset and
        // no entity is set.
        std::int64_t value = 0;
        if (!IntegerValue(e, value))
            return false;
        parts.offset += value;
        return true;
    }
    case ExpressionKind::Operation:
        break;
    default:
        return false;
    }
    // Operands form a list linked by next: a is the first and b the second, and either may be
    // missing.
    const Expression* a = e->operands;
    const Expression* b = a != nullptr ? a->next : nullptr;
    switch (static_cast<Operator>(e->op)) {
    case Operator::Cast:
        // An array operand decays to the address of its first element.
        if (a != nullptr && SkipTypeRefs(a->type)->kind == TypeKind::Array)
            return ObjectAddress(a, parts);
        // Other casts leave the address as it is, so the walk looks straight through them.
        return PointerValue(a, parts);
    // The operand is walked as an lvalue, so a field offset is added by the Field case of
    // ObjectAddress and must not be added again here.
    case Operator::FieldAddress:
        return a != nullptr && ObjectAddress(a, parts);
    case Operator::Conditional: {
        std::int64_t condition = 0;
        const Expression* c = b != nullptr ? b->next : nullptr;
        // The condition must be an integer constant. Only the chosen arm is walked, so the other
        // one need not be an address constant.
        return c != nullptr && IntegerValue(a, condition) && PointerValue(condition != 0 ? b : c, parts);
    }
    case Operator::Add:
    case Operator::Subtract: {
        if (a == nullptr || b == nullptr)
            return false;
        // The pointer may stand on either side: `p + 2` and `2 + p` both end with p as pointer and
        // 2 as index.
        const bool leftPointer = SkipTypeRefs(a->type)->kind == TypeKind::Pointer;
        const Expression* pointer = leftPointer ? a : b;
        const Expression* index = leftPointer ? b : a;
        std::int64_t count = 0;
        // The index must be an integer constant and the pointer side must itself resolve, which
        // lets chains such as `p + 1 + 2` work by recursion.
        if (SkipTypeRefs(pointer->type)->kind != TypeKind::Pointer || !IntegerValue(index, count) ||
            !PointerValue(pointer, parts))
            return false;
        // The index counts elements while the offset counts bytes: an index of 3 on a pointer to
        // 4-byte elements moves the address by 12.
        const std::int64_t step = count * PointeeSize(pointer->type);
        parts.offset += e->op == static_cast<std::uint8_t>(Operator::Subtract) ? -step : step;
        return true;
    }
    default:
        return false;
    }
}

// The distance in elements of two addresses in one object (`&a[3] - &a[1]`).
bool AddressDifference(const Expression* e, std::int64_t& value) {
    // Casts around the subtraction are looked through, so `(int)(&a[3] - &a[1])` is found as well.
    if (e->kind == ExpressionKind::Operation && e->op == static_cast<std::uint8_t>(Operator::Cast))
        return AddressDifference(e->operands, value);
    if (e->kind != ExpressionKind::Operation || e->op != static_cast<std::uint8_t>(Operator::Subtract))
        return false;
    const Expression* a = e->operands;
    const Expression* b = a != nullptr ? a->next : nullptr;
    if (b == nullptr || SkipTypeRefs(a->type)->kind != TypeKind::Pointer ||
        SkipTypeRefs(b->type)->kind != TypeKind::Pointer)
        return false;
    AddressParts left, right;
    const std::int64_t size = PointeeSize(a->type);
    // Both sides must resolve to the same entity, since the distance between two different objects
    // is not known here. Two absolute addresses also match, as both have a null entity. The size
    // test guards the division below.
    if (!PointerValue(a, left) || !PointerValue(b, right) || left.entity != right.entity || size == 0)
        return false;
    // For `&a[3] - &a[1]` with 4-byte elements the offsets are 12 and 4, so the result is (12 - 4)
    // / 4 = 2.
    value = (left.offset - right.offset) / size;
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Initializers
// ---------------------------------------------------------------------------------------------

void Parser::Initializer(Variable& variable, Binding& binding) {
    const Position where = Peek().position;
    // An object at file scope lives for the whole program even without the static keyword, so its
    // initializer must be constant too.
    const bool isStatic = AtFileScope() || variable.storage == StorageClass::Static;
    const TypeRecord* type = variable.type;
    const TypeRecord* skipped = SkipTypeRefs(type);
    // An automatic structure may take the value of an expression of its type.
    const bool structureByExpression = !isStatic && !Is(Punct::LBrace) &&
                                       (skipped->kind == TypeKind::Struct || skipped->kind == TypeKind::Union);
    // Static objects of whatever type, and automatic arrays, structures and unions written as a
    // list, take the constant path. Automatic scalars and structures initialized by an expression
    // fall to DynamicInitializer.
    if (!structureByExpression && (isStatic || skipped->kind == TypeKind::Array ||
                                   skipped->kind == TypeKind::Struct || skipped->kind == TypeKind::Union)) {
        // Depth 0 marks the variable itself, as opposed to a member or element reached by
        // recursion. A null result leaves the variable without an initializer, and no statement is
        // queued for it.
        const Constant* constant = ConstantInitializer(type, where, 0);
        if (constant != nullptr) {
            variable.initializer = constant;
            variable.initKind = InitKind::ConstantInit;
            // An array of unknown size takes its size from the initializer.
            if (skipped->kind == TypeKind::Array && skipped->elementCount == 0) {
                // A string's length here includes its terminating zero, so `char s[] = "abc"` gets
                // 4 elements, and `int a[] = {1, 2, 3}` gets 3.
                const std::uint64_t count = constant->kind == ConstantKind::String
                                                ? constant->stringLength
                                                : constant->elements.size();
                // A count of 0 would again mean an unknown size, so an empty list gives one
                // element. The variable gets a new array type, and the shared type record stays
                // unchanged for its other users.
                variable.type = ArrayType(skipped->referenced, count == 0 ? 1 : count);
                // The binding keeps its own copy of the type, so it has to be updated along with
                // the variable.
                binding.type = variable.type;
            }
        }
        // This must come after the size has been filled in above, because the constant takes over
        // the variable's final type.
        if (!isStatic && constant != nullptr) {
            // The initial value is an unnamed object of the variable's type, copied into it.
            const_cast<Constant*>(constant)->type = InLiteralMemory(variable.type);
            Statement* init = NewStatement(StatementKind::DynamicInit, where);
            init->initVariable = &variable;
            // 2 goes with a constant to be copied (initConstant); DynamicInitializer sets 3 for a
            // value to be computed (expression).
            init->initKind = 2;
            init->initConstant = constant;
            // CompoundStatement moves the queued statements into its block right after the
            // declarators, so initialization happens at the place of the declaration and in its
            // order.
            pendingInits_.push_back(init);
        }
        return;
    }
    DynamicInitializer(variable, where);
}

// Handles an automatic variable whose value is computed when control reaches the declaration. The
// variable and the queued statement both refer to the same expression.
void Parser::DynamicInitializer(Variable& variable, Position where) {
    // A scalar may have its value in braces, with a trailing comma allowed, as in `int x = {5,};`.
    // A structure in braces never gets here, since Initializer sends it down the constant path.
    const bool braced = Accept(Punct::LBrace);
    Operand value = AssignmentExpr();
    if (braced) {
        Accept(Punct::Comma);
        Expect(Punct::RBrace);
    }
    // When the types do not fit, the variable is left with no initializer and no statement is
    // queued.
    if (!CheckAssignable(variable.type, value, where, M(FeMessage::BadInitializer)))
        return;
    variable.dynamicInitializer = value.expr;
    variable.initKind = InitKind::Dynamic;
    Statement* init = NewStatement(StatementKind::DynamicInit, where);
    init->initVariable = &variable;
    init->initKind = 3;
    init->expression = value.expr;
    pendingInits_.push_back(init);
}

// Tells how many items a list for this type may hold: the element count of an array, where 0 means
// unknown size, or the number of fields in a structure or union.
std::uint64_t Parser::InitializerCount(const TypeRecord* type) {
    const TypeRecord* skipped = SkipTypeRefs(type);
    if (skipped->kind == TypeKind::Array)
        return skipped->elementCount;
    std::uint64_t n = 0;
    for (const FieldRecord* f = skipped->fields; f != nullptr; f = f->next)
        ++n;
    return n;
}

// Reads one initializer for the given type and calls itself through BracedConstant for members and
// elements, with depth one higher at each level. The next token and the type choose the path: a
// brace, a string for a character array, a list without its own braces, or a single scalar.
// Returns null when no constant could be made.
const Constant* Parser::ConstantInitializer(const TypeRecord* type, Position where, int depth) {
    if (depth > kNestingLimit / 4 && !Nest(where))
        return nullptr;
    const TypeRecord* skipped = SkipTypeRefs(type);
    const bool aggregate = skipped->kind == TypeKind::Array || skipped->kind == TypeKind::Struct ||
                           skipped->kind == TypeKind::Union;
    if (Is(Punct::LBrace)) {
        Take();
        if (!Nest(where))
            return nullptr;
        const Constant* result = nullptr;
        if (aggregate) {
            result = BracedConstant(type, where, depth, true);
        } else {
            // The position is taken before the expression is read, so a message points at its
            // start and not at what follows it.
            Position at = Peek().position;
            Operand op = AssignmentExpr();
            result = ScalarConstant(type, op, at);
            Accept(Punct::Comma);
        }
        Unnest();
        // Whatever still stands before the closing brace is surplus: in `int x = {1, 2}` the 1 and
        // the comma are consumed and the 2 is reported. Skipping ahead lets parsing go on after
        // the list.
        if (!Is(Punct::RBrace)) {
            Report(M(FeMessage::TooManyInitializers), Peek().position);
            SkipTo(true);
        }
        Expect(Punct::RBrace);
        return result;
    }
    if (aggregate) {
        // A string literal initializes a character array.
        if (skipped->kind == TypeKind::Array && (Peek().cls == TokClass::String || Peek().cls == TokClass::WideString) &&
            IsKind(skipped->referenced, TypeKind::Integer)) {
            Operand op = StringLiteral();
            Constant* constant = const_cast<Constant*>(op.expr->constant);
            // The extra 1 is room for the terminating zero, which may be dropped. For `char s[3]`,
            // "abc" has length 4 and is accepted, while "abcd" has length 5 and is reported.
            if (skipped->elementCount != 0 && constant->stringLength > skipped->elementCount + 1)
                Report(M(FeMessage::TooManyInitializers), op.expr->position);
            // The literal takes the array's size: a terminating zero that does not fit is left
            // out, and the characters after the literal's are zeros.
            if (skipped->elementCount != 0) {
                constant->type = type;
                // With `char s[3] = "abc"` the length 4 is cut to 3 and the zero is lost. With
                // `char s[10]` it stays 4, and the type alone says that the object has 10 bytes.
                constant->stringLength = std::min<std::uint64_t>(constant->stringLength, skipped->elementCount);
            }
            return constant;
        }
        // At depth 0 there is no enclosing list to draw items from, so an aggregate without a
        // brace or a string literal cannot be read as a list.
        if (depth == 0) {
            // A structure object may be initialized by an expression of its type.
            if (skipped->kind != TypeKind::Array) {
                // Automatic structures with an expression were sent to DynamicInitializer, so this
                // one is static. A type mismatch is reported as such; an expression of the right
                // type is reported as not constant.
                Position at = Peek().position;
                Operand op = AssignmentExpr();
                if (!CheckAssignable(type, op, at, M(FeMessage::BadInitializer)))
                    return nullptr;
                Report(M(FeMessage::NonConstantInitializer), at);
                return nullptr;
            }
            Report(M(FeMessage::ExpectedLBrace), Peek().position);
            // The expression is read and thrown away, so that parsing resumes behind it and not in
            // the middle of it.
            Operand ignored = AssignmentExpr();
            (void)ignored;
            return nullptr;
        }
        // A nested aggregate without its own braces takes its items from the enclosing list: in
        // `int a[2][2] = {1, 2, 3, 4}` the first row takes 1 and 2, the second 3 and 4.
        return BracedConstant(type, where, depth, false);
    }
    Position at = Peek().position;
    Operand op = AssignmentExpr();
    return ScalarConstant(type, op, at);
}

// Turns a parsed expression into the constant to store. The tests run from the most finished form
// to the least: a constant node, a known integer value, an unfolded floating expression, then an
// address that still has to be worked out.
const Constant* Parser::ScalarConstant(const TypeRecord* type, Operand& op, Position where) {
    if (IsKind(op.expr->type, TypeKind::Error))
        return nullptr;   // reported where the expression failed
    if (!CheckAssignable(type, op, where, M(FeMessage::BadInitializer)))
        return nullptr;
    if (op.expr->kind == ExpressionKind::Constant)
        return op.expr->constant;
    // The parser knows the integer value although the expression is still an operation, so a
    // constant is made from that value.
    if (op.value) {
        Constant* constant = il_.Make<Constant>();
        constant->type = type;
        constant->kind = ConstantKind::Integer;
        constant->integerText = ValueText(*op.value);
        return constant;
    }
    if (op.floatConstant) {
        // A floating expression the parser could not fold: its value stays unknown (floatType 0).
        Constant* constant = il_.Make<Constant>();
        constant->type = type;
        constant->kind = ConstantKind::Float;
        return constant;
    }
    if (op.addressConstant) {
        // An address constant is an object, routine or string and a byte offset, or an absolute
        // address; the distance of two addresses in one object is an integer.
        Constant* constant = il_.Make<Constant>();
        constant->type = type;
        AddressParts parts;
        std::int64_t difference = 0;
        // True with a null entity means an absolute address, so the result and the entity must be
        // looked at together.
        const bool pointed = PointerValue(op.expr, parts);
        // For `int *p = &a[2]` with 4-byte elements this stores the entity a and the byte offset
        // 8.
        if (pointed && parts.entity != nullptr) {
            constant->kind = ConstantKind::Address;
            constant->addressEntity = parts.entity;
            constant->addressBase = parts.base;
            constant->addressOffset = parts.offset;
        } else if (pointed || AddressDifference(op.expr, difference)) {
            constant->kind = ConstantKind::Integer;
            // The flag is set when an integer constant initializes a pointer, as `(char *)16`
            // does, and is clear for a distance stored in an integer.
            constant->flags = IsKind(type, TypeKind::Pointer) ? 1 : 0;
            constant->integerText = std::to_string(pointed ? parts.offset : difference);
        } else {
            // The expression was marked as an address constant, but neither walker could follow
            // its form.
            Report(M(FeMessage::NonConstantInitializer), where);
            return nullptr;
        }
        return constant;
    }
    Report(M(FeMessage::NonConstantInitializer), where);
    return nullptr;
}

const Constant* Parser::BracedConstant(const TypeRecord* type, Position where, int depth, bool braced) {
    const TypeRecord* skipped = SkipTypeRefs(type);
    Constant* aggregate = il_.Make<Constant>();
    aggregate->kind = ConstantKind::Aggregate;
    aggregate->type = type;
    const bool isArray = skipped->kind == TypeKind::Array;
    // A limit of 0 means two things: an array of unknown size, which takes items without end, or a
    // structure without fields, which takes none. The tests below use isArray to keep them apart.
    const std::uint64_t limit = isArray ? skipped->elementCount : InitializerCount(type);
    const FieldRecord* field = isArray ? nullptr : skipped->fields;
    std::uint64_t count = 0;
    while (!Is(Punct::RBrace) && Peek().cls != TokClass::Eof && !stopped_) {
        // Runs before the next item is read, which also keeps field from being followed past the
        // last member. In a list without its own braces the remaining items belong to the
        // enclosing list; in a braced one, such as `int a[2] = {1, 2, 3}`, they are an error.
        if ((limit != 0 || !isArray) && count >= limit) {
            if (!braced)
                break;
            Report(M(FeMessage::TooManyInitializers), Peek().position);
            SkipTo(true);
            break;
        }
        const TypeRecord* elementType = isArray ? skipped->referenced : field->type;
        // May come back to this method for a nested aggregate, which then consumes as many items
        // as it needs before this loop goes on.
        const Constant* element = ConstantInitializer(elementType, Peek().position, depth + 1);
        if (element != nullptr)
            aggregate->elements.push_back(element);
        // Counted even if the item failed and was left out of the list, so that later items are
        // still matched with the right member.
        ++count;
        if (!isArray)
            field = field->next;
        // Only the first member of a union takes an initializer. Raising count to the limit makes
        // the checks stop the loop before the null field is used.
        if (skipped->kind == TypeKind::Union)
            field = nullptr, count = limit;
        if (Is(Punct::RBrace))
            break;
        // Must come before the comma is accepted: the comma after the last inner item belongs to
        // the enclosing list, which needs it to go on to its next element.
        if (!braced && (limit != 0 && count >= limit))
            break;
        // A comma just before the closing brace is allowed: it is accepted here, and the loop
        // condition then sees the brace.
        if (!Accept(Punct::Comma)) {
            if (braced)
                Expect(Punct::RBrace), SkipTo(true);
            break;
        }
    }
    (void)where;
    return aggregate;
}

// ---------------------------------------------------------------------------------------------
// Statements
// ---------------------------------------------------------------------------------------------

Statement* Parser::NewStatement(StatementKind kind, Position start) {
    Statement* s = il_.MakeStatement();
    s->kind = kind;
    s->start = start;
    // The end starts out equal to the start; statements that learn their real end overwrite it
    // later.
    s->end = start;
    return s;
}

Label* Parser::LabelNamed(std::uint32_t ident, Position position, bool define) {
    // An entry holds the label and whether it has been defined. It is made at the first mention,
    // by a goto or by the label itself, so a jump forward and the later definition share one
    // Label.
    auto& entry = function_->labels[ident];
    if (entry.first == nullptr) {
        Label* label = il_.Make<Label>();
        label->name = KeptName(ident);
        label->position = position;
        entry.first = label;
        // Labels are hung on the scope of the function's body, whatever block they stand in,
        // because a C label is visible in the whole function.
        Scope* scope = il_.Unit().regionScopes[function_->routine->bodyRegion] != nullptr
                           ? const_cast<Scope*>(il_.Unit().regionScopes[function_->routine->bodyRegion])
                           : nullptr;
        if (scope != nullptr) {
            // lastLabel holds the tail of the list, so labels are linked in the order of their
            // first mention without walking the list.
            if (function_->lastLabel == nullptr)
                scope->labels = label;
            else
                function_->lastLabel->next = label;
            function_->lastLabel = label;
        }
    }
    if (define) {
        if (entry.second)
            Report(M(FeMessage::LabelRedefined), position, Name(ident));
        entry.second = true;
        // Replaces the position of an earlier goto with that of the definition.
        entry.first->position = position;
    } else {
        // Each goto is noted with its own position, since the shared Label can hold just one.
        function_->gotos.emplace_back(ident, position);
    }
    return entry.first;
}

// Reads the parenthesized condition of an if, while or do statement. An operand of error type is
// passed over silently, as its failure was reported before.
Expression* Parser::Condition() {
    Expect(Punct::LParen);
    Operand c = Rvalue(Expr());
    Expect(Punct::RParen);
    if (!IsKind(c.expr->type, TypeKind::Error) && !IsScalarType(c.expr->type))
        Report(M(FeMessage::NotScalar), c.expr->position);
    return c.expr;
}

Statement* Parser::CompoundStatement(Scope* scope) {
    // The caller has already checked that the next token is the opening brace, so it is taken
    // without a test.
    const Position open = Take().position;   // "{"
    if (!Nest(open))
        return nullptr;
    Statement* block = NewStatement(StatementKind::Block, open);
    // A function's outermost block shares the function's scope; every other block has its own.
    const bool ownScope = scope == nullptr;
    Scope* blockScope = scope;
    if (ownScope) {
        blockScope = il_.Make<Scope>();
        blockScope->kind = ScopeKind::Block;
        blockScope->routine = function_ != nullptr ? function_->routine : nullptr;
        blockScope->position = open;
        // Opened here only for a block with its own scope, and closed below under the same test. A
        // scope passed in is left for the caller to open and close.
        OpenScope(blockScope);
    }
    block->scope = blockScope;
    // The flag belongs to one block. It is saved and cleared so that an inner block may start with
    // declarations, and restored at the end so that the outer block still knows it has had
    // statements.
    const bool savedSeen = statementsSeen_;
    statementsSeen_ = false;
    Statement* last = nullptr;
    // Links a statement to the end of the block. StatementParse may return a chain of labels
    // ending in a statement, so last must move to the end of that chain; otherwise the next append
    // would cut off the labelled statement.
    auto append = [&](Statement* s) {
        for (; s != nullptr; s = const_cast<Statement*>(s->next)) {
            if (last == nullptr)
                block->first = s;
            else
                last->next = s;
            last = s;
            if (s->next == nullptr)
                break;
        }
    };
    while (!Is(Punct::RBrace) && Peek().cls != TokClass::Eof && !stopped_) {
        DrainPragmas();
        // An identifier followed by a colon is a label even when the name also denotes a type, so
        // it is kept away from the declaration path.
        if (StartsDeclaration() && !(Peek().cls == TokClass::Identifier && PeekSecond().cls == TokClass::Punct &&
                                     PeekSecond().punct == Punct::Colon)) {
            if (statementsSeen_)
                Report(M(FeMessage::DeclarationAfterStatement), Peek().position);
            DeclSpec spec;
            DeclarationSpecifiers(spec, true);
            InitDeclarators(spec);
            for (Statement* init : pendingInits_)
                append(init);
            // The queue is shared by the whole parser, so it is emptied here to keep these
            // initializations from being added again after the next declaration.
            pendingInits_.clear();
            continue;
        }
        statementsSeen_ = true;
        Statement* s = StatementParse();
        if (s != nullptr)
            append(s);
    }
    // Taken before the brace is consumed, so the block ends at its closing brace.
    block->end = Peek().position;
    Expect(Punct::RBrace);
    statementsSeen_ = savedSeen;
    if (ownScope)
        CloseScope();
    Unnest();
    return block;
}

// One label before a statement (a name, a case or the default), or null when none stands
// there. Labels are read in a loop, not by recursion: a switch may have any number of them.
Statement* Parser::OneLabel() {
    const Tok tok = Peek();
    Statement* s = nullptr;
    // Looks two tokens ahead without consuming anything, so an expression statement that begins
    // with a name, such as `a = 1;`, is left untouched.
    if (tok.cls == TokClass::Identifier && PeekSecond().cls == TokClass::Punct && PeekSecond().punct == Punct::Colon) {
        Take();
        Take();
        s = NewStatement(StatementKind::Label, tok.position);
        s->label = LabelNamed(tok.ident, tok.position, true);
        return s;
    }
    if (tok.cls != TokClass::Keyword || (tok.keyword != Keyword::Case && tok.keyword != Keyword::Default))
        return nullptr;
    {
        Take();
        Position where = tok.position;
        // The innermost switch owns the label. Outside a switch this is null, but the value and
        // the colon are still read so that parsing can go on.
        SwitchContext* context = switches_.empty() ? nullptr : switches_.back();
        s = NewStatement(StatementKind::Label, tok.position);
        // Made directly and not through LabelNamed: a case or default label has no name to jump to
        // and stays out of the function's label list.
        Label* label = il_.Make<Label>();
        label->position = tok.position;
        label->generatedName = true;
        s->label = label;
        if (tok.keyword == Keyword::Case) {
            SsValue value(SsTypeOf(IntegerType(IntegerKind::Int)));
            const bool ok = IntegerConstantExpr(value, where);
            if (context == nullptr) {
                Report(M(FeMessage::CaseOutside), tok.position);
            } else if (ok) {
                // Values are compared in the type of the switch expression: with a 32-bit unsigned
                // type, -1 and 4294967295 are the same case.
                const SsValue converted = ValueIn(value, context->type);
                if (!context->values.insert(ValueText(converted)).second)
                    Report(M(FeMessage::DuplicateCase), where);
                SwitchCase entry;
                Constant* constant = il_.Make<Constant>();
                constant->kind = ConstantKind::Integer;
                constant->type = context->type;
                constant->integerText = ValueText(converted);
                entry.values.push_back(constant);
                // The case points at its label statement in the body; the statements to run follow
                // it along the next links.
                entry.statements = s;
                context->statement->cases.push_back(entry);
            }
        } else if (context == nullptr) {
            Report(M(FeMessage::DefaultOutside), tok.position);
        } else {
            if (context->hasDefault)
                Report(M(FeMessage::DuplicateDefault), tok.position);
            context->hasDefault = true;
            SwitchCase entry;
            // An entry with no values stands for the default.
            entry.statements = s;
            context->statement->cases.push_back(entry);
        }
        Expect(Punct::Colon);
        return s;
    }
}

// Returns a labelled statement as a chain: its labels in source order, linked by next, then the
// statement itself. Without labels it returns the bare statement.
Statement* Parser::StatementParse() {
    Statement* first = nullptr;
    Statement* last = nullptr;
    while (Statement* label = OneLabel()) {
        (first == nullptr ? first : const_cast<Statement*&>(last->next)) = label;
        last = label;
        // A label needs a statement after it. With none before the closing brace, the labels alone
        // are returned and the brace is left for the enclosing block.
        if (Is(Punct::RBrace)) {
            Report(M(FeMessage::LabelAtEndOfBlock), Peek().position);
            return first;
        }
    }
    Statement* statement = UnlabeledStatement();
    if (last == nullptr)
        return statement;
    last->next = statement;
    return first;
}

Statement* Parser::UnlabeledStatement() {
    // Statements nest by recursion, so each one counts as a level and is refused when the limit is
    // reached. A nested block counts twice, since CompoundStatement adds a level of its own.
    const Tok tok = Peek();
    if (!Nest(tok.position))
        return nullptr;
    // Gives the level back on each of the many returns below; it is set up only after Nest has
    // succeeded.
    struct Leave {
        Parser* parser;
        ~Leave() { parser->Unnest(); }
    } leave{this};
    Statement* s = nullptr;
    if (tok.cls == TokClass::Punct && tok.punct == Punct::LBrace)
        return CompoundStatement(nullptr);
    if (tok.cls == TokClass::Punct && tok.punct == Punct::Semicolon) {
        Take();
        // An empty statement is represented as a block with nothing in it.
        return NewStatement(StatementKind::Block, tok.position);
    }
    if (tok.cls == TokClass::Keyword) {
        switch (tok.keyword) {
        case Keyword::If: {
            Take();
            s = NewStatement(StatementKind::If, tok.position);
            s->expression = Condition();
            s->first = StatementParse();
            // The inner call has already taken an else that follows a nested if, so an else binds
            // to the nearest if before it.
            if (IsKeyword(Keyword::Else)) {
                Take();
                s->second = StatementParse();
            }
            return s;
        }
        case Keyword::While: {
            Take();
            s = NewStatement(StatementKind::While, tok.position);
            s->expression = Condition();
            // Raised only around the body, where break and continue are allowed; the counter and
            // not a flag is needed because loops nest.
            ++loops_;
            s->first = StatementParse();
            --loops_;
            return s;
        }
        case Keyword::Do: {
            Take();
            s = NewStatement(StatementKind::DoWhile, tok.position);
            ++loops_;
            s->first = StatementParse();
            --loops_;
            // Without the closing while the statement is returned with its body but no condition.
            if (!IsKeyword(Keyword::While)) {
                Report(M(FeMessage::ExpectedStatement), Peek().position);
                SkipTo(true);
                return s;
            }
            Take();
            s->expression = Condition();
            s->end = Peek().position;
            if (!Expect(Punct::Semicolon))
                SkipTo(true);
            return s;
        }
        case Keyword::For: {
            Take();
            s = NewStatement(StatementKind::For, tok.position);
            // Range 0 covers the condition and range 1 the step. Both are filled in even when the
            // part is empty, and then start and end are the same position.
            s->forRanges = il_.MakeRanges(2);
            Expect(Punct::LParen);
            if (!Is(Punct::Semicolon)) {
                Statement* init = NewStatement(StatementKind::Expression, Peek().position);
                init->expression = Rvalue(Expr()).expr;
                // The first part of the loop header is kept in second, because first holds the
                // body as in the other loops.
                s->second = init;
            }
            Expect(Punct::Semicolon);
            s->forRanges[0].start = Peek().position;
            if (!Is(Punct::Semicolon))
                s->expression = Rvalue(Expr()).expr;
            s->forRanges[0].end = Peek().position;
            Expect(Punct::Semicolon);
            s->forRanges[1].start = Peek().position;
            if (!Is(Punct::RParen))
                s->step = Rvalue(Expr()).expr;
            s->forRanges[1].end = Peek().position;
            Expect(Punct::RParen);
            ++loops_;
            s->first = StatementParse();
            --loops_;
            return s;
        }
        case Keyword::Switch: {
            Take();
            s = NewStatement(StatementKind::Switch, tok.position);
            Expect(Punct::LParen);
            // The operand is promoted first, and its promoted type is the one that case values are
            // converted to.
            Operand c = Promote(Expr());
            Expect(Punct::RParen);
            if (!IsKind(c.expr->type, TypeKind::Integer) && !IsKind(c.expr->type, TypeKind::Error))
                Report(M(FeMessage::NotIntegral), c.expr->position);
            s->expression = c.expr;
            SwitchContext context;
            context.statement = s;
            context.type = c.expr->type;
            // The list holds the address of a local, so it must be popped before this case
            // returns. OneLabel finds the innermost switch at the back.
            switches_.push_back(&context);
            s->first = StatementParse();
            switches_.pop_back();
            return s;
        }
        case Keyword::Break:
        case Keyword::Continue: {
            Take();
            const bool isBreak = tok.keyword == Keyword::Break;
            // A break may leave a loop or a switch, a continue needs a loop. In a switch inside a
            // loop, continue is accepted because loops_ still counts the outer loop.
            if (isBreak ? (loops_ == 0 && switches_.empty()) : loops_ == 0)
                Report(M(isBreak ? FeMessage::BreakOutside : FeMessage::ContinueOutside), tok.position);
            s = NewStatement(StatementKind::Goto, tok.position);
            // Both are stored as jumps without a label; the flag tells them apart, 0x01 for break
            // and 0x02 for continue.
            s->flags = isBreak ? 0x01 : 0x02;
            if (!Expect(Punct::Semicolon))
                SkipTo(true);
            return s;
        }
        case Keyword::Goto: {
            Take();
            s = NewStatement(StatementKind::Goto, tok.position);
            if (Peek().cls != TokClass::Identifier) {
                Report(M(FeMessage::ExpectedIdentifier), Peek().position);
                SkipTo(true);
                return s;
            }
            const Tok name = Take();
            // The label may not have been seen yet; this call then creates it, and the definition
            // fills in its position later.
            s->label = LabelNamed(name.ident, name.position, false);
            if (!Expect(Punct::Semicolon))
                SkipTo(true);
            return s;
        }
        case Keyword::Return: {
            Take();
            s = NewStatement(StatementKind::Return, tok.position);
            const TypeRecord* result = function_ != nullptr ? function_->returnType : VoidType();
            if (!Is(Punct::Semicolon)) {
                Operand value = Expr();
                // A void function may return an expression that is itself void, such as a call to
                // another void function.
                if (IsKind(result, TypeKind::Void)) {
                    if (!IsKind(value.expr->type, TypeKind::Void))
                        Report(M(FeMessage::ReturnInVoid), value.expr->position);
                } else {
                    CheckAssignable(result, value, value.expr->position, M(FeMessage::ReturnMismatch));
                }
                s->expression = value.expr;
            }
            if (!Expect(Punct::Semicolon))
                SkipTo(true);
            return s;
        }
        case Keyword::Asm: {
            Take();
            // The statement is still read in full after the message, so its operand does not cause
            // further errors.
            if (!Config().extendedLanguage)
                Report(M(FeMessage::KeywordNeedsExtended), tok.position, tok.text);
            s = NewStatement(StatementKind::InlineAsm, tok.position);
            Expect(Punct::LParen);
            if (Peek().cls == TokClass::String) {
                Operand text = StringLiteral();
                s->asmText = text.expr->constant;
            } else {
                Report(M(FeMessage::AsmNotString), Peek().position);
            }
            Expect(Punct::RParen);
            if (!Expect(Punct::Semicolon))
                SkipTo(true);
            return s;
        }
        // Other keywords may begin an expression, as sizeof does, so they go on to the expression
        // statement below.
        default: break;
        }
    }
    // The token is left in place, so that the enclosing block can still find its closing brace.
    if (tok.cls == TokClass::Eof || (tok.cls == TokClass::Punct && tok.punct == Punct::RBrace)) {
        Report(M(FeMessage::ExpectedStatement), tok.position);
        return nullptr;
    }
    s = NewStatement(StatementKind::Expression, tok.position);
    s->expression = Rvalue(Expr()).expr;
    s->end = Peek().position;
    // When the semicolon is missing, tokens are skipped so that the next statement does not start
    // in the middle of this one.
    if (!Expect(Punct::Semicolon))
        SkipTo(true);
    return s;
}

}  // namespace fe
