/*
 * Decides whether an analysed loop fits one of the idioms registered for its kind. The registry
 * picks a list by the query's kind and tries its descriptors until one fits. A descriptor looks
 * through the expression tree for its anchor, step and tail operations, in that order, then
 * compares the variant and fits the operand types to its argument codes. The result is handed over
 * only after all these tests pass, and the tree is not changed.
 */
#include "core/compiler_core/src/optimizer/GoLoopIdiomDescriptor.h"

#include "core/compiler_core/src/ir/PaType.h"
#include "core/compiler_core/src/optimizer/GoCvm.h"
#include "core/compiler_core/src/optimizer/GoLoopSupport.h"

namespace {

// Null when the parent is not an expression, so a search upwards ends at the enclosing statement.
GoExprCvm* ParentOf(GoExprCvm* node) {
    GoCvm* parent = node != nullptr ? node->Parent() : nullptr;
    return parent != nullptr ? parent->AsExpr() : nullptr;
}

// The node itself when its operation is `code`, else the other operand of its parent when that
// one's is.
GoExprCvm* FindOperationNear(GoExprCvm* node, std::uint16_t code) {
    if (node == nullptr) return nullptr;
    if (node->Operation() == code) return node;
    GoExprCvm* parent = ParentOf(node);
    if (parent == nullptr) return nullptr;
    // Only the sibling itself is compared, not the nodes below it.
    GoExprCvm* other = parent->Op1() == node ? parent->Op2() : parent->Op1();
    return other != nullptr && other->Operation() == code ? other : nullptr;
}

// The operand's type when it takes the code: any type for 0, else a type of that byte size.
const quillc::PaType* ArgumentTypeFor(const quillc::PaType* operand, std::uint16_t code) {
    if (operand == nullptr) return nullptr;
    if (code == 0) return operand;
    const quillc::PaDataType* data = operand->AsDataType();
    return data != nullptr && data->Size() == code ? operand : nullptr;
}

}  // namespace

bool IsLoopIdiomKindWithAddress(std::int32_t kind) { return kind >= 0 && kind <= 4; }

// Bound and variant mark start at 0: without SetVariant the descriptor fits only queries whose own
// mark is 0.
GoLoopIdiomDescriptor::GoLoopIdiomDescriptor(std::int32_t kind, std::uint32_t routine, std::uint16_t anchorCode,
                                             std::uint16_t stepCode, std::uint32_t tailCode, std::uint16_t firstType,
                                             std::uint16_t secondType, std::uint16_t thirdType)
    : kind_(kind), routine_(routine), anchorCode_(anchorCode), stepCode_(stepCode), tailCode_(tailCode),
      firstType_(firstType), secondType_(secondType), thirdType_(thirdType) {}

GoExprCvm* GoLoopIdiomDescriptor::FindAnchor(GoExprCvm* nodeA, GoExprCvm* nodeB) const {
    if (nodeB == nullptr) return nullptr;
    if (nodeB->Operation() == anchorCode_) return nodeB;
    GoExprCvm* parentA = ParentOf(nodeA);
    GoExprCvm* parentB = ParentOf(nodeB);
    // Away from node B itself, the anchor is sought only when both nodes have a parent expression
    // and B's parent counts at least as many nodes as A's.
    if (kind_ < 0 || kind_ > 11 || parentA == nullptr || parentB == nullptr ||
        parentB->NodeCount() < parentA->NodeCount())
        return nullptr;
    return FindOperationNear(parentB, anchorCode_);
}

GoExprCvm* GoLoopIdiomDescriptor::FindStep(GoExprCvm* nodeA) const {
    if (nodeA == nullptr) return nullptr;
    if (nodeA->Operation() == stepCode_) return nodeA;
    GoExprCvm* parent = ParentOf(nodeA);
    if (parent == nullptr) return nullptr;
    // The kind sets how far the search goes. Kinds 0 to 2 walk from the parent to the end of the
    // evaluation order and look at each node's sibling too; 3 and 4 start behind the parent and
    // test the nodes alone; the others try just the parent and its sibling.
    switch (kind_) {
    case 0:
    case 1:
    case 2:
        for (GoExprCvm* node = parent; node != nullptr; node = node->NextInEvaluationOrder())
            if (GoExprCvm* found = FindOperationNear(node, stepCode_)) return found;
        return nullptr;
    case 3:
    case 4:
        for (GoExprCvm* node = parent->NextInEvaluationOrder(); node != nullptr; node = node->NextInEvaluationOrder())
            if (node->Operation() == stepCode_) return node;
        return nullptr;
    default: return FindOperationNear(parent, stepCode_);
    }
}

