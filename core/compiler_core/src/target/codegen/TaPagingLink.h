#pragma once
#include "core/compiler_core/src/target/ops/TaTargetLink.h"

// The target link over the target's register-page, frame and call support and the
// runtime-routine labels.
// The function facts are set per function by whoever generates it.
class TaPagingLink : public TaTargetLink {
public:
    bool TwoOperandSetup(const char* routine, const TaOp& destination, const TaOp& source) override;
    void OperationCleanup() override;
    void MoveCleanup(bool paged) override;
    // An intrinsic instruction or a runtime-routine call (TaFuncSupport::GenIntrinsic).
    void GenIntrinsic(TaIntrinsic::Id id) override;
    void GenStackCleanup(bool force) override;
    void GenClearPage() override;
    void SetSourcePage(TaOp* page) override;
    void SetDestinationPage(TaOp* page) override;
    void ResetPage() override;
    void PageOfType(std::int32_t typeCode, TaOp* destination, bool highNibble) override;
    void GenPrologue() override;
    void GenEpilogue() override;
    void BeginArguments() override;
    void GenPush(std::int32_t size, TaOp* op) override;
    void GenPushBlock(const CgCvm& node, TaOp* source, TaOp* counter, TaOp* temporary) override;
    void GenCall(TaOp* callee, const EctBitSet& used) override;
    bool NoWordIncrement() override { return noWordIncrement_; }
    bool IsInterruptFunction() override { return interrupt_; }
    std::string FunctionName() override;

    void SetFunctionFacts(bool noWordIncrement, bool interrupt) {
        noWordIncrement_ = noWordIncrement;
        interrupt_ = interrupt;
    }

private:
    bool noWordIncrement_ = false;
    bool interrupt_ = false;
};
