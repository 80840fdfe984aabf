/*
 * Writes the results of the loop analysis as text: a line for each loop, then one for each
 * induction phi, then lines for expressions inside loops that the analysis could say something
 * about. The Dumper names the loops when it is built and collects all output in one stream. Info
 * must run before Statements, because it also records the loop data from which the value ranges
 * are taken. Nothing here changes the function.
 */
#include "core/compiler_core/src/optimizer/GoLoopAnalysisDump.h"

#include <map>
#include <sstream>

#include "core/compiler_core/src/ir/PaSymbol.h"
#include "core/compiler_core/src/optimizer/GoBasicBlock.h"
#include "core/compiler_core/src/optimizer/GoCtrlFlow.h"
#include "core/compiler_core/src/optimizer/GoCvm.h"
#include "core/compiler_core/src/optimizer/GoDefiningLoopMap.h"
#include "core/compiler_core/src/optimizer/GoFunctionOptimizer.h"
#include "core/compiler_core/src/optimizer/GoInductionStep.h"
#include "core/compiler_core/src/optimizer/GoInductionTable.h"
#include "core/compiler_core/src/optimizer/GoLoopInfo.h"
#include "core/compiler_core/src/optimizer/GoLoopScan.h"
#include "core/compiler_core/src/optimizer/GoLoopScanInfo.h"
#include "core/compiler_core/src/optimizer/GoLoopSupport.h"
#include "core/compiler_core/src/optimizer/GoTreeDump.h"
#include "core/compiler_core/src/optimizer/GoVar.h"

namespace {

using C = GoCvmConstants;

class Dumper {
public:
    Dumper(GoFunctionOptimizer& function, const GoLoopAnalysis& analysis) : function_(function), analysis_(analysis) {
        // Loops are named by their place in the loop tree's pre-order; L0 is the function.
        GoLoop* root = function.Flow()->LoopTree();
        int number = 0;
        // Without the ancestor test the pre-order walk could run on past the subtree of the root.
        for (GoBlockTree* node = root; node != nullptr && (node == root || root->IsAncestorOf(node));
             node = node->NextPreOrder())
            names_[node] = number++;
    }

    std::string Loop(const GoBlockTree* loop) const {
        // A loop outside the tree, or a null one, prints as L? instead of failing.
        auto found = names_.find(loop);
        return found != names_.end() ? "L" + std::to_string(found->second) : "L?";
    }

    void Info(const GoLoopInfo& info) {
        // Only the pointer is kept, so the infos must outlive the dumper.
        infos_[info.Loop()] = &info;
        out_ << "  loop " << Loop(info.Loop()) << " header B" << info.Header()->Index() << " in "
             << Loop(info.Loop()->Parent()) << ": exits " << info.ExitCount();
        if (GoVar* variable = info.InductionVariable())
            out_ << ", variable " << GoLoopVariableName(variable) << " step " << info.Step() << " from "
                 << info.InitialValue();
        // An exact count makes the maximum redundant, so the maximum appears only without one. An
        // entered loop with exact count 10 prints "count 10 entered"; without an exact count,
        // "entered" stands alone.
        if (info.HasExactCount())
            out_ << ", count " << info.ExactCount() << (info.Entered() ? " entered" : "");
        else if (info.Entered())
            out_ << ", entered";
        if (info.HasMaxTripCount() && !info.HasExactCount()) out_ << ", at most " << info.MaxTripCount();
        if (GoExprCvm* count = info.CountExpression()) out_ << ", counted " << GoDumpExpression(count);
        if (GoCmpCvm* guard = info.EntryGuard()) out_ << " if " << GoDumpExpression(guard);
        if (const auto limit = info.LimitValue()) out_ << ", last " << *limit;
        out_ << '\n';
    }

    // Lists the phis in the order of their sequence numbers. Validity is asked first, as the step
    // of a record that is no induction means nothing; a valid record may still have had no step
    // seen.
    void Records() {
        for (const auto& [sequence, record] : analysis_.Inductions().Records()) {
            GoVar* variable = record->Phi()->Variable();
            out_ << "  phi " << GoLoopVariableName(variable) << " #" << sequence << " of " << Loop(record->Loop())
                 << ": ";
            if (!record->IsValid())
                out_ << "no induction";
            else if (!record->StepSeen())
                out_ << "no step";
            else
                out_ << "step " << record->Step();
            out_ << ", " << Initial(record->Definition()) << '\n';
        }
    }

