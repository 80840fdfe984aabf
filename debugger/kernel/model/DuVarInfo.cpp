/*
 * Collects a program's debug symbols in a table and a location map, and answers from them where a
 * variable is, what it holds and which symbols are in scope. Building comes first: the Add methods
 * fill the table, the map and the list of code ranges, and FinishRanges then cuts the ranges into
 * sections, without which scope queries find nothing. A read or write goes from a symbol to its
 * state at the context's location, on to that state's first expression, and from there to constant
 * bytes or the fragment functions. Scope queries choose one code range for the context and climb
 * outward from its innermost block.
 */
#include "debugger/kernel/model/DuVarInfo.h"

#include <algorithm>
#include <iterator>
#include <set>

#include "ToolUtil/debuginfo/OgCfiResourceRef.h"
#include "ToolUtil/debuginfo/OgLocationEvaluator.h"
#include "ToolUtil/debuginfo/OgLocationLiteral.h"
#include "ToolUtil/ssvalue/SsIntegralType.h"
#include "ToolUtil/ssvalue/SsValue.h"
#include "debugger/kernel/model/DeSubExprException.h"
#include "debugger/kernel/model/DuAnonymousUnionSymbol.h"
#include "debugger/kernel/model/DuAsmLabelSymbol.h"
#include "debugger/kernel/model/DuAsmVariableSymbol.h"
#include "debugger/kernel/model/DuContext.h"
#include "debugger/kernel/model/DuDebugInfo.h"
#include "debugger/kernel/model/DuEnumSymbol.h"
#include "debugger/kernel/model/DuEnumTagSymbol.h"
#include "debugger/kernel/model/DuStructUnionTagSymbol.h"
#include "debugger/kernel/model/DuTargetTables.h"
#include "debugger/kernel/model/DuVarAccess.h"
#include "debugger/kernel/model/DuVarFragments.h"
#include "debugger/kernel/model/VariableExprLoader.h"
#include "debugger/kernel/typemodel/DuScopeMembers.h"
#include "debugger/kernel/typemodel/PaEnumTypeConstantIterator.h"
#include "debugger/kernel/typemodel/PaSymbol.h"
#include "debugger/kernel/typemodel/PaType.h"

using namespace dbginfo;

namespace {

using Symbols = std::vector<const DuSymbol*>;

bool IsLocal(const PaSymbol* symbol) {
    const PaDataSymbol* data = symbol ? symbol->AsDataSymbol() : nullptr;
    return data && data->IsLocal();
}

bool HasStaticStorage(const PaSymbol* symbol) {
    const PaDataSymbol* data = symbol ? symbol->AsDataSymbol() : nullptr;
    return data && data->HasStaticStorage();
}

const PaType* TypeOf(const PaSymbol* symbol) { return symbol ? symbol->Type() : nullptr; }

// Records where a location expression puts a value: the registers by name and the memory
// places, without touching the target beyond what the expression itself loads.
class LocationCollector : public OgLocationExpr::LocationVisitor {
public:
    // Names are kept in visiting order, because VarHasLocation hands them in that order to the
    // processor when it joins several registers into one name.
    std::int32_t RegisterLocation(const OgCfiResourceRef& resource, std::uint32_t) override {
        registers.push_back(resource.Name());
        return 0;
    }
    std::int32_t MemoryLocation(std::uint64_t address, std::int32_t memoryType, std::uint64_t) override {
        DcLocation location;
        // Only the low 16 bits of the result are tested. Anything set there abandons the visit
        // with error 10, so no half-converted place gets into the list.
        if ((DuProcessor().MemoryKindToLocation(static_cast<std::uint32_t>(memoryType), address, &location) & 0xFFFF) !=
            0)
            throw DeSubExprException(10);
        memory.push_back(location);
        return 0;
    }