GoExprCvm* GoLoopIdiomDescriptor::FindTail(const GoLoopIdiomQuery& query) const {
    GoExprCvm* start = query.tailStart;
    if (start == nullptr) return nullptr;
    if (bound_ != 0) {
        // The bound as a value of the tail start's type: checked only when it is one.
        const quillc::PaType* type = start->Type();
        // A bound of 300 does not fit an unsigned 8-bit type, so it is not checked there; in a
        // 16-bit type it is, and a query without a constant then fails.
        if (GoWrapTo(bound_, type) == bound_) {
            if (!query.constant || GoWrapTo(*query.constant, type) > bound_) return nullptr;
        }
    }
    const auto code = static_cast<std::uint16_t>(tailCode_ & 0xFFFF);
    for (GoExprCvm* node = start; node != nullptr; node = node->NextInEvaluationOrder())
        if (node->Operation() == code) return node;
    return nullptr;
}

bool GoLoopIdiomDescriptor::Match(const GoLoopIdiomQuery& query, GoLoopIdiomMatch& match) const {
    if (query.kind != kind_) return false;
    GoExprCvm* anchor = FindAnchor(query.nodeA, query.nodeB);
    GoExprCvm* step = anchor != nullptr ? FindStep(query.nodeA) : nullptr;
    GoExprCvm* tail = step != nullptr ? FindTail(query) : nullptr;
    if (tail == nullptr) return false;
    // The value counts only when the marks agree and are not 0.
    if (variantMark_ != query.variantMark || (variantMark_ != 0 && variantValue_ != query.variantValue)) return false;
    GoLoopIdiomMatch result;
    result.firstType = ArgumentTypeFor(query.firstOperand, firstType_);
    result.secondType = query.secondOperand != nullptr ? ArgumentTypeFor(query.secondOperand, secondType_) : nullptr;
    result.thirdType = query.thirdOperand != nullptr ? ArgumentTypeFor(query.thirdOperand, thirdType_) : nullptr;
    // Reads `result` by reference, so it can be asked again after a swap. An operand the query
    // lacks is not missing, except the first, which is required.
    const auto missing = [&] {
        return result.firstType == nullptr || (query.secondOperand != nullptr && result.secondType == nullptr) ||
               (query.thirdOperand != nullptr && result.thirdType == nullptr);
    };
    // With codes 4 and 1 and operands of 1 and 4 bytes the straight order fails, but the swapped
    // one fits. The types then stand in the routine's argument order, and the flag records the
    // exchange.
    if (missing() && SwapsFirstTwo() && query.secondOperand != nullptr) {
        result.firstType = ArgumentTypeFor(query.secondOperand, firstType_);
        result.secondType = ArgumentTypeFor(query.firstOperand, secondType_);
        result.firstTwoSwapped = true;
    } else if (missing() && SwapsLastTwo() && query.thirdOperand != nullptr) {
        // The first type is kept from the straight try, so this swap cannot help when the first
        // operand failed.
        result.secondType = ArgumentTypeFor(query.thirdOperand, secondType_);
        result.thirdType = ArgumentTypeFor(query.secondOperand, thirdType_);
        result.lastTwoSwapped = true;
    }
    if (missing()) return false;
    result.routine = routine_;
    result.step = step;
    result.anchor = anchor;
    result.tail = tail;
    match = result;
    return true;
}

int GoLoopIdioms::Add(const GoLoopIdiomDescriptor& descriptor) {
    if (descriptor.Kind() < 0 || descriptor.Kind() >= KindCount) return -1;
    std::vector<GoLoopIdiomDescriptor>& list = lists_[descriptor.Kind()];
    list.push_back(descriptor);
    any_ = true;
    return static_cast<int>(list.size()) - 1;
}

bool GoLoopIdioms::Match(const GoLoopIdiomQuery& query, GoLoopIdiomMatch& match) const {
    if (query.kind < 0 || query.kind >= KindCount) return false;
    for (const GoLoopIdiomDescriptor& descriptor : lists_[query.kind])
        if (descriptor.Match(query, match)) return true;
    return false;
}
