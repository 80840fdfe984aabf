/*
 * Builds the code generator's trees for one function at a time. CreateForest sets up the
 * function's info record, its forest and its entry code; later calls make nodes bottom-up, with
 * operands handed over to the node that takes them, and AddRoot puts a finished tree into the
 * forest. A call's argument chain is taken apart, given a hidden-result argument where the
 * convention wants one, put in the layout's order and chained again. The methods share the current
 * forest, function info and hidden result pointer, so CreateForest has to run before variables,
 * parameters, calls or returns of a function are made.
 */
#include "core/compiler_core/src/backend/forest/CgCvmFactory.h"

#include <algorithm>

#include "ToolUtil/check/GeAssert.h"
#include "ToolUtil/console/MsConsole.h"
#include "core/compiler_core/src/backend/forest/BeCallingConvention.h"
#include "core/compiler_core/src/graph/BeLabel.h"
#include "core/compiler_core/src/backend/forest/BeTypeServices.h"
#include "core/compiler_core/src/backend/forest/CgFunctionInfo.h"
#include "core/compiler_core/src/backend/forest/CgInterface.h"
#include "core/compiler_core/src/backend/forest/CgCvmForest.h"
#include "core/compiler_core/src/backend/forest/CgSwitchTable.h"

namespace {

// A node the factory cannot make: reported, and the operands it was given are freed, since
// nobody else owns them any longer.
template <class Node>
Node* Refuse(std::int32_t kind, CgCvm* op1 = nullptr, CgCvm* op2 = nullptr) {
    GeAssert(false, "Illegal CVM (%d)", kind);
    // Deleting null does nothing, so a caller with one operand or none leaves the others at their
    // defaults. The caller gets null in place of a node.
    delete op1;
    delete op2;
    return nullptr;
}

void FactoryError(const char* text) { MsConsole::Instance().InternalError("CgCvmFactory", text); }

// Takes an argument chain apart: its argument nodes in order, and the node that ends it.
void Unchain(CgCvm* chain, std::vector<CgCvm*>& nodes, CgCvm*& end) {
    // An argument node keeps the rest of the chain in Op1 and its value in Op2. A chain A, B, E
    // with E no argument gives nodes {A, B} and end E; a chain without arguments gives no nodes
    // and its first node, or null, as the end.
    CgCvm* node = chain;
    while (node != nullptr &&
           (node->Kind() == BeCvmConstants::kArgument || node->Kind() == BeCvmConstants::kLongArgument)) {
        CgCvm* rest = node->Op1();
        // Each rest is unhooked from its predecessor, because the nodes may be chained again in
        // another order.
        if (rest != nullptr) rest->Detach();
        nodes.push_back(node);
        node = rest;
    }
    end = node;
}

// The inverse of Unchain, for nodes in any order.
CgCvm* Rechain(const std::vector<CgCvm*>& nodes, CgCvm* end) {
    CgCvm* chain = end;
    // Runs from the last node to the first, since each node takes the chain built so far as its
    // Op1: {A, B} with end E first hangs E under B, then B under A. The test before the decrement
    // lets an empty list fall through with the unsigned index, and the answer is then the end
    // itself.
    for (std::size_t i = nodes.size(); i-- > 0;) {
        nodes[i]->SetOp1(chain);
        chain = nodes[i];
    }
    return chain;
}

// The node below conversions and constant offsets.
CgCvm* StripConversions(CgCvm* node) {
    while (node != nullptr && (node->Kind() == BeCvmConstants::kCast || node->Kind() == BeCvmConstants::kAddOffset))
        node = node->Op1();
    return node;
}

}  // namespace

// Takes over the convention and the interface, but keeps only a pointer to the type services,
// which must outlive the factory. There is no forest until CreateForest has run.
CgCvmFactory::CgCvmFactory(std::unique_ptr<BeCallingConvention> convention, std::unique_ptr<CgInterface> interface,
                           const BeTypeServices& types)
    : convention_(std::move(convention)), interface_(std::move(interface)), types_(&types) {}

// Bound to a forest that exists already. The type services, the interface and the function info
// stay null, so only the methods that test for this or don't use them may be called: node making
// and Store work, while Cast, Call and Variable need the other constructor.
CgCvmFactory::CgCvmFactory(CgCvmForest& forest, std::int32_t voidType, Sizes sizes)
    : forest_(&forest), voidType_(voidType), sizes_(std::move(sizes)) {}

// Defined here and not in the header, which only forward-declares the classes held by unique_ptr;
// deleting them takes their complete types.
CgCvmFactory::~CgCvmFactory() = default;

// A null type counts as void, and a factory without type services answers the void type for every
// type.
std::int32_t CgCvmFactory::TypeId(const quillc::PaType* type) const {
    return types_ != nullptr && type != nullptr ? types_->TypeId(type) : voidType_;
}

