/*
 * Answers questions about a function's blocks from its debug record. A code offset is matched
 * against the record's ranges, while the function is found by climbing the parents.
 */
#include "debugger/kernel/model/DuScopeObject.h"

#include "debugger/kernel/typemodel/DuScopeMembers.h"
#include "debugger/kernel/typemodel/PaSymbol.h"

using namespace dbginfo;

const DuScopeMembers* DuFunctionRecordScope::ScopeAt(std::uint64_t offset) const {
    // Blocks nest, so the shortest block that covers the offset is the innermost one.
    const DuScopeMembers* best = record_->Scope();
    std::uint64_t bestLength = UINT64_MAX;
    for (const DiFunctionRecord::CodeRange& range : record_->Ranges()) {
        // The start is tested first, so the unsigned subtraction cannot wrap.
        if (offset < range.start || offset - range.start >= range.length || !range.scope) continue;
        // With ranges of 100 and 10 bytes covering the offset, the 10-byte one wins; at equal
        // lengths the later range does.
        if (range.length <= bestLength) {
            best = range.scope;
            bestLength = range.length;
        }
    }
    return best;
}

const PaSymbol* DuFunctionRecordScope::Function() const {
    // The outermost block knows its function.
    const DuScopeMembers* scope = record_->Scope();
    while (scope && scope->Parent()) scope = scope->Parent();
    return scope ? scope->Function() : nullptr;
}

DiSourceRange DuFunctionRecordScope::SourceRange() const {
    const DuScopeMembers* scope = record_->Scope();
    return scope ? scope->Range() : DiSourceRange();
}
