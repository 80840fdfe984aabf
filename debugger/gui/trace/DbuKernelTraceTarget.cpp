/*
 * Answers the trace windows' questions about the debugged target through the kit: whether it runs,
 * which source lines or disassembly belong to a location, and which function holds it. Callers see
 * only the DbuTraceTarget interface; the maker function at the end hands out the one
 * implementation. Browsing is a bracket: EnterBrowseContext makes a remapped context current, and
 * LeaveBrowseContext puts the stop context back.
 */
#include "debugger/gui/trace/DbuTraceTarget.h"

#include <vector>

#include "debugger/driverlib/DbuTraceDataProvider.h"
#include "debugger/kit/DkContext.h"
#include "debugger/kit/DkExecutor.h"
#include "debugger/kit/DkKit.h"
#include "debugger/kit/DkStatement.h"
#include "debugger/kit/DkSymbol.h"

using dkit::DcLocation;

namespace {

class KernelTraceTarget : public DbuTraceTarget {
public:
    bool IsExecuting() override { return DkIsTargetExecuting(); }

    bool StatementLines(const DcLocation& location, std::uint32_t& count, std::string* text) override {
        std::vector<DkStatementRef> statements;
        if (DkStatement::FindAtLocation(location, statements) != 0 || statements.empty()) return false;
        const DkStatement statement(statements.front());
        DkSourceRange range;
        // The statement must start exactly at the location; an address inside a statement yields
        // false.
        if (statement.IsEmpty() || statement.GetLocation() != location || !statement.GetSourceRange(range))
            return false;
        const std::uint32_t first = range.GetStart().GetLine(), last = range.GetEnd().GetLine();
        if (first == 0 || last < first) return false;
        count = last - first + 1;
        if (text) {
            text->clear();
            range.GetLines(*text);
        }
        return true;
    }

    std::uint32_t Disassemble(const DcLocation& location, const DbDisassemblyLayout& layout,
                              std::string& text) override {
        const DkKernelFunctions_1* kernel = DkKernelTable();
        if (!kernel) return 1;
        const DkLocationRecord record = location.Record();
        DkLocationRecord next{};
        // 100 bytes per data unit, so 8 units give 800; a layout without units gets 1024.
        std::vector<char> buffer(layout.dataUnits ? 100u * layout.dataUnits : 1024u, '\0');
        const std::uint32_t status = kernel->DisassembleRange(&record, nullptr, &layout, buffer.data(),
                                                              static_cast<std::uint32_t>(buffer.size()), &next);
        // Ends the text inside the buffer even if the call filled it completely.
        buffer.back() = '\0';
        text = status == 0 ? std::string(buffer.data()) : std::string();
        return status;
    }

    std::string LocationText(const DcLocation& location) override { return location.ToString(); }

    bool FunctionOf(DbuTraceDataProvider& provider, const DcLocation& location, std::string& name,
                    std::optional<std::uint64_t>& offset) override {
        const DkSymbol symbol = provider.FindFunction(location);
        if (!symbol.GetHandle()) return false;
        name = symbol.GetName();
        offset.reset();
        DcLocation start;
        // Stays empty at the function's first address or across zones; 0x110 in a function at
        // 0x100 gives 0x10.
        if (symbol.GetLocationIn(start, DkContext()) && start.GetZone() == location.GetZone() &&
            start.GetAddress() < location.GetAddress())
            offset = location.GetAddress() - start.GetAddress();
        return true;
    }

    bool EnterBrowseContext(DkLocationRemapper& remapper) override {
        // Built from the first remapper and kept; later calls do not look at their argument.
        if (!browse_) browse_ = DkContext::FromRemapper(&remapper);
        return browse_->SetCurrentContext() == 0;
    }

    void LeaveBrowseContext() override { DkContext::GetStopContext().SetCurrentContext(); }

private:
    std::optional<DkContext> browse_;
};

}  // namespace

std::unique_ptr<DbuTraceTarget> DbuMakeKernelTraceTarget() { return std::make_unique<KernelTraceTarget>(); }
