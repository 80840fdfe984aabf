/*
 * Turns what the recorder reports into symbols, scopes and location states. A function body goes
 * through three steps: OpenFunction registers it under its scope, CreateBlock and
 * CreateAutoVariable collect offsets and states in that entry, and FunctionEnded makes tables of
 * them and drops the entry. Static variables skip this path and store their label and states at
 * once. Creating a symbol needs the module table to be set first. Scopes travel through the
 * recorder as untyped handles.
 */
#include "debugger/kernel/tavroinfo/TavroSymbolBuilder.h"

#include "ToolUtil/debuginfo/OgLocationFrameAddress.h"
#include "ToolUtil/debuginfo/OgLocationLiteral.h"
#include "ToolUtil/debuginfo/OgLocationRegister.h"
#include "debugger/kernel/model/DiVariableExpression.h"
#include "ToolUtil/tavroformat/TvRecordInput.h"
#include "debugger/kernel/tavro/TvModuleTable.h"
#include "debugger/kernel/tavro/TvNamesAndTypes.h"
#include "debugger/kernel/tavro/TvSymbolSet.h"
#include "debugger/kernel/tavro/TvTypePrinter.h"
#include "debugger/kernel/tavroinfo/DuTavroVarInfo.h"
#include "debugger/kernel/tavroinfo/NamesLookup.h"
#include "debugger/kernel/typemodel/DuScopeMembers.h"
#include "debugger/kernel/typemodel/OgAttributeSet.h"
#include "debugger/kernel/typemodel/PaType.h"

using namespace dbginfo;

namespace {

// The position in the vector is the attribute number: true, false, true sets attributes 0 and 2.
OgAttributeSet AttributesOf(const std::vector<bool>& bits) {
    OgAttributeSet set;
    for (std::size_t bit = 0; bit < bits.size(); ++bit)
        if (bits[bit]) set = set.With(static_cast<std::uint16_t>(bit), true);
    return set;
}

DuScopeMembers* AsScope(void* handle) { return static_cast<DuScopeMembers*>(handle); }

// Negative module numbers fall back to 0, so -1 and 0 give the same result.
std::uint32_t ModuleNumber(std::int32_t module) { return module < 0 ? 0 : static_cast<std::uint32_t>(module); }

}  // namespace

const TvModuleTable& TavroSymbolBuilder::Table() const {
    // The pointer is null until SetModuleTable is called, so an early record ends in a format
    // error instead of a null dereference.
    if (!table_) throw TvFormatError("Symbol record before the names and types of the file");
    return *table_;
}

// For records that cannot do without a name: an unknown index throws here, while NameText and
// NameIsBlock answer it with an empty string or false.
const scoped_name_rec* TavroSymbolBuilder::RequireName(std::uint32_t nameIndex) const {
    const scoped_name_rec* name = Table().Name(nameIndex);
    if (!name) throw TvFormatError("Symbol record with an unknown name index " + std::to_string(nameIndex));
    return name;
}

const PaType* TavroSymbolBuilder::TypeOf(std::uint32_t typeIndex) const {
    // Index 0 stands for no type and is answered before the table is touched, so it cannot throw.
    return typeIndex ? Table().Type(typeIndex) : nullptr;
}

// The size is filled in for data types only and the signedness for integer types only; otherwise
// those fields keep the defaults of TypeFacts.
TvVariableInfoOld::Builder::TypeFacts TavroSymbolBuilder::Type(std::uint32_t typeIndex) {
    TypeFacts facts;
    const PaType* type = TypeOf(typeIndex);
    if (!type) return facts;
    facts.exists = true;
    facts.isFunction = type->AsFunctionType() != nullptr;
    if (const PaDataType* data = type->AsDataType()) facts.size = data->Size();
    if (const PaIntegerType* integer = type->AsIntegerType()) facts.isSigned = integer->IsSigned();
    return facts;
}

std::string TavroSymbolBuilder::NameText(std::uint32_t nameIndex) {
    const scoped_name_rec* name = Table().Name(nameIndex);
    if (!name) return std::string();
    // The text may be null even for a known name, and a std::string must not be built from a null
    // pointer.
    const char* text = scoped_name_text(names_.Universe(), name);
    return text ? text : std::string();
}

bool TavroSymbolBuilder::NameIsBlock(std::uint32_t nameIndex) {
    const scoped_name_rec* name = Table().Name(nameIndex);
    return name && name->kind == Scoped_BLOCK;
}

