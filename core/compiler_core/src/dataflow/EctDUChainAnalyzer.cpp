/*
 * Turns a function's reads and writes of machine resources into single-assignment form and updates
 * it in place when an element is inserted, erased or replaced. The build makes a chain per
 * definition, puts phi nodes where paths with different definitions join, pushes the last chain of
 * a block through the blocks that do not redefine the resource, and then links the uses. Three
 * records must agree: the chain pointers on the elements' data-flow nodes, the last-defined and
 * leaving chains on each block's record, and the use lists in the chains. Queries and edits start
 * from the nearest earlier element or, failing that, from a predecessor's leaving chain, so they
 * depend on a finished build. An edit first looks up the chains that reach the place, then moves
 * uses, and changes phi nodes where the set of defining blocks has changed.
 */
#include "core/compiler_core/src/dataflow/EctDUChainAnalyzer.h"

#include <map>

#include "ToolUtil/check/GeAssert.h"
#include "core/compiler_core/src/dataflow/EctDUChain.h"
#include "core/compiler_core/src/dataflow/EctDataFlow.h"
#include "core/compiler_core/src/dataflow/EctDataFlowNode.h"
#include "core/compiler_core/src/dataflow/EctDominanceFrontiers.h"
#include "core/compiler_core/src/dataflow/EctFlowGraph.h"
#include "core/compiler_core/src/dataflow/EctLoopAnalysis.h"

namespace {

using Position = EctBasicBlock::Position;

// An element without a data-flow node counts as neither using nor defining anything, so callers
// can scan a whole block without testing for the node first.
bool Uses(const EctBlockElement* e, std::uint32_t r) {
    return e->dataFlowNode != nullptr && e->dataFlowNode->UsedSet().Test(r);
}
bool Defines(const EctBlockElement* e, std::uint32_t r) {
    return e->dataFlowNode != nullptr && e->dataFlowNode->DefinedSet().Test(r);
}
EctBasicBlock* BlockOf(const Position& p) { return p.Element()->block; }

// The use lies in another block than the given one.
class OutsideBlock : public EctDUChain::Predicate {
public:
    // Selects the uses to hand over when a block's last definition changes: those in other blocks
    // see what leaves the block, while those inside depend on their place in it.
    explicit OutsideBlock(const EctBasicBlock* block) : block_(block) {}
    bool Test(const Position& use) const override { return use.Element()->block != block_; }

private:
    const EctBasicBlock* block_;
};

}  // namespace

// Nothing is computed here; Build must run before the queries and edits. The graph is held by
// reference and walked again by the destructor, so it has to outlive this object.
EctDUChainAnalyzer::EctDUChainAnalyzer(EctFlowGraph& graph, EctLoopAnalysis& loops, EctDataFlow& owner)
    : graph_(graph), loops_(loops), owner_(owner) {}

// The chains are owned through the defining elements' nodes, so walking the definitions frees each
// one once; use pointers and block records are merely cleared. Uses are dropped silently before
// the delete, because the chains they would lead to may already be gone.
EctDUChainAnalyzer::~EctDUChainAnalyzer() {
    for (EctBasicBlock* b = graph_.Entry(); b != nullptr; b = b->NextInList()) {
        for (EctBlockElement* e = b->First(); e != nullptr; e = e->next) {
            EctDataFlowNode* node = e->dataFlowNode;
            if (node == nullptr) continue;
            // Iterates over a copy of the set, since clearing a chain pointer also takes the
            // resource out of the node's defined set.
            for (const std::uint32_t r : EctBitSet(node->DefinedSet())) {
                EctDUChain* chain = node->GetDefChain(r);
                chain->ClearUses();
                delete chain;
                node->SetDefChain(r, nullptr);
            }
            for (const std::uint32_t r : EctBitSet(node->UsedSet())) node->SetUseChain(r, nullptr);
        }
        if (EctBlockDataFlow* record = b->DataFlow())
            for (const std::uint32_t r : resources_) {
                record->SetDefChain(r, nullptr);
                record->SetOutChain(r, nullptr);
            }
    }
}

