/*
 * Answers questions about the target's registers by forwarding each one to the kernel's function
 * table, which is fetched anew on every call, so nothing is cached here. Without a table the count
 * is 0 and the searches fail.
 */
#include "debugger/kit/DkRegister.h"

#include "debugger/kit/DkKit.h"

std::uint32_t DkRegister::Count() {
    const DkKernelFunctions_1* kernel = DkKernelTable();
    return kernel ? kernel->GetRegisterCount() : 0;
}

bool DkRegister::GetByIndex(std::uint32_t index, DkRegisterInfo& info) {
    const DkKernelFunctions_1* kernel = DkKernelTable();
    return kernel && DkStatus(kernel->GetRegisterInfo(index, &info)) == kDkOk;
}

std::uint16_t DkRegister::FindByName(const std::string& name, DkRegisterInfo& info, bool listedOnly) {
    const DkKernelFunctions_1* kernel = DkKernelTable();
    return kernel ? DkStatus(kernel->FindRegisterByName(name.c_str(), &info, listedOnly ? 1 : 0)) : kDkFailed;
}

std::uint16_t DkRegister::FindByLocation(const DcLocation& location, DkRegisterInfo& info) {
    const DkKernelFunctions_1* kernel = DkKernelTable();
    const DkLocationRecord record = location.Record();
    return kernel ? DkStatus(kernel->FindRegisterByLocation(&record, &info)) : kDkFailed;
}

bool DkRegister::LocationOf(const std::string& name, DcLocation& location) {
    DkRegisterInfo info;
    // Only registers of the register list are considered here, so a name outside it yields false
    // and leaves `location` as it was.
    if (FindByName(name, info, true) != kDkOk) return false;
    location = DcLocation(info.location.zone, info.location.address);
    return true;
}
