#pragma once
#include "ToolUtil/general/DiSourceRange.h"

class DiBlock;
namespace fe {
struct Scope;
}

namespace quillc {

class PaSymbol;

// Which debug block a front-end scope or a block-local symbol belongs to. The debug blocks
// register themselves while the tree builder declares symbols and scopes in them; the symbols
// look their block up to tell where their name is visible.
class PaBlockScopes {
public:
    // A second registration of the same scope or symbol is an internal error.
    static void SetForScope(const fe::Scope* scope, DiBlock* block);
    static void SetForSymbol(const PaSymbol* symbol, DiBlock* block);
    // Null when none was registered.
    static DiBlock* FindForScope(const fe::Scope* scope);
    static DiBlock* FindForSymbol(const PaSymbol* symbol);

    // The source range a debug block covers, answered by the debug model that owns the blocks.
    using RangeQuery = DiSourceRange (*)(const DiBlock& block);
    static void SetRangeQuery(RangeQuery query);
    // The range of `block`; the "none" range when no query is installed.
    static DiSourceRange RangeOf(const DiBlock& block);
};

}  // namespace quillc
