#include "core/compiler_core/src/lower/GoOutput.h"

#include <functional>

#include "ToolUtil/console/MsConsole.h"
#include "ToolUtil/general/DiSourceRange.h"
#include "core/compiler_core/src/backend/BeInput.h"
#include "core/compiler_core/src/backend/forest/BeTypeServices.h"
#include "core/compiler_core/src/backend/forest/CgCvmFactory.h"
#include "core/compiler_core/src/backend/forest/CgCvmForest.h"
#include "core/compiler_core/src/backend/forest/CgDriverError.h"
#include "core/compiler_core/src/backend/forest/CgLocationSet.h"
#include "core/compiler_core/src/ir/GoScope.h"
#include "core/compiler_core/src/ir/PaEDG.h"
#include "core/compiler_core/src/ir/PaInlineAsmStatementInfo.h"
#include "core/compiler_core/src/ir/PaSymbol.h"
#include "core/compiler_core/src/ir/PaTargetControl.h"
#include "core/compiler_core/src/ir/PaType.h"
#include "core/compiler_core/src/optimizer/GoConstEval.h"
#include "core/compiler_core/src/optimizer/GoCvm.h"
#include "core/compiler_core/src/optimizer/GoFunctionOptimizer.h"
#include "core/compiler_core/src/optimizer/GoScopeSpans.h"
#include "core/compiler_core/src/optimizer/GoVar.h"
#include "core/compiler_core/src/parser/frontend/FeContract.h"
#include "core/compiler_core/src/setup/SuMessageTable.h"

#include "core/compiler_core/src/backend/forest/CgSwitchTable.h"
#include "core/compiler_core/src/optimizer/GoSwitchTable.h"

