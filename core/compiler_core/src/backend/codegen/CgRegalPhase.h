#pragma once
#include <cstdint>
#include <vector>

#include "core/compiler_core/src/backend/forest/CgLocationSet.h"
#include "core/compiler_core/src/backend/forest/CgTreeRewriter.h"

class CgInterface;
class CgRegisterAllocation;
class CgLocationTable;
class CgVariableLocation;
struct spill_record;

// The register-allocation phase: one reduction of every tree with the allocation actions,
// which ask the allocator for registers, while the phase tells it where register candidates
// are used, defined and die, which values must survive the evaluation of a second operand,
// and at which positions frame locations are live (the frame layout lets locations with
// disjoint ranges share space). The code-emission phase runs the same reduction afterwards
// and must see the same hooks in the same order.
class CgRegalPhase : public CgTreeRewriter {
public:
    CgRegalPhase(const TaGrammar& tables, CgInterface& interface, CgRegisterAllocation& allocator,
                 CgLocationTable& table, const CgLocationSetLookup* lookup);

    void Start() override;
    void Finish() override;
    bool AcceptFirstBlock(BeLocationSet*) override { return false; }
    void BeginBlock(BeLocationSet* live) override;
    void PassStatement(DiStatement*) override {}
    void StatementDone() override {}
    void PreAction(CgCvm* node, CgDerivation* derivation) override;
    void PostAction(CgCvm*, CgDerivation*) override {}
    void Defined(CgCvm* node) override;
    void Used(CgCvm* node) override;
    void RootDone(CgCvm* root) override;
    void BetweenOperands(CgCvm* node, CgDerivation* first) override;
    void AfterOperands(CgCvm* node, CgDerivation* first) override;
    void BeforeOperands(CgCvm*) override {}
    void Action(std::int32_t rule, CgDerivation* below, CgDerivation* result) override;

    int Position() const { return position_; }

    // Gives every temporary register still held in `from` or below a spill record, so that it
    // survives the other operand; answers the records, newest first.
    static spill_record* SpillWalk(CgRegisterAllocation& allocator, CgDerivation* from);

private:
    void BlockBoundary(int position, const CgLocationSet& live);

    CgInterface& interface_;
    CgRegisterAllocation& allocator_;
    CgLocationTable& table_;
    int position_ = 0;
    CgLocationSet live_;
    std::vector<CgVariableLocation*> pendingDeaths_;
};
