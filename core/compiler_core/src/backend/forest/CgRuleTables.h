#pragma once
#include <cstdint>

// The rule tables of a target's instruction-selection grammar, as the tree-pattern rewriter
// reads them. A target generates one instance from its grammar; the rewriter never changes
// them. States, classes, items and rule numbers are signed 16-bit with -1 for "none".

class CgTreeRewriter;
struct CgDerivation;

// One terminal: how a node's operand states map to classes, and the class pair to a state.
struct TaTransition {
    std::int32_t leftClassCount;
    const std::int16_t* leftClass;   // null for a leaf
    const std::int16_t* rightClass;  // null unless binary
    const std::int16_t* nextState;
};

// Which item derives a goal in a state; identical rows are shared between states.
struct TaGoalTable {
    std::int32_t goalCount;
    const std::int16_t* rowOfState;
    const void* reserved;
    const std::int16_t* itemOf;
};

// A pattern item holds the goals of the node's two operands; a rule item holds its rule
// number and the item it applies on top of at the same node.
struct TaItem {
    std::int16_t first;
    std::int16_t second;
};

// An action of a rule: (derivation below, fresh result derivation).
using TaAction = void (*)(CgDerivation* below, CgDerivation* result);

struct TaGrammar {
    std::int32_t stateCount;
    const TaTransition* transitions;
    const TaGoalTable* goalTable;
    const TaItem* items;
    std::int32_t patternCount;
    const TaAction* regalActions;
    const TaAction* codegenActions;
    const TaAction* copyActions;
    std::int32_t attributeSize;
    std::int32_t lastRegvarTerminal;
    std::int32_t firstRegvarTerminal;
    const void* registerTree;
    std::int32_t classCount;
    const void* classRegisters;
    std::int16_t* classSizes;
    const std::int16_t* classConflicts;
    const std::int16_t* classIntersections;
    const std::int16_t* classBases;
    const std::int16_t* classBytes;
    std::int32_t maskWords;
    const std::int16_t* regvarClasses;
    const std::uint8_t* evaluationOrder;  // one entry per terminal
    // Beyond the tables the rewriter reads: how many terminals and rules the grammar has, so
    // that lookups are checked against the tables' own extent.
    std::int32_t terminalCount;
    std::int32_t ruleCount;
    std::int32_t itemCount;
};
