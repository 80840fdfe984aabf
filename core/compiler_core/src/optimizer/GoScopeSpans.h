#pragma once
#include <cstdint>
#include <map>
#include <optional>

class GoScope;

// Numbers the scopes of one function in a walk that enters each scope before its inner ones
// and leaves it after them. A scope's span so holds the spans of its inner scopes, and the
// spans of two scopes of which neither holds the other do not meet: the automatic variables of
// such scopes never live at once.
class GoScopeSpans {
public:
    struct Span {
        std::uint32_t first = 0;
        std::uint32_t last = 0;
    };

    // The tree of scopes that `scope` belongs to.
    explicit GoScopeSpans(GoScope& scope);
    const GoScope* Outermost() const { return outermost_; }
    // None for a scope of another tree.
    std::optional<Span> Of(const GoScope* scope) const;

private:
    const GoScope* outermost_;
    std::map<const GoScope*, Span> spans_;
};
