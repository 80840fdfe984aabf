/*
 * Decodes statement information blocks and runs their programs into step tables. ReadBlock puts a
 * COMMON block into the context and keeps a program as undecoded bytes together with the COMMON
 * block it names, so that block must be read before the programs that use it. Run then interprets
 * the bytes as a state machine: opcodes change the current address, positions, step kind and
 * targets, and a row is emitted from that state. Successor links are gathered on the way and
 * entered after the last row.
 */
#include "debugger/kernel/tavrostatements/OgTavroStatementInfo.h"

#include <algorithm>
#include <string>
#include <utility>

#include "ToolUtil/general/DiSourceRange.h"
#include "debugger/kernel/tavro/TvPayload.h"
#include "debugger/kernel/tavro/TvInternalError.h"
#include "debugger/kernel/tavro/TvTypeRecord.h"

using namespace dbginfo;

// Calling this is an internal error whatever the index; Run asks its translator only for symbols
// and types.
const char* TvFromSymbolIndex::FunctionName(std::uint32_t) const {
    TvFatal("TvFromSymbolIndex::FunctionName(uint32_t) called");
}

// An unknown id gives null, which ReadBlock turns into a fatal error that names the id.
const OgTavroStatementInfoCommon* OgTavroStatementInfoContext::Common(std::uint64_t id) const {
    const auto found = blocks_.find(id);
    return found == blocks_.end() ? nullptr : found->second.Get();
}

void OgTavroStatementInfoContext::Add(std::uint64_t id, OgTavroStatementInfoCommon* block) {
    // Parse hands over a bare pointer, so the block gets its owner before the duplicate check; a
    // refused block is then still held by a handle.
    GeRcPtr<OgTavroStatementInfoCommon> held(block);
    if (blocks_.count(id)) TvFatal("Multiple statement info COMMON blocks with id " + std::to_string(id));
    blocks_.emplace(id, held);
}

std::unique_ptr<OgTavroStatementInfo> OgTavroStatementInfo::Read(OgTavroStatementInfoContext& context,
                                                                 record_reader& payload) {
    return ReadBlock(context, TvReadPayload(payload));
}

std::unique_ptr<OgTavroStatementInfo> OgTavroStatementInfo::ReadBlock(OgTavroStatementInfoContext& context,
                                                                      const std::vector<std::uint8_t>& bytes) {
    TvRecordReader cursor = TvPayloadReader(bytes);
    const std::uint8_t subTag = cursor.Byte();
    if (subTag == 1) {
        // The id stands between the sub tag and the fields that Parse reads, so it has to be taken
        // off the cursor first.
        const std::uint64_t id = cursor.ULeb();
        context.Add(id, OgTavroStatementInfoCommon::Parse(cursor));
        return nullptr;
    }
    if (subTag != 2) TvFatal("Unknown statement info sub tag");
    const std::uint64_t id = cursor.ULeb();
    const OgTavroStatementInfoCommon* common = context.Common(id);
    if (!common) TvFatal("No Common block defined for id " + std::to_string(id));
    const std::uint64_t codeSize = cursor.ULeb();
    // The stored size counts code units: 10 units with a code factor of 2 make 20 bytes.
    const auto total = static_cast<std::uint32_t>(codeSize * common->codeFactor);
    // All that is left belongs to the program, including the header (function number, flags,
    // overlay, extent) that Run decodes before the first opcode.
    std::vector<std::uint8_t> program = cursor.Bytes(cursor.Remaining(), "the statement program");
    // The handle takes a non-const block, hence the cast; the program itself only reads the block,
    // through Common and Run.
    return std::unique_ptr<OgTavroStatementInfo>(new OgTavroStatementInfo(
        GeRcPtr<OgTavroStatementInfoCommon>(const_cast<OgTavroStatementInfoCommon*>(common)), total,
        std::move(program)));
}

