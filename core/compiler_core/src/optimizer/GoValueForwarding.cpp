/*
 * Moves the value stored to a variable into the later statement that reads it, when nothing needs
 * the variable afterwards, and deletes the store. Run first finds the variables reachable through
 * pointers, then takes the blocks in layout order: MergePredecessors builds the stores available
 * on entry, ProcessBlock walks the statements from last to first and forwards into them, and
 * FinishBlock turns the entry stores into those available on exit. Decisions rest on cached effect
 * records, the ranges a statement reads and writes, which must be dropped or updated whenever a
 * statement changes. The sets of live, candidate and intervening ranges are shared by the walking
 * methods and reset as the walk restarts or moves on.
 */
#include "core/compiler_core/src/optimizer/GoValueForwarding.h"

#include <limits>
#include <tuple>
#include <utility>

#include "ToolUtil/general/GeBitVector.h"
#include "core/compiler_core/src/ir/PaSymbol.h"
#include "core/compiler_core/src/ir/PaType.h"
#include "core/compiler_core/src/optimizer/GoBasicBlock.h"
#include "core/compiler_core/src/optimizer/GoBlockTree.h"
#include "core/compiler_core/src/optimizer/GoConstEval.h"
#include "core/compiler_core/src/optimizer/GoCtrlFlow.h"
#include "core/compiler_core/src/optimizer/GoCvm.h"
#include "core/compiler_core/src/optimizer/GoFunctionOptimizer.h"
#include "core/compiler_core/src/optimizer/GoLiveness.h"
#include "core/compiler_core/src/optimizer/GoMain.h"
#include "core/compiler_core/src/optimizer/GoMaker.h"
#include "core/compiler_core/src/optimizer/GoReachingDef.h"
#include "core/compiler_core/src/optimizer/GoVar.h"

namespace {

using C = GoCvmConstants;
// The size of a range without a known end: memory in general, and variables whose type has no
// size.
constexpr std::uint64_t kToTheEnd = std::numeric_limits<std::uint64_t>::max();

const quillc::PaDataType* Data(const quillc::PaType* type) { return type != nullptr ? type->AsDataType() : nullptr; }

// Zero means that the size is unknown, and callers then widen the access to the whole variable.
std::uint64_t SizeOf(const quillc::PaType* type) {
    const quillc::PaDataType* data = Data(type);
    return data != nullptr ? data->Size() : 0;
}

// Removes the memory attribute, so that types differing in nothing else compare as equal.
quillc::PaType* Plain(quillc::PaType* type) {
    return type != nullptr && type->HasMemoryAttribute() ? type->WithoutMemoryAttribute() : type;
}

bool IsVolatile(const quillc::PaType* type) {
    const quillc::PaDataType* data = Data(type);
    return data != nullptr && data->IsVolatile();
}

// An access counts as volatile through its own type or through the type its address points to; the
// two are checked separately because either may carry the qualifier.
bool IsVolatileAccess(GoExprCvm* node) {
    if (IsVolatile(node->Type())) return true;
    GoExprCvm* address = node->Op1();
    const quillc::PaPointerType* pointer =
        address != nullptr && address->Type() != nullptr ? address->Type()->AsPointerType() : nullptr;
    return pointer != nullptr && IsVolatile(pointer->Ref());
}

bool IsScalar(quillc::PaType* type) {
    quillc::PaType* plain = Plain(type);
    return plain != nullptr && plain->AsScalarType() != nullptr;
}

// Operations whose first operand addresses what they read and write again.
bool ReadsAndWrites(int operation) {
    // These tests depend on the numeric order of the operation constants: an operation added
    // inside one of the spans is taken for a read and write as well.
    return (operation >= C::kAddAssign && operation <= C::kRemainderAssign) || operation == C::kShiftRightAssign ||
           operation == C::kShiftLeftAssign || (operation >= C::kAndAssign && operation <= C::kXorAssign) ||
           operation == C::kBitAssign || (operation >= C::kPostIncrement && operation <= C::kPointerSubtractAssign) ||
           (operation >= C::kBitPostIncrement && operation <= C::kBitXorAssign);
}

bool IsStore(int operation) { return operation == C::kStore || operation == C::kDependentStore; }
bool IsLoad(int operation) { return operation == C::kLoad || operation == C::kDependentLoad; }

// The statements that carry an effect record: tests, switches, returned values and expression
// statements.
GoExprCvm* RecordedExpression(GoRootCvm* root) {
    GoRootExprCvm* statement = root->AsRootExpr();
    if (statement == nullptr) return nullptr;
    switch (root->Operation()) {
    case C::kJumpIfFalse:
    case C::kJumpIfTrue:
    case C::kSwitch:
    case C::kReturnValue:
    case C::kExpressionStatement: return statement->Expression();
    // Labels, jumps without a condition and inline assembly all answer null here. Callers that
    // must stop at assembly therefore test AsAsm themselves.
    default: return nullptr;
    }
}

}  // namespace

// The variable is compared first, which keeps all ranges of one variable next to each other in a
// set. The searches from Range{variable, 0, 0} rely on this to visit them in one run.
bool GoValueForwarding::Range::operator<(const Range& other) const {
    return std::tie(variable, offset, size) < std::tie(other.variable, other.offset, other.size);
}

bool GoValueForwarding::Range::operator==(const Range& other) const {
    return variable == other.variable && offset == other.offset && size == other.size;
}

// Treats ranges as half open: bytes 0 to 4 and bytes 4 to 8 of one variable do not overlap, since
// 4 < 4 fails. An end that would wrap around is taken as reaching to the end, so an enormous size
// cannot look small. Ranges of different variables do not overlap here, not even with memory in
// general (position 0); accesses through pointers must list the variables they may reach.
bool GoValueForwarding::Range::Overlaps(const Range& other) const {
    if (variable != other.variable) return false;
    const std::uint64_t end = size == kToTheEnd || offset + size < offset ? kToTheEnd : offset + size;
    const std::uint64_t otherEnd =
        other.size == kToTheEnd || other.offset + other.size < other.offset ? kToTheEnd : other.offset + other.size;
    return offset < otherEnd && other.offset < end;
}

