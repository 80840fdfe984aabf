#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/compiler_core/src/ir/PaSymbol.h"

namespace fe {
struct Entity;
struct SymbolEntry;
struct Variable;
struct Constant;
struct Routine;
struct Label;
struct TypeRecord;
}  // namespace fe

namespace quillc {

// The symbols of the compiler over the entity records of the C front end. The records stay the
// front end's: a symbol reads and writes them but never owns or frees them. Symbols are made by
// PaSymbolTableEDG, one per record; the front-end driver also makes short-lived variable
// symbols to ask the target about a declaration.
class PaSymbolEDG : public virtual PaSymbol {
public:
    // The entity's symbol-table entry; an internal error when it has none.
    virtual const fe::SymbolEntry* SymbolEntry() const;
    // The front-end record behind the symbol.
    virtual const fe::Entity* Entity() const = 0;
    // The name field of that record.
    virtual const char* EntityName() const;

    std::string Name() const override;
    std::string LinkName() const override;
    bool IsUnnamed() const override { return EntityName() == nullptr; }
    void PrintDeclaration(std::ostream& stream) const override;
    DiSourceRange SourceRange() const override;
    DiSourceRange ScopeRange() const override;
    const char* VariableAttributeName(int number) const override;
    const char* FunctionAttributeName(int number) const override;
    bool HasAssociatedPragmas() const override;
    PaPragmaIterator AssociatedPragmas() const override;

protected:
    // "<Unnamed n>" with the symbol's number from the process-wide unnamed numbering.
    std::string UnnamedName() const;
    // The printed name of the symbol-table entry, else the front end's name of the entity.
    std::string PrintedName() const;
    // The symbol-table entry when there is one (no internal error without).
    virtual const fe::SymbolEntry* EntryIfAny() const;
    // The keywords (each followed by a blank) that PrintDeclaration puts before the declaration.
    virtual std::string AttributeKeywords() const { return std::string(); }
};

class PaDataSymbolEDG : public virtual PaSymbolEDG, public virtual PaDataSymbol {
public:
    const PaDataSymbol* AsDataSymbol() const override { return this; }
    PaDataSymbol* AsDataSymbol() override { return this; }
};

// A variable, or a constant that stands for one (a string literal, a segment operator).
class PaVariableSymbolEDG final : public PaDataSymbolEDG, public PaVariableSymbol {
public:
    explicit PaVariableSymbolEDG(const fe::Variable* variable);
    explicit PaVariableSymbolEDG(const fe::Constant* constant);
    ~PaVariableSymbolEDG() override;

    const PaVariableSymbol* AsVariableSymbol() const override { return this; }
    PaVariableSymbol* AsVariableSymbol() override { return this; }

    const fe::Entity* Entity() const override;
    const fe::Variable* VariableRecord() const { return variable_; }
    const fe::Constant* ConstantRecord() const { return constant_; }
    // A constant of a segment operator: the symbol stands for the segment.
    bool IsSegmentOperator() const;

    PaType* Type() const override;
    bool IsGlobal() const override;
    bool IsStatic() const override;
    bool IsExternal() const override;
    std::string Name() const override;
    std::string LinkName() const override;
    bool IsUnnamed() const override;
    bool IsDefinition() const override;
    bool HasVagueLinkage() const override;

    PaType* SetType(PaType* type) override;
    std::uint64_t Size() const override;
    unsigned Alignment() const override;
    bool IsBlockLocal() const override;
    bool IsTemporary() const override;
    bool HasStaticStorage() const override;
    bool IsAutomatic() const override;
    bool HasInitializer() const override;
    PaInitializer* Initializer() const override;

    bool HasAttribute(int number) const override;
    void SetAttribute(int number) override;
    void ClearAttribute(int number) override;
    int AttributeCount() const override;
    bool IsAnonymousUnion() const override;
    bool IsConstant() const override;
    bool IsStringLiteral() const override { return stringLiteral_; }
    bool IsLocated() const override;
    std::uintmax_t Location() const override;
    void SetLocation(bool located, std::uintmax_t location) override;
    const char* LocationString() const override;
    void SetLocationString(const char* str) override;
    bool HasAttributeNoInit() const override;
    void ClearAttributeNoInit() override;
    void SetAttributeNoInit() override;
    bool HasAttributeRoot() const override;
    void ClearAttributeRoot() override;
    void SetAttributeRoot() override;
    bool AddressTaken() const override;
    bool IsOkToDelete() const override;

    // Used by the front-end driver on the symbols it makes to ask the target.
    void MarkStringLiteral() { stringLiteral_ = true; }
    bool HasObjectAlignment() const;
    // Below the type's alignment it is an internal error.
    void SetObjectAlignment(unsigned alignment);

    // Builds the initializer of a symbol on its first request: (initialization kind, constant,
    // size, 1). Installed by the static initializer walk; without it no initializer is made.
    // The initializer's class belongs to the walk, which also says how to delete one.
    using InitializerPtr = std::unique_ptr<PaInitializer, void (*)(PaInitializer*)>;
    using InitializerFactory = InitializerPtr (*)(int kind, const fe::Constant* constant, std::uint64_t size,
                                                  int count);
    static void SetInitializerFactory(InitializerFactory factory);

protected:
    std::string AttributeKeywords() const override;

private:
    bool TestBit(int tableIndex) const;
    void ChangeBit(int tableIndex, bool on);
    fe::Variable* MutableVariable() const;
    fe::Entity* MutableEntity() const;