// The order matters. Phi nodes need the blocks' last definitions, propagation asserts that a block
// without its own definition or phi node receives a single chain, and linking reads the leaving
// chains that propagation has stored.
void EctDUChainAnalyzer::Build() {
    InitChains();
    PlaceAllPhis();
    for (const std::uint32_t r : resources_) PropagateOutChains(r);
    for (const std::uint32_t r : resources_) LinkUses(r);
}

void EctDUChainAnalyzer::InitChains() {
    for (EctBasicBlock* b = graph_.Entry(); b != nullptr; b = b->NextInList())
        for (EctBlockElement* e = b->First(); e != nullptr; e = e->next) {
            EctDataFlowNode* node = e->dataFlowNode;
            if (node == nullptr) continue;
            node->CreateDefChains(node->DefinedSet());
            // Elements are visited in block order and each one overwrites the entry, so the
            // block's last definition remains. With definitions at the second and fifth elements,
            // the record ends with the fifth's chain. A block holding a data-flow node must
            // already have a record.
            for (const std::uint32_t r : node->DefinedSet()) b->DataFlow()->SetDefChain(r, node->GetDefChain(r));
            resources_ |= node->UsedSet();
            resources_ |= node->DefinedSet();
        }
}

// The first predecessor that has a record answers for all of them, even if its answer is null.
// This holds because a block where different chains meet carries a phi node, and callers find or
// test for that node before asking here.
EctDUChain* EctDUChainAnalyzer::FirstPredecessorOut(const EctBasicBlock* block, std::uint32_t r) const {
    for (const std::uint32_t p : graph_.Predecessors(block))
        if (const EctBlockDataFlow* record = graph_.Block(p)->DataFlow()) return record->GetOutChain(r);
    return nullptr;
}

// A use chain already linked at the position is the answer itself. Otherwise the search goes
// backwards through the block, and past its first element to a predecessor. A position without an
// element means the end of the block. The position's own definition is not considered, because it
// takes effect after the point asked about.
EctDUChain* EctDUChainAnalyzer::FindChain(const Position& position, std::uint32_t r) const {
    const EctBlockElement* at = position.Element();
    if (at != nullptr && at->dataFlowNode != nullptr && at->dataFlowNode->GetUseChain(r) != nullptr)
        return at->dataFlowNode->GetUseChain(r);
    const EctBasicBlock* block = at != nullptr ? at->block : position.Block();
    for (const EctBlockElement* e = at != nullptr ? at->previous : block->Last(); e != nullptr; e = e->previous) {
        if (e->dataFlowNode == nullptr) continue;
        // The definition is tested before the use because an element that does both reads the old
        // value and leaves the new one. Looking back past "r = r + 1" must give the chain made
        // there, not the one it read. If it merely reads r, the chain it read is still the current
        // one.
        if (EctDUChain* def = e->dataFlowNode->GetDefChain(r)) return def;
        if (EctDUChain* use = e->dataFlowNode->GetUseChain(r)) return use;
    }
    EctDUChain* chain = FirstPredecessorOut(block, r);
    GeAssert(chain != nullptr, "EctDUChainAnalyzer::FindChain - No chain found");
    return chain;
}

// Does the work of FindChain for many resources in one backward walk. The result has a slot for
// each number below the set's bit length, and slots of resources not asked for stay null.
std::vector<EctDUChain*> EctDUChainAnalyzer::FindChains(const Position& position, const EctBitSet& resources) const {
    std::vector<EctDUChain*> chains(resources.BitLength(), nullptr);
    EctBitSet open = resources;
    // A null chain leaves the resource open, so the walk carries on to earlier elements. Resetting
    // the bit changes the set, which is why the loops below iterate over copies of it.
    const auto answer = [&](std::uint32_t r, EctDUChain* chain) {
        if (chain == nullptr) return;
        chains[r] = chain;
        open.Reset(r);
    };
    const EctBlockElement* at = position.Element();
    if (at != nullptr && at->dataFlowNode != nullptr)
        for (const std::uint32_t r : EctBitSet(open))
            if (at->dataFlowNode->UsedSet().Test(r)) answer(r, at->dataFlowNode->GetUseChain(r));
    const EctBasicBlock* block = at != nullptr ? at->block : position.Block();
    for (const EctBlockElement* e = at != nullptr ? at->previous : block->Last(); e != nullptr && !open.IsEmpty();
         e = e->previous) {
        const EctDataFlowNode* node = e->dataFlowNode;
        if (node == nullptr) continue;
        for (const std::uint32_t r : EctBitSet(open)) {
            if (node->DefinedSet().Test(r) && node->GetDefChain(r) != nullptr)
                answer(r, node->GetDefChain(r));
            else if (node->UsedSet().Test(r))
                answer(r, node->GetUseChain(r));
        }
    }
    for (const std::uint32_t r : EctBitSet(open)) answer(r, FirstPredecessorOut(block, r));
    GeAssert(open.IsEmpty(), "EctDUChainAnalyzer::FindChains - All chains not found");
    return chains;
}