CgCvmForest* CgCvmFactory::CreateForest(const quillc::PaFunctionSymbol* function, DiStatement* firstStatement,
                                        int mode, bool speed,
                                        const std::vector<const quillc::PaType*>& passed) {
    if (mode == 2) mode = 3;
    // The refusals here and below come before any member is changed, so after a null answer the
    // forest and the function info are still those of the function before.
    if (interface_ == nullptr || types_ == nullptr || !interface_->AcceptsFunction(function)) {
        MsConsole::Instance().InternalError("CgCvmFactory::CreateForest", "No interface found");
        return nullptr;
    }
    const quillc::PaFunctionType* type = types_->FunctionTypeOf(function);
    // The factory's own convention goes first; the interface is asked for one only when the
    // factory was made without.
    BeCallingConvention* convention = convention_ ? convention_.get() : interface_->GetCallingConvention(type);
    if (convention == nullptr) return nullptr;

    CgFunctionInfo::Flags flags;
    flags.allocation1 = static_cast<std::uint8_t>(mode);
    flags.allocation2 = speed ? 1 : 0;
    flags.foldRegisterMoves = interface_->FoldRegisterMoves();
    flags.splitVariables = interface_->SplitVariables();
    flags.frameFlag = interface_->FrameFlag();
    auto info = std::make_unique<CgFunctionInfo>(function, interface_->RegisterSet(), *convention, flags, passed);
    // The plain pointer has to be taken before the record is moved into the forest two statements
    // on. From then on the forest owns the record, so info_ is good only as long as the forest
    // lives.
    info_ = info.get();
    forest_ = new CgCvmForest(&info->Locations());
    forest_->SetFunctionInfo(std::move(info));
    forest_->SetTarget(interface_.get(), this);
    // Set before the first node is made, since enter, label, jump and assembler nodes all take
    // their type from it.
    voidType_ = types_->TypeId(types_->VoidType());
    // A pointer left over from the function before would make Return store through a location that
    // belongs to another forest.
    hiddenResultPointer_ = nullptr;

    BeArgumentLayout& layout = *info_->ArgumentLayout();
    const quillc::PaType* resultType = type != nullptr ? types_->ReturnType(type) : types_->VoidType();
    const quillc::PaType* hiddenType = nullptr;
    // With a hidden result the function answers the pointer it was given, so the enter node
    // carries the pointer's type and not the declared result type. Return types its node the same
    // way.
    if (layout.HasHiddenResult()) {
        hiddenType = layout.Argument(layout.HiddenResultIndex())->Type();
        resultType = hiddenType;
    }
    // The statement is entered first, so that the enter node, the first root of the forest, is
    // added under it.
    Enter(firstStatement, {});
    AddRoot(new CgEnterCvm(voidType_, info_, TypeId(resultType)));

    if (hiddenType != nullptr) {
        CgLocationTable& table = info_->Locations();
        const int index = layout.HiddenResultIndex();
        CgVariableLocation* incoming =
            table.ParameterLocation(hiddenType, nullptr, index, *layout.Argument(index), 0);
        // The incoming pointer is copied at entry into a location of its own, a candidate for a
        // register, because Return loads it again at each return of the function.
        CgRegisterLocation* pointer = table.RegisterCandidate(hiddenType, nullptr, 0);
        hiddenResultPointer_ = pointer;
        // The pairing of the copy with its origin is recorded only when the pointer arrived in the
        // frame.
        if (incoming != nullptr && incoming->AsFrame() != nullptr) table.Remember(pointer, incoming);
        CopyStatement(hiddenType, incoming, hiddenType, pointer, false);
    }
    return forest_;
}

CgAsmCvm* CgCvmFactory::Asm(const std::string* text) { return new CgAsmCvm(voidType_, text); }

CgConstCvm* CgCvmFactory::Const(std::int32_t type, const SsValue& value) { return new CgConstCvm(type, value); }

CgCvm* CgCvmFactory::VariableRef(std::int32_t kind, std::int32_t pointerType, CgVariableLocation* location,
                                 bool internalReference) {
    if (kind != BeCvmConstants::kObjectAddress && kind != BeCvmConstants::kVariableAddress)
        return Refuse<CgVariableCvm>(kind);
    return new CgVariableCvm(kind, pointerType, location, internalReference);
}

// The node is marked as an internal reference and typed as a pointer to the location's type.
// Without type services it gets the void type instead.
CgVariableCvm* CgCvmFactory::OwnReference(CgVariableLocation* location) {
    const std::int32_t pointer = types_ != nullptr ? TypeId(types_->PointerTo(location->Type())) : voidType_;
    return new CgVariableCvm(BeCvmConstants::kVariableAddress, pointer, location, true);
}

CgFunctionCvm* CgCvmFactory::Function(std::int32_t type, const void* symbol) { return new CgFunctionCvm(type, symbol); }

CgLabelCvm* CgCvmFactory::Label(const BeLabel* label) { return new CgLabelCvm(voidType_, label); }

CgLabelCvm* CgCvmFactory::Label() {
    // The label belongs to the factory's list and lives as long as the factory does, beyond the
    // end of the function; the node only points to it.
    labels_.push_back(std::make_unique<BeLabel>());
    return Label(labels_.back().get());
}

CgJumpCvm* CgCvmFactory::Jump(std::int32_t kind, CgCvm* target, CgCvm* condition) {
    // The jump kinds are taken as one unbroken range of numbers from kJump to kJumpIfFalse, so a
    // kind put between them would be let through here.
    if (kind < BeCvmConstants::kJump || kind > BeCvmConstants::kJumpIfFalse)
        return Refuse<CgJumpCvm>(kind, condition);
    // The cast to a label node below rests on this test. A missing target is reported as kind -1.
    if (!target || target->Kind() != BeCvmConstants::kLabel)
        return Refuse<CgJumpCvm>(target ? target->Kind() : -1, condition);
    return new CgJumpCvm(kind, voidType_, static_cast<CgLabelCvm*>(target), condition);
}

