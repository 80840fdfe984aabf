/*
 * Fills the member lists of a scope, creating each list at its first entry and keeping parameters
 * ahead of the other variables.
 */
#include "debugger/kernel/typemodel/DuScopeMembers.h"

#include "debugger/kernel/typemodel/PaSymbol.h"

using namespace dbginfo;

namespace {

void Append(std::unique_ptr<DuScopeMembers::Symbols>& list, const PaSymbol* symbol) {
    if (!list) list = std::make_unique<DuScopeMembers::Symbols>();
    list->push_back(symbol);
}

}  // namespace

const DuScopeMembers::Symbols& DuScopeMembers::EmptySymbols() {
    // One shared object, so that begin and end of a list never created belong to the same
    // container and compare equal.
    static const Symbols empty;
    return empty;
}

const DuScopeMembers::Types& DuScopeMembers::EmptyTypes() {
    static const Types empty;
    return empty;
}

void DuScopeMembers::AddVariable(const PaSymbol* symbol) {
    const PaDataSymbol* data = symbol->AsDataSymbol();
    if (data && data->IsParameter()) {
        if (!variables_) variables_ = std::make_unique<Symbols>();
        // The count is the position after the last parameter, so declaration order survives late
        // arrivals: a, x and then parameter b gives a, b, x if a is a parameter and x is not.
        variables_->insert(variables_->begin() + parameterCount_, symbol);
        ++parameterCount_;
        return;
    }
    Append(variables_, symbol);
}

void DuScopeMembers::AddTypedef(const PaSymbol* symbol) { Append(typedefs_, symbol); }

void DuScopeMembers::AddChild(const PaSymbol* symbol) { Append(children_, symbol); }

void DuScopeMembers::AddType(const PaType* type) {
    if (!types_) types_ = std::make_unique<Types>();
    types_->push_back(type);
}
