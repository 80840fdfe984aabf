/*
 * Groups the function's expressions by value number, ranks the groups largest first, and turns
 * each into stores of one occurrence into a temporary and reads of it. RunGcse passes the work to
 * value numbering as a callback, and the pass object made there lives for that one run.
 * Collecting, pruning, the target's filter and subsumption settle the ranking; Transform then
 * plans stores block by block, ConnectNodes merges them and Materialize rewrites the trees. Groups
 * keep pointers into trees that earlier groups have already changed, so replaced nodes are
 * recorded as gone and deleted only once the pass is over.
 */
#include "core/compiler_core/src/optimizer/GoGcse.h"

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/compiler_core/src/ir/PaSymbol.h"
#include "core/compiler_core/src/ir/PaType.h"
#include "core/compiler_core/src/optimizer/GoBasicBlock.h"
#include "core/compiler_core/src/optimizer/GoCtrlFlow.h"
#include "core/compiler_core/src/optimizer/GoCvm.h"
#include "core/compiler_core/src/optimizer/GoCvmAdapter.h"
#include "core/compiler_core/src/optimizer/GoFunctionOptimizer.h"
#include "core/compiler_core/src/optimizer/GoLiveness.h"
#include "core/compiler_core/src/optimizer/GoMain.h"
#include "core/compiler_core/src/optimizer/GoMaker.h"
#include "core/compiler_core/src/optimizer/GoTargetControl.h"
#include "core/compiler_core/src/optimizer/GoValueNumbering.h"
#include "core/compiler_core/src/optimizer/GoVar.h"

namespace {

using C = GoCvmConstants;

// The switches of the transformation flags this pass reads.
constexpr int kCommonSubexpressions = 1;
constexpr int kCodeMotion = 5;

quillc::PaType* Plain(quillc::PaType* type) {
    // A null type passes through as null, so callers test the result.
    return type != nullptr && type->HasMemoryAttribute() ? type->WithoutMemoryAttribute() : type;
}

std::uint64_t SizeOf(const quillc::PaType* type) {
    // Answers 0 for a null type and for one that is not a data type; the conversion check takes 0
    // as an unknown size.
    const quillc::PaDataType* data = type != nullptr ? type->AsDataType() : nullptr;
    return data != nullptr ? data->Size() : 0;
}

bool IsAggregate(quillc::PaType* type) {
    quillc::PaType* plain = Plain(type);
    const quillc::PaDataType* data = plain != nullptr ? plain->AsDataType() : nullptr;
    // A null type or one that is not a data type counts as an aggregate too, so temporaries are
    // made only for types known to be scalar.
    return data == nullptr || data->AsScalarType() == nullptr;
}

// A variable whose value only this function's own stores change: what value numbering follows.
bool IsPrivateScalar(const GoVar* variable) {
    if (variable == nullptr || variable->AddressTaken()) return false;
    quillc::PaType* type = Plain(variable->Type());
    const quillc::PaDataType* data = type != nullptr ? type->AsDataType() : nullptr;
    if (data == nullptr || data->IsVolatile() || data->AsScalarType() == nullptr) return false;
    const quillc::PaDataSymbol* symbol = variable->Symbol() != nullptr ? variable->Symbol()->AsDataSymbol() : nullptr;
    // A variable without a data symbol counts as private. One with static storage does not, since
    // other calls can reach the same storage.
    return symbol == nullptr || !symbol->HasStaticStorage();
}

// Operations that read and write what their first operand addresses.
bool IsUpdate(int operation) {
    return (operation >= C::kAddAssign && operation <= C::kRemainderAssign) || operation == C::kShiftRightAssign ||
           operation == C::kShiftLeftAssign || (operation >= C::kAndAssign && operation <= C::kXorAssign) ||
           operation == C::kBitAssign || (operation >= C::kPostIncrement && operation <= C::kPointerSubtractAssign) ||
           (operation >= C::kBitPostIncrement && operation <= C::kBitXorAssign);
}

// The target hands the pointer-range questions back; ranges are not rewritten here, so no
// expression is a shared range base.
class GoCvmAdapterQueryImpl final : public GoCseContext {
public:
    bool Decide(const GoCvmAdapter&) const override { return false; }
    bool PointerRangesEnabled() const override { return false; }
    std::int64_t PointerRange() const override { return 0; }
};

// All nodes that carry one value number. The occurrence count starts equal to the number of
// candidates, but PruneGroups sets it to 0 to retire a group without emptying its list, so the
// later steps test the count and not the list's size.
struct GoGcseGroup {
    int id = 0;
    std::vector<GoExprCvm*> candidates;
    int depth = 0;
    int occurrences = 0;
    bool subsumed = false;
};

// One planned store of a group: where it goes and the occurrences that read it.
struct GoGcseStore {
    // Position and chosen are set together, from the same statement. Once a store is lifted,
    // position no longer says where it goes: EndOfBlock of the lifted block does. The original
    // block is still kept, because CanLift starts its walk there, also when the store is lifted a
    // second time.
    GoBasicBlock* block;
    GoRootCvm* position;
    GoExprCvm* chosen;
    std::vector<GoExprCvm*> loads;
    GoBasicBlock* liftedTo = nullptr;
};

// Serves one function once: the groups, the ranking and the set of gone nodes build up during Run
// and are not reset for another.
class GoGcseImpl {
public:
    GoGcseImpl(GoFunctionOptimizer& function, const GoTargetControlRecord& settings, std::vector<GoCvm*>& garbage)
        : function_(function), settings_(settings), garbage_(garbage) {}

