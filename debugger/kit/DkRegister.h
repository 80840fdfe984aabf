#pragma once
#include <cstdint>
#include <string>

#include "debugger/kit/DcLocation.h"
#include "debugger/kit/DkRecords.h"

// The target's registers as the processor descriptor lists them, through the kernel.
class DkRegister {
public:
    static std::uint32_t Count();
    static bool GetByIndex(std::uint32_t index, DkRegisterInfo& info);
    // 0, or the kernel's failure status for an unknown name; `listedOnly` searches only the
    // registers of the register list.
    static std::uint16_t FindByName(const std::string& name, DkRegisterInfo& info, bool listedOnly = false);
    static std::uint16_t FindByLocation(const DcLocation& location, DkRegisterInfo& info);
    // The register's location, through which its value is read and written.
    static bool LocationOf(const std::string& name, DcLocation& location);
};
