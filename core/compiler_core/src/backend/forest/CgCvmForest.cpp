/*
 * Gathers the trees of one function into blocks of roots and runs the generation steps that look
 * across trees. Enter holds debug statements back until AddRoot attaches them to the next root.
 * BuildControlFlow reads jumps and labels from the finished list, so the roots must be in before
 * it runs. The entry-copy steps edit the front of the first block and may leave roots without an
 * operand; RunPhase still passes the statements of those on to the phase. Labelling and phases
 * walk the blocks in list order, not in the orders BuildControlFlow computes.
 */
#include "core/compiler_core/src/backend/forest/CgCvmForest.h"

#include <algorithm>
#include <map>

#include "ToolUtil/check/GeAssert.h"
#include "core/compiler_core/src/backend/forest/CgInterface.h"
#include "core/compiler_core/src/backend/forest/CgFunctionInfo.h"
#include "core/compiler_core/src/backend/forest/CgCvmNodes.h"
#include "core/compiler_core/src/backend/forest/CgDriverError.h"
#include "core/compiler_core/src/backend/forest/CgSwitchTable.h"
#include "core/compiler_core/src/backend/forest/CgTreeRewriter.h"

// A null root is not a marker, which is why AssignTerminals and LabelTrees test for null as well.
bool CgRootEntry::IsEmptyMarker() const {
    return root && root->Kind() == BeCvmConstants::kExpressionStatement && !root->Op1();
}

CgCvmForest::CgCvmForest(const CgLocationSetLookup* lookup) : lookup_(lookup) {}

CgLocationSet* CgCvmForest::CreateLocationSet(const CgLocationSet* copy) {
    // Each set has its own allocation, so the pointers handed out stay valid while the list grows.
    locationSets_.push_back(std::make_unique<CgLocationSet>(copy ? *copy : CgLocationSet(lookup_)));
    return locationSets_.back().get();
}

void CgCvmForest::SetTarget(CgInterface* interface, CgCvmFactory* factory) {
    interface_ = interface;
    factory_ = factory;
}

void CgCvmForest::SetLocationLookup(const CgLocationSetLookup* lookup) {
    lookup_ = lookup;
    // Replaces the live set of each existing block with an empty one, so this belongs before the
    // live locations are filled. Blocks made later take the new lookup from lookup_.
    for (auto& block : blocks_) block->live = CgLocationSet(lookup);
}

// Nobody else holds the trees once the lowering has handed them over, so the forest frees
// them with itself.
CgCvmForest::~CgCvmForest() {
    // A node taken out of a chain keeps its own base operand; its inner access went back
    // into the tree.
    for (CgCvm* node : accessChains_) delete node;
    for (auto& block : blocks_)
        for (CgRootEntry& entry : block->roots) delete entry.root;
}

void CgCvmForest::Enter(DiStatement* statement, GeRcPtr<GeRcObjectShare> holder) {
    pendingStatements_.push_back(statement);
    // A null holder is not recorded, so the holder list can be shorter than the statement list and
    // the two must not be paired by index.
    if (holder) pendingHolders_.push_back(std::move(holder));
}

void CgCvmForest::AddRoot(CgCvm* root) {
    // Blocks open lazily: EndBlock only clears the flag, so ending a block twice in a row makes no
    // empty block.
    if (!blockOpen_) {
        auto block = std::make_unique<CgForestBlock>(lookup_);
        // The index is the block's position in blocks_; BuildControlFlow uses it as the subscript
        // of its visited flags.
        block->index = static_cast<int>(blocks_.size());
        blocks_.push_back(std::move(block));
        blockOpen_ = true;
    }
    CgRootEntry entry;
    entry.root = root;
    // The list is made only when there is something to put in it, so a non-null list has at least
    // one statement. RunPhase relies on that when it takes back().
    if (!pendingStatements_.empty())
        entry.statements = std::make_unique<std::vector<DiStatement*>>(std::move(pendingStatements_));
    if (!pendingHolders_.empty())
        entry.holders = std::make_unique<std::vector<GeRcPtr<GeRcObjectShare>>>(std::move(pendingHolders_));
    pendingStatements_.clear();
    pendingHolders_.clear();
    blocks_.back()->roots.push_back(std::move(entry));
}

void CgCvmForest::SetFunctionInfo(std::unique_ptr<BeFunctionInfo> info) { functionInfo_ = std::move(info); }

void CgCvmForest::AddEntryCopy(CgCvm* root) {
    // Only a number is kept, not which roots are copies. SortEntryCopies and DropDeadEntryCopies
    // take the first entryCopyCount_ + 1 roots of the first block, so the copies must stand there,
    // with room for one other root among them.
    ++entryCopyCount_;
    AddRoot(root);
}