GoValueForwarding::GoValueForwarding(GoFunctionOptimizer& function) : function_(function) {
    // Positions in creation order: no address orders a range set.
    const auto& all = function.Variables().All();
    // The position is the index in the function's variable table. Position 0 stands for memory in
    // general throughout the pass, which is why loops over real variables start at 1.
    for (std::uint32_t i = 0; i < all.size(); ++i) {
        positions_[all[i]] = i;
        variables_.push_back(all[i]);
    }
}

// Does nothing at levels up to 2 or without a flow graph. FindEscaped has to come first, because
// effect records depend on its result and are cached once computed. The analysis is updated once,
// after the last block, and only if a statement was deleted.
bool GoValueForwarding::Run(GoFunctionOptimizer& function) {
    if (function.Level() <= 2 || function.Flow() == nullptr) return false;
    GoValueForwarding pass(function);
    pass.FindEscaped();
    pass.ForEachBlock();
    if (pass.changed_) function.UpdateAnalysis();
    return pass.changed_;
}

// The three steps share the block's entry in availability_: the merge fills it for the entry,
// ProcessBlock consumes and trims it, and FinishBlock rewrites it for the exit. Later blocks read
// that exit state, so the order within the loop cannot change.
void GoValueForwarding::ForEachBlock() {
    for (GoBasicBlock* block = function_.Flow()->FirstBlock(); block != nullptr; block = block->LayoutNext()) {
        MergePredecessors(block);
        ProcessBlock(block);
        FinishBlock(block);
    }
}

// The definition is compared as a statement, not by its value: two arms that each store the same
// constant do not agree, and their entries are dropped at the join.
bool GoValueForwarding::Available::operator==(const Available& other) const {
    return definition == other.definition && intact == other.intact && target == other.target && loop == other.loop;
}

// A compiler temporary, or a variable that lives within one block.
bool GoValueForwarding::IsSimpleLocal(std::uint32_t variable) const {
    const GoVar* v = variables_[variable];
    return !v->IsNumbered() || v->Symbol() == nullptr;
}

// The entries every predecessor has alike; nothing where a predecessor has not been walked yet
// (a loop's header) or has none.
void GoValueForwarding::MergePredecessors(GoBasicBlock* block) {
    AvailableMap& map = availability_[block];
    map.clear();
    // Each early return leaves the map empty, meaning that no store is known to be available. The
    // first block is entered from outside the function, so it starts out that way.
    if (block == function_.Flow()->FirstBlock()) return;
    std::vector<const AvailableMap*> maps;
    GoPredecessorIterator predecessors(block);
    while (GoBasicBlock* predecessor = predecessors.Next()) {
        const auto found = availability_.find(predecessor);
        // An empty predecessor ends the search as well, since what all predecessors share can then
        // only be nothing.
        if (predecessor == block || found == availability_.end() || found->second.empty()) return;
        maps.push_back(&found->second);
    }
    if (maps.empty()) return;
    GoLiveness& liveness = function_.Liveness();
    // Checking the first predecessor's entries is enough: an entry absent there cannot be common
    // to all. Variables dead on entry are left out, as no read here or later can want them.
    for (const auto& [range, entry] : *maps.front()) {
        if (liveness.IsDeadIn(block, variables_[range.variable])) continue;
        bool everywhere = true;
        for (std::size_t i = 1; i < maps.size() && everywhere; ++i) {
            const auto other = maps[i]->find(range);
            everywhere = other != maps[i]->end() && other->second == entry;
        }
        if (everywhere) map.emplace(range, entry);
    }
}

// Finds the nearest block that all paths on which the variable is still live must reach: the
// common ancestor, in the post-dominator tree, of the successors where it is live. If the variable
// is live in just one arm of a branch, the answer is that arm. Null means that it is live in no
// successor or that the paths have no common point.
GoBasicBlock* GoValueForwarding::LiveSuccessorJoin(GoBasicBlock* block, const GoVar* variable) {
    GoLiveness& liveness = function_.Liveness();
    GoBlockTree* join = nullptr;
    bool any = false;
    GoSuccessorIterator successors(block);
    while (GoBasicBlock* successor = successors.Next()) {
        if (liveness.IsDeadIn(successor, variable)) continue;
        GoBlockTree* node = successor->PostDominatorNode();
        if (node == nullptr) return nullptr;
        join = any ? GoBlockTree::CommonAncestor(join, node) : node;
        any = true;
        if (join == nullptr) return nullptr;
    }
    return join != nullptr ? static_cast<GoBasicBlock*>(join->Item()) : nullptr;
}

