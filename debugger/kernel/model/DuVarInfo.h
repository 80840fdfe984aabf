#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "debugger/kernel/model/DcLocation.h"
#include "debugger/kernel/model/DiVariableState.h"
#include "debugger/kernel/model/DuScopeObject.h"
#include "debugger/kernel/model/DuSymbolTable.h"
#include "debugger/kernel/model/DuValue.h"
#include "debugger/kernel/model/DuVariableSymbol.h"
#include "debugger/kernel/objformat/TvLabel.h"

class DuAsmLabelSymbol;
class DuContext;
class DuDebugInfo;
class DuScopeMembers;
namespace dbginfo {
class PaSymbol;
class PaType;
class PaVariableSymbol;
}  // namespace dbginfo

// The variable-information part of a model: the program's symbols, owned by a name-ordered
// table, an index from target locations to the symbols found there, and the code ranges of the
// program's scopes, through which it tells where a variable lives at a code location and reads
// and writes it piece by piece. Each format's subclass fills the tables after a load and knows
// where its static symbols live (SymbolLabel, StaticVariableStates).
//
// Queries never throw; reads and writes throw the sub-expression errors (DeSubExprException).
class DuVarInfo {
public:
    explicit DuVarInfo(DuDebugInfo& model);
    DuVarInfo(const DuVarInfo&) = delete;
    DuVarInfo& operator=(const DuVarInfo&) = delete;
    virtual ~DuVarInfo();

    // The symbols indexed at exactly `location`.
    virtual int SymbolsAtLocation(const DcLocation& location, std::vector<const DuSymbol*>& out) const;
    // The indexed location that answers a "symbol at or near" question: with `exact`, the
    // location itself when symbols are indexed there; else with `next` the first indexed
    // location after it, without `next` the last one before it.
    virtual bool FindAtLocationEx(const DcLocation& location, bool next, bool exact, DcLocation& out) const;
    virtual int AllSymbols(const DuSymbol::Filter& filter, std::vector<const DuSymbol*>& out) const;
    // Where an object-format symbol lives, from its label; false for a symbol without one.
    virtual bool SymbolLocation(const dbginfo::PaSymbol* symbol, DcLocation& location) const;
    // The label of an object-format symbol; the base answers an absolute label at 0 of
    // memory type 1.
    virtual TvLabel SymbolLabel(const dbginfo::PaSymbol* symbol) const;

    // The symbols a possibly qualified name stands for: "module\\f::x", "::x", "x".
    virtual int SymbolsByName(const std::string& name, const DuSymbol::Filter& filter,
                              std::vector<const DuSymbol*>& out) const;
    virtual void DescribeVariableLocation(const dbginfo::PaSymbol* symbol, const DuContext* context,
                                          DuVariableSymbol::Info& info) const;
    // A window of a variable's target bytes; 0 success, 0xFFFF nothing to read.
    virtual std::uint16_t ReadBytes(const dbginfo::PaSymbol* symbol, std::uint64_t offset, std::uint64_t length,
                                    std::uint8_t* buffer, const DuContext& context) const;
    virtual void ReadValueOfExpression(DuValue& out, const dbginfo::PaSymbol* symbol, const DuContext& context) const;
    virtual void ReadValue(DuValue& out, const dbginfo::PaSymbol* symbol, const dbginfo::PaType* partType, std::uint32_t offset,
                           const DuContext& context) const;
    virtual std::uint16_t WriteBytes(const dbginfo::PaSymbol* symbol, std::uint64_t offset, std::uint64_t length,
                                     const std::uint8_t* buffer, const DuContext& context) const;
    virtual void WriteValueOfExpression(const dbginfo::PaSymbol* symbol, const DuContext& context, const DuValue& value) const;
    virtual void WriteValue(const dbginfo::PaSymbol* symbol, const dbginfo::PaType* partType, std::uint32_t offset,
                            const DuContext& context, const DuValue& value) const;
    // The variables of the context's scope and its enclosing scopes of the same function, from
    // the outermost: selector 1 the parameters, 0 the other variables, 2 both.
    virtual int ScopeSymbols(const DuContext& context, int selector, std::vector<const DuSymbol*>& out) const;
    // The candidate that the context's scope declares, innermost scope first; null when no
    // scope decides.
    virtual const DuSymbol* PickVariableInScope(const std::vector<const DuSymbol*>& candidates,
                                                const DuContext& context) const;
    virtual const DuSymbol* PickSymbolInScope(const std::vector<const DuSymbol*>& candidates,
                                              const DuContext& context) const;
    // The variable's state at a code location (kind 0 when nothing is known).
    virtual DiVariableState VariableStateAt(const dbginfo::PaSymbol* symbol, const DcLocation& location) const;
    // The expression that locates the variable in the context; states other than a plain
    // location are refused when `strict`. Throws the sub-expression error 12.
    virtual DiVariableExpressionPtr LocationExpression(const dbginfo::PaSymbol* symbol, bool strict,
                                                       const DuContext& context) const;
    // The states of a static variable that the format keeps (kind 0 when it keeps none).
    virtual DiVariableState StaticVariableStates(int module, const dbginfo::PaSymbol* symbol, const DcLocation& location) const;

    // Table building after a load.
    void AddSymbol(std::unique_ptr<DuSymbol> symbol);
    // Also indexes the label at its location when it has one.
    void AddLabel(std::unique_ptr<DuAsmLabelSymbol> label);
    // A variable, function, typedef or label of the program, indexed at its location; the
    // members of an anonymous union come first.
    void AddObjectSymbol(const dbginfo::PaSymbol* symbol);
    // The tag of a named structure, union or enumeration, and an enumeration's enumerators.
    void AddTypeSymbols(const dbginfo::PaType* type);
    // Sorts the table, then adds a symbol for each register of the processor.
    void AddRegisters();
    // A scope's code from `start` on, as many bytes as the scope covers (nothing for size 0).
    void AddRange(const DcLocation& start, std::shared_ptr<const DuScopeObject> scope);
    void Sort() { table_.Sort(); }
    // Sorts the table and indexes the scope ranges.
    void FinishRanges();

    const DuSymbolTable& Table() const { return table_; }
    DuDebugInfo& Model() const { return model_; }

protected:
    // Whether the first expression of a state gives one location (a memory place or one or more
    // registers the processor can name); fills the info's location and text.
    bool VarHasLocation(const DiVariableState& state, const DuContext& context, DuVariableSymbol::Info& info) const;

private:
    struct Range {
        DcLocation start;
        DcLocation end;
        std::shared_ptr<const DuScopeObject> scope;
    };
    struct Section {
        DcLocation start;
        std::vector<std::size_t> ranges;  // indices into ranges_
    };

    std::vector<const Range*> RangesAt(const DcLocation& location) const;
    const Range* BestRange(const DuContext& context, DcLocation& location) const;
    // The context's scope and its enclosing scopes, innermost first.
    std::vector<const DuScopeMembers*> ScopeChain(const DuContext& context) const;
    // The named members of an anonymous union's type, as symbols of their own.
    void AddUnionMembers(const dbginfo::PaVariableSymbol* variable, const dbginfo::PaType* aggregate, std::uint64_t baseOffset);

    DuDebugInfo& model_;
    DuSymbolTable table_;
    std::map<DcLocation, std::vector<const DuSymbol*>, DcLocationLess> locations_;
    std::vector<Range> ranges_;
    std::vector<Section> sections_;
    bool sorted_ = false;
};