    bool Run() {
        CollectAll();
        for (GoGcseGroup* group : ranking_) Transform(*group);
        // The analysis is brought up to date once, after the last group, and only when some tree
        // was rewritten.
        if (changed_) function_.UpdateAnalysis();
        return changed_;
    }

private:
    static GoExprCvm* StatementExpression(GoRootCvm* root) {
        switch (root->Operation()) {
        case C::kJumpIfFalse:
        case C::kJumpIfTrue:
        case C::kSwitch:
        case C::kReturnValue:
        case C::kExpressionStatement: return root->AsRootExpr()->Expression();
        default: return nullptr;
        }
    }

    void CollectAll() {
        for (GoBasicBlock* block = function_.Flow()->FirstBlock(); block != nullptr; block = block->LayoutNext()) {
            GoCvmList& list = block->Statements();
            for (GoRootCvm* root = list.Head(); root != nullptr; root = root->Next(list.Head()))
                if (GoExprCvm* expression = StatementExpression(root)) CollectAllCandidates(expression);
        }
        // Each filter changes only counts or flags in the groups, so the ranking is rebuilt after
        // each one. Subsumption comes after the target's filter because a larger group that the
        // target has thinned below two occurrences can no longer stand in for its parts.
        PruneGroups();
        RankGroups();
        ApplyTargetFilter();
        RankGroups();
        DropSubsumedGroups();
        RankGroups();
    }

    // Whether a call's argument values are searched: the target answers for intrinsic calls
    // (the base answer: not searched), every other call's are.
    static bool ArgumentSearched(GoExprCvm* cell) {
        // Arguments are chained through their parents, so the walk climbs over the argument nodes
        // until it meets the call that owns them.
        GoCvm* above = cell->Parent();
        while (above != nullptr && above->Operation() == C::kArgument) above = static_cast<GoExprCvm*>(above)->Parent();
        return above == nullptr || above->Operation() != C::kIntrinsicCall;
    }