// Settles the cheap cases first: the position is the sole use, or it follows the definition in the
// same block with nothing touching the resource in between. After that it explores the blocks the
// value can enter and finally scans the position's block from its start up to the position.
bool EctDUChainAnalyzer::ReachesOnly(EctDUChain* chain, std::uint32_t r, const Position& q) const {
    if (chain->UseCount() == 1 && chain->Use(0) == q) return true;
    const EctBasicBlock* defBlock = chain->DefinitionBlock();
    for (const EctBlockElement* e = chain->Definition().Element()->next; e != nullptr; e = e->next) {
        if (e == q.Element()) return true;
        if (Uses(e, r) || Defines(e, r)) return false;
    }
    const EctBasicBlock* qBlock = q.Element()->block;
    // Collects the blocks the value enters. The walk goes on from a block only while the same
    // chain leaves it, and it stops at the position's block. The definition's block is not marked
    // at the start, so a loop leading back to it is noticed as well.
    EctBitSet reached;
    std::vector<const EctBasicBlock*> work{defBlock};
    while (!work.empty()) {
        const EctBasicBlock* b = work.back();
        work.pop_back();
        for (const std::uint32_t s : graph_.Successors(b)) {
            if (!reached.Set(s)) continue;
            const EctBasicBlock* successor = graph_.Block(s);
            if (successor != qBlock && successor->DataFlow() != nullptr &&
                successor->DataFlow()->GetOutChain(r) == chain)
                work.push_back(successor);
        }
    }
    // A use in another entered block means the value is wanted on some path besides the one to the
    // position. Phi operands count too, as they are uses at the phi node's position.
    for (std::size_t i = 0; i < chain->UseCount(); ++i) {
        const EctBasicBlock* useBlock = chain->Use(i).Element()->block;
        if (useBlock != qBlock && reached.Test(useBlock->Number())) return false;
    }
    for (const EctBlockElement* e = qBlock->First(); e != nullptr; e = e->next) {
        if (e == q.Element()) return true;
        if (Uses(e, r) || Defines(e, r)) return false;
    }
    return false;
}

// Phi nodes live on the first element of a block, whose kind marks it as carrying them. One such
// label can hold phi nodes for several resources, so the kind alone is not enough and the resource
// is tested too.
EctPhiNode* EctDUChainAnalyzer::PhiOf(const EctBasicBlock* block, std::uint32_t r) const {
    const EctBlockElement* first = block->First();
    if (first == nullptr || first->kind != EctBlockElementKind::PhiLabel || !Defines(first, r)) return nullptr;
    return first->dataFlowNode->GetDefChain(r)->AsPhi();
}

EctBitSet EctDUChainAnalyzer::BlocksWithPhi(std::uint32_t r) const {
    EctBitSet blocks;
    for (EctBasicBlock* b = graph_.Entry(); b != nullptr; b = b->NextInList())
        if (PhiOf(b, r) != nullptr) blocks.Set(b->Number());
    return blocks;
}

