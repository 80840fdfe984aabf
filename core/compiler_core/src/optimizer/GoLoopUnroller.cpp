#include "core/compiler_core/src/optimizer/GoLoopUnroller.h"

#include <algorithm>
#include <vector>

#include "core/compiler_core/src/optimizer/GoBasicBlock.h"
#include "core/compiler_core/src/optimizer/GoConstEval.h"
#include "core/compiler_core/src/optimizer/GoCvm.h"
#include "core/compiler_core/src/optimizer/GoFunctionOptimizer.h"
#include "core/compiler_core/src/optimizer/GoLoopInfo.h"
#include "core/compiler_core/src/optimizer/GoLoopOptimizer.h"
#include "core/compiler_core/src/optimizer/GoLoopOptimizerState.h"
#include "core/compiler_core/src/optimizer/GoMain.h"
#include "core/compiler_core/src/optimizer/GoMaker.h"

namespace {

using C = GoCvmConstants;

// The copies share the loop's variables: they run one after the other, so a temporary set
// ahead of the loop and read in the body stays one, and one the body sets is set again before
// each copy reads it.
class GoSharedUnrollMaker final : public GoUnrollMaker {
public:
    GoSharedUnrollMaker(GoFunctionOptimizer* context, GoBasicBlock* target) : GoUnrollMaker(context, target, nullptr) {}
    GoCvm* Clone(GoVarAddrCvm* node) override {
        return new GoVarAddrCvm(node->Operation(), node->Variable(), node->Type());
    }
};

// A loop in one of the two shapes the unroller copies: the stretches of statements of the
// header (top-test shape only) and of the body, the exit branch E, its partner P (the jump that
// leaves), the back jump J and the statement before which copies go.
struct Shape {
    bool topTest = false;
    std::vector<GoRootCvm*> head;
    std::vector<GoRootCvm*> body;
    GoJumpCvm* exit = nullptr;
    GoJumpCvm* partner = nullptr;
    GoJumpCvm* back = nullptr;
    GoRootCvm* insertBefore = nullptr;
};

bool Leaves(GoLoopInfo& info, GoJumpCvm* jump) { return info.BranchLeavesLoop(jump); }

// The statements of a block from the one after its label up to (without) `end`; false when one
// is not a statement a copy may hold.
bool Stretch(GoBasicBlock* block, GoRootCvm* end, bool skipSteps, std::vector<GoRootCvm*>& out) {
    GoCvmList& list = block->Statements();
    GoRootCvm* root = list.Head();
    if (root == nullptr || root->AsLabel() == nullptr) return false;
    for (root = root->Next(list.Head()); root != nullptr && root != end; root = root->Next(list.Head())) {
        if (root->AsSync() != nullptr && root->AsSyncInlineCall() == nullptr) {
            if (!skipSteps) out.push_back(root);
            continue;
        }
        if (root->Operation() != C::kExpressionStatement) return false;
        out.push_back(root);
    }
    return root == end;
}

bool FindShape(GoLoopInfo& info, Shape& shape) {
    GoBasicBlock* header = info.Header();
    const std::vector<GoBasicBlock*>& blocks = info.Blocks();
    GoCvmList& list = header->Statements();
    GoRootCvm* last = list.Last();
    if (last == nullptr || last == list.Head() || last->AsJump(C::kGoto) == nullptr) return false;
    GoJumpCvm* final = last->AsJump();
    GoJumpCvm* branch = last->RawPrevious()->AsJump(C::kJumpIfTrue);
    if (branch == nullptr) return false;
    if (blocks.size() == 1 && header->PredecessorCount() == 2) {
        // One of the two leaves, the other goes back to the top.
        GoLabelCvm* top = header->LeadingLabel();
        const bool finalLeaves = Leaves(info, final);
        if (finalLeaves == Leaves(info, branch) || (finalLeaves ? branch : final)->Target() != top) return false;
        shape.exit = branch;
        if (finalLeaves) {
            shape.partner = final;
            shape.back = branch;
        } else {
            shape.partner = branch;
            shape.back = final;
        }
        shape.insertBefore = branch;
        return Stretch(header, branch, false, shape.body);
    }
    if (blocks.size() != 2 || !Leaves(info, branch) || Leaves(info, final)) return false;
    GoBasicBlock* body = blocks[0] == header ? blocks[1] : blocks[0];
    GoCvmList& bodyList = body->Statements();
    GoRootCvm* bodyLast = bodyList.Last();
    GoJumpCvm* back = bodyLast != nullptr ? bodyLast->AsJump(C::kGoto) : nullptr;
    if (final->Target() == nullptr || final->Target()->Owner() != body || back == nullptr ||
        back->Target() != header->LeadingLabel())
        return false;
    shape.topTest = true;
    shape.exit = shape.partner = branch;
    shape.back = back;
    shape.insertBefore = back;
    return Stretch(header, branch, true, shape.head) && Stretch(body, back, false, shape.body);
}

int BodySize(const Shape& shape) {
    int size = 0;
    for (const auto* stretch : {&shape.head, &shape.body})
        for (GoRootCvm* root : *stretch) size += root->NodeCount();
    return size;
}

// Copies the statements before `before`, in `before`'s block.
void CopyStretch(const std::vector<GoRootCvm*>& roots, GoRootCvm* before, GoFunctionOptimizer& function) {
    GoBasicBlock* block = before->Owner();
    GoSharedUnrollMaker maker(&function, block);
    for (GoRootCvm* root : roots) {
        GoCvm* cloned = root->Accept(maker);
        GoRootCvm* copy = cloned != nullptr ? cloned->RootCvm() : nullptr;
        if (copy == nullptr) continue;
        copy->SetOwner(block);
        block->Statements().Link(before, copy);
    }
}

void CopyRound(const Shape& shape, GoRootCvm* before, GoFunctionOptimizer& function) {
    CopyStretch(shape.head, before, function);
    CopyStretch(shape.body, before, function);
}

// The exit branch decides the way out: when the body runs once more it never leaves (the back
// jump now leaves instead), and the back jump goes where the partner goes.
void FoldLoopExit(bool once, const Shape& shape) {
    const bool value = once ? shape.exit->Target() != shape.partner->Target() : shape.exit == shape.partner;
    GoExprCvm* condition = shape.exit->Expression();
    condition->ReplaceBy(GoConstEval::MakeIntConstant(value ? 1 : 0, condition->Type()));
    GoLoopTempList::Push(condition);
    shape.back->SetTarget(shape.partner->Target());
}

}  // namespace