    // Collects the candidates below and at `node`; answers whether the subtree is free of calls
    // and assignments.
    bool CollectAllCandidates(GoExprCvm* node) {
        const int operation = node->Operation();
        bool candidate = true, first = true, second = true, clean = true;
        switch (operation) {
        // A call is no candidate, and neither is an expression that contains one, but its operands
        // are still searched.
        case C::kIntrinsicCall:
        case C::kCall:
        case C::kVirtualCall: candidate = clean = false; break;
        case C::kNegate:
        case C::kComplement:
        case C::kAdd:
        case C::kSubtract:
        case C::kMultiply:
        case C::kDivide:
        case C::kRemainder:
        case C::kShiftRight:
        case C::kShiftLeft:
        case C::kAnd:
        case C::kOr:
        case C::kXor:
        case C::kBitRead:
        case C::kLoad:
        case C::kAddOffset:
        case C::kSignExtend:
        case C::kConditional: break;
        case C::kConvert: {
            // Only widening conversions: a narrowing one is cheaper done again.
            GoExprCvm* operand = node->Op1();
            const std::uint64_t to = SizeOf(node->Type());
            const std::uint64_t from = operand != nullptr ? SizeOf(operand->Type()) : 0;
            // Widening from 4 to 8 bytes stays a candidate, while 8 to 4 and also 4 to 4 do not.
            // When either size is unknown the conversion stays one.
            if (to != 0 && from != 0 && from >= to) candidate = false;
            break;
        }
        case C::kConstant: {
            GoCvm* parent = node->Parent();
            // A constant that is itself the operand of a jump stays in place; reading it from a
            // temporary would hide from the jump that its condition is constant.
            if (parent != nullptr && parent->AsJump() != nullptr) candidate = false;
            break;
        }
        case C::kSymbol: break;
        case C::kAutoAddress:
        case C::kPair:
        case C::kDiscard: candidate = first = second = false; break;
        case C::kArgument:
            candidate = false;
            first = ArgumentSearched(node);
            break;
        case C::kEmptyList:
        case C::kGreater:
        case C::kLess:
        case C::kGreaterEqual:
        case C::kLessEqual:
        case C::kEqual:
        case C::kNotEqual:
        case C::kStore: candidate = false; break;
        default:
            // Assignments of every kind, and what this pass does not know (operators that decide
            // which operands run, dependent nodes, inline assembly): nothing below is shared
            // across them.
            candidate = clean = false;
            break;
        }
        bool sub = true;
        // Two separate steps rather than one short-circuited condition: the second operand must be
        // searched even when the first contains a call.
        if (first && node->Op1() != nullptr) sub &= CollectAllCandidates(node->Op1());
        if (second && node->Op2() != nullptr) sub &= CollectAllCandidates(node->Op2());
        clean = clean && sub;
        // The node itself is unfit when something below it is not clean. The answer handed up is
        // the combined one, so that every expression around a call learns of it.
        if (!sub || !candidate || node->ValueNumber() == nullptr) return clean;
        // The reference points into the map, so filling in a new group here also registers it. Ids
        // start at 1 and follow the order of first sight; operands are visited before their
        // parent, so a new subexpression gets a lower id than a new expression around it.
        GoGcseGroup*& group = groups_[node->ValueNumber()];
        if (group == nullptr) {
            owned_.push_back(std::make_unique<GoGcseGroup>());
            group = owned_.back().get();
            group->id = static_cast<int>(owned_.size());
        }
        group->candidates.push_back(node);
        ++group->occurrences;
        return clean;
    }

    static int Depth(GoExprCvm* node) { return node->NodeCount(); }

    void PruneGroups() {
        for (auto& group : owned_) {
            // A count of 0 keeps the group out of every later ranking and also stops
            // DropSubsumedGroups from using it as a larger expression.
            if (group->occurrences < 2 || IsAggregate(group->candidates.front()->Type())) group->occurrences = 0;
        }
    }

    void RankGroups() {
        ranking_.clear();
        for (auto& group : owned_) {
            if (group->occurrences < 2 || group->subsumed) continue;
            group->depth = 0;
            // Depth is the node count of the largest candidate, since expressions with one value
            // number may be written differently.
            for (GoExprCvm* candidate : group->candidates) group->depth = std::max(group->depth, Depth(candidate));
            if (group->depth > 0) ranking_.push_back(group.get());
        }
        std::stable_sort(ranking_.begin(), ranking_.end(), [](const GoGcseGroup* a, const GoGcseGroup* b) {
            // Larger groups go first, so that the small expressions inside the copies they replace
            // are already gone when their own groups are reached. Equal depths fall back on the
            // id, which keeps the order independent of node addresses.
            return a->depth != b->depth ? a->depth > b->depth : a->id < b->id;
        });
    }

    void ApplyTargetFilter() {
        const GoTargetControl* target = settings_.targetControl.get();
        if (target == nullptr) return;
        GoCvmAdapterQueryImpl query;
        for (GoGcseGroup* group : ranking_) {
            std::vector<GoExprCvm*> kept;
            for (GoExprCvm* candidate : group->candidates) {
                // The target is asked with the count as it stands, which falls with each refusal:
                // of three occurrences, if the first is refused, the second is judged as one of
                // two.
                if (target->IsCseCandidate(GoCvmAdapter(candidate), group->occurrences, query))
                    kept.push_back(candidate);
                else
                    --group->occurrences;
            }
            group->candidates = std::move(kept);
        }
    }

