/*
 * Finds the longest usable run of equal code that ends at two given tails. Match walks backwards
 * from both in step and records pairs, so index 0 is the tails and higher indexes lie earlier in
 * the code. Branches are accepted during the walk on their kind alone, because their destinations
 * may not have been reached yet; Trim checks them afterwards and shortens the run. What is left
 * sets the range's start nodes and is measured, and IsWorthwhile judges by those figures.
 */
#include "core/compiler_core/src/graph/EbkSequenceMatcher.h"

#include "ToolUtil/console/MsConsole.h"
#include "core/compiler_core/src/graph/BeLabel.h"
#include "core/compiler_core/src/graph/EbkCrossCallHandler.h"
#include "core/compiler_core/src/graph/EbkGraph.h"
#include "core/compiler_core/src/graph/EbkInstruction.h"

namespace {

// A conditional branch or jump of the graph's own.
bool IsLocalBranch(const EbkCodeNode& code) {
    const EbkInstruction* instruction = code.Instruction();
    return !code.IsInterprocedural() && instruction != nullptr &&
           (instruction->IsConditionalBranch() || instruction->IsUnconditionalJump());
}

bool IsBranch(const EbkCodeNode& code) {
    const EbkInstruction* instruction = code.Instruction();
    return instruction != nullptr && (instruction->IsConditionalBranch() || instruction->IsUnconditionalJump());
}

bool IsLocalJump(const EbkNode* node) {
    const EbkCodeNode* code = node != nullptr ? node->AsCodeNode() : nullptr;
    return code != nullptr && !code->IsInterprocedural() && code->Instruction() != nullptr &&
           code->Instruction()->IsUnconditionalJump();
}

// Null both for an instruction without a destination and for a label without a graph node.
const EbkNode* DestinationNode(const EbkCodeNode& code) {
    const BeLabel* label = code.Instruction()->Destination();
    return label != nullptr ? label->GraphNode() : nullptr;
}

// True when the object node standing just before the label is also one of its predecessors in the
// control flow, not merely its neighbour.
bool EnteredByFallingIn(const EbkNode& label) {
    const EbkObjectNode* before = EbkNode::PrevObjectNode(const_cast<EbkNode*>(&label));
    for (std::uint32_t i = 0; i < label.FromCount(); ++i)
        if (label.From(i) == before) return true;
    return false;
}

const EbkGraph* GraphOf(const EbkNode& node) {
    const EbkGraph* graph = node.Owner() != nullptr ? node.Owner()->AsGraph() : nullptr;
    if (graph == nullptr)
        MsConsole::Instance().InternalError("SequenceMatcher::IsSameNodes", "NodeContainer should be graph.");
    return graph;
}

}  // namespace

EbkSequenceMatcher::EbkSequenceMatcher(EbkNode* firstTail, EbkNode* secondTail, int mode)
    : mode_(mode), pairs_(std::make_unique<EbkMatchPairs>()) {
    range_.firstEnd = firstTail;
    range_.secondEnd = secondTail;
}

bool EbkSequenceMatcher::StepBack(EbkNode*& a, EbkNode*& b) const {
    if (a->AsLabelNode() != nullptr) {
        const bool fa = EnteredByFallingIn(*a);
        const bool fb = EnteredByFallingIn(*b);
        // One label reached by fall-through and one reached only by jumps have different code
        // before them, so the walk stops.
        if (fa != fb) return false;
        EbkNode* pa = EbkNode::PrevObjectNode(a);
        EbkNode* pb = EbkNode::PrevObjectNode(b);
        if (pa == nullptr || pb == nullptr) return false;
        // When neither label is fallen into, the walk may still go on into the block laid out
        // before it, provided both blocks end in a local jump. Those jumps become the next pair
        // and are checked like others.
        if (!fa && (a->FromCount() != b->FromCount() || !IsLocalJump(pa) || !IsLocalJump(pb))) return false;
        a = pa;
        b = pb;
        return true;
    }
    // Away from labels the walk follows the first control-flow predecessor, not the layout
    // neighbour.
    if (a->FromCount() == 0 || b->FromCount() == 0) return false;
    a = a->From(0);
    b = b->From(0);
    return true;
}