    std::vector<std::string> registers;
    std::vector<DcLocation> memory;
};

// A state's symbols of one scope level as kernel symbols (those the model created).
void AppendSymbols(DuScopeMembers::SymbolIterator begin, DuScopeMembers::SymbolIterator end, Symbols& out) {
    for (auto it = begin; it != end; ++it)
        if (const DuSymbol* symbol = DuSymbol::FromPaSymbol(*it)) out.push_back(symbol);
}

// The one candidate that is also in `level`, or null.
const DuSymbol* SingleCommon(Symbols level, Symbols candidates) {
    // Both lists are taken by value because set_intersection needs them sorted by the same order.
    // Duplicates survive the intersection: {a, b, b} and {b, b} give {b, b}, which unique cuts to
    // b, so a repeated symbol still counts as one. Two different common symbols give null, just as
    // none does.
    std::sort(level.begin(), level.end());
    std::sort(candidates.begin(), candidates.end());
    Symbols common;
    std::set_intersection(level.begin(), level.end(), candidates.begin(), candidates.end(), std::back_inserter(common));
    common.erase(std::unique(common.begin(), common.end()), common.end());
    return common.size() == 1 ? common.front() : nullptr;
}

// The names an object-format symbol is qualified by, innermost first: its function for a local,
// else its enclosing classes.
std::vector<std::string> SymbolScopeNames(const PaSymbol& symbol) {
    std::vector<std::string> names;
    const PaSymbolExpanded* expanded = symbol.Expanded();
    if (!expanded) return names;
    if (expanded->IsLocal()) {
        // Climbs to the outermost block, where the function is looked up. Nested blocks add no
        // name, so a local is qualified by one name at most.
        const DuScopeMembers* block = expanded->EnclosingBlock();
        while (block && block->Parent()) block = block->Parent();
        if (block && block->Function()) names.push_back(block->Function()->Name());
        return names;
    }
    // Walks from the nearest class outward, so a member of B declared within A yields {"B", "A"}.
    for (const PaStructureType* enclosing = expanded->EnclosingClass(); enclosing;
         enclosing = enclosing->NamedType())
        names.push_back(enclosing->Tag());
    return names;
}

// Tags and enumeration constants have no object-format symbol of their own: they live where
// their type is declared, in a function (known through the type's typedef) or in classes.
std::vector<std::string> TypeScopeNames(const PaType* type) {
    std::vector<std::string> names;
    if (!type) return names;
    // The typedef takes precedence: the type's own enclosing classes are then not looked at, and a
    // null typedef gives no names.
    if (type->HasTypedef()) {
        const PaSymbol* typedefSymbol = type->Typedef();
        return typedefSymbol ? SymbolScopeNames(*typedefSymbol) : names;
    }
    for (const PaStructureType* enclosing = type->NamedType(); enclosing; enclosing = enclosing->NamedType())
        names.push_back(enclosing->Tag());
    return names;
}

// The names a candidate is qualified by, innermost first.
std::vector<std::string> EnclosingScopeNames(const DuSymbol& candidate) {
    if (candidate.AsEnumSymbol() || candidate.AsEnumTagSymbol() || candidate.AsStructUnionTagSymbol())
        return TypeScopeNames(candidate.GetType());
    const PaSymbol* symbol = candidate.GetPaSymbol();
    return symbol ? SymbolScopeNames(*symbol) : std::vector<std::string>();
}

// Decides whether the last component of a qualified name can be looked up by itself. Empty text
// and text with any other character, as in "operator+", fail; a leading digit does not matter.
bool IsSimpleName(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    });
}

}  // namespace

DuVarInfo::DuVarInfo(DuDebugInfo& model) : model_(model) {}

DuVarInfo::~DuVarInfo() = default;

// Matches the location exactly. The output is replaced, and emptied when nothing is there, so
// results do not add up over calls.
int DuVarInfo::SymbolsAtLocation(const DcLocation& location, std::vector<const DuSymbol*>& out) const {
    const auto found = locations_.find(location);
    out = found == locations_.end() ? std::vector<const DuSymbol*>() : found->second;
    return static_cast<int>(out.size());
}

// With entries at 10, 20 and 30, a query at 20 gives 20 when `exact` is set, else 30 for `next`
// and 10 for the other direction. `exact` is only a first try: without an entry at the location
// the search goes on in the chosen direction.
bool DuVarInfo::FindAtLocationEx(const DcLocation& location, bool next, bool exact, DcLocation& out) const {
    if (exact && locations_.count(location)) {
        out = location;
        return true;
    }
    if (next) {
        // upper_bound passes over an entry at the location itself, so the result is strictly after
        // it.
        const auto after = locations_.upper_bound(location);
        if (after == locations_.end()) return false;
        out = after->first;
        return true;
    }
    // lower_bound finds the first entry not before the location, so the one in front of it is
    // strictly before.
    const auto notBefore = locations_.lower_bound(location);
    if (notBefore == locations_.end() || notBefore == locations_.begin()) return false;
    out = std::prev(notBefore)->first;
    return true;
}

int DuVarInfo::AllSymbols(const DuSymbol::Filter& filter, std::vector<const DuSymbol*>& out) const {
    return table_.All(filter, out);
}

bool DuVarInfo::SymbolLocation(const PaSymbol* symbol, DcLocation& location) const {
    const TvLabel label = SymbolLabel(symbol);
    // A default label stands for a symbol without a place; the caller's location is then left
    // untouched.
    if (label == TvLabel()) return false;
    // A memory type the processor does not know leaves the location as it was.
    DuProcessor().MemoryKindToLocation(label.Index(), label.Value(), &location);
    return true;
}

TvLabel DuVarInfo::SymbolLabel(const PaSymbol*) const { return TvLabel(TvLabel::kAbs, 1, 0); }

DiVariableState DuVarInfo::StaticVariableStates(int, const PaSymbol*, const DcLocation&) const {
    return DiVariableState();
}

// --- Names -------------------------------------------------------------------------------------

