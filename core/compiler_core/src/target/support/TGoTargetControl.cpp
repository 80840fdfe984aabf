/*
 * Answers the optimizer's target questions: which repeated expressions are worth keeping, how
 * statements merge, and which accesses may become bit operations. The two filters first apply
 * target refusals and pass what survives to the general GoTargetControl answer, so they can narrow
 * that answer but not widen it. Statement merging is handed on whole to TGoMergeStatements.
 */
#include "core/compiler_core/src/target/support/TGoTargetControl.h"

#include "core/compiler_core/src/target/support/TGoStatementMerging.h"

#include <algorithm>

#include "core/compiler_core/src/ir/PaType.h"
#include "core/compiler_core/src/optimizer/GoCvm.h"
#include "core/compiler_core/src/optimizer/GoCvmAdapter.h"
#include "core/compiler_core/src/target/support/TaGlobalState.h"

namespace {

constexpr int kMultiply = 15;
constexpr int kDivide = 16;
constexpr std::uint8_t kBank0 = 36;
constexpr std::uint8_t kBank1 = 37;
// Below this depth an expression is cheaper to compute again than to keep.
constexpr int kShallowDepth = 4;
// The depth a costly operation used more than once counts as.
constexpr int kCostlyDepth = 6;

// Counts levels of the expression tree, a leaf being 1: a + b gives 2, and (a + b) + c gives 3.
int Depth(const GoCvmAdapter& node) {
    int below = 0;
    GoCvmAdapter operand;
    if (node.HasOp1()) {
        node.Op1(operand);
        below = Depth(operand);
    }
    if (node.HasOp2()) {
        node.Op2(operand);
        below = std::max(below, Depth(operand));
    }
    return below + 1;
}

bool InRegisterBank(const quillc::PaType* type) {
    if (type == nullptr || !type->HasMemoryAttribute()) return false;
    const std::uint8_t memory = type->MemoryAttribute();
    return memory == kBank0 || memory == kBank1;
}

// A null type or one that is not a data type gives 0, which fails the size test on
// multiplications.
std::uint64_t SizeOf(const quillc::PaType* type) {
    const quillc::PaDataType* data = type != nullptr ? type->AsDataType() : nullptr;
    return data != nullptr ? data->Size() : 0;
}

}  // namespace

// Members are constructed before this body runs, so the base class receives the address of a
// finished object.
TGoTargetControl::TGoTargetControl() { SetSegmentNames(&segmentNames_); }

TGoTargetControl::~TGoTargetControl() = default;

bool TGoTargetControl::IsCseCandidate(const GoCvmAdapter& node, int useCount, const GoCseContext& context) const {
    int depth = Depth(node);
    // The pass hears of every candidate, whatever the answer; only the generic test below
    // decides with what it says.
    static_cast<void>(context.Decide(node));
    // A value typed in either register bank is refused at any depth, before its cost is looked at.
    if (InRegisterBank(node.Type())) return false;
    if (depth < kShallowDepth && useCount > 1) {
        const int operation = node.Operation();
        // A division a / b used twice has depth 2 and is raised to 6, so it passes the next test;
        // used once, it stays at 2 and is refused. A one-byte multiplication also stays at 2.
        if (operation == kDivide || (operation == kMultiply && SizeOf(node.Type()) >= 2)) depth = kCostlyDepth;
    }
    if (depth < kShallowDepth) return false;
    return GoTargetControl::IsCseCandidate(node, useCount, context);
}

bool TGoTargetControl::MergeStatements(GoFunctionOptimizer& function) const { return TGoMergeStatements(function); }

bool TGoTargetControl::AcceptsBitOperation(int operation, int width, const GoCvmAdapter& candidate,
                                           const quillc::PaType* field, const quillc::PaType* word,
                                           const GoCvmAdapter& address) const {
    constexpr int kBitLoad = 41;
    const quillc::PaIntegerType* integer = word != nullptr ? word->Underlying()->AsIntegerType() : nullptr;
    // Only a single bit within an 8-bit integer word qualifies, and its address must be known and
    // not that of an automatic.
    if (width != 1 || integer == nullptr || integer->BitCount() != 8 || address.Node() == nullptr ||
        address.Node()->Operation() == GoCvmConstants::kAutoAddress)
        return false;
    if (operation == kBitLoad && TaGlobalState::Instance().coreFamily != 1) {
        auto isTest = [](const GoCvm* node) {
            return node != nullptr &&
                   (node->Operation() == GoCvmConstants::kEqual || node->Operation() == GoCvmConstants::kNotEqual);
        };
        // The candidate or what it is compared with after conversions.
        GoCvm* node = candidate.Node();
        if (isTest(node)) return false;
        // Climbs from the bit load through conversions only. In (int)bit == 0 the first parent is
        // the conversion and the next is the comparison, so the load is refused; in (bit + 1) == 0
        // the addition ends the walk and the general answer decides.
        for (GoExprCvm* e = node != nullptr ? node->AsExpr() : nullptr; e != nullptr;) {
            GoCvm* parent = e->Parent();
            if (isTest(parent)) return false;
            e = parent != nullptr && parent->Operation() == GoCvmConstants::kConvert ? parent->AsExpr() : nullptr;
        }
    }
    return GoTargetControl::AcceptsBitOperation(operation, width, candidate, field, word, address);
}