namespace {

bool IsAccessChainNode(const CgCvm* node) {
    return node && (node->Kind() == BeCvmConstants::kIndirectAddress ||
                    node->Kind() == BeCvmConstants::kIndirectAddressAlternate);
}

}  // namespace

void CgCvmForest::CollapseAccessChains() {
    // An indirect address whose address is itself an indirect address names the same access:
    // the inner one takes the outer one's place.
    std::vector<CgCvm*> work;
    for (auto& block : blocks_) {
        for (CgRootEntry& entry : block->roots) {
            if (!entry.root) continue;
            // An explicit stack replaces recursion: first operands wait on it while the inner loop
            // follows the second operands down.
            work.assign(1, entry.root);
            while (!work.empty()) {
                CgCvm* node = work.back();
                work.pop_back();
                while (node) {
                    // Repeats until the innermost access is left: in A over B over C, B first
                    // takes A's place, then C takes B's. A node without a parent stays, since
                    // there is no operand slot to put the inner one into.
                    while (IsAccessChainNode(node) && IsAccessChainNode(node->Op2()) && node->Parent()) {
                        CgCvm* inner = node->Op2();
                        // The inner node must leave its old parent before it gets a new one.
                        // DetachFromParent then reports which operand slot became free, and the
                        // parent has to be fetched before that call cuts the link.
                        inner->Detach();
                        int position = 0;
                        CgCvm* parent = node->Parent();
                        node->DetachFromParent(position);
                        parent->SetOperand(inner, position);
                        accessChains_.push_back(node);
                        node = inner;
                    }
                    if (node->Op1()) work.push_back(node->Op1());
                    node = node->Op2();
                }
            }
        }
    }
}

void CgCvmForest::AddEdge(CgForestBlock* from, CgForestBlock* to) {
    // Several cases of a switch may name one label. The edge is entered once, which keeps both
    // lists free of duplicates.
    if (std::find(from->successors.begin(), from->successors.end(), to) != from->successors.end()) return;
    from->successors.push_back(to);
    to->predecessors.push_back(from);
}

