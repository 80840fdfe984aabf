/*
 * Makes the kernel's type handles for references into a Tavro type universe and owns them, one for
 * each distinct reference. TypeFor picks the handle class from the reference with its aliases
 * stripped, stores the handle, and passes tagged enums, structures and unions to RegisterTag. That
 * method keeps the ordered set of registered types and a map from tag entry to structure, in which
 * a type with a size takes precedence over one without. Both hold bare pointers to handles owned
 * by the type map.
 */
#include "debugger/kernel/tavro/TvTypeCache.h"

#include "debugger/kernel/tavro/PaTypeImplTavro.h"
#include "debugger/kernel/tavro/TvInternalError.h"

using namespace dbginfo;

namespace {

type_TAN ReferenceOf(const PaType* type) {
    // A type that is not backed by Tavro data compares as an empty reference.
    auto* impl = type->Impl()->AsTavro();
    return impl ? impl->Reference() : type_TAN{};
}

}  // namespace

bool TvTypeCache::LooseLess::operator()(const PaType* a, const PaType* b) const {
    return type_less(universe, ReferenceOf(a), ReferenceOf(b), true);
}

TvTypeCache::TvTypeCache(type_universe* universe, const PaTypeTranslation* translation)
    : universe_(universe),
      translation_(translation),
      types_(StrictLess{universe}),
      registered_(LooseLess{universe}) {}

TvTypeCache::~TvTypeCache() {
    // The sets and maps below point at handles of the type map; empty them first.
    scopes_.clear();
    registered_.clear();
    tags_.clear();
    types_.clear();
}

const PaType* TvTypeCache::TypeFor(type_TAN reference) {
    const auto found = types_.find(reference);
    // The stored handle may be null: a reference that has no kernel type is remembered too, so it
    // is not resolved again.
    if (found != types_.end()) return found->second.get();

    auto* impl = new PaTypeImplTavro(reference, this);
    std::unique_ptr<PaType> handle;
    scoped_ref tag = kGlobalScope;
    try {
        // Only the choice of class uses the stripped type. The map key and the handle keep the
        // original reference, so an alias and its target can have separate handles.
        const type_TAN resolved = strip_aliases(reference);
        const std::uint32_t code = resolved.code;
        if (code >= kBasicUnsignedChar && code <= kBasicChar) {
            if (code <= kBasicLong || (code >= kBasicUnsignedLongLong && code <= kBasicWchar) || code == kBasicChar)
                handle = std::make_unique<PaIntegerType>(impl);
            else if (code >= kBasicFloat && code <= kBasicLongDouble)
                handle = std::make_unique<PaFloatType>(impl);
            else if (code == kBasicVoid)
                handle = std::make_unique<PaVoidType>(impl);
        } else if (code == kTanRecord && resolved.record) {
            const type_record* r = resolved.record;
            switch (r->kind) {
            case TV_POINTER: handle = std::make_unique<PaPointerType>(impl); break;
            case TV_ARRAY: handle = std::make_unique<PaArrayType>(impl); break;
            // Leaves the handle null, so a bit-field record has no kernel type of its own.
            case TV_BITS: break;
            case TV_FUNCTION:
            case TV_FUNCTION1: handle = std::make_unique<PaFunctionType>(impl); break;
            case TV_PTR_TO_MEMBER: handle = std::make_unique<PaPtrToMemberType>(impl); break;
            case TV_ENUM1:
                handle = std::make_unique<PaEnumType>(impl);
                tag = r->name;
                break;
            case TV_STRUCT_UNION:
                if (is_union(r)) handle = std::make_unique<PaUnionType>(impl);
                else if (is_struct_kind_4(r)) handle = std::make_unique<PaFixedPointType>(impl);
                else handle = std::make_unique<PaStructType>(impl);
                tag = r->name;
                break;
            default: TvFatal("Unexpected complex type");
            }
        }
    } catch (...) {
        // Once a handle exists it owns impl, so impl is deleted by hand only when no handle was
        // made.
        if (!handle) delete impl;
        throw;
    }
    if (!handle) delete impl;
    const PaType* result = handle.get();
    // The map must own the handle before RegisterTag files bare pointers to it; were the order
    // reversed, a failing emplace would leave those pointers dangling.
    types_.emplace(reference, std::move(handle));
    if (result && !scoped_is_global(tag)) RegisterTag(tag, result->AsDataType());
    return result;
}

const PaType* TvTypeCache::PredefinedType(std::uint32_t code) {
    if (code == 0 || code >= kTanRecord) return nullptr;
    const type_TAN basic{nullptr, code};
    // Void is exempt because it has no size and would otherwise be turned away with the
    // unsupported codes.
    if (code != kBasicVoid && type_size(universe_, basic) == 0) return nullptr;
    return TypeFor(basic);
}

void TvTypeCache::RegisterTag(scoped_ref name, const PaDataType* type) {
    if (!type) return;
    const scoped_name_rec* entry = scoped_ref_record(name);
    const PaType* underlying = type->Underlying();
    const PaDataType* data = underlying ? underlying->AsDataType() : nullptr;
    const PaStructureType* structure = data ? data->AsStructureType() : nullptr;
    if (!structure) {
        // Data types other than structures, such as enums, are registered without an entry in the
        // tag map.
        if (data) registered_.insert(data);
        return;
    }
    const auto found = tags_.find(entry);
    // Say a tag is first seen with size 0 and then with size 24: the first is taken out of the
    // registered set and the second replaces it. Another of size 0 is then ignored, while one of
    // size 32 takes over the tag without the 24-byte one being erased.
    if (found != tags_.end()) {
        if (structure->Size() == 0) return;
        // Must come before the assignment below, which overwrites found->second. Erasing also
        // invalidates a TypeIterator that stands on this type.
        if (found->second->Size() == 0) registered_.erase(found->second);
    }
    tags_[entry] = structure;
    registered_.insert(structure);
}

const PaStructureType* TvTypeCache::RegisteredStructure(const scoped_name_rec* name) const {
    const auto found = tags_.find(name);
    return found == tags_.end() ? nullptr : found->second;
}

DuScopeMembers* TvTypeCache::EnclosingScope(const scoped_name_rec* name) const {
    const auto found = scopes_.find(name);
    return found == scopes_.end() ? nullptr : found->second;
}

const scoped_name_rec* TvTagNameEntry(const PaType& type) {
    auto* impl = type.Impl()->AsTavro();
    if (!impl) return nullptr;
    const type_TAN resolved = strip_aliases(impl->Reference());
    if (resolved.code != kTanRecord || !resolved.record) return nullptr;
    const type_record* r = resolved.record;
    const PaIntegerType* integer = type.AsIntegerType();
    // The handle's class and the record's kind must agree, so pointers, arrays, functions and
    // plain integers give null.
    if ((integer && integer->AsEnumType() && r->kind == TV_ENUM1) || (type.AsStructureType() && r->kind == TV_STRUCT_UNION)) {
        return r->name == kGlobalScope ? nullptr : scoped_ref_record(r->name);
    }
    return nullptr;
}