CgCvm* CgCvmFactory::Argument(const quillc::PaType* parameterType, CgCvm* rest, CgCvm* value) {
    // The value's own type wins over the declared one, which only serves when there is no value.
    const std::int32_t type = value != nullptr ? value->TypeId() : TypeId(parameterType);
    // Scalars, arguments without a value and a factory without type services get the plain
    // argument node; only structures go on to the block copy.
    if (types_ == nullptr || value == nullptr || !types_->IsSpecialLong(type))
        return new CgParaCvm(type, parameterType, rest, value);
    // A structure goes by value: copied from where it lies onto the stack.
    const quillc::PaType* passed = parameterType != nullptr ? parameterType : types_->TypeOfId(type);
    BeLocationSet* sourceLocations = nullptr;
    CgCvm* address = AddressOfValue(value, sourceLocations);
    const std::int32_t size = static_cast<std::int32_t>(types_->Size(passed));
    // An alignment of 0 is raised to 1, as the rounding below divides by it.
    const std::int32_t alignment = std::max<std::int32_t>(types_->Alignment(passed), 1);
    const std::int32_t unit = std::max<std::int32_t>(types_->ArgumentAlignment(passed), 1);
    // Two roundings of the same size: up to the type's own alignment, and up to the unit in which
    // arguments are laid on the stack. A structure of 10 bytes with alignment 4 and unit 8 gives
    // (10 + 3) / 4 * 4 = 12 and (10 + 7) / 8 * 8 = 16.
    const CgLongFargCvm::Sizes sizes{(size + alignment - 1) / alignment * alignment, alignment,
                                     (size + unit - 1) / unit * unit, unit};
    return new CgLongFargCvm(type, parameterType, sizes, sourceLocations, rest, address);
}

CgVariableLocation* CgCvmFactory::AddHiddenResultArgument(const quillc::PaFunctionType* functionType,
                                                          std::vector<CgCvm*>& arguments,
                                                          const quillc::PaType*& hiddenType, int& hiddenIndex) {
    // Both outputs are set before the early returns, so a call without a hidden result leaves null
    // and -1 behind and its argument list as it was.
    hiddenType = nullptr;
    hiddenIndex = -1;
    const quillc::PaType* result = types_->ReturnType(functionType);
    if (result == nullptr || types_->IsVoid(result) || !convention_) return nullptr;
    hiddenType = convention_->HiddenResultTypeOf(functionType, result);
    if (hiddenType == nullptr) return nullptr;
    // The result area is an automatic variable: its address is a pointer into the memory of
    // automatic variables, the memory the hidden pointer points into.
    const quillc::PaType* area = types_->InAutomaticMemory(result);
    // Made without a symbol, since no declared variable stands behind it.
    CgVariableLocation* temporary = info_->Locations().MemoryLocation(area, nullptr, 0);
    CgCvm* value = Cast(hiddenType, types_->PointerTo(area), OwnReference(temporary));
    hiddenIndex = 0;
    // The index counts in the list before layout. With 2 declared parameters and 3 actual
    // arguments a hidden argument that goes last gets index 2, ahead of the extra one; without a
    // prototype it gets index 3. The minimum keeps the insertion inside the list when fewer
    // arguments are given than declared.
    if (convention_->HiddenResultLast(functionType)) {
        // After the declared parameters, or after every actual argument of an unprototyped call.
        const std::size_t declared =
            types_->IsPrototyped(functionType) ? types_->ParameterCount(functionType) : arguments.size();
        hiddenIndex = static_cast<int>(std::min(declared, arguments.size()));
    }
    // The node is made with no rest; Rechain links it in once the order is settled.
    arguments.insert(arguments.begin() + hiddenIndex, Argument(hiddenType, nullptr, value));
    return temporary;
}

std::shared_ptr<BeArgumentLayout> CgCvmFactory::LayoutArguments(const quillc::PaFunctionType* functionType,
                                                                 std::vector<CgCvm*>& arguments, bool hidden,
                                                                 int hiddenIndex) {
    // Counts the arguments that take part in the layout. For 2 declared parameters, a hidden one
    // and 1 extra the list holds 4 and the count is min(4, 2 + 1) = 3. Without a prototype they
    // all take part.
    std::size_t count = arguments.size();
    if (types_->IsPrototyped(functionType))
        count = std::min(count, types_->ParameterCount(functionType) + (hidden ? 1 : 0));
    // The records are part of the argument nodes, which are reordered only by pointer, so these
    // addresses stay good. The casts need a list of nothing but argument nodes, as Unchain and
    // Argument supply it.
    std::vector<CgFunctionArgument*> records;
    for (std::size_t i = 0; i < count; ++i)
        records.push_back(&static_cast<CgParaCvm*>(arguments[i])->ArgumentRecord());
    std::shared_ptr<BeArgumentLayout> layout = convention_->CreateLayout(functionType, records, hidden, hiddenIndex);
    // Extra arguments of a variable part stay at the end, sized by the convention too.
    for (std::size_t i = count; i < arguments.size(); ++i)
        convention_->SizeArgument(static_cast<CgParaCvm*>(arguments[i])->ArgumentRecord());
    std::vector<CgCvm*> ordered;
    // ArgumentAt answers, for a position in the new order, the index in the old one: answers 2, 0,
    // 1 turn {a, b, c} into {c, a, b}.
    for (int position = 0; position < layout->Count(); ++position)
        ordered.push_back(arguments[static_cast<std::size_t>(layout->ArgumentAt(position))]);
    for (std::size_t i = count; i < arguments.size(); ++i) ordered.push_back(arguments[i]);
    arguments = std::move(ordered);
    return layout;
}

