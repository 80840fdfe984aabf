/*
 * Resolves the names in an expression to values, and type expressions to target types. An
 * identifier is sought among the scope's locals, the macro symbols, the program's C symbols and
 * last the assembler variables and labels; the first hit wins. Type nodes answer through
 * ResolveType, which the pointer and sizeof nodes call on the type they contain. Lookup helpers
 * may raise errors without a position, and the two identifier nodes pass these to Reposition with
 * their own.
 */
#include "debugger/kernel/expr/DeNameOps.h"

#include "debugger/kernel/expr/DeCOperators.h"
#include "debugger/kernel/expr/DeEvalScope.h"
#include "debugger/kernel/expr/DeMacroSymbols.h"
#include "debugger/kernel/expr/DeSession.h"
#include "debugger/kernel/expr/DeSymbolValues.h"
#include "debugger/kernel/expr/DeTypeViews.h"
#include "debugger/kernel/expr/DeValue.h"
#include "debugger/kernel/model/DuAsmLabelSymbol.h"
#include "debugger/kernel/model/DuAsmVariableSymbol.h"
#include "debugger/kernel/model/DuCVariableSymbol.h"
#include "debugger/kernel/model/DuConstantSymbol.h"
#include "debugger/kernel/model/DuEnumTagSymbol.h"
#include "debugger/kernel/model/DuModelState.h"
#include "debugger/kernel/model/DuStructUnionTagSymbol.h"
#include "debugger/kernel/model/DuSymbolLookup.h"
#include "debugger/kernel/model/DuTypedefSymbol.h"

using namespace dbginfo;

namespace {

constexpr std::int32_t kCVariableKind = 7;
constexpr std::int32_t kConstantKind = 8;
constexpr std::int32_t kTypeNameKind = 1;

constexpr const char* kBasicTypeNames[] = {
    "char", "signed char", "unsigned char", "short", "unsigned short", "int", "unsigned int", "long",
    "unsigned long", "long long", "unsigned long long", "float", "double", "long double", "bool", "wchar_t",
    "fixed_point1", "fixed_point2", "fixed_point3", "fixed_point4", "fixed_point5", "fixed_point6",
};

// Searches the whole model without a context, so several symbols may come back; each caller
// decides what that means.
std::vector<const DuSymbol*> Named(const std::string& name, std::int32_t kind) {
    std::vector<const DuSymbol*> symbols;
    DuCurrentModel().SymbolsByName(name, DuSymbolFilterForKind(kind), symbols);
    return symbols;
}

const PaType& Attributed(const PaType& type, bool has, std::uint16_t attribute) {
    if (!has) return type;
    const PaType* attributed = type.WithMemoryAttribute(attribute);
    // A type that has no variant with the attribute is used as it is, without an error.
    return attributed ? *attributed : type;
}

}  // namespace

const char* DeBasicTypeName(std::int32_t code) {
    // Codes start at 1 and the array at 0: code 6 reads element 5, "int". The upper bound must
    // stay equal to the length of the array.
    return code >= 1 && code <= 22 ? kBasicTypeNames[code - 1] : "unknown type";
}

// Returns false when no C symbol fits, which lets Evaluate go on to the assembler names. An
// ambiguous name in whole-program mode throws instead, so it does not fall through to them.
bool DeIdentifierOp::ResolveTarget(DeValue& result, DeEvalScope& scope) const {
    const DuContext& context = scope.Context();
    if (scope.WholeProgram()) {
        std::vector<const DuSymbol*> variables = Named(name_, kCVariableKind);
        // Candidates are thinned out only when there are several. Of three variables named count,
        // of which one has a location in this context, that one is taken; a single variable is
        // accepted without this test. If none has a location, the list becomes empty and the
        // constants are tried.
        if (variables.size() >= 2) {
            std::vector<const DuSymbol*> located;
            for (const DuSymbol* variable : variables) {
                DcLocation at;
                if (variable->GetLocationIn(&context, at)) located.push_back(variable);
            }
            variables = located;
        }
        if (variables.size() == 1) {
            result = DeSymbolLvalue(*variables.front(), context);
            return true;
        }
        if (variables.size() >= 2) throw DeExprException(0, name_, Position());
        const std::vector<const DuSymbol*> constants = Named(name_, kConstantKind);
        if (constants.size() == 1) {
            result = DeConstantValue(*constants.front(), context);
            return true;
        }
        if (constants.size() >= 2) throw DeExprException(0, name_, Position());
        return false;
    }
    // The order sets what hides what: a variable found in scope comes before a member of "this",
    // and such a member comes before a variable that only the later lookup finds. Constants come
    // last.
    if (const DuSymbol* variable = FindCVariable(name_, context, kLookupScope, false)) {
        result = DeSymbolLvalue(*variable, context);
        return true;
    }
    if (const DuSymbol* self = FindCVariable("this", context, kLookupScope, false)) {
        // A member of the object a member function runs for; any failure here only means that
        // the name is not such a member.
        try {
            const DeValue object = DeSymbolLvalue(*self, context);
            // The node needs no operand, because ApplyTarget is handed the value of "this"
            // directly.
            DeArrowOp member(nullptr, name_);
            member.SetPosition(Position());
            member.ApplyTarget(result, object.TargetDatum(), scope);
            return true;
        } catch (const DeExprException&) {
        }
    }
    if (const DuSymbol* variable = FindCVariable(name_, context, kLookupDisambiguate, false)) {
        result = DeSymbolLvalue(*variable, context);
        return true;
    }
    if (const DuSymbol* constant = FindConstant(name_, context, kLookupBoth, false)) {
        result = DeConstantValue(*constant, context);
        return true;
    }
    return false;
}

