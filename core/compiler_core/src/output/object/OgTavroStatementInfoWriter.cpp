/*
 * Encodes the statement information of a function as a compact program, in the manner of a DWARF
 * line program. Write turns each step into a row of address, source line and columns, and stores
 * only its difference from the row before: first the instructions for whatever does not fit, then
 * one 16-bit special value that packs the rest and completes the row. The packing parameters go
 * into a common block, written once for each code factor and named by index in the programs, so
 * the constants, Special and the common block must agree.
 */
#include "core/compiler_core/src/output/object/OgTavroStatementInfoWriter.h"

#include "ToolUtil/general/DiSourceRange.h"
#include "ToolUtil/tavroformat/TvRecordTags.h"
#include "ToolUtil/tavroformat/TvRecordWriter.h"
#include "core/compiler_core/src/output/object/OgStatementInfo.h"

namespace {

constexpr std::uint8_t kCommonBlock = 1;
constexpr std::uint8_t kProgram = 2;
constexpr std::uint8_t kFormatVersion = 1;

// The parameters every program of this compiler is written with.
constexpr std::int32_t kLineBase = 0;
constexpr std::int32_t kLineRange = 5;
constexpr std::int32_t kStartColumnBase = -8;
constexpr std::int32_t kStartColumnRange = 17;
constexpr std::int32_t kEndColumnBase = -20;
constexpr std::int32_t kEndColumnRange = 41;
constexpr std::int32_t kOpcodeBase = 14;
constexpr std::uint8_t kStandardLengths[kOpcodeBase] = {0, 0, 1, 1, 1, 1, 1, 0, 1, 0, 1, 1, 1, 1};
// The address advance of the largest special value, 0xFFFF.
constexpr std::int32_t kConstAdd =
    (0xFFFF - kOpcodeBase * 256) / (kLineRange * kStartColumnRange * kEndColumnRange);
// The sum is (65535 - 3584) / (5 * 17 * 41) = 61951 / 3485, rounded down to 17. The fallback
// advance of 16 in Write relies on this result, so a change of the ranges must revisit it.
static_assert(kConstAdd == 17);

// Each of these is followed by one operand, except kClearReachable and kConstAddPc, which have
// none, and kExtended, which has a length, a sub-opcode and its operands. They all lie below
// kOpcodeBase.
enum Opcode : std::uint8_t {
    kExtended = 0, kAdvancePc = 2, kAdvanceLine = 3, kSetExtraLines = 4, kAdvanceStartColumn = 5,
    kAdvanceEndColumn = 6, kConstAddPc = 7, kSetStepKind = 8, kClearReachable = 9, kAddReachable = 10,
    kSetType = 11, kSetFunction = 12, kDirectCall = 13,
};
constexpr std::uint8_t kAddSourceRange = 3;
constexpr std::uint8_t kSetLabelAndOverlay = 4;

// The program's code of each step kind of the statement information.
std::uint8_t KindCode(std::int32_t kind) {
    // Write compares these codes as plain numbers (1 for a plain statement, 4 to 8 for the calls),
    // so they have to change together with it. An unknown kind becomes 0.
    switch (kind) {
    case OgStatementStep::kStatement: return 1;
    case OgStatementStep::kSubStatement: return 2;
    case OgStatementStep::kFuncBegin: return 3;
    case OgStatementStep::kContinuation: return 10;
    case OgStatementStep::kDirectCall: return 4;
    case OgStatementStep::kIndirectCall: return 5;
    case OgStatementStep::kInlinedCall: return 6;
    case OgStatementStep::kVirtualCall: return 7;
    case OgStatementStep::kPmfCall: return 8;
    case OgStatementStep::kReturn: return 12;
    case OgStatementStep::kAssembly: return 9;
    case OgStatementStep::kOverlayGate: return 11;
    default: return 0;
    }
}

// The state carried from one step to the next. The -1 in function and type means none named yet,
// so the first index of 0 still counts as a change and is written.
struct Row {
    std::uint32_t address = 0;
    std::int64_t line = 0;
    std::int64_t startColumn = 0;
    std::int64_t endColumn = 0;
    std::int64_t function = -1;
    std::int64_t type = -1;
};

// A row's special value for an address advance, or none when it does not fit.
bool Special(std::int64_t dl, std::int64_t ds, std::int64_t de, std::int64_t da, std::uint32_t& value) {
    if (da < 0 || da >= 0x10000) return false;
    // The differences are the digits of a mixed-radix number, so dl, ds and de must already lie in
    // their ranges, which Fit sees to. One line on with both columns unchanged is dl 1, ds 8, de
    // 20; with da 0 that gives 3584 + 1 + 5 * (8 + 17 * 20) = 5325. The value is left untouched
    // when the result is false.
    const std::int64_t s = kOpcodeBase * 256 + dl + kLineRange * (ds + kStartColumnRange * (de + kEndColumnRange * da));
    if (s >= 0x10000) return false;
    value = static_cast<std::uint32_t>(s);
    return true;
}

// Brings an advance into [0, range), writing the excess with its own instruction.
void Fit(std::int64_t& d, std::int64_t range, std::uint8_t opcode, TvBuffer& out) {
    if (d >= 0 && d < range) return;
    // Only as much as needed is moved out: with range 5, an advance of 9 writes 5 and leaves 4,
    // and one of -3 writes -3 and leaves 0.
    const std::int64_t excess = d < 0 ? d : d - range + 1;
    out.push_back(opcode);
    TvPutSLeb(excess, out);
    d -= excess;
}

void Extended(std::uint8_t subOpcode, const TvBuffer& operands, TvBuffer& out) {
    out.push_back(kExtended);
    // The length counts the sub-opcode too, so three bytes of operands give 4.
    TvPutULeb(operands.size() + 1, out);
    out.push_back(subOpcode);
    out.insert(out.end(), operands.begin(), operands.end());
}

}  // namespace