int DuVarInfo::SymbolsByName(const std::string& name, const DuSymbol::Filter& filter,
                             std::vector<const DuSymbol*>& out) const {
    // The name is read as an optional module before the first backslash, an optional leading "::"
    // and components parted by "::". "m\::A::B::x" gives module "m", the global mark and the
    // components A, B and x, of which A and B become qualifiers.
    out.clear();
    std::string rest = name;
    std::string module;
    const std::size_t backslash = rest.find('\\');
    const bool hasModule = backslash != std::string::npos;
    if (hasModule) {
        module = rest.substr(0, backslash);
        rest.erase(0, backslash + 1);
    }
    const bool global = rest.compare(0, 2, "::") == 0;
    if (global) rest.erase(0, 2);
    std::vector<std::string> components;
    // At least one component is pushed even for an empty name, so back() below is valid.
    for (std::size_t start = 0;;) {
        const std::size_t colons = rest.find("::", start);
        components.push_back(rest.substr(start, colons == std::string::npos ? std::string::npos : colons - start));
        if (colons == std::string::npos) break;
        start = colons + 2;
    }
    // A last component that is no simple name cannot be trusted to have been split at the right
    // place, so the table is asked for the whole text as given.
    if (!IsSimpleName(components.back())) return table_.FindByName(name, filter, out);
    if (!hasModule && !global && components.size() == 1) return table_.FindByName(name, filter, out);

    Symbols candidates;
    table_.FindByName(components.back(), filter, candidates);
    const std::vector<std::string> qualifiers(components.begin(), components.end() - 1);
    for (const DuSymbol* candidate : candidates) {
        const PaSymbol* symbol = candidate->GetPaSymbol();
        // The module and local tests need an object-format symbol of the candidate's own. Type
        // names, enumeration constants and candidates without such a symbol skip both tests and
        // are judged by their scope names alone.
        const bool ownSymbol = symbol && !candidate->AsTypeNameSymbol() && !candidate->AsEnumSymbol();
        if (hasModule && ownSymbol && model_.ModuleName(symbol) != module) continue;
        if (global && ownSymbol && symbol->Expanded() && symbol->Expanded()->IsLocal()) continue;
        const std::vector<std::string> scopes = EnclosingScopeNames(*candidate);
        // This must come before the comparison, which reads as many scopes as there are qualifiers
        // and would run off a shorter list.
        if (scopes.size() < qualifiers.size()) continue;
        // Qualifiers from the last match the scopes from the innermost.
        if (!std::equal(qualifiers.rbegin(), qualifiers.rend(), scopes.begin())) continue;
        // A module or a leading "::" anchors the name at the outside, so the qualifiers must name
        // the whole chain: "::B::x" with scopes {B, A} has one qualifier for two scopes and is
        // dropped.
        if ((hasModule || global) && scopes.size() != qualifiers.size()) continue;
        out.push_back(candidate);
    }
    return static_cast<int>(out.size());
}

// --- Where a variable is ------------------------------------------------------------------------

DiVariableState DuVarInfo::VariableStateAt(const PaSymbol* symbol, const DcLocation& location) const {
    // Sources are tried from the most to the least specific: the states its scope keeps for a
    // local, then the static variable states, then the plain label. A null symbol gives the
    // default state.
    DiVariableState state;
    if (!symbol) return state;
    if (IsLocal(symbol)) {
        // Ranges come in order of their start, and each one with a state here replaces the state
        // found before, so of overlapping ranges the one that starts last decides.
        for (const Range* range : RangesAt(location)) {
            const DiPieceTable* states = range->scope->States(symbol);
            if (!states) continue;
            const std::uint64_t distance = location.BytesFrom(range->start);
            // The extent is an exclusive bound: 12 bytes into the range, a table with extent 12
            // covers offsets 0 to 11 and gives no state. The test also keeps StateAt from being
            // asked about an offset outside the table.
            if (distance < states->Extent()) state = states->StateAt(static_cast<std::uint32_t>(distance));
        }
        // A static local that its scope keeps no states for still lives at its static address.
        if (state.StateKind() != DiVariableState::kIllegal || !HasStaticStorage(symbol)) return state;
    }
    if (HasStaticStorage(symbol)) {
        DiVariableState found = StaticVariableStates(model_.ModuleIndex(symbol), symbol, location);
        if (found.StateKind() != DiVariableState::kIllegal) return found;
    }
    const TvLabel label = SymbolLabel(symbol);
    if (label == TvLabel()) return state;
    // The label becomes one literal address spanning the type's full size, readable and writable
    // at any code location. The label's index travels along as the memory type, which the fragment
    // functions need to interpret the address.
    DiVariableState plain(DiVariableState::kReadWrite);
    plain.Add(DiVariableExpression::Location(OgLocationLiteral::Create(label.Value(), 0), DuTypeSize(TypeOf(symbol)),
                                             static_cast<std::int32_t>(label.Index())));
    return plain;
}

