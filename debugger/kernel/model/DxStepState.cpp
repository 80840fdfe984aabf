/*
 * Caches one statement analysis and keeps a stack of statements, both guarded by the same
 * recursive lock. CollectAnalysis runs the process-wide analyzer when the cache is stale, Assign
 * fills the cache directly, and Invalidate only marks it, leaving the stack alone.
 */
#include "debugger/kernel/model/DxStepState.h"

#include <atomic>

namespace {

std::atomic<DxStepState::Analyzer> installedAnalyzer{nullptr};

}  // namespace

// Returns the previous analyzer so that a caller can restore it. Analyses already cached stay in
// use until they are invalidated.
DxStepState::Analyzer DxStepState::SetAnalyzer(Analyzer analyzer) { return installedAnalyzer.exchange(analyzer); }

void DxStepState::CollectAnalysis(const DuContext& context, Analysis& out) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (stale_) {
        analysis_ = Analysis();
        if (const Analyzer analyzer = installedAnalyzer.load()) analyzer(context, analysis_);
        // Cleared only after the analyzer returns, so one that throws leaves the state stale and
        // the next call tries again.
        stale_ = false;
    }
    out = analysis_;
}

void DxStepState::Invalidate() {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    stale_ = true;
}

void DxStepState::Assign(const Analysis& analysis) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    analysis_ = analysis;
    stale_ = false;
}

bool DxStepState::IsStale() {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    return stale_;
}

void DxStepState::Push(const DuStatementPtr& statement) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    steps_.push_back(statement);
}

// An empty stack gives a null pointer.
DuStatementPtr DxStepState::Top() {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    return steps_.empty() ? DuStatementPtr() : steps_.back();
}

void DxStepState::Pop() {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (!steps_.empty()) steps_.pop_back();
}

bool DxStepState::HasSteps() {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    return !steps_.empty();
}

void DxStepState::Clear() {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    steps_.clear();
}