// Consumes the callee node and the argument chain on every path, as a call node would have taken
// them. After a reported error the answer is null.
CgCvm* CgCvmFactory::BuiltIn(const std::string& name, const quillc::PaFunctionType* functionType, CgCvm* calleeNode,
                             CgCvm* arguments) {
    CgFrameLocation* area = info_->Locations().ArgumentArea();
    // The area lies in the frame: its address points into the memory of automatic variables,
    // as a local's does, and is converted to the pointer asked for.
    auto areaAddress = [&](const quillc::PaType* pointer) {
        const quillc::PaType* areaPointer = types_->PointerTo(types_->InAutomaticMemory(area->Type()));
        CgVariableCvm* reference = OwnReference(area);
        // OwnReference typed the node as a pointer to the plain type of the area. It is retyped to
        // match the source type given to Cast, which would otherwise convert from a type the node
        // does not have.
        reference->SetTypeId(TypeId(areaPointer));
        return Cast(pointer, areaPointer, reference);
    };
    CgCvm* answer = nullptr;
    if (name == "__va_start") {
        // The first argument is the address of the list pointer, which gets the argument area.
        CgCvm* value = arguments != nullptr && arguments->Kind() == BeCvmConstants::kArgument ? arguments->Op2() : nullptr;
        const CgFunctionArgument* record = value != nullptr ? arguments->Argument() : nullptr;
        const quillc::PaType* listPointer = record != nullptr ? record->Type() : nullptr;
        const quillc::PaType* list = types_->Pointee(listPointer);
        // The argument must be a pointer to a pointer, since what gets stored is itself an
        // address.
        if (list == nullptr || !types_->IsPointer(list)) {
            FactoryError("Illegal __va_start");
        } else {
            // Walks down to the node that names the list variable: conversions and offsets have
            // their address in Op1, indirect-address nodes have it in Op2.
            CgCvm* address = value;
            while (address->Kind() == BeCvmConstants::kCast || address->Kind() == BeCvmConstants::kAddOffset ||
                   address->Kind() == BeCvmConstants::kIndirectAddress ||
                   address->Kind() == BeCvmConstants::kIndirectAddressAlternate)
                address = address->Kind() == BeCvmConstants::kCast || address->Kind() == BeCvmConstants::kAddOffset
                              ? address->Op1()
                              : address->Op2();
            // Taken out of the argument tree because that tree is deleted at the end; the store
            // node made below takes the address over.
            address->Detach();
            CgCvm* start = areaAddress(list);
            answer = new CgStoreIndCvm(BeCvmConstants::kStore, TypeId(list), 0, false, nullptr, address, start);
        }
    } else {
        area->SetFlagA(true);
        const quillc::PaType* result = types_->ReturnType(functionType);
        // The area's address is the value of the whole expression here, so the declared result has
        // to be a pointer.
        if (!types_->IsPointer(result))
            FactoryError("Illegal __va_start1");
        else
            answer = areaAddress(result);
    }
    delete arguments;
    delete calleeNode;
    return answer;
}

CgCvm* CgCvmFactory::Call(const quillc::PaFunctionType* functionType, const void* callee, CgCvm* calleeNode,
                          CgCvm* arguments, const CgCallSite& site) {
    const quillc::PaType* result = types_->ReturnType(functionType);
    // Built-in names and intrinsics are looked for only when the callee is named directly and its
    // symbol is known. A call through a computed address goes straight on to the ordinary call.
    if (calleeNode != nullptr && calleeNode->Kind() == BeCvmConstants::kObjectAddress && callee != nullptr) {
        if (const quillc::PaFunctionSymbol* function = types_->AsFunction(callee)) {
            const std::string name = types_->Name(reinterpret_cast<const quillc::PaSymbol*>(callee));
            if (name == "__va_start" || name == "__va_start1") return BuiltIn(name, functionType, calleeNode, arguments);
            const std::int32_t intrinsic = types_->IntrinsicNumber(function);
            // A negative number means the function is no intrinsic. Otherwise the callee node is
            // freed, as the intrinsic node has no place for it, and the argument chain is passed
            // on untouched, with no hidden argument and no reordering.
            if (intrinsic >= 0) {
                delete calleeNode;
                return Intrinsic(TypeId(result), intrinsic, arguments, site);
            }
        }
    }
    CallArguments prepared = PrepareCallArguments(functionType, arguments);
    // With a hidden result the call answers the address of the result area, so it is typed as that
    // pointer.
    const std::int32_t callType = TypeId(prepared.hiddenType != nullptr ? prepared.hiddenType : result);
    auto* call = new CgCallCvm(callType, functionType, prepared.layout, callee, site, calleeNode, prepared.chain);
    call->SetHiddenResultTemporary(prepared.temporary);
    call->SetHiddenResultPosition(prepared.hiddenPosition);
    return ReadHiddenScalar(call, result, prepared.hiddenType, site);
}