// Turns the block's entry availability into its exit availability and records what it touches.
void GoValueForwarding::FinishBlock(GoBasicBlock* block) {
    GoLiveness& liveness = function_.Liveness();
    // The walk runs backwards, so at each statement these two sets describe what the statements
    // below it write and read.
    RangeSet writesAfter, readsAfter;
    std::vector<std::pair<Range, Available>> remembered;
    int statements = 0;
    bool other = false, opaque = false;
    GoCvmList& list = block->Statements();
    for (GoRootCvm* root = list.Last(); root != nullptr; root = root == list.Head() ? nullptr : root->RawPrevious()) {
        if (root->AsAsm() != nullptr) {
            opaque = true;
            continue;
        }
        GoExprCvm* expression = RecordedExpression(root);
        if (expression == nullptr) continue;
        const Effect& effect = EffectOf(root);
        opaque |= effect.opaque;
        const bool statement = root->Operation() == C::kExpressionStatement;
        // A discard ends a variable's value, so it counts as a write, but not as a statement for
        // singleStatement_.
        if (statement && expression->Operation() == C::kDiscard) {
            writesAfter.insert(effect.writes.begin(), effect.writes.end());
            continue;
        }
        if (statement && !effect.barrier && effect.writes.size() == 1 && IsStore(expression->Operation())) {
            const Range range = *effect.writes.begin();
            bool named = false;
            RangeOf(expression, named);
            const GoVar* variable = variables_[range.variable];
            // To be remembered, a store must fill an exactly known range of a real variable that
            // is live after the block, and nothing below it may write or read that range. A read
            // below would be a second use, and deleting the store for the sake of another block
            // would take its value away.
            if (named && range.variable != 0 && !IsVague(effect, range) && !liveness.IsDeadOut(block, variable) &&
                !OverlapsAny(range, writesAfter) && !OverlapsAny(range, readsAfter)) {
                if (GoBasicBlock* target = LiveSuccessorJoin(block, variable)) {
                    // A temporary may take one input that dies here along; any other variable none.
                    int dying = IsSimpleLocal(range.variable) ? -1 : 0;
                    // Counts the inputs whose life the move would stretch into another block. A
                    // temporary starts at -1: one dying input gives 0 and passes, two give 1 and
                    // do not. A named variable that lives across blocks starts at 0, so a single
                    // dying input already rules it out.
                    for (const Range& read : effect.reads)
                        if (read.variable != 0 && IsSimpleLocal(read.variable) &&
                            liveness.IsDeadOut(block, variables_[read.variable]))
                            ++dying;
                    // The entry's second field says whether the value's inputs still hold at the
                    // end of the block. A store whose inputs were overwritten is recorded all the
                    // same, because CoalesceIntoPredecessors changes the store where it stands and
                    // does not need them.
                    if (dying < 1)
                        remembered.push_back(
                            {range, Available{root, !OverlapsAny(effect.reads, writesAfter), target, block->Loop()}});
                }
            }
        }
        writesAfter.insert(effect.writes.begin(), effect.writes.end());
        readsAfter.insert(effect.reads.begin(), effect.reads.end());
        ++statements;
        other |= !statement;
    }
    AvailableMap& map = availability_[block];
    // Inline assembly may touch anything, so no store survives it, not even one remembered below
    // it.
    if (opaque) {
        map.clear();
    } else {
        // An entry inherited from the predecessors passes through only if the block neither
        // touches its variable nor writes one of its inputs, the variable is still live, and its
        // value was intact on entry.
        for (auto it = map.begin(); it != map.end();) {
            const Available& entry = it->second;
            const bool drop = OverlapsAny(it->first, writesAfter) || OverlapsAny(it->first, readsAfter) ||
                              !entry.intact || liveness.IsDeadOut(block, variables_[it->first.variable]) ||
                              OverlapsAny(EffectOf(entry.definition).reads, writesAfter);
            it = drop ? map.erase(it) : std::next(it);
        }
        // These come after the filtering: a store of this block replaces whatever was inherited
        // for the same range.
        for (const auto& [range, entry] : remembered) map[range] = entry;
    }
    // PredecessorAllows asks these records about this block when a join below it is walked.
    RangeSet& accessed = accessed_[block];
    accessed = writesAfter;
    accessed.insert(readsAfter.begin(), readsAfter.end());
    opaque_[block] = opaque;
    singleStatement_[block] = statements == 1 && !other;
}

// Drops every record of a statement that changes or goes.
void GoValueForwarding::Forget(GoRootCvm* definition) {
    // A store can be available in many blocks at once, so every map is searched. An entry left
    // behind would point to a freed statement.
    for (auto& [block, map] : availability_) {
        for (auto it = map.begin(); it != map.end();)
            it = it->second.definition == definition ? map.erase(it) : std::next(it);
    }
    effects_.erase(definition);
}

// Forget has to run before the statement is freed, as it looks the records up by its address.
// After this call any reference into its effect record is gone too.
void GoValueForwarding::Delete(GoRootCvm* definition) {
    Forget(definition);
    definition->Owner()->Statements().Remove(definition);
    delete definition;
    changed_ = true;
}

bool GoValueForwarding::PredecessorAllows(GoBasicBlock* predecessor, const Range& read, const Range& written,
                                          GoExprCvm* copy, bool converts) {
    // With a second successor, the redirected store would overwrite the copy's destination on a
    // path that never ran the copy. A predecessor not walked yet, such as the end of a loop, has
    // no entry in its map and is refused below.
    if (predecessor->Successors() != 1 || opaque_[predecessor]) return false;
    const AvailableMap& map = availability_[predecessor];
    const auto found = map.find(read);
    if (found == map.end()) return false;
    GoRootCvm* definition = found->second.definition;
    // An available store may be inherited from further up, where it can serve other paths as well;
    // only one standing in the predecessor itself qualifies.
    GoExprCvm* store = definition->Owner() == predecessor ? RecordedExpression(definition) : nullptr;
    if (store == nullptr || store->Operation() != C::kStore || IsVolatileAccess(store)) return false;
    // Under a conversion the stored value must be a constant, which then takes the conversion
    // around it. Without one, the types of store and copy have to agree apart from memory
    // attributes.
    if (converts ? store->Op2() == nullptr || store->Op2()->AsConst() == nullptr
                 : !PaSameType(Plain(store->Type()), Plain(copy->Type())))
        return false;
    // The destination now gets its value earlier, so the predecessor must not use it otherwise. If
    // the store is its only statement, an overlap is harmless: "t = x + 1" with the copy "x = t"
    // becomes "x = x + 1", which reads x before writing it.
    return singleStatement_[predecessor] || !OverlapsAny(written, accessed_[predecessor]);
}

