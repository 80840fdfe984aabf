/*
 * Takes one function's forest from trees to emitted instructions. Allocate simplifies the trees,
 * groups the indirect accesses, and then repeats a cycle of labelling, allocation phase, colouring
 * and spilling until neither a location nor a group decision changes. Emit reduces the same trees
 * again and uses up the registers of the last colouring. Prepare ties the rounds together: it
 * frees the allocator's nodes and recomputes terminals and live sets, so it has to follow a change
 * of locations and must not run between the last colouring and Emit.
 */
#include "core/compiler_core/src/backend/codegen/CgForestGenerator.h"

#include <algorithm>

#include "core/compiler_core/src/backend/forest/CgInterface.h"
#include "core/compiler_core/src/backend/forest/CgLocationTable.h"
#include "core/compiler_core/src/backend/forest/CgSpillNotifier.h"
#include "core/compiler_core/src/backend/codegen/CgRegalPhase.h"
#include "core/compiler_core/src/backend/codegen/CgRegisterAllocation.h"
#include "core/compiler_core/src/backend/forest/CgCvmForest.h"
#include "core/compiler_core/src/backend/forest/CgCvmNodes.h"
#include "core/compiler_core/src/backend/forest/CgLiveness.h"

// Numbers of the forest's sets are indexes of the function's location table.
class CgForestGenerator::Lookup : public CgLocationSetLookup {
public:
    explicit Lookup(const CgLocationTable& table) : table_(table) {}
    CgLocation* LocationAt(int number) const override { return table_.LocationAt(number); }

private:
    const CgLocationTable& table_;
};

// When a location replaces another, the blocks' live sets follow. The old location is named
// by its own number: it may already count as its replacement.
class CgForestGenerator::Notifier : public CgSpillNotifier {
public:
    explicit Notifier(CgCvmForest& forest) : forest_(forest) {}
    void Replaced(CgVariableLocation* old, CgVariableLocation* replacement) override {
        // Without an old location no live set can name it, so there is nothing to rename.
        if (!old) return;
        for (const auto& block : forest_.Blocks()) {
            // Only blocks where the old location was live receive the replacement. A null
            // replacement just takes the old number out.
            if (!block->live.ContainsNumber(old->TableIndex())) continue;
            block->live.RemoveNumber(old->TableIndex());
            if (replacement) block->live.Insert(replacement);
        }
    }

private:
    CgCvmForest& forest_;
};

namespace {

bool IsAccess(const CgCvm* node) {
    const std::int32_t kind = node->Kind();
    // Relies on the access kinds being consecutive numbers, kRead the lowest and kWriteSingle the
    // highest; a kind placed between them counts as an access.
    return kind >= CgAccessGroup::kRead && kind <= CgAccessGroup::kWriteSingle;
}

// Answers null when the address is computed rather than being directly that of a variable or
// object. CollectAccessGroups leaves such an access out of the groups but still walks its
// operands.
CgVariableLocation* BaseOf(const CgCvm* access) {
    const CgCvm* base = access->Op1();
    if (!base || (base->Kind() != BeCvmConstants::kVariableAddress && base->Kind() != BeCvmConstants::kObjectAddress))
        return nullptr;
    return base->ReferencedLocation();
}

// Packs both halves into one word, low in the bottom 16 bits and high above them: low 5 and high 2
// give 5 + 2 * 65536 = 131077.
std::uint32_t CostWord(const CgTreeCost& cost) { return cost.low | static_cast<std::uint32_t>(cost.high) << 16; }

}  // namespace

// The lookup keeps a reference to the location table, reached through target_, so target_ has to
// stay declared before lookup_: members are initialised in declaration order.
CgForestGenerator::CgForestGenerator(Target target)
    : target_(std::move(target)), lookup_(std::make_unique<Lookup>(target_.locations)) {}

// Defined here because destroying the unique_ptr needs the complete Lookup, which the header only
// declares.
CgForestGenerator::~CgForestGenerator() = default;

