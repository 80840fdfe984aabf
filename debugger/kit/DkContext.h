#pragma once
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "debugger/kit/DcLocation.h"
#include "debugger/kit/DkKernelFunctions.h"
#include "debugger/kit/DkStatement.h"
#include "debugger/kit/DkSymbol.h"

// An evaluation context of the kernel: a stack frame or the global scope, perhaps seen through a
// client's location remapper. Copies share one kernel handle, freed with the last copy unless
// the kernel only lent it (the current, stop and global contexts).
class DkContext {
public:
    // The current context.
    DkContext();
    static DkContext GetCurrentContext();
    static DkContext GetStopContext();
    static DkContext GetGlobalContext();
    // A context that reads memory through this library's remapper object.
    static DkContext FromRemapper(void* remapper);

    DkContext GetCallerContext() const;
    bool operator==(const DkContext& other) const;
    bool operator!=(const DkContext& other) const { return !(*this == other); }
    // The kernel's status; -1 without a context.
    std::int32_t GetLocation(DcLocation& location) const;
    std::uint16_t SetLocation(const DcLocation& location) const;
    bool IsValid() const;
    DkStatement GetStatement() const;
    DkFunctionSymbol GetFunction() const;
    std::vector<DkCVariableSymbol> GetLocals() const;
    std::vector<DkCVariableSymbol> GetLocals2() const;
    // 0 none, 1 one range list, 2 an alternative list; the pairs are appended.
    std::uint32_t GetSourceRanges(std::vector<std::pair<DkSourcePosition, DkSourcePosition>>& ranges) const;
    std::uint16_t SetCurrentContext() const;
    std::uint16_t SetStopContext() const;
    // Units of 8 to 64 bits through the context's remapper.
    std::uint16_t ReadMemory(std::uint32_t bits, const DcLocation& location, std::uint32_t count, void* buffer,
                             std::uint32_t width, std::uint8_t* status) const;
    std::uint16_t WriteMemory(std::uint32_t bits, const DcLocation& location, std::uint32_t count, const void* data,
                              std::uint32_t width, std::uint8_t* status) const;
    DkContextHandle* GetHandle() const { return rep_ ? rep_->handle : nullptr; }

private:
    struct Rep {
        DkContextHandle* handle = nullptr;
        bool borrowed = true;
        ~Rep();
    };
    DkContext(DkContextHandle* handle, bool borrowed);
    std::vector<DkCVariableSymbol> Locals(std::uint32_t (*DkKernelFunctions_1::*slot)(DkContextHandle*, DkSymbolHandle***)) const;

    std::shared_ptr<Rep> rep_;
};
