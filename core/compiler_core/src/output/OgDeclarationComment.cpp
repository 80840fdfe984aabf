/*
 * Judges a symbol by its source range and by the function that its outermost enclosing block
 * belongs to.
 */
#include "core/compiler_core/src/output/OgDeclarationComment.h"

#include "core/compiler_core/src/ir/DiBlock.h"
#include "core/compiler_core/src/ir/PaBlockScopes.h"
#include "core/compiler_core/src/ir/PaSymbol.h"

namespace {

bool IsExternalInline(const quillc::PaSymbol* function) {
    // A null function or a symbol that is no function gives false, so InInlineContext passes on
    // the block's function unchecked.
    const quillc::PaFunctionSymbol* symbol = function != nullptr ? function->AsFunctionSymbol() : nullptr;
    return symbol != nullptr && symbol->IsInline() && !function->IsStatic();
}

// A symbol of a block lies in the function of its outermost block.
bool InInlineContext(const quillc::PaSymbol& symbol) {
    DiBlock* block = quillc::PaBlockScopes::FindForSymbol(&symbol);
    if (block == nullptr)
        return false;
    while (block->Enclosing() != nullptr)
        block = block->Enclosing();
    const DiFunctionBlock* function = block->AsFunctionBlock();
    return function != nullptr && IsExternalInline(function->Function());
}

}  // namespace

bool OgNeedsDeclarationComment(const quillc::PaSymbol& symbol) {
    // An unnamed symbol is turned down first, even if it comes from an included file.
    if (symbol.IsUnnamed())
        return false;
    const DiSourceRange range = symbol.SourceRange();
    // Level 1 is the main source, so 2 and above means an included file.
    return range.IsNone() || range.End().FileLevel() > 1 || InInlineContext(symbol);
}
