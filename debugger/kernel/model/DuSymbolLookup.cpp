/*
 * Resolves a name to one symbol of the current model. LookupSymbolInScope gathers the same-named
 * candidates that a kind filter passes, lets the model choose by scope, then narrows the rest by
 * reachability and by how they are named, with the resolver client as the last resort. The Find
 * functions fix the kind and cast the result to its class. A null result can mean an unknown name
 * or an ambiguous one; callers cannot tell which.
 */
#include "debugger/kernel/model/DuSymbolLookup.h"

#include <algorithm>
#include <vector>

#include "debugger/kernel/model/DuAsmConstantSymbol.h"
#include "debugger/kernel/model/DuAsmLabelSymbol.h"
#include "debugger/kernel/model/DuAsmVariableSymbol.h"
#include "debugger/kernel/model/DuCVariableSymbol.h"
#include "debugger/kernel/model/DuEnumSymbol.h"
#include "debugger/kernel/model/DuEnumTagSymbol.h"
#include "debugger/kernel/model/DuFunctionSymbol.h"
#include "debugger/kernel/model/DuModelState.h"
#include "debugger/kernel/model/DuStructUnionTagSymbol.h"
#include "debugger/kernel/model/DuTypedefSymbol.h"
#include "debugger/kernel/model/DuTargetTables.h"
#include "debugger/kernel/typemodel/PaSymbol.h"
#include "debugger/kernel/typemodel/PaType.h"

using namespace dbginfo;

namespace {

using Candidates = std::vector<const DuSymbol*>;

// A symbol without expanded data counts as not local.
bool IsLocalSymbol(const PaSymbol& symbol) {
    const PaSymbolExpanded* expanded = symbol.Expanded();
    return expanded && expanded->IsLocal();
}

bool HasStaticStorage(const DuSymbol& candidate) {
    const PaSymbol* symbol = candidate.GetPaSymbol();
    const PaDataSymbol* data = symbol ? symbol->AsDataSymbol() : nullptr;
    return candidate.AsVariableSymbol() && data && data->HasStaticStorage();
}

// A symbol declared inside a function or a class cannot be named from outside it.
bool ReachableByName(const DuSymbol& candidate) {
    // Static storage outweighs locality: a static variable inside a function does not depend on a
    // live frame, so it stays a candidate.
    if (const PaSymbol* symbol = candidate.GetPaSymbol()) return !IsLocalSymbol(*symbol) || HasStaticStorage(candidate);
    // Without an object-format symbol there is no local flag to ask, so type names and enumeration
    // constants are judged by their type. A null type passes.
    if (candidate.AsTypeNameSymbol() || candidate.AsEnumSymbol()) {
        const PaType* type = candidate.GetType();
        return !(type && (type->HasTypedef() || type->NamedType()));
    }
    return true;
}

// Lets the model pick by scope, with the call that suits the kind. For kind 0 variables are tried
// first, so a variable in scope hides a function or type of the same name.
const DuSymbol* AskScope(const Candidates& candidates, const DuContext& context, std::int32_t kind) {
    DuDebugInfo& model = DuCurrentModel();
    if (kind == 0) {
        if (const DuSymbol* found = model.PickVariableInScope(candidates, context)) return found;
        return model.PickSymbolInScope(candidates, context);
    }
    if (kind == 5 || kind == 7) return model.PickVariableInScope(candidates, context);
    if ((kind >= 1 && kind <= 4) || (kind >= 8 && kind <= 10)) return model.PickSymbolInScope(candidates, context);
    // Kinds 6, 11 and 12 have no scope pass, so for them kLookupScope finds nothing.
    return nullptr;
}

// An empty resolver slot counts as no choice, but the kernel table itself must be bound. The
// candidate array lives only as long as the caller's vector.
const DuSymbol* AskResolver(const std::string& name, const Candidates& candidates) {
    const DuKernelServices& kernel = DuKernel();
    if (!kernel.ResolveSymbol) return nullptr;
    return kernel.ResolveSymbol(name.c_str(), candidates.data(), static_cast<std::uint32_t>(candidates.size()));
}

template <class T>
const T* Cast(const DuSymbol* symbol, const T* (DuSymbol::*cast)() const) {
    return symbol ? (symbol->*cast)() : nullptr;
}

}  // namespace

