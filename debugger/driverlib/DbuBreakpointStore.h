#pragma once
#include <cstdint>
#include <string>

#include "debugger/kit/DkUle.h"

// The driver library's breakpoint categories by kind, their breakpoints kept in the debugger's
// "Debug" settings from one session to the next, and armed again when an application loads.
enum DbuBreakpointKind : std::uint32_t {
    kDbuCodeBreakpoints = 0,
    kDbuSimpleCodeBreakpoints = 1,
    kDbuDataBreakpoints = 2,
    kDbuImmBreakpoints = 3,
    kDbuLogBreakpoints = 4,
};

// `flag` 1 lets the code, data and log categories take ranges.
bool DbuRegisterBreakpointCategory(std::uint32_t kind, std::uint32_t flag);
void DbuUnregisterBreakpointCategory(std::uint32_t kind);
// Every category and its breakpoints, at the library's end.
void DbuUnregisterAllBreakpointCategories();

bool DbuSaveBreakpoints();
bool DbuLoadBreakpoints();
// Without the debugger's source editor there are no marks to follow: nothing happens.
void DbuSyncSourceBreakpoints();
void DbuReapplyBreakpoints();
bool DbuApplicationLoaded();
// Forgets the load, for a test or a library that starts over.
void DbuResetApplicationLoaded();

// "file.ext:line.column" for a source location, else the expression's own text.
std::string DbuShortLocationText(const DkUle& ule);
std::string DbuShortLocationTextFromString(const std::string& text);
std::string DbuShortLocationTextFromString(const char* text);