// Prepared like Call, but the function comes from the virtual slot: there is no callee node, and
// no test for built-in names or intrinsics.
CgCvm* CgCvmFactory::VCall(const CgVCallCvm::Virtual& slot, const quillc::PaFunctionType* functionType,
                           CgCvm* arguments, const CgCallSite& site) {
    const quillc::PaType* result = types_->ReturnType(functionType);
    CallArguments prepared = PrepareCallArguments(functionType, arguments);
    auto* call = new CgVCallCvm(TypeId(prepared.hiddenType != nullptr ? prepared.hiddenType : result), functionType,
                                prepared.layout, slot, site, prepared.chain);
    call->SetHiddenResultTemporary(prepared.temporary);
    call->SetHiddenResultPosition(prepared.hiddenPosition);
    return ReadHiddenScalar(call, result, prepared.hiddenType, site);
}

CgCvmFactory::CallArguments CgCvmFactory::PrepareCallArguments(const quillc::PaFunctionType* functionType,
                                                               CgCvm* arguments) {
    std::vector<CgCvm*> nodes;
    CgCvm* end = nullptr;
    Unchain(arguments, nodes, end);
    CallArguments prepared;
    int hiddenIndex = -1;
    // Inserted before the layout is made, because the convention has to place the hidden argument
    // together with the others.
    prepared.temporary = AddHiddenResultArgument(functionType, nodes, prepared.hiddenType, hiddenIndex);
    prepared.layout = LayoutArguments(functionType, nodes, prepared.hiddenType != nullptr, hiddenIndex);
    // Translates the hidden argument's index in the old order into its position in the new one.
    // With index 0 and a layout answering 1, 0 the position is 1.
    if (prepared.hiddenType != nullptr)
        for (int position = 0; position < prepared.layout->Count(); ++position)
            if (prepared.layout->ArgumentAt(position) == hiddenIndex) prepared.hiddenPosition = position;
    prepared.chain = Rechain(nodes, end);
    return prepared;
}

CgCvm* CgCvmFactory::ReadHiddenScalar(CgCvm* call, const quillc::PaType* result, const quillc::PaType* hiddenType,
                                      const CgCallSite& site) {
    // A scalar is loaded through the pointer that the call answers. A structure stays an address,
    // which is what Store and Argument take as the source of a block copy.
    if (hiddenType != nullptr && types_->IsScalar(result))
        return new CgIndCvm(BeCvmConstants::kLoad, TypeId(result), 0, site.accessLocations, call);
    return call;
}

CgIntrinsicCvm* CgCvmFactory::Intrinsic(std::int32_t type, std::int32_t number, CgCvm* arguments,
                                        const CgCallSite& site) {
    return new CgIntrinsicCvm(type, number, site, arguments);
}

const quillc::PaType* CgCvmFactory::WidestInteger() {
    // Worked out once and kept for later functions. From a basic integer of 16 bits the walk goes
    // on to 32 and stops there if the next size is 64. The basic integer itself is accepted
    // without a test of its size.
    if (widestInteger_ == nullptr) {
        const quillc::PaType* type = types_->BasicInteger();
        while (type != nullptr) {
            const quillc::PaType* larger = types_->NextLargerInteger(type);
            if (larger == nullptr || types_->BitSize(larger) > 32) break;
            type = larger;
        }
        widestInteger_ = type;
    }
    return widestInteger_;
}

// Answers the type to go to next and clears needsNode when the step changes only the type and not
// the bits. Cast calls it again with the answer until the target is reached.
const quillc::PaType* CgCvmFactory::CastStep(const quillc::PaType* current, const quillc::PaType* target,
                                             bool& needsNode) {
    const BeTypeServices& t = *types_;
    if (t.IsFixedPoint(current) || t.IsFixedPoint(target)) return target;
    const bool wideInteger = t.IsInteger(target) && t.BitSize(target) >= 32;
    // A floating value goes straight to another floating type or to an integer of at least 32
    // bits. For a smaller integer it first becomes the widest integer, and the following steps
    // narrow that: to 8 bits by way of 32 and 16.
    if (t.IsFloating(current)) return t.IsFloating(target) || wideInteger ? target : WidestInteger();
    // Only integers of at least 32 bits convert directly to floating. For others the target is
    // replaced for this step alone: an 8-bit integer goes to 16 bits, then to 32, and the step
    // after that reaches the floating type.
    if (t.IsFloating(target) && !(t.IsInteger(current) && t.BitSize(current) >= 32)) target = WidestInteger();
    const std::uint32_t bits = t.BitSize(current);
    // Floating and fixed-point types are dealt with above, so what is no integer here has to be a
    // pointer on its way to an integer or another pointer.
    if (!t.IsInteger(current)) {
        if (!t.IsPointer(current) || (!t.IsInteger(target) && !t.IsPointer(target))) {
            FactoryError("Illegal type");
            return nullptr;
        }
        if (t.IsPointer(target)) return target;
        // A pointer is first taken as an integer of its own size and then resized like one. From a
        // 64-bit pointer to a 32-bit integer this step climbs from 32 to 64 bits and needs no
        // node; the next step narrows 64 to 32.
        if (bits != t.BitSize(target)) {
            // The integer of the target's kind with the pointer's size, walking the target's sizes.
            const quillc::PaType* step = target;
            while (step != nullptr && t.BitSize(step) > bits) step = t.NextSmallerInteger(step);
            while (step != nullptr && t.BitSize(step) < bits) step = t.NextLargerInteger(step);
            // No integer of the target's kind is as large as the pointer, so the conversion is
            // made in one step.
            if (step == nullptr) return target;
            step = t.UnderlyingInteger(step);
            if (t.BitSize(step) == bits) needsNode = false;
            return step;
        }
        needsNode = false;
        return t.UnderlyingInteger(target);
    }
    const std::uint32_t targetBits = t.BitSize(target);
    if (bits == targetBits) {
        // Integers of equal size differ only in type, so no node is made. An integer going to a
        // pointer or floating type of the same size keeps its node.
        if (t.IsInteger(target)) needsNode = false;
        return target;
    }
    // Moves one size at a time and takes the target itself as soon as the next size would reach or
    // pass it. From 8 to 32 bits the first step gives 16; the second finds 32 and answers the
    // target, so the conversion ends on the exact type asked for.
    const quillc::PaType* next = bits > targetBits ? t.NextSmallerInteger(current) : t.NextLargerInteger(current);
    if (next == nullptr || (bits > targetBits ? t.BitSize(next) <= targetBits : t.BitSize(next) >= targetBits))
        return target;
    return next;
}

