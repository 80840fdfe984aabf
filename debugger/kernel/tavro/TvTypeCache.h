#pragma once
#include <map>
#include <memory>
#include <set>

#include "debugger/kernel/tavro/TvTypeUniverse.h"
#include "debugger/kernel/typemodel/PaType.h"

class DuScopeMembers;
namespace dbginfo { class PaTypeTranslation; }

// The per-file cache that turns Tavro type references into the kernel's type handles: one
// handle per distinct type for the life of the file (strictly equal references share it, so
// handle identity stands for type identity in the kernel's maps), the structure registered for
// each tag, the set of registered types the names-and-types tables iterate, and the scope that
// encloses each tag.
class TvTypeCache {
public:
    TvTypeCache(type_universe* universe, const dbginfo::PaTypeTranslation* translation);
    ~TvTypeCache();
    TvTypeCache(const TvTypeCache&) = delete;
    TvTypeCache& operator=(const TvTypeCache&) = delete;

    // The handle of the type, null for references that have none (bit-fields, "...", absent).
    const dbginfo::PaType* TypeFor(type_TAN reference);
    const dbginfo::PaType* TypeForRecord(type_record* record) { return TypeFor(TanOf(record)); }
    // The type of an object-format basic-type code: void always, others when they have a size.
    const dbginfo::PaType* PredefinedType(std::uint32_t code);
    void RegisterTag(scoped_ref name, const dbginfo::PaDataType* type);

    type_universe* Universe() const { return universe_; }
    const dbginfo::PaTypeTranslation* Translation() const { return translation_; }
    // The structure registered for a tag's name entry, or null.
    const dbginfo::PaStructureType* RegisteredStructure(const scoped_name_rec* name) const;
    // The scope record that encloses a tag (filled by the symbol set's linking step).
    DuScopeMembers* EnclosingScope(const scoped_name_rec* name) const;
    void SetEnclosingScope(const scoped_name_rec* name, DuScopeMembers* scope) { scopes_[name] = scope; }

    struct LooseLess {
        type_universe* universe;
        bool operator()(const dbginfo::PaType* a, const dbginfo::PaType* b) const;
    };
    using RegisteredSet = std::set<const dbginfo::PaType*, LooseLess>;
    const RegisteredSet& Registered() const { return registered_; }

private:
    struct StrictLess {
        type_universe* universe;
        bool operator()(const type_TAN& a, const type_TAN& b) const {
            return type_less(universe, a, b, false);
        }
    };

    type_universe* universe_;
    const dbginfo::PaTypeTranslation* translation_;
    std::map<type_TAN, std::unique_ptr<dbginfo::PaType>, StrictLess> types_;
    std::map<const scoped_name_rec*, const dbginfo::PaStructureType*> tags_;
    RegisteredSet registered_;
    std::map<const scoped_name_rec*, DuScopeMembers*> scopes_;
};

// The name entry of a handle's tag: an enumeration's or a structure's name; null otherwise.
const scoped_name_rec* TvTagNameEntry(const dbginfo::PaType& type);
