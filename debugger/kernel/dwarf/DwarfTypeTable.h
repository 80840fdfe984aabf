#pragma once
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "debugger/kernel/dwarf/ElfTypes.h"
#include "debugger/kernel/dwarf/PaTypeDwarf.h"

namespace dbginfo {
class PaTypeTranslation;
class PaSymbol;
}  // namespace dbginfo

// The program's memory attributes as the DWARF types need them: the default attributes for data
// and code, and per attribute its name, its pointer size and the name of the integer type that
// indexes pointers into it.
struct DwarfMemoryAttributes {
    struct Attribute {
        std::string name;
        std::uint32_t pointerSize = 0;
        std::string indexTypeName;
    };
    std::uint16_t defaultData = 0;
    std::uint16_t defaultCode = 0;
    std::map<std::uint16_t, Attribute> attributes;

    const Attribute* Find(std::uint16_t code) const;
};

// The C basic-type code (1 "char" ... 16 "wchar_t") of a base-type name, 0 for other names.
int DwarfCTypeCode(const std::string& name);

// The types of one DWARF-described program. Types live in cells keyed by the offset of their
// debugging entry, so an entry can be referred to before it is read; the table reuses modifier,
// pointer and memory-attribute types built on the same cell, supplies the C basic types by code,
// and after the last unit merges the types that are one declaration seen in several units. It
// owns every type it makes.
class DwarfTypeTable {
public:
    using TypeRef = dbginfo::PaTypeDwarf::TypeRef;

    DwarfTypeTable(const dbginfo::PaTypeTranslation* translation, DwarfMemoryAttributes memory);
    ~DwarfTypeTable();
    DwarfTypeTable(const DwarfTypeTable&) = delete;
    DwarfTypeTable& operator=(const DwarfTypeTable&) = delete;

    const dbginfo::PaTypeTranslation* Translation() const { return translation_; }
    const DwarfMemoryAttributes& Memory() const { return memory_; }
    dbginfo::PaTypeImplDwarf* Nonexistent() const { return nonexistent_; }

    // The cell of an entry, made holding the "Nonexistent type" when the entry is not read yet.
    TypeRef Lookup(std::uint32_t key);
    // The cell of an entry when one exists, else an empty reference.
    TypeRef Find(std::uint32_t key) const;
    TypeRef VoidTypeRef() { return TypeRef(&voidCell_); }
    // The table's own void type, the one its void cell holds.
    const dbginfo::PaType* VoidType() const { return TypeRef(const_cast<dbginfo::PaTypeDwarf::TypeCell*>(&voidCell_)).Type(); }
    // The anonymous cell of the "Nonexistent type", for references an entry lacks.
    TypeRef NonexistentRef() { return TypeRef(nonexistent_->OwnCell()); }
    // The type of a C basic-type code (1 to 16), or null when the program has none.
    const dbginfo::PaType* BasicType(int code) const;

    TypeRef BaseType(std::uint32_t key, const std::string& name, std::uint8_t encoding, std::uint32_t size);
    TypeRef Unspecified(std::uint32_t key, const std::string& name, std::uint32_t size);
    TypeRef Unsupported(std::uint32_t key, const std::string& text);
    TypeRef Modifier(std::uint32_t key, std::uint32_t tag, TypeRef target, std::uint64_t size);
    TypeRef MemoryType(std::uint16_t attribute, TypeRef target);
    TypeRef Typedef(std::uint32_t key, const std::string& name, const dbginfo::DwarfScopeIdentity* scope, TypeRef target,
                    dbginfo::PaSymbol* const* symbolCell);
    TypeRef Array(std::uint32_t key, TypeRef element, const std::vector<std::uint32_t>& dimensions);
    TypeRef PtrToMember(std::uint32_t key, TypeRef member, TypeRef containing);
    TypeRef Function(std::uint32_t key, TypeRef returnType, std::vector<TypeRef> parameters, bool varArgs,
                     bool prototyped, TypeRef objectPointer);
    TypeRef Enum(std::uint32_t key, const std::string& name, const dbginfo::DwarfScopeIdentity* scope, std::uint32_t size,
                 std::vector<ElfEnumType::Constant> constants);
    // kind 1 class, 2 union, anything else struct. The new type's field list is handed out for
    // the builders to fill.
    TypeRef StructOrUnion(std::uint32_t key, int kind, const std::string& name, const dbginfo::DwarfScopeIdentity* scope,
                          std::uint64_t size, std::vector<dbginfo::PaTypeDwarf::Field>** fields);
    // Joins the types that are one declaration seen in several units; once, after the last unit.
    void MergeDuplicates();
    // Points every reference that closes a loop of inner references (InnerRefs) at the
    // "Nonexistent type"; MergeDuplicates starts with it.
    void BreakLoops();

    // The distinct named enumeration, structure and union types (filled by MergeDuplicates).
    const std::vector<const dbginfo::PaType*>& NamedTypes() const { return namedTypes_; }

private:
    TypeRef Register(std::uint32_t key, dbginfo::PaTypeImplDwarf* type);
    template <class T, class... Args>
    T* Make(Args&&... args);
    std::string NextUnnamed(const std::string& name);
    void OfferBasic(dbginfo::PaTypeImplDwarf* type, const std::string& name);

    const dbginfo::PaTypeTranslation* translation_;
    DwarfMemoryAttributes memory_;
    std::vector<std::unique_ptr<dbginfo::PaTypeImplDwarf>> owned_;
    std::vector<const dbginfo::PaType*> basicTypes_;
    std::map<std::uint32_t, dbginfo::PaTypeDwarf::TypeCell> keyed_;
    std::string unnamedCounter_ = "1";
    std::vector<const dbginfo::PaType*> namedTypes_;
    std::deque<dbginfo::PaTypeDwarf::TypeCell> anonymous_;
    dbginfo::PaTypeImplDwarf* nonexistent_;
    dbginfo::PaTypeDwarf::TypeCell voidCell_;
};
