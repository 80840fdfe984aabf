#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "ToolUtil/general/DiSourceRange.h"

namespace dbginfo {
class PaSymbol;
class PaType;
class PaFunctionSymbol;
}  // namespace dbginfo

// The members of one symbol scope (a function body, a block, a compilation unit) as the debug
// readers meet them: its variables with the parameters in front, its typedefs, its nested scopes
// and functions, and the types declared in it. The readers fill the lists while they read the
// scope; the model reads them only through the begin and end positions, which for a list never
// created are the same position of a shared empty list, so a loop over it does nothing.
//
// A block record also knows where it stands: its source range and its owner, which for the
// function's outermost block (index 0) is the function symbol and for a nested block (index n,
// its 1-based place among its parent's child blocks) the parent block record.
class DuScopeMembers {
public:
    using Symbols = std::vector<const dbginfo::PaSymbol*>;
    using SymbolIterator = Symbols::const_iterator;
    using Types = std::vector<const dbginfo::PaType*>;
    using TypeIterator = Types::const_iterator;

    DuScopeMembers() = default;
    DuScopeMembers(const DiSourceRange& range, const dbginfo::PaFunctionSymbol* function) : range_(range), function_(function) {}
    DuScopeMembers(const DiSourceRange& range, std::uint32_t index, const DuScopeMembers* parent)
        : range_(range), index_(index), parent_(index == 0 ? nullptr : parent) {}

    // A parameter (as its data view says) goes after the parameters already present; any other
    // variable goes at the end.
    void AddVariable(const dbginfo::PaSymbol* symbol);
    void AddTypedef(const dbginfo::PaSymbol* symbol);
    void AddChild(const dbginfo::PaSymbol* symbol);
    void AddType(const dbginfo::PaType* type);

    std::uint32_t ParameterCount() const { return parameterCount_; }
    SymbolIterator ParametersBegin() const { return Begin(variables_); }
    SymbolIterator ParametersEnd() const { return Begin(variables_) + parameterCount_; }
    SymbolIterator LocalsBegin() const { return ParametersEnd(); }
    SymbolIterator LocalsEnd() const { return End(variables_); }
    SymbolIterator TypedefsBegin() const { return Begin(typedefs_); }
    SymbolIterator TypedefsEnd() const { return End(typedefs_); }
    SymbolIterator ChildrenBegin() const { return Begin(children_); }
    SymbolIterator ChildrenEnd() const { return End(children_); }
    TypeIterator TypesBegin() const { return types_ ? types_->cbegin() : EmptyTypes().cbegin(); }
    TypeIterator TypesEnd() const { return types_ ? types_->cend() : EmptyTypes().cend(); }

    const DiSourceRange& Range() const { return range_; }
    std::uint32_t Index() const { return index_; }
    // The parent block record for a nested block, else null.
    const DuScopeMembers* Parent() const { return parent_; }
    // The function symbol for a function's outermost block, else null.
    const dbginfo::PaFunctionSymbol* Function() const { return index_ == 0 ? function_ : nullptr; }

private:
    static const Symbols& EmptySymbols();
    static const Types& EmptyTypes();
    static SymbolIterator Begin(const std::unique_ptr<Symbols>& list) {
        return list ? list->cbegin() : EmptySymbols().cbegin();
    }
    static SymbolIterator End(const std::unique_ptr<Symbols>& list) {
        return list ? list->cend() : EmptySymbols().cend();
    }

    DiSourceRange range_;
    std::uint32_t index_ = 0;
    const dbginfo::PaFunctionSymbol* function_ = nullptr;
    const DuScopeMembers* parent_ = nullptr;
    std::unique_ptr<Symbols> variables_;
    std::uint32_t parameterCount_ = 0;
    std::unique_ptr<Symbols> typedefs_;
    std::unique_ptr<Symbols> children_;
    std::unique_ptr<Types> types_;
};
