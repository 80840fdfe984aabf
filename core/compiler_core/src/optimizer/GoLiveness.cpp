/*
 * Computes, for each block of a function, which variables are dead on entry and exit, and which
 * need a phi at a join. Build numbers the variables, works out what an unknown access may touch,
 * sums up each block in sets of reads, writes and kills, and then iterates backwards over the flow
 * graph until nothing changes. Every set is indexed by variable number and every table by the
 * block's layout position at that time, so the queries are valid only after Build, and only while
 * blocks and numbers stay as they were.
 */
#include "core/compiler_core/src/optimizer/GoLiveness.h"

#include "core/compiler_core/src/optimizer/GoBasicBlock.h"
#include "core/compiler_core/src/optimizer/GoCtrlFlow.h"
#include "core/compiler_core/src/optimizer/GoCvm.h"
#include "core/compiler_core/src/optimizer/GoFunctionOptimizer.h"
#include "core/compiler_core/src/ir/GoScope.h"
#include "core/compiler_core/src/optimizer/GoVar.h"
#include "core/compiler_core/src/ir/PaSymbol.h"
#include "core/compiler_core/src/ir/PaType.h"

namespace {

GeBitVector Sized(std::uint32_t n) {
    GeBitVector set;
    set.ClearAll(n);
    return set;
}

// Static data outlives the function, so every access and call may touch it; data at file
// scope may also be reached through addresses taken elsewhere.
bool IsStaticData(const GoVar* variable) {
    // A variable without a symbol, or with one that is not data, does not count as static.
    const quillc::PaDataSymbol* data = variable->Symbol() != nullptr ? variable->Symbol()->AsDataSymbol() : nullptr;
    return data != nullptr && data->HasStaticStorage();
}

bool IsFileScopeData(const GoVar* variable) {
    return IsStaticData(variable) && !variable->Symbol()->AsDataSymbol()->IsBlockLocal();
}

std::uint64_t SizeOf(const quillc::PaType* type) {
    const quillc::PaDataType* data = type != nullptr ? type->AsDataType() : nullptr;
    return data != nullptr ? data->Size() : 0;
}

}  // namespace

// Sorts the variables by who may reach them: address-taken ones by the scope that declares them,
// static ones for every access. Numbers start at 1; bit 0 stands for no variable.
void GoVarSetMap::Build(const GoVarTab& variables, GeBitVector& escapes) {
    size_ = variables.Size();
    enabled_ = nullptr;
    escapes.ClearAll(size_);
    defaultSet_.ClearAll(size_);
    alwaysSet_.ClearAll(size_);
    byScope_.clear();
    GeBitVector unscoped = Sized(size_);
    for (std::uint32_t i = 1; i < size_; ++i) {
        const GoVar* variable = variables.At(i);
        if (variable->AddressTaken()) {
            defaultSet_.Set(i);
            if (GoScope* scope = variable->Scope()) {
                if (enabled_ == nullptr) {
                    // The first scope met leads to the outermost one, and every scope of that tree
                    // gets a set. A scope that declares nothing of interest thus still receives
                    // what its enclosing scopes add below.
                    enabled_ = scope->Outermost();
                    for (GoScope* member : enabled_->TreeScopes())
                        byScope_.emplace(member, Sized(size_));
                }
                byScope_[scope].Set(i);
            } else {
                // With no scope to narrow it down, the variable goes into every scope's set at the
                // end.
                unscoped.Set(i);
            }
        }
        if (IsStaticData(variable)) {
            alwaysSet_.Set(i);
            if (IsFileScopeData(variable)) {
                defaultSet_.Set(i);
                unscoped.Set(i);
            }
        }
    }
    // A scope's accesses may touch what its enclosing scopes declare; the own sets are united
    // first, so that no scope sees what an inner one added.
    std::map<GoScope*, GeBitVector> own = byScope_;
    // If an outer scope declares `a` and an inner one `b`, both with their address taken, the
    // inner set becomes {a, b} and the outer one stays {a}.
    for (auto& [scope, set] : byScope_) {
        for (GoScope* outer = scope->Parent(); outer != nullptr; outer = outer->Parent()) {
            auto found = own.find(outer);
            if (found != own.end())
                set.Union(found->second);
        }
        set.Union(unscoped);
    }
    // Static data is still read after the function returns, so Build must not count it as dead at
    // the exit block.
    escapes.Union(alwaysSet_);
}

// An unknown or missing scope gets the default set, which holds the address-taken variables of all
// scopes and the file-scope data.
const GeBitVector& GoVarSetMap::Lookup(GoScope* key) const {
    if (enabled_ == nullptr || byScope_.empty() || key == nullptr)
        return defaultSet_;
    auto found = byScope_.find(key);
    return found != byScope_.end() ? found->second : defaultSet_;
}