// The attribute bits that the format passes on without giving them a meaning of its own are
// kept in the function's flags: bit 0 and bit 1 as its two properties, the kind and variant
// fields as its special-member and member kinds, the second word's bits as its explicit and
// intrinsic flags.
const PaSymbol* TavroSymbolBuilder::CreateFunction(const TvVariableInfoOld::FunctionDefinition& function,
                                                   const std::map<std::uint64_t, std::uint64_t>& frameSizes) {
    TvFunctionFlags flags;
    flags.propertyA = function.attributeBit0;
    flags.propertyB = function.attributeBit1;
    flags.specialMemberKind = function.kind;
    flags.memberKind = function.variant;
    flags.isExplicit = function.secondWordBit10;
    flags.intrinsic = function.secondWordBit11;
    const PaFunctionSymbol* symbol = names_.SymbolSet().CreateFunction(
        &Table(), RequireName(function.nameIndex), TypeOf(function.typeIndex), function.declaration,
        ModuleNumber(function.module), function.isPublic, function.access, flags,
        AttributesOf(function.attributeList));
    if (symbol) {
        variables_.SetLabel(symbol, function.address);
        // An empty map is not stored, so a function without frame sizes has no entry from here.
        if (!frameSizes.empty()) variables_.SetFrameSizes(symbol, frameSizes);
    }
    return symbol;
}

const PaSymbol* TavroSymbolBuilder::CreateGlobalVariable(const TvVariableInfoOld::VariableDefinition& variable) {
    const PaVariableSymbol* symbol = names_.SymbolSet().CreateGlobalVariable(
        &Table(), RequireName(variable.nameIndex), TypeOf(variable.typeIndex), variable.declaration,
        DiSourceRange(), ModuleNumber(variable.module), variable.isPublic, variable.access,
        TvSymbolSet::VariableFlags(), OgAttributeSet());
    if (symbol) {
        variables_.SetLabel(symbol, variable.address);
        RecordStaticStates(symbol, variable);
    }
    return symbol;
}

// Works like a global variable, except that the symbol goes into the given scope and no access
// level is passed. Its states are stored by module straight away, so they do not depend on
// FunctionEnded.
const PaSymbol* TavroSymbolBuilder::CreateStaticLocal(void* function,
                                                      const TvVariableInfoOld::VariableDefinition& variable) {
    const PaVariableSymbol* symbol = names_.SymbolSet().CreateStaticLocal(
        &Table(), RequireName(variable.nameIndex), TypeOf(variable.typeIndex), variable.declaration,
        DiSourceRange(), AsScope(function), ModuleNumber(variable.module), variable.isPublic,
        TvSymbolSet::VariableFlags(), OgAttributeSet());
    if (symbol) {
        variables_.SetLabel(symbol, variable.address);
        RecordStaticStates(symbol, variable);
    }
    return symbol;
}