CgCvm* CgCvmFactory::Cast(const quillc::PaType* target, const quillc::PaType* source, CgCvm* operand) {
    if (operand == nullptr) return nullptr;
    const std::int32_t targetId = TypeId(target);
    // Types are compared by id, so two types that share an id need no conversion and the operand
    // comes back as it is.
    if (TypeId(source) == targetId) return operand;
    const quillc::PaType* current = source;
    // A conversion passes each integer size once; more steps than that is a broken type model.
    for (int steps = 0; steps < 16 && TypeId(current) != targetId; ++steps) {
        bool needsNode = true;
        const quillc::PaType* next = CastStep(current, target, needsNode);
        // The step has failed: the answer is the operand with the conversions made so far.
        if (next == nullptr) return operand;
        // The interface has a say in steps that involve a pointer, a fixed-point type or a source
        // that is no integer; steps from integer to integer are left as they are. Its choice
        // replaces the next type only when the id belongs to a known type.
        if (types_->IsPointer(current) || types_->IsPointer(next) || types_->IsFixedPoint(current) ||
            types_->IsFixedPoint(next) || !types_->IsInteger(current)) {
            const std::int32_t chosen = interface_->ConversionStep(TypeId(current), TypeId(next), targetId, needsNode);
            if (chosen != TypeId(next) && types_->TypeOfId(chosen) != nullptr) next = types_->TypeOfId(chosen);
        }
        if (needsNode) operand = new CgCastCvm(TypeId(next), TypeId(current), operand);
        // Advances even when no node was made, so the next conversion node names the retyped
        // source and not the type before it.
        current = next;
    }
    if (TypeId(current) != targetId) FactoryError("Illegal type");
    return operand;
}

CgBitCvm* CgCvmFactory::Bit(std::int32_t kind, std::uint8_t accessFlag, std::int32_t type, std::int32_t offset,
                            std::int32_t width, BeLocationSet* locations, CgCvm* op1, CgCvm* op2) {
    if (kind != BeCvmConstants::kBitLoad && kind != BeCvmConstants::kBitStore && kind != BeCvmConstants::kBitTest)
        return Refuse<CgBitCvm>(kind, op1, op2);
    // A bit test works from bit 0, so its operand has to be positioned beforehand.
    GeAssert(kind != BeCvmConstants::kBitTest || offset == 0, "Illegal offset (%u)", static_cast<unsigned>(offset));
    return new CgBitCvm(kind, type, accessFlag, offset, width, locations, op1, op2);
}

CgIncDecCvm* CgCvmFactory::IncDec(std::int32_t kind, std::uint8_t accessFlag, std::int32_t type, std::int32_t step,
                                  BeLocationSet* locations, CgCvm* op1) {
    if (!BeCvmConstants::IsIncDec(kind)) return Refuse<CgIncDecCvm>(kind, op1);
    return new CgIncDecCvm(kind, type, accessFlag, step, locations, op1);
}

CgVSwitchCvm* CgCvmFactory::VSwitch(std::int32_t type, BeSwitchTable* table, CgCvm* selector) {
    return new CgVSwitchCvm(type, table, selector);
}

BeSwitchTableInsert* CgCvmFactory::SwitchTable(CgLabelCvm* defaultLabel) {
    switchTables_.push_back(std::make_unique<CgSwitchTableInsert>());
    CgSwitchTableInsert* table = switchTables_.back().get();
    // A null label leaves the table with a null default.
    table->InsertDefault(defaultLabel != nullptr ? defaultLabel->Label() : nullptr);
    return table;
}

CgIndCvm* CgCvmFactory::Ind(std::int32_t kind, std::uint8_t accessFlag, std::int32_t type, BeLocationSet* locations,
                            CgCvm* op1, CgCvm* op2) {
    // Tested ahead of the general check because it gets a node class of its own, which has one
    // operand; the second is freed here.
    if (kind == BeCvmConstants::kInitAuto) {
        delete op2;
        return new CgInitAutoCvm(type, op1);
    }
    if (!BeCvmConstants::IsIndirection(kind)) return Refuse<CgIndCvm>(kind, op1, op2);
    return new CgIndCvm(kind, type, accessFlag, locations, op1, op2);
}