DeValue& DeIdentifierOp::Evaluate(DeValue& result, DeEvalScope& scope) const {
    try {
        // Locals and macro symbols come before the program's names, so a macro variable i hides a
        // program variable i. A negative index means that there is no such local.
        const int local = scope.FindLocal(name_);
        if (local >= 0) return result = DeValue(scope.LocalLocation(local));
        if (const auto storage = DeLookupMacroSymbol(name_))
            return result = DeValue(DeLocation(DeStorageLocation(*storage), storage));
        if (ResolveTarget(result, scope)) return result;
        const DuContext& context = scope.Context();
        if (const DuSymbol* variable = FindAsmVariable(name_, context, false))
            return result = DeSymbolLvalue(*variable, context);
        if (const DuSymbol* label = FindAsmLabel(name_, context, false)) return result = DeSymbolLvalue(*label, context);
    } catch (const DeSubExprException& error) {
        Reposition(error);
    }
    throw DeExprException(0, name_, Position());
}

// The model names a member of a structure by its tag and the member's name.
std::string MemberName(const PaType& type, const std::string& name) {
    const PaStructureType* structure = DeStructureView(type);
    // Tag S and name x give "S::x". A type that is not a structure has no tag and gives an empty
    // string.
    return structure ? structure->Tag() + "::" + name : std::string();
}

// Handles __typeof(e)::A::x. Names before the last step into nested types, and the last must be a
// variable or constant of the type reached. If e has type S, A is looked up as S::A; if that type
// has the tag T, x is then looked up as T::x. There must be at least one name, since the last is
// read unconditionally.
DeValue& DeTypeoffedIdentifierOp::Evaluate(DeValue& result, DeEvalScope& scope) const {
    DeValue value;
    // The expression is really evaluated although only its type is used, so its side effects take
    // place.
    expression_->Evaluate(value, scope);
    const DeTypePair types = value.Types();
    if (!types.target) throw DeExprException(5, std::string(), Position());
    // The plain type is taken here and after each step, because the next name is built from a
    // structure's tag.
    const PaType* current = &DePlain(*types.target);
    for (std::size_t i = 0; i + 1 < names_.size(); ++i) {
        const std::vector<const DuSymbol*> nested = Named(MemberName(*current, names_[i]), kTypeNameKind);
        if (nested.empty() || !nested.front()->GetType()) throw DeExprException(3, std::string(), Position());
        current = &DePlain(*nested.front()->GetType());
    }
    const std::string member = MemberName(*current, names_.back());
    try {
        // A variable is preferred to a constant of the same name, and the first match is taken.
        if (const std::vector<const DuSymbol*> variables = Named(member, kCVariableKind); !variables.empty())
            return result = DeSymbolLvalue(*variables.front(), scope.Context());
        if (const std::vector<const DuSymbol*> constants = Named(member, kConstantKind); !constants.empty())
            return result = DeConstantValue(*constants.front(), scope.Context());
    } catch (const DeSubExprException& error) {
        Reposition(error);
    }
    throw DeExprException(5, std::string(), Position());
}

void DeTypeoffedIdentifierOp::Print(std::ostream& stream) const {
    stream << "__typeof(";
    expression_->Print(stream);
    stream << ")";
    for (const std::string& name : names_) stream << "::" << name;
}

const PaType& DeVoidTypeOp::ResolveType(DeEvalScope&) const {
    const PaType* type = DuCurrentModel().VoidType();
    if (!type) throw DeSubExprException(15);
    return *type;
}

