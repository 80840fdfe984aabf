#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "debugger/kit/DbProcFunctions.h"
#include "debugger/kit/DcLocation.h"

class DbuTraceDataProvider;
class DkLocationRemapper;

// What the trace windows ask the debugger about a record's location: whether the target runs,
// the source of the statement that starts there, the instruction's disassembly, the function it
// lies in, and the switch between the stop context and a browsed record's context. The view
// model reads the kernel only through it, so its row and function-trace logic is tested over a
// fake without a kernel.
class DbuTraceTarget {
public:
    virtual ~DbuTraceTarget() = default;

    virtual bool IsExecuting() = 0;
    // The source lines of the statement that begins exactly at the location, when its source
    // range is known: their count, and their text (lines separated by "\n") when asked for.
    virtual bool StatementLines(const dkit::DcLocation& location, std::uint32_t& count, std::string* text) = 0;
    // The disassembly of the instruction at the location (lines separated by "\n"); the
    // kernel's status, 0 on success.
    virtual std::uint32_t Disassemble(const dkit::DcLocation& location, const DbDisassemblyLayout& layout,
                                      std::string& text) = 0;
    virtual std::string LocationText(const dkit::DcLocation& location) = 0;
    // The name of the function (or label) the location lies in and, when the symbol's own
    // location is known and the location lies after it, the distance; false when no function
    // is found.
    virtual bool FunctionOf(DbuTraceDataProvider& provider, const dkit::DcLocation& location, std::string& name,
                            std::optional<std::uint64_t>& offset) = 0;
    // Makes the context seen through the provider's browse remapper the current one.
    virtual bool EnterBrowseContext(DkLocationRemapper& remapper) = 0;
    // Makes the stop context the current one again.
    virtual void LeaveBrowseContext() = 0;
};

// The target as the kernel sees it, through this module's kit.
std::unique_ptr<DbuTraceTarget> DbuMakeKernelTraceTarget();
