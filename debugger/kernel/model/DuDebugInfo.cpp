/*
 * Answers questions about a loaded program by passing them to its source, statement, frame and
 * variable information. Questions it has no data for get a fixed answer: -1, 0, null, false or a
 * placeholder text. The variable information may be absent, so it is tested before each use:
 * lookups then find nothing, whereas reading or writing a value throws. The entry location and the
 * name map are the data used here directly.
 */
#include "debugger/kernel/model/DuDebugInfo.h"

#include <algorithm>
#include <cstring>

#include "debugger/kernel/model/DeSubExprException.h"
#include "debugger/kernel/model/DuFrameInfo.h"
#include "debugger/kernel/model/DuRemapper.h"
#include "debugger/kernel/model/DuVarInfo.h"

using namespace dbginfo;

DuDebugInfo::~DuDebugInfo() = default;

std::int16_t DuDebugInfo::Read(std::uint8_t, DuReader&, std::uint8_t) { return -1; }

bool DuDebugInfo::FindSourceFile(const std::string& name, std::string& found) { return SrcInfo().FindFile(name, found); }

int DuDebugInfo::ModuleQuery(const std::string&, const std::string&, char*, int) { return 0; }

// The pointer leads into the stored string, so it is valid only while that map entry stays
// unchanged. Null means that the name has no mapping, which differs from a mapping to an empty
// name.
const char* DuDebugInfo::MapName(const std::string& name) const {
    const auto found = nameMap_.find(name);
    return found == nameMap_.end() ? nullptr : found->second.c_str();
}

// Null from the first call tells a caller that there is nothing to go through.
const DuDebugInfo::Segment* DuDebugInfo::FirstSegment() { return nullptr; }

const DuDebugInfo::Segment* DuDebugInfo::NextSegment(const Segment*, std::string&, DcLocation&, DcLocation&,
                                                     std::uint32_t&) {
    return nullptr;
}

// The location is written even when no entry has been set, so only the result tells whether it can
// be used.
bool DuDebugInfo::GetEntryLocation(DcLocation& location) const {
    location = entry_;
    return entryKnown_;
}

void DuDebugInfo::SetEntryLocation(const DcLocation& location) {
    entry_ = location;
    entryKnown_ = true;
}

std::int16_t DuDebugInfo::LookupNameInScope(const std::string&, const DuContext&, std::string&) { return -1; }

const PaSymbol* DuDebugInfo::FunctionOfFrame(DuRemapper* remapper) { return FrameInfo().FunctionOfFrame(remapper); }

// The text is not empty, so a test for an empty name does not detect that the module is unknown.
std::string DuDebugInfo::ModuleName(const PaSymbol*) { return "NO_MODULE_NAME_AVAILABLE"; }

int DuDebugInfo::ModuleIndex(const PaSymbol*) { return 0; }

bool DuDebugInfo::IsAbsoluteEntryModule(const PaSymbol*) { return false; }

// A null remapper gives a null result, so unwinding can be repeated until nothing comes back.
GeRcPtr<DuRemapper> DuDebugInfo::UnwindFrame(DuRemapper* remapper) {
    return remapper ? FrameInfo().Unwind(remapper) : GeRcPtr<DuRemapper>();
}

// With a null remapper both output vectors keep whatever the caller had in them.
bool DuDebugInfo::OverlayCandidates(DuRemapper* remapper, std::vector<DcLocation>& chain,
                                    std::vector<std::vector<DcLocation>>& candidates) {
    return remapper && FrameInfo().OverlayCandidates(remapper, chain, candidates);
}

DcLocation& DuDebugInfo::FrameLocation(DcLocation& out, DuRemapper* remapper, int selector) {
    return FrameInfo().FrameLocation(out, remapper, selector);
}

std::int16_t DuDebugInfo::SymbolAddressInScope(const PaSymbol*, const std::string&, DcLocation&) { return -1; }

int DuDebugInfo::StatementsAtLocation(const DcLocation& location, std::vector<const DuStatInfo::Program*>& out) {
    return StatInfo().ProgramsAt(location, out);
}

int DuDebugInfo::LocationsAtSource(const DuSourceLocation& position, std::vector<DuSrcInfo::EntryRef>& out) {
    return SrcInfo().LocationsAtSource(position, out);
}

std::int32_t DuDebugInfo::AsmModeAt(const DcLocation&) { return 0; }

// Clearing first makes sure that results of an earlier search do not remain when there is no
// variable information.
int DuDebugInfo::SymbolsAtLocation(const DcLocation& location, std::vector<const DuSymbol*>& out) {
    out.clear();
    return VarInfo() ? VarInfo()->SymbolsAtLocation(location, out) : 0;
}

bool DuDebugInfo::FindAtLocationEx(const DcLocation& location, bool next, bool exact, DcLocation& out) {
    return VarInfo() && VarInfo()->FindAtLocationEx(location, next, exact, out);
}

