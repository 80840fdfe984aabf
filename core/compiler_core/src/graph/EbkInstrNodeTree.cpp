/*
 * Merges the instruction sequences around the occurrences of one anchor into a prefix tree, then
 * searches it for the path whose move into a shared subroutine frees the most bytes. Insertion
 * fills the tree one sequence at a time and counts how many run through each entry; the searches
 * recurse over those counts and hand the winner out as an InstrNodeVector. That vector walks the
 * real code again around each occurrence, through the same Step as insertion, so both pass over
 * the same nodes. A path points at entries the tree owns, so it must not outlive the tree.
 */
#include "core/compiler_core/src/graph/EbkInstrNodeTree.h"

#include <algorithm>

#include "ToolUtil/console/MsConsole.h"
#include "core/compiler_core/src/graph/EbkCrossCallHandler.h"
#include "core/compiler_core/src/graph/EbkGraph.h"
#include "core/compiler_core/src/graph/EbkInstruction.h"
#include "core/compiler_core/src/graph/EbkNode.h"

namespace {

// The longest sequence followed from an anchor, in instructions: longer repeats are rare, and
// the bound keeps building a tree linear in the occurrences.
constexpr std::size_t kLongestSequence = 32;

const EbkGraph* GraphOf(const EbkNode* node) { return node->Owner() != nullptr ? node->Owner()->AsGraph() : nullptr; }

// Nodes without a graph or an instruction match nothing, not even themselves; otherwise the target
// decides what counts as alike.
bool Same(const EbkCrossCallHandler& handler, const EbkCodeNode& a, const EbkCodeNode& b) {
    const EbkGraph* ga = GraphOf(&a);
    const EbkGraph* gb = GraphOf(&b);
    return ga != nullptr && gb != nullptr && a.Instruction() != nullptr && b.Instruction() != nullptr &&
           handler.IsSameInstruction(*ga, *gb, a, b, *a.Instruction(), *b.Instruction());
}

std::int32_t SizeOf(const InstrNodeEntry* entry) { return entry != nullptr ? entry->node->ByteSize() : 0; }

// The count stops at 65535. Wrapping to 0 would make a very frequent sequence look unrepeated,
// since the searches skip low counts.
void Saturate(std::uint16_t& count) {
    if (count != UINT16_MAX) ++count;
}

}  // namespace

// ---- InstrNodeVector

std::int32_t InstrNodeVector::Bytes() const {
    std::int32_t bytes = 0;
    for (const InstrNodeEntry* entry : entries) {
        if (entry == nullptr) break;
        bytes += SizeOf(entry);
    }
    return bytes;
}

// An empty path matches everything, even a null node. Protection flags are not tested here, so a
// path still matches after its own nodes were protected.
bool InstrNodeVector::MatchesAfter(EbkNode* node, const EbkCrossCallHandler& handler) const {
    // Without a tree the path passes over statement steps, which is also the default of a new
    // tree.
    const bool passSteps = tree == nullptr || tree->PassSteps();
    EbkNode* at = node;
    for (const InstrNodeEntry* entry : entries) {
        if (entry == nullptr) break;
        EbkCodeNode* code = at != nullptr ? InstrNodeTree::Step(at, true, passSteps) : nullptr;
        if (code == nullptr || !Same(handler, *entry->node, *code)) return false;
        at = code;
    }
    return true;
}

// Three matching entries give 2 and none gives -1, the same answer as for a null node;
// CrossCallGroup adds the one back.
std::int32_t InstrNodeVector::MatchLengthBefore(EbkNode* node, const EbkCrossCallHandler& handler) const {
    if (node == nullptr) return -1;
    const bool passSteps = tree == nullptr || tree->PassSteps();
    std::int32_t matched = 0;
    EbkNode* at = node;
    for (const InstrNodeEntry* entry : entries) {
        if (entry == nullptr) break;
        EbkCodeNode* code = InstrNodeTree::Step(at, false, passSteps);
        // Protected code belongs to the forward sequence of some occurrence, so no copy may claim
        // it a second time from behind.
        if (code == nullptr || (code->Flags() & EbkCrossCallHandler::kProtected) != 0 ||
            !Same(handler, *entry->node, *code))
            break;
        ++matched;
        at = code;
    }
    return matched - 1;
}