// Picks the expression to read or write through, always the first one of the state. `strict` is
// passed for writes and accepts only kReadWrite; reads also accept the two weaker states. No
// context location, no expression and any other state all end in error 12.
DiVariableExpressionPtr DuVarInfo::LocationExpression(const PaSymbol* symbol, bool strict,
                                                      const DuContext& context) const {
    DcLocation location;
    if (context.GetLocation(location) != 0) throw DeSubExprException(12);
    const DiVariableState state = VariableStateAt(symbol, location);
    // Must precede the switch, whose cases take front() without looking.
    if (state.Expressions().empty()) throw DeSubExprException(12);
    switch (state.StateKind()) {
    case DiVariableState::kReadWrite:
        return state.Expressions().front();
    case DiVariableState::kReadMaybeWrite:
    case DiVariableState::kRead:
        if (strict) throw DeSubExprException(12);
        return state.Expressions().front();
    default:
        throw DeSubExprException(12);
    }
}

void DuVarInfo::DescribeVariableLocation(const PaSymbol* symbol, const DuContext* context,
                                         DuVariableSymbol::Info& info) const {
    // Resetting first means that each early return leaves the defaults and nothing from an earlier
    // call.
    info = DuVariableSymbol::Info();
    DcLocation location;
    if (!context || context->GetLocation(location) != 0) return;
    const DiVariableState state = VariableStateAt(symbol, location);
    const std::int32_t kind = state.StateKind();
    // The range test relies on the order of the constants: kReadWrite has to stay the lowest and
    // kRead the highest of the readable kinds.
    if (kind < DiVariableState::kReadWrite || kind > DiVariableState::kRead) return;
    info.valid = 1;
    // A state that may only perhaps be written counts as not writable, in line with the strict
    // test in LocationExpression.
    info.writable = kind == DiVariableState::kReadWrite;
    info.located = VarHasLocation(state, *context, info);
}

// Succeeds for a value held in exactly one memory place or wholly in registers. `info` gets its
// location and text only on success, so a false result leaves both as they were.
bool DuVarInfo::VarHasLocation(const DiVariableState& state, const DuContext& context,
                               DuVariableSymbol::Info& info) const {
    if (state.Expressions().empty() || !state.Expressions().front()->IsLocation()) return false;
    const DiVariableExpressionPtr& expression = state.Expressions().front();
    LocationCollector collector;
    // Visiting can load registers or memory and can fail. For a mere description that means no
    // location, not an error for the caller.
    try {
        VariableExprLoader loader(context);
        expression->VisitLocations(loader, collector, expression->Size());
    } catch (const std::exception&) {
        return false;
    }
    if (collector.memory.size() == 1 && collector.registers.empty()) {
        info.location = collector.memory.front();
        info.text = DuFormatLocation(info.location);
        return true;
    }
    // Several memory pieces, a mix of memory and registers, or no piece at all cannot be shown as
    // one location.
    if (!collector.memory.empty() || collector.registers.empty()) return false;
    std::string text = collector.registers.front();
    if (collector.registers.size() > 1) {
        // The processor table may leave this entry null, and register tuples then have no
        // description.
        if (!DuProcessor().FormatRegisterName) return false;
        // These pointers borrow from the collector's strings, which must stay unchanged until the
        // call below is done.
        std::vector<const char*> names;
        for (const std::string& name : collector.registers) names.push_back(name.c_str());
        char joined[64] = {};
        if (DuProcessor().FormatRegisterName(names.data(), static_cast<std::uint32_t>(names.size()), sizeof joined,
                                             joined) != 0)
            return false;
        // Guarantees an end within the 64 bytes, whatever the processor wrote, before the buffer
        // is read as a string.
        joined[sizeof joined - 1] = '\0';
        text = joined;
    }
    DbRegisterInfo description;
    // The joined text has to be a register name the processor itself knows, since the tuple's
    // location comes from that lookup.
    if (DuProcessor().FindRegisterByName(text.c_str(), &description, 0) != 0) return false;
    info.location = description.location;
    // One register is shown by its formatted location, a tuple by its joined name.
    info.text = collector.registers.size() == 1 ? DuFormatLocation(description.location) : text;
    return true;
}

// --- Reading and writing ------------------------------------------------------------------------

namespace {

// Target bytes into a value's bytes and back, `size` bytes each. The processor converts a scalar;
// an aggregate has no type object there, and its bytes are the value's as they stand.
void CopyToValue(const PaType* type, const std::uint8_t* from, std::uint8_t* to, std::uint64_t size) {
    // The converting call is not told `size`, so both buffers must hold a full value of the type.
    // The callers ensure this by allocating the type's size.
    if (DbTargetType* target = DuTargetTypeOf(type)) DuProcessor().CopyValueToBuffer(target, from, to);
    else std::copy_n(from, size, to);
}

// The target bytes are the first buffer in both helpers, so here the destination comes before the
// source.
void CopyFromValue(const PaType* type, std::uint8_t* to, const std::uint8_t* from, std::uint64_t size) {
    if (DbTargetType* target = DuTargetTypeOf(type)) DuProcessor().CopyValueFromBuffer(target, to, from);
    else std::copy_n(from, size, to);
}

}  // namespace