// A copy at the top of a join whose source every predecessor stores last: each of those stores
// writes the copy's destination instead, and the copy goes. Answers where the walk goes on, or
// null when this does not apply.
GoRootCvm* GoValueForwarding::CoalesceIntoPredecessors(GoRootCvm* statement, GoBasicBlock* block) {
    GoCvmList& list = block->Statements();
    if (block->LeadingLabel() == nullptr || statement->Operation() != C::kExpressionStatement) return nullptr;
    // Climbs to the label and gives up at any statement with effects on the way, so the copy is
    // the first thing the block does.
    for (GoRootCvm* root = statement->RawPrevious(); root->AsLabel() == nullptr; root = root->RawPrevious()) {
        if (root == list.Head() || root->AsAsm() != nullptr || RecordedExpression(root) != nullptr) return nullptr;
    }
    const Effect& effect = EffectOf(statement);
    // The copy must read one range and write one, and the source must still be a candidate, which
    // means that nothing after the copy needs it.
    if (effect.barrier || effect.reads.size() != 1 || effect.writes.size() != 1 || candidates_.size() != 1)
        return nullptr;
    const Range read = *effect.reads.begin();
    const Range written = *effect.writes.begin();
    if (!(read == *candidates_.begin()) || written.variable == 0 || IsVague(effect, written)) return nullptr;
    GoExprCvm* copy = RecordedExpression(statement);
    if (copy->Operation() != C::kStore || copy->Op1()->AsVarAddr() == nullptr) return nullptr;
    // The copy may convert on the way, as in "x = (T)t"; the load is then found one level deeper.
    GoExprCvm* conversion = copy->Op2() != nullptr && copy->Op2()->Operation() == C::kConvert ? copy->Op2() : nullptr;
    GoExprCvm* load = conversion != nullptr ? conversion->Op1() : copy->Op2();
    if (load == nullptr || load->Operation() != C::kLoad || IsVolatileAccess(load)) return nullptr;
    std::vector<GoBasicBlock*> predecessors;
    GoPredecessorIterator each(block);
    while (GoBasicBlock* predecessor = each.Next()) predecessors.push_back(predecessor);
    if (predecessors.empty()) return nullptr;
    // All predecessors are checked before the first one is changed. Were a later one to refuse
    // after that, the source would be missing on the paths already rewritten.
    for (GoBasicBlock* predecessor : predecessors)
        if (!PredecessorAllows(predecessor, read, written, copy, conversion != nullptr)) return nullptr;
    GoSimpleMaker& maker = function_.Maker();
    for (GoBasicBlock* predecessor : predecessors) {
        // Fetched before Forget, which erases this very entry. Forget is needed because the
        // store's write range is about to change.
        GoRootCvm* definition = availability_[predecessor].find(read)->second.definition;
        GoExprCvm* store = RecordedExpression(definition);
        Forget(definition);
        // Each store gets its own copy of the destination's address. With "t = 1" and "t = 2" in
        // two arms and "x = t" at the join, the arms end up with "x = 1" and "x = 2".
        delete store->Op1()->ReplaceBy(copy->Op1()->Accept(maker));
        if (conversion != nullptr) {
            // Cut reports the operand slot the value came from, and the new conversion node is
            // pasted into that same slot.
            int position = 0;
            GoExprCvm* value = store->Op2();
            value->Cut(position);
            (new GoExprConcreteCvm(C::kConvert, conversion->Type(), value, nullptr))->PasteInto(store, position);
        }
        store->SetType(copy->Type());
    }
    // Noted before the copy is deleted; a label stands above it, so there is a previous statement
    // to go on with.
    GoRootCvm* previous = statement->RawPrevious();
    Delete(statement);
    return previous;
}

// The reading statement reached its block's top: a store available there whose every live path
// leads here is forwarded into it.
void GoValueForwarding::ForwardFromOtherBlock(GoRootCvm* statement, GoBasicBlock* block) {
    AvailableMap& map = availability_[block];
    for (auto it = map.begin(); it != map.end() && !candidates_.empty();) {
        // Copies, not references: deleting the definition erases the map entry they come from.
        const Range range = it->first;
        const Available entry = it->second;
        const auto* loop = static_cast<const GoLoop*>(entry.loop);
        auto first = candidates_.lower_bound(Range{range.variable, 0, 0});
        auto next = first;
        // The statement must want exactly the stored range and no other part of that variable;
        // another part would still need a store of its own.
        const bool single = first != candidates_.end() && *first == range &&
                            (++next == candidates_.end() || next->variable != range.variable);
        bool done = false;
        // The post-dominance test ensures that no path still needing the variable bypasses this
        // block. The store may lie outside all loops; otherwise its loop must be an ancestor of
        // the reader's loop. TemporaryCheck stands last because it may note a range in blocked_.
        if (single && entry.intact && entry.target != nullptr && block->PostDominates(entry.target) &&
            (loop == nullptr || loop->IsAncestorOf(block->Loop())) && TemporaryCheck(range, entry.definition)) {
            const Effect& defined = EffectOf(entry.definition);
            const std::vector<GoExprCvm*> uses = LoadsOf(statement, range);
            // The same conditions as in ForwardDefinition, here covering the stretch from the
            // block's top to the statement. CheckUses must stay last, since it already performs
            // the replacement when it answers true.
            if (!defined.barrier && !OverlapsAny(defined.reads, writtenBetween_) &&
                !OverlapsAny(defined.writes, readBetween_) && !OverlapsAny(defined.reads, InnerWrites(statement)) &&
                !uses.empty() && CheckUses(uses, range, entry.definition, statement)) {
                const RangeSet reads = defined.reads;
                candidates_.erase(range);
                // The statement now reads the value's inputs itself. Those that die here become
                // candidates in turn, so a chain of stores can be followed further up.
                for (const Range& read : reads) {
                    if (read.variable != 0 && !OverlapsAny(read, live_) && !OverlapsAny(read, writtenBetween_))
                        candidates_.insert(read);
                }
                forwarded_.insert(range);
                Delete(entry.definition);
                done = true;
            }
        }
        // After a deletion the iterator is invalid, so the walk resumes at the first entry not
        // ordered before the erased range.
        it = done ? map.lower_bound(range) : std::next(it);
    }
}

GoValueForwarding::Range GoValueForwarding::WholeRange(std::uint32_t variable) const {
    if (variable == 0) return {0, 0, kToTheEnd};
    const std::uint64_t size = SizeOf(variables_[variable]->Type());
    return {variable, 0, size == 0 ? kToTheEnd : size};
}

