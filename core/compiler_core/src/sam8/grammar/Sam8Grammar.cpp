/*
 * Fills the SAM8 grammar descriptor from the kSam8 tables on the first call and returns that same
 * object from then on, so a change made through the reference is seen by later callers.
 */
#include "core/compiler_core/src/sam8/grammar/Sam8Grammar.h"

#include "core/compiler_core/src/sam8/grammar/Sam8GrammarTables.h"

TaGrammar& Sam8Grammar() {
    static TaGrammar grammar = [] {
        // The empty braces value-initialise the descriptor, so that fields not assigned below do
        // not hold indeterminate values.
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
        g.maskWords = 1;
        g.regvarClasses = kSam8RegvarClasses;
        g.evaluationOrder = kSam8EvaluationOrder;
        g.terminalCount = kSam8TerminalCount;
        g.ruleCount = kSam8RuleCount;
        g.itemCount = kSam8ItemCount;
        return g;
    }();
    return grammar;
}