// Has two ways to fail: 0xFFFF for an integer constant or a window outside a byte constant, and an
// exception when the location cannot be found or accessed. Callers must be ready for both.
std::uint16_t DuVarInfo::ReadBytes(const PaSymbol* symbol, std::uint64_t offset, std::uint64_t length,
                                   std::uint8_t* buffer, const DuContext& context) const {
    const DiVariableExpressionPtr expression = LocationExpression(symbol, false, context);
    if (expression->GetKind() == DiVariableExpression::kBytes) {
        // The window is taken from the constant's own bytes only: one that reaches beyond them
        // has nothing to read.
        const std::vector<std::uint8_t>& bytes = expression->ByteValue();
        // Written without adding offset and length, whose sum could wrap around. With 8 bytes,
        // offset 6 and length 4, the 4 exceeds the 2 bytes left and the read is refused; the first
        // test keeps the subtraction from going below zero.
        if (offset > bytes.size() || length > bytes.size() - offset) return 0xFFFF;
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(offset), length, buffer);
        return 0;
    }
    if (!expression->IsLocation()) return 0xFFFF;
    const PaType* type = TypeOf(symbol);
    DuReadFragments(*expression, context, {DuTypeSize(type), DuValueSize(type), offset, length}, buffer);
    return 0;
}

std::uint16_t DuVarInfo::WriteBytes(const PaSymbol* symbol, std::uint64_t offset, std::uint64_t length,
                                    const std::uint8_t* buffer, const DuContext& context) const {
    const DiVariableExpressionPtr expression = LocationExpression(symbol, true, context);
    // A constant has no place in the target to write to, so it is refused with error 11.
    if (!expression->IsLocation()) throw DeSubExprException(11);
    const PaType* type = TypeOf(symbol);
    const std::uint64_t typeSize = DuTypeSize(type);
    // Checked before the first fragment is touched, so a window that does not fit changes nothing
    // in the target. As in ReadBytes, the subtraction avoids an overflowing sum.
    if (offset > typeSize || length > typeSize - offset) throw DeSubExprException(5);
    DuWriteFragments(*expression, context, {typeSize, DuValueSize(type), offset, length}, buffer);
    return 0;
}

// Reads a part of the variable, such as a member at `offset`, whose size comes from the part's
// type and not from the symbol's. `out` is changed only once the read has succeeded.
void DuVarInfo::ReadValue(DuValue& out, const PaSymbol* symbol, const PaType* partType, std::uint32_t offset,
                          const DuContext& context) const {
    // The buffer is as long as the part: no part of the program is too large for it.
    const std::uint64_t size = DuTypeSize(partType);
    std::vector<std::uint8_t> target(size);
    // ReadBytes reports integer constants and windows outside a byte constant by its result, which
    // becomes error 12 here.
    if (ReadBytes(symbol, offset, size, target.data(), context) != 0) throw DeSubExprException(12);
    out.type = partType;
    out.bytes.assign(size, 0);
    CopyToValue(partType, target.data(), out.bytes.data(), size);
}

void DuVarInfo::WriteValue(const PaSymbol* symbol, const PaType* partType, std::uint32_t offset,
                           const DuContext& context, const DuValue& value) const {
    const std::uint64_t size = DuTypeSize(partType);
    // A value shorter than the part would be read past its end. A longer one is accepted, with the
    // size of the part deciding how much is written.
    if (value.bytes.size() < size) throw DeSubExprException(11);
    std::vector<std::uint8_t> target(size);
    CopyFromValue(partType, target.data(), value.bytes.data(), size);
    // The result needs no test, since WriteBytes either returns 0 or throws.
    WriteBytes(symbol, offset, size, target.data(), context);
}

// Reads the whole variable and, unlike ReadValue, also takes integer constants.
void DuVarInfo::ReadValueOfExpression(DuValue& out, const PaSymbol* symbol, const DuContext& context) const {
    const DiVariableExpressionPtr expression = LocationExpression(symbol, false, context);
    const PaType* type = TypeOf(symbol);
    const std::uint64_t size = DuTypeSize(type);
    switch (expression->GetKind()) {
    case DiVariableExpression::kUnsigned:
    case DiVariableExpression::kSigned:
        out = DuValue::FromInteger(type, size, expression->UnsignedValue());
        return;
    case DiVariableExpression::kBytes: {
        std::vector<std::uint8_t> target(size);
        const std::vector<std::uint8_t>& bytes = expression->ByteValue();
        // A constant shorter than the type is filled up with zeros and a longer one is cut: 2
        // bytes for a 4-byte type become those 2 followed by two zero bytes.
        std::copy_n(bytes.begin(), std::min<std::uint64_t>(bytes.size(), size), target.begin());
        out.type = type;
        out.bytes.assign(size, 0);
        CopyToValue(type, target.data(), out.bytes.data(), size);
        return;
    }
    default:
        break;
    }
    // The type is set and the bytes are emptied before the target is read. An expression that is
    // neither constant nor location, or a read that throws, therefore leaves a typed value without
    // bytes.
    out.type = type;
    out.bytes.clear();
    if (!expression->IsLocation()) return;
    const std::vector<std::uint8_t> target =
        DuReadVariableBytes(*expression, context, size, DuValueSize(type));
    out.bytes.assign(size, 0);
    CopyToValue(type, target.data(), out.bytes.data(), size);
}