// A variable missing from the table falls back to position 0 and is treated as memory in general.
void GoValueForwarding::AddWhole(RangeSet& into, const GoVar* variable) {
    const auto found = positions_.find(variable);
    into.insert(WholeRange(found != positions_.end() ? found->second : 0));
}

// The range a load or store reaches; `named` is false when its address names no variable,
// `exact` false when the range only bounds what the access reaches.
GoValueForwarding::Range GoValueForwarding::RangeOf(GoExprCvm* access, bool& named, bool* exact) {
    named = false;
    if (exact != nullptr) *exact = false;
    GoExprCvm* address = access->Op1();
    GoVar* variable = GoReachingDef::AddressedVariable(address);
    const auto found = variable != nullptr ? positions_.find(variable) : positions_.end();
    if (found == positions_.end()) return WholeRange(0);
    named = true;
    const Range whole = WholeRange(found->second);
    const std::uint64_t size = SizeOf(access->Type());
    // An escaped variable is reported whole and not exact. Its accesses thus count as vague, which
    // keeps it from being forwarded.
    if (size == 0 || whole.size == kToTheEnd || escaped_[found->second]) return whole;
    // Constant offsets, through conversions, from the variable's address.
    std::uint64_t at = 0;
    // The loop needs no null test: AddressedVariable found a variable, so the chain of first
    // operands ends in its address. For a 12-byte x, a 4-byte load at &x + 4 gives offset 4 and
    // size 4; a variable or negative offset gives all of x, not exact.
    for (GoExprCvm* step = address; step->AsVarAddr() == nullptr; step = step->Op1()) {
        if (step->Operation() == C::kAddOffset) {
            GoConstCvm* offset = step->Op2() != nullptr ? step->Op2()->AsConst() : nullptr;
            if (offset == nullptr || offset->Constant().IsNegative()) return whole;
            at += offset->Value();
        } else if (step->Operation() != C::kConvert) {
            return whole;
        }
    }
    // An access running past the variable's end is not trusted to name a part of it: offset 8 with
    // size 8 in a 12-byte variable yields the whole.
    if (at + size > whole.size) return whole;
    if (exact != nullptr) *exact = true;
    return at == 0 && size == whole.size ? whole : Range{whole.variable, at, size};
}

// A variable's address used as a value, or an array read as its address, lets later accesses
// through pointers reach the variable.
void GoValueForwarding::FindEscaped() {
    // Starts from the variables already marked as having their address taken, then scans every
    // expression for further uses of an address that are not a direct access.
    escaped_.assign(variables_.size(), false);
    for (std::uint32_t i = 1; i < variables_.size(); ++i) escaped_[i] = variables_[i]->AddressTaken();
    for (GoBasicBlock* block = function_.Flow()->FirstBlock(); block != nullptr; block = block->LayoutNext()) {
        GoCvmList& list = block->Statements();
        for (GoRootCvm* root = list.Head(); root != nullptr; root = root->Next(list.Head())) {
            GoCvm* first = root->FirstLeaf();
            for (GoExprCvm* node = first != nullptr && first != root ? first->AsExpr() : nullptr; node != nullptr;
                 node = node->NextInEvaluationOrder()) {
                GoVarAddrCvm* address = node->AsVarAddr();
                if (address == nullptr) continue;
                GoExprCvm* at = address;
                GoCvm* parent = at->Parent();
                // Climbs over the conversions and constant offsets that RangeOf can follow, so
                // both methods agree on what a direct access is.
                while (parent != nullptr && parent->AsExpr() != nullptr && parent->Op1() == at &&
                       (parent->Operation() == C::kConvert ||
                        (parent->Operation() == C::kAddOffset && parent->Op2() != nullptr &&
                         parent->Op2()->AsConst() != nullptr))) {
                    at = static_cast<GoExprCvm*>(parent);
                    parent = at->Parent();
                }
                GoExprCvm* access = parent != nullptr ? parent->AsExpr() : nullptr;
                const int operation = access != nullptr ? access->Operation() : -1;
                // The address must be the first operand of the access. As a call's argument or as
                // the value of a store it fails this test, and its variable escapes.
                const bool plain =
                    access != nullptr && access->Op1() == at &&
                    (IsLoad(operation) || IsStore(operation) || ReadsAndWrites(operation) || operation == C::kDiscard);
                quillc::PaType* type = plain ? Plain(access->Type()) : nullptr;
                const bool decays = type != nullptr && type->AsArrayType() != nullptr;
                const auto found = positions_.find(address->Variable());
                if ((!plain || decays) && found != positions_.end()) escaped_[found->second] = true;
            }
        }
    }
}

// Adds what one load or store may reach to the given set. A direct access contributes its single
// range; one through a pointer contributes memory in general, the variables its alias key covers
// and all escaped ones, then the effects of computing the address.
void GoValueForwarding::Access(GoExprCvm* node, RangeSet& into, Effect& effect) {
    bool named = false, exact = false;
    const Range range = RangeOf(node, named, &exact);
    // Vague marks a variable of which the range is merely an upper bound. Such a range still
    // blocks others from moving but is not itself forwarded.
    if (named && !exact) effect.vague.insert(range.variable);
    // Volatile accesses make the statement a barrier, and a store that is a barrier is not
    // forwarded.
    if (IsVolatileAccess(node) || (named && IsVolatile(variables_[range.variable]->Type()))) effect.barrier = true;
    into.insert(range);
    if (named) {
        // Only a constant offset may sit between the variable's address and the access.
        return;
    }
    if (GoIndExprCvm* indirect = node->AsIndExpr()) {
        const GeBitVector set = function_.Liveness().VarSets().Lookup(indirect->AliasKey());
        for (GoVar* variable : variables_) {
            if (variable->IsNumbered() && set.Test(static_cast<std::uint32_t>(variable->Number())))
                AddWhole(into, variable);
        }
    }
    for (std::uint32_t i = 1; i < variables_.size(); ++i) {
        if (!escaped_[i]) continue;
        into.insert(WholeRange(i));
        effect.vague.insert(i);
    }
    Collect(node->Op1(), effect);
}

