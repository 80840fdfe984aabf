#pragma once
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class GoBlockTree;
class GoCvm;
class GoExprCvm;
class GoFunctionOptimizer;
class GoVar;

namespace quillc {
class PaSymbol;
}

// Gives each independent use of one variable a variable of its own: the definitions and uses
// that reach each other (through the definition a use reads, and the phis where paths meet)
// form a web, and every web but one moves to a new instance of the variable (a temporary for a
// temporary). A loop counter reused by a second loop becomes two counters with short lives.
class GoVariableWebs {
public:
    // True when a variable was split.
    static bool Run(GoFunctionOptimizer& function);

    GoVariableWebs(const GoVariableWebs&) = delete;
    GoVariableWebs& operator=(const GoVariableWebs&) = delete;
    ~GoVariableWebs();

private:
    struct Web {
        std::vector<GoCvm*> members;
        GoVar* variable = nullptr;
        bool entry = false;
        bool merged = false;
    };
    struct Key {
        const GoCvm* node;
        const GoVar* variable;
        bool operator==(const Key& other) const { return node == other.node && variable == other.variable; }
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const;
    };
    using Current = std::vector<GoCvm*>;

    explicit GoVariableWebs(GoFunctionOptimizer& function);
    void FindEligible();
    bool Eligible(const GoVar* variable) const;
    void Collect(GoBlockTree* node, Current& current);
    void Visit(GoExprCvm* node, Current& current);
    void Define(GoCvm* node, GoVar* variable, Current& current);
    Web* GetWeb(GoCvm* node, GoVar* variable);
    Web* FindWeb(GoCvm* node, GoVar* variable);
    void SetWeb(GoCvm* node, GoVar* variable, Web* web);
    void Merge(Web* from, Web* into);
    void JoinCurrent(GoCvm* node, GoVar* variable, Current& current);
    void NoteInstance(const GoVar* variable);
    bool Rename();
    void Rewrite(GoExprCvm* operand, GoVar* from, GoVar* to);

    GoFunctionOptimizer& function_;
    std::uint32_t count_ = 0;
    std::unordered_set<const GoVar*> eligible_;
    std::unordered_map<Key, Web*, KeyHash> index_;
    std::vector<std::unique_ptr<Web>> webs_;
    // Looked up by symbol, never walked.
    std::unordered_map<const quillc::PaSymbol*, std::uint32_t> instances_;
};