const DuSymbol* LookupSymbolInScope(const std::string& name, const DuContext& context, bool askResolver,
                                    const DuSymbol::Filter& filter, std::int32_t mode) {
    Candidates candidates;
    if (DuCurrentModel().SymbolsByName(name, filter, candidates) == 0) return nullptr;
    if (mode != kLookupDisambiguate) {
        if (const DuSymbol* found = AskScope(candidates, context, filter.Kind())) return found;
    }
    if (mode == kLookupScope) return nullptr;
    // This shortcut skips the reachability test. If the only `i` is a non-static local and the
    // scope pass missed it, mode 2 still returns it here, while mode 1 goes on, drops it as
    // unreachable and returns null.
    if (mode == kLookupBoth && candidates.size() == 1) return candidates.front();

    Candidates reachable;
    std::copy_if(candidates.begin(), candidates.end(), std::back_inserter(reachable),
                 [](const DuSymbol* candidate) { return ReachableByName(*candidate); });
    if (reachable.empty()) return nullptr;
    if (reachable.size() == 1) return reachable.front();

    // A symbol named without qualification beats those that need a scope to be told apart; among
    // several of those, a global one beats locals.
    Candidates plain;
    for (const DuSymbol* candidate : reachable)
        if (candidate->GetName() == candidate->GetQualifiedName()) plain.push_back(candidate);
    if (plain.size() == 1) return plain.front();
    // With a local static `x` and a global `x`, both plain, only the second enters `global` and is
    // returned. Two globals leave the tie open.
    if (plain.size() > 1) {
        Candidates global;
        for (const DuSymbol* candidate : plain) {
            const PaSymbol* symbol = candidate->GetPaSymbol();
            // A symbol without an object-format symbol has no local flag and counts as global.
            if (!symbol || !IsLocalSymbol(*symbol)) global.push_back(candidate);
        }
        if (global.size() == 1) return global.front();
    }
    // The resolver is offered every reachable candidate, not just the plain or global ones. For
    // `a::x` and `b::x`, `plain` is empty and the choice falls here; without the resolver the
    // answer is null.
    return askResolver ? AskResolver(name, reachable) : nullptr;
}

const DuSymbol* FindSymbol(const std::string& name, const DuContext& context, std::int32_t mode, bool askResolver) {
    return LookupSymbolInScope(name, context, askResolver, DuSymbolFilterForKind(0), mode);
}

// The kind and the cast must name the same class: the filter limits the candidates to the kind,
// and the cast then recovers the class pointer, so a mismatched pair would turn found symbols into
// null.
#define DU_TYPED_FIND(Function, Type, kind, cast)                                                             \
    const Type* Function(const std::string& name, const DuContext& context, std::int32_t mode, bool askResolver) { \
        return Cast(LookupSymbolInScope(name, context, askResolver, DuSymbolFilterForKind(kind), mode),       \
                    &DuSymbol::cast);                                                                         \
    }

DU_TYPED_FIND(FindTypedef, DuTypedefSymbol, 2, AsTypedefSymbol)
DU_TYPED_FIND(FindEnumTag, DuEnumTagSymbol, 3, AsEnumTagSymbol)
DU_TYPED_FIND(FindStructUnionTag, DuStructUnionTagSymbol, 4, AsStructUnionTagSymbol)
DU_TYPED_FIND(FindVariable, DuVariableSymbol, 5, AsVariableSymbol)
DU_TYPED_FIND(FindCVariable, DuCVariableSymbol, 7, AsCVariableSymbol)
DU_TYPED_FIND(FindConstant, DuConstantSymbol, 8, AsConstantSymbol)
DU_TYPED_FIND(FindEnumConstant, DuEnumSymbol, 9, AsEnumSymbol)
DU_TYPED_FIND(FindFunction, DuFunctionSymbol, 10, AsFunctionSymbol)
#undef DU_TYPED_FIND

const DuAsmVariableSymbol* FindAsmVariable(const std::string& name, const DuContext& context, bool askResolver) {
    // AskScope gives null for the assembler kinds, so these three look-ups rest on the
    // single-candidate shortcut and the naming rules.
    return Cast(LookupSymbolInScope(name, context, askResolver, DuSymbolFilterForKind(6), kLookupBoth),
                &DuSymbol::AsAsmVariableSymbol);
}

const DuAsmLabelSymbol* FindAsmLabel(const std::string& name, const DuContext& context, bool askResolver) {
    return Cast(LookupSymbolInScope(name, context, askResolver, DuSymbolFilterForKind(11), kLookupBoth),
                &DuSymbol::AsAsmLabelSymbol);
}

const DuAsmConstantSymbol* FindAsmConstant(const std::string& name, const DuContext& context, bool askResolver) {
    return Cast(LookupSymbolInScope(name, context, askResolver, DuSymbolFilterForKind(12), kLookupBoth),
                &DuSymbol::AsAsmConstantSymbol);
}

const DuTypeNameSymbol* FindTypeName(const std::string& name, const DuContext& context, std::int32_t mode,
                                     bool askResolver) {
    // Each step is a complete look-up of its own. An ambiguous typedef gives null and falls
    // through to the tags, and with `askResolver` the client may be asked up to three times for
    // one name.
    if (const DuSymbol* found = FindTypedef(name, context, mode, askResolver)) return found->AsTypeNameSymbol();
    if (const DuSymbol* found = FindEnumTag(name, context, mode, askResolver)) return found->AsTypeNameSymbol();
    if (const DuSymbol* found = FindStructUnionTag(name, context, mode, askResolver)) return found->AsTypeNameSymbol();
    return nullptr;
}