// Walks each tree with an explicit work list instead of recursion, so deep trees cost no call
// stack. The second list, stack, holds the groups of the accesses that enclose the current node,
// outermost first.
void CgForestGenerator::CollectAccessGroups(CgCvmForest& forest) {
    struct Frame {
        CgCvm* node;
        bool leave;  // pops the group pushed for this node
    };
    std::vector<CgAccessGroup*> stack;
    auto indexOf = [&](const CgAccessGroup* group) {
        for (std::size_t i = 0; i < groups_.size(); ++i)
            if (groups_[i].get() == group) return i;
        return groups_.size();
    };
    std::vector<Frame> work;
    for (const auto& block : forest.Blocks()) {
        for (const CgRootEntry& entry : block->roots) {
            work.assign(1, Frame{entry.root, false});
            while (!work.empty()) {
                Frame frame = work.back();
                work.pop_back();
                // Tested before the null check below, because a leave frame carries a null node.
                if (frame.leave) {
                    stack.pop_back();
                    continue;
                }
                CgCvm* node = frame.node;
                if (!node) continue;
                CgAccessGroup* group = nullptr;
                if (IsAccess(node)) {
                    if (CgVariableLocation* base = BaseOf(node)) {
                        for (const auto& g : groups_)
                            if (g->OwnBaseLocation() == base) group = g.get();
                        if (!group) {
                            groups_.push_back(std::make_unique<CgAccessGroup>());
                            group = groups_.back().get();
                        }
                        if (node->Kind() == CgAccessGroup::kRead || node->Kind() == CgAccessGroup::kReadSingle) {
                            group->AddRead(node);
                        } else {
                            group->AddWrite(node);
                        }
                        // Groups of inner accesses come before the groups of the accesses
                        // that contain them.
                        if (!stack.empty()) {
                            // Finds the earliest group among the enclosing accesses and moves the
                            // inner group in front of it. With groups A, B and an access of new
                            // group C inside one of A, firstOnStack is 0 and mine is 2, so the
                            // order becomes C, A, B. When both accesses share a base the indexes
                            // are equal and nothing moves. The raw pointers in stack stay valid,
                            // since only the owning pointers change places.
                            std::size_t firstOnStack = groups_.size();
                            for (CgAccessGroup* outer : stack) firstOnStack = std::min(firstOnStack, indexOf(outer));
                            const std::size_t mine = indexOf(group);
                            if (mine > firstOnStack) {
                                auto moved = std::move(groups_[mine]);
                                groups_.erase(groups_.begin() + static_cast<std::ptrdiff_t>(mine));
                                groups_.insert(groups_.begin() + static_cast<std::ptrdiff_t>(firstOnStack), std::move(moved));
                            }
                        }
                    }
                }
                if (group) {
                    stack.push_back(group);
                    // Pushed below both operands, so it is popped only when the whole subtree is
                    // done and the group no longer encloses anything.
                    work.push_back({nullptr, true});
                }
                // The second operand goes in first so that the first operand is visited first.
                work.push_back({node->Op2(), false});
                work.push_back({node->Op1(), false});
            }
        }
    }
    // Waits until the walk is over, because preparing a group replaces accesses in the very trees
    // being walked.
    for (auto& group : groups_) {
        group->Prepare(target_.factory);
        group->SetState(CgAccessGroup::kPrepared);
    }
}

// Brings everything derived from the trees and locations up to date. Liveness has to be computed
// before the register parameters are assigned, since the notifier patches those fresh live sets
// when a parameter's location is replaced.
void CgForestGenerator::Prepare(CgCvmForest& forest) {
    target_.allocator.FreeNodes();
    forest.AssignTerminals(target_.interface);
    CgLocationTable& table = target_.locations;
    // A static location keeps its value for whoever reads it after the return; nothing
    // else of a function outlives it.
    CgComputeLiveLocations(forest, *lookup_, table.Size(), [](const CgVariableLocation& l) { return l.IsStatic(); });
    Notifier notifier(forest);
    table.AssignRegisterParameters(target_.interface, notifier);
}

// Uses a phase object of its own, so the allocating pass in Allocate starts with position 0 and an
// empty live set.
int CgForestGenerator::LabelAll(CgCvmForest& forest) {
    CgRegalPhase labeller(*target_.interface.GetGrammar(), target_.interface, target_.allocator, target_.locations,
                          lookup_.get());
    return forest.LabelTrees(labeller);
}

// Answers whether the caller has to prepare and allocate again. A group given up here is skipped
// by later calls, so it can be given up only once.
bool CgForestGenerator::DecideAccessGroups() {
    bool changed = false;
    const bool speed = target_.speed;
    CgLocationTable& table = target_.locations;
    auto treeCost = [this](const CgCvm* top) { return CostWord(target_.interface.TreeCost(*top)); };
    for (auto& group : groups_) {
        if (group->GetState() == CgAccessGroup::kGivenUp) continue;
        CgVariableLocation* base = group->BaseLocation();
        const bool inFrame = base && base->IsInFrame();
        group->ClearEvaluated();
        const int useful = group->UsefulReadCount();
        bool worth = false;
        // A group with one useful read qualifies only as a single access; otherwise it takes two.
        // A group that fails this is given up without asking the target.
        if (group->ReadCount() > 0 && (useful >= 2 || (useful == 1 && group->SingleAccess()))) {
            const int answer = inFrame ? target_.interface.DecideAlternative() : target_.interface.Decide();
            // 0 and 1 are final answers from the target; any other answer leaves the choice to the
            // cost comparison.
            if (answer == 0 || answer == 1) {
                worth = answer == 1;
            } else {
                bool benefitChanged = false;
                const std::int16_t benefit = group->Benefit(treeCost, speed, benefitChanged);
                const CgTreeCost limit = inFrame ? target_.interface.CostLimitAlternative() : target_.interface.CostLimit();
                // The benefit has to exceed the limit: with a limit of 10, a benefit of 11 keeps
                // the group and 10 gives it up.
                const auto cost = static_cast<std::int16_t>(speed ? limit.low : limit.high);
                worth = cost < benefit;
                changed = changed || benefitChanged;
            }
        }
        if (worth) continue;
        // The table must lose whichever location the group no longer needs: the memory location
        // handed back by the base's register, or the register candidate of a base outside the
        // frame.
        if (inFrame) {
            if (CgRegisterLocation* own = group->BaseAsRegister()) {
                CgVariableLocation* memory = own->Reclaim();
                if (memory) table.Drop(memory);
            }
        } else if (base) {
            if (CgRegisterLocation* candidate = base->AsRegisterCandidate()) table.DropCandidate(candidate);
        }
        group->GiveUp();
        group->SetState(CgAccessGroup::kGivenUp);
        changed = true;
    }
    // Groups that survive with their base in the frame leave the prepared state, so Allocate no
    // longer caps a benefit for them. Later calls still weigh them, by the alternative decision
    // and limit.
    for (auto& group : groups_) {
        CgVariableLocation* base = group->BaseLocation();
        if (group->GetState() == CgAccessGroup::kPrepared && base && base->IsInFrame())
            group->SetState(CgAccessGroup::kBaseInFrame);
    }
    return changed;
}

