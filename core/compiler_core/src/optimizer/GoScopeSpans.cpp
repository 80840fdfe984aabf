/*
 * Builds the spans once in the constructor, drawing entry and exit numbers from one counter, and
 * then only looks them up. A root with inner scopes A and B gets 0 to 5, A gets 1 to 2 and B gets
 * 3 to 4.
 */
#include "core/compiler_core/src/optimizer/GoScopeSpans.h"

#include <utility>
#include <vector>

#include "core/compiler_core/src/ir/GoScope.h"

GoScopeSpans::GoScopeSpans(GoScope& scope) : outermost_(scope.Outermost()) {
    GoScope* root = scope.Outermost();
    const std::vector<GoScope*> scopes = root->TreeScopes();
    std::map<const GoScope*, std::vector<GoScope*>> inner;
    for (GoScope* s : scopes)
        if (s != root) inner[s->Parent()].push_back(s);
    // An explicit stack: a scope is left once all its inner scopes (in creation order) were.
    std::uint32_t point = 0;
    std::vector<std::pair<GoScope*, std::size_t>> stack{{root, 0}};
    spans_[root].first = point++;
    while (!stack.empty()) {
        // Both names refer into the stack, so the child is fetched and next advanced before
        // emplace_back, which may move the elements.
        auto& [current, next] = stack.back();
        const std::vector<GoScope*>& children = inner[current];
        if (next < children.size()) {
            GoScope* child = children[next++];
            spans_[child].first = point++;
            stack.emplace_back(child, 0);
        } else {
            spans_[current].last = point++;
            stack.pop_back();
        }
    }
}

std::optional<GoScopeSpans::Span> GoScopeSpans::Of(const GoScope* scope) const {
    auto it = spans_.find(scope);
    if (it == spans_.end()) return std::nullopt;
    return it->second;
}