void EbkSequenceMatcher::Match() {
    EbkNode* a = range_.firstEnd;
    EbkNode* b = range_.secondEnd;
    while (a != nullptr && b != nullptr) {
        // Walks that meet, cross or come round a loop end: a node stands in one pair only.
        if (a == b || pairs_->first.count(a) != 0 || pairs_->second.count(b) != 0 || pairs_->second.count(a) != 0 ||
            pairs_->first.count(b) != 0)
            break;
        if (const EbkCodeNode* ca = a->AsCodeNode()) {
            const EbkCodeNode* cb = b->AsCodeNode();
            if (cb == nullptr) break;
            const bool branches = IsBranch(*ca) && IsBranch(*cb) &&
                                  ca->IsInterprocedural() == cb->IsInterprocedural() &&
                                  ca->Instruction()->IsSameKindOfBranch(*cb->Instruction());
            if (!branches && !IsSameNodes(*ca, *cb)) break;
        } else if (const EbkLabelNode* la = a->AsLabelNode()) {
            const EbkLabelNode* lb = b->AsLabelNode();
            // Predecessor counts must agree because Fails later compares the predecessors index by
            // index.
            if (lb == nullptr || la->Label()->HasFlag(BeLabel::kInterproceduralEntry) ||
                lb->Label()->HasFlag(BeLabel::kInterproceduralEntry) || a->FromCount() != b->FromCount())
                break;
        } else if (const EbkPadNode* pa = a->AsPadNode()) {
            const EbkPadNode* pb = b->AsPadNode();
            if (pb == nullptr || pb->Alignment() != pa->Alignment()) break;
        } else {
            break;
        }
        pairs_->Record(a, b);
        matched_ = true;
        if (!StepBack(a, b)) break;
    }
    Trim();
    if (pairs_->kept != 0)
        MeasureSecond();
    else
        matched_ = false;
}

// Both nodes must carry the same index, and it must lie below n: nodes recorded together as pair 4
// are paired for n = 5 but no longer for n = 4.
bool EbkSequenceMatcher::Paired(const EbkNode* a, const EbkNode* b, std::size_t n) const {
    const auto i = pairs_->first.find(a);
    const auto j = pairs_->second.find(b);
    return i != pairs_->first.end() && j != pairs_->second.end() && i->second == j->second && i->second < n;
}

bool EbkSequenceMatcher::DestinationPasses(const EbkNode* destination, std::size_t n) const {
    const auto i = pairs_->first.find(destination);
    const auto j = pairs_->second.find(destination);
    if (i == pairs_->first.end()) return true;
    if (i->second < n && j == pairs_->second.end()) return true;
    return j != pairs_->second.end() && j->second < n;
}

// Judges one pair as if only the first n pairs existed. A label fails unless each predecessor is
// paired with its counterpart inside that run, so a label whose predecessors were cut off is cut
// off too.
bool EbkSequenceMatcher::Fails(std::size_t index, std::size_t n) const {
    const auto& [a, b] = pairs_->pairs[index];
    if (a->AsLabelNode() != nullptr) {
        for (std::uint32_t k = 0; k < a->FromCount(); ++k)
            if (k >= b->FromCount() || !Paired(a->From(k), b->From(k), n)) return true;
        return false;
    }
    const EbkCodeNode* ca = a->AsCodeNode();
    // Plain instructions, pads and interprocedural branches were settled by the walk and cannot
    // fail here.
    if (ca == nullptr || !IsLocalBranch(*ca)) return false;
    const EbkCodeNode* cb = b->AsCodeNode();
    const bool tail = a == pairs_->pairs[0].first || b == pairs_->pairs[0].second;
    // A local conditional branch as a tail fails whatever its destination. Its index is 0, so Trim
    // then cuts the run to nothing and the match is given up.
    const bool conditionalTail = ca->Instruction()->IsConditionalBranch() && tail;
    const EbkNode* da = DestinationNode(*ca);
    const EbkNode* db = DestinationNode(*cb);
    if (da == db) return conditionalTail || mode_ == 0 || !DestinationPasses(da, n) || !DestinationPasses(db, n);
    // Different destinations are accepted only as partners within the run, where both branches go
    // to the same relative place.
    return conditionalTail || !Paired(da, db, n);
}

