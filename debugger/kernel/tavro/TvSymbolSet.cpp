/*
 * Creates and owns the symbols and block records of one Tavro file and finds them again by name
 * entry, scope and number. The create methods first look for a symbol that is already there and,
 * if it fits, return it unchanged; otherwise Insert files a new one in the identity-ordered sets
 * that the lookups search. Functions, globals and assembler symbols are filed with a null scope,
 * while local variables and typedefs are also attached to their block record if they have one.
 * Block records must therefore exist before the symbols inside them, and before LinkScopes runs.
 */
#include "debugger/kernel/tavro/TvSymbolSet.h"

#include "debugger/kernel/tavro/TvTypeCache.h"
#include "debugger/kernel/typemodel/DuScopeMembers.h"
#include "debugger/kernel/typemodel/PaType.h"

using namespace dbginfo;

TvSymbolSet::TvSymbolSet(type_universe* universe)
    : universe_(universe),
      all_(TvIdentityLess{universe}),
      external_(TvIdentityLess{universe}),
      scopes_(ScopedLess{universe}) {}

TvSymbolSet::~TvSymbolSet() = default;

const PaSymbol* TvSymbolSet::Find(const scoped_name_rec* name, const DuScopeMembers* scope, std::uint32_t number) const {
    // A temporary key is enough, because the set orders its entries by identity and not by
    // address.
    const PaSymbolTvIdentity key(name, scope, number);
    const auto found = all_.find(&key);
    return found == all_.end() ? nullptr : (*found)->Symbol();
}

const PaSymbol* TvSymbolSet::FindExternal(const scoped_name_rec* name, const DuScopeMembers* scope) const {
    const PaSymbolTvIdentity key(name, scope, 0);
    // 0 is the lowest number, so the search lands on the first external symbol of this name and
    // scope whatever its own number is. It may also land on a different name or scope, hence the
    // check below.
    const auto found = external_.lower_bound(&key);
    if (found == external_.end() || (*found)->NameEntry() != name || (*found)->Scope() != scope) return nullptr;
    return (*found)->Symbol();
}

const PaSymbol* TvSymbolSet::FindAny(const scoped_name_rec* name, const DuScopeMembers* scope,
                                     std::uint32_t number) const {
    // The symbol with the exact number wins; an external one from another number is only the
    // fallback.
    const PaSymbol* symbol = Find(name, scope, number);
    return symbol ? symbol : FindExternal(name, scope);
}

// Takes ownership in every case, but the sets keep the first symbol of an identity. A later one
// with the same identity stays alive and usable through the pointer its creator returns, while
// lookups go on giving the earlier one.
void TvSymbolSet::Insert(std::unique_ptr<PaSymbolTv> symbol) {
    all_.insert(symbol.get());
    if (symbol->IsExternal()) external_.insert(symbol.get());
    owned_.push_back(std::move(symbol));
}

PaVariableSymbol* TvSymbolSet::CreateVariable(const TvModuleTable* table, const scoped_name_rec* name,
                                              const PaType* type, const DiSourceRange& first,
                                              const DiSourceRange& second, DuScopeMembers* scope,
                                              std::uint32_t number, bool external, int access, std::uint8_t flags,
                                              const OgAttributeSet& attributes) {
    // A repeated identity gives back the first symbol as it stands; the type, ranges, flags and
    // attributes passed this time are dropped. The const_cast is legal because the symbols are
    // created as non-const objects.
    if (const PaSymbol* found = Find(name, scope, number)) {
        return const_cast<PaSymbol*>(found)->AsVariableSymbol();
    }
    TvSymbolFields fields{table, type, first, second, external, access};
    auto symbol = std::make_unique<PaVariableSymbolTv>(name, scope, number, fields, flags, attributes);
    // Taken before the move, which leaves the unique_ptr empty.
    PaVariableSymbolTv* result = symbol.get();
    Insert(std::move(symbol));
    // Reached only for a new symbol, so reading the same variable twice does not list it twice in
    // its block.
    if (scope) scope->AddVariable(result);
    return result;
}