// Builds one expression according to the location's kind. Where a names block, frame or register
// cannot be found it returns the default state early, and the callers store that state like any
// other, so the gap stays visible at its own offset.
DiVariableState TavroSymbolBuilder::StateOf(const TvVariableInfoOld::Location& location) {
    using Location = TvVariableInfoOld::Location;
    DiVariableExpressionPtr expression;
    std::int32_t kind = DiVariableState::kReadWrite;
    switch (location.kind) {
    case Location::kAbsolute:
        // The 64-bit address is passed as its low and high halves: 0x100000020 becomes 0x20 and 1.
        expression = DiVariableExpression::Location(
            OgLocationLiteral::Create(static_cast<std::uint32_t>(location.address),
                                      static_cast<std::uint32_t>(location.address >> 32)),
            location.size, static_cast<std::int32_t>(location.space));
        break;
    case Location::kFrameRelative:
    case Location::kFrameZone: {
        // The selector chooses the names block, and the frame number counts within that block, so
        // both must resolve before an address can be formed.
        const OgCfiNamesPtr names = frames_.Lookup(location.selector);
        if (!names.Get()) return DiVariableState();
        const OgCfiFrameRef frame = names.Frame(location.frame);
        if (!frame.IsSet()) return DiVariableState();
        // A zone location carries its address as a literal, while a frame-relative one adds a
        // signed offset to the frame's address, so -8 means 8 below it. Both take the memory type
        // from the frame and not from the location.
        OgLocationExprPtr address =
            location.kind == Location::kFrameZone
                ? OgLocationLiteral::Create(static_cast<std::uint32_t>(location.address),
                                            static_cast<std::uint32_t>(location.address >> 32))
                : OgLocationFrameAddress::Create(frame) + OgLocationLiteral::CreateSigned(location.offset);
        expression = DiVariableExpression::Location(address, location.size, frame.MemoryType());
        break;
    }
    case Location::kRegister: {
        // The number names a resource tuple when the file has that many; else a register of
        // names block 0. A tuple lists its registers in the order the value is laid over them.
        const OgRegisterListPtr tuple = tuples_.Lookup(location.registerNumber);
        if (tuple.IsSet()) {
            expression = DiVariableExpression::Tuple(tuple, false);
            break;
        }
        // A tuple that exists but does not decode also ends up here, since Lookup answers it in
        // the same way as a number beyond the last record.
        const OgCfiNamesPtr names = frames_.Lookup(0);
        if (!names.Get()) return DiVariableState();
        const OgCfiResourceRef resource = names.Resource(location.registerNumber);
        if (!resource.IsSet()) return DiVariableState();
        expression = DiVariableExpression::Location(OgLocationRegister::Create(resource), location.size);
        break;
    }
    case Location::kConstant:
        expression = location.isSigned ? DiVariableExpression::Signed(location.constant)
                                       : DiVariableExpression::Unsigned(static_cast<std::uint64_t>(location.constant));
        // A constant has no storage to write to, so its state allows reading only.
        kind = DiVariableState::kRead;
        break;
    case Location::kNone: return DiVariableState();
    }
    DiVariableState state(kind);
    state.Add(expression);
    return state;
}

// Before the first of its locations (and where a location cannot be named) the variable lives at
// its static address, which the model answers from its label.
void TavroSymbolBuilder::RecordStaticStates(const PaSymbol* symbol,
                                            const TvVariableInfoOld::VariableDefinition& variable) {
    // With no locations no table is stored, and the label set by the caller remains the only
    // answer.
    if (variable.locations.empty()) return;
    DiLocationTable states{DiVariableState()};
    // Each start counts from the variable's own position: position value 0x1000 and start 0x10
    // give label value 0x1010.
    for (const TvVariableInfoOld::Location& location : variable.locations)
        states.Add(TvLabel(TvLabel::kAbs, variable.position.Index(), variable.position.Value() + location.start),
                   StateOf(location));
    variables_.SetStaticStates(ModuleNumber(variable.module), symbol, std::move(states));
}

// The recorder tells where a variable stands from the start of its block; the function's state
// tables count from the function's start, so a lexical block's own offset is added.
const PaSymbol* TavroSymbolBuilder::CreateAutoVariable(void* function, void* block,
                                                       const TvVariableInfoOld::VariableDefinition& variable) {
    // The symbol belongs to the block's scope, but its states are gathered under the enclosing
    // function, because the finished tables cover whole functions.
    const PaSymbol* symbol = names_.SymbolSet().CreateAutoVariable(
        &Table(), RequireName(variable.nameIndex), TypeOf(variable.typeIndex), variable.declaration, DiSourceRange(),
        AsScope(block), ModuleNumber(variable.module), TvSymbolSet::VariableFlags(), OgAttributeSet());
    const auto open = openFunctions_.find(AsScope(function));
    // Without an open body there is nowhere to gather states, so the symbol is returned without
    // locations.
    if (!symbol || open == openFunctions_.end()) return symbol;
    std::uint32_t blockOffset = 0;
    if (block != function) {
        const auto found = open->second.blockOffsets.find(AsScope(block));
        // A block that CreateBlock did not register for this function has no known offset; leaving
        // the states out avoids placing them at wrong offsets.
        if (found == open->second.blockOffsets.end()) return symbol;
        blockOffset = found->second;
    }
    // The lookup creates the entry even when there are no locations, so FunctionEnded still makes
    // an empty table for the variable.
    auto& states = open->second.states[symbol];
    // Three offsets add up: a block at 0x20, a variable 4 into it and a location starting at 8
    // give 0x2C from the function's start.
    for (const TvVariableInfoOld::Location& location : variable.locations)
        states.emplace_back(blockOffset + variable.offsetInBlock + location.start, StateOf(location));
    return symbol;
}

const PaSymbol* TavroSymbolBuilder::CreateUnlocatedVariable(void* function,
                                                            const TvVariableInfoOld::VariableDefinition& variable) {
    // Passing the function as its own block puts the symbol in the outermost scope and keeps the
    // block offset at 0.
    return CreateAutoVariable(function, function, variable);
}