namespace {

using C = GoCvmConstants;

// An array read as a value under a conversion to a pointer: C's decay of the array to the
// address of its first element, which copies nothing. Answers the load of the array.
GoExprCvm* DecayedArray(GoCvm* conversion) {
    if (conversion == nullptr || conversion->Operation() != C::kConvert) return nullptr;
    GoExprCvm* expression = conversion->AsExpr();
    GoExprCvm* operand = conversion->Op1();
    if (expression == nullptr || operand == nullptr || operand->Operation() != C::kLoad || operand->Op1() == nullptr)
        return nullptr;
    const quillc::PaType* target = expression->Type();
    const quillc::PaType* source = operand->Type();
    const bool decays = target != nullptr && target->Underlying()->AsPointerType() != nullptr && source != nullptr &&
                        source->Underlying()->AsArrayType() != nullptr;
    return decays ? operand : nullptr;
}

const char* UnreachableArgumentList(GoCvm* node);

// A floating comparison that the optimizer made by negating another (`a >= b` standing for
// `!(a < b)`) differs from the relation it names when a NaN takes part: the negation holds, the
// relation does not. Such a test is lowered as the relation it negates, under the opposite jump
// or with the arms of its conditional exchanged. Answers the comparison to lower so, or null.
GoCmpCvm* NegatedFloatComparison(GoExprCvm* test) {
    GoCmpCvm* comparison = test != nullptr ? test->AsCmp() : nullptr;
    if (comparison == nullptr || comparison->Negated() == 0 || comparison->Op1() == nullptr) return nullptr;
    const quillc::PaType* type = comparison->Op1()->Type();
    return type != nullptr && type->Underlying()->AsFloatType() != nullptr ? comparison : nullptr;
}

// The relation whose negation a comparison is.
int NegatedRelation(int operation) {
    switch (operation) {
    case C::kLess: return C::kGreaterEqual;
    case C::kGreaterEqual: return C::kLess;
    case C::kGreater: return C::kLessEqual;
    case C::kLessEqual: return C::kGreater;
    case C::kEqual: return C::kNotEqual;
    default: return C::kEqual;
    }
}

// The constructs whose code needs parts the compiler does not have yet, by operation.
const char* UnsupportedOperation(GoCvm* node) {
    switch (node->Operation()) {
    case C::kVirtualCall: return "virtual calls";
    default: break;
    }
    GoExprCvm* expression = node->AsExpr();
    if (expression == nullptr) return nullptr;
    if (node->Operation() == C::kCall && node->AsCall() != nullptr)
        if (const char* construct = UnreachableArgumentList(node)) return construct;
    return nullptr;
}

std::uint8_t PointeeMemory(const quillc::PaType* type);

// The memories of the system registers of bank 0 and bank 1. Their registers are reached only
// at addresses fixed in the instruction: an indirect access to those addresses reaches other
// registers, and the instruction set has no indexed form for them.
constexpr std::uint8_t kBank0Memory = 36;
constexpr std::uint8_t kBank1Memory = 37;

bool IsBankMemory(std::uint8_t memory) { return memory == kBank0Memory || memory == kBank1Memory; }

bool IsAccess(int operation) {
    return (operation >= C::kAddAssign && operation <= C::kRemainderAssign) || operation == C::kShiftRightAssign ||
           operation == C::kShiftLeftAssign || (operation >= C::kAndAssign && operation <= C::kXorAssign) ||
           (operation >= C::kLoad && operation <= C::kPointerSubtractAssign) || operation == C::kDependentLoad ||
           operation == C::kDependentStore || operation == 85 || operation == 86 || operation == C::kBitRead ||
           operation == C::kBitAssign;
}

// Whether `address` is a variable's address; `symbol` is then the variable's declaration, null
// for a temporary of the compiler's.
bool IsVariableAddress(GoExprCvm* address, const quillc::PaSymbol*& symbol) {
    symbol = nullptr;
    if (address == nullptr || (address->Operation() != C::kSymbol && address->Operation() != C::kAutoAddress))
        return false;
    if (GoVarAddrCvm* variable = address->AsVarAddr()) {
        symbol = variable->Variable() != nullptr ? variable->Variable()->Symbol() : nullptr;
        return true;
    }
    symbol = address->AsSymbol() != nullptr ? address->AsSymbol()->Symbol() : nullptr;
    return symbol != nullptr && symbol->AsDataSymbol() != nullptr;
}

// Whether the value of `node` is an address in a bank's memory: a bank variable's address, an
// offset from one, or a pointer into a bank. A temporary never lies in a bank.
bool IsBankAddress(GoExprCvm* node) {
    if (node == nullptr) return false;
    if (const quillc::PaSymbol* symbol = nullptr; IsVariableAddress(node, symbol))
        return symbol != nullptr && symbol->Type() != nullptr && symbol->Type()->HasMemoryAttribute() &&
               IsBankMemory(symbol->Type()->MemoryAttribute());
    if (node->Operation() == C::kAddOffset || node->Operation() == C::kSubtractOffset)
        if (IsBankAddress(node->Op1())) return true;
    if (GoExprCvm* array = DecayedArray(node))
        if (IsBankAddress(array->Op1())) return true;
    return IsBankMemory(PointeeMemory(node->Type()));
}

// Whether `address` is fixed at compile time: a variable's address, plus or minus constants.
bool IsFixedAddress(GoExprCvm* address) {
    if (address == nullptr) return false;
    if (const quillc::PaSymbol* symbol = nullptr; IsVariableAddress(address, symbol)) return true;
    if (address->Operation() == C::kAddOffset || address->Operation() == C::kSubtractOffset)
        return address->Op2() != nullptr && address->Op2()->AsConst() != nullptr && IsFixedAddress(address->Op1());
    if (GoExprCvm* array = DecayedArray(address)) return IsFixedAddress(array->Op1());
    return false;
}

// Not a construct that a later compiler compiles: the target has no such access.
constexpr char kBankAccess[] =
    "__bank0 and __bank1 registers are reached only at fixed addresses, never through a pointer or an index";

const char* UnsupportedIn(GoCvm* node) {
    if (node == nullptr) return nullptr;
    if (const char* construct = UnsupportedOperation(node)) return construct;
    GoExprCvm* expression = node->AsExpr();
    if (expression != nullptr && IsAccess(node->Operation()) && IsBankAddress(node->Op1())) {
        // A bank register at a fixed address: its address needs no further look.
        if (!IsFixedAddress(node->Op1())) return kBankAccess;
        return UnsupportedIn(node->Op2());
    }
    // An address into a bank kept as a value can only be used through a pointer.
    if (expression != nullptr && IsBankAddress(expression)) return kBankAccess;
    if (const char* construct = UnsupportedIn(node->Op1())) return construct;
    return UnsupportedIn(node->Op2());
}

bool IsVoid(const quillc::PaType* type) { return type != nullptr && type->Underlying()->AsVoidType() != nullptr; }

// Whether evaluating `node` does more than compute a value: a call, a write, a volatile read.
bool HasEffects(GoCvm* node) {
    if (node == nullptr) return false;
    switch (node->Operation()) {
        case C::kConstant: case C::kSymbol: case C::kAutoAddress: case C::kConvert: case C::kAddOffset:
        case C::kSubtractOffset: case C::kNegate: case C::kComplement: case C::kAdd: case C::kSubtract:
        case C::kAnd: case C::kOr: case C::kXor: case C::kShiftLeft: case C::kShiftRight: case C::kGreater:
        case C::kLess: case C::kGreaterEqual: case C::kLessEqual: case C::kEqual: case C::kNotEqual:
        case C::kMemberAddress:
            break;
        case C::kLoad: {
            GoExprCvm* load = node->AsExpr();
            const quillc::PaType* type = load != nullptr ? load->Type() : nullptr;
            const quillc::PaDataType* data = type != nullptr ? type->AsDataType() : nullptr;
            if (data != nullptr && data->IsVolatile() && !IsVoid(type)) return true;
            break;
        }
        default:
            return true;
    }
    return HasEffects(node->Op1()) || HasEffects(node->Op2());
}

// A structure or array: a value no register holds, which only a copy moves.
bool IsAggregate(const quillc::PaType* type) {
    return type != nullptr && !IsVoid(type) && type->Underlying()->AsScalarType() == nullptr &&
           type->Underlying()->AsPointerType() == nullptr;
}

// What is left to evaluate of an expression statement that reads or writes a void object
// (`*pv` of a `void *`, kept by the optimizer in a void temporary), or reads a structure whose
// value nothing uses (the left operand of a comma, `(s, x)`): such a read touches no register,
// only its operands' effects remain. Null when nothing remains; the expression itself when it
// is no such access.
GoExprCvm* WithoutVoidAccess(GoExprCvm* node) {
    if (node == nullptr) return node;
    if (IsAggregate(node->Type()) && (node->Operation() == C::kLoad || node->Operation() == C::kDependentLoad))
        return HasEffects(node->Op1()) ? WithoutVoidAccess(node->Op1()) : nullptr;
    if (!IsVoid(node->Type())) return node;
    switch (node->Operation()) {
        case C::kLoad: case C::kDependentLoad:
            return HasEffects(node->Op1()) ? WithoutVoidAccess(node->Op1()) : nullptr;
        case C::kStore: case C::kDependentStore:
            if (HasEffects(node->Op1())) return node->Op1();
            return HasEffects(node->Op2()) ? WithoutVoidAccess(node->Op2()) : nullptr;
        default:
            return node;
    }
}

DiStatement* FirstStatement(GoFunctionOptimizer& function) {
    for (auto it = function.Roots().Begin(); it != function.Roots().End(); ++it)
        if (GoSyncCvm* sync = (*it)->AsSync())
            if (sync->Statement() != nullptr) return sync->Statement();
    return nullptr;
}

// The type a pointer type points to, or null.
const quillc::PaType* Pointee(const quillc::PaType* type) {
    const quillc::PaPointerType* pointer = type != nullptr ? type->Underlying()->AsPointerType() : nullptr;
    return pointer != nullptr ? pointer->Ref() : nullptr;
}

// The memory a pointer type points into, or none.
std::uint8_t PointeeMemory(const quillc::PaType* type) {
    const quillc::PaPointerType* pointer = type != nullptr ? type->Underlying()->AsPointerType() : nullptr;
    const quillc::PaType* pointee = pointer != nullptr ? pointer->Ref() : nullptr;
    return pointee != nullptr && pointee->HasMemoryAttribute() ? pointee->MemoryAttribute() : fe::kNoMemory;
}

std::int64_t StorageSize(const quillc::PaType* type) {
    const quillc::PaDataType* data = type != nullptr ? type->Underlying()->AsDataType() : nullptr;
    return data != nullptr ? static_cast<std::int64_t>(data->Size()) : 0;
}

// Without a declared parameter a pointer goes as a pointer of the default data memory: the
// type it travels in when `type` points into another memory, null when it travels as it is.
// A pointer wider than the default one (a generic pointer, say) would lose its address in the
// narrowing and travels as it is. The call and a definition without prototype both take it,
// so that they agree on what is passed.
const quillc::PaType* DefaultPointerFor(const quillc::PaType* type) {
    const quillc::PaType* pointee = Pointee(type);
    const bool placed = pointee != nullptr && pointee->HasMemoryAttribute() && pointee->AsDataType() != nullptr;
    const quillc::PaType* plain = placed ? pointee->WithoutMemoryAttribute() : nullptr;
    const quillc::PaType* standard = plain != nullptr ? plain->PointerToDefault() : nullptr;
    if (standard == nullptr || PointeeMemory(standard) == pointee->MemoryAttribute()) return nullptr;
    return StorageSize(standard) >= StorageSize(type) ? standard : nullptr;
}

// `type`, a pointer, pointing into `memory`.
const quillc::PaType* IntoMemory(const quillc::PaType* type, std::uint8_t memory) {
    const quillc::PaPointerType* pointer = type != nullptr ? type->Underlying()->AsPointerType() : nullptr;
    const quillc::PaType* pointee = pointer != nullptr ? pointer->Ref() : nullptr;
    if (memory == fe::kNoMemory || pointee == nullptr || pointee->AsDataType() == nullptr ||
        (pointee->HasMemoryAttribute() && pointee->MemoryAttribute() == memory))
        return type;
    const quillc::PaType* placed = pointee->WithMemoryAttribute(memory);
    const quillc::PaType* answer = placed != nullptr ? placed->PointerTo() : nullptr;
    return answer != nullptr ? answer : type;
}

// The memory of automatic variables.
std::uint8_t AutomaticMemory() {
    const quillc::PaTargetControl* target = PaEDG::TargetControl();
    quillc::PaDeclarationFacts facts;
    facts.automatic = true;
    const std::uint16_t memory = target != nullptr ? target->DefaultMemory(facts, false) : fe::kNoMemory;
    return memory < fe::kNoMemory ? static_cast<std::uint8_t>(memory) : fe::kNoMemory;
}

// The variable part of an argument list lies on the stack, in the memory of automatic variables,
// and `va_arg` reads it through the list's pointer type. Where that pointer cannot point into the
// stack (the small code model's stack lies in the register file, the large data model's pointers
// reach external data only, and the other way round) the list would be read from other memory.
const char* UnreachableArgumentList(GoCvm* node) {
    GoCallCvm* call = node->AsCall();
    GoExprCvm* callee = call != nullptr ? call->Op1() : nullptr;
    if (callee != nullptr && callee->AsDependentLoad() != nullptr) callee = callee->Op1();
    const quillc::PaSymbol* symbol = callee != nullptr && callee->AsSymbol() != nullptr ? callee->AsSymbol()->Symbol()
                                                                                      : nullptr;
    if (symbol == nullptr) return nullptr;
    const quillc::PaType* list = nullptr;
    if (symbol->Name() == "__va_start1") {
        list = call->Type();
    } else if (symbol->Name() == "__va_start") {
        // The first argument is the address of the list.
        GoExprCvm* argument = call->Op2();
        GoExprCvm* value = argument != nullptr && argument->Operation() == C::kArgument ? argument->Op1() : argument;
        list = value != nullptr ? Pointee(value->Type()) : nullptr;
    }
    const quillc::PaTargetControl* target = PaEDG::TargetControl();
    const std::uint8_t automatic = AutomaticMemory();
    if (list == nullptr || list->Underlying()->AsPointerType() == nullptr || target == nullptr ||
        automatic == fe::kNoMemory)
        return nullptr;
    const quillc::PaType* area = IntoMemory(list, automatic);
    const quillc::PaPointerType* from = area != nullptr ? area->Underlying()->AsPointerType() : nullptr;
    std::uint32_t flags = 0;
    if (from == nullptr || target->ConvertsPointer(*from, *list->Underlying(), flags)) return nullptr;
    return "variable arguments in a stack out of the reach of data pointers";
}

// A variable's type with the memory the variable lives in: the memory its declaration names,
// else, for an automatic variable (a parameter's declaration names none), the memory of
// automatic variables.
const quillc::PaType* PlacedType(const quillc::PaSymbol* symbol, const quillc::PaType* type) {
    if (type == nullptr || type->AsDataType() == nullptr) return type;
    const quillc::PaType* declared = symbol != nullptr && symbol->Type() != nullptr ? symbol->Type() : type;
    std::uint8_t memory = declared->HasMemoryAttribute() ? declared->MemoryAttribute() : fe::kNoMemory;
    if (memory == fe::kNoMemory) {
        const quillc::PaDataSymbol* data = symbol != nullptr ? symbol->AsDataSymbol() : nullptr;
        if (symbol == nullptr || (data != nullptr && !data->HasStaticStorage())) memory = AutomaticMemory();
    }
    if (memory == fe::kNoMemory || (type->HasMemoryAttribute() && type->MemoryAttribute() == memory)) return type;
    const quillc::PaType* placed = type->WithMemoryAttribute(memory);
    return placed != nullptr ? placed : type;
}

}  // namespace