CgCvm* CgCvmFactory::AddressedVariable(CgCvm* destination) {
    // The address lies in Op1 of conversions and offsets and in Op2 of indirect-address nodes. The
    // walk ends at the first other node, which counts only if it is a variable or object address;
    // a computed pointer gives null.
    while (destination) {
        const std::int32_t kind = destination->Kind();
        if (kind == BeCvmConstants::kCast || kind == BeCvmConstants::kAddOffset) {
            destination = destination->Op1();
        } else if (kind == BeCvmConstants::kIndirectAddress || kind == BeCvmConstants::kIndirectAddressAlternate) {
            destination = destination->Op2();
        } else {
            break;
        }
    }
    return destination && (destination->Kind() == BeCvmConstants::kVariableAddress ||
                           destination->Kind() == BeCvmConstants::kObjectAddress)
               ? destination
               : nullptr;
}

CgIndCvm* CgCvmFactory::Store(std::int32_t kind, std::uint8_t accessFlag, std::int32_t type, BeLocationSet* locations,
                              CgCvm* destination, CgCvm* value, const quillc::PaType* storedType) {
    if (kind != BeCvmConstants::kStore && kind != BeCvmConstants::kStoreAlternate)
        return Refuse<CgStoreIndCvm>(kind, destination, value);
    // Tells whether the store overwrites the variable completely. It stays false when the
    // destination names no variable.
    bool full = false;
    if (CgCvm* variable = AddressedVariable(destination)) {
        // -1 stands for an unknown size, and an unknown size on either side keeps the store from
        // counting as full.
        std::int64_t stored = -1, whole = -1;
        if (types_ != nullptr) {
            stored = types_->Size(types_->TypeOfId(type));
            const CgVariableLocation* location = variable->ReferencedLocation();
            whole = location != nullptr ? types_->Size(location->Type()) : -1;
        } else {
            stored = sizes_.ofType ? sizes_.ofType(type) : -1;
            whole = sizes_.ofVariable ? sizes_.ofVariable(variable->ReferencedLocation()) : -1;
        }
        // Storing 4 bytes into a variable of 4 is full, storing 2 bytes into it is not.
        full = stored >= 0 && whole >= 0 && stored >= whole;
    }
    if (types_ == nullptr || !types_->IsSpecialLong(type))
        return new CgStoreIndCvm(kind, type, accessFlag, full, locations, destination, value);
    // A block move: a loaded value is copied from where it lies; a call's value is the address
    // of its result.
    BeLocationSet* sourceLocations = nullptr;
    CgCvm* source = AddressOfValue(value, sourceLocations);
    // Type ids tell structures apart only from scalars: the size is the stored type's own.
    const quillc::PaType* stored = storedType != nullptr ? storedType : types_->TypeOfId(type);
    // The node takes the destination's type, an address, and not the type of the structure, so a
    // block move must have a destination.
    return new CgMoveLongCvm(destination->TypeId(), accessFlag, full, static_cast<std::int32_t>(types_->Size(stored)),
                             types_->Alignment(stored), locations, sourceLocations, destination, source);
}

CgCvm* CgCvmFactory::AddressOfValue(CgCvm* value, BeLocationSet*& locations) {
    locations = nullptr;
    if (value == nullptr || value->Kind() != BeCvmConstants::kLoad) return value;
    // Read before the node is deleted; the set itself belongs to the forest when it came from
    // NewLocationSet or SingleLocationSet.
    locations = value->LocationSet();
    CgCvm* address = value->Op1();
    // Cleared so that deleting the load does not take the address with it.
    value->SetOp1(nullptr);
    delete value;
    return address;
}

CgQMarkCvm* CgCvmFactory::QMark(std::int32_t type, CgCvm* op1, CgCvm* op2, const void* reference) {
    return new CgQMarkCvm(type, op1, op2, reference);
}

CgCvm* CgCvmFactory::Expression(std::int32_t kind, std::int32_t type, CgCvm* op1, CgCvm* op2) {
    // These kinds need no more than the two operands. The kinds below have a node class, a type
    // rule or a convention of their own.
    if (kind == BeCvmConstants::kArgumentEnd || kind == BeCvmConstants::kNoSuccessor || kind == BeCvmConstants::kCast ||
        kind == BeCvmConstants::kQMark || BeCvmConstants::IsPlainOperator(kind))
        return new CgCvm(kind, type, op1, op2);
    if (kind == BeCvmConstants::kArgument) return new CgParaCvm(type, nullptr, op1, op2);
    if (kind == BeCvmConstants::kReturn) return Return(type, op1);
    // The statement takes the type of its expression, and the type passed in is not used.
    if (kind == BeCvmConstants::kExpressionStatement) return new CgCvm(kind, op1 ? op1->TypeId() : voidType_, op1, op2);
    return Refuse<CgCvm>(kind, op1, op2);
}

CgCvm* CgCvmFactory::Return(std::int32_t type, CgCvm* value) {
    // Without a hidden result pointer the value simply hangs under the return node.
    if (hiddenResultPointer_ == nullptr || types_ == nullptr) return new CgCvm(BeCvmConstants::kReturn, type, value);
    // The value goes where the incoming hidden pointer points; the function answers the pointer.
    const quillc::PaType* pointerType = hiddenResultPointer_->Type();
    const std::int32_t pointer = TypeId(pointerType);
    // Makes a new load at each use: the store and the return node both need one, and a node can
    // hang in one tree only.
    auto loadPointer = [&] {
        return new CgIndCvm(BeCvmConstants::kLoad, pointer, 0, SingleLocationSet(hiddenResultPointer_),
                            OwnReference(hiddenResultPointer_));
    };
    if (value != nullptr) {
        CgCvm* store = Store(BeCvmConstants::kStore, 0, value->TypeId(), NewLocationSet(), loadPointer(), value,
                             types_->Pointee(pointerType));
        // The store becomes a root of its own here, ahead of the return node, which the caller
        // adds afterwards. The result is thus in place before the function returns.
        AddRoot(new CgCvm(BeCvmConstants::kExpressionStatement, store->TypeId(), store));
    }
    return new CgCvm(BeCvmConstants::kReturn, pointer, loadPointer());
}

