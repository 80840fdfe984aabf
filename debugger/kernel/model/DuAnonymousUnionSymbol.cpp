/*
 * Presents a member of an anonymous union as a variable of its own, while the storage remains that
 * of the enclosing variable. Reads and writes start at the enclosing symbol, step to the member by
 * type, byte offset and bit range, and narrow to a part if one is asked for.
 */
#include "debugger/kernel/model/DuAnonymousUnionSymbol.h"

#include "debugger/kernel/model/DuVarAccess.h"

using namespace dbginfo;

// The enclosing symbol is a separate plain object for the same variable, so calls on it describe
// the whole variable and do not come back to the overrides here.
DuAnonymousUnionSymbol::DuAnonymousUnionSymbol(const PaVariableSymbol* variable, std::string name,
                                               const PaType* memberType, std::uint32_t byteOffset, bool isBitfield,
                                               std::uint32_t bitOffset, std::uint32_t bitWidth)
    : DuCVariableSymbol(variable),
      enclosing_(std::make_unique<DuCVariableSymbol>(variable)),
      memberType_(memberType),
      name_(std::move(name)),
      byteOffset_(byteOffset),
      isBitfield_(isBitfield),
      bitOffset_(bitOffset),
      bitWidth_(bitWidth) {}

void DuAnonymousUnionSymbol::GetInfo(const DuContext* context, Info& info) const {
    enclosing_->GetInfo(context, info);
    if (!info.located) return;
    info.location = info.location.Advance(byteOffset_);
    // The text was made for the start of the enclosing variable, so it has to be formatted again
    // after the move. A bit offset is not reflected in the location.
    info.text = DuFormatLocation(info.location);
}

void DuAnonymousUnionSymbol::Read(DuValue& out, const DuContext& context) const {
    DuVarAccess(*enclosing_, context).Member(memberType_, byteOffset_, isBitfield_, bitOffset_, bitWidth_).Read(out);
}

void DuAnonymousUnionSymbol::ReadPart(DuValue& out, const DuContext& context, const PaType* partType,
                                      std::uint32_t offset) const {
    // Member must come before Part, so that `offset` counts from the member: offset 2 in a member
    // at byte 8 is byte 10 of the variable.
    DuVarAccess(*enclosing_, context)
        .Member(memberType_, byteOffset_, isBitfield_, bitOffset_, bitWidth_)
        .Part(partType, offset)
        .Read(out);
}

void DuAnonymousUnionSymbol::Write(const DuContext& context, const DuValue& value) const {
    DuVarAccess(*enclosing_, context).Member(memberType_, byteOffset_, isBitfield_, bitOffset_, bitWidth_).Write(value);
}

// Unlike in ReadPart, the part's type and offset come before the context.
void DuAnonymousUnionSymbol::WritePart(const PaType* partType, std::uint32_t offset, const DuContext& context,
                                       const DuValue& value) const {
    DuVarAccess(*enclosing_, context)
        .Member(memberType_, byteOffset_, isBitfield_, bitOffset_, bitWidth_)
        .Part(partType, offset)
        .Write(value);
}
