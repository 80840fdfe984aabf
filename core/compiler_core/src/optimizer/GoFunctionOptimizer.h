#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "core/compiler_core/src/optimizer/GoConstEval.h"
#include "core/compiler_core/src/optimizer/GoCvmList.h"
#include "core/compiler_core/src/optimizer/GoMaker.h"
#include "core/compiler_core/src/optimizer/GoSettings.h"
#include "core/compiler_core/src/optimizer/GoVar.h"

namespace quillc {
class PaFunctionSymbol;
class PaVariableSymbol;
}  // namespace quillc

class GoCtrlFlow;
class GoLiveness;
struct GoTargetControlRecord;

// The optimizer's driver of one function: its statements, variables, control-flow graph,
// maker and constant evaluator, its options, and the phases the module runs on it in turn.
// Between passes two flags record what must be brought up to date.
class GoFunctionOptimizer {
public:
    explicit GoFunctionOptimizer(quillc::PaFunctionSymbol* function);
    GoFunctionOptimizer(const GoFunctionOptimizer&) = delete;
    GoFunctionOptimizer& operator=(const GoFunctionOptimizer&) = delete;
    ~GoFunctionOptimizer();

    quillc::PaFunctionSymbol* Function() const { return function_; }
    GoVarTab& Variables() { return variables_; }
    GoCtrlFlow* Flow() const { return flow_.get(); }
    GoCvmList& Roots() { return roots_; }
    GoSimpleMaker& Maker() { return *maker_; }
    GoConstEval& Constants() { return constants_; }
    GoOptimizeOptions& Options() { return options_; }
    std::int32_t Level() const { return options_.Level(); }
    const std::vector<quillc::PaVariableSymbol*>& Parameters() const { return parameters_; }
    std::int32_t HighestInlineInstance() const { return highestInlineInstance_; }
    void SetHighestInlineInstance(std::int32_t value) { highestInlineInstance_ = value; }
    void MarkFlowStale() { flowStale_ = analysisStale_ = true; }

    // The function's statements (from its entry node on), parameters and options.
    void Configure(GoRootCvm* entry, const std::vector<quillc::PaVariableSymbol*>& parameters,
                   const GoOptimizeOptions& options, std::uint32_t value);

    void UpdateControlFlow(bool keepMarks);
    void UpdateAnalysis();
    // The dead-variable analysis, built when first asked after the last update.
    GoLiveness& Liveness();
    void Refresh();

    void Canonicalize(const GoTargetControlRecord& settings);
    void RewriteMisaligned(const GoTargetControlRecord& settings);
    void BuildControlFlow();
    void Optimize(const GoTargetControlRecord& settings);
    void LoopPhase();
    void LatePhase();
    void Finalize(const GoTargetControlRecord& settings);

private:
    void StandardSequence(const GoTargetControlRecord& settings);
    void Option0Step();
    void Propagate(int mode);

    quillc::PaFunctionSymbol* function_;
    GoVarTab variables_;
    std::unique_ptr<GoCtrlFlow> flow_;
    std::unique_ptr<GoLiveness> liveness_;
    GoCvmList roots_;
    std::vector<quillc::PaVariableSymbol*> parameters_;
    std::uint32_t configValue_ = 0;
    GoOptimizeOptions options_;
    std::int32_t highestInlineInstance_ = 0;
    bool analysisStale_ = true;
    bool flowStale_ = true;
    std::unique_ptr<GoSimpleMaker> maker_;
    GoConstEval constants_;
};
