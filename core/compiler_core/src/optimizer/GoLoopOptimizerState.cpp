#include "core/compiler_core/src/optimizer/GoLoopOptimizerState.h"

#include <string>

#include "core/compiler_core/src/optimizer/GoBasicBlock.h"
#include "core/compiler_core/src/optimizer/GoCtrlFlow.h"
#include "core/compiler_core/src/optimizer/GoCvm.h"
#include "core/compiler_core/src/optimizer/GoFunctionOptimizer.h"
#include "core/compiler_core/src/optimizer/GoInductionStep.h"
#include "core/compiler_core/src/optimizer/GoInductionTests.h"
#include "core/compiler_core/src/optimizer/GoLoopAnalysisDump.h"
#include "core/compiler_core/src/optimizer/GoLoopCounter.h"
#include "core/compiler_core/src/optimizer/GoLoopIdiomReplacement.h"
#include "core/compiler_core/src/optimizer/GoLoopInfo.h"
#include "core/compiler_core/src/optimizer/GoLoopInvariantMotion.h"
#include "core/compiler_core/src/optimizer/GoLoopOptimizer.h"
#include "core/compiler_core/src/optimizer/GoLoopPeeler.h"
#include "core/compiler_core/src/optimizer/GoLoopScan.h"
#include "core/compiler_core/src/optimizer/GoLoopUnroller.h"
#include "core/compiler_core/src/optimizer/GoMain.h"
#include "core/compiler_core/src/optimizer/GoReassociate.h"
#include "core/compiler_core/src/optimizer/GoStrengthReduction.h"

namespace {

using State = GoLoopOptimizerState::State;

// The transformation switches the phases consult.
constexpr int kLoopUnrolling = 3;
constexpr int kCodeMotion = 5;
constexpr int kLoopCounter = 10;
constexpr int kPeeling = 15;
// The transformation of each loop in the second phase: its tests of the induction variable.
constexpr int kInductionTests = 16;

// Indexed by state × 3 + event.
constexpr State kTransitions[] = {
    State::kInvalid, State::kInvalid,       State::kInvalid,  // kInvalid
    State::kFirst,   State::kInvalid,       State::kInvalid,  // kStart
    State::kSecond,  State::kFirstChanged,  State::kInvalid,  // kFirst
    State::kSecond,  State::kFirstChanged,  State::kInvalid,  // kFirstChanged
    State::kThird,   State::kSecondChanged, State::kInvalid,  // kSecond
    State::kThird,   State::kSecondChanged, State::kInvalid,  // kSecondChanged
    State::kInvalid, State::kThird,         State::kInvalid,  // kThird
};
static_assert(sizeof(kTransitions) / sizeof(kTransitions[0]) == 7 * 3, "seven states, three events");

// Whether the driver must rebuild before the next phase: only after a change.
constexpr bool kRestart[] = {false, false, false, true, false, true, true};

}  // namespace

GoLoopOptimizerState::GoLoopOptimizerState(GoFunctionOptimizer& function)
    : function_(function), flow_(function.Flow()), state_(std::make_unique<State>(State::kStart)) {}

GoLoopOptimizerState::~GoLoopOptimizerState() = default;

GoLoopOptimizerState::State GoLoopOptimizerState::Send(Event event) {
    const auto index = static_cast<int>(*state_) * 3 + static_cast<int>(event);
    *state_ = kTransitions[index];
    if (*state_ == State::kInvalid) {
        const std::string text = "bad state transition (event " + std::to_string(static_cast<int>(event)) + ")";
        GoInternalError("GoLoopOptimizerState::Event", text.c_str());
    }
    return *state_;
}

void GoLoopOptimizerState::MarkChanged() {
    function_.MarkFlowStale();
    for (GoLoop* loop : loops_)
        if (GoLoopInfo* info = loop->LoopInfo()) info->SetAnalysis(nullptr);
    analysis_.reset();
    Send(Event::kChanged);
}

bool GoLoopOptimizerState::RestartHere() const { return kRestart[static_cast<int>(*state_)]; }

GoRootCvm* GoLoopOptimizerState::PreheaderJump(GoLoop* loop) {
    GoBasicBlock* header = loop->Header();
    GoBasicBlock* outside = nullptr;
    GoPredecessorIterator predecessors(header);
    while (GoBasicBlock* predecessor = predecessors.Next()) {
        if (predecessor->Loop() != nullptr && loop->IsAncestorOf(predecessor->Loop())) continue;
        if (outside != nullptr && outside != predecessor) return nullptr;
        outside = predecessor;
    }
    if (outside == nullptr) return nullptr;
    GoCvmList& list = outside->Statements();
    GoRootCvm* last = list.Last();
    if (last == nullptr || last->AsJump(GoCvmConstants::kGoto) == nullptr) return nullptr;
    GoRootCvm* before = last != list.Head() ? last->RawPrevious() : nullptr;
    if (before != nullptr && before->AsJump(GoCvmConstants::kJumpIfTrue) != nullptr) return nullptr;
    return last;
}

