/*
 * Gathers the generated matcher tables and the allocator's register tables into one descriptor,
 * and tells from the code-generation table which rules emit nothing. The descriptor is filled on
 * the first call, and later calls return the same object.
 */
#include "core/compiler_core/src/target/grammar/Sam8Grammar.h"

#include "core/compiler_core/src/target/grammar/Sam8GrammarTables.h"
#include "core/compiler_core/src/target/regalloc/Sam8Registers.h"

TaGrammar& Sam8Grammar() {
    // Callers share this object through a non-const reference, so a change made by one is seen by
    // the others.
    static TaGrammar grammar = [] {
        TaGrammar g{};
        g.stateCount = kSam8StateCount;
        g.transitions = kSam8Transitions;
        g.goalTable = &kSam8GoalTable;
        g.items = kSam8Items;
        g.patternCount = kSam8PatternCount;
        g.regalActions = kSam8RegalActions;
        g.codegenActions = kSam8CodegenActions;
        g.copyActions = kSam8CopyActions;
        // Three words: left, right and value.
        g.attributeSize = sizeof(CgDerivation);
        g.lastRegvarTerminal = kSam8LastRegvarTerminal;
        g.firstRegvarTerminal = kSam8FirstRegvarTerminal;
        g.registerTree = sam8regs::RegisterTree();
        g.classCount = sam8regs::kClassCount;
        g.classRegisters = sam8regs::ClassRegisters();
        g.classSizes = sam8regs::ClassSizes();
        g.classConflicts = sam8regs::ClassConflicts();
        g.classIntersections = sam8regs::ClassIntersections();
        g.classBases = sam8regs::ClassBases();
        g.classBytes = sam8regs::ClassBytes();
        g.maskWords = sam8regs::kMaskWords;
        g.regvarClasses = kSam8RegvarClasses;
        g.evaluationOrder = kSam8EvaluationOrder;
        g.terminalCount = kSam8TerminalCount;
        g.ruleCount = kSam8RuleCount;
        g.itemCount = kSam8ItemCount;
        return g;
    }();
    return grammar;
}

// The range test must come first, as it keeps -1 or the rule count itself from indexing the table;
// both answer false. A null entry also answers false, since it differs from the empty action's
// address.
bool Sam8RuleWithoutCode(std::int32_t rule) {
    // The generator puts the empty action exactly where the grammar lists a rule as emitting
    // nothing, so the table itself is the list.
    return rule >= 0 && rule < kSam8RuleCount && kSam8CodegenActions[rule] == &TaEmptyAction;
}
