/*
 * Lets a test make object-format symbols by answering the symbol interface with constants, except
 * for the two names, which come from the constructor. The template derives from the symbol kind it
 * is given, so one set of answers serves typedef and assembler symbols alike. The assembler symbol
 * adds an address and reports it as a location in zone 0.
 */
#pragma once
#include <memory>
#include <string>

#include "debugger/kernel/typemodel/PaSymbol.h"

// An object-format symbol of any kind `Base` for tests: a name, a qualified name and no type.
template <class Base>
class FakePaSymbol : public Base {
public:
    FakePaSymbol(std::string name, std::string qualified) : name_(std::move(name)), qualified_(std::move(qualified)) {}
    const dbginfo::PaType* Type() const override { return nullptr; }
    bool IsGlobal() const override { return true; }
    bool IsStatic() const override { return false; }
    bool IsExternal() const override { return false; }
    std::string QualifiedName() const override { return qualified_; }
    std::string Name() const override { return name_; }
    bool IsUnnamed() const override { return false; }
    bool IsDefinition() const override { return true; }
    bool HasExtraProperty() const override { return false; }
    void Declare(std::ostream&) const override {}
    DiSourceRange FirstSourceRange() const override { return {}; }
    DiSourceRange SecondSourceRange() const override { return {}; }
    std::string VariableAttributeName(std::uint32_t) const override { return {}; }
    std::string FunctionAttributeName(std::uint32_t) const override { return {}; }
    bool HasAssociatedPragmas() const override { return false; }
    std::unique_ptr<dbginfo::PaPragmaIterator> AssociatedPragmas() const override { return nullptr; }
    const dbginfo::PaSymbolExpanded* Expanded() const override { return nullptr; }

private:
    std::string name_;
    std::string qualified_;
};

class FakeTypedef : public FakePaSymbol<dbginfo::PaTypedefSymbol> {
public:
    using FakePaSymbol::FakePaSymbol;
};

class FakeAsmSymbol : public FakePaSymbol<dbginfo::PaAsmSymbol> {
public:
    // The name is passed twice because both constructor parameters need their own copy; moving it
    // into one could leave the other empty.
    FakeAsmSymbol(std::string name, std::uint32_t address) : FakePaSymbol(name, name), address_(address) {}
    // The zone is fixed at 0 whatever zones the target has; only the address varies.
    ZoneAddressValue ZoneAddress() const override { return {0, address_}; }
    std::uint32_t Address() const { return address_; }

private:
    std::uint32_t address_;
};