void DeBasicTypeOp::Print(std::ostream& stream) const { stream << DeBasicTypeName(code_); }

const PaType& DeBasicTypeOp::ResolveType(DeEvalScope&) const {
    // Code 0 is not passed on to DeBasicType; it fails with 15, just as a type that is not
    // available does.
    const PaType* type = code_ == 0 ? nullptr : DeBasicType(code_);
    if (!type) throw DeSubExprException(15);
    return Attributed(*type, HasMemoryAttribute(), MemoryAttribute());
}

const PaType& DeTypedefOp::ResolveType(DeEvalScope& scope) const {
    const DuContext& context = scope.Context();
    // A bare name may be a typedef or, as in C++, a tag. The typedef is tried first and so wins
    // over a tag of the same name.
    const DuSymbol* symbol = FindTypedef(name_, context, kLookupBoth, false);
    if (!symbol) symbol = FindEnumTag(name_, context, kLookupBoth, false);
    if (!symbol) symbol = FindStructUnionTag(name_, context, kLookupBoth, false);
    if (!symbol || !symbol->GetType()) throw DeSubExprException(0);
    return Attributed(*symbol->GetType(), HasMemoryAttribute(), MemoryAttribute());
}

const PaType& DeStructTypeOp::ResolveType(DeEvalScope& scope) const {
    // Typedefs are not searched here, so a typedef of the same name cannot hide the tag.
    const DuSymbol* symbol = FindStructUnionTag(tag_, scope.Context(), kLookupBoth, false);
    if (!symbol || !symbol->GetType()) throw DeSubExprException(0);
    return *symbol->GetType();
}

const PaType& DeEnumTypeOp::ResolveType(DeEvalScope& scope) const {
    const DuSymbol* symbol = FindEnumTag(tag_, scope.Context(), kLookupBoth, false);
    if (!symbol || !symbol->GetType()) throw DeSubExprException(0);
    return *symbol->GetType();
}

void DePointerTypeOp::Print(std::ostream& stream) const {
    pointee_->Print(stream);
    stream << "*";
}

const PaType& DePointerTypeOp::ResolveType(DeEvalScope& scope) const {
    // Nested pointers resolve from the inside out: for int** the inner node yields int*, and this
    // node then asks that type for its own pointer type.
    const PaPointerType* pointer = pointee_->ResolveType(scope).PointerToDefaultMemory();
    if (!pointer) throw DeSubExprException(3);
    return *pointer;
}

void DeTypeofOp::Print(std::ostream& stream) const {
    stream << "__typeof(";
    expression_->Print(stream);
    stream << ")";
    for (const std::string& name : names_) stream << "::" << name;
}

// With no names the result is the plain type of the expression. Each name must belong to a type
// symbol related to the type reached so far, and the type it yields is the starting point for the
// next name.
const PaType& DeTypeofOp::ResolveType(DeEvalScope& scope) const {
    DeValue value;
    expression_->Evaluate(value, scope);
    const DeTypePair types = value.Types();
    if (!types.target) throw DeSubExprException(3);
    const PaType* current = &DePlain(*types.target);
    for (const std::string& name : names_) {
        const PaType* next = nullptr;
        for (const DuSymbol* symbol : Named(name, kTypeNameKind)) {
            const PaType* type = symbol->GetType();
            if (!type) continue;
            // A typedef whose plain type equals the current one leads to its NamedType. Otherwise
            // a type whose NamedType equals the current one is taken itself. A symbol that gives
            // neither is passed over, and the first that gives a type ends the search.
            if (symbol->AsTypedefSymbol() && DePlain(*type).Equals(*current)) {
                next = type->NamedType();
            } else if (type->NamedType() && type->NamedType()->Equals(*current)) {
                next = type;
            }
            if (next) break;
        }
        // One name that cannot be tied to the current type fails the whole chain.
        if (!next) throw DeSubExprException(3);
        current = next;
    }
    return *current;
}

DeValue& DeTypeSizeOp::Evaluate(DeValue& result, DeEvalScope& scope) const {
    // Only the type is resolved, and a type without a data view has no size and gives error 9. The
    // size comes back as an int value.
    const PaDataType* data = DeDataView(type_->ResolveType(scope));
    if (!data) throw DeSubExprException(9);
    return result = DeValue(DeIntDatum(static_cast<std::int64_t>(data->Size())));
}

void DeTypeSizeOp::Print(std::ostream& stream) const {
    stream << "sizeof(";
    type_->Print(stream);
    stream << ")";
}