// Instructions are not compared here, so the caller must have checked the chain with MatchesAfter.
// If the code runs out, the nodes already passed keep their changed flag.
void InstrNodeVector::ProtectAfterChain(EbkNode* node, bool protect) const {
    const bool passSteps = tree == nullptr || tree->PassSteps();
    EbkNode* at = node;
    for (const InstrNodeEntry* entry : entries) {
        if (entry == nullptr) break;
        EbkCodeNode* code = at != nullptr ? InstrNodeTree::Step(at, true, passSteps) : nullptr;
        if (code == nullptr) {
            MsConsole::Instance().InternalError("InstrNodeVector::ProtectAfterChain", "bad node");
            return;
        }
        const std::uint32_t flags = code->Flags();
        code->SetFlags(protect ? flags | EbkCrossCallHandler::kProtected : flags & ~EbkCrossCallHandler::kProtected);
        at = code;
    }
}

// ---- InstrNodeTree

EbkCodeNode* InstrNodeTree::Step(EbkNode* node, bool forward, bool passSteps) {
    for (EbkNode* n = forward ? node->Next() : node->Prev(); n != nullptr; n = forward ? n->Next() : n->Prev()) {
        // The first object node decides: one that is not code ends the sequence instead of being
        // skipped.
        if (EbkObjectNode* object = n->AsObjectNode()) return object->AsCodeNode();
        if (n->AsCommentNode() != nullptr) continue;
        if (passSteps && n->AsStatementSyncNode() != nullptr) continue;
        return nullptr;
    }
    return nullptr;
}

bool InstrNodeTree::Eligible(const EbkCodeNode& node, const EbkCrossCallHandler& handler) {
    const EbkInstruction* instruction = node.Instruction();
    if (instruction == nullptr || node.IsInterprocedural() || instruction->IsBranch() || instruction->EndsFlow())
        return false;
    // Rewrite sets kCrossCall on the calls it inserts and kSubroutineReturn on the return, which
    // keeps both out of the sequences of later rounds.
    if ((node.Flags() & (EbkCodeNode::kCrossCall | EbkCrossCallHandler::kProtected | EbkCodeNode::kSubroutineReturn |
                         EbkCodeNode::kNoFallThrough)) != 0)
        return false;
    // What moves the stack pointer would be described at another frame inside the subroutine.
    if (!node.Transfers().IsEmpty()) return false;
    return handler.CanCrossCall(node, false);
}

// Walks away from the anchor, reusing the entry of an alike instruction at each depth and adding
// one where none exists. The walk ends at the first node that is not eligible.
void InstrNodeTree::Insert(EbkCodeNode* start, EbkCodeNode* anchor) {
    InstrNodeEntry* parent = nullptr;
    EbkCodeNode* node = start;
    bool first = true;
    for (std::size_t depth = 0; node != nullptr && depth < kLongestSequence && Eligible(*node, handler_); ++depth) {
        // The anchor is recorded only once its first instruction proves eligible, so an occurrence
        // always has at least one entry in the tree.
        if (first) {
            occurrences_.push_back(anchor);
            first = false;
        }
        InstrNodeEntry* level = parent != nullptr ? parent->child : root_;
        InstrNodeEntry* found = nullptr;
        InstrNodeEntry* last = nullptr;
        // If nothing matches, `last` is left at the tail of the level, where the new entry is
        // linked; siblings therefore stay in insertion order.
        for (InstrNodeEntry* e = level; e != nullptr; e = e->sibling) {
            if (Same(handler_, *e->node, *node)) {
                found = e;
                break;
            }
            last = e;
        }
        if (found == nullptr) {
            // Appending to a deque leaves its existing elements in place, so the sibling, child
            // and path pointers stay valid as the tree grows.
            entries_.emplace_back();
            found = &entries_.back();
            found->node = node;
            if (last != nullptr)
                last->sibling = found;
            else if (parent != nullptr)
                parent->child = found;
            else
                root_ = found;
        }
        // Each sequence counts once per depth: after A B C and A B D, A and B stand at 2, C and D
        // at 1.
        Saturate(found->count);
        EbkCodeNode* next = Step(node, forward_, passSteps_);
        // Stopping before the next instruction like the anchor keeps one occurrence's sequence
        // from running into the next occurrence.
        if (next == nullptr || Same(handler_, *next, *anchor)) break;
        node = next;
        parent = found;
    }
}