GoOutput::GoOutput(CgCvmFactory& factory, BeInput& input, bool registerVariables, bool reducedDebug)
    : factory_(factory), input_(input), registerVariables_(registerVariables), reducedDebug_(reducedDebug) {}

GoOutput::~GoOutput() = default;

std::string GoOutput::UnsupportedConstruct(GoFunctionOptimizer& function, DiSourceRange* where) {
    DiSourceRange ignored;
    DiSourceRange& range = where != nullptr ? *where : ignored;
    range = function.Function() != nullptr ? function.Function()->SourceRange() : DiSourceRange();
    for (auto it = function.Roots().Begin(); it != function.Roots().End(); ++it) {
        // A construct is in the statement whose step comes last before it.
        if (GoSyncCvm* sync = (*it)->AsSync(); sync != nullptr && sync->Statement() != nullptr)
            range = CgStatementRange(sync->Statement());
        if (const char* construct = UnsupportedIn(*it)) return construct;
    }
    return {};
}

std::int32_t GoOutput::TypeId(const quillc::PaType* type) const { return factory_.TypeId(type); }

std::uint8_t GoOutput::AccessFlag(const quillc::PaType* type) {
    const quillc::PaPointerType* pointer = type != nullptr ? type->Underlying()->AsPointerType() : nullptr;
    const quillc::PaType* pointee = pointer != nullptr ? pointer->Ref() : nullptr;
    return pointee != nullptr && pointee->HasMemoryAttribute() ? pointee->MemoryAttribute() : 0;
}