GeBitVector GoVarSetMap::SetWith(GoScope* key) const {
    GeBitVector set = alwaysSet_;
    set.Union(Lookup(key));
    return set;
}

// Throws for a block that was not in the layout when Build ran.
std::size_t GoLiveness::Position(GoBasicBlock* block) const { return positions_.at(block); }

// The phis are owned here, so pointers obtained from Phis die with this object.
GoLiveness::~GoLiveness() {
    for (std::vector<GoPhiCvm*>& list : phis_) {
        for (GoPhiCvm* phi : list) delete phi;
    }
}

// The blocks on the paths from a join's immediate dominator to the join are those reached
// backwards from the join without passing the dominator: every path to the join passes it.
void GoLiveness::BuildPhis(const std::vector<GoBasicBlock*>& blocks) {
    phis_.assign(blocks.size(), {});
    GoVarTab& variables = driver_.Variables();
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        GoBasicBlock* join = blocks[i];
        // With a single predecessor only one definition can arrive, and there is nothing to merge.
        if (join->PredecessorCount() < 2) continue;
        GoBasicBlock* dominator = join->ImmediateDominator();
        GeBitVector assigned = Sized(size_);
        std::vector<char> seen(blocks.size(), 0);
        std::vector<GoBasicBlock*> work;
        GoPredecessorIterator predecessors(join);
        while (GoBasicBlock* p = predecessors.Next()) work.push_back(p);
        while (!work.empty()) {
            GoBasicBlock* block = work.back();
            work.pop_back();
            auto found = positions_.find(block);
            // Stops at the dominator, whose own writes are not merged, and at blocks already seen,
            // which ends the walk in loops. If A branches to B and C, both lead to D and B assigns
            // x, then D gets a phi for x; an assignment in A alone gives none.
            if (block == dominator || found == positions_.end() || seen[found->second] != 0) continue;
            seen[found->second] = 1;
            // The join counts as well when a loop leads back to it, so a header that assigns a
            // variable gets a phi for it.
            assigned.Union(writes_[found->second]);
            GoPredecessorIterator before(block);
            while (GoBasicBlock* p = before.Next()) work.push_back(p);
        }
        for (std::uint32_t n = 1; n < size_; ++n) {
            if (assigned.Test(n)) {
                GoVar* variable = variables.At(n);
                phis_[i].push_back(new GoPhiCvm(variable, variable->Type()));
            }
        }
    }
}

// Sums up one block. `reads` holds what is read anywhere in it, `kills` what is overwritten whole
// before any read, and `writes` what is assigned at all. After `x = 1; y = x`, x is in all three,
// which is why users must let a kill outweigh a read.
void GoLiveness::LocalAnalysis(GoBasicBlock* block, std::size_t position) {
    GeBitVector& reads = reads_[position];
    GeBitVector& writes = writes_[position];
    GeBitVector& kills = kills_[position];
    auto read = [&](std::uint32_t number) {
        reads.Set(number);
    };
    auto write = [&](std::uint32_t number, bool whole) {
        // A partial write leaves the other bytes alive, so it counts as a read and cannot kill.
        if (!whole)
            read(number);
        else if (!reads.Test(number))
            kills.Set(number);
        writes.Set(number);
    };
    auto readAll = [&](const GeBitVector& set) {
        for (std::uint32_t i = 1; i < size_; ++i) {
            if (set.Test(i))
                read(i);
        }
    };
    GoCvmList& list = block->Statements();
    for (GoRootCvm* root = list.Head(); root != nullptr; root = root->Next(list.Head())) {
        GoCvm* first = root->FirstLeaf();
        // Nodes come operands first, so in `x = x + 1` the load of x is seen before the store and
        // x is not killed. A root without expressions has nothing to visit.
        GoExprCvm* node = first != nullptr && first != root ? first->AsExpr() : nullptr;
        for (; node != nullptr; node = node->NextInEvaluationOrder()) {
            // An address that is not a load's or a store's own (an offset into the variable, an
            // argument) may read the variable and write a part of it.
            if (GoVarAddrCvm* used = node->AsVarAddr()) {
                GoCvm* parent = used->Parent();
                const bool direct =
                    parent != nullptr && parent->Op1() == used &&
                    (parent->Operation() == GoCvmConstants::kLoad || parent->Operation() == GoCvmConstants::kStore);
                const GoVar* variable = used->Variable();
                if (!direct && variable->IsNumbered() && static_cast<std::uint32_t>(variable->Number()) < size_)
                    write(static_cast<std::uint32_t>(variable->Number()), false);
                continue;
            }
            const int operation = node->Operation();
            GoVarAddrCvm* address = node->Op1() != nullptr ? node->Op1()->AsVarAddr() : nullptr;
            const GoVar* variable = address != nullptr ? address->Variable() : nullptr;
            const bool numbered = variable != nullptr && variable->IsNumbered() &&
                                  static_cast<std::uint32_t>(variable->Number()) < size_;
            if (operation == GoCvmConstants::kLoad && address != nullptr) {
                if (numbered)
                    read(static_cast<std::uint32_t>(variable->Number()));
            } else if (operation == GoCvmConstants::kStore && address != nullptr) {
                // A store kills only if it covers the variable: 4 bytes into an 8-byte variable
                // are a partial write.
                if (numbered)
                    write(static_cast<std::uint32_t>(variable->Number()),
                          SizeOf(node->Type()) >= SizeOf(variable->Type()));
            } else if (node->AsCall() != nullptr || (node->AsIndExpr() != nullptr && address == nullptr)) {
                // The target is not known, so everything it may touch is kept alive. Nothing is
                // killed, even by a store, since it may have hit another variable.
                readAll(AccessSet(node->AsIndExpr()->AliasKey()));
            }
        }
    }
}