// `prefix` is the size of the anchor and the path down to and including `entry`. The answer is the
// bytes the best continuation adds, 0 if stopping at `entry` is better, and its entries are
// appended to `path`.
std::uint32_t InstrNodeTree::BestExtension(const InstrNodeEntry& entry, std::uint32_t prefix,
                                           std::vector<InstrNodeEntry*>& path) const {
    std::uint32_t best = 0;
    std::vector<InstrNodeEntry*> bestPath;
    for (InstrNodeEntry* child = entry.child; child != nullptr; child = child->sibling) {
        if (child->count <= 1) continue;
        std::vector<InstrNodeEntry*> below;
        const std::uint32_t size = static_cast<std::uint32_t>(SizeOf(child));
        // With a prefix of 6 bytes shared 5 times (30), a child counted 3 times must add more than
        // 4 bytes: 3 * (4 + 6) is only 30, while 3 * (5 + 6) is 33.
        const std::uint32_t d = size + BestExtension(*child, prefix + size, below);
        // Going on pays when the fewer occurrences that share the longer sequence free more.
        if (d > best && prefix * entry.count < child->count * (d + prefix)) {
            best = d;
            bestPath.assign(1, child);
            bestPath.insert(bestPath.end(), below.begin(), below.end());
        }
    }
    path.insert(path.end(), bestPath.begin(), bestPath.end());
    return best;
}

// The path is emptied first and filled only when the saving is positive, so an answer of 0 always
// comes with an empty path.
std::int32_t InstrNodeTree::FindBest(InstrNodeVector& path) {
    path.entries.clear();
    if (root_ == nullptr || occurrences_.empty()) return 0;
    const std::uint32_t t = static_cast<std::uint32_t>(occurrences_.front()->ByteSize());
    std::uint32_t best = 0;
    std::uint32_t n = 0;
    std::vector<InstrNodeEntry*> bestPath;
    for (InstrNodeEntry* root = root_; root != nullptr; root = root->sibling) {
        if (root->count <= 1) continue;
        std::vector<InstrNodeEntry*> below;
        const std::uint32_t size = static_cast<std::uint32_t>(SizeOf(root));
        // The anchor moves into the subroutine too, so its size counts as part of the prefix from
        // the start.
        const std::uint32_t d = size + BestExtension(*root, size + t, below);
        if (d > best && root->count * (d + t) != 0) {
            best = d;
            n = root->count;
            bestPath.assign(1, root);
            bestPath.insert(bestPath.end(), below.begin(), below.end());
        }
    }
    if (bestPath.empty()) return 0;
    // The call size needs a graph to ask about, so it is fetched at the first search that finds a
    // path and then kept.
    if (!callSizeKnown_) {
        EbkGraph* graph = occurrences_.front()->Owner() != nullptr ? occurrences_.front()->Owner()->AsGraph() : nullptr;
        callSize_ = graph != nullptr ? handler_.CallSize(*graph) : 0;
        callSizeKnown_ = true;
    }
    // With n = 3, best = 8 and t = 2 the gain is 30. A call size of 3, a return of 1 and no
    // overhead cost 9 + 1 + 10 = 20, so 10 bytes are saved. As n counts the sequences through the
    // path's first entry, fewer may match in full; Rewrite counts again on those.
    const std::int64_t gain = static_cast<std::int64_t>(n) * (best + t);
    const std::int64_t cost =
        static_cast<std::int64_t>(callSize_) * n + handler_.CrossCallOverhead() + handler_.LocalReturnSize() + best + t;
    if (gain <= cost) return 0;
    path.entries = std::move(bestPath);
    path.tree = this;
    return static_cast<std::int32_t>(gain - cost);
}

