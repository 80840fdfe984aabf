#pragma once
#include <cstdint>
#include <optional>
#include <string>

// What the disassembly block cache asks of the debugger: one zone's bounds, the processor's
// disassembly of a location, the known instruction boundaries (the program counter and the
// code locations of the debug information) and the source lines of the statement that begins at
// a location. The kernel's implementation serves the windows; tests give their own.
class DgDisasmSource {
public:
    virtual ~DgDisasmSource() = default;
    struct Request {
        std::uint16_t showAddress = 1, showBytes = 1;
        // 1 for the cache's requests, 0 for the instruction-boundary check of a trusted location.
        std::uint8_t mode = 1;
        // 0: one instruction; n: n units shown as data.
        std::uint16_t count = 0;
    };
    virtual std::uint64_t ZoneStart() const = 0;
    virtual std::uint64_t ZoneLast() const = 0;
    // 0 on success with the text and the address behind what was decoded.
    virtual std::uint16_t Disassemble(std::uint64_t address, const Request& request, std::string& text,
                                      std::uint64_t& next) = 0;
    // The program counter in this zone, when the current context has one there.
    virtual std::optional<std::uint64_t> ProgramCounter() = 0;
    // Whether the debug information has code entries at the address.
    virtual bool HasStatementAt(std::uint64_t address) = 0;
    // The start of the statement whose code covers the address (none when no statement covers
    // it), so that one question answers a whole instruction; false when the source cannot tell.
    virtual bool CoveringStatementStart(std::uint64_t address, std::optional<std::uint64_t>& start) {
        (void)address;
        (void)start;
        return false;
    }
    // The source lines of the statement that begins exactly at the address (0 when none does),
    // and one of them with the columns the statement takes there (-1 for none).
    virtual std::uint32_t SourceLineCount(std::uint64_t address) = 0;
    virtual void GetStatementLine(std::uint64_t address, std::uint32_t index, std::string& text, int& startColumn,
                                  int& endColumn) = 0;
};
