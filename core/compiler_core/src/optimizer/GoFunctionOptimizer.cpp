#include "core/compiler_core/src/optimizer/GoFunctionOptimizer.h"

#include "core/compiler_core/src/optimizer/GoLiveness.h"

#include "core/compiler_core/src/optimizer/GoAutoIncrement.h"
#include "core/compiler_core/src/optimizer/GoBitOperations.h"
#include "core/compiler_core/src/optimizer/GoBoolExpansion.h"
#include "core/compiler_core/src/optimizer/GoCanonicalize.h"
#include "core/compiler_core/src/optimizer/GoCompoundAssignment.h"
#include "core/compiler_core/src/optimizer/GoCtrlFlow.h"
#include "core/compiler_core/src/optimizer/GoLoopOptimizerState.h"
#include "core/compiler_core/src/optimizer/GoMain.h"
#include "core/compiler_core/src/optimizer/GoPasses.h"
#include "core/compiler_core/src/optimizer/GoQMarkFormation.h"
#include "core/compiler_core/src/optimizer/GoTemporaryForwarding.h"

GoFunctionOptimizer::GoFunctionOptimizer(quillc::PaFunctionSymbol* function)
    : function_(function), maker_(std::make_unique<GoSimpleMaker>(this)), constants_(maker_.get()) {}

namespace {
// The transformation switch that lets the bit-operation recognition form fields of more than
// one bit.
constexpr int kBitOperationsSwitch = 11;
}  // namespace

GoFunctionOptimizer::~GoFunctionOptimizer() {
    liveness_.reset();
    flow_.reset();
    roots_.Clear();
}

void GoFunctionOptimizer::Configure(GoRootCvm* entry, const std::vector<quillc::PaVariableSymbol*>& parameters,
                                    const GoOptimizeOptions& options, std::uint32_t value) {
    roots_.Clear();
    roots_.Link(nullptr, entry);
    parameters_ = parameters;
    options_ = options;
    configValue_ = value;
}

void GoFunctionOptimizer::UpdateControlFlow(bool keepMarks) {
    if (!flowStale_ || flow_ == nullptr)
        return;
    do
        flow_->SimplifyJumps(keepMarks);
    while (flow_->UpdateOrder());
    flow_->UpdateTrees();
    flowStale_ = false;
    analysisStale_ = true;
}

// The analysis is rebuilt only when a pass asks for it, so updates that nobody reads cost
// nothing.
void GoFunctionOptimizer::UpdateAnalysis() {
    liveness_.reset();
    analysisStale_ = false;
}

GoLiveness& GoFunctionOptimizer::Liveness() {
    if (liveness_ == nullptr) {
        liveness_ = std::make_unique<GoLiveness>(*this);
        liveness_->Build();
    }
    return *liveness_;
}

void GoFunctionOptimizer::Refresh() {
    UpdateControlFlow(false);
    UpdateAnalysis();
}

void GoFunctionOptimizer::Canonicalize(const GoTargetControlRecord& settings) {
    GoCanonicalize(*this, settings.targetControl.get()).Function(roots_.Head());
}

void GoFunctionOptimizer::RewriteMisaligned(const GoTargetControlRecord& settings) {
    if (settings.switches[12] != 0)
        GoRewriteMisaligned(*this);
}

void GoFunctionOptimizer::BuildControlFlow() {
    if (Level() < 1)
        return;
    flow_ = std::make_unique<GoCtrlFlow>(maker_.get());
    flow_->Build(roots_);
    flowStale_ = true;
}

void GoFunctionOptimizer::Optimize(const GoTargetControlRecord& settings) {
    if (Level() < 1 || flow_ == nullptr)
        return;
    do
        flow_->SimplifyJumps(false);
    while (flow_->UpdateOrder());
    flow_->UpdateTrees();
    flowStale_ = false;
    UpdateAnalysis();
    if (GoDominatorWalkPass(*this))
        MarkFlowStale();
    if (GoPostChangePass(*this))
        MarkFlowStale();
    Refresh();
    if (GoTargetLoopPass(*this, 0, settings))
        MarkFlowStale();
    Refresh();
    while (GoRepeatedPass(*this)) {
        MarkFlowStale();
        Refresh();
        GoPostChangePass(*this);
    }
    Refresh();
    if (Level() >= 3)
        StandardSequence(settings);
}

void GoFunctionOptimizer::Option0Step() {
    if (options_.IsPassEnabled(0)) {
        if (GoOption0Pass(*this))
            MarkFlowStale();
        Refresh();
    }
}

void GoFunctionOptimizer::Propagate(int mode) {
    while (GoSimplifyExpressions(*this, constants_, mode)) {
        MarkFlowStale();
        UpdateControlFlow(false);
        UpdateAnalysis();
        GoPostChangePass(*this);
        UpdateAnalysis();
    }
}

void GoFunctionOptimizer::StandardSequence(const GoTargetControlRecord& settings) {
    Option0Step();
    Refresh();
    if (settings.switches[20] != 0 && GoOption20Pass(*this))
        MarkFlowStale();
    Refresh();
    GoPostChangePass(*this);
    Refresh();
    if (GoCopyPropagationScan(*this))
        MarkFlowStale();
    Refresh();
    Propagate(0);
    Refresh();
    Option0Step();
}

void GoFunctionOptimizer::LoopPhase() {
    if (Level() < 1)
        return;
    if (Level() >= 3) {
        Refresh();
        Option0Step();
        if (options_.IsPassEnabled(9)) {
            Propagate(0);
            GoLoopOptimizerState loops(*this);
            while (loops.Optimize()) {
                MarkFlowStale();
                UpdateControlFlow(true);
                UpdateAnalysis();
                Propagate(1);
            }
        }
        Refresh();
    }
    Refresh();
}

void GoFunctionOptimizer::LatePhase() {
    if (Level() < 1)
        return;
    if (Level() >= 3) {
        Refresh();
        GoDominatorWalkPass(*this);
        GoPostChangePass(*this);
        UpdateAnalysis();
        GoTargetLoopPass(*this, 1, GoMain::Instance().TargetControlRecord());
        Refresh();
        Propagate(2);
        UpdateAnalysis();
        Option0Step();
    }
    Refresh();
}

void GoFunctionOptimizer::Finalize(const GoTargetControlRecord& settings) {
    if (Level() < 1 || flow_ == nullptr)
        return;
    Refresh();
    if (GoFinalPassA(*flow_, settings))
        MarkFlowStale();
    Refresh();
    GoFinalPassB(*flow_);
    GoLevel3Pass(*this, constants_);
    if (GoBoolExpansion::Run(*this, *settings.targetControl)) Refresh();
    if (GoQMarkFormation::Run(*this, *settings.targetControl)) Refresh();
    GoAutoIncrement::Run(*this, *settings.targetControl);
    if (GoTemporaryForwarding::Run(*this)) Refresh();
    if (GoBitOperations(*this, *settings.targetControl, settings.switches[kBitOperationsSwitch] != 0).Run()) Refresh();
    GoTargetFunctionPass(*this);
    GoSettingsPass(*this);
    if (GoCompoundAssignment::Run(*this, *settings.targetControl)) Refresh();
    if (options_.IsPassEnabled(1))
        GoGcse(*this, settings);
    if (Level() >= 2 && options_.IsPassEnabled(22))
        GoOption22Pass(*this);
    MarkFlowStale();
    Refresh();
    flow_->Linearize(roots_, options_.IsPassEnabled(2));
}