// Safe to call twice, as an existing phi node is returned. The block needs a first element with a
// data-flow node and a block record. Operands are left to the caller, since the predecessors'
// leaving chains may not be settled yet.
EctPhiNode* EctDUChainAnalyzer::CreatePhi(EctBasicBlock* block, std::uint32_t r) {
    if (EctPhiNode* existing = PhiOf(block, r)) return existing;
    EctBlockElement* first = block->First();
    first->kind = EctBlockElementKind::PhiLabel;
    auto* phi = new EctPhiNode(Position(first, block));
    first->dataFlowNode->SetDefChain(r, phi);
    // The phi node stands at the top of the block, so it is the last definition only when no
    // instruction there defines the resource; otherwise the record must keep the instruction's
    // chain.
    if (block->DataFlow()->GetDefChain(r) == nullptr) {
        block->DataFlow()->SetDefChain(r, phi);
        block->DataFlow()->SetOutChain(r, phi);
    }
    return phi;
}

EctBitSet EctDUChainAnalyzer::PhiStart(std::uint32_t r) const {
    EctBitSet start;
    for (EctBasicBlock* b = graph_.Entry(); b != nullptr; b = b->NextInList()) {
        if (loops_.IsUnreachable(b)) start |= graph_.Successors(b);
        const EctDUChain* last = b->DataFlow() != nullptr ? b->DataFlow()->GetDefChain(r) : nullptr;
        // Blocks whose last definition is a phi node are left out. They follow from the real
        // definitions, and counting them would let phi nodes justify each other after the
        // definition that caused them is gone.
        if (last != nullptr && const_cast<EctDUChain*>(last)->AsPhi() == nullptr) start.Set(b->Number());
    }
    return start;
}

// Two kinds of block are collected: reached successors of an unreached block, and unreached blocks
// with more than one predecessor. They do not depend on a resource, so removing a definition does
// not make their phi nodes droppable.
EctBitSet EctDUChainAnalyzer::UnreachableJoins() const {
    EctBitSet blocks;
    for (EctBasicBlock* b = graph_.Entry(); b != nullptr; b = b->NextInList()) {
        if (!loops_.IsUnreachable(b)) continue;
        for (const std::uint32_t s : graph_.Successors(b))
            if (!loops_.IsUnreachable(graph_.Block(s))) blocks.Set(s);
        if (graph_.Predecessors(b).Count() > 1) blocks.Set(b->Number());
    }
    return blocks;
}

// Overwrites the given set with the places where phi nodes are needed now, judging by the block
// records. A caller that has changed a definition must therefore update the record first. The
// result is false when no block needs one.
bool EctDUChainAnalyzer::PhiBlocks(std::uint32_t r, EctBitSet& blocks) const {
    blocks.Clear();
    loops_.Frontier(PhiStart(r), blocks);
    blocks |= UnreachableJoins();
    return !blocks.IsEmpty();
}

void EctDUChainAnalyzer::PlacePhis(std::uint32_t r, const EctBitSet& phiBlocks, const EctBitSet& unreachable) {
    for (EctBasicBlock* b = graph_.Entry(); b != nullptr; b = b->NextInList()) {
        if (phiBlocks.Test(b->Number())) {
            CreatePhi(b, r);
            continue;
        }
        // A reached block outside the given set still gets a phi node if it has several
        // predecessors and one of them is unreached. One such predecessor is enough, hence the
        // break.
        if (unreachable.Test(b->Number()) || graph_.Predecessors(b).Count() <= 1) continue;
        for (const std::uint32_t p : graph_.Predecessors(b))
            if (unreachable.Test(p)) {
                CreatePhi(b, r);
                break;
            }
    }
}

void EctDUChainAnalyzer::PlaceAllPhis() {
    EctBitSet unreachable;
    for (EctBasicBlock* b = graph_.Entry(); b != nullptr; b = b->NextInList())
        if (loops_.IsUnreachable(b)) unreachable.Set(b->Number());
    for (const std::uint32_t r : resources_) {
        EctBitSet blocks;
        if (PhiBlocks(r, blocks)) PlacePhis(r, blocks, unreachable);
    }
}

