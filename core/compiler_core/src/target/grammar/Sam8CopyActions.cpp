/*
 * Fills a rule's result record from the record below it. Each action stores just the fields it
 * passes up and leaves the rest of the result as it was. Those that read a level deeper go through
 * a checked child lookup.
 */
#include "ToolUtil/check/GeAssert.h"
#include "core/compiler_core/src/target/grammar/Sam8GrammarTables.h"

namespace {

// A copy that reads a child's record the derivation does not have means the rule's pattern
// and its copy action disagree: a broken grammar, reported rather than followed.
CgDerivation* Child(CgDerivation* record, bool left) {
    CgDerivation* child = record ? (left ? record->left : record->right) : nullptr;
    // If the check returns, callers get the null and skip the store that needed the child.
    GeAssert(child != nullptr, "Copy action without operand record");
    return child;
}

}  // namespace

void TaEmptyAction(CgDerivation*, CgDerivation*) {}

void TaCopyValueLeft(CgDerivation* below, CgDerivation* result) {
    result->value = below->value;
    result->left = below->left;
}

void TaCopyValueLeftRight(CgDerivation* below, CgDerivation* result) {
    result->value = below->value;
    result->left = below->left;
    result->right = below->right;
}

void TaCopyValue(CgDerivation* below, CgDerivation* result) { result->value = below->value; }

void TaCopyLeftValue(CgDerivation* below, CgDerivation* result) {
    if (CgDerivation* left = Child(below, true)) result->value = left->value;
}

void TaCopyRightValue(CgDerivation* below, CgDerivation* result) {
    if (CgDerivation* right = Child(below, false)) result->value = right->value;
}

void TaCopyLeftRight(CgDerivation* below, CgDerivation* result) {
    result->left = below->left;
    result->right = below->right;
}

// Needs two distinct records: with one record for both, the first store would overwrite left
// before the second line reads it.
void TaCopyLeftRightSwapped(CgDerivation* below, CgDerivation* result) {
    result->left = below->right;
    result->right = below->left;
}

void TaCopyValueLeftRightSwapped(CgDerivation* below, CgDerivation* result) {
    result->value = below->value;
    result->left = below->right;
    result->right = below->left;
}

// The value comes from below itself and only the children from one level down, so the value is
// copied before the left child is checked.
void TaCopyLeftChildren(CgDerivation* below, CgDerivation* result) {
    result->value = below->value;
    if (CgDerivation* left = Child(below, true)) {
        result->left = left->left;
        result->right = left->right;
    }
}

void TaCopyLeftRightValue(CgDerivation* below, CgDerivation* result) {
    CgDerivation* left = Child(below, true);
    if (CgDerivation* right = left ? Child(left, false) : nullptr) result->value = right->value;
}