void DuVarInfo::WriteValueOfExpression(const PaSymbol* symbol, const DuContext& context, const DuValue& value) const {
    const DiVariableExpressionPtr expression = LocationExpression(symbol, true, context);
    if (!expression->IsLocation()) return;
    const PaType* type = TypeOf(symbol);
    const std::uint64_t size = DuTypeSize(type);
    // Tested before the copy, which takes the type's full size from the value.
    if (value.bytes.size() < size) throw DeSubExprException(11);
    std::vector<std::uint8_t> target(size);
    CopyFromValue(type, target.data(), value.bytes.data(), size);
    // The window is the whole variable, offset 0 and the type's size, so the fragments are written
    // from its first byte to its last.
    DuWriteFragments(*expression, context, {size, DuValueSize(type), 0, size}, target.data());
}

// --- Scopes -------------------------------------------------------------------------------------

std::vector<const DuVarInfo::Range*> DuVarInfo::RangesAt(const DcLocation& location) const {
    // The pointers refer to elements of ranges_, so they must not be kept across AddRange or
    // FinishRanges, which move those elements. The result is empty while the sections are out of
    // date.
    std::vector<const Range*> found;
    if (!sorted_ || sections_.empty()) return found;
    // The last section that starts at or before the location.
    const auto after = std::upper_bound(sections_.begin(), sections_.end(), location,
                                        [](const DcLocation& at, const Section& section) { return at < section.start; });
    if (after == sections_.begin()) return found;
    for (std::size_t index : std::prev(after)->ranges) {
        const Range& range = ranges_[index];
        // The start belongs to a range and the end does not, so of two adjoining ranges only the
        // second contains the location they share.
        if (!(location < range.start) && location < range.end) found.push_back(&range);
    }
    return found;
}

// Also hands the context's location back, which ScopeChain needs to find the block within the
// range.
const DuVarInfo::Range* DuVarInfo::BestRange(const DuContext& context, DcLocation& location) const {
    if (context.GetLocation(location) != 0) return nullptr;
    const std::vector<const Range*> containing = RangesAt(location);
    if (containing.empty()) return nullptr;
    // A single range is taken as it is, without comparing its function with the context's.
    if (containing.size() == 1) return containing.front();
    const PaSymbol* function = context.GetFunction();
    // Several overlapping ranges cannot be told apart without a function, so none is chosen.
    if (!function) return nullptr;
    std::vector<const Range*> kept;
    for (const Range* range : containing)
        if (range->scope->Function() == function) kept.push_back(range);
    if (kept.size() <= 1) return kept.empty() ? nullptr : kept.front();
    std::vector<DiSourceRange> analysed;
    if (context.GetSourceRanges(analysed) != 0 && !analysed.empty()) {
        for (const Range* range : kept) {
            const DiSourceRange source = range->scope->SourceRange();
            // Prefers the first range whose source start or end lies within the first of the
            // context's source ranges. When none qualifies, the fallback below is the one that
            // starts first, because the order of RangesAt is kept.
            if (analysed.front().Contains(source.Start()) || analysed.front().Contains(source.End())) return range;
        }
    }
    return kept.front();
}

// Lists scopes from the innermost block to the outermost, the order in which the Pick methods
// search. Without a range for the context it is empty.
std::vector<const DuScopeMembers*> DuVarInfo::ScopeChain(const DuContext& context) const {
    std::vector<const DuScopeMembers*> chain;
    DcLocation location;
    const Range* range = BestRange(context, location);
    if (!range) return chain;
    for (const DuScopeMembers* scope = range->scope->ScopeAt(location.BytesFrom(range->start)); scope;
         scope = scope->Parent())
        chain.push_back(scope);
    return chain;
}

// Selector 0 asks for locals, 1 for parameters and 2 for both, parameters first; any other value
// gives an empty list. The chain is walked backwards, so outer scopes come before inner ones.
int DuVarInfo::ScopeSymbols(const DuContext& context, int selector, std::vector<const DuSymbol*>& out) const {
    out.clear();
    const std::vector<const DuScopeMembers*> chain = ScopeChain(context);
    if (selector == 1 || selector == 2)
        for (auto scope = chain.rbegin(); scope != chain.rend(); ++scope)
            AppendSymbols((*scope)->ParametersBegin(), (*scope)->ParametersEnd(), out);
    if (selector == 0 || selector == 2)
        for (auto scope = chain.rbegin(); scope != chain.rend(); ++scope)
            AppendSymbols((*scope)->LocalsBegin(), (*scope)->LocalsEnd(), out);
    return static_cast<int>(out.size());
}