CgCvmForest* GoOutput::Output(GoFunctionOptimizer& function) {
    function_ = &function;
    DiSourceRange where;
    const std::string construct = UnsupportedConstruct(function, &where);
    if (!construct.empty()) {
        const std::string prefix = construct == kBankAccess ? "" : "not yet supported: ";
        const std::string text = prefix + construct + " (in function '" +
                                 (function.Function() != nullptr ? function.Function()->Name() : std::string()) + "')";
        MsConsole::Instance().Report(MsConsole::Level::Error, MsMessageId("Su", SuText), where, text.c_str(),
                                     static_cast<const quillc::PaSymbol*>(nullptr));
        return nullptr;
    }
    static constexpr int kModes[] = {0, 2, 3, 6, 9};
    const std::int32_t level = std::clamp(function.Level(), 0, 4);
    // A definition without prototype receives its parameters promoted, and its pointers as the
    // call passes them.
    std::vector<const quillc::PaType*> passed;
    for (quillc::PaVariableSymbol* parameter : function.Parameters()) {
        const quillc::PaType* type = parameter->Type();
        const quillc::PaScalarType* scalar = type != nullptr ? type->Underlying()->AsScalarType() : nullptr;
        if (scalar != nullptr && scalar->AsIntegerType() != nullptr)
            type = scalar->PromotedType();
        else if (const quillc::PaType* standard = DefaultPointerFor(type))
            type = standard;
        passed.push_back(type);
    }
    CgCvmForest* forest = factory_.CreateForest(function.Function(), FirstStatement(function), kModes[level],
                                                function.Options().ForSpeed(), passed);
    if (forest == nullptr) return nullptr;
    escaped_ = factory_.NewLocationSet();

    const std::vector<quillc::PaVariableSymbol*>& parameters = function.Parameters();
    for (std::size_t index = 0; index < parameters.size(); ++index) {
        quillc::PaSymbol* symbol = parameters[index];
        GoVar* variable = function.Variables().Lookup(symbol, 0);
        if (variable == nullptr && !reducedDebug_) variable = function.Variables().CreateVariable(symbol, 0);
        const quillc::PaType* type = symbol->Type();
        const quillc::PaDataType* data = type != nullptr ? type->AsDataType() : nullptr;
        const bool candidate = registerVariables_ && variable != nullptr && !variable->AddressTaken() &&
                               !(data != nullptr && data->IsVolatile());
        CgVariableLocation* location =
            factory_.Parameter(symbol, PlacedType(symbol, type), candidate, variable != nullptr,
                               static_cast<int>(index), variable != nullptr && variable->AddressTaken());
        if (variable != nullptr) {
            locations_[variable] = location;
            if (variable->AddressTaken() && location != nullptr) escaped_->Insert(location);
        }
    }

    bool blockEnded = false;
    for (auto it = function.Roots().Begin(); it != function.Roots().End(); ++it) {
        GoRootCvm* root = *it;
        const int operation = root->Operation();
        if (operation == C::kEnter || operation == C::kPhi) continue;
        if (GoLabelCvm* label = root->AsLabel()) {
            if (label->References().IsEmpty()) continue;
            if (!blockEnded) factory_.EndBlock();
        }
        if (operation == C::kSync) {
            GoSyncCvm* sync = root->AsSync();
            if (sync != nullptr && sync->Statement() != nullptr) factory_.Enter(sync->Statement(), {});
            continue;
        }
        blockEnded = false;
        factory_.AddRoot(LowerRoot(root));
        if (operation == C::kGoto || operation == C::kJumpIfFalse || operation == C::kJumpIfTrue ||
            operation == C::kSwitch || operation == C::kReturn) {
            factory_.EndBlock();
            blockEnded = true;
        }
    }
    return forest;
}

