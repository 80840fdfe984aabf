/*
 * Presents an assembler label in the same form as a processor register, so that the base class can
 * locate, read and write both in one way. The name is copied at construction, while the location
 * is asked of the current model at each description.
 */
#include "debugger/kernel/model/DuAsmLabelSymbol.h"

#include "debugger/kernel/model/DuModelState.h"
#include "debugger/kernel/model/DuVarAccess.h"
#include "debugger/kernel/typemodel/PaSymbol.h"

using namespace dbginfo;

namespace {

// The register kind under which the processor's register views show labels.
constexpr std::int32_t kLabelKind = 10;

}  // namespace

DuAsmLabelSymbol::DuAsmLabelSymbol(const PaAsmSymbol* symbol, const PaType* type)
    : DuAsmVarBaseSymbol(type), symbol_(symbol), name_(symbol ? symbol->QualifiedName() : std::string()) {}

bool DuAsmLabelSymbol::IsAbsoluteEntry() const { return DuCurrentModel().IsAbsoluteEntryModule(GetPaSymbol()); }

const PaSymbol* DuAsmLabelSymbol::GetPaSymbol() const { return symbol_; }

// The name pointers lead into name_, so a description must not outlive this symbol.
void DuAsmLabelSymbol::Describe(DbRegisterInfo& out) const {
    out = DbRegisterInfo();
    out.name = name_.c_str();
    out.displayText = name_.c_str();
    DcLocation location;
    DuCurrentModel().SymbolLocation(GetPaSymbol(), location);
    out.location = location;
    out.memoryLocation = location;
    const auto bits = static_cast<std::uint16_t>(DuTypeSize(GetType()) * 8);
    out.bitCount = bits;
    out.sizeInBits = bits;
    out.typeCode = kLabelKind;
    out.memoryAttribute = 0;
}
