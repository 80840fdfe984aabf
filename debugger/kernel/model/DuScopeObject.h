#pragma once
#include <cstdint>
#include <memory>

#include "ToolUtil/general/DiSourceRange.h"
#include "debugger/kernel/model/DiLocationStores.h"

class DuScopeMembers;
namespace dbginfo { class PaSymbol; }

// The object behind one code range of the variable information: a function (or another scope)
// of the loaded program, with the states of its local variables along its code and its blocks.
// Each format wraps its own records in it.
class DuScopeObject {
public:
    virtual ~DuScopeObject() = default;
    // The code bytes the scope covers from its start.
    virtual std::uint32_t Size() const = 0;
    // The states of a variable of this scope along its code, or null.
    virtual const DiPieceTable* States(const dbginfo::PaSymbol* symbol) const = 0;
    // The innermost block at a byte offset from the scope's start; its enclosing blocks follow
    // through DuScopeMembers::Parent. Null when the scope has no blocks.
    virtual const DuScopeMembers* ScopeAt(std::uint64_t offset) const = 0;
    // The function the scope belongs to.
    virtual const dbginfo::PaSymbol* Function() const = 0;
    // Where the scope stands in the source.
    virtual DiSourceRange SourceRange() const = 0;
};

// A function record of the debug readers as a scope object.
class DuFunctionRecordScope : public DuScopeObject {
public:
    explicit DuFunctionRecordScope(const DiFunctionRecordHandle& record) : record_(record) {}

    std::uint32_t Size() const override { return record_->Size(); }
    const DiPieceTable* States(const dbginfo::PaSymbol* symbol) const override { return record_->PieceTable(symbol); }
    const DuScopeMembers* ScopeAt(std::uint64_t offset) const override;
    const dbginfo::PaSymbol* Function() const override;
    DiSourceRange SourceRange() const override;

private:
    DiFunctionRecordHandle record_;
};