CgLabelCvm* GoOutput::LabelOf(GoLabelCvm* label) {
    auto [it, added] = labels_.emplace(label, nullptr);
    if (added) it->second = factory_.Label();
    return it->second;
}

// The optimizer types an address by the value read or written through it, and an assignment's
// value has no qualifiers, nor has a member's or an element's type: the memory is the
// variable's, in its declaration, and a member or an element lies where its whole does.
const quillc::PaType* GoOutput::AddressType(GoExprCvm* address) const {
    const quillc::PaType* own = address != nullptr ? address->Type() : nullptr;
    if (GoVar* variable = AddressedVariable(address)) {
        const quillc::PaType* type = PlacedType(variable->Symbol(), variable->Type());
        if (type == nullptr || type->AsDataType() == nullptr || !type->HasMemoryAttribute()) return own;
        const quillc::PaType* pointer = type->PointerTo();
        return pointer != nullptr ? pointer : own;
    }
    if (address == nullptr) return own;
    if (address->Operation() == C::kAddOffset || address->Operation() == C::kSubtractOffset)
        return IntoMemory(own, PointeeMemory(AddressType(address->Op1())));
    if (GoExprCvm* array = DecayedArray(address)) return IntoMemory(own, PointeeMemory(AddressType(array->Op1())));
    return own;
}

GoVar* GoOutput::AddressedVariable(GoExprCvm* address) const {
    if (address == nullptr) return nullptr;
    if (address->Operation() == C::kAutoAddress || address->Operation() == C::kSymbol)
        if (GoVarAddrCvm* variable = address->AsVarAddr()) return variable->Variable();
    if (address->Operation() == C::kSymbol && address->AsSymbol() != nullptr) {
        quillc::PaSymbol* named = address->AsSymbol()->Symbol();
        if (named != nullptr && named->AsDataSymbol() != nullptr) {
            GoVar* variable = function_->Variables().Lookup(named, 0);
            return variable != nullptr ? variable : function_->Variables().CreateVariable(named, 0);
        }
    }
    return nullptr;
}

CgCvm* GoOutput::LowerAddress(GoExprCvm* address) {
    if (GoVar* variable = AddressedVariable(address)) {
        const int kind = address->Operation() == C::kAutoAddress ? BeCvmConstants::kVariableAddress
                                                                  : BeCvmConstants::kObjectAddress;
        return factory_.VariableRef(kind, TypeId(AddressType(address)), LocationOf(variable));
    }
    if (address == nullptr) return nullptr;
    if (address->Operation() == C::kAddOffset || address->Operation() == C::kSubtractOffset) {
        const quillc::PaType* type = AddressType(address);
        return factory_.Expression(GoOperationToBe(address->Operation()), TypeId(type), LowerAddress(address->Op1()),
                                   LowerOffset(type, address->Op2()));
    }
    if (GoExprCvm* array = DecayedArray(address))
        return factory_.Cast(AddressType(address), AddressType(array->Op1()), LowerAddress(array->Op1()));
    return LowerExpression(address);
}

// An address space no larger than its pointers wraps around: an offset wider than the pointer
// (an int subscript of an array in one-byte memory) is taken in the memory's index type.
CgCvm* GoOutput::LowerOffset(const quillc::PaType* addressType, GoExprCvm* offset) {
    CgCvm* lowered = LowerExpression(offset);
    const quillc::PaPointerType* pointer = addressType != nullptr ? addressType->Underlying()->AsPointerType() : nullptr;
    const quillc::PaType* type = offset != nullptr ? offset->Type() : nullptr;
    const quillc::PaDataType* wide = type != nullptr ? type->Underlying()->AsIntegerType() : nullptr;
    const quillc::PaIntegerType* index = pointer != nullptr ? pointer->Index() : nullptr;
    if (wide == nullptr || index == nullptr || pointer->Size() >= wide->Size() || index->Size() >= wide->Size())
        return lowered;
    return factory_.Cast(index, type, lowered);
}

CgVariableLocation* GoOutput::LocationOf(GoVar* variable) {
    auto it = locations_.find(variable);
    if (it != locations_.end()) return it->second;
    quillc::PaSymbol* symbol = variable->Symbol();
    const quillc::PaDataSymbol* data = symbol != nullptr ? symbol->AsDataSymbol() : nullptr;
    const quillc::PaDataType* type = variable->Type() != nullptr ? variable->Type()->AsDataType() : nullptr;
    const bool local = symbol == nullptr || (data != nullptr && !data->HasStaticStorage());
    const bool candidate = registerVariables_ && !variable->AddressTaken() && local &&
                           !(symbol != nullptr && type != nullptr && type->IsVolatile());
    CgVariableLocation* location =
        factory_.Variable(PlacedType(symbol, variable->Type()), candidate, symbol, 0, variable->AddressTaken());
    locations_[variable] = location;
    if (variable->AddressTaken() || !local) escaped_->Insert(location);
    GiveLifetime(variable, location);
    return location;
}

