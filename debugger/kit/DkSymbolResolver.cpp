/*
 * Registers a resolver object with the kernel for as long as it lives and turns the kernel's
 * C-style callback, with its raw handles, into a call of Resolve.
 */
#include "debugger/kit/DkSymbolResolver.h"

#include "debugger/kit/DkKit.h"

DkSymbolResolver::DkSymbolResolver() {
    if (const DkKernelFunctions_1* kernel = DkKernelTable()) kernel->RegisterSymbolResolver(DkClientHandle(), this);
}

DkSymbolResolver::~DkSymbolResolver() {
    if (const DkKernelFunctions_1* kernel = DkKernelTable()) kernel->UnregisterSymbolResolver();
}

std::int32_t DkClientResolveSymbol(void* resolver, const char* name, std::uint32_t count,
                                   DkSymbolHandle* const* symbols) {
    if (!resolver) return -1;
    std::vector<DkSymbol> candidates;
    // A null array gives an empty candidate list whatever the count says, and Resolve is still
    // called.
    for (std::uint32_t i = 0; i < count && symbols; ++i) candidates.emplace_back(symbols[i]);
    // Nothing a client throws may cross into the kernel: it chose none.
    try {
        return static_cast<DkSymbolResolver*>(resolver)->Resolve(name ? name : "", candidates);
    } catch (...) {
        return -1;
    }
}