    const fe::Variable* variable_ = nullptr;
    const fe::Constant* constant_ = nullptr;
    bool stringLiteral_ = false;
    mutable InitializerPtr initializer_{nullptr, nullptr};
};

class PaFunctionSymbolEDG final : public PaSymbolEDG, public PaFunctionSymbol {
public:
    explicit PaFunctionSymbolEDG(const fe::Routine* routine) : routine_(routine) {}

    const PaFunctionSymbol* AsFunctionSymbol() const override { return this; }
    PaFunctionSymbol* AsFunctionSymbol() override { return this; }

    const fe::Entity* Entity() const override;
    const fe::Routine* RoutineRecord() const { return routine_; }

    PaType* Type() const override;
    bool IsGlobal() const override;
    bool IsStatic() const override;
    bool IsExternal() const override;
    std::string Name() const override;
    std::string LinkName() const override;
    bool IsDefinition() const override;
    bool HasVagueLinkage() const override;
    void PrintDeclaration(std::ostream& stream) const override;

    void SetType(PaType* type) override;
    bool IsMain() const override;
    bool IsStaticInitializer() const override;
    bool HasAttribute(int number) const override;
    void SetAttribute(int number) override;
    void ClearAttribute(int number) override;
    int AttributeCount() const override { return 29; }
    bool IsLocated() const override;
    std::uintmax_t Location() const override;
    void SetLocation(bool located, std::uintmax_t location) override;
    const char* LocationString() const override;
    void SetLocationString(const char* str) override;
    bool IsVectorized() const override;
    std::vector<std::uintmax_t> Vector() const override;
    void SetVector(const std::vector<std::uintmax_t>& v) override;
    bool HasAttributeIntrinsic() const override;
    void SetAttributeIntrinsic() override;
    void ClearAttributeIntrinsic() override;
    bool HasAttributeIntrinsicTarget(PaIntrinsicFunctionNumber& inumber) const override;
    bool HasAttributeRootFunction() const override;
    void SetAttributeRootFunction() override;
    void ClearAttributeRootFunction() override;
    bool AddressTaken() const override;
    std::uint8_t MemoryForTemps() const override;
    bool IsInline() const override;
    bool IsForcedInline() const override;
    bool IsOkToDelete() const override;
    bool IsOkToInline(int arg) const override;

protected:
    std::string AttributeKeywords() const override;

private:
    bool TestBit(int tableIndex) const;
    void ChangeBit(int tableIndex, bool on);
    fe::Routine* MutableRoutine() const;

    const fe::Routine* routine_;
};

class PaLabelSymbolEDG final : public PaSymbolEDG, public PaLabelSymbol {
public:
    explicit PaLabelSymbolEDG(const fe::Label* label) : label_(label) {}

    const PaLabelSymbol* AsLabelSymbol() const override { return this; }
    PaLabelSymbol* AsLabelSymbol() override { return this; }

    const fe::Entity* Entity() const override;
    PaType* Type() const override;
    bool IsGlobal() const override { return false; }
    bool IsStatic() const override { return false; }
    bool IsExternal() const override { return false; }
    bool IsDefinition() const override { return true; }
    bool HasVagueLinkage() const override { return false; }

private:
    const fe::Label* label_;
};

class PaTypedefSymbolEDG final : public PaSymbolEDG, public PaTypedefSymbol {
public:
    explicit PaTypedefSymbolEDG(const fe::TypeRecord* type) : type_(type) {}

    const PaTypedefSymbol* AsTypedefSymbol() const override { return this; }
    PaTypedefSymbol* AsTypedefSymbol() override { return this; }

    // The typedef's entity, through the type record's name link.
    const fe::Entity* Entity() const override;
    const fe::TypeRecord* TypeRecord() const { return type_; }
    PaType* Type() const override;
    bool IsGlobal() const override;
    bool IsStatic() const override { return false; }
    bool IsExternal() const override { return false; }
    bool IsDefinition() const override { return true; }
    bool HasVagueLinkage() const override { return false; }

private:
    const fe::TypeRecord* type_;
};

// Any other entry of the front end's symbol table (tags, enumeration constants, ...).
class PaOtherSymbolEDG final : public PaSymbolEDG {
public:
    explicit PaOtherSymbolEDG(const fe::SymbolEntry* entry) : entry_(entry) {}

    const fe::SymbolEntry* SymbolEntry() const override { return entry_; }
    const fe::SymbolEntry* EntryIfAny() const override { return entry_; }
    // The IL record of the entry; null when none.
    const fe::Entity* Entity() const override;
    // The record's name, else the entry's own.
    const char* EntityName() const override;

    PaType* Type() const override { return nullptr; }
    bool IsGlobal() const override { return false; }
    bool IsStatic() const override;
    bool IsExternal() const override;
    bool IsDefinition() const override { return false; }
    bool HasVagueLinkage() const override { return false; }

private:
    const fe::SymbolEntry* entry_;
};

}  // namespace quillc