// Only structures and arrays share: the optimizer never moves their reads out of their block,
// while a scalar copy may be read through its source after the source's block ended.
void GoOutput::GiveLifetime(GoVar* variable, CgVariableLocation* location) {
    constexpr std::int32_t kHighLevel = 4;
    const quillc::PaType* type = variable->Type();
    GoScope* scope = variable->Scope();
    if (location->AsStatic() != nullptr || function_->Level() < kHighLevel || scope == nullptr || type == nullptr ||
        (type->Underlying()->AsArrayType() == nullptr && type->Underlying()->AsStructureType() == nullptr))
        return;
    if (scopeSpans_ == nullptr || scopeSpans_->Outermost() != scope->Outermost())
        scopeSpans_ = std::make_unique<GoScopeSpans>(*scope);
    if (std::optional<GoScopeSpans::Span> span = scopeSpans_->Of(scope)) location->SetLifetime(span->first, span->last);
}

CgLocationSet* GoOutput::LocationSetFor(GoExprCvm* address) {
    if (address != nullptr) {
        if (GoVarAddrCvm* variable = address->AsVarAddr()) return factory_.SingleLocationSet(LocationOf(variable->Variable()));
        if (GoSymbolCvm* symbol = address->AsSymbol()) {
            quillc::PaSymbol* named = symbol->Symbol();
            if (named != nullptr && named->AsDataSymbol() != nullptr) {
                GoVar* variable = function_->Variables().Lookup(named, 0);
                if (variable == nullptr) variable = function_->Variables().CreateVariable(named, 0);
                return factory_.SingleLocationSet(LocationOf(variable));
            }
        }
    }
    return escaped_;
}

CgCvm* GoOutput::LowerNegatedComparison(GoCmpCvm* comparison) {
    return factory_.Expression(GoOperationToBe(NegatedRelation(comparison->Operation())), TypeId(comparison->Type()),
                               LowerExpression(comparison->Op1()), LowerExpression(comparison->Op2()));
}

// C widens a switch's byte selector to int (and a signed selector is read as unsigned): a byte
// value under integer conversions that never narrow. The switch then selects on the byte, whose
// table and code are a byte's, and each case takes the byte that widens to its value.
GoOutput::ByteSelector GoOutput::NarrowSelector(GoExprCvm* selector) {
    ByteSelector result;
    std::vector<const quillc::PaIntegerType*> steps;
    const auto integer = [](GoExprCvm* e) -> const quillc::PaIntegerType* {
        const quillc::PaType* type = e != nullptr ? e->Type() : nullptr;
        return type != nullptr ? type->Underlying()->AsIntegerType() : nullptr;
    };
    GoExprCvm* inner = selector;
    if (integer(inner) == nullptr) return result;
    steps.push_back(integer(inner));
    while (inner->Operation() == C::kConvert && integer(inner->Op1()) != nullptr &&
           integer(inner->Op1())->BitCount() <= integer(inner)->BitCount()) {
        inner = inner->Op1();
        steps.push_back(integer(inner));
    }
    if (inner == selector || steps.back()->BitCount() != 8 || steps.front()->BitCount() > 64) return result;
    const auto maskOf = [](unsigned bits) { return bits >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << bits) - 1; };
    for (std::uint32_t byte = 0; byte < 256; ++byte) {
        std::uint64_t value = byte;
        for (std::size_t k = steps.size() - 1; k > 0; --k) {
            const unsigned from = steps[k]->BitCount();
            const bool negative = steps[k]->IsSigned() && ((value >> (from - 1)) & 1) != 0;
            if (negative) value |= ~maskOf(from);
            value &= maskOf(steps[k - 1]->BitCount());
        }
        result.bytes.emplace(value, byte);
    }
    result.mask = maskOf(steps.front()->BitCount());
    result.isSigned = steps.back()->IsSigned();
    result.byte = inner;
    return result;
}

CgCvm* GoOutput::LowerRoot(GoRootCvm* root) {
    const int operation = root->Operation();
    switch (operation) {
        case C::kLabel:
            return LabelOf(root->AsLabel());
        case C::kGoto: case C::kJumpIfFalse: case C::kJumpIfTrue: {
            GoJumpCvm* jump = static_cast<GoJumpCvm*>(root);
            if (GoCmpCvm* negated = NegatedFloatComparison(jump->Expression())) {
                const int opposite = operation == C::kJumpIfTrue ? C::kJumpIfFalse : C::kJumpIfTrue;
                return factory_.Jump(GoOperationToBe(opposite), LabelOf(jump->Target()),
                                     LowerNegatedComparison(negated));
            }
            CgCvm* condition = LowerExpression(jump->Expression());
            return factory_.Jump(GoOperationToBe(operation), LabelOf(jump->Target()), condition);
        }
        case C::kReturn:
            return factory_.Expression(BeCvmConstants::kNoSuccessor, factory_.DefaultType(), nullptr, nullptr);
        case C::kReturnValue: case C::kExpressionStatement: {
            GoExprCvm* expression = root->Op1();
            if (operation == C::kExpressionStatement) {
                expression = WithoutVoidAccess(expression);
                if (expression == nullptr) return nullptr;
            }
            CgCvm* value = LowerExpression(expression);
            const std::int32_t type = expression != nullptr ? TypeId(expression->Type()) : factory_.DefaultType();
            return factory_.Expression(GoOperationToBe(operation), type, value, nullptr);
        }
        case C::kSwitch: {
            // The cases go to the target in ascending order of their values; the target's
            // switch analysis reads them masked to the selector's width.
            GoSwitchCvm* selection = root->AsSwitch();
            GoSwitchTable& cases = selection->Table();
            BeSwitchTableInsert* table = factory_.SwitchTable(LabelOf(cases.DefaultLabel()));
            GoExprCvm* selector = root->Op1();
            const ByteSelector narrow = NarrowSelector(selector);
            for (GoCaseLabel* c = cases.FirstCase(); c != nullptr; c = cases.NextCase(c)) {
                if (narrow.byte == nullptr) {
                    table->InsertCase(LabelOf(c->Label())->Label(), c->Value());
                    continue;
                }
                SsWord low = 0;
                SsWord high = 0;
                c->Value().ToValue(&low, 0);
                c->Value().ToValue(&high, 1);
                const std::uint64_t value =
                    (std::uint64_t{static_cast<std::uint32_t>(high)} << 32) | static_cast<std::uint32_t>(low);
                // A case no byte widens to is never taken.
                const auto found = narrow.bytes.find(value & narrow.mask);
                if (found == narrow.bytes.end()) continue;
                const std::int32_t byte = narrow.isSigned ? static_cast<std::int8_t>(found->second) : found->second;
                table->InsertCase(LabelOf(c->Label())->Label(), SsValue(narrow.byte->Type()->SsType(), byte));
            }
            if (narrow.byte != nullptr) selector = narrow.byte;
            return factory_.VSwitch(TypeId(selector->Type()), table, LowerExpression(selector));
        }
        case C::kAsm: {
            GoAsmCvm* assembler = root->AsAsm();
            return factory_.Asm(&assembler->Text());
        }
        default:
            break;
    }
    GoInternalError("GoOutput::LowerRoot", ("Illegal CVM (" + std::to_string(operation) + ")").c_str());
    return nullptr;
}

