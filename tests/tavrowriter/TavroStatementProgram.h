#pragma once
#include <cstdint>

#include "tests/tavrowriter/TavroRecords.h"

namespace tavrotest {

// Writes one statement program (0xD5 sub-tag 2) opcode by opcode, or row by row through `Row`,
// which emits the advances from the previous row and then "copy".
class TavroStatementProgram {
public:
    // `function` is 0 for assembler code, else the function's name index + 1. `codeSize` is in
    // code units of the COMMON block.
    TavroStatementProgram(std::uint32_t commonId, std::uint32_t codeSize, std::uint32_t function,
                          std::uint32_t flags = 0, std::uint32_t overlay = 0, SourceRange extent = SourceRange{});

    // The opcodes (names as the statement information calls them).
    void AddSourceRangeExtension(const SourceRange& range);          // 0, sub-opcode 3
    void SetLabelAndOverlay(const Bytes& label, std::uint32_t overlay);  // 0, sub-opcode 4
    // The same with the label in its byte form: the kind byte, the index and the value as ULEB128.
    void SetLabelAndOverlay(std::uint8_t kind, std::uint32_t index, std::uint32_t value, std::uint32_t overlay);
    void Copy();                                                     // 1
    void AdvancePc(std::uint32_t units);                             // 2
    void AdvanceLine(std::int32_t delta);                            // 3
    void SetExtraLines(std::uint32_t lines);                         // 4
    void AdvanceStartColumn(std::int32_t delta);                     // 5
    void AdvanceEndColumn(std::int32_t delta);                       // 6
    void ConstAddPc();                                               // 7
    void SetStepKind(std::uint8_t kind);                             // 8
    void ClearReachable();                                           // 9
    void AddReachable(std::int32_t delta);                           // 10
    void SetType(std::uint32_t type);                                // 11
    void SetFunction(std::uint32_t function);                        // 12
    void DirectCall(std::uint32_t function);                         // 13
    void Special(std::uint8_t opcode, std::uint8_t next);            // 14 and up
    void Raw(const Bytes& bytes);

    // Advances to (address in code units, line, columns) from the previous row, sets the step
    // kind (SI_SK code) when it is not 1, and emits the row. Addresses must not go back.
    void Row(std::uint32_t address, std::int32_t line, std::int32_t startColumn, std::int32_t endColumn,
             std::uint8_t stepKind = 1);

    // The payload after the record's length: sub-tag 2, common id, code size, header, opcodes.
    Bytes Payload() const;

private:
    std::uint32_t commonId_;
    std::uint32_t codeSize_;
    Bytes program_;
    std::uint32_t address_ = 0;
    std::int32_t line_ = 0;
    std::int32_t startColumn_ = 0;
    std::int32_t endColumn_ = 0;
};

// The payload of a COMMON block (0xD5 sub-tag 1).
Bytes StatementCommonPayload(const StatementCommon& common);

}  // namespace tavrotest