    // An expression that only ever occurs inside one larger common expression is left to it.
    void DropSubsumedGroups() {
        for (GoGcseGroup* group : ranking_) {
            std::unordered_set<GoExprCvm*> parents;
            const void* number = nullptr;
            bool spoiled = false;
            for (GoExprCvm* candidate : group->candidates) {
                // With (a+b)*c occurring twice, both a+b nodes have parents of one value number,
                // and sharing the product already leaves a single a+b. If a+b is also an operand
                // of a different expression, the parents' numbers differ and the group keeps its
                // own temporary.
                GoCvm* above = candidate->Parent();
                GoExprCvm* parent = above != nullptr ? above->AsExpr() : nullptr;
                if (parent == nullptr) continue;
                if (parent->ValueNumber() == nullptr || (number != nullptr && parent->ValueNumber() != number)) {
                    spoiled = true;
                    break;
                }
                number = parent->ValueNumber();
                parents.insert(parent);
            }
            if (spoiled || number == nullptr) continue;
            const auto found = groups_.find(number);
            // The larger expression must itself be shared. In a single (a+b)*(a+b) the product
            // occurs once, so a+b stays a group of its own.
            if (found == groups_.end() || found->second->occurrences < 2) continue;
            const std::vector<GoExprCvm*>& larger = found->second->candidates;
            // The parents must still be among the larger group's candidates: the target may have
            // refused some of them, and a refused parent goes on computing its operands.
            const bool all = std::all_of(parents.begin(), parents.end(), [&](GoExprCvm* parent) {
                return std::find(larger.begin(), larger.end(), parent) != larger.end();
            });
            if (all) group->subsumed = true;
        }
    }

    void MarkGone(GoExprCvm* node) {
        if (node == nullptr) return;
        // The whole subtree is marked, because groups ranked later may list any node inside it as
        // a candidate.
        gone_.insert(node);
        MarkGone(node->Op1());
        MarkGone(node->Op2());
    }

    void Transform(GoGcseGroup& group) {
        std::vector<std::pair<GoExprCvm*, GoRootCvm*>> live;
        for (GoExprCvm* candidate : group.candidates) {
            // Only the pointer is looked up here. The enclosing statement is asked for now and not
            // at collection time, because an earlier group may have moved this node into the
            // statement of a new store.
            if (gone_.count(candidate) != 0) continue;
            GoRootCvm* root = candidate->EnclosingRoot();
            if (root != nullptr && root->Owner() != nullptr) live.emplace_back(candidate, root);
        }
        if (live.size() < 2) return;
        // Brings the occurrences of one block next to each other, which the grouping loop below
        // relies on to find each block's range.
        std::stable_sort(live.begin(), live.end(), [](const auto& a, const auto& b) {
            return a.second->Owner()->Index() < b.second->Owner()->Index();
        });
        std::vector<GoGcseStore> stores;
        for (std::size_t i = 0; i < live.size();) {
            GoBasicBlock* block = live[i].second->Owner();
            std::size_t end = i;
            while (end < live.size() && live[end].second->Owner() == block) ++end;
            GoGcseStore store{block, nullptr, nullptr, {}};
            GoCvmList& list = block->Statements();
            // Walks the block in statement order, since the candidates' order need not be trusted
            // for finding the first statement with an occurrence. If that statement holds several,
            // the last one listed is chosen; any would do, as the store goes before the whole
            // statement.
            for (GoRootCvm* root = list.Head(); root != nullptr && store.position == nullptr;
                 root = root->Next(list.Head())) {
                for (std::size_t k = i; k < end; ++k) {
                    if (live[k].second != root) continue;
                    store.position = root;
                    store.chosen = live[k].first;
                }
            }
            for (std::size_t k = i; k < end; ++k) store.loads.push_back(live[k].first);
            if (store.position != nullptr) stores.push_back(std::move(store));
            i = end;
        }
        ConnectNodes(stores);
        // A store that still serves a single occurrence after merging would only add a temporary,
        // so it is dropped.
        for (GoGcseStore& store : stores)
            if (store.loads.size() >= 2) Materialize(store);
    }

