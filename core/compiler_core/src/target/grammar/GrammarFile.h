#pragma once
#include <cstdint>
#include <istream>
#include <map>
#include <string>
#include <vector>

namespace sam8grammar {

// A production of a terminal: left side <- terminal(first goal, second goal). `rule` is -1
// for a pattern nonterminal, which is derived with no rule and no action.
struct Production {
    int rule;
    int left;
    int terminal;
    int first;   // goal of the first operand, -1 when the terminal has none
    int second;  // goal of the second operand, -1 when the terminal has fewer than two
    int line;
};

// A chain rule: left side <- right side at the same node.
struct Chain {
    int rule;
    int left;
    int right;
    int line;
};

// Bytes of the code a rule's actions emit.
struct RuleCost {
    int bytes = 0;
};

// The grammar file read and checked: every number within its range, every production of the
// arity of its terminal, every rule's actions known by name.
class GrammarFile {
public:
    // Reads the text; answers false with `error` ("line N: what") on the first fault.
    bool Read(std::istream& in, std::string& error);

    int terminalCount = 0;
    int nonterminalCount = 0;
    int goalCount = 0;
    int ruleCount = 0;
    std::vector<int> arity;             // per terminal: 0, 1 or 2
    std::vector<bool> rightFirst;       // per terminal
    std::map<int, int> regvarClasses;   // register-variable terminal -> class
    std::vector<int> width;             // per nonterminal: bytes of its register value, 0 if none
    std::vector<bool> effect;           // per nonterminal: statement, effect, condition, arguments
    std::vector<Production> productions;  // in file order
    std::vector<Chain> chains;            // in file order
    std::vector<std::string> copyAction;     // per rule: name or empty
    std::vector<bool> regalAction;           // per rule: has a register-allocation action
    std::vector<bool> emptyCodegen;          // per rule: the code-generation action is empty
    std::vector<std::string> regalName;      // per rule: routine, when one is named
    std::vector<std::string> regalNotation;  // per rule: its action in the allocator's notation
    std::vector<std::string> codegenName;    // per rule: routine, when one is named
    std::vector<bool> unselected;            // per rule: has actions but no derivation uses it
    std::vector<bool> costGiven;             // per rule: cost set by a "cost" line
    std::vector<RuleCost> cost;              // per rule, after Read
    std::map<int, std::string> terminalNames;  // terminal -> the name code refers to it by

    // The ten attribute-copy actions by name.
    static const std::vector<std::string>& CopyActionNames();

private:
    void ApplyCostModel();
};

}  // namespace sam8grammar
