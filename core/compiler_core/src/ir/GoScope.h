#pragma once
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace quillc {
class PaSymbol;
}

class GoScope;
class GoScopeImpl;
class GoVarTab;

// Where the scopes of an inlined function stand in the caller's tree.
class GoScopeMap {
public:
    virtual ~GoScopeMap() = default;
    // The caller's scope for a callee scope; null for a scope the map does not know.
    virtual GoScope* Lookup(GoScope* scope) const = 0;
};

class GoScopeMapImpl final : public GoScopeMap {
public:
    GoScope* Lookup(GoScope* scope) const override;
    void Enter(GoScope* from, GoScope* to) { map_[from] = to; }

private:
    std::map<GoScope*, GoScope*> map_;
};

// A source scope of one function: the function's outermost block at the root, one child per
// inner block. Memory accesses and variables record the scope they belong to.
class GoScope {
public:
    virtual ~GoScope() = default;
    virtual GoScope* CreateChild(int blockNumber) = 0;
    virtual GoScopeImpl* Impl() = 0;
    // A copy of the callee's whole scope tree nested under this scope, as a map from the
    // callee's scopes to the copies; the map also takes no scope to no scope.
    virtual std::unique_ptr<GoScopeMap> CreateInlineMap(GoScope* calleeRoot) = 0;
    virtual void Register(quillc::PaSymbol* symbol) = 0;
    virtual GoScope* Outermost() = 0;
    virtual GoScope* Parent() const = 0;
    virtual void AssignVariableScopes(GoVarTab& variables) = 0;
    // Every scope of this scope's tree, the outermost first, then in creation order.
    virtual std::vector<GoScope*> TreeScopes() = 0;

    // A new outermost scope for a function.
    static std::unique_ptr<GoScope> MakeFunctionScope(int blockNumber);
};

class GoScopeImpl final : public GoScope {
public:
    GoScope* CreateChild(int blockNumber) override;
    GoScopeImpl* Impl() override { return this; }
    std::unique_ptr<GoScopeMap> CreateInlineMap(GoScope* calleeRoot) override;
    void Register(quillc::PaSymbol* symbol) override;
    GoScope* Outermost() override;
    GoScope* Parent() const override { return parent_; }
    void AssignVariableScopes(GoVarTab& variables) override;
    std::vector<GoScope*> TreeScopes() override;
    int Depth() const;

private:
    friend class GoScope;
    struct Tree {
        std::vector<std::unique_ptr<GoScopeImpl>> inner;
        std::map<quillc::PaSymbol*, GoScope*> registrations;
    };
    GoScopeImpl(GoScopeImpl* parent, Tree* tree) : parent_(parent), tree_(tree) {}

    GoScopeImpl* parent_;
    Tree* tree_;
    std::unique_ptr<Tree> ownTree_;  // the outermost scope owns the tree and every inner scope
};
