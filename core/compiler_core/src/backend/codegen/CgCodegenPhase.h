#pragma once
#include <cstdint>
#include <functional>
#include <memory>

#include "core/compiler_core/src/backend/forest/CgLocationSet.h"
#include "core/compiler_core/src/backend/forest/CgTreeRewriter.h"

class CgInterface;
class CgLocation;
class CgRegisterAllocation;
class VariableLocationRecorder;

// The code-emission phase: the same reduction as the register-allocation phase, now with the
// code actions, which take the allocator's registers in the order the first phase asked for
// them. Around it the phase emits the spill and reload code of values that survive a second
// operand, and records for the debug information where each variable part lives from one
// statement to the next.
class CgCodegenPhase : public CgTreeRewriter {
public:
    // Says of a rule whose code action is absent whether that is right (a rule with nothing to
    // emit); any other absent action is an internal error, never a silently empty function.
    using EmptyActionTest = std::function<bool(std::int32_t rule)>;

    CgCodegenPhase(const TaGrammar& tables, CgInterface& interface, CgRegisterAllocation& allocator,
                   const CgLocationSetLookup* lookup, EmptyActionTest emptyAction);
    ~CgCodegenPhase() override;

    bool AcceptFirstBlock(BeLocationSet*) override { return true; }
    void BeginBlock(BeLocationSet* live) override;
    void PassStatement(DiStatement* statement) override;
    void StatementDone() override;
    void PreAction(CgCvm* node, CgDerivation* derivation) override;
    void PostAction(CgCvm* node, CgDerivation* derivation) override;
    void Defined(CgCvm* node) override;
    void Used(CgCvm* node) override;
    void RootDone(CgCvm* root) override;
    void BetweenOperands(CgCvm* node, CgDerivation* first) override;
    void AfterOperands(CgCvm* node, CgDerivation* first) override;
    void BeforeOperands(CgCvm* node) override;
    void Action(std::int32_t rule, CgDerivation* below, CgDerivation* result) override;

    const CgLocationSet& Emitted() const { return emitted_; }

private:
    VariableLocationRecorder& Recorder();
    void AddEmitted(CgLocation* location);
    void RemoveEmitted(CgLocation* location);

    CgInterface& interface_;
    CgRegisterAllocation& allocator_;
    CgLocationSet emitted_;
    std::unique_ptr<VariableLocationRecorder> recorder_;
    EmptyActionTest emptyAction_;
};
