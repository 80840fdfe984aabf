/*
 * Assumes every element is dead except the entry, the exit and the kept ones, then works back from
 * those through the chains they use and revives what they need. Deadness is held twice, as
 * positions in dead_ and as a flag on each chain, and the two have to move together. After Run the
 * chain listener keeps both current: an added use may revive a chain and its definer, a removed
 * one may kill them. RemoveDeadCode relies on this, since each erasure can put further elements
 * into the set it is emptying. IsDeadAfter only reads that state.
 */
#include "core/compiler_core/src/dataflow/EctDeadCode.h"

#include <deque>
#include <set>
#include <vector>

#include "core/compiler_core/src/dataflow/EctDUChain.h"
#include "core/compiler_core/src/dataflow/EctDataFlow.h"
#include "core/compiler_core/src/dataflow/EctDataFlowNode.h"
#include "core/compiler_core/src/dataflow/EctFlowGraph.h"
#include "core/compiler_core/src/dataflow/EctLoopAnalysis.h"
#include "core/compiler_core/src/dataflow/EctRules.h"

namespace {

using Position = EctBasicBlock::Position;

// Labels can be in the dead set, but they are never erased, and the kill of a definer's inputs
// stops at them.
bool IsHead(const Position& p) {
    return p.Element()->kind == EctBlockElementKind::Label || p.Element()->kind == EctBlockElementKind::PhiLabel;
}
EctDataFlowNode* NodeAt(const Position& p) { return p.Element()->dataFlowNode; }
// An element without a node counts as not kept.
bool Keeps(const Position& p) { return NodeAt(p) != nullptr && NodeAt(p)->IsKeep(); }

}  // namespace

class EctDeadCode::Impl {
public:
    Impl(EctDataFlow& owner, EctLoopAnalysis& loops)
        : owner_(owner), loops_(loops), graph_(owner.Graph()), chains_(*this), flow_(owner.Graph(), *this) {}

    // Starting from dead lets useless cycles fall out: a loop counter read only by its own
    // increment has no root that reaches it, so the phi and the increment both stay dead. A
    // position that is not in dead_ counts as live.
    void Run() {
        std::deque<Position> work;
        for (EctBasicBlock* b = graph_.Exit(); b != nullptr; b = b->NextBackward()) {
            if (b->DataFlow() == nullptr) continue;
            for (EctBlockElement* e = b->Last(); e != nullptr; e = e->previous) {
                const Position p(e, b);
                if (e->kind == EctBlockElementKind::Entry || e->kind == EctBlockElementKind::Exit || Keeps(p))
                    work.push_back(p);
                else
                    dead_.insert(p);
            }
        }
        PropagateLive(work);
    }

    bool RemoveDeadCode() {
        // One batch around all erasures makes the evaluator catch up once at the end rather than
        // after each element.
        owner_.BeginUpdate();
        bool erased = false;
        for (;;) {
            // The search starts over after each erasure, because the erased entry's iterator is
            // gone and the listeners may have added positions anywhere in the set.
            auto it = dead_.begin();
            while (it != dead_.end() && IsHead(*it)) ++it;
            if (it == dead_.end()) break;
            // A copy, since the set's own entry disappears during Erase while the position is
            // still in use.
            const Position p = *it;
            if (p.Element()->kind == EctBlockElementKind::Instruction)
                owner_.Rules().Comment(p.Element()->node, "DEAD");
            // The erasure takes the position out of the dead set (through the flow listener).
            p.Element()->block->Erase(p);
            erased = true;
        }
        owner_.EndUpdate();
        return erased;
    }

    // Checks in turn for a live use later in the block, a live use in another block reachable from
    // here, and a path that comes back round to this block's start. The chain must not be null.
    bool IsDeadAfter(const Position& p, EctDUChain* c, std::uint32_t r) const {
        const std::vector<Position> live = LiveUses(c, r);
        const EctBasicBlock* block = p.Element()->block;
        bool liveHere = false;
        bool pLive = false;
        for (const Position& u : live) {
            if (u == p) pLive = true;
            if (u.Element()->block == block && u != p) liveHere = true;
        }
        // Only direct uses of the chain count here. A use found through a phi gets the value over
        // an edge, so standing after the position in the block does not settle the matter.
        if (liveHere)
            for (std::size_t i = 0; i < c->UseCount(); ++i) {
                const Position& u = c->Use(i);
                if (u.Element()->block == block && u != p && p < u && (Keeps(u) || !IsDead(u))) return false;
            }
        const EctBitSet& reachable = loops_.ReachableFrom(block);
        for (const Position& u : live)
            if (u.Element()->block != block && reachable.Test(u.Element()->block->Number())) return false;
        // No live use is left in this block, and none in a reachable one, so a loop back to here
        // would find nothing either.
        if (!pLive && !liveHere) return true;
        // The block can run again with the value still in place, so its elements are walked from
        // the top, as the next round would meet them.
        if (reachable.Test(block->Number())) {
            for (EctBlockElement* e = block->First(); e != nullptr; e = e->next) {
                // LiveUses has already followed the value through the phis.
                if (e->kind == EctBlockElementKind::PhiLabel) continue;
                // Back at the starting element, the value is needed only if that element itself
                // reads it in the next round.
                if (e == p.Element()) return !pLive;
                const Position at(e, e->block);
                // The use is tested before the definition, because an element that does both, such
                // as r = r + 1, reads the old value before replacing it.
                for (const Position& u : live)
                    if (u == at) return false;
                if (e->dataFlowNode != nullptr && e->dataFlowNode->DefinedSet().Test(r)) return true;
            }
        }
        // Without a way back, uses earlier in the block cannot run after the position.
        return true;
    }