// Recomputes the leaving chains from the blocks' last definitions, ignoring the stored ones.
// Defining blocks are fixed, and the others take the one chain their predecessors agree on. A
// predecessor still without a chain is skipped, as it may lie on a back edge not yet processed.
void EctDUChainAnalyzer::PropagateOutChains(std::uint32_t r) {
    std::vector<EctDUChain*> out(graph_.BlockCount(), nullptr);
    EctBitSet defining;
    for (EctBasicBlock* b = graph_.Entry(); b != nullptr; b = b->NextInList())
        if (b->DataFlow() != nullptr && b->DataFlow()->GetDefChain(r) != nullptr) {
            out[b->Number()] = b->DataFlow()->GetDefChain(r);
            defining.Set(b->Number());
        }
    for (bool again = true; again;) {
        again = false;
        EctBitSet visited;
        for (EctBasicBlock* g = graph_.Entry(); g != nullptr; g = g->NextForward()) {
            if (!defining.Test(g->Number())) {
                EctDUChain* u = nullptr;
                for (const std::uint32_t p : graph_.Predecessors(g)) {
                    if (graph_.Block(p)->DataFlow() == nullptr || out[p] == nullptr) continue;
                    if (u == nullptr)
                        u = out[p];
                    else
                        GeAssert(out[p] == u, "More than one incomming chain");
                }
                // A change matters again only if a successor was already handled in this pass.
                // With 0 to 1 to 2 and back to 1, and a definition in 0, the first pass fills 1
                // and then 2. Block 1 was visited by then, so a second pass runs, checks that 0
                // and 2 bring 1 the same chain, and ends without a change.
                if (u != out[g->Number()] && !(graph_.Successors(g) & visited).IsEmpty()) again = true;
                if (u != nullptr) out[g->Number()] = u;
            }
            visited.Set(g->Number());
        }
    }
    for (EctBasicBlock* b = graph_.Entry(); b != nullptr; b = b->NextInList())
        if (b->DataFlow() != nullptr) b->DataFlow()->SetOutChain(r, out[b->Number()]);
}

// Walks each block with the chain current at that point, starting from its phi node or from what a
// predecessor passes on. Phi operands can be taken from back edges as well, because all leaving
// chains are final by now.
void EctDUChainAnalyzer::LinkUses(std::uint32_t r) {
    for (EctBasicBlock* b = graph_.Entry(); b != nullptr; b = b->NextInList()) {
        EctDUChain* current = nullptr;
        if (EctPhiNode* phi = PhiOf(b, r)) {
            for (const std::uint32_t p : graph_.Predecessors(b))
                if (const EctBlockDataFlow* record = graph_.Block(p)->DataFlow())
                    phi->AddOperand(record->GetOutChain(r), r);
            current = phi;
        } else {
            current = FirstPredecessorOut(b, r);
        }
        for (EctBlockElement* e = b->First(); e != nullptr; e = e->next) {
            // The label's phi node is already the current chain, and its uses are the operand
            // links added above.
            if (e->kind == EctBlockElementKind::PhiLabel) continue;
            // The use is linked before the definition is made current, so an element that reads
            // and writes the resource is attached to the earlier chain. Without a reaching chain
            // the use stays unlinked.
            if (Uses(e, r) && current != nullptr) current->AddUse(Position(e, b), r);
            if (Defines(e, r)) current = e->dataFlowNode->GetDefChain(r);
        }
    }
}

void EctDUChainAnalyzer::ReplaceOutChain(std::uint32_t r, EctDUChain* old, EctDUChain* replacement) {
    for (EctBasicBlock* b = graph_.Entry(); b != nullptr; b = b->NextInList())
        if (b->DataFlow() != nullptr && b->DataFlow()->GetOutChain(r) == old)
            b->DataFlow()->SetOutChain(r, replacement);
}

// The chains are looked up before the node gets its uses and definitions, while the surroundings
// still show the old state. Defined resources are included because the chain that reached this
// point is the one whose later uses the new definition takes over.
void EctDUChainAnalyzer::NodeInserted(const Position& position, const EctBitSet& used, const EctBitSet& defined) {
    const std::vector<EctDUChain*> chains = FindChains(position, used | defined);
    EctDataFlowNode* node = position.Element()->dataFlowNode;
    node->AddUses(used, chains);
    node->CreateDefChains(defined);
    for (const std::uint32_t d : defined) DefinitionAdded(position, d, chains[d], node->GetDefChain(d));
}

