#pragma once
#include <cstdint>

#include "core/compiler_core/src/backend/forest/CgRuleTables.h"

class CgCvm;
class DiStatement;
class DiCallPoint;
class BeLocationSet;

// A node of a derivation: the operands' derivations and the value the actions pass up. The
// rest of a record (up to the grammar's attribute size) belongs to the target.
struct CgDerivation {
    CgDerivation* left;
    CgDerivation* right;
    std::intptr_t value;
};

// The runtime of the table-driven tree-pattern matcher: labels code-generator trees with the
// states of the target's tables and reduces each root to the goal, calling the phase's hooks
// and the grammar's actions in a fixed order. The register-allocation and the code-emission
// phase derive from it and differ only in their hooks and the action table they call.
class CgTreeRewriter {
public:
    static constexpr std::int16_t kGoal = 0;

    explicit CgTreeRewriter(const TaGrammar& tables) : tables_(tables) {}
    CgTreeRewriter(const CgTreeRewriter&) = delete;
    CgTreeRewriter& operator=(const CgTreeRewriter&) = delete;
    virtual ~CgTreeRewriter() = default;

    const TaGrammar& Tables() const { return tables_; }

    // Table view used by labelling; -1 for no state.
    std::int32_t LeafTransition(std::int32_t terminal) const;
    std::int32_t UnaryTransition(std::int32_t terminal, std::int32_t operand) const;
    std::int32_t BinaryTransition(std::int32_t terminal, std::int32_t first, std::int32_t second) const;
    // The item that derives `goal` in `state`, or -1.
    std::int32_t RuleFor(std::int32_t state, std::int32_t goal) const;
    // The pattern item at the end of an item's chain.
    std::int32_t PatternOf(std::int32_t item) const;
    bool IsPattern(std::int32_t item) const { return item >= 0 && item < tables_.patternCount; }
    std::int32_t RegisterClassOfTerminal(std::int32_t terminal) const;

    // Rewrites one root; a root that does not reduce to the goal is reported.
    void Rewrite(CgCvm* root, DiStatement* statement);

    virtual void Start() {}
    virtual void Finish() {}
    virtual bool AcceptFirstBlock(BeLocationSet* live) = 0;
    virtual void BeginBlock(BeLocationSet* live) = 0;
    virtual void PassStatement(DiStatement* statement) = 0;
    virtual void StatementDone() = 0;
    virtual void PreAction(CgCvm* node, CgDerivation* derivation) = 0;
    virtual void PostAction(CgCvm* node, CgDerivation* derivation) = 0;
    virtual void Defined(CgCvm* node) = 0;
    virtual void Used(CgCvm* node) = 0;
    virtual void RootDone(CgCvm* root) = 0;
    virtual void BetweenOperands(CgCvm* node, CgDerivation* first) = 0;
    virtual void AfterOperands(CgCvm* node, CgDerivation* first) = 0;
    virtual void BeforeOperands(CgCvm* node) = 0;
    virtual void Action(std::int32_t rule, CgDerivation* below, CgDerivation* result) = 0;

    // Empties the process-wide arena of derivation nodes and its free list; the code-emission
    // phase calls it when a function is done.
    static void ReleaseDerivations();
    static void SetDerivationSize(std::size_t size);

private:
    CgDerivation* Reduce(CgCvm* node, std::int32_t goal);
    CgDerivation* Apply(std::int32_t item, CgDerivation* derivation);

    const TaGrammar& tables_;
};