    void MarkLive(const Position& p) {
        // The position has to leave the dead set first, because Revive ignores a user that is
        // itself dead.
        dead_.erase(p);
        EctDataFlowNode* node = NodeAt(p);
        for (const std::uint32_t r : EctBitSet(node->UsedSet()))
            if (EctDUChain* chain = node->GetUseChain(r)) Revive(r, chain, p);
    }

    bool IsDead(const Position& p) const { return dead_.count(p) != 0; }

private:
    struct ChainListener : EctDUChain::Callback {
        explicit ChainListener(Impl& impl) : impl_(impl) {}
        void UseAdded(std::uint32_t r, EctDUChain* chain, const Position& use) override { impl_.Revive(r, chain, use); }
        void UseRemoved(std::uint32_t r, EctDUChain* chain, const Position& use) override { impl_.Kill(r, chain, use); }
        Impl& impl_;
    };
    // Only erasure touches the dead set directly. An inserted element is absent from it and so
    // counts as live until a kill reaches it.
    struct FlowListener : EctFlowGraph::Callback {
        FlowListener(EctFlowGraph& graph, Impl& impl) : Callback(graph), impl_(impl) {}
        void Inserted(const Position&, const Position&) override {}
        void Erasing(const Position&) override {}
        void Erased(const Position& at) override { impl_.dead_.erase(at); }
        void Replaced(const Position&, const Position&) override {}
        void BlockRemoved(EctBasicBlock*) override {}
        Impl& impl_;
    };

    // Each position on the list is live, and the dead chains it needs are revived and their
    // definers queued. The walk ends because a definer is queued only for a chain that has just
    // turned from dead to live.
    void PropagateLive(std::deque<Position>& work) {
        while (!work.empty()) {
            const Position p = work.front();
            work.pop_front();
            EctDataFlowNode* node = NodeAt(p);
            if (node == nullptr) continue;
            EctChainSet found;
            if (p.Element()->kind == EctBlockElementKind::PhiLabel) {
                // Only the operands of live phis are needed; a dead phi at the same label must not
                // revive its own.
                for (const std::uint32_t r : node->DefinedSet()) {
                    EctPhiNode* phi = node->GetDefChain(r)->AsPhi();
                    if (phi == nullptr || phi->IsDead()) continue;
                    for (std::size_t i = 0; i < phi->OperandCount(); ++i)
                        if (phi->Operand(i)->IsDead()) found.insert(phi->Operand(i));
                }
            } else if (p.Element()->kind != EctBlockElementKind::Label) {
                for (const std::uint32_t r : node->UsedSet())
                    if (EctDUChain* chain = node->GetUseChain(r); chain != nullptr && chain->IsDead())
                        found.insert(chain);
            }
            // A definer that is dead, or a phi label, may define several of the chains: it is
            // queued once.
            std::vector<EctDUChain*> definers;
            while (!found.empty()) {
                EctDUChain* x = *found.begin();
                found.erase(found.begin());
                x->SetDead(false);
                const Position& d = x->Definition();
                // A definer that was already live has had its inputs seen and is not queued. A phi
                // label is queued even so, since each newly live phi brings operands of its own.
                if (IsDead(d) || d.Element()->kind == EctBlockElementKind::PhiLabel) {
                    EctDataFlowNode* definer = NodeAt(d);
                    for (auto it = found.begin(); it != found.end();) {
                        if (NodeAt((*it)->Definition()) == definer) {
                            (*it)->SetDead(false);
                            it = found.erase(it);
                        } else {
                            ++it;
                        }
                    }
                    definers.push_back(x);
                }
            }
            for (EctDUChain* x : definers) {
                const Position& d = x->Definition();
                if (d == p) continue;
                work.push_back(d);
                dead_.erase(d);
            }
        }
    }