std::int64_t GoLoopUnroller::ChooseUnrollCount(std::uint64_t count, std::int32_t bodySize, bool withRemainder,
                                               std::int32_t sizeLimit, std::int32_t factorLimit, bool topTest,
                                               bool& full) {
    full = false;
    if (bodySize <= 0 || sizeLimit <= 0) return 0;
    const auto limit = static_cast<std::uint32_t>(sizeLimit);
    const auto size = static_cast<std::uint32_t>(bodySize);
    if (limit / 2 < size) return 0;
    std::int64_t k = withRemainder ? (limit - size) / size : limit / size;
    k = std::min<std::int64_t>(k, factorLimit);
    std::uint64_t runs = count;
    if (!topTest) ++runs;
    if (withRemainder) {
        if (runs == 0) return 0;
        --runs;
    }
    if (k >= 0 && static_cast<std::uint64_t>(k) >= runs) {
        k = static_cast<std::int64_t>(runs);
        full = true;
    }
    // No copies at all (a factor limit of 0, or nothing left to run) unrolls nothing.
    if (k < 1) {
        full = false;
        return 0;
    }
    while (runs % static_cast<std::uint64_t>(k) != 0) {
        if (k < 2) return k - 1;
        --k;
    }
    return k - 1;
}

bool GoLoopUnroller::Unroll(GoLoopInfo& info, GoFunctionOptimizer& function) {
    if (!info.IsAnalyzable() || !info.IsInnermost() || !info.HasExactCount() || info.ExitCount() != 1 ||
        !info.Entered() || !info.BlockLeavesLoop(info.Header()))
        return false;
    Shape shape;
    if (!FindShape(info, shape)) return false;
    const int size = BodySize(shape);
    if (size <= 0) return false;
    const std::uint64_t count = info.ExactCount();
    const bool once = shape.topTest;
    if (count == (once ? 1u : 0u)) {
        CopyStretch(shape.head, shape.insertBefore, function);
        FoldLoopExit(once, shape);
        function.MarkFlowStale();
        return true;
    }
    const bool forSpeed = function.Options().ForSpeed();
    const GoTargetControlRecord& settings = GoMain::Instance().TargetControlRecord();
    const std::int32_t sizeLimit = settings.LoopSizeLimit(forSpeed);
    const std::int32_t factorLimit = settings.UnrollFactor(forSpeed);
    bool full = false;
    std::int64_t copies = ChooseUnrollCount(count, size, false, sizeLimit, factorLimit, shape.topTest, full);
    if (!forSpeed && !full) return false;
    if (copies > 0 || full) {
        for (std::int64_t i = 0; i < copies; ++i) CopyRound(shape, shape.insertBefore, function);
        if (full) {
            CopyStretch(shape.head, shape.insertBefore, function);
            FoldLoopExit(once, shape);
        }
        function.MarkFlowStale();
        return true;
    }
    copies = ChooseUnrollCount(count, size, true, sizeLimit, factorLimit, shape.topTest, full);
    GoRootCvm* ahead = GoLoopOptimizerState::PreheaderJump(info.Loop());
    if (copies <= 0 || ahead == nullptr) return false;
    // The first round runs ahead of the loop; its test holds, since the loop is entered.
    CopyRound(shape, ahead, function);
    for (std::int64_t i = 0; i < copies; ++i) CopyRound(shape, shape.insertBefore, function);
    function.MarkFlowStale();
    return true;
}