void CgCvmForest::BuildControlFlow() {
    // The exit block is appended as the last block, so this runs once, after the last AddRoot: a
    // root added to a block still open would land in the exit block. It also means blocks_ is not
    // empty below, even for a function without roots.
    auto exit = std::make_unique<CgForestBlock>(lookup_);
    exit->index = static_cast<int>(blocks_.size());
    CgForestBlock* exitBlock = exit.get();
    blocks_.push_back(std::move(exit));

    // Jumps name their label node, switch tables the back-end label it made.
    std::map<const CgCvm*, CgForestBlock*> blockOfLabel;
    std::map<const BeLabel*, CgForestBlock*> blockOfBeLabel;
    // All labels are collected before any edge is made, because a jump may name a label in a later
    // block.
    for (auto& block : blocks_)
        for (CgRootEntry& entry : block->roots)
            if (entry.root && entry.root->Kind() == BeCvmConstants::kLabel) {
                blockOfLabel[entry.root] = block.get();
                if (const BeLabel* label = entry.root->Label()) blockOfBeLabel[label] = block.get();
            }
    auto edgeToLabel = [&](CgForestBlock* from, const CgCvm* label) {
        auto found = blockOfLabel.find(label);
        GeAssert(found != blockOfLabel.end(), "Illegal CVM %d", label ? label->Kind() : -1);
        if (found != blockOfLabel.end()) AddEdge(from, found->second);
    };
    auto edgeToCase = [&](CgForestBlock* from, const BeLabel* label) {
        auto found = blockOfBeLabel.find(label);
        GeAssert(found != blockOfBeLabel.end(), "Switch label without a label root");
        if (found != blockOfBeLabel.end()) AddEdge(from, found->second);
    };

    // The bound leaves out the exit block, which gets no successors, and makes blocks_[i + 1]
    // valid; the last real block falls through into the exit block.
    for (std::size_t i = 0; i + 1 < blocks_.size(); ++i) {
        CgForestBlock* block = blocks_[i].get();
        bool fallThrough = true;
        for (CgRootEntry& entry : block->roots) {
            CgCvm* root = entry.root;
            if (!root) continue;
            switch (root->Kind()) {
            case BeCvmConstants::kJump:
                fallThrough = false;
                edgeToLabel(block, static_cast<CgJumpCvm*>(root)->Target());
                break;
            // A conditional jump leaves fallThrough set, so the block gets the target as its first
            // successor and the next block as its second.
            case BeCvmConstants::kJumpIfTrue:
            case BeCvmConstants::kJumpIfFalse:
                edgeToLabel(block, static_cast<CgJumpCvm*>(root)->Target());
                break;
            case BeCvmConstants::kSwitch:
                fallThrough = false;
                // A switch without a table adds no edges here, and the block does not fall through
                // either.
                if (const BeSwitchTable* table = static_cast<CgVSwitchCvm*>(root)->SwitchTable()) {
                    for (std::uint64_t c = 0; c < table->CaseCount(); ++c) edgeToCase(block, table->CaseLabel(c));
                    edgeToCase(block, table->DefaultLabel());
                }
                break;
            case BeCvmConstants::kNoSuccessor:
                fallThrough = false;
                AddEdge(block, exitBlock);
                break;
            default:
                break;
            }
        }
        if (fallThrough) AddEdge(block, blocks_[i + 1].get());
    }

    // Orders by depth-first walks with an explicit stack: a long function must not exhaust
    // the host's stack.
    auto walk = [](CgForestBlock* start, std::vector<bool>& visited, std::vector<CgForestBlock*>& out,
                   std::vector<CgForestBlock*> CgForestBlock::*edges) {
        if (visited[start->index]) return;
        std::vector<std::pair<CgForestBlock*, std::size_t>> stack{{start, 0}};
        visited[start->index] = true;
        while (!stack.empty()) {
            // These are references into the stack, and emplace_back may move its storage. So next
            // is advanced before the push, and neither name is used after it.
            auto& [block, next] = stack.back();
            const auto& list = block->*edges;
            if (next < list.size()) {
                CgForestBlock* to = list[next++];
                if (!visited[to->index]) {
                    // Marking at the push, not at the pop, keeps a block from going on the stack
                    // twice when the flow has loops or joins.
                    visited[to->index] = true;
                    stack.emplace_back(to, 0);
                }
            } else {
                out.push_back(block);
                stack.pop_back();
            }
        }
    };
    postorder_.clear();
    flowOrder_.clear();
    std::vector<bool> visited(blocks_.size(), false);
    // The exit block comes first; after it only what the first block reaches.
    walk(exitBlock, visited, postorder_, &CgForestBlock::successors);
    // Example: block 0 jumps conditionally to 2, 1 falls into 2, and 2 falls into exit block 3.
    // The postorder is 3, 2, 1, 0, and the flow order below is 0, 1, 2, 3.
    walk(blocks_.front().get(), visited, postorder_, &CgForestBlock::successors);

    std::vector<bool> seen(blocks_.size(), false);
    // Marked in advance so that no walk emits the exit block; it is appended last by hand. Walking
    // from every block also takes in blocks that the first one does not reach, and each follows
    // its predecessors except around loops.
    seen[exitBlock->index] = true;
    for (auto& block : blocks_) walk(block.get(), seen, flowOrder_, &CgForestBlock::predecessors);
    flowOrder_.push_back(exitBlock);
}

void CgCvmForest::AssignTerminals(CgInterface& terminals) {
    for (auto& block : blocks_) {
        for (CgRootEntry& entry : block->roots) {
            if (entry.root && !entry.IsEmptyMarker()) entry.root->AssignTerminals(terminals);
        }
    }
}

int CgCvmForest::LabelTrees(const CgTreeRewriter& rewriter) {
    int failed = 0;
    for (auto& block : blocks_) {
        for (CgRootEntry& entry : block->roots) {
            if (!entry.root || entry.IsEmptyMarker()) continue;
            // A state of -1 means no state was found, which is accepted only for a bare auto
            // initialisation. The count still goes up if the assertion returns, so the caller can
            // see the failure.
            if (entry.root->LabelStates(rewriter) == -1 && !entry.root->IsBareAutoInit()) {
                GeAssert(false, "Illegal state");
                ++failed;
            }
        }
    }
    return failed;
}

