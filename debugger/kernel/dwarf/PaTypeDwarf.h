#pragma once
#include <cstdint>
#include <deque>
#include <iosfwd>
#include <string>

#include "debugger/kernel/typemodel/PaType.h"

class DwarfTypeTable;

namespace dbginfo {

class PaTypeImplDwarf;
class PaSymbol;

// Where a DWARF type's name is declared: a class, namespace or block scope of the symbol table.
// Named types keep it to print their qualified name and to tell equal declarations apart.
class DwarfScopeIdentity {
public:
    virtual ~DwarfScopeIdentity() = default;
    virtual void PrintScope(std::ostream& stream) const = 0;
    virtual bool SameScope(const DwarfScopeIdentity& other) const = 0;
    // The class in which the name is declared, or null.
    virtual const PaStructureType* EnclosingClassType() const = 0;
    // The name is declared inside a function or block.
    virtual bool IsBlockScope() const = 0;
};

namespace PaTypeDwarf {

// The slot in which the type table keeps the type of one debugging entry (or of a type the
// table made itself). References point at cells, not at types, so an entry can be referred to
// before it is read, and the merge of duplicate types can swap the type a cell holds.
struct TypeCell {
    PaTypeImplDwarf* type = nullptr;
    // Head of the list of wrapper and modifier types built on this cell.
    PaTypeImplDwarf* firstWrapper = nullptr;
    DwarfTypeTable* table = nullptr;
};

// A reference to a type cell; may be empty.
class TypeRef {
public:
    TypeRef() = default;
    explicit TypeRef(TypeCell* cell) : cell_(cell) {}

    TypeCell* Cell() const { return cell_; }
    bool Empty() const { return cell_ == nullptr; }
    // The type the cell holds now, or null for an empty reference.
    PaTypeImplDwarf* Impl() const { return cell_ ? cell_->type : nullptr; }
    // The facade of that type, or null.
    const PaType* Type() const;
    // Empty, or the cell still holds the table's "Nonexistent type".
    bool Missing() const;

    friend bool operator==(const TypeRef& a, const TypeRef& b) { return a.cell_ == b.cell_; }

private:
    TypeCell* cell_ = nullptr;
};

// The member lists one print has expanded so far, and the aggregates whose members are being
// printed (innermost first). Only malformed DWARF makes an aggregate reach itself through its
// members, or nests and shares anonymous aggregates so that their expansion grows without
// bound; an aggregate met again inside its own members, and every aggregate after the budget
// is spent, prints as its head instead, so that printing ends for any input.
struct Expansion {
    static constexpr unsigned kBudget = 256;
    struct Link {
        const void* aggregate;
        const Link* outer;
    };
    unsigned used = 0;
};

// The printing options of a DWARF type.
struct PrintOptions {
    bool expandUnnamed = false;   // print the members of an anonymous structure or union
    bool expandTypedefs = false;  // print a typedef's target instead of its name
    bool showOrigins = false;     // anonymous aggregates expanded, typedef names with their position
    bool expandBodies = false;    // print the members of named structures and unions too
    // Set by the outermost expanding aggregate for the members it prints.
    Expansion* expansion = nullptr;
    const Expansion::Link* expanding = nullptr;
};

// The text built around a declared name while a type prints itself from the outside in, spelt
// as C declarations are written (and as gdb prints them): `const char *const names[2]`,
// `int (*)(void)`. Qualifiers met on the way are held until the next pointer, which writes them
// after its star, or the next named type, which writes them before its name; an array passes
// them on to its element, where C puts them.
class Declarator {
public:
    enum Qualifier : unsigned { kConst = 1, kVolatile = 2, kRestrict = 4 };

    bool Empty() const { return pieces_.empty(); }
    // The declared name: the innermost piece.
    void AddName(const std::string& name);
    // A pointer's star (or `&`, or `Class::*`), after it the qualifiers held for it.
    void AddPointer(const std::string& star);
    // A word written left of what is there (a memory attribute, a function kind).
    void AddWord(const std::string& word);
    // Parentheses around what is there when it ends in a pointer, so that a suffix binds to it.
    void Parenthesize();
    void AddSuffix(const std::string& text);
    void Qualify(unsigned qualifiers) { qualifiers_ |= qualifiers; }
    // The held qualifiers as C writes them ("const volatile"), no longer held.
    std::string TakeQualifiers();
    void Write(std::ostream& stream) const;
    // `head`, a space when anything follows, and the declarator: the form of a named type.
    void WriteAfter(std::ostream& stream, const std::string& head);

private:
    enum class Kind { kName, kStar, kWord, kOpen, kSuffix };
    void AddFront(const std::string& text, Kind kind);

    std::deque<std::string> pieces_;
    Kind front_ = Kind::kName;
    bool prefixed_ = false;
    unsigned qualifiers_ = 0;
};

// One member or base class of a structure, as its debugging entry describes it. Fields live as
// long as their structure, so Clone answers the field itself.
class Field : public PaStructureType::AField::Impl {
public:
    std::string name;
    TypeRef type;
    std::uint32_t byteOffset = 0;
    std::uint32_t accessibility = 0;
    bool artificial = false;
    bool base = false;
    bool isVirtual = false;
    std::uint16_t byteSize = 0;
    std::uint16_t bitSize = 0;
    std::uint16_t bitOffset = 0;

    Impl* Clone() const override { return const_cast<Field*>(this); }
    void Release() override {}
    const PaDataType* Type() const override;
    std::string Name() const override { return name; }
    bool IsBitfield() const override { return bitSize != 0; }
    std::uint64_t ByteOffset() const override { return byteOffset; }
    // DWARF counts the bit offset from the most significant bit, the kernel from the least.
    std::uint32_t BitOffset() const override { return static_cast<std::uint32_t>(byteSize) * 8 - bitOffset - bitSize; }
    std::uint32_t BitWidth() const override { return bitSize; }
    int Access() const override { return static_cast<int>(accessibility); }
    bool HasMemberFlag80() const override { return false; }
    const PaDataType* AsBase(bool& isVirtualBase, int& access) const override;
    const PaDataType* Kind8Type() const override { return nullptr; }
    bool IsKind4() const override { return false; }
};

}  // namespace PaTypeDwarf

}  // namespace dbginfo