// Unlike the other symbol lookups, this one does not clear the vector. Without variable
// information the result is the number of entries already in it: a vector passed in with 3 symbols
// gives 3.
int DuDebugInfo::AllSymbols(std::int32_t kind, std::vector<const DuSymbol*>& out) {
    return VarInfo() ? VarInfo()->AllSymbols(DuSymbolFilterForKind(kind), out) : static_cast<int>(out.size());
}

const PaType* DuDebugInfo::BasicType(std::int32_t) { return nullptr; }

const PaType* DuDebugInfo::VoidType() { return nullptr; }

int DuDebugInfo::SymbolsByName(const std::string& name, const DuSymbol::Filter& filter,
                               std::vector<const DuSymbol*>& out) {
    out.clear();
    return VarInfo() ? VarInfo()->SymbolsByName(name, filter, out) : 0;
}

// The reset comes first, so an Info that is used again cannot show the location of an earlier
// variable. Without variable information it stays at its defaults.
void DuDebugInfo::DescribeVariableLocation(const PaSymbol* symbol, const DuContext* context,
                                           DuVariableSymbol::Info& info) {
    info = DuVariableSymbol::Info();
    if (VarInfo()) VarInfo()->DescribeVariableLocation(symbol, context, info);
}

const DuSymbol* DuDebugInfo::PickVariableInScope(const std::vector<const DuSymbol*>& candidates,
                                                 const DuContext& context) {
    return VarInfo() ? VarInfo()->PickVariableInScope(candidates, context) : nullptr;
}

const DuSymbol* DuDebugInfo::PickSymbolInScope(const std::vector<const DuSymbol*>& candidates,
                                               const DuContext& context) {
    return VarInfo() ? VarInfo()->PickSymbolInScope(candidates, context) : nullptr;
}

// This query and the next differ only in the flag they pass on, 1 here and 0 there.
int DuDebugInfo::ScopeSymbols1(const DuContext& context, std::vector<const DuSymbol*>& out) {
    out.clear();
    return VarInfo() ? VarInfo()->ScopeSymbols(context, 1, out) : 0;
}

int DuDebugInfo::ScopeSymbols0(const DuContext& context, std::vector<const DuSymbol*>& out) {
    out.clear();
    return VarInfo() ? VarInfo()->ScopeSymbols(context, 0, out) : 0;
}

// The exception, not the returned number, reports missing variable information. Its code 12 is
// also the one thrown when a register or label cannot be read.
std::uint16_t DuDebugInfo::ReadBytes(const PaSymbol* symbol, std::uint64_t offset, std::uint32_t length,
                                     std::uint8_t* buffer, const DuContext& context) {
    if (!VarInfo()) throw DeSubExprException(12);
    return VarInfo()->ReadBytes(symbol, offset, length, buffer, context);
}

void DuDebugInfo::ReadValue(DuValue& out, const PaSymbol* symbol, const PaType* partType, std::uint32_t offset,
                            const DuContext& context) {
    if (!VarInfo()) throw DeSubExprException(12);
    VarInfo()->ReadValue(out, symbol, partType, offset, context);
}

// The test comes before anything is stored, so the caller's value is unchanged when this throws
// for lack of variable information.
void DuDebugInfo::ReadValueOfExpression(DuValue& out, const PaSymbol* symbol, const DuContext& context) {
    if (!VarInfo()) throw DeSubExprException(12);
    VarInfo()->ReadValueOfExpression(out, symbol, context);
}

std::uint16_t DuDebugInfo::WriteBytes(const PaSymbol* symbol, std::uint64_t offset, std::uint32_t length,
                                      const std::uint8_t* buffer, const DuContext& context) {
    if (!VarInfo()) throw DeSubExprException(12);
    return VarInfo()->WriteBytes(symbol, offset, length, buffer, context);
}

void DuDebugInfo::WriteValue(const PaSymbol* symbol, const PaType* partType, std::uint32_t offset,
                             const DuContext& context, const DuValue& value) {
    if (!VarInfo()) throw DeSubExprException(12);
    VarInfo()->WriteValue(symbol, partType, offset, context, value);
}

// Nothing is written when the variable information is missing, since the exception leaves before
// the call.
void DuDebugInfo::WriteValueOfExpression(const PaSymbol* symbol, const DuContext& context, const DuValue& value) {
    if (!VarInfo()) throw DeSubExprException(12);
    VarInfo()->WriteValueOfExpression(symbol, context, value);
}

// Cuts the name to fit and ends it with a zero byte, returning the length without that byte:
// "counter" into 4 bytes stores "cou" and returns 3. A null buffer or a size of 0 returns 0 and
// writes nothing.
std::size_t DuCopyName(const std::string& name, char* buffer, std::size_t size) {
    if (size == 0 || !buffer) return 0;
    // The size is at least 1 here, so the subtraction cannot wrap round; a size of 1 stores just
    // the zero byte.
    const std::size_t count = std::min(name.size(), size - 1);
    std::memcpy(buffer, name.data(), count);
    buffer[count] = '\0';
    return count;
}
