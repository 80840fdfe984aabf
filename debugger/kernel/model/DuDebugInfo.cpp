#include "debugger/kernel/model/DuDebugInfo.h"

#include <algorithm>
#include <cstring>

#include "debugger/kernel/model/DuFrameInfo.h"
#include "debugger/kernel/model/DuRemapper.h"
#include "debugger/kernel/model/DuVarInfo.h"

DuDebugInfo::~DuDebugInfo() = default;

std::int16_t DuDebugInfo::Read(std::uint8_t, DuReader&, std::uint8_t) { return -1; }

bool DuDebugInfo::FindSourceFile(const std::string& name, std::string& found) { return SrcInfo().FindFile(name, found); }

int DuDebugInfo::ModuleQuery(const std::string&, const std::string&, char*, int) { return 0; }

const char* DuDebugInfo::MapName(const std::string& name) const {
    const auto found = nameMap_.find(name);
    return found == nameMap_.end() ? nullptr : found->second.c_str();
}

const DuDebugInfo::Segment* DuDebugInfo::FirstSegment() { return nullptr; }

const DuDebugInfo::Segment* DuDebugInfo::NextSegment(const Segment*, std::string&, DcLocation&, DcLocation&,
                                                     std::uint32_t&) {
    return nullptr;
}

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

std::string DuDebugInfo::ModuleName(const PaSymbol*) { return "NO_MODULE_NAME_AVAILABLE"; }

int DuDebugInfo::ModuleIndex(const PaSymbol*) { return 0; }

bool DuDebugInfo::IsAbsoluteEntryModule(const PaSymbol*) { return false; }

GeRcPtr<DuRemapper> DuDebugInfo::UnwindFrame(DuRemapper* remapper) {
    return remapper ? FrameInfo().Unwind(remapper) : GeRcPtr<DuRemapper>();
}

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

int DuDebugInfo::SymbolsAtLocation(const DcLocation& location, std::vector<const DuSymbol*>& out) {
    out.clear();
    return VarInfo() ? VarInfo()->SymbolsAtLocation(location, out) : 0;
}

bool DuDebugInfo::FindAtLocationEx(const DcLocation& location, bool next, bool exact, DcLocation& out) {
    return VarInfo() && VarInfo()->FindAtLocationEx(location, next, exact, out);
}

int DuDebugInfo::AllSymbols(std::int32_t kind, std::vector<const DuSymbol*>& out) {
    return VarInfo() ? VarInfo()->AllSymbols(DuSymbolFilterForKind(kind), out) : static_cast<int>(out.size());
}

std::size_t DuCopyName(const std::string& name, char* buffer, std::size_t size) {
    if (size == 0 || !buffer) return 0;
    const std::size_t count = std::min(name.size(), size - 1);
    std::memcpy(buffer, name.data(), count);
    buffer[count] = '\0';
    return count;
}
