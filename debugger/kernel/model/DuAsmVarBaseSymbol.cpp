/*
 * Implements location, reading and writing for symbols that can describe themselves as a register.
 * Reads, writes and location queries first ask the derived class for a fresh description and take
 * the location from it. Typed access then goes to the processor with the context's remapper, while
 * the location itself is found without using the context.
 */
#include "debugger/kernel/model/DuAsmVarBaseSymbol.h"

#include "debugger/kernel/model/DeSubExprException.h"
#include "debugger/kernel/model/DuContext.h"
#include "debugger/kernel/model/DuVarAccess.h"
#include "debugger/kernel/typemodel/PaType.h"

using namespace dbginfo;

std::string DuFormatLocation(const DcLocation& location) {
    char text[64] = {};
    DuProcessor().FormatLocation(&location, 0, text, sizeof text);
    // Ends the text inside the buffer even if all 64 bytes were filled.
    text[sizeof text - 1] = '\0';
    return text;
}

bool DuAsmVarBaseSymbol::GetLocationIn(const DuContext* context, DcLocation& location) const {
    Info info;
    GetInfo(context, info);
    if (!info.located) return false;
    location = info.location;
    return true;
}

void DuAsmVarBaseSymbol::GetInfo(const DuContext*, Info& info) const {
    DbRegisterInfo description;
    Describe(description);
    info.valid = info.writable = info.located = 1;
    info.location = description.location;
    info.text = DuFormatLocation(description.location);
}

void DuAsmVarBaseSymbol::GetValueIn(DuValue& out, const DuContext& context) const {
    DuVarAccess(*this, context).Read(out);
}

void DuAsmVarBaseSymbol::ReadAt(DuValue& out, const DuContext& context, const PaType* type,
                                const DcLocation& location) const {
    const std::uint64_t size = DuTypeSize(type);
    out.type = type;
    // The processor fills this buffer directly, so it must have its full size before the call.
    out.bytes.assign(size, 0);
    if (DuProcessor().ReadTypedValue(context.Remapper(), DuTargetTypeOf(type), &location, out.bytes.data(),
                                     static_cast<std::uint32_t>(size)) != 0)
        throw DeSubExprException(12);
}

void DuAsmVarBaseSymbol::Read(DuValue& out, const DuContext& context) const {
    DbRegisterInfo description;
    Describe(description);
    ReadAt(out, context, GetType(), description.location);
}

void DuAsmVarBaseSymbol::ReadPart(DuValue& out, const DuContext& context, const PaType* partType,
                                  std::uint32_t offset) const {
    DbRegisterInfo description;
    Describe(description);
    ReadAt(out, context, partType, description.location.Advance(offset));
}

void DuAsmVarBaseSymbol::Write(const DuContext& context, const DuValue& value) const {
    DbRegisterInfo description;
    Describe(description);
    const std::uint64_t size = DuTypeSize(GetType());
    // A value that is too short is refused before the processor is called: for a 4-byte type, 2
    // bytes throw, and of 8 bytes only the first 4 are passed on.
    if (value.bytes.size() < size ||
        DuProcessor().WriteTypedValue(context.Remapper(), DuTargetTypeOf(GetType()), &description.location,
                                      value.bytes.data(), static_cast<std::uint32_t>(size)) != 0)
        throw DeSubExprException(11);
}