// Effects of the nodes below `node`, operands first.
void GoValueForwarding::Collect(GoExprCvm* node, Effect& effect) {
    if (node == nullptr) return;
    const int operation = node->Operation();
    if (operation == C::kAsm) effect.barrier = effect.opaque = true;
    // A call may write memory and may both read and write every variable that has escaped or
    // belongs to its access set. Marking them vague stops the pass from taking the call for the
    // one reader of a stored value.
    if (GoCallCvm* call = node->AsCall()) {
        Collect(node->Op1(), effect);
        Collect(node->Op2(), effect);
        effect.barrier = true;
        effect.writes.insert(WholeRange(0));
        const GeBitVector set = function_.Liveness().AccessSet(call->AliasKey());
        for (std::uint32_t i = 1; i < variables_.size(); ++i) {
            GoVar* variable = variables_[i];
            if (escaped_[i] || (variable->IsNumbered() && set.Test(static_cast<std::uint32_t>(variable->Number())))) {
                effect.reads.insert(WholeRange(i));
                effect.writes.insert(WholeRange(i));
                effect.vague.insert(i);
            }
        }
        return;
    }
    if (IsLoad(operation) && node->AsIndExpr() != nullptr) {
        Access(node, effect.reads, effect);
        if (operation == C::kDependentLoad) Collect(node->Op2(), effect);
        return;
    }
    if (IsStore(operation) && node->AsIndExpr() != nullptr) {
        // The value's effects are collected as well as the store's own, so a nested write such as
        // the one in "y = (z = 3)" gives the statement two writes and disqualifies it as a simple
        // store.
        Collect(node->Op2(), effect);
        Access(node, effect.writes, effect);
        return;
    }
    if (ReadsAndWrites(operation) && node->Op1() != nullptr) {
        Collect(node->Op2(), effect);
        Access(node, effect.reads, effect);
        bool named = false, exact = false;
        const Range range = RangeOf(node, named, &exact);
        effect.writes.insert(range);
        // An update such as "x += 1" is marked vague even at an exact range: it has no separate
        // load that a value could replace.
        if (named) effect.vague.insert(range.variable);
        // Through a pointer it is unknown which variable is hit, so everything the update may read
        // counts as written too.
        if (!named) effect.writes.insert(effect.reads.begin(), effect.reads.end());
        return;
    }
    if (operation == C::kDiscard) {
        // Only the write is recorded: a discard does not read the variable, so it does not keep a
        // store alive by itself.
        if (GoVar* variable = GoReachingDef::AddressedVariable(node->Op1())) {
            AddWhole(effect.writes, variable);
            const auto found = positions_.find(variable);
            if (found != positions_.end() && escaped_[found->second]) effect.vague.insert(found->second);
        }
        return;
    }
    if (GoVarAddrCvm* address = node->AsVarAddr()) {
        // An address used as a value: whatever it reaches later may read or write the variable.
        AddWhole(effect.reads, address->Variable());
        AddWhole(effect.writes, address->Variable());
        const auto found = positions_.find(address->Variable());
        if (found != positions_.end()) effect.vague.insert(found->second);
        return;
    }
    Collect(node->Op1(), effect);
    Collect(node->Op2(), effect);
}

// Computes the record on first request and keeps it. Labels and other statements without a
// recorded expression get an empty one. Code that alters a statement has to call Forget or adjust
// the record, as CheckUses does, or later decisions use old ranges.
GoValueForwarding::Effect& GoValueForwarding::EffectOf(GoRootCvm* root) {
    auto found = effects_.find(root);
    if (found != effects_.end()) return found->second;
    Effect& effect = effects_[root];
    if (root->AsAsm() != nullptr) {
        effect.barrier = effect.opaque = true;
    } else if (GoExprCvm* expression = RecordedExpression(root)) {
        Collect(expression, effect);
    }
    return effect;
}

// Visits just the ranges of one variable, starting from the smallest possible range and stopping
// at the next variable.
bool GoValueForwarding::OverlapsAny(const Range& range, const RangeSet& set) {
    for (auto it = set.lower_bound(Range{range.variable, 0, 0}); it != set.end() && it->variable == range.variable;
         ++it)
        if (it->Overlaps(range)) return true;
    return false;
}

bool GoValueForwarding::OverlapsAny(const RangeSet& a, const RangeSet& b) {
    for (const Range& range : a)
        if (OverlapsAny(range, b)) return true;
    return false;
}

void GoValueForwarding::RemoveOverlapping(RangeSet& set, const Range& range) {
    for (auto it = set.lower_bound(Range{range.variable, 0, 0}); it != set.end() && it->variable == range.variable;)
        it = it->Overlaps(range) ? set.erase(it) : std::next(it);
}

// Walks the block from its last statement to its first, keeping in live_ what is still needed
// below. The sets start from the variables live after the block, and each processed statement
// brings them up to date for the one above.
void GoValueForwarding::ProcessBlock(GoBasicBlock* block) {
    GoLiveness& liveness = function_.Liveness();
    GoCvmList& list = block->Statements();
    for (;;) {
        live_.clear();
        forwarded_.clear();
        blocked_.clear();
        // Memory in general outlives the function: its range is always live, so a store through
        // a pointer is never taken for a value only the next statement reads.
        live_.insert(WholeRange(0));
        // A variable without a number lives within this block: the walk finds its reads.
        const GeBitVector& dead = liveness.DeadOutSet(block);
        for (std::uint32_t i = 1; i < variables_.size(); ++i) {
            const GoVar* variable = variables_[i];
            if (variable->IsNumbered() && !dead.Test(static_cast<std::uint32_t>(variable->Number())))
                live_.insert(WholeRange(i));
        }
        for (GoRootCvm* root = list.Last(); root != nullptr;) {
            GoExprCvm* expression = RecordedExpression(root);
            // Assembly may read any variable, so everything is live above it.
            if (root->AsAsm() != nullptr) {
                live_.insert(WholeRange(0));
                for (std::uint32_t i = 1; i < variables_.size(); ++i) live_.insert(WholeRange(i));
            }
            if (expression != nullptr && expression->Operation() != C::kDiscard) {
                root = ProcessStatement(root, block);
            } else {
                root = root == list.Head() ? nullptr : root->RawPrevious();
            }
        }
        bool again = false;
        // Repeats the walk if a temporary that held back a named variable's store has itself been
        // forwarded. With "t = a + b; x = t; use(x)", x is refused while its value reads t; once t
        // has moved into it, the next walk can forward "x = a + b". Each repetition follows a
        // deletion, so the loop ends.
        for (const Range& range : forwarded_) again |= blocked_.count(range) != 0;
        if (!again) return;
    }
}

