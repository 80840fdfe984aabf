/*
 * Turns the debug steps and flow edges of one code part into statement tables with successors and
 * exits, and works out where source blocks begin and end. The constructor groups entries into
 * pieces, one per outline and inline instance, settles where pieces and statements end, adds the
 * steps, ties inlined pieces to their callers, adds the flow and compacts the result. Later stages
 * use indices and links that earlier ones left in shared members, so their order matters. The
 * block query relies on the recorded statement ends and call origins.
 */
#include "core/compiler_core/src/output/object/OgPartStatements.h"

#include <algorithm>
#include <numeric>
#include <tuple>
#include <set>

#include "ToolUtil/check/GeAssert.h"
#include "core/compiler_core/src/ir/DiBlock.h"
#include "core/compiler_core/src/ir/DiCallPoint.h"
#include "core/compiler_core/src/ir/DiStatement.h"

namespace {

DiSourceStep* SourceOf(DiStep* step) {
    DiSourceStep* source = step != nullptr ? step->AsSourceStep() : nullptr;
    // Overlay gates come from overlaid code, which this target does not make.
    GeAssert(source != nullptr, "OgSegmentPart - a debug step that is no source step");
    return source;
}

DiStatement* StatementOf(DiSourceStep& step) {
    if (DiStatement* statement = step.AsStatement()) return statement;
    return step.AsCallPoint() != nullptr ? step.AsCallPoint()->Statement() : nullptr;
}

bool IsInlinedCall(const DiStatement* statement) {
    return statement != nullptr && statement->Kind() == kDiInlinedCall;
}

// The function of the function block that holds a step: the outermost block of its statement.
const quillc::PaSymbol* FunctionOf(DiSourceStep& step) {
    DiStatement* statement = StatementOf(step);
    DiBlock* block = statement != nullptr ? statement->Block() : nullptr;
    if (block == nullptr) return nullptr;
    while (block->Enclosing() != nullptr) block = block->Enclosing();
    DiFunctionBlock* function = block->AsFunctionBlock();
    return function != nullptr ? function->Function() : nullptr;
}

std::vector<DiSourceRange> RangesOf(DiSourceStep& step) {
    std::vector<DiSourceRange> ranges;
    for (int i = 0; i < step.RangeCount(); ++i) ranges.push_back(step.Range(i));
    return ranges;
}

// An inlined call is a statement, so its callee comes from the call point which that statement
// carries.
const void* ExtraOf(DiSourceStep& step, std::int32_t kind) {
    DiCallPoint* call = step.AsCallPoint();
    if (call == nullptr && step.AsStatement() != nullptr) call = step.AsStatement()->InlinedCallPoint();
    if (call == nullptr) return nullptr;
    switch (kind) {
    case OgStatementStep::kDirectCall:
    case OgStatementStep::kInlinedCall:
    case OgStatementStep::kVirtualCall: return call->Callee();
    case OgStatementStep::kIndirectCall:
    case OgStatementStep::kPmfCall: return call->IndirectCallee();
    default: return nullptr;
    }
}

// Compares in order, so the same ranges in another order count as different.
bool SameRanges(const OgStatementStep& a, const OgStatementStep& b) {
    if (a.RangeCount() != b.RangeCount()) return false;
    for (int i = 0; i < a.RangeCount(); ++i)
        if (!(a.Range(i) == b.Range(i))) return false;
    return true;
}

}  // namespace

std::int32_t OgPartStatements::StepKind(DiSourceStep& step) {
    if (DiStatement* statement = step.AsStatement()) {
        const int kind = statement->Kind();
        // Tested before the kind: a statement nested in another is a sub-statement whatever its
        // kind, even an inlined call.
        if (statement->Enclosing() != nullptr) return OgStatementStep::kSubStatement;
        if (kind == kDiContinuation) return OgStatementStep::kContinuation;
        if ((kind >= kDiBreak && kind <= kDiImpReturn) || kind == kDiCompound) return OgStatementStep::kStatement;
        if (kind == kDiFuncBegin) return OgStatementStep::kFuncBegin;
        if (kind == kDiAssembly) return OgStatementStep::kAssembly;
        if (kind == kDiInlinedCall) return OgStatementStep::kInlinedCall;
        return OgStatementStep::kUndefined;
    }
    if (DiCallPoint* call = step.AsCallPoint()) {
        const int kind = call->CallKind();
        // Maps by distance from the first call kind, so both enumerations have to list the call
        // kinds in the same order.
        if (kind >= kDiCallDirect && kind <= kDiCallReturn) return OgStatementStep::kDirectCall + (kind - kDiCallDirect);
    }
    return OgStatementStep::kUndefined;
}