void CgCvmFactory::Enter(DiStatement* statement, GeRcPtr<GeRcObjectShare> holder) {
    forest_->Enter(statement, std::move(holder));
}

void CgCvmFactory::AddRoot(CgCvm* root) {
    // A refused node comes back as null and may be passed on here without a test.
    if (!root) return;
    // The parent links are set for the whole tree once it is complete, with null above the root.
    root->LinkParents(nullptr);
    forest_->AddRoot(root);
}

void CgCvmFactory::EndBlock() { forest_->EndBlock(); }

CgLocationSet* CgCvmFactory::NewLocationSet() { return forest_->CreateLocationSet(); }

CgLocationSet* CgCvmFactory::SingleLocationSet(CgVariableLocation* location) {
    CgLocationSet* set = forest_->CreateLocationSet();
    // A null location gives an empty set.
    if (location != nullptr) set->Insert(location);
    return set;
}

// Builds a load from one location and a store into another, each with a set naming its location.
// The finished statement goes to the forest's entry copies and not to its ordinary roots.
void CgCvmFactory::CopyStatement(const quillc::PaType* sourceType, CgVariableLocation* source,
                                 const quillc::PaType* destinationType, CgVariableLocation* destination,
                                 bool convert) {
    CgCvm* value = new CgIndCvm(BeCvmConstants::kLoad, TypeId(sourceType), 0, SingleLocationSet(source),
                                OwnReference(source));
    // Applied between the load and the store, so the load still reads the type in which the value
    // arrived.
    if (convert) value = Cast(destinationType, sourceType, value);
    CgCvm* store = Store(BeCvmConstants::kStore, 0, TypeId(destinationType), SingleLocationSet(destination),
                         OwnReference(destination), value, destinationType);
    CgCvm* root = new CgCvm(BeCvmConstants::kExpressionStatement, store->TypeId(), store);
    root->LinkParents(nullptr);
    forest_->AddEntryCopy(root);
}

CgVariableLocation* CgCvmFactory::Variable(const quillc::PaType* type, bool registerCandidate, const void* symbol,
                                           std::int32_t offset, bool flagA) {
    CgLocationTable& table = info_->Locations();
    CgVariableLocation* location = registerCandidate ? table.RegisterCandidate(type, symbol, offset)
                                                     : table.MemoryLocation(type, symbol, offset);
    // The flag is only ever set: false leaves a location that has it already unchanged. Parameter
    // and Constant treat it the same way.
    if (flagA) location->SetFlagA(true);
    return location;
}

CgVariableLocation* CgCvmFactory::Parameter(const void* symbol, const quillc::PaType* declaredType,
                                            bool registerCandidate, bool makeVariable, int index, bool flagA) {
    BeArgumentLayout& layout = *info_->ArgumentLayout();
    // Callers count declared parameters, the layout counts the hidden one too. With the hidden
    // argument at 0, parameters 0 and 1 become 1 and 2; with it at 2, they keep their numbers.
    if (layout.HasHiddenResult() && layout.HiddenResultIndex() <= index) ++index;
    const CgFunctionArgument* record = layout.Argument(index);
    if (record == nullptr) return nullptr;
    CgLocationTable& table = info_->Locations();
    // A parameter that arrives in another type than it is declared in (a definition without
    // prototype receives promoted values) is converted into a variable of its own.
    const quillc::PaType* passedType = record->Type() != nullptr ? record->Type() : declaredType;
    // An example is a float parameter that arrives as a double. The incoming location is then made
    // without the symbol, which belongs to the converted variable alone.
    const bool convert = TypeId(passedType) != TypeId(declaredType);
    CgVariableLocation* incoming =
        table.ParameterLocation(convert ? passedType : declaredType, convert ? nullptr : symbol, index, *record, 0);
    // The incoming location has been entered in the table by now, even though no variable is
    // wanted and the answer is null.
    if (!makeVariable) return nullptr;
    // A structure stays where it arrived, in memory.
    if (types_ != nullptr && types_->IsSpecialLong(TypeId(declaredType))) registerCandidate = false;
    CgVariableLocation* body = registerCandidate ? table.RegisterCandidate(declaredType, symbol, 0)
                                                 : table.MemoryLocation(declaredType, symbol, 0);
    if (flagA) body->SetFlagA(true);
    // When the table answers the incoming location itself as the variable, the value is in place
    // and no copy is made.
    if (body != incoming && incoming != nullptr) CopyStatement(passedType, incoming, declaredType, body, convert);
    return body;
}

CgVariableLocation* CgCvmFactory::Constant(const quillc::PaType* type, bool inRegister, std::int32_t value,
                                           bool flagA) {
    // Constants get a location in the table only; asking for one in a register is reported and
    // answered with null.
    if (inRegister) {
        MsConsole::Instance().InternalError("CgCvmFactory::Constant", "Can't handle register  constants");
        return nullptr;
    }
    CgVariableLocation* location = info_->Locations().ConstantLocation(type, value);
    if (flagA) location->SetFlagA(true);
    return location;
}