// The chain that reaches the element takes over from each definition it makes. With A defining r,
// then "r = r + 1" making B, then a read of r, erasing the middle element removes its use from A
// and moves the read from B to A.
void EctDUChainAnalyzer::NodeErasing(const Position& position) {
    EctDataFlowNode* node = position.Element()->dataFlowNode;
    const EctBitSet defined = node->DefinedSet();
    const std::vector<EctDUChain*> chains = FindChains(position, defined);
    for (const std::uint32_t u : EctBitSet(node->UsedSet()))
        if (EctDUChain* chain = node->GetUseChain(u)) chain->RemoveUse(position, u);
    for (const std::uint32_t d : defined) {
        EctDUChain* chain = node->GetDefChain(d);
        // Must come before the delete, as it reads the chain's block and hands its uses on.
        DefinitionRemoved(d, chain, chains[d]);
        delete chain;
        node->SetDefChain(d, nullptr);
    }
}

// Splits the definitions into three groups. If the old element defines 1 and 2 and the new one 2
// and 3, then 1 is removed, 2 passes from chain to chain, and 3 is added. The reaching chains for
// all of them are fetched first, while the old element's links are intact.
void EctDUChainAnalyzer::NodeReplaced(const Position& old, const Position& added, const EctBitSet& used,
                                      const EctBitSet& defined) {
    EctDataFlowNode* oldNode = old.Element()->dataFlowNode;
    EctDataFlowNode* newNode = added.Element()->dataFlowNode;
    const EctBitSet oldUsed = oldNode->UsedSet();
    const EctBitSet oldDefined = oldNode->DefinedSet();
    const std::vector<EctDUChain*> chains = FindChains(old, oldUsed | oldDefined | used | defined);
    newNode->AddUses(used, chains);
    for (const std::uint32_t u : oldUsed)
        if (EctDUChain* chain = oldNode->GetUseChain(u)) chain->RemoveUse(old, u);
    for (const std::uint32_t d : oldDefined - defined) {
        EctDUChain* chain = oldNode->GetDefChain(d);
        DefinitionRemoved(d, chain, chains[d]);
        delete chain;
        oldNode->SetDefChain(d, nullptr);
    }
    newNode->CreateDefChains(defined);
    EctBlockDataFlow* record = added.Element()->block->DataFlow();
    // A resource defined by both keeps its defining block, so phi nodes need no change and the new
    // chain simply steps into the old one's place. Leaving chains are touched only if the old
    // chain was the block's last definition, as otherwise it did not leave the block.
    for (const std::uint32_t g : oldDefined& defined) {
        EctDUChain* oldChain = oldNode->GetDefChain(g);
        EctDUChain* newChain = newNode->GetDefChain(g);
        oldChain->MoveAllUses(newChain, g);
        oldNode->SetDefChain(g, nullptr);
        if (record->GetDefChain(g) == oldChain) {
            record->SetDefChain(g, newChain);
            ReplaceOutChain(g, oldChain, newChain);
        }
        delete oldChain;
    }
    for (const std::uint32_t d : defined - oldDefined) DefinitionAdded(added, d, chains[d], newNode->GetDefChain(d));
}

// Needs no stop at a later redefinition: uses behind one are linked to another chain and fail the
// comparison with the old one.
void EctDUChainAnalyzer::MoveLaterUses(const Position& position, std::uint32_t r, EctDUChain* old, EctDUChain* added) {
    for (EctBlockElement* e = position.Element()->next; e != nullptr; e = e->next)
        if (e->dataFlowNode != nullptr && e->kind != EctBlockElementKind::PhiLabel &&
            e->dataFlowNode->GetUseChain(r) == old)
            old->MoveUseTo(Position(e, e->block), added, r);
}

