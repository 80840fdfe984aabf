#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "debugger/kernel/tavro/PaSymbolTv.h"
#include "debugger/kernel/tavro/TvTypeUniverse.h"

class DuScopeMembers;
class TvTypeCache;

// The symbols of one Tavro file, ordered by identity, with the external ones in a second
// ordered set and the block records of its named functions and blocks. The variable
// information's recorder creates the symbols through it; it owns them and the block records.
class TvSymbolSet {
public:
    explicit TvSymbolSet(type_universe* universe);
    ~TvSymbolSet();
    TvSymbolSet(const TvSymbolSet&) = delete;
    TvSymbolSet& operator=(const TvSymbolSet&) = delete;

    const dbginfo::PaSymbol* Find(const scoped_name_rec* name, const DuScopeMembers* scope, std::uint32_t number) const;
    // Only the first external symbol at or after {name, scope, number 0} is examined.
    const dbginfo::PaSymbol* FindExternal(const scoped_name_rec* name, const DuScopeMembers* scope) const;
    const dbginfo::PaSymbol* FindAny(const scoped_name_rec* name, const DuScopeMembers* scope, std::uint32_t number) const;

    struct VariableFlags {
        bool parameter = false;
        bool anonymousUnion = false;
        bool artificial = false;
    };
    dbginfo::PaVariableSymbol* CreateAutoVariable(const TvModuleTable* table, const scoped_name_rec* name, const dbginfo::PaType* type,
                                         const DiSourceRange& first, const DiSourceRange& second,
                                         DuScopeMembers* scope, std::uint32_t number, const VariableFlags& flags,
                                         const OgAttributeSet& attributes);
    dbginfo::PaVariableSymbol* CreateStaticLocal(const TvModuleTable* table, const scoped_name_rec* name, const dbginfo::PaType* type,
                                        const DiSourceRange& first, const DiSourceRange& second, DuScopeMembers* scope,
                                        std::uint32_t number, bool external, const VariableFlags& flags,
                                        const OgAttributeSet& attributes);
    dbginfo::PaVariableSymbol* CreateGlobalVariable(const TvModuleTable* table, const scoped_name_rec* name, const dbginfo::PaType* type,
                                           const DiSourceRange& first, const DiSourceRange& second,
                                           std::uint32_t number, bool external, int access, const VariableFlags& flags,
                                           const OgAttributeSet& attributes);
    dbginfo::PaFunctionSymbol* CreateFunction(const TvModuleTable* table, const scoped_name_rec* name, const dbginfo::PaType* type,
                                     const DiSourceRange& range, std::uint32_t number, bool external, int access,
                                     const dbginfo::TvFunctionFlags& flags, const OgAttributeSet& attributes);
    dbginfo::PaTypedefSymbol* CreateTypedef(const TvModuleTable* table, const scoped_name_rec* name, const dbginfo::PaType* type,
                                   const DiSourceRange& first, const DiSourceRange& second, DuScopeMembers* scope,
                                   std::uint32_t number, int access);
    dbginfo::PaAsmSymbol* CreateAsmSymbol(const TvModuleTable* table, const scoped_name_rec* name, const DiSourceRange& range,
                                 std::uint32_t number, bool external, std::uint32_t zone, std::uint32_t address);

    // A block record entered under the name; an existing entry for the name stays (the new
    // record is kept all the same, for the symbols attached to it).
    DuScopeMembers* AddScope(const scoped_name_rec* name, const DiSourceRange& range, const dbginfo::PaFunctionSymbol* owner);
    DuScopeMembers* AddScope(const scoped_name_rec* name, const DiSourceRange& range, std::uint32_t index,
                             const DuScopeMembers* owner);
    DuScopeMembers* NamedScope(const scoped_name_rec* name) const;

    // For each {parent entry, type}: the type becomes a child of the parent's block record, and
    // the cache remembers that record as the scope enclosing the type's tag.
    void LinkScopes(const std::vector<std::pair<const scoped_name_rec*, const dbginfo::PaType*>>& pairs, TvTypeCache& cache);

    static std::uint32_t ModuleNumber(const dbginfo::PaSymbol& symbol);

    // All symbols in identity order.
    std::vector<const dbginfo::PaSymbol*> Symbols() const;

private:
    dbginfo::PaVariableSymbol* CreateVariable(const TvModuleTable* table, const scoped_name_rec* name, const dbginfo::PaType* type,
                                     const DiSourceRange& first, const DiSourceRange& second, DuScopeMembers* scope,
                                     std::uint32_t number, bool external, int access, std::uint8_t flags,
                                     const OgAttributeSet& attributes);
    void Insert(std::unique_ptr<dbginfo::PaSymbolTv> symbol);
    DuScopeMembers* EnterScope(const scoped_name_rec* name, std::unique_ptr<DuScopeMembers> scope);

    struct ScopedLess {
        type_universe* universe;
        bool operator()(const scoped_name_rec* a, const scoped_name_rec* b) const {
            return scoped_less(universe, a, b);
        }
    };

    type_universe* universe_;
    std::set<const dbginfo::PaSymbolTvIdentity*, dbginfo::TvIdentityLess> all_;
    std::set<const dbginfo::PaSymbolTvIdentity*, dbginfo::TvIdentityLess> external_;
    std::vector<std::unique_ptr<dbginfo::PaSymbolTv>> owned_;
    std::map<const scoped_name_rec*, DuScopeMembers*, ScopedLess> scopes_;
    std::vector<std::unique_ptr<DuScopeMembers>> ownedScopes_;
};