    // Merges the stores a dominating store can serve, and with code motion lifts two stores into
    // their common dominator.
    void ConnectNodes(std::vector<GoGcseStore>& stores) {
        // With code motion switched off the blocks are not connected at all, and each keeps its
        // own store.
        if (settings_.switches[kCodeMotion] == 0) return;
        // Every merge erases an element, which shifts the others and ends the use of the
        // references taken below, so the search starts again from the beginning. It ends when a
        // full round finds no pair to merge.
        for (bool merged = true; merged && stores.size() >= 2;) {
            merged = false;
            for (std::size_t k = 0; k < stores.size() && !merged; ++k) {
                for (std::size_t o = 0; o < stores.size() && !merged; ++o) {
                    if (o == k) continue;
                    GoGcseStore& kept = stores[k];
                    GoGcseStore& other = stores[o];
                    GoBasicBlock* keptBlock = kept.liftedTo != nullptr ? kept.liftedTo : kept.block;
                    GoBasicBlock* otherBlock = other.liftedTo != nullptr ? other.liftedTo : other.block;
                    GoBasicBlock* common = GoBasicBlock::CommonDominator(keptBlock, otherBlock);
                    // When the other block dominates this one the pair is left alone here, and is
                    // met again with the roles exchanged.
                    if (common == nullptr || (otherBlock != keptBlock && otherBlock->Dominates(keptBlock))) continue;
                    // For one occurrence in each arm of an if, the common dominator is the block
                    // that tests the condition. Lifting one store there and adding the other's
                    // read gives 1 + 1 = 2 reads, so the store is made, where each arm alone would
                    // have been dropped.
                    if (common != keptBlock) {
                        if (!CanLift(kept, common)) continue;
                        kept.liftedTo = common;
                    }
                    kept.loads.insert(kept.loads.end(), other.loads.begin(), other.loads.end());
                    stores.erase(stores.begin() + static_cast<std::ptrdiff_t>(o));
                    merged = true;
                }
            }
        }
    }

    // The statement before which a store lifted to the end of `block` goes: the block's goto or
    // switch, or the conditional jump before its goto.
    static GoRootCvm* EndOfBlock(GoBasicBlock* block) {
        GoCvmList& list = block->Statements();
        GoRootCvm* last = list.Last();
        if (last == nullptr) return nullptr;
        if (last->AsSwitch() != nullptr) return last;
        if (last->AsJump(C::kGoto) == nullptr) return nullptr;
        // In a block that ends with a conditional jump and then a goto, the jump may already leave
        // the block, so the store has to come before both to reach either successor. The head is
        // not asked for its predecessor, as no statement of the block comes before it.
        GoRootCvm* before = last == list.Head() ? nullptr : last->RawPrevious();
        if (before != nullptr &&
            (before->AsJump(C::kJumpIfTrue) != nullptr || before->AsJump(C::kJumpIfFalse) != nullptr))
            return before;
        return last;
    }

    // Variables a block's statements may assign, from `from` on (null: all of them).
    static void Assigned(GoBasicBlock* block, GoRootCvm* until, std::unordered_set<const GoVar*>& into) {
        GoCvmList& list = block->Statements();
        for (GoRootCvm* root = list.Head(); root != nullptr && root != until; root = root->Next(list.Head())) {
            GoCvm* first = root->FirstLeaf();
            for (GoExprCvm* node = first != nullptr && first != root ? first->AsExpr() : nullptr; node != nullptr;
                 node = node->NextInEvaluationOrder()) {
                GoVarAddrCvm* address = node->AsVarAddr();
                if (address == nullptr) continue;
                GoCvm* parent = address->Parent();
                if (parent == nullptr || parent->Operation() != C::kLoad || parent->Op1() != address)
                    into.insert(address->Variable());
            }
        }
    }

    bool CanLift(const GoGcseStore& store, GoBasicBlock* common) {
        // Refusing a block without a recognised end here guarantees that Materialize gets a
        // position for every lifted store.
        if (EndOfBlock(common) == nullptr) return false;
        // Only the function's private scalars: nothing but its own stores changes them.
        std::vector<const GoVar*> reads;
        bool readable = true;
        std::vector<GoExprCvm*> work{store.chosen};
        while (!work.empty() && readable) {
            GoExprCvm* node = work.back();
            work.pop_back();
            if (node == nullptr) continue;
            // A load counts only when it reads a private scalar directly by its address. A load
            // through a computed address ends the check, because no list of assigned variables can
            // tell whether that memory changes.
            if (node->Operation() == C::kLoad) {
                GoVarAddrCvm* address = node->Op1() != nullptr ? node->Op1()->AsVarAddr(C::kAutoAddress) : nullptr;
                if (address == nullptr || !IsPrivateScalar(address->Variable()))
                    readable = false;
                else
                    reads.push_back(address->Variable());
                continue;
            }
            // An address used outside a direct load also refuses the lift.
            if (node->AsVarAddr() != nullptr) readable = false;
            work.push_back(node->Op1());
            work.push_back(node->Op2());
        }
        if (!readable) return false;
        std::unordered_set<const GoVar*> touched;
        GoLiveness& liveness = function_.Liveness();
        // In the store's own block only the statements before its position matter, as the later
        // ones run after the value has been computed.
        Assigned(store.block, store.position, touched);
        for (GoBasicBlock* block = store.block; block != nullptr && block != common;
             block = block->ImmediateDominator()) {
            // The walk up the dominators does not visit blocks that lie on side paths between
            // them. An assignment made there shows up as a phi where the paths join, so the phis
            // of each block on the way count as changes.
            for (GoPhiCvm* phi : liveness.Phis(block)) touched.insert(phi->Variable());
            if (block != store.block) Assigned(block, nullptr, touched);
        }
        // An assignment anywhere in the common block refuses the lift too, even though the store
        // would go at that block's end.
        Assigned(common, nullptr, touched);
        return std::none_of(reads.begin(), reads.end(), [&](const GoVar* v) { return touched.count(v) != 0; });
    }

