/*
 * Keeps all scopes of a function in one shared Tree, which the outermost scope owns and every
 * inner scope points to. Inner scopes live in the tree's list in creation order, and
 * CreateInlineMap relies on that order to copy a callee's scopes under a caller's scope. Register
 * notes which scope a symbol belongs to, and AssignVariableScopes later moves those notes onto the
 * variables.
 */
#include "core/compiler_core/src/ir/GoScope.h"

#include "core/compiler_core/src/optimizer/GoVar.h"
#include "core/compiler_core/src/ir/PaSymbol.h"

std::unique_ptr<GoScope> GoScope::MakeFunctionScope(int) {
    auto tree = std::make_unique<GoScopeImpl::Tree>();
    GoScopeImpl::Tree* raw = tree.get();
    std::unique_ptr<GoScopeImpl> scope(new GoScopeImpl(nullptr, raw));
    scope->ownTree_ = std::move(tree);
    return scope;
}

// The tree owns the child, so the returned pointer stays valid while the list grows and until the
// outermost scope is destroyed.
GoScope* GoScopeImpl::CreateChild(int) {
    tree_->inner.push_back(std::unique_ptr<GoScopeImpl>(new GoScopeImpl(this, tree_)));
    return tree_->inner.back().get();
}

GoScope* GoScopeMapImpl::Lookup(GoScope* scope) const {
    auto found = map_.find(scope);
    return found != map_.end() ? found->second : nullptr;
}

std::unique_ptr<GoScopeMap> GoScopeImpl::CreateInlineMap(GoScope* calleeRoot) {
    auto map = std::make_unique<GoScopeMapImpl>();
    // The callee's scopes in creation order, so every parent is copied before its children and
    // the copies are made in a fixed order.
    for (GoScope* scope : calleeRoot->Outermost()->TreeScopes()) {
        // The callee's outermost scope becomes a new child of this scope, not this scope itself,
        // so each inlined call gets scopes of its own.
        GoScope* parent = scope->Parent();
        GoScope* image = parent == nullptr ? static_cast<GoScope*>(this) : map->Lookup(parent);
        map->Enter(scope, image->CreateChild(0));
    }
    map->Enter(nullptr, nullptr);
    return map;
}

void GoScopeImpl::Register(quillc::PaSymbol* symbol) { tree_->registrations.emplace(symbol, this); }

GoScope* GoScopeImpl::Outermost() {
    GoScope* scope = this;
    while (scope->Parent() != nullptr)
        scope = scope->Parent();
    return scope;
}

// The outermost scope comes first, and a parent precedes its children because it must exist to
// create them. The list is a copy, so scopes may be created while going through it.
std::vector<GoScope*> GoScopeImpl::TreeScopes() {
    std::vector<GoScope*> scopes{Outermost()};
    for (const std::unique_ptr<GoScopeImpl>& inner : tree_->inner)
        scopes.push_back(inner.get());
    return scopes;
}

int GoScopeImpl::Depth() const {
    int depth = 0;
    for (const GoScopeImpl* s = parent_; s != nullptr; s = s->parent_)
        ++depth;
    return depth;
}

// Only automatic and block-local static variables are touched; one without a registration gets a
// null scope. The registrations are used up here, so a second call without new ones would reset
// those scopes to null.
void GoScopeImpl::AssignVariableScopes(GoVarTab& variables) {
    for (std::uint32_t i = 1; i < variables.Size(); ++i) {
        GoVar* variable = variables.At(i);
        quillc::PaSymbol* symbol = variable->Symbol();
        quillc::PaDataSymbol* data = symbol != nullptr ? symbol->AsDataSymbol() : nullptr;
        if (data == nullptr || !(data->IsAutomatic() || (data->HasStaticStorage() && data->IsBlockLocal())))
            continue;
        auto it = tree_->registrations.find(symbol);
        variable->SetScope(it != tree_->registrations.end() ? it->second : nullptr);
    }
    tree_->registrations.clear();
}