namespace {

// A step kind together with the operand it needs, which tells emit whether to look up a function,
// look up a type or use the stored label.
struct StepKind {
    std::int32_t step;
    enum Target { kNone, kFunction, kType, kGate } target;
};

// Maps the kind codes 1 to 12 of the program to step kinds. Other codes, 0 included, are fatal,
// and since the code is checked only when a row is emitted, a bad one that is replaced before then
// goes unnoticed.
StepKind StepOf(std::int64_t code) {
    switch (code) {
    case 1: return {OgStatementStep::kStatement, StepKind::kNone};
    case 2: return {OgStatementStep::kSubStatement, StepKind::kNone};
    case 3: return {OgStatementStep::kFuncBegin, StepKind::kNone};
    case 4: return {OgStatementStep::kDirectCall, StepKind::kFunction};
    case 5: return {OgStatementStep::kIndirectCall, StepKind::kType};
    case 6: return {OgStatementStep::kInlinedCall, StepKind::kFunction};
    case 7: return {OgStatementStep::kVirtualCall, StepKind::kFunction};
    case 8: return {OgStatementStep::kPmfCall, StepKind::kType};
    case 9: return {OgStatementStep::kAssembly, StepKind::kNone};
    case 10: return {OgStatementStep::kContinuation, StepKind::kNone};
    case 11: return {OgStatementStep::kOverlayGate, StepKind::kGate};
    case 12: return {OgStatementStep::kReturn, StepKind::kNone};
    default: TvFatal("Unknown step kind");
    }
}

DiSourceRange ReadRange(TvRecordReader& cursor, const DiSourceLineSequence* sequence) {
    const auto startLine = static_cast<std::uint32_t>(cursor.ULeb());
    const auto startColumn = static_cast<std::uint32_t>(cursor.ULeb());
    const auto span = static_cast<std::uint32_t>(cursor.ULeb());
    const auto endColumn = static_cast<std::uint32_t>(cursor.ULeb());
    return DiSourceRange(DiSourcePosition(startLine, startColumn, sequence),
                         DiSourcePosition(startLine + span, endColumn, sequence));
}

TvLabel ReadLabel(TvRecordReader& cursor) {
    // Only the low four bits carry the kind, so 0x13 gives kind 3.
    const std::uint8_t kind = cursor.Byte() & 0xF;
    const auto index = static_cast<std::uint32_t>(cursor.ULeb());
    const auto value = static_cast<std::uint32_t>(cursor.ULeb());
    return TvLabel(kind, index, value);
}

}  // namespace

