/*
 * Supplies concrete symbols for tests that need a PaSymbol without real debug data. FakeSymbolBase
 * implements the questions common to all kinds on top of whichever interface it is given, and the
 * three structs below add what their own interface demands. Name and type are public fields that
 * the answers read directly, so a test can change them at any time.
 */
#pragma once
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "debugger/kernel/typemodel/PaSymbol.h"

// Symbols for tests: a name, a type and, for data symbols, the parameter flag; every other
// question answers zero, null or false.
template <class Base>
struct FakeSymbolBase : Base {
    // Both arguments have defaults, so a typedef or function fake can be made from a name alone
    // and then has a null type. The initializers read the parameters, which hide the fields of the
    // same name.
    explicit FakeSymbolBase(std::string name = {}, const dbginfo::PaType* type = nullptr) : name(std::move(name)), type(type) {}
    const dbginfo::PaType* Type() const override { return type; }
    bool IsGlobal() const override { return false; }
    bool IsStatic() const override { return false; }
    bool IsExternal() const override { return false; }
    // The same text as Name, since a fake has no enclosing scope to put in front.
    std::string QualifiedName() const override { return name; }
    std::string Name() const override { return name; }
    // Follows from the name: a fake made without one counts as unnamed.
    bool IsUnnamed() const override { return name.empty(); }
    // One of the few fixed answers that is true; IsLocal and IsObject of the data fake are the
    // others.
    bool IsDefinition() const override { return true; }
    bool HasExtraProperty() const override { return false; }
    void Declare(std::ostream& stream) const override { stream << name; }
    DiSourceRange FirstSourceRange() const override { return {}; }
    DiSourceRange SecondSourceRange() const override { return {}; }
    std::string VariableAttributeName(std::uint32_t) const override { return {}; }
    std::string FunctionAttributeName(std::uint32_t) const override { return {}; }
    bool HasAssociatedPragmas() const override { return false; }
    std::unique_ptr<dbginfo::PaPragmaIterator> AssociatedPragmas() const override { return nullptr; }
    const dbginfo::PaSymbolExpanded* Expanded() const override { return nullptr; }

    std::string name;
    // Not owned: the fake never deletes it, so the type must live as long as anything asks for it.
    const dbginfo::PaType* type;
};

struct FakeDataSymbol : FakeSymbolBase<dbginfo::PaDataSymbol> {
    // Takes no type, so Type answers null until SetType is called.
    FakeDataSymbol(std::string name, bool parameter) : FakeSymbolBase(std::move(name)), parameter(parameter) {}
    void SetType(const dbginfo::PaType* t) override { type = t; }
    std::uint64_t Size() const override { return 0; }
    std::uint32_t Alignment() const override { return 0; }
    bool IsLocal() const override { return true; }
    // The one answer a test chooses at construction; the scope tests use it to tell parameters
    // from locals.
    bool IsParameter() const override { return parameter; }
    bool HasStaticStorage() const override { return false; }
    bool IsObject() const override { return true; }
    bool HasInitializer() const override { return false; }
    bool parameter;
};

struct FakeTypedefSymbol : FakeSymbolBase<dbginfo::PaTypedefSymbol> {
    using FakeSymbolBase::FakeSymbolBase;
};

struct FakeFunctionSymbol : FakeSymbolBase<dbginfo::PaFunctionSymbol> {
    using FakeSymbolBase::FakeSymbolBase;
    // Really stores the type, unlike the other setters of this struct, which do nothing.
    void SetType(const dbginfo::PaType* t) override { type = t; }
    bool IsMain() const override { return false; }
    bool IsStaticInitializer() const override { return false; }
    bool HasAttribute(std::uint16_t) const override { return false; }
    // Setting has no effect, so HasAttribute stays false and AttributeCount stays 0 afterwards.
    // The location, vector, intrinsic, root function and no-return setters behave alike: their
    // getters keep giving the fixed answers.
    void SetAttribute(std::uint16_t) override {}
    void ClearAttribute(std::uint16_t) override {}
    std::uint32_t AttributeCount() const override { return 0; }
    bool IsLocated() const override { return false; }
    std::uint64_t Location() const override { return 0; }
    void SetLocation(bool, std::uint64_t) override {}
    std::string LocationString() const override { return {}; }
    void SetLocationString(const std::string&) override {}
    bool HasExtraFunctionPropertyA() const override { return false; }
    std::vector<std::uint64_t> Vector() const override { return {}; }
    void SetVector(const std::vector<std::uint64_t>&) override {}
    bool IsIntrinsic() const override { return false; }
    void SetIntrinsic() override {}
    void ClearIntrinsic() override {}
    // Answers false without writing to the reference, so the caller's variable keeps its earlier
    // value.
    bool HasAttributeIntrinsicTarget(std::uint32_t&) const override { return false; }
    bool HasAttributeRootFunction() const override { return false; }
    void SetAttributeRootFunction() override {}
    void ClearAttributeRootFunction() override {}
    bool HasAttributeNoReturn() const override { return false; }
    void SetAttributeNoReturn() override {}
    void ClearAttributeNoReturn() override {}
    bool HasExtraFunctionPropertyB() const override { return false; }
    std::uint32_t MemoryForTemps() const override { return 0; }
    bool IsInline() const override { return false; }
    bool IsForcedInline() const override { return false; }
    bool IsOkToDelete() const override { return false; }
    bool IsOkToInline() const override { return false; }
    const dbginfo::PaFunctionSymbolExpanded* FunctionExpanded() const override { return nullptr; }
};
