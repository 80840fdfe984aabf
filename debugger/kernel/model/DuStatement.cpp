/*
 * Builds statement objects from the entries of the current model's statement programs, starting
 * from a code location, a source position or another statement. Lookups by location first find the
 * programs there, then turn the location into an offset from each program's base and pick an entry
 * by it. StatementsAt yields location records that MakeStatement turns into statements, and Target
 * uses both to follow calls. The lookups that fill a list answer 0 on success and -1 otherwise.
 * Statements and records point into the programs, so they must not outlive the model.
 */
#include "debugger/kernel/model/DuStatement.h"

#include <algorithm>

#include "debugger/kernel/model/DuModelState.h"
#include "debugger/kernel/model/DuSourceLocation.h"
#include "debugger/kernel/model/DuTargetTables.h"

using namespace dbginfo;

namespace {

std::uint32_t OffsetIn(const DuStatInfo::Program& program, const DcLocation& location) {
    return static_cast<std::uint32_t>(location.BytesFrom(program.base));
}

bool ValidStart(const DiSourceRange& range) {
    const DiSourcePosition start = range.Start();
    return !start.IsNone() && !start.IsEnd();
}

// Has to reject the same kinds as IsUsable in DuSrcInfo.cpp. If it dropped more, the search there
// could stop at an interval whose entries are all discarded here.
bool SkippedAtSource(std::int32_t kind) {
    return kind == OgStatementStep::kUndefined || kind == OgStatementStep::kFuncBegin ||
           kind == OgStatementStep::kContinuation || kind == OgStatementStep::kReturn ||
           kind == OgStatementStep::kOverlayGate;
}

// `outer` contains `inner` and is not equal to it (both of one line sequence).
bool StrictlyContains(const DiSourceRange& outer, const DiSourceRange& inner) {
    if (outer == inner || outer.Sequence() != inner.Sequence()) return false;
    // One shared edge still counts as containing: 10:1 to 10:20 strictly contains 10:5 to 10:20.
    return !(inner.Start() < outer.Start()) && !(outer.End() < inner.End());
}

}  // namespace

// A step kind outside 1 to 12 is stored as kind 0. The representative is the entry itself when it
// is a statement, otherwise the statement entry found at the same code offset. Both are computed
// from step_, so step_ must be declared before them in the class.
DuStatement::DuStatement(const DuStatInfo::Program* program, std::uint32_t entry, const DcLocation& location)
    : program_(program),
      base_(program->base),
      step_(program->info->StepAt(entry)),
      kind_(step_.StepKind() >= 1 && step_.StepKind() <= 12 ? step_.StepKind() : 0),
      entry_(entry),
      representative_(OgStatementInfo::IsStatement(step_) ? entry
                                                          : program->info->StatementIndexAt(program->info->OffsetAt(entry))),
      location_(location) {}

bool DuStatement::IsExit() const { return program_->info->IsExit(entry_); }

const PaSymbol* DuStatement::FunctionSymbol() const { return program_->info->Function(); }

const PaSymbol* DuStatement::CallTarget() const { return step_.CallTarget(); }

const void* DuStatement::StepWord() const {
    return kind_ == OgStatementStep::kIndirectCall || kind_ == OgStatementStep::kPmfCall ? step_.TargetWord() : nullptr;
}

bool DuStatement::IsBlockKind() const {
    switch (kind_) {
    case 1: case 2: case 5: case 6: case 7: case 8: case 9: case 11: return true;
    default: return false;
    }
}

// Names the representative entry, not entry_, so a statement rebuilt from this record may stand at
// a different entry.
DuStatementLocationPtr DuStatement::StatementLocation() const {
    return DuStatementLocationPtr({program_, base_, representative_, program_->EntryLocation(representative_)});
}

// Follows the order of the table, not the flow of control, which Successors gives; after the last
// entry the result is empty.
DuStatementPtr DuStatement::Next() const {
    if (entry_ + 1 >= program_->info->StepCount()) return {};
    return DuStatementPtr(DuStatement(program_, entry_ + 1, program_->EntryLocation(entry_ + 1)));
}

void DuStatement::StepInfo(std::vector<DiSourceRange>& ranges) const {
    ranges.clear();
    // As in DuSrcInfo::AddProgram, an invalid primary range discards the extra ranges too.
    if (!ValidStart(step_.PrimaryRange())) return;
    ranges.push_back(step_.PrimaryRange());
    if (const auto* extra = step_.ExtraRanges())
        for (const DiSourceRange& range : *extra)
            if (ValidStart(range)) ranges.push_back(range);
}

void DuStatement::Successors(std::vector<DuStatementPtr>& out) const {
    out.clear();
    // A row's default successor is the row after it: past the last row is the end of the code,
    // where no statement stands.
    for (std::uint32_t next : program_->info->Successors(entry_))
        if (next < program_->info->StepCount()) out.emplace_back(DuStatement(program_, next, program_->EntryLocation(next)));
}