    static GoRootCvm* Statement(GoExprCvm* expression, GoBasicBlock* owner) {
        auto* root = new GoRootExprConcreteCvm(C::kExpressionStatement, expression);
        // The owner must be set: Transform skips nodes whose statement has no block, and a smaller
        // group may later find an occurrence inside the expression stored here.
        root->SetOwner(owner);
        return root;
    }

    // The store of the chosen occurrence into a new temporary, and every occurrence a read of it.
    void Materialize(GoGcseStore& store) {
        GoBasicBlock* block = store.liftedTo != nullptr ? store.liftedTo : store.block;
        GoRootCvm* position = store.liftedTo != nullptr ? EndOfBlock(block) : store.position;
        quillc::PaType* type = Plain(store.chosen->Type());
        GoSimpleMaker& maker = function_.Maker();
        GoVarAddrCvm* temporary = maker.MakeTemporary(type);
        GoVar* variable = temporary->Variable();
        // Every read gets an address node of its own, made from the temporary's; the original node
        // is kept for the store.
        auto read = [&]() {
            return GoMakerBase::MakeLoad(variable->Type(), static_cast<GoExprCvm*>(temporary->Accept(maker)), nullptr);
        };
        for (GoExprCvm* load : store.loads) {
            if (load == store.chosen) continue;
            // These copies disappear, so their nodes are marked for the later groups. The chosen
            // occurrence is not marked: it lives on as the stored value, and smaller expressions
            // in it can still be shared.
            MarkGone(load);
            garbage_.push_back(load->ReplaceBy(read()));
        }
        // The chosen expression has to leave its old place before it becomes the operand of the
        // store; otherwise it would belong to two trees at once.
        store.chosen->ReplaceBy(read());
        block->Statements().Link(position,
                                 Statement(GoMakerBase::MakeStore(type, temporary, store.chosen, nullptr), block));
        changed_ = true;
    }

    GoFunctionOptimizer& function_;
    const GoTargetControlRecord& settings_;
    // Replaced expressions, handed to RunGcse, which deletes them.
    std::vector<GoCvm*>& garbage_;
    // Looked up by value number, never walked: groups are ordered by their ids.
    std::unordered_map<const void*, GoGcseGroup*> groups_;
    // Owns the groups in order of their ids; the map and the ranking hold plain pointers to them.
    std::vector<std::unique_ptr<GoGcseGroup>> owned_;
    std::vector<GoGcseGroup*> ranking_;
    std::unordered_set<const GoExprCvm*> gone_;
    bool changed_ = false;
};

}  // namespace

bool RunGcse(GoFunctionOptimizer& function, const GoTargetControlRecord& settings) {
    // With debug information every statement computes its own values, so that a debugger
    // stopped at a line finds the variables where that line's code left them.
    if (settings.switches[kCommonSubexpressions] == 0 || function.Flow() == nullptr ||
        GoMain::Instance().DebugInformation())
        return false;
    bool changed = false;
    std::vector<GoCvm*> garbage;
    // The pass runs inside the callback because it groups nodes by the value numbers they carry.
    GoValueNumberFunction(function, function.Constants(), 2, [&]() {
        GoGcseImpl pass(function, settings, garbage);
        changed = pass.Run();
    });
    // Deleting waits until the pass object is gone, as its groups may still list nodes within
    // these trees.
    for (GoCvm* node : garbage) delete node;
    return changed;
}