void CgCvmForest::SortEntryCopies(const std::function<bool(const CgCvm*)>& inRegister) {
    if (blocks_.empty()) return;
    std::vector<CgRootEntry>& roots = blocks_.front()->roots;
    const std::size_t count = std::min<std::size_t>(entryCopyCount_ + 1, roots.size());
    auto classOf = [&](CgRootEntry& entry) {
        CgCvm* root = entry.root;
        // Roots that are not expression statements get class 0 and so stay in front of the copies;
        // roots already empty get class 6 and go last.
        if (!root || root->Kind() != BeCvmConstants::kExpressionStatement) return 0;
        CgCvm* assignment = root->Op1();
        if (!assignment) return 6;
        const CgCvm* destination = assignment->Op1();
        const CgCvm* source = assignment->Op2();
        bool converted = false;
        while (source && source->Kind() == BeCvmConstants::kCast) {
            source = source->Op1();
            converted = true;
        }
        // Below the casts one more operand is stepped through, so inRegister is asked about the
        // location and not about the node that reads it.
        if (source) source = source->Op1();
        const bool sourceInRegister = source && inRegister(source);
        const bool destinationInRegister = destination && inRegister(destination);
        int cls = 5;
        // Classes 1 and 2 read registers and class 4 only writes them, so the reads come first.
        // Class 3 is memory to memory with a conversion, which needs code and cannot be dropped
        // like class 5.
        if (sourceInRegister && !destinationInRegister) cls = 1;
        else if (sourceInRegister && destinationInRegister) cls = 2;
        else if (!sourceInRegister && !destinationInRegister && converted) cls = 3;
        else if (destinationInRegister) cls = 4;
        if (cls == 5) {
            // The value already is where the body reads it: the copy goes.
            assignment->ReleaseReferences();
            // The root lets go of the assignment before it is deleted, so that it keeps no
            // dangling operand. It stays as an empty marker with its debug statements.
            root->SetOp1(nullptr);
            delete assignment;
            cls = 6;
        }
        return cls;
    };
    // A stable sort: copies of one class keep their order. A function of many parameters
    // has as many copies, so no sort by insertion.
    std::vector<std::pair<int, std::size_t>> order(count);
    // classOf may delete an assignment, so it runs exactly once per root, here and not in the
    // comparison. Classes 0, 4, 2, 1 give the index order 0, 3, 2, 1.
    for (std::size_t i = 0; i < count; ++i) order[i] = {classOf(roots[i]), i};
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<CgRootEntry> sorted;
    sorted.reserve(count);
    for (const auto& [cls, index] : order) sorted.push_back(std::move(roots[index]));
    // Only the first count entries are put back; the roots behind them do not move. Statements and
    // holders travel with their root.
    std::move(sorted.begin(), sorted.end(), roots.begin());
}

int CgCvmForest::DropDeadEntryCopies() {
    if (blocks_.empty()) return 0;
    std::vector<CgRootEntry>& roots = blocks_.front()->roots;
    const std::size_t count = std::min<std::size_t>(entryCopyCount_ + 1, roots.size());
    int dropped = 0;
    for (std::size_t i = 0; i < count; ++i) {
        CgCvm* root = roots[i].root;
        if (!root || root->Kind() != BeCvmConstants::kExpressionStatement) continue;
        CgCvm* assignment = root->Op1();
        if (!assignment || assignment->Kind() != BeCvmConstants::kStore) continue;
        const CgCvm* destination = assignment->Op1();
        CgVariableLocation* location = destination ? destination->ReferencedLocation() : nullptr;
        // A complete definition that is also the last reference: nothing reads the value.
        if (!location || !location->AsRegisterCandidate() || !destination->FlagA() || !destination->FlagB())
            continue;
        assignment->ReleaseReferences();
        // Only the operand goes. The root remains in the list, so entryCopyCount_ still describes
        // the front of the block.
        root->SetOp1(nullptr);
        delete assignment;
        ++dropped;
    }
    return dropped;
}

void CgCvmForest::RunPhase(CgTreeRewriter& phase) {
    phase.Start();
    bool firstDone = false;
    // If the phase accepts the first block's live set, the very first root is rewritten before any
    // BeginBlock, and the loop below skips it so that it is not rewritten twice.
    if (!blocks_.empty() && !blocks_.front()->roots.empty() && phase.AcceptFirstBlock(&blocks_.front()->live)) {
        firstDone = true;
    }
    auto rewriteEntry = [&](CgRootEntry& entry) {
        DiStatement* last = nullptr;
        if (entry.statements) {
            // The last statement goes along with the tree and the earlier ones are passed alone:
            // for s0, s1, s2 the phase gets s0 and s1, then Rewrite with s2.
            for (std::size_t i = 0; i + 1 < entry.statements->size(); ++i) phase.PassStatement((*entry.statements)[i]);
            last = entry.statements->back();
        }
        phase.Rewrite(entry.root, last);
    };
    if (firstDone) rewriteEntry(blocks_.front()->roots.front());
    for (auto& block : blocks_) {
        phase.BeginBlock(&block->live);
        for (std::size_t i = 0; i < block->roots.size(); ++i) {
            if (firstDone && block.get() == blocks_.front().get() && i == 0) continue;
            CgRootEntry& entry = block->roots[i];
            if (entry.IsEmptyMarker()) {
                // No tree is rewritten here, so the last statement is passed like the others
                // instead of being lost.
                if (entry.statements)
                    for (DiStatement* statement : *entry.statements) phase.PassStatement(statement);
                continue;
            }
            rewriteEntry(entry);
        }
    }
    phase.Finish();
}