CgCvm* GoOutput::LowerCall(GoExprCvm* node) {
    GoCallCvm* call = node->AsCall();
    const quillc::PaType* signature = call->Signature();
    const quillc::PaType* plain = signature != nullptr ? signature->Underlying() : nullptr;
    if (plain != nullptr && plain->AsPointerType() != nullptr) plain = plain->AsPointerType()->Ref()->Underlying();
    const quillc::PaFunctionType* functionType = plain != nullptr ? plain->AsFunctionType() : nullptr;

    CgCallSite site;
    site.callPoint = call->CallInfo();
    site.accessLocations = escaped_;
    if (GoICallCvm* intrinsic = node->AsICall()) {
        GoExprCvm* arguments = call->Op1() != nullptr ? call->Op1() : call->Op2();
        return factory_.Intrinsic(TypeId(node->Type()), static_cast<std::int32_t>(intrinsic->Intrinsic()),
                                  LowerArguments(arguments, nullptr, 0), site);
    }
    // The callee's symbol, directly or through a dependent load of it.
    GoExprCvm* callee = call->Op1();
    if (callee != nullptr && callee->AsDependentLoad() != nullptr) callee = callee->Op1();
    const void* symbol = callee != nullptr && callee->AsSymbol() != nullptr ? callee->AsSymbol()->Symbol() : nullptr;
    CgCvm* calleeNode = LowerExpression(call->Op1());
    CgCvm* arguments = LowerArguments(call->Op2(), plain, 0);
    return factory_.Call(functionType, symbol, calleeNode, arguments, site);
}

CgCvm* GoOutput::LowerArguments(GoExprCvm* node, const quillc::PaType* signature, std::size_t index) {
    if (node == nullptr) return nullptr;
    if (node->Operation() != C::kArgument) return LowerExpression(node);
    const quillc::PaFunctionType* function = signature != nullptr ? signature->AsFunctionType() : nullptr;
    const quillc::PaType* parameter = function != nullptr && function->IsPrototyped() &&
                                              index < function->NumberOfParameters()
                                          ? function->Parameter(index)
                                          : node->Op1()->Type();
    // The optimizer keeps the value first and the rest second; the back end the other way round.
    CgCvm* value = LowerExpression(node->Op1());
    const bool declared = function != nullptr && function->IsPrototyped() && index < function->NumberOfParameters();
    if (!declared) {
        if (const quillc::PaType* standard = DefaultPointerFor(parameter)) {
            value = factory_.Cast(standard, parameter, value);
            parameter = standard;
        }
    }
    CgCvm* rest = LowerArguments(node->Op2(), signature, index + 1);
    return factory_.Argument(parameter, rest, value);
}

