#pragma once
#include <map>
#include <memory>
#include <vector>

#include "debugger/kernel/model/DcLocation.h"
#include "debugger/kernel/model/DuSymbolTable.h"
#include "debugger/kernel/model/TvLabel.h"

class DuAsmLabelSymbol;
class DuDebugInfo;
class PaSymbol;

// The variable-information part of a model: the program's symbols, owned by a name-ordered
// table, and an index from target locations to the symbols found there. Each format's
// subclass fills the tables after a load and knows where its static symbols live
// (SymbolLabel).
class DuVarInfo {
public:
    explicit DuVarInfo(DuDebugInfo& model) : model_(model) {}
    DuVarInfo(const DuVarInfo&) = delete;
    DuVarInfo& operator=(const DuVarInfo&) = delete;
    virtual ~DuVarInfo() = default;

    // The symbols indexed at exactly `location`.
    virtual int SymbolsAtLocation(const DcLocation& location, std::vector<const DuSymbol*>& out) const;
    // The indexed location that answers a "symbol at or near" question: with `exact`, the
    // location itself when symbols are indexed there; else with `next` the first indexed
    // location after it, without `next` the last one before it.
    virtual bool FindAtLocationEx(const DcLocation& location, bool next, bool exact, DcLocation& out) const;
    virtual int AllSymbols(const DuSymbol::Filter& filter, std::vector<const DuSymbol*>& out) const;
    // Where an object-format symbol lives, from its label; false for a symbol without one.
    virtual bool SymbolLocation(const PaSymbol* symbol, DcLocation& location) const;
    // The label of an object-format symbol; the base answers an absolute label at 0 of
    // memory type 1.
    virtual TvLabel SymbolLabel(const PaSymbol* symbol) const;

    // Table building after a load.
    void AddSymbol(std::unique_ptr<DuSymbol> symbol);
    // Also indexes the label at its location when it has one.
    void AddLabel(std::unique_ptr<DuAsmLabelSymbol> label);
    void Sort() { table_.Sort(); }

    const DuSymbolTable& Table() const { return table_; }
    DuDebugInfo& Model() const { return model_; }

private:
    DuDebugInfo& model_;
    DuSymbolTable table_;
    std::map<DcLocation, std::vector<const DuSymbol*>, DcLocationLess> locations_;
};