// The nearest level with exactly one candidate wins, so an inner variable hides an outer one.
// Parameters and locals of a scope form one level, and a level with two different candidates is
// passed over in favour of the next one out.
const DuSymbol* DuVarInfo::PickVariableInScope(const std::vector<const DuSymbol*>& candidates,
                                               const DuContext& context) const {
    for (const DuScopeMembers* scope : ScopeChain(context)) {
        Symbols level;
        AppendSymbols(scope->ParametersBegin(), scope->ParametersEnd(), level);
        AppendSymbols(scope->LocalsBegin(), scope->LocalsEnd(), level);
        if (const DuSymbol* found = SingleCommon(level, candidates)) return found;
    }
    return nullptr;
}

const DuSymbol* DuVarInfo::PickSymbolInScope(const std::vector<const DuSymbol*>& candidates,
                                             const DuContext& context) const {
    // Sorting by address settles which candidate the type search below returns when a level
    // declares the types of several: the one with the lowest address, whatever order the caller
    // used.
    Symbols sorted = candidates;
    std::sort(sorted.begin(), sorted.end());
    for (const DuScopeMembers* scope : ScopeChain(context)) {
        Symbols level;
        AppendSymbols(scope->TypedefsBegin(), scope->TypedefsEnd(), level);
        // At each level typedef names are tried before tags and enumerators.
        if (const DuSymbol* found = SingleCommon(level, candidates)) return found;
        // A tag or enumerator whose type this level declares.
        std::vector<const PaType*> types(scope->TypesBegin(), scope->TypesEnd());
        // The types behind this level's typedefs count as declared here too. Types are compared by
        // pointer, so a candidate must refer to the very same type object.
        for (auto it = scope->TypedefsBegin(); it != scope->TypedefsEnd(); ++it) types.push_back(TypeOf(*it));
        for (const DuSymbol* candidate : sorted)
            if (candidate->GetType() && std::find(types.begin(), types.end(), candidate->GetType()) != types.end())
                return candidate;
    }
    return nullptr;
}

// --- Table building -----------------------------------------------------------------------------

void DuVarInfo::AddSymbol(std::unique_ptr<DuSymbol> symbol) { table_.Add(std::move(symbol)); }

// The map stores a plain pointer while the table takes ownership. The pointer has to be taken
// before the move, which leaves `label` null, and it stays usable only as long as the table keeps
// the symbol.
void DuVarInfo::AddLabel(std::unique_ptr<DuAsmLabelSymbol> label) {
    DcLocation location;
    if (SymbolLocation(label->GetPaSymbol(), location)) locations_[location].push_back(label.get());
    table_.Add(std::move(label));
}

// Makes the members of an anonymous union findable by their own names, each tied to the variable
// that holds the union. A type that is no structure ends the recursion at once.
void DuVarInfo::AddUnionMembers(const PaVariableSymbol* variable, const PaType* aggregate, std::uint64_t baseOffset) {
    const PaStructureType* structure = aggregate ? aggregate->AsStructureType() : nullptr;
    if (!structure) return;
    for (auto field = structure->FieldsBegin(); !field.AtEnd(); ++field) {
        const std::string name = field->Name();
        // Members of an unnamed inner aggregate lie at its offset plus their own.
        const std::uint64_t offset = baseOffset + field->ByteOffset();
        if (name.empty()) {
            // An unnamed structure at offset 4 with a member at offset 2 puts that member at 6. An
            // unnamed field of another type adds nothing.
            AddUnionMembers(variable, field->Type(), offset);
            continue;
        }
        const bool bitfield = field->IsBitfield();
        table_.Add(std::make_unique<DuAnonymousUnionSymbol>(variable, name, field->Type(),
                                                            static_cast<std::uint32_t>(offset), bitfield,
                                                            bitfield ? field->BitOffset() : 0,
                                                            bitfield ? field->BitWidth() : 0));
    }
}

void DuVarInfo::AddObjectSymbol(const PaSymbol* symbol) {
    const PaVariableSymbol* variable = symbol ? symbol->AsVariableSymbol() : nullptr;
    // The members are added besides the union's own symbol, and they stay in the table even if no
    // symbol can be created for the union below.
    if (variable && variable->IsAnonymousUnion()) AddUnionMembers(variable, variable->Type(), 0);
    std::unique_ptr<DuSymbol> created = DuSymbol::Create(symbol);
    if (!created) return;
    DcLocation location;
    if (SymbolLocation(symbol, location)) locations_[location].push_back(created.get());
    table_.Add(std::move(created));
}

