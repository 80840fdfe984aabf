#pragma once
#include <cstdint>

#include "ide/editor/IScribepad.h"
#include "ide/framework/gui/IfComponentRegistry.h"

// The debugger's source driver as other modules see it ("SrcDriver" in the component registry):
// the editor enumerates through it the breakpoints the driver marks in the documents. Slot order
// is the contract; the objects count references as their identifiers' owners do.

// One breakpoint mark: its range in the document (lines and columns from 1), its file and the
// breakpoint's identifier.
class IBreakpoint : public IfUnknown {
public:
    virtual bool GetPositions(EdIfPos* start, EdIfPos* end) = 0;
    // BUFFER holds kFileSize characters; a file name that fills them is not terminated.
    virtual bool GetFile(char* buffer) = 0;
    virtual std::uint32_t GetValue() = 0;
    static constexpr std::uint32_t kFileSize = 260;

protected:
    ~IBreakpoint() = default;
};

// The breakpoint marks one after the other. Next hands out each element as its IfUnknown with a
// reference added: 0 when COUNT elements were fetched, 1 otherwise.
class IEnumBreakpoints : public IfUnknown {
public:
    virtual std::uint32_t Next(std::uint32_t count, IfUnknown** elements, std::uint32_t* fetched) = 0;
    virtual std::uint32_t Skip(std::uint32_t count) = 0;
    virtual std::uint32_t Reset() = 0;
    virtual std::uint32_t Clone(IfUnknown** out) = 0;

protected:
    ~IEnumBreakpoints() = default;
};

class ISrcDriver : public IfUnknown {
public:
    // A new enumerator over the driver's breakpoint marks, in the driver's order; 0.
    virtual std::uint32_t EnumBreakpoints(IfUnknown** out) = 0;

protected:
    ~ISrcDriver() = default;
};

const IfGuid& DgSrcDriverIID();
const IfGuid& DgEnumBreakpointsIID();
const IfGuid& DgBreakpointIID();
// The identifier every object answers with itself.
const IfGuid& DgUnknownIID();
