#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "debugger/kit/DkSymbol.h"

// A client's hook for names that denote several symbols: the kernel asks it which one an
// expression means. Registered for this library on construction; the kernel keeps only the
// first resolver registered in the process, and forgets its resolver when any is destroyed.
class DkSymbolResolver {
public:
    DkSymbolResolver();
    virtual ~DkSymbolResolver();
    DkSymbolResolver(const DkSymbolResolver&) = delete;
    DkSymbolResolver& operator=(const DkSymbolResolver&) = delete;

    // The index of the chosen candidate; a negative number takes none of them.
    virtual int Resolve(const std::string& name, const std::vector<DkSymbol>& candidates) = 0;
};

// Client slot 6: the resolver's choice among the kernel's candidates, in the kernel's order.
std::int32_t DkClientResolveSymbol(void* resolver, const char* name, std::uint32_t count,
                                   DkSymbolHandle* const* symbols);
