#pragma once
#include <cstdint>
#include <string>

#include "ToolUtil/general/DiSourceRange.h"

namespace dbginfo { class PaSymbol; }

// The scoped-name entries of a module's names-and-types tables, by kind and index.
class TvScopedNames {
public:
    virtual ~TvScopedNames() = default;
    // The entry's text, or null when the tables hold no such entry.
    virtual const std::string* ScopedName(int kind, std::uint32_t index) const = 0;
};

// The answers that an object-format symbol gives from the values the old variable information
// passed at its creation: its type symbol, its declaration and scope ranges, the public flag of
// its storage class (bit 0 of the flag byte) and the names of the module's tables. The symbol
// classes of the object-format reader keep one and answer these queries through it.
class TvSymbolAccessors {
public:
    TvSymbolAccessors(const dbginfo::PaSymbol* typeSymbol, const DiSourceRange& declaration, const DiSourceRange& scope,
                      std::uint8_t flags, const TvScopedNames* names)
        : typeSymbol_(typeSymbol), declaration_(declaration), scope_(scope), flags_(flags), names_(names) {}

    bool IsPublicSymbol() const { return flags_ & 1; }
    bool IsNonPublicSymbol() const { return !(flags_ & 1); }
    const dbginfo::PaSymbol* TypeSymbolOf() const { return typeSymbol_; }
    const DiSourceRange& DeclarationRange() const { return declaration_; }
    // From the declaration to the end of the enclosing block.
    const DiSourceRange& ScopeRange() const { return scope_; }
    // The text of the scoped-name entry of kind 2 (or 3) with that index; "__unknown__" when the
    // tables hold none.
    std::string NameOfKind2(std::uint32_t index) const { return NameOfKind(2, index); }
    std::string NameOfKind3(std::uint32_t index) const { return NameOfKind(3, index); }
    void SetScopeValue(std::uint32_t value) { scopeValue_ = value; }
    std::uint32_t ScopeValue() const { return scopeValue_; }

private:
    std::string NameOfKind(int kind, std::uint32_t index) const {
        const std::string* text = names_ ? names_->ScopedName(kind, index) : nullptr;
        return text ? *text : "__unknown__";
    }

    const dbginfo::PaSymbol* typeSymbol_;
    DiSourceRange declaration_;
    DiSourceRange scope_;
    std::uint8_t flags_;
    const TvScopedNames* names_;
    std::uint32_t scopeValue_ = 0;
};