OgStatementInfo OgTavroStatementInfo::Run(const OgTavroStatementInfoReaderFromIndices& translator,
                                          const DiSourceLineSequence* sequence) const {
    const OgTavroStatementInfoCommon& common = *common_;
    TvRecordReader cursor = TvPayloadReader(program_);
    const std::uint64_t functionNumber = cursor.ULeb();
    // The header counts functions from 1 and keeps 0 for none, so number 1 is Symbol(0). The
    // indices set by opcodes 12 and 13 count from 0 and go to the translator unchanged.
    const PaSymbol* function = functionNumber ? translator.Symbol(static_cast<std::uint32_t>(functionNumber - 1)) : nullptr;
    const std::uint64_t flags = cursor.ULeb();
    const auto overlay = static_cast<std::int32_t>(cursor.ULeb());
    ReadRange(cursor, sequence);  // the function's extent; the steps carry their own ranges
    OgStatementInfo info(totalBytes_, common.codeFactor, function, flags & 1, (flags & 2) != 0, overlay);

    std::uint32_t row = 0;
    std::uint32_t address = 0;
    std::int64_t line = 0;
    std::int64_t startColumn = 0;
    std::int64_t endColumn = 0;
    std::uint32_t extraLines = 0;
    std::int64_t stepKind = 1;
    std::uint32_t functionIndex = 0xFFFFFFFF;
    std::uint32_t typeIndex = 0xFFFFFFFF;
    // Without other opcodes a row leads to the next one, so row 0 starts out with successor 1.
    std::vector<std::int64_t> successors{1};
    std::vector<DiSourceRange> extra;
    TvLabel label;
    std::int32_t overlayIndex = 0;
    // Successors are entered once every row exists, so that one naming no row can be dropped.
    std::vector<std::pair<std::uint32_t, std::int64_t>> links;
    const std::uint32_t maxAdvance = OgTavroStatementInfoCommon::DefaultMaxAdvance();

    // Appends one row from the current state. Address, line, columns, the function and type
    // indices, the label and the overlay index carry over to the next row; extra lines,
    // successors, extra ranges and the step kind go back to their defaults.
    auto emit = [&] {
        const DiSourcePosition start(static_cast<std::uint32_t>(line), static_cast<std::uint32_t>(startColumn), sequence);
        const DiSourcePosition end(static_cast<std::uint32_t>(line + extraLines), static_cast<std::uint32_t>(endColumn),
                                   sequence);
        const StepKind kind = StepOf(stepKind);
        const void* target = nullptr;
        if (kind.target == StepKind::kFunction) target = translator.Symbol(functionIndex);
        if (kind.target == StepKind::kType) target = translator.Type(typeIndex);
        if (kind.target == StepKind::kGate) {
            // A gate step is built from the label and overlay index alone; the positions and extra
            // ranges do not enter it.
            info.AddStep(address, OgStatementStep(label, overlayIndex));
        } else {
            info.AddStep(address, OgStatementStep(kind.step, DiSourceRange(start, end), extra, target));
        }
        for (std::int64_t successor : successors) links.emplace_back(row, successor);
        ++row;
        extraLines = 0;
        // The row number has already moved on, so this names the row after the one about to be
        // built.
        successors.assign(1, static_cast<std::int64_t>(row) + 1);
        extra.clear();
        stepKind = 1;
    };

    while (!cursor.AtEnd()) {
        const std::uint8_t opcode = cursor.Byte();
        switch (opcode) {
        case 0: {
            // The length is read only to get past it; the sub code decides which operands follow.
            cursor.ULeb();
            const std::uint8_t sub = cursor.Byte();
            if (sub == 3) {
                extra.push_back(ReadRange(cursor, sequence));
            } else if (sub == 4) {
                label = ReadLabel(cursor);
                overlayIndex = static_cast<std::int32_t>(cursor.ULeb());
            } else {
                TvFatal("Unknown statement info extended instruction");
            }
            break;
        }
        case 1: emit(); break;
        case 2: address += static_cast<std::uint32_t>(cursor.ULeb()) * common.codeFactor; break;
        case 3: line += cursor.SLeb(); break;
        case 4: extraLines = static_cast<std::uint32_t>(cursor.ULeb()); break;
        case 5: startColumn += cursor.SLeb(); break;
        case 6: endColumn += cursor.SLeb(); break;
        // The advance counts in code units and is scaled by the factor of the block in use: 17
        // units with factor 2 add 34 bytes.
        case 7: address += maxAdvance * common.codeFactor; break;
        case 8: stepKind = cursor.Byte(); break;
        case 9: successors.clear(); break;
        // The operand is relative to the row being built. An exit is the absolute value -1, so row
        // 0 encodes it as -1 and row 3 as -4.
        case 10: successors.push_back(static_cast<std::int64_t>(row) + cursor.SLeb()); break;
        case 11: typeIndex = static_cast<std::uint32_t>(cursor.ULeb()); break;
        case 12: functionIndex = static_cast<std::uint32_t>(cursor.ULeb()); break;
        // Short form of opcode 12 followed by opcode 8 with kind 4, a direct call.
        case 13:
            functionIndex = static_cast<std::uint32_t>(cursor.ULeb());
            stepKind = 4;
            break;
        default: {
            std::uint32_t v = static_cast<std::uint16_t>(opcode * 256u + cursor.Byte() - common.opcodeBase * 256u);
            line += common.lineBase + static_cast<std::int64_t>(v % common.lineRange);
            v /= common.lineRange;
            startColumn += common.startColumnBase + static_cast<std::int64_t>(v % common.startColumnRange);
            v /= common.startColumnRange;
            endColumn += common.endColumnBase + static_cast<std::int64_t>(v % common.endColumnRange);
            v /= common.endColumnRange;
            address += v * common.codeFactor;
            emit();
            break;
        }
        }
    }
    for (const auto& [from, to] : links) {
        // Here row is the number of rows. A target equal to it, the position after the last row,
        // is kept, as the default successor of the last row is just that; larger and other
        // negative targets are dropped.
        if (to == -1) info.AddExit(from);
        else if (to >= 0 && to <= static_cast<std::int64_t>(row)) info.AddSuccessor(from, static_cast<std::uint32_t>(to));
    }
    return info;
}