    void Revive(std::uint32_t r, EctDUChain* c, const Position& user) {
        // This test also ends the recursion round loops, as the flag is cleared below before any
        // input is visited.
        if (!c->IsDead()) return;
        if (user != c->Definition() && !Keeps(user) && IsDead(user)) return;
        c->SetDead(false);
        const Position d = c->Definition();
        dead_.erase(d);
        if (EctPhiNode* phi = c->AsPhi()) {
            // A phi merges definitions of one resource, so its operands are revived under the same
            // number.
            for (std::size_t i = 0; i < phi->OperandCount(); ++i)
                if (phi->Operand(i)->IsDead()) Revive(r, phi->Operand(i), d);
        } else if (EctDataFlowNode* node = NodeAt(d)) {
            for (const std::uint32_t u : EctBitSet(node->UsedSet()))
                if (EctDUChain* chain = node->GetUseChain(u); chain != nullptr && chain->IsDead()) Revive(u, chain, d);
        }
        std::deque<Position> work{d};
        PropagateLive(work);
    }

    void Kill(std::uint32_t r, EctDUChain* c, const Position& removedUse) {
        if (c->IsDead()) return;
        // A dead user was not holding the chain alive, so losing it changes nothing.
        if (removedUse != c->Definition() && !Keeps(removedUse) && IsDead(removedUse)) return;
        if (c->Definition().Element()->kind == EctBlockElementKind::Entry) return;
        // One remaining kept or live use is enough to keep the chain.
        for (std::size_t i = 0; i < c->UseCount(); ++i)
            if (Keeps(c->Use(i)) || !IsDead(c->Use(i))) return;
        // The flag is set before CheckDefiner runs, which looks for definitions that are still
        // live.
        c->SetDead(true);
        if (EctPhiNode* phi = c->AsPhi())
            for (std::size_t i = 0; i < phi->OperandCount(); ++i) Kill(r, phi->Operand(i), removedUse);
        CheckDefiner(c->Definition());
    }

    void CheckDefiner(const Position& d) {
        EctDataFlowNode* node = NodeAt(d);
        if (node == nullptr) return;
        // A kept element needs its inputs whether or not its results are used.
        if (node->IsKeep()) {
            for (const std::uint32_t u : node->UsedSet())
                if (EctDUChain* chain = node->GetUseChain(u)) chain->SetDead(false);
            return;
        }
        if (IsDead(d)) return;
        // One live result holds the whole element: an instruction that defines two resources stays
        // while either is needed.
        for (const std::uint32_t r : node->DefinedSet())
            if (EctDUChain* chain = node->GetDefChain(r); chain != nullptr && !chain->IsDead()) return;
        // Marked dead before its inputs are visited; otherwise Kill would still count this element
        // as their live use.
        dead_.insert(d);
        if (IsHead(d)) return;
        // The chain's own definition is passed as the removed use because Kill lets that through.
        // Passing d, now in the dead set, would make Kill return at once.
        for (const std::uint32_t u : EctBitSet(node->UsedSet()))
            if (EctDUChain* chain = node->GetUseChain(u)) Kill(u, chain, chain->Definition());
    }

    // Collects the live uses that the value reaches, directly or through phis. A use at a phi
    // label is not listed itself but leads on to the phi's uses, and the visited set stops phis
    // that feed each other in a loop.
    std::vector<Position> LiveUses(EctDUChain* c, std::uint32_t r) const {
        std::vector<Position> live;
        EctChainSet visited{c};
        std::deque<EctDUChain*> work{c};
        while (!work.empty()) {
            EctDUChain* chain = work.front();
            work.pop_front();
            for (std::size_t i = 0; i < chain->UseCount(); ++i) {
                const Position& u = chain->Use(i);
                if (u.Element()->kind == EctBlockElementKind::PhiLabel) {
                    EctDUChain* phi = NodeAt(u)->GetDefChain(r);
                    if (phi != nullptr && visited.insert(phi).second) work.push_back(phi);
                } else if (Keeps(u) || !IsDead(u)) {
                    live.push_back(u);
                }
            }
        }
        return live;
    }

    EctDataFlow& owner_;
    EctLoopAnalysis& loops_;
    EctFlowGraph& graph_;
    // Declared before the two listeners, so it exists before them and is destroyed after them;
    // their callbacks write to it.
    std::set<Position> dead_;
    ChainListener chains_;
    FlowListener flow_;
};

EctDeadCode::EctDeadCode(EctDataFlow& owner, EctLoopAnalysis& loops) : impl_(std::make_unique<Impl>(owner, loops)) {}
EctDeadCode::~EctDeadCode() = default;
void EctDeadCode::Run() { impl_->Run(); }
bool EctDeadCode::RemoveDeadCode() { return impl_->RemoveDeadCode(); }
bool EctDeadCode::IsDeadAfter(const Position& position, EctDUChain* chain, std::uint32_t resource) const {
    return impl_->IsDeadAfter(position, chain, resource);
}
void EctDeadCode::MarkLive(const Position& position) { impl_->MarkLive(position); }
bool EctDeadCode::IsDead(const Position& position) const { return impl_->IsDead(position); }