// Each entry is weighted by its own count: 2 bytes counted 5 times above 3 bytes counted 4 times
// are worth 10 + 12 = 22. On a tie the earlier sibling stays.
std::uint32_t InstrNodeTree::BestValueBelow(InstrNodeEntry* first, std::uint16_t minimum,
                                            std::vector<InstrNodeEntry*>& path) const {
    std::uint32_t best = 0;
    std::vector<InstrNodeEntry*> bestPath;
    for (InstrNodeEntry* e = first; e != nullptr; e = e->sibling) {
        if (e->count <= minimum) continue;
        std::vector<InstrNodeEntry*> below;
        const std::uint32_t value =
            static_cast<std::uint32_t>(SizeOf(e)) * e->count + BestValueBelow(e->child, minimum, below);
        if (value > best) {
            best = value;
            bestPath.assign(1, e);
            bestPath.insert(bestPath.end(), below.begin(), below.end());
        }
    }
    path.insert(path.end(), bestPath.begin(), bestPath.end());
    return best;
}

// With `raw` set, a nonzero value is returned without weighing any cost; CrossCallGroup asks this
// way and leaves the full account to Rewrite.
std::int32_t InstrNodeTree::FindBestBackward(InstrNodeVector& path, bool raw) {
    path.entries.clear();
    if (root_ == nullptr || occurrences_.empty()) return 0;
    std::vector<InstrNodeEntry*> best;
    const std::uint32_t v = BestValueBelow(root_, 1, best);
    std::int32_t answer = static_cast<std::int32_t>(v);
    if (!raw || v == 0) {
        const EbkCodeNode* anchor = occurrences_.front();
        std::int32_t a = anchor->ByteSize();
        for (const InstrNodeEntry* entry : best) a += SizeOf(entry);
        // An anchor that ends the flow needs no return behind it.
        if (!anchor->Instruction()->EndsFlow()) a += handler_.LocalReturnSize();
        a += anchor->ByteSize() + handler_.CrossCallOverhead();
        if (a >= static_cast<std::int32_t>(v)) return 0;
        answer = static_cast<std::int32_t>(v) - a;
    }
    path.entries = std::move(best);
    path.tree = this;
    return answer;
}

void InstrNodeTree::Refine(InstrNodeVector& path) {
    if (path.entries.empty() || path.entries.back() == nullptr) return;
    const std::int32_t before = path.Bytes();
    std::vector<InstrNodeEntry*> more;
    // The minimum of 8 admits only continuations that at least nine sequences share.
    const std::uint32_t value = BestValueBelow(path.entries.back()->child, 8, more);
    if (more.empty()) return;
    std::int32_t added = 0;
    for (const InstrNodeEntry* entry : more) added += SizeOf(entry);
    // A path of 10 bytes with 4 more shared 9 times is extended, as 36 is not below 14; a path of
    // 40 bytes is not, as 36 is below 44 (both with no overhead).
    if (static_cast<std::int32_t>(value) + handler_.CrossCallOverhead() < before + added) return;
    path.entries.insert(path.entries.end(), more.begin(), more.end());
}

// Testing each occurrence first matters because some share only the beginning of the path, and
// ProtectAfterChain would flag their nodes unseen.
void InstrNodeTree::SetProtection(const InstrNodeVector& path, bool protect) {
    for (EbkCodeNode* occurrence : occurrences_)
        if (path.MatchesAfter(occurrence, handler_)) path.ProtectAfterChain(occurrence, protect);
}

void InstrNodeTree::Protect(const InstrNodeVector& path) { SetProtection(path, true); }
// Must run with the same path before the code is rewritten; nodes left protected would be refused
// by Eligible from then on.
void InstrNodeTree::Unprotect(const InstrNodeVector& path) { SetProtection(path, false); }
