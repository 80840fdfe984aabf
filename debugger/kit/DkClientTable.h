#pragma once
#include <string>

#include "debugger/kit/DkClientFunctions.h"

// The client table this library hands the kernel when it registers.
class DkClientTable {
public:
    static const DkClientFunctions_1* Get();
};

// The kernel's one alias resolver: registered on construction, and the kernel's resolver is
// cleared when any resolver is destroyed (the kernel keeps only the last one).
class DkAliasResolver {
public:
    DkAliasResolver();
    virtual ~DkAliasResolver();
    DkAliasResolver(const DkAliasResolver&) = delete;
    DkAliasResolver& operator=(const DkAliasResolver&) = delete;
    virtual bool Resolve(const std::string& alias, std::string& result) = 0;
};

// The kernel's one path expander, registered like the alias resolver.
class DkPathExpander {
public:
    DkPathExpander();
    virtual ~DkPathExpander();
    DkPathExpander(const DkPathExpander&) = delete;
    DkPathExpander& operator=(const DkPathExpander&) = delete;
    virtual bool Expand(const std::string& text, std::string& result) = 0;
    virtual bool ExpandRelative(const std::string& text, const std::string& base, std::string& result) = 0;
};

// The kernel's expansion of a path through whichever expander it holds.
bool DkExpandPath(const std::string& text, std::string& result);
bool DkExpandPathRelative(const std::string& text, const std::string& base, std::string& result);

// Length of the text buffers of the path and alias hooks, terminating zero included.
inline constexpr std::uint32_t kDkPathBufferSize = 260;