namespace {
std::uint8_t VariableBits(const TvSymbolSet::VariableFlags& flags) {
    return static_cast<std::uint8_t>((flags.parameter ? PaVariableSymbolTv::kParameter : 0) |
                                     (flags.anonymousUnion ? PaVariableSymbolTv::kAnonymousUnion : 0) |
                                     (flags.artificial ? PaVariableSymbolTv::kArtificial : 0));
}
}  // namespace

PaVariableSymbol* TvSymbolSet::CreateAutoVariable(const TvModuleTable* table, const scoped_name_rec* name,
                                                  const PaType* type, const DiSourceRange& first,
                                                  const DiSourceRange& second, DuScopeMembers* scope,
                                                  std::uint32_t number, const VariableFlags& flags,
                                                  const OgAttributeSet& attributes) {
    return CreateVariable(table, name, type, first, second, scope, number, false, 0, VariableBits(flags), attributes);
}

PaVariableSymbol* TvSymbolSet::CreateStaticLocal(const TvModuleTable* table, const scoped_name_rec* name,
                                                 const PaType* type, const DiSourceRange& first,
                                                 const DiSourceRange& second, DuScopeMembers* scope,
                                                 std::uint32_t number, bool external, const VariableFlags& flags,
                                                 const OgAttributeSet& attributes) {
    VariableFlags local = flags;
    // A variable with static storage is never marked as a parameter, whatever the caller passes.
    // The flag is cleared in a copy, since the caller's flags are const.
    local.parameter = false;
    return CreateVariable(table, name, type, first, second, scope, number, external, 0,
                          VariableBits(local) | PaVariableSymbolTv::kStaticStorage, attributes);
}

PaVariableSymbol* TvSymbolSet::CreateGlobalVariable(const TvModuleTable* table, const scoped_name_rec* name,
                                                    const PaType* type, const DiSourceRange& first,
                                                    const DiSourceRange& second, std::uint32_t number, bool external,
                                                    int access, const VariableFlags& flags,
                                                    const OgAttributeSet& attributes) {
    VariableFlags global = flags;
    global.parameter = false;
    // The null scope means that a global is told apart by name and number alone and is attached to
    // no block record.
    return CreateVariable(table, name, type, first, second, nullptr, number, external, access,
                          VariableBits(global) | PaVariableSymbolTv::kStaticStorage, attributes);
}

PaFunctionSymbol* TvSymbolSet::CreateFunction(const TvModuleTable* table, const scoped_name_rec* name,
                                              const PaType* type, const DiSourceRange& range, std::uint32_t number,
                                              bool external, int access, const TvFunctionFlags& flags,
                                              const OgAttributeSet& attributes) {
    // Functions share the null scope with globals and assembler symbols, so the symbol found can
    // be of another kind; the result is then what AsFunctionSymbol gives for it.
    if (const PaSymbol* found = Find(name, nullptr, number)) return const_cast<PaSymbol*>(found)->AsFunctionSymbol();
    const DiSourceRange second(range.Start(), DiSourcePosition::None());
    TvSymbolFields fields{table, type, range, second, external, access};
    auto symbol = std::make_unique<PaFunctionSymbolTv>(name, number, fields, flags, attributes);
    PaFunctionSymbolTv* result = symbol.get();
    Insert(std::move(symbol));
    return result;
}

PaTypedefSymbol* TvSymbolSet::CreateTypedef(const TvModuleTable* table, const scoped_name_rec* name,
                                            const PaType* type, const DiSourceRange& first,
                                            const DiSourceRange& second, DuScopeMembers* scope, std::uint32_t number,
                                            int access) {
    // Equal typedefs from several modules share one symbol. If number 1 enters a typedef first, it
    // becomes external; the same typedef from number 2 misses in Find, is found by FindExternal,
    // and number 1's symbol is returned. If its type or a range differs, number 2 gets a symbol of
    // its own.
    const PaSymbol* found = FindAny(name, scope, number);
    if (found && found->AsTypedefSymbol()) {
        const PaType* existing = found->Type();
        // Two null types count as the same through the pointer comparison; Equals is called only
        // when neither is null.
        const bool sameType = existing == type || (existing && type && existing->Equals(*type));
        if (sameType && found->FirstSourceRange() == first && found->SecondSourceRange() == second) {
            return const_cast<PaSymbol*>(found)->AsTypedefSymbol();
        }
    }
    // Only a typedef for which nothing was found becomes external, so later variants do not
    // compete with it in FindExternal.
    TvSymbolFields fields{table, type, first, second, found == nullptr, access};
    auto symbol = std::make_unique<PaTypedefSymbolTv>(name, scope, number, fields);
    PaTypedefSymbolTv* result = symbol.get();
    Insert(std::move(symbol));
    if (scope) scope->AddTypedef(result);
    return result;
}

