/*
 * Gives tests a C variable whose answers can be set without any debug information. The constructor
 * fixes the name, scope, storage, declaring block and parameter flag; the type is set later and
 * the anonymous-union flag is a public field. The class is both the symbol and its expanded form,
 * so a query that goes through Expanded comes back to the same object.
 */
#pragma once
#include <memory>
#include <string>

#include "debugger/kernel/typemodel/PaSymbol.h"

class DuScopeMembers;

// A C variable for tests: a name, whether it is declared in a block (local) and whether
// it lives in static memory, the block that declares it and whether it is a parameter. Every other question answers
// zero, null or false.
class FakeVariableSymbol : public dbginfo::PaVariableSymbolExpanded, public dbginfo::PaSymbolExpanded {
public:
    FakeVariableSymbol(std::string name, bool local, bool isStatic, const DuScopeMembers* block = nullptr,
                       bool parameter = false)
        : name_(std::move(name)), local_(local), static_(isStatic), block_(block), parameter_(parameter) {}

    // Null until SetType is called, so a test whose code looks at the type must set one first.
    const dbginfo::PaType* Type() const override { return type_; }
    // Global is simply the opposite of local and does not depend on storage: a static variable in
    // a block answers false here and true to IsStatic.
    bool IsGlobal() const override { return !local_; }
    bool IsStatic() const override { return static_; }
    bool IsExternal() const override { return false; }
    std::string QualifiedName() const override { return name_; }
    std::string Name() const override { return name_; }
    bool IsUnnamed() const override { return false; }
    // True whatever the arguments, as is IsObject: the variable counts as a defined object.
    bool IsDefinition() const override { return true; }
    bool HasExtraProperty() const override { return false; }
    void Declare(std::ostream&) const override {}
    DiSourceRange FirstSourceRange() const override { return {}; }
    DiSourceRange SecondSourceRange() const override { return {}; }
    std::string VariableAttributeName(std::uint32_t) const override { return {}; }
    std::string FunctionAttributeName(std::uint32_t) const override { return {}; }
    bool HasAssociatedPragmas() const override { return false; }
    std::unique_ptr<dbginfo::PaPragmaIterator> AssociatedPragmas() const override { return nullptr; }
    // Returns the object itself, so the result must not be deleted and lives exactly as long as
    // the symbol.
    const dbginfo::PaSymbolExpanded* Expanded() const override { return this; }

    int Access() const override { return 0; }
    const dbginfo::PaStructureType* EnclosingClass() const override { return nullptr; }
    const DuScopeMembers* EnclosingBlock() const override { return block_; }
    bool IsLocal() const override { return local_; }

    void SetType(const dbginfo::PaType* type) override { type_ = type; }
    // Stays 0 even after SetType; a real size has to be taken from the type.
    std::uint64_t Size() const override { return 0; }
    std::uint32_t Alignment() const override { return 0; }
    bool IsParameter() const override { return parameter_; }
    bool HasStaticStorage() const override { return static_; }
    bool IsObject() const override { return true; }
    bool HasInitializer() const override { return false; }

    bool HasAttribute(std::uint16_t) const override { return false; }
    void SetAttribute(std::uint16_t) override {}
    void ClearAttribute(std::uint16_t) override {}
    std::uint32_t AttributeCount() const override { return 0; }
    bool IsAnonymousUnion() const override { return anonymousUnion; }
    bool IsConstant() const override { return false; }
    bool IsStringLiteral() const override { return false; }
    bool IsLocated() const override { return false; }
    std::uint64_t Location() const override { return 0; }
    // The setters for location and attributes drop their arguments, so the matching queries keep
    // their fixed answers.
    void SetLocation(bool, std::uint64_t) override {}
    std::string LocationString() const override { return {}; }
    void SetLocationString(const std::string&) override {}
    bool HasAttributeNoInit() const override { return false; }
    void ClearAttributeNoInit() override {}
    void SetAttributeNoInit() override {}
    bool HasAttributeRoot() const override { return false; }
    void ClearAttributeRoot() override {}
    void SetAttributeRoot() override {}
    bool AddressTaken() const override { return false; }
    bool IsOkToDelete() const override { return false; }
    bool IsArtificial() const override { return false; }
    bool IsThisParameter() const override { return false; }

    bool anonymousUnion = false;

private:
    std::string name_;
    bool local_;
    bool static_;
    const dbginfo::PaType* type_ = nullptr;
    // Not owned: the test must keep the block alive as long as the variable's block is in use.
    // Null when no block was given.
    const DuScopeMembers* block_;
    bool parameter_;
};