std::uint32_t OgTavroStatementInfoWriter::CommonIndex(std::uint32_t codeFactor, TvBuffer& buffer) {
    // The index is the number of factors seen before, so the first gets 0 and the next 1. Only a
    // new factor writes a block; it goes straight to the buffer and so stands before the program
    // that asked for it, which is still being built.
    const auto [at, added] = commons_.emplace(codeFactor, static_cast<std::uint32_t>(commons_.size()));
    if (!added) return at->second;
    TvBuffer body{kCommonBlock};
    TvPutULeb(at->second, body);
    body.push_back(kFormatVersion);
    TvPutULeb(codeFactor, body);
    TvPutULeb(static_cast<std::uint32_t>(kLineBase), body);
    TvPutULeb(kLineRange, body);
    // The negative bases go as the unsigned numbers of their 32 bits; the reader takes the low 16.
    TvPutULeb(static_cast<std::uint32_t>(kStartColumnBase), body);
    TvPutULeb(kStartColumnRange, body);
    TvPutULeb(static_cast<std::uint32_t>(kEndColumnBase), body);
    TvPutULeb(kEndColumnRange, body);
    TvPutULeb(kOpcodeBase, body);
    body.insert(body.end(), std::begin(kStandardLengths), std::end(kStandardLengths));
    TvPutRecordLeb(tavro::t_statement_info, body, buffer);
    return at->second;
}