OgPartStatements::OgPartStatements(Input input) : input_(std::move(input)) {
    FindPieces();
    EndStatements();
    // An inlined piece of no length gets no table. It is unmarked rather than erased, because
    // entries and callers refer to pieces by index and flow still climbs through it.
    for (Piece& piece : pieces_)
        if (piece.instance != 0 && piece.start == piece.end) piece.positioned = false;
    AddSteps(CodeFactor());
    ChainInlinedCalls();
    AddSuccessors();
    AddExits();
    for (Piece& piece : pieces_) {
        if (!piece.positioned) continue;
        OgStatementInfo compacted = Compact(*piece.info);
        if (compacted.Length() != 0) information_.emplace(piece.start, std::move(compacted));
    }
}

// Gives each entry the index of its piece, made at the first entry with a new outline and
// instance. A piece starts at that entry's line offset and provisionally runs to the end of the
// part. An entry without a source step keeps -1 and gets no table step.
void OgPartStatements::FindPieces() {
    const std::vector<Entry>& entries = input_.entries;
    entryPiece_.assign(entries.size(), -1);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        DiSourceStep* source = SourceOf(entries[i].step);
        if (source == nullptr) continue;
        const std::pair<std::int32_t, std::int32_t> key{entries[i].outline, DiStep::InlineInstanceOf(source)};
        auto found = pieceOf_.find(key);
        if (found == pieceOf_.end()) {
            Piece piece;
            piece.firstEntry = i;
            piece.start = input_.lineOffsets[entries[i].line];
            piece.end = input_.size;
            piece.outline = key.first;
            piece.instance = key.second;
            found = pieceOf_.emplace(key, pieces_.size()).first;
            pieces_.push_back(std::move(piece));
        }
        entryPiece_[i] = static_cast<std::int32_t>(found->second);
        // One entry with a real first range is enough to position the whole piece.
        if (source->RangeCount() > 0 && !source->Range(0).IsNone()) pieces_[found->second].positioned = true;
    }
}

// Finds for each statement the index of the entry that ends it; the entry count stands for the end
// of the part. A call point moves the end but leaves the statement open: for statement, call
// point, statement in one piece, entry 0 ends first at 1 and then at 2, and entry 2 ends at 3.
void OgPartStatements::EndStatements() {
    const std::vector<Entry>& entries = input_.entries;
    statementEnds_.assign(entries.size(), 0);
    std::vector<DiStatement*> previous(pieces_.size(), nullptr);
    std::vector<std::int64_t> open(pieces_.size(), -1);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entryPiece_[i] < 0) continue;
        const auto p = static_cast<std::size_t>(entryPiece_[i]);
        // An entry of the calling piece after an inlined call shows that the instance is over, so
        // it ends both the called piece and the statement still open in it.
        if (IsInlinedCall(previous[p])) {
            const auto called =
                pieceOf_.find({entries[i].outline, DiStatement::InlinedCallInstanceNumber(previous[p])});
            if (called != pieceOf_.end()) {
                Piece& inlined = pieces_[called->second];
                inlined.end = input_.lineOffsets[entries[i].line];
                if (open[called->second] >= 0) {
                    statementEnds_[static_cast<std::size_t>(open[called->second])] = i;
                    open[called->second] = -1;
                }
            }
        }
        if (open[p] >= 0) statementEnds_[static_cast<std::size_t>(open[p])] = i;
        DiStatement* statement = entries[i].step->AsSourceStep()->AsStatement();
        previous[p] = statement;
        if (statement != nullptr) open[p] = static_cast<std::int64_t>(i);
    }
    for (std::int64_t entry : open)
        if (entry >= 0) statementEnds_[static_cast<std::size_t>(entry)] = entries.size();
}

// The greatest common divisor of the distinct line sizes; 1 when the part has no line of any
// size.
std::uint32_t OgPartStatements::CodeFactor() const {
    std::uint32_t factor = 0;
    // gcd(0, x) is x, so starting from 0 is neutral and empty lines change nothing: sizes 4, 0, 6
    // give 2.
    for (std::uint32_t size : input_.lineSizes) factor = std::gcd(factor, size);
    return factor == 0 ? 1 : factor;
}