void GoLiveness::Build() {
    GoCtrlFlow* flow = driver_.Flow();
    std::vector<GoBasicBlock*> blocks;
    if (flow != nullptr) {
        for (GoBasicBlock* block = flow->FirstBlock(); block != nullptr; block = block->LayoutNext())
            blocks.push_back(block);
    }
    // Renumbering comes first because all sets are indexed by these numbers, and the access sets
    // must exist before LocalAnalysis asks for them.
    driver_.Variables().Renumber(driver_);
    size_ = driver_.Variables().Size();
    varSets_.Build(driver_.Variables(), escapeSet_);
    positions_.clear();
    const std::size_t count = blocks.size();
    reads_.assign(count, Sized(size_));
    writes_.assign(count, Sized(size_));
    kills_.assign(count, Sized(size_));
    for (std::size_t i = 0; i < count; ++i) {
        positions_[blocks[i]] = i;
        LocalAnalysis(blocks[i], i);
    }
    // Dead on exit: nothing after the function reads its own automatic variables, while static
    // data lives on. Elsewhere start from everything and keep what every successor path kills.
    GeBitVector full;
    full.SetAll(size_);
    full.Clear(0);
    deadOut_.assign(count, full);
    GoBasicBlock* exit = flow != nullptr ? flow->ExitBlock() : nullptr;
    const std::size_t last = exit != nullptr && positions_.count(exit) != 0 ? positions_[exit] : count;
    if (last < count)
        deadOut_[last].Subtract(escapeSet_);
    // The sets can only shrink, so the loop ends. Facts flow from successors to predecessors, and
    // going through the layout backwards usually saves rounds.
    for (bool changed = true; changed;) {
        changed = false;
        for (std::size_t i = count; i-- > 0;) {
            // The exit block's set is the fixed starting point and is not recomputed.
            if (i == last)
                continue;
            GoSuccessorIterator successors(blocks[i]);
            for (GoBasicBlock* s = successors.Next(); s != nullptr; s = successors.Next()) {
                const std::size_t j = Position(s);
                GeBitVector deadIn = deadOut_[j];
                deadIn.Subtract(reads_[j]);
                // Kills are added after the reads are removed: a block doing `x = 1; y = x` reads
                // x, yet the value x had on entry is still dead. DeadIn and IsDeadIn must keep to
                // the same order.
                deadIn.Union(kills_[j]);
                // A variable stays dead on exit only if it is dead on entry to every successor.
                changed |= deadOut_[i].Intersect(deadIn);
            }
        }
    }
    BuildPhis(blocks);
}

GeBitVector GoLiveness::DeadIn(GoBasicBlock* block) const {
    const std::size_t i = Position(block);
    GeBitVector set = deadOut_[i];
    set.Subtract(reads_[i]);
    set.Union(kills_[i]);
    return set;
}

// Tests the one bit that DeadIn would give, without building the set.
bool GoLiveness::IsDeadIn(GoBasicBlock* block, const GoVar* variable) const {
    // A variable without a number has no bit in any set and is answered as dead.
    if (!variable->IsNumbered())
        return true;
    const std::size_t i = Position(block);
    const auto number = static_cast<std::uint32_t>(variable->Number());
    return kills_[i].Test(number) || (!reads_[i].Test(number) && deadOut_[i].Test(number));
}

bool GoLiveness::IsDeadOut(GoBasicBlock* block, const GoVar* variable) const {
    if (!variable->IsNumbered())
        return true;
    return deadOut_[Position(block)].Test(static_cast<std::uint32_t>(variable->Number()));
}