void OgTavroStatementInfoWriter::Write(const OgStatementInfo& info, TvBuffer& buffer) {
    // A code factor of 0 is taken as 1, as lengths and addresses are divided by it.
    const std::uint32_t factor = info.CodeFactor() == 0 ? 1 : info.CodeFactor();
    TvBuffer body{kProgram};
    TvPutULeb(CommonIndex(factor, buffer), body);
    TvPutULeb(info.Length() / factor, body);
    // Here the index is raised by one so that 0 can mean no function; the function indices within
    // the rows are written as they are.
    TvPutULeb(info.Function() != nullptr ? symbolIndex_(*info.Function()) + 1 : 0, body);
    TvPutULeb((info.IsInlined() ? 1u : 0u) | (info.IsPrimary() ? 2u : 0u), body);
    TvPutULeb(static_cast<std::uint32_t>(info.Outline()), body);
    TvPutSourceRange(info.First(), info.Last(), body);
    Row previous;
    for (std::size_t i = 0; i < info.StepCount(); ++i) {
        const OgStatementStep& step = info.Step(i);
        // Going on to the next step is the default and is only ever cancelled, which is why the
        // loop below leaves out the target i + 1.
        if (!info.FallsThrough(i)) body.push_back(kClearReachable);
        for (const std::size_t target : info.Successors(i)) {
            if (target == i + 1) continue;
            body.push_back(kAddReachable);
            // Targets are relative to this step: from step 3, step 7 is 4 and step 1 is -2.
            TvPutSLeb(static_cast<std::int64_t>(target) - static_cast<std::int64_t>(i), body);
        }
        if (info.IsExit(i)) {
            body.push_back(kAddReachable);
            // An exit is written as a jump to step -1, so from step 3 it is -4.
            TvPutSLeb(-1 - static_cast<std::int64_t>(i), body);
        }
        for (const DiSourceRange& overlay : step.Overlays()) {
            TvBuffer operands;
            TvPutSourceRange(overlay.Start(), overlay.End(), operands);
            Extended(kAddSourceRange, operands, body);
        }
        // The range's positions come normalised by their sequence (a column before the text of a
        // resumed line is raised to it).
        const DiSourceRange range = step.MainRange();
        // Starting from the previous row keeps its function and type, so they are written again
        // only when a step names different ones.
        Row row = previous;
        row.address = info.StepOffset(i);
        row.line = range.Start().Entry();
        row.startColumn = range.Start().Column();
        row.endColumn = range.End().Column();
        std::int64_t endEntry = range.End().Entry();
        const std::uint8_t kind = KindCode(step.Kind());
        if ((kind == 4 || kind == 6 || kind == 7) && step.CalledFunction() != nullptr)
            row.function = symbolIndex_(*step.CalledFunction());
        if (kind == 5 || kind == 8) row.type = typeIndex_(step.CallType());
        if (const OgStatementStep::Gate* gate = step.OverlayGate()) {
            TvBuffer operands;
            TvPutRegisterLocation(gate->kindAndNumber, gate->second, operands);
            TvPutULeb(static_cast<std::uint32_t>(step.OverlayIndex()), operands);
            Extended(kSetLabelAndOverlay, operands, body);
            // A gate stands where the step before it started.
            const std::uint32_t address = row.address;
            // The whole row is put back, with columns, function and type, so that the gate differs
            // from the step before it only in its address.
            row = previous;
            row.address = address;
            endEntry = previous.line;
        }
        // This one instruction stands for both the kind and the function. A direct call to the
        // same function as before takes the other branch and writes just its kind.
        if (kind == 4 && row.function != previous.function) {
            body.push_back(kDirectCall);
            TvPutULeb(static_cast<std::uint64_t>(row.function), body);
        } else {
            // The kind is not carried between rows: each step other than a plain statement writes
            // its own, even when it repeats the one before.
            if (kind != 1) {
                body.push_back(kSetStepKind);
                body.push_back(kind);
            }
            if (row.function != previous.function) {
                body.push_back(kSetFunction);
                TvPutULeb(static_cast<std::uint64_t>(row.function), body);
            }
            if (row.type != previous.type) {
                body.push_back(kSetType);
                TvPutULeb(static_cast<std::uint64_t>(row.type), body);
            }
        }
        if (endEntry != row.line) {
            body.push_back(kSetExtraLines);
            TvPutULeb(static_cast<std::uint64_t>(endEntry - row.line), body);
        }
        std::int64_t dl = row.line - kLineBase - previous.line;
        // Subtracting the negative base lets small steps back fit as well: start columns may move
        // by -8 to 8 and end columns by -20 to 20 without an extra instruction, lines by 0 to 4.
        std::int64_t ds = row.startColumn - kStartColumnBase - previous.startColumn;
        std::int64_t de = row.endColumn - kEndColumnBase - previous.endColumn;
        Fit(dl, kLineRange, kAdvanceLine, body);
        Fit(ds, kStartColumnRange, kAdvanceStartColumn, body);
        Fit(de, kEndColumnRange, kAdvanceEndColumn, body);
        // Addresses advance in units of the code factor: with factor 2, four bytes are an advance
        // of 2.
        const std::int64_t da = (static_cast<std::int64_t>(row.address) - previous.address) / factor;
        std::uint32_t special = 0;
        if (!Special(dl, ds, de, da, special)) {
            // The cheapest form that fits is used. An advance of 20 is too large for a special
            // value, but kConstAddPc covers 17 of it and leaves 3.
            if (Special(dl, ds, de, da - kConstAdd, special)) {
                body.push_back(kConstAddPc);
            } else {
                // For longer advances the special value takes as much as it can hold. 17 fits only
                // while the line and column digits add up to at most 2706, but 16 fits with any
                // digits, so the last call below cannot fail. An advance of 100 is written as 83
                // and 17, or as 84 and 16.
                const std::int64_t step = Special(dl, ds, de, kConstAdd, special) ? kConstAdd : 16;
                body.push_back(kAdvancePc);
                TvPutULeb(static_cast<std::uint64_t>(da - step), body);
                Special(dl, ds, de, step, special);
            }
        }
        // The special value completes the row, so all instructions that belong to the step have to
        // be written before it.
        TvPut16(special, body);
        previous = row;
    }
    TvPutRecordLeb(tavro::t_statement_info, body, buffer);
}