void OgPartStatements::AddSteps(std::uint32_t codeFactor) {
    const std::vector<Entry>& entries = input_.entries;
    for (Piece& piece : pieces_) {
        DiSourceStep* first = entries[piece.firstEntry].step->AsSourceStep();
        DiStatement* statement = first->AsStatement();
        // Assembly outside any block belongs to no function, so its table is given none.
        const bool ownBlockless = statement != nullptr && statement->Kind() == kDiAssembly && statement->Block() == nullptr;
        piece.info = std::make_unique<OgStatementInfo>(piece.end - piece.start, codeFactor,
                                                       ownBlockless ? nullptr : FunctionOf(*first), piece.instance != 0,
                                                       piece.outline == input_.primaryOutline, piece.outline);
    }
    entrySteps_.assign(entries.size(), {});
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entryPiece_[i] < 0) continue;
        const auto p = static_cast<std::size_t>(entryPiece_[i]);
        DiSourceStep& source = *entries[i].step->AsSourceStep();
        const std::int32_t kind = StepKind(source);
        // Offsets in a table count from the start of its piece: a line at 24 in a piece that
        // starts at 16 becomes 8.
        const std::size_t step = pieces_[p].info->AddStep(input_.lineOffsets[entries[i].line] - pieces_[p].start,
                                                          OgStatementStep(kind, RangesOf(source), ExtraOf(source, kind)));
        entrySteps_[i].push_back({p, step});
    }
}

// Links each inlined instance to its call statement, both as the piece's caller for the flow
// passes and as the origin from which the block walk goes on in the caller. The origin is noted
// even when the instance has no piece.
void OgPartStatements::ChainInlinedCalls() {
    const std::vector<Entry>& entries = input_.entries;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entryPiece_[i] < 0) continue;
        DiStatement* statement = entries[i].step->AsSourceStep()->AsStatement();
        if (!IsInlinedCall(statement)) continue;
        const std::int32_t instance = DiStatement::InlinedCallInstanceNumber(statement);
        blockOrigins_[{entries[i].outline, instance}] = {entries[i].outline, statement};
        const auto called = pieceOf_.find({entries[i].outline, instance});
        if (called == pieceOf_.end()) continue;
        pieces_[called->second].caller = entryPiece_[i];
        pieces_[called->second].callStatement = statement;
    }
}

// One debug step can stand at several entries, so the answer is a list, empty when the part does
// not hold the step. Each call scans the whole entry list.
std::vector<OgPartStatements::StepRef> OgPartStatements::StepsOf(const DiStep* step) const {
    std::vector<StepRef> steps;
    for (std::size_t i = 0; i < input_.entries.size(); ++i)
        if (input_.entries[i].step == step) steps.insert(steps.end(), entrySteps_[i].begin(), entrySteps_[i].end());
    return steps;
}

bool OgPartStatements::StepIn(const DiStatement* statement, std::size_t piece, std::size_t& step) const {
    for (std::size_t i = 0; i < input_.entries.size(); ++i)
        if (input_.entries[i].step == statement)
            for (const StepRef& ref : entrySteps_[i])
                if (ref.first == piece) {
                    step = ref.second;
                    return true;
                }
    return false;
}

// Control that leaves an inlined instance for a step of a calling piece: each left step becomes
// an exit of its piece, and the inlined-call step of the calling piece the predecessor.
void OgPartStatements::Climb(std::size_t from, std::size_t step, std::size_t target, std::size_t targetStep) {
    // Nothing is written until the target piece is reached, so a chain that ends earlier leaves
    // the tables as they were. With piece 2 inlined in 1 and 1 in 0, a jump from 2 to 0 makes the
    // step in 2 and its call step in 1 exits, and links the call step in 0 to the target step.
    std::vector<StepRef> pending{{from, step}};
    for (std::size_t current = from;;) {
        const Piece& piece = pieces_[current];
        if (piece.caller < 0) return;
        const auto caller = static_cast<std::size_t>(piece.caller);
        std::size_t callStep = 0;
        if (!StepIn(piece.callStatement, caller, callStep)) return;
        if (caller == target) {
            pieces_[caller].info->AddSuccessor(callStep, targetStep);
            for (const StepRef& left : pending) pieces_[left.first].info->AddExit(left.second);
            return;
        }
        pending.push_back({caller, callStep});
        current = caller;
    }
}