// True means that the program is marked as changed, not that `out` holds something: the list can
// be empty even then.
bool DuStatement::SuccessorsIfAny(std::vector<DuStatementPtr>& out) const {
    out.clear();
    if (!program_->info->IsChanged()) return false;
    Successors(out);
    return true;
}

// Only a direct call passes `location` on to be filled; the other kinds leave it as it was. An
// empty result means that no target was found or that the kind has none.
DuStatementPtr DuStatement::Target(DcLocation& location) const {
    DuDebugInfo& model = DuCurrentModel();
    switch (kind_) {
    case OgStatementStep::kDirectCall: {
        const PaSymbol* function = step_.CallTarget();
        if (!function || !model.SymbolLocation(function, location)) return {};
        std::vector<DuStatementLocationPtr> found;
        if (StatementsAt(location, found) != 0) return {};
        // StatementsAt answers 0 only with a non-empty list, so front() is valid here.
        return MakeStatement(*found.front().Get());
    }
    case OgStatementStep::kOverlayGate: {
        const TvLabel* gate = step_.GateLabel();
        if (!gate) return {};
        DcLocation at;
        // Only the low 16 bits of the result decide about failure.
        if ((DuProcessor().MemoryKindToLocation(gate->Index(), gate->Value(), &at) & 0xFFFF) != 0) return {};
        // The byte before can also find a program whose code ends right at the gate: with base
        // 0x100 and size 0x20, a gate at 0x120 is looked up at 0x11F. The entry is still chosen by
        // the offset of the gate itself, here 0x20.
        for (const DcLocation& where : {at, at.Minus(1)}) {
            std::vector<const DuStatInfo::Program*> programs;
            model.StatementsAtLocation(where, programs);
            for (const DuStatInfo::Program* program : programs) {
                // Several programs may be found at one location, so the overlay index picks the
                // one that the gate leads to.
                if (program->info->Overlay() != step_.OverlayIndex() || program->info->StepCount() == 0) continue;
                const std::uint32_t entry = program->info->StepIndexAt(OffsetIn(*program, at));
                return DuStatementPtr(DuStatement(program, entry, program->EntryLocation(entry)));
            }
        }
        return {};
    }
    case OgStatementStep::kInlinedCall: {
        std::vector<DuStatementLocationPtr> found;
        // The inlined function's code is sought at the call's own location, among the programs
        // found there. The result code can be ignored because a failure leaves the list empty.
        StatementsAt(location_, found);
        for (const DuStatementLocationPtr& record : found) {
            if (record->program->info->Function() == step_.CallTarget()) return MakeStatement(*record.Get());
        }
        return {};
    }
    default: return {};
    }
}

// Two empty pointers are equal. Otherwise program and entry decide, so entries of different
// programs differ even at the same code location.
bool DuStatementPtr::operator==(const DuStatementPtr& other) const {
    if (!statement_ || !other.statement_) return !statement_ && !other.statement_;
    return statement_->Program() == other.statement_->Program() &&
           statement_->EntryIndex() == other.statement_->EntryIndex();
}

int StatementsAt(const DcLocation& location, std::vector<DuStatementLocationPtr>& out) {
    std::vector<const DuStatInfo::Program*> programs;
    // This return leaves `out` untouched, as it comes before the clear.
    if (DuCurrentModel().StatementsAtLocation(location, programs) == 0) return -1;
    out.clear();
    for (const DuStatInfo::Program* program : programs) {
        const OgStatementInfo& info = *program->info;
        if (info.StepCount() == 0) continue;
        const std::uint32_t i = info.StatementIndexAt(OffsetIn(*program, location));
        // The second lookup uses the offset of entry i, so every location that leads to the same
        // offset gets the same entry r. The record pairs r with the location of i.
        const std::uint32_t r = info.StatementIndexAt(info.OffsetAt(i));
        out.emplace_back(DuStatementLocation{program, program->base, r, program->EntryLocation(i)});
    }
    return out.empty() ? -1 : 0;
}

// The location is computed anew from the entry; record.location is not read.
DuStatementPtr MakeStatement(const DuStatementLocation& record) {
    return DuStatementPtr(DuStatement(record.program, record.entry, record.program->EntryLocation(record.entry)));
}

const PaSymbol* FunctionAt(const DuStatementLocation& record) { return MakeStatement(record)->FunctionSymbol(); }