    void Statements() {
        for (GoBasicBlock* block = function_.Flow()->FirstBlock(); block != nullptr; block = block->LayoutNext()) {
            GoLoop* loop = block->Loop();
            // Skips blocks that belong only to the function as a whole (L0) and blocks the
            // dominator tree does not hold.
            if (loop == nullptr || loop->Parent() == nullptr || block->DominatorNode() == nullptr) continue;
            GoCvmList& list = block->Statements();
            for (GoRootCvm* root = list.Head(); root != nullptr; root = root->Next(list.Head())) {
                // Loads are reported at any depth, so in `x = y` the load of y appears twice, once
                // as "read" and once as "value".
                GoForEachNode(root, [&](GoExprCvm* node) {
                    if (node->Operation() == C::kLoad) Expression(block, "read", node);
                });
                if (GoRootExprCvm* statement = root->AsRootExpr(C::kExpressionStatement)) {
                    GoExprCvm* store = statement->Expression();
                    if (store != nullptr && store->Operation() == C::kStore && store->Op2() != nullptr) {
                        // A store straight to a variable has an address of no interest; only
                        // computed addresses are shown.
                        if (store->Op1()->AsVarAddr() == nullptr) Expression(block, "address", store->Op1());
                        Expression(block, "value", store->Op2());
                    }
                } else if (GoJumpCvm* jump = root->AsJump(C::kJumpIfTrue)) {
                    // Only branches on a comparison are listed, each side on its own line, since
                    // those are the tests that can bound a loop.
                    GoExprCvm* condition = jump->Expression();
                    if (condition != nullptr && condition->AsCmp() != nullptr) {
                        Expression(block, "compared", condition->Op1());
                        Expression(block, "compared", condition->Op2());
                    }
                }
            }
        }
    }

    std::string Text() const { return out_.str(); }
    std::ostringstream& Out() { return out_; }

private:
    // Describes the definition that enters the loop, from the least known to the most: none,
    // another phi, a stored integer constant with its value, or else just a definition.
    std::string Initial(GoRootCvm* definition) const {
        if (definition == nullptr) return "no initial definition";
        if (definition->AsPhi() != nullptr) return "initial phi";
        GoRootExprCvm* statement = definition->AsRootExpr(C::kExpressionStatement);
        GoExprCvm* store = statement != nullptr ? statement->Expression() : nullptr;
        if (store != nullptr && store->Operation() == C::kStore && store->Op2() != nullptr && store->Op2()->AsConst())
            if (const auto value = GoIntegerValue(store->Op2()->AsConst())) return "initial " + std::to_string(*value);
        return "initial definition";
    }

    // Prints one expression with whatever is known of it: the loop it is invariant in, its
    // induction form, and its range.
    void Expression(GoBasicBlock* block, const char* what, GoExprCvm* node) {
        if (node == nullptr || node->AsConst() != nullptr) return;
        GoBlockTree* defining = analysis_.InvariantLoop(node);
        GoLoopScanInfo form;
        GoLoop* inductionLoop = analysis_.AnalyzeExpression(node, form);
        // Expressions with no finding are dropped to keep the dump short, except compared ones,
        // which are printed even when nothing is known about them.
        if (defining == nullptr && inductionLoop == nullptr && std::string(what) != "compared") return;
        out_ << "  B" << block->Index() << ' ' << what << ' ' << GoDumpExpression(node) << ':';
        if (defining != nullptr) out_ << " invariant in " << Loop(defining);
        if (inductionLoop != nullptr) out_ << " form " << form.Describe() << " of " << Loop(inductionLoop);
        // The range comes from the info of the innermost loop around the block. If the caller
        // passed no info for that loop, the range is left out.
        auto info = infos_.find(block->Loop());
        if (info != infos_.end() && node->Type() != nullptr) {
            const auto full = GoScalarRange(node->Type());
            const auto range = info->second->ValueRange(node, node->Type(), false);
            // A range equal to that of the type tells nothing: for an unsigned 8-bit value [0,
            // 255] is omitted, while [0, 9] is printed.
            if (range && full && *range != *full) out_ << " range [" << range->first << ", " << range->second << "]";
        }
        out_ << '\n';
    }

    GoFunctionOptimizer& function_;
    const GoLoopAnalysis& analysis_;
    std::map<const GoBlockTree*, int> names_;
    std::map<const GoBlockTree*, const GoLoopInfo*> infos_;
    std::ostringstream out_;
};

}  // namespace

std::string GoDumpLoopAnalysis(GoFunctionOptimizer& function, const GoLoopAnalysis& analysis,
                               const std::vector<const GoLoopInfo*>& infos) {
    // Tested before the Dumper is made, because its constructor uses the flow graph and the loop
    // tree unchecked. Such a function gives an empty text without even the title line.
    if (function.Flow() == nullptr || function.Flow()->LoopTree() == nullptr) return {};
    Dumper dumper(function, analysis);
    dumper.Out() << "loop analysis " << function.Function()->Name() << '\n';
    for (const GoLoopInfo* info : infos) dumper.Info(*info);
    dumper.Records();
    dumper.Statements();
    return dumper.Text();
}
