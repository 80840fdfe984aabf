/*
 * Looks the register up by index in the processor at every call; a missing name becomes empty.
 */
#include "debugger/kernel/model/DuAsmVariableSymbol.h"

std::string DuAsmVariableSymbol::GetQualifiedName() const {
    DbRegisterInfo description;
    Describe(description);
    return description.name ? description.name : "";
}

void DuAsmVariableSymbol::Describe(DbRegisterInfo& out) const {
    out = DbRegisterInfo();
    DuProcessor().GetRegisterInfo(index_, &out);
}
