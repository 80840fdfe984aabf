/*
 * Gives tests a concrete symbol where the code under test wants a PaSymbol but needs little more
 * than a name. The constructor takes the name and whether the symbol is a definition; the other
 * answers are fixed. A derived fake overrides just the answers its test depends on. Code that
 * follows Type() or an attribute name must cope with null here.
 */
#pragma once
#include <ostream>
#include <string>
#include <utility>

#include "core/compiler_core/src/ir/PaSymbol.h"
#include "core/compiler_core/src/parser/frontend/FeContract.h"

// A symbol that is no more than its name: global and external, without type, source ranges,
// attributes or pragmas. Tests derive from it for what they need more.
class NamedSymbolFake : public quillc::PaSymbol {
public:
    NamedSymbolFake(std::string name, bool definition) : name_(std::move(name)), definition_(definition) {}
    quillc::PaType* Type() const override { return nullptr; }
    bool IsGlobal() const override { return true; }
    bool IsStatic() const override { return false; }
    bool IsExternal() const override { return true; }
    std::string Name() const override { return name_; }
    // The same text as Name(), so a test can't tell from this fake which of the two was used.
    std::string LinkName() const override { return name_; }
    bool IsUnnamed() const override { return false; }
    bool IsDefinition() const override { return definition_; }
    bool HasVagueLinkage() const override { return false; }
    void PrintDeclaration(std::ostream& stream) const override { stream << name_; }
    DiSourceRange SourceRange() const override { return DiSourceRange(); }
    DiSourceRange ScopeRange() const override { return DiSourceRange(); }
    const char* VariableAttributeName(int) const override { return nullptr; }
    const char* FunctionAttributeName(int) const override { return nullptr; }
    bool HasAssociatedPragmas() const override { return false; }
    // HasAssociatedPragmas() answers false, but the iterator must still be built from an entity,
    // and entity_ serves for that.
    quillc::PaPragmaIterator AssociatedPragmas() const override { return quillc::PaPragmaIterator(entity_); }

private:
    std::string name_;
    bool definition_;
    // The braces zero or default the fields, so the iterator never starts from indeterminate
    // values.
    fe::Entity entity_{};
};