int CgForestGenerator::Generate(CgCvmForest& forest) {
    const int passes = Allocate(forest);
    Emit(forest);
    return passes;
}

int CgForestGenerator::Allocate(CgCvmForest& forest) {
    const TaGrammar& tables = *target_.interface.GetGrammar();
    CgLocationTable& table = target_.locations;
    forest.SetLocationLookup(lookup_.get());
    forest.CollapseAccessChains();
    forest.BuildControlFlow();
    // A negative size is raised to 0 first, as the cast to an unsigned type would turn it into a
    // huge one.
    CgTreeRewriter::SetDerivationSize(static_cast<std::size_t>(std::max(tables.attributeSize, 0)));
    CollectAccessGroups(forest);

    Prepare(forest);
    // The copy of a parameter nothing reads is dead code that would hold a register from the
    // entry on; without it the parameter's candidate has no use and goes.
    if (forest.DropDeadEntryCopies() > 0) Prepare(forest);
    LabelAll(forest);
    // The answer can be ignored, as Prepare follows in either case.
    DecideAccessGroups();
    Prepare(forest);

    // Counts rounds of the inner loop: one round that spills, then one that moves nothing, with
    // the group decisions unchanged, gives 2.
    int passes = 0;
    bool again = true;
    while (again) {
        bool moved = true;
        while (moved) {
            ++passes;
            auto inRegister = [](const CgCvm* node) {
                const CgLocation* location = node ? node->Location() : nullptr;
                return location && location->IsInRegister();
            };
            // Sorted anew in each round, because a spill in the round before may have taken a
            // location out of its register.
            forest.SortEntryCopies(inRegister);
            LabelAll(forest);
            target_.allocator.BeginAttempt(table.RegisterNodeCount());
            // The first block's live set tells which locations already hold a value on entry. A
            // forest without blocks has none, and the test then answers false for each location.
            const CgLocationSet* entryLive = forest.Blocks().empty() ? nullptr : &forest.Blocks().front()->live;
            table.CreateAllocatorNodes(target_.allocator, [entryLive](const CgLocation* location) {
                return entryLive && entryLive->Contains(location);
            });
            {
                CgRegalPhase phase(tables, target_.interface, target_.allocator, table, lookup_.get());
                forest.RunPhase(phase);
                for (auto& group : groups_) {
                    if (group->GetState() != CgAccessGroup::kPrepared || !group->Evaluated()) continue;
                    CgVariableLocation* base = group->BaseLocation();
                    CgRegisterLocation* candidate = base ? base->AsRegisterCandidate() : nullptr;
                    regal_node* node = candidate ? candidate->AllocatorNode() : nullptr;
                    if (!node) continue;
                    // The group's limit can only lower a candidate's benefit: 40 with a limit of
                    // 25 becomes 25, while 20 stays 20. This has to happen before AssignColors for
                    // the colouring to see it.
                    const int limit = static_cast<std::int16_t>(group->RegisterLimit());
                    target_.allocator.SetBenefit(node, std::min(target_.allocator.Benefit(node), limit));
                }
                target_.allocator.AssignColors();
            }
            Notifier notifier(forest);
            moved = table.SpillUnallocated([this] { return target_.allocator.NextRegister(); }, target_.interface, notifier);
            // Skipped when nothing moved, since freeing the nodes would throw away the colouring
            // that Emit depends on.
            if (moved) Prepare(forest);
        }
        // Groups are weighed again only once spilling has settled; a change starts a new series of
        // rounds.
        again = DecideAccessGroups();
        if (again) Prepare(forest);
    }
    return passes;
}

// Needs the state Allocate left behind, with the same trees and labels. The attempts and
// derivations are released only after the phase has run, because it reads both.
void CgForestGenerator::Emit(CgCvmForest& forest) {
    const TaGrammar& tables = *target_.interface.GetGrammar();
    CgCodegenPhase emit(tables, target_.interface, target_.allocator, lookup_.get(), target_.emptyAction);
    forest.RunPhase(emit);
    target_.allocator.EndAttempts();
    CgTreeRewriter::ReleaseDerivations();
    for (auto& group : groups_) group->Restore();
}