CgCvm* GoOutput::LowerExpression(GoExprCvm* node) {
    if (node == nullptr) return nullptr;
    const int operation = node->Operation();
    const quillc::PaType* type = node->Type();
    const std::int32_t typeId = TypeId(type);
    const int kind = GoOperationToBe(operation);
    switch (operation) {
        case C::kIntrinsicCall: case C::kCall:
            return LowerCall(node);
        case C::kConstant:
            return factory_.Const(typeId, node->AsConst()->Constant());
        case C::kSymbol: case C::kAutoAddress: {
            // A variable's address, in the memory of the variable, converted to the pointer the
            // expression wants; or a function.
            if (AddressedVariable(node) != nullptr) return factory_.Cast(type, AddressType(node), LowerAddress(node));
            quillc::PaSymbol* symbol = node->AsSymbol() != nullptr ? node->AsSymbol()->Symbol() : nullptr;
            if (symbol != nullptr && symbol->AsFunctionSymbol() != nullptr) return factory_.Function(typeId, symbol);
            return nullptr;
        }
        case C::kConvert: {
            if (DecayedArray(node) != nullptr) return factory_.Cast(type, AddressType(node), LowerAddress(node));
            const quillc::PaType* source = node->Op1()->Type();
            return factory_.Cast(type, source, LowerExpression(node->Op1()));
        }
        case C::kArgument:
            return LowerArguments(node, nullptr, 0);
        case C::kLoad:
            return factory_.Ind(BeCvmConstants::kLoad, AccessFlag(AddressType(node->Op1())), typeId,
                                LocationSetFor(node->Op1()), LowerAddress(node->Op1()), LowerExpression(node->Op2()));
        case C::kStore:
            return factory_.Store(BeCvmConstants::kStore, AccessFlag(AddressType(node->Op1())), typeId,
                                  LocationSetFor(node->Op1()), LowerAddress(node->Op1()), LowerExpression(node->Op2()),
                                  type);
        case C::kBitRead:
        case C::kBitAssign: {
            // A field the optimizer left as a bit access of its word (the target asked for it).
            GoBitCvm* bit = node->AsBit();
            const bool store = operation == C::kBitAssign;
            return factory_.Bit(store ? BeCvmConstants::kBitStore : BeCvmConstants::kBitLoad,
                                AccessFlag(AddressType(node->Op1())), typeId, bit->BitOffset(), bit->BitWidth(),
                                LocationSetFor(node->Op1()), LowerAddress(node->Op1()),
                                store ? LowerExpression(node->Op2()) : nullptr);
        }
        case C::kPostIncrement: case C::kPostDecrement: case C::kPreIncrement: case C::kPreDecrement: {
            GoIncDecCvm* step = node->AsIncDec();
            const quillc::PaType* target = node->Op1() != nullptr ? node->Op1()->Type() : type;
            const quillc::PaType* pointee = target != nullptr && target->Underlying()->AsPointerType() != nullptr
                                                ? target->Underlying()->AsPointerType()->Ref()
                                                : type;
            return factory_.IncDec(kind, AccessFlag(AddressType(node->Op1())), TypeId(pointee),
                                   static_cast<std::int32_t>(step->Step()), LocationSetFor(node->Op1()),
                                   LowerAddress(node->Op1()));
        }
        case C::kConditional: {
            GoExprCvm* arms = node->Op2();
            if (GoCmpCvm* negated = NegatedFloatComparison(node->Op1());
                negated != nullptr && arms != nullptr && arms->Operation() == C::kPair) {
                CgCvm* test = LowerNegatedComparison(negated);
                CgCvm* exchanged = factory_.Expression(GoOperationToBe(C::kPair), TypeId(arms->Type()),
                                                       LowerExpression(arms->Op2()), LowerExpression(arms->Op1()));
                return factory_.QMark(typeId, test, exchanged, node->AsQMark()->Info());
            }
            return factory_.QMark(typeId, LowerExpression(node->Op1()), LowerExpression(arms), node->AsQMark()->Info());
        }
        case C::kDependentLoad: case 85:
            return factory_.Ind(BeCvmConstants::kIndirectAddress, AccessFlag(AddressType(node->Op1())), typeId,
                                LocationSetFor(node->Op1()), LowerAddress(node->Op1()), LowerExpression(node->Op2()));
        case C::kDependentStore: case 86:
            return factory_.Store(BeCvmConstants::kStoreAlternate, AccessFlag(AddressType(node->Op1())), typeId,
                                  LocationSetFor(node->Op1()), LowerAddress(node->Op1()), LowerExpression(node->Op2()),
                                  type);
        case C::kSignExtend: {
            // The optimizer leaves a signed bit field's value in the low bits of its word.
            GoBitCvm* bit = node->AsBit();
            return factory_.Bit(kind, 0, typeId, 0, bit != nullptr ? bit->BitWidth() : 0, nullptr,
                                LowerExpression(node->Op1()), nullptr);
        }
        case C::kDiscard:
            return factory_.Ind(BeCvmConstants::kInitAuto, 0, typeId, nullptr, LowerAddress(node->Op1()), nullptr);
        case C::kComplement: {
            CgCvm* operand = LowerExpression(node->Op1());
            const quillc::PaScalarType* scalar = type != nullptr ? type->Underlying()->AsScalarType() : nullptr;
            if (scalar != nullptr && scalar->BitCount() == 1) {
                // A boolean's complement: the operand's bit 0 inverted.
                const SsValue one(type->SsType(), 1);
                CgCvm* masked = factory_.Expression(27, typeId, operand, factory_.Const(typeId, one));
                return factory_.Expression(29, typeId, masked, factory_.Const(typeId, one));
            }
            return factory_.Expression(kind, typeId, operand, LowerExpression(node->Op2()));
        }
        default:
            break;
    }
    const bool plain = operation == C::kEmptyList || operation == C::kNegate ||
                       (operation >= C::kAdd && operation <= C::kRemainder) || operation == C::kShiftRight ||
                       operation == C::kShiftLeft || (operation >= C::kAnd && operation <= C::kXor) ||
                       operation == C::kLess || operation == C::kGreaterEqual || operation == C::kEqual ||
                       operation == C::kNotEqual || operation == C::kAddOffset || operation == C::kSubtractOffset ||
                       operation == C::kPair;
    if (operation == C::kAddOffset || operation == C::kSubtractOffset)
        return factory_.Cast(type, AddressType(node), LowerAddress(node));
    if (plain)
        return factory_.Expression(kind, typeId, LowerExpression(node->Op1()), LowerExpression(node->Op2()));
    const bool indirect = (operation >= C::kAddAssign && operation <= C::kRemainderAssign) ||
                          operation == C::kShiftRightAssign || operation == C::kShiftLeftAssign ||
                          (operation >= C::kAndAssign && operation <= C::kXorAssign) ||
                          operation == C::kPointerAddAssign || operation == C::kPointerSubtractAssign;
    if (indirect)
        return factory_.Ind(kind, AccessFlag(AddressType(node->Op1())), typeId, LocationSetFor(node->Op1()),
                            LowerAddress(node->Op1()), LowerExpression(node->Op2()));
    GoInternalError("GoOutput::LowerExpression", ("Illegal CVM (" + std::to_string(operation) + ")").c_str());
    return nullptr;
}