void GoLoopOptimizerState::BuildLoopInfos() {
    loops_.clear();
    flow_ = function_.Flow();
    analysis_.reset();
    GoLoop* root = flow_ != nullptr ? flow_->LoopTree() : nullptr;
    if (root == nullptr) return;
    GoInductionStep::ResetNumbering();
    analysis_ = std::make_unique<GoLoopAnalysis>();
    analysis_->Build(function_);
    // Outer loops first, so that each knows its parent's record.
    root->BuildChildLoopInfos(analysis_.get(), function_);
    for (GoBlockTree* node = root->FirstLeaf(); node != nullptr && node != root; node = node->NextPostOrder())
        loops_.push_back(static_cast<GoLoop*>(node));
    if (const auto& observer = GoMain::Instance().LoopObserver()) {
        std::vector<const GoLoopInfo*> infos;
        for (GoBlockTree* node = root->FirstChild(); node != nullptr && node != root;) {
            infos.push_back(static_cast<GoLoop*>(node)->LoopInfo());
            GoBlockTree* next = node->NextPreOrder();
            node = next != nullptr && root->IsAncestorOf(next) ? next : nullptr;
        }
        observer(GoDumpLoopAnalysis(function_, *analysis_, infos));
    }
}

bool GoLoopOptimizerState::Optimize() {
    BuildLoopInfos();
    const State state = Send(Event::kAdvance);
    switch (state) {
    case State::kFirst:
        Phase1();
        if (RestartHere()) {
            CleanUp();
            return true;
        }
        Send(Event::kAdvance);
        [[fallthrough]];
    case State::kSecond:
        Phase2();
        if (RestartHere()) {
            CleanUp();
            return true;
        }
        Send(Event::kAdvance);
        [[fallthrough]];
    case State::kThird:
        Phase3();
        CleanUp();
        return false;
    default:
        GoInternalError("GoLoopOptimizerState::Optimize", "bad state");
        CleanUp();
        return false;
    }
}

void GoLoopOptimizerState::Phase1() {
    for (GoLoop* loop : loops_) {
        GoLoopInfo* info = loop->LoopInfo();
        // Only innermost loops are peeled, and the copy goes behind the loop: what the other
        // loops' records hold stays true.
        if (function_.Options().IsPassEnabled(kPeeling) && GoLoopPeeler::Peel(*info, function_)) {
            MarkChanged();
            continue;
        }
        // A loop the target does as one of its idioms runs its body once; it asks the scan,
        // which holds until something changed the function.
        if (GoLoopIdiomReplacement::ReplaceLoopIdiom(*info, function_)) MarkChanged();
    }
}

void GoLoopOptimizerState::Phase2() {
    for (GoLoop* loop : loops_) {
        GoLoopInfo* info = loop->LoopInfo();
        // The loops inside changed statements of this one.
        info->Analyze();
        if (function_.Options().IsPassEnabled(kInductionTests) && GoInductionTests::Fold(*info, function_)) {
            MarkChanged();
            info->Analyze();
        }
        if (!function_.Options().IsPassEnabled(kCodeMotion)) continue;
        // Invariant operands grouped first, so that motion finds them in one subtree.
        if (GoReassociate::Run(*info, function_)) MarkChanged();
        if (GoLoopInvariantMotion::Run(*info, function_, PreheaderJump(loop))) MarkChanged();
    }
    // Unrolled last: the copies take the statements code motion left.
    if (!function_.Options().IsPassEnabled(kLoopUnrolling)) return;
    for (GoLoop* loop : loops_) {
        GoLoopInfo* info = loop->LoopInfo();
        info->Analyze();
        if (GoLoopUnroller::Unroll(*info, function_)) MarkChanged();
    }
}

void GoLoopOptimizerState::Phase3() {
    for (GoLoop* loop : loops_) {
        GoLoopInfo* info = loop->LoopInfo();
        if (function_.Options().IsPassEnabled(kLoopCounter)) {
            info->Analyze();
            // The induction expressions are reduced first: the counter then finds the loop's
            // variable read by nothing but its own test and update.
            if (GoStrengthReduction::Run(*info, function_, PreheaderJump(loop))) {
                MarkChanged();
                info->Analyze();
            }
            if (GoLoopCounter::Convert(*info, function_, PreheaderJump(loop)))
                MarkChanged();
            else
                // Known to go on when entered, the loop is tested at the end of each round only.
                GoLoopOptimizer::ForwardEntryJump(*info, *this);
        }
        // Its record is done with; the loops around it still read their own.
        loop->DeleteLoopInfo();
    }
}

void GoLoopOptimizerState::CleanUp() {
    for (GoLoop* loop : loops_) loop->DeleteLoopInfo();
    loops_.clear();
    analysis_.reset();
    // The records are gone: nothing names the nodes the transformations took out any more.
    GoLoopTempList::Clear();
}