void TavroSymbolBuilder::CreateTypeName(void* function, std::uint32_t nameIndex, std::uint32_t typeIndex) {
    // The call carries no module number, so the one from the latest ModuleStarted is used.
    names_.SymbolSet().CreateTypedef(&Table(), RequireName(nameIndex), TypeOf(typeIndex), DiSourceRange(),
                                     DiSourceRange(), AsScope(function), ModuleNumber(module_), 0);
}

const PaSymbol* TavroSymbolBuilder::CreateAsmSymbol(std::uint32_t nameIndex, std::int32_t module, bool isPublic,
                                                    const TvLabel& address) {
    const PaAsmSymbol* symbol = names_.SymbolSet().CreateAsmSymbol(
        &Table(), RequireName(nameIndex), DiSourceRange(), ModuleNumber(module), isPublic, address.Index(),
        address.Value());
    // The address goes to the variable information as well as into the symbol, so label lookups
    // treat assembler symbols like functions and variables.
    if (symbol) variables_.SetLabel(symbol, address);
    return symbol;
}

void* TavroSymbolBuilder::OpenFunction(std::uint32_t nameIndex, const TvLabel& start, const DiSourceRange& range) {
    const scoped_name_rec* name = RequireName(nameIndex);
    // This finds only symbols already in the set, so the function's symbol has to be created
    // before its body is opened. If the name is missing or belongs to something other than a
    // function, the scope is added with a null function.
    const PaSymbol* symbol = names_.SymbolSet().FindAny(name, nullptr, ModuleNumber(module_));
    const PaFunctionSymbol* function = symbol ? symbol->AsFunctionSymbol() : nullptr;
    DuScopeMembers* scope = names_.SymbolSet().AddScope(name, range, function);
    // The scope pointer is both the key here and the handle returned, so later calls must pass
    // back exactly this value. Opening the same scope again replaces what was collected.
    openFunctions_[scope] = FunctionBody{start, {}, {}};
    return scope;
}

void* TavroSymbolBuilder::CreateBlock(void* function, void* parent, std::uint32_t nameIndex, const TvLabel& start,
                                      const DiSourceRange& range) {
    const scoped_name_rec* name = RequireName(nameIndex);
    DuScopeMembers* scope = names_.SymbolSet().AddScope(name, range, name->block_number, AsScope(parent));
    const auto open = openFunctions_.find(AsScope(function));
    // The offset is taken from the function's start and not from the parent block: with the
    // function at 0x100, the parent at 0x120 and this block at 0x130, it is 0x30. Variables can
    // then add one offset however deep the nesting is.
    if (scope && open != openFunctions_.end())
        open->second.blockOffsets[scope] = TvVariableInfoOld::SubtractLabels(start, open->second.start);
    return scope;
}

// Closes a body opened by OpenFunction; an unknown or already ended handle is ignored. The size
// arrives only now, which is why the states are collected first and the tables, which need it, are
// built here.
void TavroSymbolBuilder::FunctionEnded(void* function, std::uint32_t size) {
    const auto open = openFunctions_.find(AsScope(function));
    if (open == openFunctions_.end()) return;
    auto tables = std::make_shared<DuTavroVarInfo::StateTables>();
    for (const auto& [symbol, states] : open->second.states) {
        DiPieceTable& table = tables->emplace(symbol, DiPieceTable(size)).first->second;
        for (const auto& [offset, state] : states) table.Add(offset, state);
    }
    variables_.AddScope({open->second.start, size, open->first, std::move(tables)});
    // This must come last, since the scope entry above still reads the start and the key through
    // this iterator. Afterwards an automatic variable of this function would get its symbol but no
    // states.
    openFunctions_.erase(open);
}

void TavroSymbolBuilder::DefineSegment(const std::string& name, const TvLabel& start, std::uint32_t size) {
    variables_.AddSegment({name, start, size});
}

// The modes arrive as one complete map, each entry marking a change at its label, and replace
// nothing piecemeal: the finished keeper is handed over in one step.
void TavroSymbolBuilder::FileComplete(const TvVariableInfoOld::AsmModeMap& asmModes) {
    TvAsmModeBuilder modes;
    for (const auto& [label, mode] : asmModes) modes.InsertModeChange(label, mode);
    variables_.SetAsmModes(modes.ExtractKeeper());
}