// Records a statement the walk steps over. A candidate it writes is dropped, because stores
// further up no longer supply that value, and one it reads is dropped because the store has a
// second reader. The two sets let ForwardDefinition judge whether a value may cross this stretch.
void GoValueForwarding::Account(const Effect& effect) {
    if (effect.opaque) candidates_.clear();
    for (const Range& range : effect.writes) RemoveOverlapping(candidates_, range);
    writtenBetween_.insert(effect.writes.begin(), effect.writes.end());
    readBetween_.insert(effect.reads.begin(), effect.reads.end());
    for (const Range& range : effect.reads) candidates_.erase(range);
}

// Looks upwards for the stores that feed this statement and forwards those it can, then updates
// live_. Returns the next statement to process, or null at the top of the block.
GoRootCvm* GoValueForwarding::ProcessStatement(GoRootCvm* statement, GoBasicBlock* block) {
    GoCvmList& list = block->Statements();
    writtenBetween_.clear();
    readBetween_.clear();
    candidates_.clear();
    {
        const Effect& effect = EffectOf(statement);
        // A candidate is a range read exactly here and not needed below. Memory in general is
        // excluded, since other code may read it later.
        for (const Range& range : effect.reads) {
            if (range.variable != 0 && !IsVague(effect, range) && !OverlapsAny(range, live_)) candidates_.insert(range);
        }
        // x = x + 1 overwrites what it reads: the old value is dead after it.
        if (effect.writes.size() == 1 && effect.reads.size() == 1 && *effect.writes.begin() == *effect.reads.begin() &&
            effect.writes.begin()->variable != 0 && !IsVague(effect, *effect.writes.begin()) &&
            LoadsOf(statement, *effect.writes.begin()).size() == 1)
            candidates_.insert(*effect.writes.begin());
    }
    GoRootCvm* walk = statement == list.Head() ? nullptr : statement->RawPrevious();
    while (walk != nullptr && !candidates_.empty()) {
        // Taken before any forwarding, which deletes the statement the walk stands on.
        GoRootCvm* previous = walk == list.Head() ? nullptr : walk->RawPrevious();
        if (walk->AsLabel() != nullptr || walk->AsEnter() != nullptr) {
            if (walk->AsLabel() != nullptr && !candidates_.empty()) {
                // When this succeeds, the statement itself has been deleted, so the method must
                // leave without touching it again.
                if (GoRootCvm* next = CoalesceIntoPredecessors(statement, block)) return next;
                ForwardFromOtherBlock(statement, block);
            }
            break;
        }
        if (walk->AsAsm() == nullptr && RecordedExpression(walk) == nullptr) {
            walk = previous;
            continue;
        }
        const Effect& effect = EffectOf(walk);
        GoExprCvm* expression = RecordedExpression(walk);
        if (!effect.barrier && expression != nullptr && expression->Operation() != C::kDiscard &&
            walk->Operation() == C::kExpressionStatement && IsStore(expression->Operation()) &&
            effect.writes.size() == 1 && !IsVague(effect, *effect.writes.begin())) {
            const Range written = *effect.writes.begin();
            auto first = candidates_.lower_bound(Range{written.variable, 0, 0});
            auto next = first;
            // The store must supply the only part of the variable that the statement still wants.
            // If parts at offsets 0 and 4 are both candidates, neither store is moved.
            const bool single = first != candidates_.end() && first->variable == written.variable &&
                                (++next == candidates_.end() || next->variable != written.variable);
            if (single && *first == written && ForwardDefinition(walk, statement, written)) {
                walk = previous;
                continue;
            }
        }
        Account(effect);
        walk = previous;
    }
    // Looked up again after the walk, because forwarding has replaced the reads in the record by
    // those of the moved values.
    const Effect& effect = EffectOf(statement);
    GoExprCvm* expression = RecordedExpression(statement);
    // A store that fills a whole variable ends its liveness above. This has to precede the
    // insertion of the reads: in "x = x + 1" x is removed and then added back, so it stays live
    // above the statement.
    if (effect.writes.size() == 1 && expression != nullptr && IsStore(expression->Operation()) &&
        effect.writes.begin()->variable != 0 && !IsVague(effect, *effect.writes.begin()) &&
        *effect.writes.begin() == WholeRange(effect.writes.begin()->variable))
        live_.erase(*effect.writes.begin());
    live_.insert(effect.reads.begin(), effect.reads.end());
    return statement == list.Head() ? nullptr : statement->RawPrevious();
}

// The loads of exactly `range` in the statement, in evaluation order.
std::vector<GoExprCvm*> GoValueForwarding::LoadsOf(GoRootCvm* root, const Range& range) {
    std::vector<GoExprCvm*> loads;
    GoCvm* first = root->FirstLeaf();
    for (GoExprCvm* node = first != nullptr && first != root ? first->AsExpr() : nullptr; node != nullptr;
         node = node->NextInEvaluationOrder()) {
        // Updates and dependent loads are not returned. A range reached only through those yields
        // an empty list, and the callers then do not forward.
        if (node->Operation() != C::kLoad || node->AsIndExpr() == nullptr) continue;
        bool named = false;
        const Range read = RangeOf(node, named);
        if (named && read == range) loads.push_back(node);
    }
    return loads;
}

