#pragma once
#include <cstdint>
#include <memory>

#include "debugger/kernel/tavro/TvTypeUniverse.h"

namespace dbginfo {
class PaType;
class PaTypeTranslation;
}  // namespace dbginfo
class TvSymbolSet;
class TvTypeCache;

// The names and types of one Tavro file: the type universe of its modules, the cache that
// makes the kernel's type handles, and the set of its symbols. It answers the predefined and
// basic types and walks the registered types. The universe's owner value is this object, so a
// scoped name leads back to the file's type cache.
class TvNamesAndTypes {
public:
    explicit TvNamesAndTypes(const dbginfo::PaTypeTranslation* translation);
    ~TvNamesAndTypes();
    TvNamesAndTypes(const TvNamesAndTypes&) = delete;
    TvNamesAndTypes& operator=(const TvNamesAndTypes&) = delete;

    // The predefined type of a kernel basic-type code (1 char ... 16 wchar_t).
    const dbginfo::PaType* BasicType(int kind);
    // The type of an object-format basic-type code; null for 0 and 99, and for codes other than
    // void without a size.
    const dbginfo::PaType* PredefinedType(std::uint32_t code);

    class TypeIterator {
    public:
        class Impl {
        public:
            virtual ~Impl() = default;
            virtual Impl* Clone() const = 0;
            virtual const dbginfo::PaType* Current() const = 0;
            virtual void Next() = 0;
            virtual bool AtEnd() const = 0;
            virtual bool Equals(const Impl& other) const = 0;
        };
        explicit TypeIterator(Impl* impl = nullptr) : impl_(impl) {}
        TypeIterator(const TypeIterator& other) : impl_(other.impl_ ? other.impl_->Clone() : nullptr) {}
        TypeIterator& operator=(TypeIterator other) {
            impl_.swap(other.impl_);
            return *this;
        }
        const dbginfo::PaType* operator*() const { return impl_->Current(); }
        TypeIterator& operator++() {
            impl_->Next();
            return *this;
        }
        bool AtEnd() const { return !impl_ || impl_->AtEnd(); }
        friend bool operator==(const TypeIterator& a, const TypeIterator& b);

    private:
        std::unique_ptr<Impl> impl_;
    };

    // The registered types in order; an iterator without implementation is at the end.
    TypeIterator Types() const;
    TvSymbolSet& SymbolSet();
    TvTypeCache& Cache();
    type_universe* Universe() const;

    // Attaches each registered type whose tag is declared inside a function or block to the
    // scope record of that function or block.
    void LinkScopes();

    // The names-and-types object that a scoped name of a file's universe belongs to, or null.
    static TvNamesAndTypes* OwnerOf(const scoped_name_rec* name);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
