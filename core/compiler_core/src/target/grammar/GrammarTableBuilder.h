#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/compiler_core/src/target/grammar/GrammarFile.h"

namespace sam8grammar {

// Matcher tables computed from a grammar: every state of the bottom-up automaton with the
// cheapest derivation of every nonterminal in it, the per-terminal operand classes and
// transitions, and the derivation items. All choices are made here, none at compile time.
struct BuiltTables {
    struct Transition {
        std::vector<std::int16_t> leftClass;   // per state; empty for a leaf
        std::vector<std::int16_t> rightClass;  // per state; empty unless binary
        std::vector<std::int16_t> nextState;
        int leftClassCount = 1;
    };
    struct Item {
        std::int16_t first;
        std::int16_t second;
    };
    int stateCount = 0;
    int patternCount = 0;
    std::vector<Transition> transitions;  // per terminal
    std::vector<Item> items;               // pattern items first, then rule items
    std::vector<std::int16_t> rowOfState;
    std::vector<std::int16_t> itemOf;      // rows x goals
    std::vector<bool> ruleUsed;            // per rule: some state selects it
};

// Builds the tables; false with `error` when the grammar does not fit 16-bit tables or the
// automaton does not close within `stateLimit` states.
bool BuildTables(const GrammarFile& grammar, BuiltTables& out, std::string& error, int stateLimit = 30000);

// The cost the builder compares.
inline std::int64_t CombinedCost(const RuleCost& c) { return c.bytes; }

}  // namespace sam8grammar
