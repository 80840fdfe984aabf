/*
 * Ties one Tavro file's type universe, type cache and symbol set into one object with a shared
 * lifetime, and passes lookups on to them. Type requests go to the cache, and the types registered
 * there can be walked through a clonable iterator. LinkScopes joins the two halves: it takes the
 * registered types from the cache and hands them to the symbol set, which skips parents without a
 * block record, so the block records must be entered first.
 */
#include "debugger/kernel/tavro/TvNamesAndTypes.h"

#include <vector>

#include "debugger/kernel/tavro/TvInternalError.h"
#include "debugger/kernel/tavro/TvSymbolSet.h"
#include "debugger/kernel/tavro/TvTypeCache.h"

using namespace dbginfo;

struct TvNamesAndTypes::Impl {
    // Destroyed in reverse order: the symbols, then the type cache, then the universe their
    // records and handles point into.
    struct UniverseHolder {
        type_universe* universe;
        ~UniverseHolder() { destroy_type_universe(universe); }
    } universe;
    TvTypeCache cache;
    TvSymbolSet symbols;

    // Runs while the owner's impl_ is still unset, so the owner may be passed on as a pointer
    // here, but its methods must not be called yet.
    Impl(TvNamesAndTypes* owner, const PaTypeTranslation* translation)
        : universe{create_type_universe(owner)}, cache(universe.universe, translation), symbols(universe.universe) {}
};

namespace {

// Walks the type cache's registered types.
class SetImpl : public TvNamesAndTypes::TypeIterator::Impl {
public:
    using Position = TvTypeCache::RegisteredSet::const_iterator;
    SetImpl(Position position, Position end) : position_(position), end_(end) {}
    Impl* Clone() const override { return new SetImpl(position_, end_); }
    const PaType* Current() const override { return *position_; }
    void Next() override { ++position_; }
    bool AtEnd() const override { return position_ == end_; }
    bool Equals(const Impl& other) const override {
        const auto* set = dynamic_cast<const SetImpl*>(&other);
        // Positions can be compared only within one set, so both iterators must come from the same
        // cache.
        return set && set->position_ == position_;
    }

private:
    Position position_;
    Position end_;
};

}  // namespace

bool operator==(const TvNamesAndTypes::TypeIterator& a, const TvNamesAndTypes::TypeIterator& b) {
    const bool aEnd = a.AtEnd();
    const bool bEnd = b.AtEnd();
    // Ends are settled first: an iterator without impl_ counts as being at the end, so the Equals
    // call below never meets a null impl_.
    if (aEnd || bEnd) return aEnd == bEnd;
    return a.impl_->Equals(*b.impl_);
}

TvNamesAndTypes::TvNamesAndTypes(const PaTypeTranslation* translation)
    : impl_(std::make_unique<Impl>(this, translation)) {}

TvNamesAndTypes::~TvNamesAndTypes() = default;

const PaType* TvNamesAndTypes::BasicType(int kind) {
    // Slot 0 only pads the table so that a kind can index it directly: kind 3 gives code 1, kind
    // 16 gives code 48.
    static const std::uint8_t codes[] = {0, 54, 2, 1, 4, 3, 6, 5, 8, 7, 46, 45, 9, 10, 11, 47, 48};
    if (kind >= 17 && kind <= 22) TvFatal("TvNamesAndTypes::BasicType: Fixed point types not supported");
    if (kind < 1 || kind > 16) TvFatal("Unknown predef type");
    return PredefinedType(codes[kind]);
}

const PaType* TvNamesAndTypes::PredefinedType(std::uint32_t code) { return impl_->cache.PredefinedType(code); }

TvNamesAndTypes::TypeIterator TvNamesAndTypes::Types() const {
    const TvTypeCache::RegisteredSet& set = impl_->cache.Registered();
    return TypeIterator(new SetImpl(set.begin(), set.end()));
}

TvSymbolSet& TvNamesAndTypes::SymbolSet() { return impl_->symbols; }

TvTypeCache& TvNamesAndTypes::Cache() { return impl_->cache; }

type_universe* TvNamesAndTypes::Universe() const { return impl_->universe.universe; }

void TvNamesAndTypes::LinkScopes() {
    std::vector<std::pair<const scoped_name_rec*, const PaType*>> pairs;
    for (const PaType* type : impl_->cache.Registered()) {
        const scoped_name_rec* tag = TvTagNameEntry(*type);
        if (!tag) continue;
        // The parent is read from the primary entry, not from the type's own tag, and a type whose
        // primary entry has no parent is left out.
        const scoped_name_rec* primary = scoped_primary(const_cast<scoped_name_rec*>(tag));
        if (scoped_kind_is_name(primary) && scoped_parent(primary)) pairs.emplace_back(scoped_parent(primary), type);
    }
    impl_->symbols.LinkScopes(pairs, impl_->cache);
}

TvNamesAndTypes* TvNamesAndTypes::OwnerOf(const scoped_name_rec* name) {
    return name ? static_cast<TvNamesAndTypes*>(name->owner) : nullptr;
}