PaAsmSymbol* TvSymbolSet::CreateAsmSymbol(const TvModuleTable* table, const scoped_name_rec* name,
                                          const DiSourceRange& range, std::uint32_t number, bool external,
                                          std::uint32_t zone, std::uint32_t address) {
    if (const PaSymbol* found = Find(name, nullptr, number)) {
        // Null when the name and number already belong to a symbol of another kind.
        return dynamic_cast<PaAsmSymbol*>(const_cast<PaSymbol*>(found));
    }
    const DiSourceRange second(range.Start(), DiSourcePosition::None());
    // An assembler symbol has no type, so code that handles symbols in general must be ready for a
    // null one.
    TvSymbolFields fields{table, nullptr, range, second, external, 0};
    auto symbol = std::make_unique<PaAsmSymbolTv>(name, number, fields, zone, address);
    PaAsmSymbolTv* result = symbol.get();
    Insert(std::move(symbol));
    return result;
}

// A block without a name is owned but cannot be found through NamedScope. For a name entered
// twice, the caller gets the new record while NamedScope keeps giving the first, so symbols of the
// second block must be attached through the returned pointer.
DuScopeMembers* TvSymbolSet::EnterScope(const scoped_name_rec* name, std::unique_ptr<DuScopeMembers> scope) {
    DuScopeMembers* result = scope.get();
    ownedScopes_.push_back(std::move(scope));
    if (name) scopes_.emplace(name, result);
    return result;
}

DuScopeMembers* TvSymbolSet::AddScope(const scoped_name_rec* name, const DiSourceRange& range,
                                      const PaFunctionSymbol* owner) {
    return EnterScope(name, std::make_unique<DuScopeMembers>(range, owner));
}

DuScopeMembers* TvSymbolSet::AddScope(const scoped_name_rec* name, const DiSourceRange& range, std::uint32_t index,
                                      const DuScopeMembers* owner) {
    return EnterScope(name, std::make_unique<DuScopeMembers>(range, index, owner));
}

DuScopeMembers* TvSymbolSet::NamedScope(const scoped_name_rec* name) const {
    const auto found = scopes_.find(name);
    return found == scopes_.end() ? nullptr : found->second;
}

void TvSymbolSet::LinkScopes(const std::vector<std::pair<const scoped_name_rec*, const PaType*>>& pairs,
                             TvTypeCache& cache) {
    for (const auto& [parent, type] : pairs) {
        DuScopeMembers* scope = NamedScope(parent);
        // A parent without a block record is passed over, and its type then gets no enclosing
        // scope here.
        if (!scope) continue;
        scope->AddType(type);
        // The scope is stored under the type's own tag entry, which need not be the primary entry
        // that the parent was read from.
        if (const scoped_name_rec* tag = TvTagNameEntry(*type)) cache.SetEnclosingScope(tag, scope);
    }
}

std::uint32_t TvSymbolSet::ModuleNumber(const PaSymbol& symbol) {
    // A symbol that does not come from a Tavro file has no number and yields 0.
    const auto* tavro = dynamic_cast<const PaSymbolTvIdentity*>(&symbol);
    return tavro ? tavro->Number() : 0;
}

std::vector<const PaSymbol*> TvSymbolSet::Symbols() const {
    std::vector<const PaSymbol*> symbols;
    for (const PaSymbolTvIdentity* identity : all_) symbols.push_back(identity->Symbol());
    return symbols;
}