void DuVarInfo::AddTypeSymbols(const PaType* type) {
    if (!type) return;
    if (const PaStructureType* structure = type->AsStructureType()) {
        const std::string tag = structure->Tag();
        if (!tag.empty()) table_.Add(std::make_unique<DuStructUnionTagSymbol>(type, tag));
        return;
    }
    const PaIntegerType* integer = type->AsIntegerType();
    const PaEnumType* enumeration = integer ? integer->AsEnumType() : nullptr;
    // An enumeration without a tag stops here, so its constants are not added either.
    if (!enumeration || enumeration->Tag().empty()) return;
    table_.Add(std::make_unique<DuEnumTagSymbol>(type, enumeration->Tag()));
    // The iterator assigns whole values, type included; the placeholder only starts them.
    static const SsIntegralType placeholder(64, true);
    PaEnumTypeConstantIterator constants;
    for (enumeration->Constants(constants); !constants.AtEnd(); constants.Next()) {
        SsValue value(&placeholder);
        constants.Value(value);
        // Joins two 32-bit words, the low one first. The words 0xFFFFFFFE and 0xFFFFFFFF make
        // 0xFFFFFFFFFFFFFFFE, which the cast to a signed number turns into -2.
        const std::uint64_t number =
            static_cast<std::uint64_t>(value.Data()[0]) | static_cast<std::uint64_t>(value.Data()[1]) << 32;
        table_.Add(std::make_unique<DuEnumSymbol>(type, constants.Name(), static_cast<std::int64_t>(number)));
    }
}

void DuVarInfo::AddRegisters() {
    table_.Sort();
    const DuProcessorTable& processor = DuProcessor();
    // A processor table without this entry counts as having no registers.
    const std::int32_t count = processor.GetRegisterCount ? processor.GetRegisterCount() : 0;
    for (std::int32_t index = 0; index < count; ++index) {
        DbRegisterInfo description;
        // A register that cannot be described is skipped, yet the others keep the processor's own
        // index, so the indexes in the table may have gaps.
        if (processor.GetRegisterInfo(static_cast<std::uint32_t>(index), &description) != 0) continue;
        const PaType* type = model_.BasicType(description.typeCode);
        // 0xFFFF leaves the basic type as it is; any other attribute replaces the type by its
        // variant with that attribute.
        if (type && description.memoryAttribute != 0xFFFF) type = type->WithMemoryAttribute(description.memoryAttribute);
        auto symbol = std::make_unique<DuAsmVariableSymbol>(static_cast<std::uint32_t>(index), type);
        locations_[description.location].push_back(symbol.get());
        table_.Add(std::move(symbol));
    }
}

void DuVarInfo::AddRange(const DcLocation& start, std::shared_ptr<const DuScopeObject> scope) {
    // A scope of size 0 would start and end at the same location and could contain none.
    if (!scope || scope->Size() == 0) return;
    const DcLocation end = start.Advance(scope->Size());
    ranges_.push_back({start, end, std::move(scope)});
    // The sections no longer match the ranges, so RangesAt finds nothing until FinishRanges has
    // run again.
    sorted_ = false;
}

void DuVarInfo::FinishRanges() {
    table_.Sort();
    // Sections refer to ranges by index, so this sort has to come before they are built. Being
    // stable, it keeps ranges with equal starts in the order they were added, which carries
    // through to the results of RangesAt.
    std::stable_sort(ranges_.begin(), ranges_.end(), [](const Range& a, const Range& b) { return a.start < b.start; });
    // Every start and end bounds a section; each section lists the ranges open over it.
    std::vector<DcLocation> bounds;
    for (const Range& range : ranges_) {
        bounds.push_back(range.start);
        bounds.push_back(range.end);
    }
    std::sort(bounds.begin(), bounds.end(), DcLocationLess());
    bounds.erase(std::unique(bounds.begin(), bounds.end()), bounds.end());
    sections_.clear();
    std::vector<std::size_t> open;
    std::size_t nextStart = 0;
    // Ranges A [0x100, 0x140) and B [0x120, 0x160) give bounds 0x100, 0x120, 0x140 and 0x160 with
    // the lists {A}, {A, B}, {B} and {}. The last list is empty because no range reaches beyond
    // the last bound, so a location after all ranges finds nothing.
    for (const DcLocation& bound : bounds) {
        // Ranges that end at this bound are closed first, since an end is exclusive; the loop
        // below then opens those that start at it.
        open.erase(std::remove_if(open.begin(), open.end(),
                                  [&](std::size_t index) { return !(bound < ranges_[index].end); }),
                   open.end());
        while (nextStart < ranges_.size() && !(bound < ranges_[nextStart].start)) open.push_back(nextStart++);
        // Index order is start order, and RangesAt passes it on to callers that depend on it.
        std::sort(open.begin(), open.end());
        sections_.push_back({bound, open});
    }
    sorted_ = true;
}