void EbkSequenceMatcher::Trim() {
    std::size_t n = pairs_->pairs.size();
    for (std::size_t i = 0; i < n;) {
        // A cut can invalidate pairs already passed, so checking restarts at the tails. With 6
        // pairs, where pair 2 branches to pair 5 and pair 4 fails, n becomes 4; on the second
        // round pair 2 has lost its destination and n becomes 2. Since n falls with each cut, the
        // loop ends.
        if (Fails(i, n)) {
            n = i;
            i = 0;
        } else {
            ++i;
        }
    }
    // Pairs that were cut stay in the list and both maps, which is why lookups compare indexes
    // with n instead of relying on presence.
    pairs_->kept = n;
    if (n == 0) return;
    range_.firstStart = pairs_->pairs[n - 1].first;
    range_.secondStart = pairs_->pairs[n - 1].second;
}

void EbkSequenceMatcher::MeasureSecond() {
    range_.total = range_.count = 0;
    // Follows layout order, both ends included, and counts every code node on the way. Labels and
    // pads add nothing.
    for (EbkNode* n = range_.secondStart; n != nullptr; n = n->Next()) {
        if (const EbkCodeNode* code = n->AsCodeNode()) {
            ++range_.count;
            range_.total += static_cast<std::uint32_t>(code->ByteSize());
        }
        if (n == range_.secondEnd) break;
    }
}

bool SequenceMatcher::IsSameNodes(const EbkCodeNode& first, const EbkCodeNode& second) const {
    const EbkGraph* a = GraphOf(first);
    const EbkGraph* b = GraphOf(second);
    if (a == nullptr || b == nullptr || first.Instruction() == nullptr || second.Instruction() == nullptr) return false;
    return handler_.IsSameInstruction(*a, *b, first, second, *first.Instruction(), *second.Instruction());
}

bool SequenceMatcher::IsWorthwhile(bool byteMode, std::uint32_t threshold) const {
    if (!Matched()) return false;
    const EbkCodeNode* a = Range().firstEnd->AsCodeNode();
    const EbkCodeNode* b = Range().secondEnd->AsCodeNode();
    if (a != nullptr && b != nullptr && a->IsInterprocedural() && b->IsInterprocedural() &&
        a->Instruction()->IsUnconditionalJump() && b->Instruction()->IsUnconditionalJump() && Range().count > 1)
        return true;
    // The threshold itself is not enough: with 8, a run of 8 bytes is refused and one of 9
    // accepted.
    return byteMode ? Range().total > threshold : Range().count > 1;
}

IntraSequenceMatcher::IntraSequenceMatcher(EbkNode* firstTail, EbkNode* secondTail, const EbkCrossCallHandler& handler)
    : SequenceMatcher(firstTail, secondTail, 1, handler) {
    EbkCodeNode* first = firstTail->AsCodeNode();
    EbkCodeNode* second = secondTail->AsCodeNode();
    if (first == nullptr || second == nullptr) return;
    if (first == second) {
        MsConsole::Instance().InternalError("SequenceMatcher", "SequenceMatcher::SequenceMatcher - identical nodes");
        return;
    }
    // The second tail is matched as it stands unless it is a local jump and the first is not.
    if (second->IsInterprocedural() || !second->Instruction()->IsUnconditionalJump() || IsLocalJump(first)) {
        Match();
        return;
    }
    // The jump is stepped over to the one instruction that leads to it.
    if (second->FromCount() != 1) return;
    EbkNode* source = second->From(0);
    // If the jump follows the first tail itself, stepping over it would compare that node with
    // itself.
    if (source == first || source->AsCodeNode() == nullptr) return;
    // Must come before Match, which starts from this end. The jump is thereby left out of the
    // range and its count.
    SetSecondEnd(source);
    skipped_ = true;
    Match();
}

bool IntraSequenceMatcher::IsSameNodes(const EbkCodeNode& first, const EbkCodeNode& second) const {
    return SequenceMatcher::IsSameNodes(first, second) && handler_.HaveSameNodeSets(first, second);
}

// One matched instruction suffices after a skipped jump, since the jump is not counted. This hides
// the base method rather than overriding it, so a call through a SequenceMatcher reference applies
// the stricter rule.
bool IntraSequenceMatcher::IsWorthwhile(bool byteMode, std::uint32_t threshold) const {
    return SequenceMatcher::IsWorthwhile(byteMode, threshold) || (skipped_ && Matched() && Range().count >= 1);
}