// Brings the flow edges into the tables, where a successor link joins two steps of one piece. An
// edge between pieces is therefore tried against the entries at the target's offset, either as a
// direct link to a step of the source's own piece or by climbing through its callers.
void OgPartStatements::AddSuccessors() {
    const std::vector<Entry>& entries = input_.entries;
    for (const auto& [from, to] : input_.flowEdges) {
        const std::vector<StepRef> sources = StepsOf(from);
        // Keeps the last entry that holds the target. If there is none, StepsOf(to) is empty too,
        // so the index past the end is not used.
        std::size_t toEntry = entries.size();
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (entries[i].step == to) toEntry = i;
        for (const StepRef& u : sources) {
            for (const StepRef& w : StepsOf(to)) {
                if (u.first == w.first) {
                    pieces_[u.first].info->AddSuccessor(u.second, w.second);
                    continue;
                }
                bool added = false, climbed = false;
                const std::uint32_t offset = input_.lineOffsets[entries[toEntry].line];
                // With the source in piece 0 and the target in piece 1 at offset 8, a following
                // entry of piece 0 at offset 8 becomes the direct successor. At most one direct
                // link and one climb are tried for a pair.
                for (std::size_t k = toEntry; k < entries.size() && input_.lineOffsets[entries[k].line] == offset; ++k) {
                    if (entrySteps_[k].empty()) continue;
                    const StepRef x = entrySteps_[k].front();
                    if (!added && x.first == u.first) {
                        pieces_[u.first].info->AddSuccessor(u.second, x.second);
                        added = true;
                    } else if (!climbed) {
                        Climb(u.first, u.second, x.first, x.second);
                        climbed = true;
                    }
                }
            }
        }
    }
}

// Leaving the part from an inlined step also leaves its callers, so the call steps up the chain
// become exits as well.
void OgPartStatements::AddExits() {
    for (DiStep* exit : input_.exits) {
        for (const StepRef& e : StepsOf(exit)) {
            pieces_[e.first].info->AddExit(e.second);
            for (std::size_t current = e.first; pieces_[current].caller >= 0;) {
                const auto caller = static_cast<std::size_t>(pieces_[current].caller);
                std::size_t callStep = 0;
                if (!StepIn(pieces_[current].callStatement, caller, callStep)) break;
                pieces_[caller].info->AddExit(callStep);
                current = caller;
            }
        }
    }
}

// Drops the steps that add nothing for a debugger (a continuation that repeats the last kept
// step's ranges or stands where a statement begins, an inlined call where its first step
// stands) and joins each dropped step's predecessors to its successors.
OgStatementInfo OgPartStatements::Compact(const OgStatementInfo& info) {
    const std::size_t n = info.StepCount();
    std::vector<bool> dropped(n, false);
    OgStatementStep lastKept;
    // Chooses the steps to drop. Kinds not named below leave `lastKept` alone, so a continuation
    // after a call is still compared with the statement before it.
    for (std::size_t i = 0; i < n; ++i) {
        const OgStatementStep& step = info.Step(i);
        const bool nextAtSameOffset = i + 1 < n && info.StepOffset(i + 1) == info.StepOffset(i);
        if (step.Kind() == OgStatementStep::kContinuation &&
            ((lastKept.Kind() != OgStatementStep::kUndefined && SameRanges(lastKept, step)) ||
             (nextAtSameOffset && info.Step(i + 1).Kind() == OgStatementStep::kStatement)))
            dropped[i] = true;
        else if (step.Kind() == OgStatementStep::kInlinedCall && nextAtSameOffset)
            dropped[i] = true;
        if (dropped[i]) continue;
        if (step.Kind() == OgStatementStep::kStatement || step.Kind() == OgStatementStep::kContinuation)
            lastKept = step;
        else if (step.Kind() == OgStatementStep::kOverlayGate)
            lastKept = OgStatementStep();
    }
    OgStatementInfo compacted(info.Length(), info.CodeFactor(), info.Function(), info.IsInlined(), info.IsPrimary(),
                              info.Outline());
    std::vector<std::size_t> index(n, 0);
    for (std::size_t i = 0; i < n; ++i)
        if (!dropped[i]) index[i] = compacted.AddStep(info.StepOffset(i), info.Step(i));
    // The end counts as step n after every exit.
    auto successors = [&](std::size_t i) {
        std::vector<std::size_t> next = info.Successors(i);
        if (info.IsExit(i)) next.push_back(n);
        return next;
    };
    // Follows edges through dropped steps to the first kept ones. With edges 0 to 1 and 1 to 2 and
    // step 1 dropped, step 0 is linked to old step 2, now number 1; if step 1 was an exit, step 0
    // becomes one.
    for (std::size_t i = 0; i < n; ++i) {
        if (dropped[i]) continue;
        std::set<std::size_t> seen;
        std::vector<std::size_t> work = successors(i);
        while (!work.empty()) {
            const std::size_t t = work.back();
            work.pop_back();
            // Dropped steps can form a loop; taking each target once ends the walk.
            if (!seen.insert(t).second) continue;
            if (t == n)
                compacted.AddExit(index[i]);
            else if (dropped[t])
                for (std::size_t next : successors(t)) work.push_back(next);
            else
                compacted.AddSuccessor(index[i], index[t]);
        }
    }
    return compacted;
}

