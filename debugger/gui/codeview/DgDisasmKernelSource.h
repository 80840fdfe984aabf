#pragma once
#include <vector>

#include "debugger/gui/codeview/DgDisasmSource.h"
#include "debugger/kit/DcLocation.h"
#include "debugger/kit/DkKernelFunctions.h"

// The disassembly of one zone through the kernel and the processor descriptor, the current
// context's program counter, the debug information's statements and the module's source map.
class DgDisasmKernelSource : public DgDisasmSource {
public:
    explicit DgDisasmKernelSource(DkZone zone = DkZone());
    void SetZone(DkZone zone);
    DkZone Zone() const { return zone_; }
    DcLocation At(std::uint64_t address) const { return DcLocation(zone_, address); }

    std::uint64_t ZoneStart() const override { return start_; }
    std::uint64_t ZoneLast() const override { return last_; }
    std::uint16_t Disassemble(std::uint64_t address, const Request& request, std::string& text,
                              std::uint64_t& next) override;
    std::optional<std::uint64_t> ProgramCounter() override;
    bool HasStatementAt(std::uint64_t address) override;
    bool CoveringStatementStart(std::uint64_t address, std::optional<std::uint64_t>& start) override;
    std::uint32_t SourceLineCount(std::uint64_t address) override;
    void GetStatementLine(std::uint64_t address, std::uint32_t index, std::string& text, int& startColumn,
                          int& endColumn) override;

private:
    // Calls visit with the location record of every statement the kernel finds at the address;
    // false when the kernel cannot be asked.
    template <class Visit>
    bool StatementStartsAt(std::uint64_t address, Visit visit);

    DkZone zone_;
    std::uint64_t start_ = 0, last_ = 0;
    // The text buffer of the requests, kept for the next one.
    std::vector<char> buffer_;
    std::vector<DkStatementHandle*> handles_;
};