// Works outwards from the new definition: first the rest of the block, then other blocks, and phi
// nodes last. The old chain is the one that reached the position before the change.
void EctDUChainAnalyzer::DefinitionAdded(const Position& position, std::uint32_t r, EctDUChain* old,
                                         EctDUChain* added) {
    MoveLaterUses(position, r, old, added);
    EctBasicBlock* block = BlockOf(position);
    EctBlockDataFlow* record = block->DataFlow();
    // If the old chain is not the one leaving the block, a later definition there already hides
    // the new one from other blocks.
    if (old != record->GetOutChain(r)) return;
    EctDUChain* previous = record->GetDefChain(r);
    record->SetDefChain(r, added);
    record->SetOutChain(r, added);
    // The block already defined the resource and the old chain was its last definition, so the set
    // of defining blocks is the same. Swapping the chain at the exit is enough; uses before the
    // position stay with the old chain.
    if (old == previous) {
        old->MoveUses(added, OutsideBlock(block), r);
        ReplaceOutChain(r, old, added);
        return;
    }

    // From here on the old chain had merely passed through, and the block has become a new
    // defining block. Paths around it can now bring a different chain to a join, so more phi nodes
    // may be needed.
    const EctBitSet before = BlocksWithPhi(r);
    EctBitSet phiBlocks;
    PhiBlocks(r, phiBlocks);
    if (!(phiBlocks - before).IsEmpty()) {
        EctBitSet unreachable;
        for (EctBasicBlock* b = graph_.Entry(); b != nullptr; b = b->NextInList())
            if (loops_.IsUnreachable(b)) unreachable.Set(b->Number());
        PlacePhis(r, phiBlocks, unreachable);
    }
    const EctBitSet created = BlocksWithPhi(r) - before;
    // Has to run after the new phi nodes are placed, or two chains could meet at a block without
    // one and trip the assertion. It has to run before their operands are added, since those are
    // the predecessors' leaving chains.
    PropagateOutChains(r);
    for (const std::uint32_t n : created) {
        EctPhiNode* phi = PhiOf(graph_.Block(n), r);
        for (const std::uint32_t p : graph_.Predecessors(graph_.Block(n)))
            if (const EctBlockDataFlow* pred = graph_.Block(p)->DataFlow()) phi->AddOperand(pred->GetOutChain(r), r);
    }

    // The uses of the old chain that the new definition (or a phi node after it) now reaches.
    EctBitSet useBlocks;
    // Blocks are noted up front because moving uses changes the list being read. The block
    // defining the old chain is then taken out, since the chain still reaches its uses there
    // directly.
    for (std::size_t i = 0; i < old->UseCount(); ++i) useBlocks.Set(old->Use(i).Element()->block->Number());
    useBlocks.Reset(old->DefinitionBlock()->Number());
    for (EctBasicBlock* b = graph_.Entry(); b != nullptr; b = b->NextInList()) {
        if (!useBlocks.Test(b->Number())) continue;
        EctDUChain* reaching = nullptr;
        EctBlockElement* start = b->First();
        if (created.Test(b->Number())) {
            reaching = PhiOf(b, r);
            start = start->next;
        } else if (EctPhiNode* phi = PhiOf(b, r)) {
            // An older phi node that took the old chain may now receive other chains, so its
            // operands are matched to what arrives. If two predecessors both brought A and one now
            // brings N, the set is A and N, and N is added. Nothing further is done in the block,
            // because below the label the phi node is the current definition.
            EctChainSet arriving;
            for (const std::uint32_t p : graph_.Predecessors(b))
                if (const EctBlockDataFlow* pred = graph_.Block(p)->DataFlow())
                    if (pred->GetOutChain(r) != nullptr) arriving.insert(pred->GetOutChain(r));
            for (bool changed = true; changed;) {
                changed = false;
                for (std::size_t i = 0; i < phi->OperandCount(); ++i)
                    if (arriving.count(phi->Operand(i)) == 0) {
                        // Removing an operand alters the list being indexed, so the scan starts
                        // over after each removal. Additions wait until nothing is left to remove.
                        phi->RemoveOperand(phi->Operand(i), r);
                        changed = true;
                        break;
                    }
                if (changed) continue;
                for (EctDUChain* chain : arriving)
                    if (!phi->HasOperand(chain)) {
                        phi->AddOperand(chain, r);
                        changed = true;
                    }
            }
            continue;
        } else {
            reaching = FirstPredecessorOut(b, r);
        }
        for (EctBlockElement* e = start; e != nullptr && reaching != nullptr; e = e->next) {
            if (e->kind != EctBlockElementKind::PhiLabel && e->dataFlowNode != nullptr &&
                e->dataFlowNode->GetUseChain(r) == old)
                old->MoveUseTo(Position(e, b), reaching, r);
            // The defining element's own read was handled just above; later reads belong to the
            // chain it makes.
            if (Defines(e, r)) break;
        }
    }
}

