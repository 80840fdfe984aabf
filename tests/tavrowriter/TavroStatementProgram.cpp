/*
 * Encodes the two statement-information payloads: a common block of decoding parameters, and a
 * program of opcodes that refers to such a block by id. Program methods append their bytes at
 * once, so call order is program order, behind the fields the constructor writes. The advance
 * methods also keep a running address, line and columns, from which Row works out the differences
 * to write. Payload puts the sub-tag, common id and code size in front and leaves the program
 * unchanged.
 */
#include "tests/tavrowriter/TavroStatementProgram.h"

#include <stdexcept>

#include "ToolUtil/tavroformat/TvPut.h"

namespace tavrotest {
namespace {

void PutRange(const SourceRange& range, Bytes& out) {
    TvPutULeb(range.startEntry, out);
    TvPutULeb(range.startColumn, out);
    TvPutULeb(range.entryCount, out);
    TvPutULeb(range.endColumn, out);
}

}  // namespace

TavroStatementProgram::TavroStatementProgram(std::uint32_t commonId, std::uint32_t codeSize, std::uint32_t function,
                                             std::uint32_t flags, std::uint32_t overlay, SourceRange extent)
    : commonId_(commonId), codeSize_(codeSize) {
    TvPutULeb(function, program_);
    TvPutULeb(flags, program_);
    TvPutULeb(overlay, program_);
    PutRange(extent, program_);
}

// An extended opcode is a 0 byte, a length and that many bytes; the length counts the sub-opcode 3
// too, so four values below 128 give a length of 5.
void TavroStatementProgram::AddSourceRangeExtension(const SourceRange& range) {
    Bytes operands{3};
    PutRange(range, operands);
    program_.push_back(0);
    TvPutULeb(operands.size(), program_);
    program_.insert(program_.end(), operands.begin(), operands.end());
}

void TavroStatementProgram::SetLabelAndOverlay(const Bytes& label, std::uint32_t overlay) {
    Bytes operands{4};
    operands.insert(operands.end(), label.begin(), label.end());
    TvPutULeb(overlay, operands);
    program_.push_back(0);
    TvPutULeb(operands.size(), program_);
    program_.insert(program_.end(), operands.begin(), operands.end());
}

void TavroStatementProgram::SetLabelAndOverlay(std::uint8_t kind, std::uint32_t index, std::uint32_t value,
                                               std::uint32_t overlay) {
    // The kind is one raw byte and the numbers are LEB128: index 5 and value 300 give the kind,
    // 05, AC 02.
    Bytes label{kind};
    TvPutULeb(index, label);
    TvPutULeb(value, label);
    SetLabelAndOverlay(label, overlay);
}

void TavroStatementProgram::Copy() { program_.push_back(1); }

void TavroStatementProgram::AdvancePc(std::uint32_t units) {
    program_.push_back(2);
    TvPutULeb(units, program_);
    address_ += units;
}

void TavroStatementProgram::AdvanceLine(std::int32_t delta) {
    program_.push_back(3);
    TvPutSLeb(delta, program_);
    line_ += delta;
}

void TavroStatementProgram::SetExtraLines(std::uint32_t lines) {
    program_.push_back(4);
    TvPutULeb(lines, program_);
}

void TavroStatementProgram::AdvanceStartColumn(std::int32_t delta) {
    program_.push_back(5);
    TvPutSLeb(delta, program_);
    startColumn_ += delta;
}

void TavroStatementProgram::AdvanceEndColumn(std::int32_t delta) {
    program_.push_back(6);
    TvPutSLeb(delta, program_);
    endColumn_ += delta;
}

// No operand is written, so the 17 units are added to the tracked address here; from 0, a later
// Row at 20 then advances by only 3.
void TavroStatementProgram::ConstAddPc() {
    program_.push_back(7);
    address_ += 17;
}

void TavroStatementProgram::SetStepKind(std::uint8_t kind) {
    program_.push_back(8);
    program_.push_back(kind);
}

void TavroStatementProgram::ClearReachable() { program_.push_back(9); }

void TavroStatementProgram::AddReachable(std::int32_t delta) {
    program_.push_back(10);
    TvPutSLeb(delta, program_);
}

void TavroStatementProgram::SetType(std::uint32_t type) {
    program_.push_back(11);
    TvPutULeb(type, program_);
}

void TavroStatementProgram::SetFunction(std::uint32_t function) {
    program_.push_back(12);
    TvPutULeb(function, program_);
}

void TavroStatementProgram::DirectCall(std::uint32_t function) {
    program_.push_back(13);
    TvPutULeb(function, program_);
}

void TavroStatementProgram::Special(std::uint8_t opcode, std::uint8_t next) {
    program_.push_back(opcode);
    program_.push_back(next);
}

void TavroStatementProgram::Raw(const Bytes& bytes) { program_.insert(program_.end(), bytes.begin(), bytes.end()); }

void TavroStatementProgram::Row(std::uint32_t address, std::int32_t line, std::int32_t startColumn,
                                std::int32_t endColumn, std::uint8_t stepKind) {
    // The advance is unsigned, so a smaller address would wrap to a huge step instead of going
    // back.
    if (address < address_)
        throw std::invalid_argument("TavroStatementProgram::Row: the address goes back");
    if (address != address_)
        AdvancePc(address - address_);
    if (line != line_)
        AdvanceLine(line - line_);
    if (startColumn != startColumn_)
        AdvanceStartColumn(startColumn - startColumn_);
    if (endColumn != endColumn_)
        AdvanceEndColumn(endColumn - endColumn_);
    // Kind 1 writes nothing, so such a row relies on 1 being in force already.
    if (stepKind != 1)
        SetStepKind(stepKind);
    Copy();
}

Bytes TavroStatementProgram::Payload() const {
    Bytes out{2};
    TvPutULeb(commonId_, out);
    TvPutULeb(codeSize_, out);
    out.insert(out.end(), program_.begin(), program_.end());
    return out;
}

Bytes StatementCommonPayload(const StatementCommon& common) {
    Bytes out{1};
    TvPutULeb(common.id, out);
    out.push_back(common.version);
    TvPutULeb(common.codeFactor, out);
    TvPutSLeb(common.lineBase, out);
    TvPutULeb(common.lineRange, out);
    TvPutSLeb(common.startColumnBase, out);
    TvPutULeb(common.startColumnRange, out);
    TvPutSLeb(common.endColumnBase, out);
    TvPutULeb(common.endColumnRange, out);
    out.push_back(common.opcodeBase);
    // No count is written and the list is not checked against opcodeBase; the defaults pair base
    // 14 with 14 bytes, for opcodes 0 to 13.
    out.insert(out.end(), common.standardLengths.begin(), common.standardLengths.end());
    return out;
}

}  // namespace tavrotest
