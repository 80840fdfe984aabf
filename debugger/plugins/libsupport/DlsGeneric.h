#pragma once
#include <cstddef>
#include <string>

// The host side of the target's library support: what the target hooks call to print, read
// and end. The debugger's terminal window is one host, the batch plug-in's console another.
class DlsGeneric {
public:
    virtual ~DlsGeneric() = default;
    // Plants an exit breakpoint on every assembler label of that name.
    virtual void SetExitBreakpoints(const std::string& label) = 0;
    // Terminal output of the target; the bytes are not terminated.
    virtual void WriteOutput(const char* bytes, std::size_t length) = 0;
    // Fills `buffer` with exactly `count` characters of terminal input and answers true, or
    // answers false when that much input is not there yet (it is then delivered later).
    virtual bool ReadInput(char* buffer, std::size_t count) = 0;
};