// What a statement writes before its own final store: a value moved into it is evaluated there.
GoValueForwarding::RangeSet GoValueForwarding::InnerWrites(GoRootCvm* root) {
    GoExprCvm* expression = RecordedExpression(root);
    Effect inner;
    // The final store happens after its value is computed, so its own target does not count: in "y
    // = t + (z = 3)" z is an inner write and y is not. A store through a pointer also evaluates
    // its address, whose writes do count.
    if (expression != nullptr && IsStore(expression->Operation())) {
        Collect(expression->Op2(), inner);
        bool named = false;
        RangeOf(expression, named);
        if (!named) Collect(expression->Op1(), inner);
    } else {
        Collect(expression, inner);
    }
    return inner.writes;
}

// Temporaries of the compiler pass at once. A named variable's store stays if debug information is
// on or if its value mentions a temporary; that temporary is noted in blocked_, so ProcessBlock
// can try again once it is gone.
bool GoValueForwarding::TemporaryCheck(const Range& range, GoRootCvm* definition) {
    GoVar* variable = variables_[range.variable];
    if (variable->Symbol() == nullptr) return true;
    // With debug information a named variable keeps its stores: the debugger shows its value.
    if (GoMain::Instance().DebugInformation()) return false;
    GoExprCvm* value = RecordedExpression(definition)->Op2();
    GoCvm* first = value != nullptr ? value->FirstLeaf() : nullptr;
    for (GoExprCvm* node = first != nullptr ? first->AsExpr() : nullptr; node != nullptr;
         node = node == value ? nullptr : node->NextInEvaluationOrder()) {
        GoVarAddrCvm* address = node->AsVarAddr();
        if (address == nullptr || address->Variable()->Symbol() != nullptr) continue;
        const auto found = positions_.find(address->Variable());
        if (found != positions_.end()) blocked_.insert(WholeRange(found->second));
        return false;
    }
    return true;
}

bool GoValueForwarding::ForwardDefinition(GoRootCvm* definition, GoRootCvm* statement, const Range& range) {
    if (!TemporaryCheck(range, definition)) return false;
    const Effect& defined = EffectOf(definition);
    // In "t = a; a = 2; use(t)" the value of t must not move, since a is overwritten in between.
    // Likewise the store must stay if a statement in between reads any part of what it writes.
    if (OverlapsAny(defined.reads, writtenBetween_) || OverlapsAny(defined.writes, readBetween_)) return false;
    // The value is evaluated where its use stands: nothing the statement writes before may
    // change it.
    if (OverlapsAny(defined.reads, InnerWrites(statement))) return false;
    const std::vector<GoExprCvm*> uses = LoadsOf(statement, range);
    if (uses.empty()) return false;
    // On success the value has already been cut out of the definition, which is an empty shell
    // from here on and must be deleted below.
    if (!CheckUses(uses, range, definition, statement)) return false;
    // A copy, because Delete frees the definition's effect record that the reference points into.
    const RangeSet reads = defined.reads;
    candidates_.erase(range);
    for (const Range& read : reads) {
        if (read.variable != 0 && !OverlapsAny(read, live_) && !OverlapsAny(read, writtenBetween_))
            candidates_.insert(read);
    }
    const Effect& effect = EffectOf(statement);
    // Covers an update created by the move: "t = x + 1; x = t" has become "x = x + 1", whose old x
    // is needed by nothing below, so an earlier store to x can be forwarded as well.
    if (effect.writes.size() == 1 && effect.reads.count(*effect.writes.begin()) != 0 && effect.reads.size() == 1)
        candidates_.insert(*effect.writes.begin());
    forwarded_.insert(range);
    Delete(definition);
    return true;
}

// Checks that the value fits all loads and, if so, puts it in their place and updates the
// statement's effect record. Nothing is changed before the last check, so a false answer leaves
// both statements as they were.
bool GoValueForwarding::CheckUses(const std::vector<GoExprCvm*>& uses, const Range& range, GoRootCvm* definition,
                                  GoRootCvm* statement) {
    GoExprCvm* store = RecordedExpression(definition);
    GoExprCvm* value = store->Op2();
    if (value == nullptr) return false;
    const bool partial = !(range == WholeRange(range.variable));
    for (GoExprCvm* use : uses) {
        // For a part of a variable, equal ranges are not enough; the address expressions have to
        // match too.
        if (partial && !use->Op1()->IsSame(store->Op1(), true)) return false;
        if (!PaSameType(Plain(use->Type()), Plain(value->Type())) ||
            !PaSameType(Plain(use->Type()), Plain(store->Type())) || IsScalar(use->Type()) != IsScalar(value->Type()))
            return false;
    }
    // With several loads the value is duplicated, which is accepted only for a plain load; a
    // computation would otherwise be carried out more than once.
    if (uses.size() > 1 && value->Operation() != C::kLoad) return false;
    Effect& effect = EffectOf(statement);
    const Effect& defined = EffectOf(definition);
    // The loads of the range disappear and the value's inputs take their place in the record, done
    // by hand here to spare a new collection.
    effect.reads.erase(range);
    effect.reads.insert(defined.reads.begin(), defined.reads.end());
    effect.barrier |= defined.barrier;
    for (std::size_t i = 0; i < uses.size(); ++i) {
        GoExprCvm* replacement = nullptr;
        // All loads but the last receive copies, and the last one takes the original: three loads
        // mean two copies and one move. The original has to go last, because it is the source of
        // the copies.
        if (i + 1 < uses.size()) {
            replacement = static_cast<GoExprCvm*>(value->Accept(function_.Maker()));
        } else {
            int position = 0;
            value->Cut(position);
            replacement = value;
        }
        delete uses[i]->ReplaceBy(replacement);
    }
    return true;
}