// Without a function only assembly outside any block is kept, by the same test that gives a table
// no function in AddSteps.
std::vector<std::size_t> OgPartStatements::Emitted(bool hasFunction) const {
    std::vector<std::size_t> emitted;
    for (std::size_t i = 0; i < input_.entries.size(); ++i) {
        if (hasFunction) {
            emitted.push_back(i);
            continue;
        }
        DiStatement* statement = input_.entries[i].step->AsSourceStep()->AsStatement();
        if (statement != nullptr && statement->Kind() == kDiAssembly && statement->Block() == nullptr)
            emitted.push_back(i);
    }
    return emitted;
}

// A call point counts at once; a statement counts if it has a source range and is not the
// function's begin.
bool OgPartStatements::EmitsStatements(const std::vector<std::size_t>& emitted) const {
    for (std::size_t i : emitted) {
        DiSourceStep* source = input_.entries[i].step->AsSourceStep();
        if (source->AsCallPoint() != nullptr) return true;
        DiStatement* statement = source->AsStatement();
        if (statement != nullptr && statement->Kind() != kDiFuncBegin && !statement->SourceRange().IsNone()) return true;
    }
    return false;
}

// Fills `begins` and `ends`, keyed by entry, with the blocks that the emitted statements lie in. A
// block counts separately for each outline and inline instance, so two inlined copies of one
// function get their own marks. An `ends` key equal to the entry count means the end of the part.
void OgPartStatements::Blocks(const std::vector<std::size_t>& emitted, std::map<std::size_t, std::vector<BlockMark>>& begins,
                              std::map<std::size_t, std::vector<BlockMark>>& ends) const {
    struct Met {
        std::size_t depth;
        std::size_t begin;
        std::size_t end;
        std::size_t order;
    };
    using Key = std::tuple<const DiBlock*, std::int32_t, std::int32_t>;
    std::map<Key, Met> met;
    std::vector<Key> order;
    for (std::size_t i : emitted) {
        DiStatement* statement = input_.entries[i].step->AsSourceStep()->AsStatement();
        if (statement == nullptr || statement->Block() == nullptr) continue;
        std::vector<Key> chain;
        const DiBlock* block = statement->Block();
        std::int32_t outline = input_.entries[i].outline;
        std::int32_t instance = statement->InlineInstance();
        while (block != nullptr) {
            chain.push_back({block, outline, instance});
            if (block->Enclosing() != nullptr) {
                block = block->Enclosing();
                continue;
            }
            // From a function's outermost block the walk goes on at the inlined call, so the
            // callee's blocks nest in the caller's. Instance 0 is not inlined and ends the chain.
            const auto origin = blockOrigins_.find({outline, instance});
            if (instance == 0 || origin == blockOrigins_.end()) break;
            outline = origin->second.first;
            DiStatement* call = origin->second.second;
            block = call->Block();
            instance = call->InlineInstance();
        }
        for (std::size_t k = 0; k < chain.size(); ++k) {
            // Depth counts from the outside: a chain of inner block, callee body, caller body gets
            // 2, 1, 0. The first statement met fixes begin and depth; each later one replaces the
            // end.
            const auto [at, added] = met.emplace(chain[k], Met{chain.size() - 1 - k, i, 0, order.size()});
            if (added) order.push_back(chain[k]);
            at->second.end = statementEnds_[i];
        }
    }
    const std::size_t lines = input_.lineSizes.size();
    auto lineOf = [&](std::size_t entry) { return entry < input_.entries.size() ? input_.entries[entry].line : lines; };
    for (const Key& key : order) {
        const Met& m = met.at(key);
        bool sized = false;
        for (std::size_t line = lineOf(m.begin); line < lineOf(m.end) && line < lines; ++line)
            sized = sized || input_.lineSizes[line] != 0;
        // A block whose lines all have size 0 gets no marks.
        if (!sized) continue;
        const BlockMark mark{std::get<0>(key), std::get<1>(key), std::get<2>(key), m.depth};
        begins[m.begin].push_back(mark);
        ends[m.end].push_back(mark);
    }
    auto byDepth = [](const BlockMark& a, const BlockMark& b) { return a.depth < b.depth; };
    // Outer blocks begin first and inner blocks end first. Reversing the sorted ends also turns
    // round marks of equal depth, so they close in the opposite order to the one they were met in.
    for (auto& [entry, marks] : begins) std::stable_sort(marks.begin(), marks.end(), byDepth);
    for (auto& [entry, marks] : ends) {
        std::stable_sort(marks.begin(), marks.end(), byDepth);
        std::reverse(marks.begin(), marks.end());
    }
}