// Hands the uses on to the chain that reached the definition, then drops phi nodes that no longer
// have a cause. The caller deletes the removed chain afterwards.
void EctDUChainAnalyzer::DefinitionRemoved(std::uint32_t r, EctDUChain* removed, EctDUChain* replacement) {
    EctBasicBlock* block = removed->DefinitionBlock();
    EctBlockDataFlow* record = block->DataFlow();
    if (record->GetDefChain(r) == removed) {
        // The replacement becomes the block's last definition only if it is made in this block, by
        // an earlier element or its phi node. If it comes from elsewhere, the block no longer
        // defines the resource and stops counting as a start for phi nodes. Other blocks that
        // passed the removed chain on are switched in either case.
        record->SetDefChain(r,
                            replacement != nullptr && replacement->DefinitionBlock() == block ? replacement : nullptr);
        ReplaceOutChain(r, removed, replacement);
    }
    removed->MoveAllUses(replacement, r);
    const EctBitSet before = BlocksWithPhi(r);
    // Without phi nodes of the resource there is none to drop.
    if (before.IsEmpty()) return;
    // Only the blocks that have a phi node are asked whether they still need one, each by a walk
    // that stops at the first definition found.
    const EctBitSet start = PhiStart(r);
    const EctBitSet joins = UnreachableJoins();
    // All phi nodes to drop are gathered before the first is removed, because choosing a
    // replacement has to look through the others that are going as well.
    EctBitSet dropped;
    for (const std::uint32_t n : before)
        if (!joins.Test(n) && !loops_.Frontiers().InIteratedFrontier(n, start)) dropped.Set(n);
    for (const std::uint32_t n : dropped) {
        EctPhiNode* phi = PhiOf(graph_.Block(n), r);
        if (phi != nullptr) RemovePhi(r, phi, PhiReplacement(r, phi, dropped));
    }
}

// Looks through phi nodes in the blocks being cleared, while a phi node that stays counts as a
// source itself. Chains are ordered by creation, so the pick does not depend on addresses. Without
// a source the result is null, which RemovePhi rejects.
EctDUChain* EctDUChainAnalyzer::PhiReplacement(std::uint32_t r, EctPhiNode* phi, const EctBitSet& removed) const {
    EctChainSet sources;
    phi->CollectSources(r, true, &removed, true, sources);
    return sources.empty() ? nullptr : *sources.begin();
}

void EctDUChainAnalyzer::RemovePhi(std::uint32_t r, EctPhiNode* phi, EctDUChain* replacement) {
    // In a loop a phi node can be reached by its own value; moving its uses to itself would leave
    // them on a chain about to be deleted.
    GeAssert(replacement != nullptr && replacement != phi, "EctDUChainAnalyzer::RemovePhi - No replacement");
    phi->MoveAllUses(replacement, r);
    phi->RemoveAllOperands(r);
    EctBlockElement* head = phi->Definition().Element();
    head->dataFlowNode->SetDefChain(r, nullptr);
    // The label returns to its plain kind only when no other resource still has a phi node there.
    if (head->dataFlowNode->DefinedSet().IsEmpty()) head->kind = EctBlockElementKind::Label;
    EctBlockDataFlow* record = head->block->DataFlow();
    if (record->GetDefChain(r) == phi) record->SetDefChain(r, nullptr);
    // Blocks that passed the phi node's value on now pass on the replacement. This comes before
    // the delete, so no leaving chain keeps pointing at the freed node.
    ReplaceOutChain(r, phi, replacement);
    delete phi;
}