// Two plain statements at different locations are never the same step, even with equal ranges. For
// other kinds the source ranges alone decide, and the extra ranges must match in order.
bool SameSourceStep(const DuStatementLocation& a, const DuStatementLocation& b) {
    const OgStatementStep& x = a.program->info->StepRef(a.entry);
    const OgStatementStep& y = b.program->info->StepRef(b.entry);
    if (x.StepKind() == OgStatementStep::kStatement && y.StepKind() == OgStatementStep::kStatement &&
        a.location != b.location)
        return false;
    if (!(x.PrimaryRange() == y.PrimaryRange())) return false;
    // Stands in for a missing list, so that no extra ranges and an empty list compare as equal.
    static const std::vector<DiSourceRange> none;
    const std::vector<DiSourceRange>& xs = x.ExtraRanges() ? *x.ExtraRanges() : none;
    const std::vector<DiSourceRange>& ys = y.ExtraRanges() ? *y.ExtraRanges() : none;
    return xs == ys;
}

int StatementsAtSource(const DuSourceLocation& position, std::vector<DuStatementPtr>& out) {
    out.clear();
    std::vector<DuSrcInfo::EntryRef> pairs;
    if (DuCurrentModel().LocationsAtSource(position, pairs) == 0) return -1;
    struct Candidate {
        const DuStatInfo::Program* program;
        std::uint32_t entry;
        DiSourceRange range;
    };
    std::vector<Candidate> candidates;
    for (const auto& [program, entry] : pairs) {
        const OgStatementStep& step = program->info->StepRef(entry);
        if (SkippedAtSource(step.StepKind())) continue;
        const Candidate fresh{program, entry, step.PrimaryRange()};
        bool placed = false;
        // The first candidate that settles the matter ends the loop. If 10:1 to 10:30 is present,
        // a fresh 10:5 to 10:12 replaces it; in the opposite order the wide range is dropped.
        for (Candidate& existing : candidates) {
            if (StrictlyContains(existing.range, fresh.range)) {
                existing = fresh;  // the narrower range wins
                placed = true;
                break;
            }
            if (StrictlyContains(fresh.range, existing.range)) {
                placed = true;
                break;
            }
            if (!(existing.range == fresh.range)) continue;
            // The same range at another base is other code for the same source, so both entries
            // are kept.
            if (existing.program->base != fresh.program->base) continue;
            // With range and base equal, the entry at the lowest code location stays.
            if (fresh.program->EntryLocation(fresh.entry) < existing.program->EntryLocation(existing.entry)) existing = fresh;
            placed = true;
            break;
        }
        if (!placed) candidates.push_back(fresh);
    }
    for (const Candidate& candidate : candidates)
        out.emplace_back(DuStatement(candidate.program, candidate.entry, candidate.program->EntryLocation(candidate.entry)));
    return out.empty() ? -1 : 0;
}

namespace {

// Statements of the programs whose entries begin exactly at `target`, searching each program
// from the entry at `from`; 0 when every program gave one.
int SearchStartingAt(const std::vector<const DuStatInfo::Program*>& programs, const DcLocation& from,
                     const DcLocation& target, std::vector<DuStatementPtr>& out) {
    bool all = true;
    for (const DuStatInfo::Program* program : programs) {
        const OgStatementInfo& info = *program->info;
        // A program without entries is passed over and does not turn the result into a failure.
        if (info.StepCount() == 0) continue;
        const std::uint64_t targetOffset = target.BytesFrom(program->base);
        bool found = false;
        for (std::uint32_t i = info.StepIndexAt(OffsetIn(*program, from)); i < info.StepCount(); ++i) {
            if (info.OffsetAt(i) > targetOffset) break;
            // An offset equal to the code size is the end of the code, where no statement starts,
            // even if an entry stands there.
            if (info.OffsetAt(i) == targetOffset && targetOffset < info.CodeSize()) {
                out.emplace_back(DuStatement(program, i, target));
                found = true;
                break;
            }
        }
        all = all && found;
    }
    return all ? 0 : -1;
}

}  // namespace

// Starting at the entry of the byte before lets the walk reach the location from below and meet
// the first entry there. Where a program ends and another begins at 0x200, the first search fails,
// because 0x200 is the end of the earlier one, and the second search finds the entry at offset 0
// of the later one.
int StatementsStartingAt(const DcLocation& location, std::vector<DuStatementPtr>& out) {
    out.clear();
    DuDebugInfo& model = DuCurrentModel();
    const DcLocation previous = location.Minus(1);
    std::vector<const DuStatInfo::Program*> before;
    if (previous.IsValid()) {
        model.StatementsAtLocation(previous, before);
        if (!before.empty() && SearchStartingAt(before, previous, location, out) == 0) return 0;
    }
    std::vector<const DuStatInfo::Program*> here;
    model.StatementsAtLocation(location, here);
    // If both lookups gave the same programs, the first search has already walked them up to the
    // location, so it is not repeated.
    if (here.empty() || here == before) return -1;
    return SearchStartingAt(here, location, location, out);
}
