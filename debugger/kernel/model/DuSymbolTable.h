#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "debugger/kernel/model/DuSymbol.h"

// The symbols of one loaded program, owned, and an index by name: each symbol under its name
// and, when different, under its qualified name. Look-ups need the index sorted (Sort).
class DuSymbolTable {
public:
    void Add(std::unique_ptr<DuSymbol> symbol);
    void Sort();
    void Reserve(std::size_t count);
    // The symbols indexed under exactly `name` that the filter passes.
    int FindByName(const std::string& name, const DuSymbol::Filter& filter, std::vector<const DuSymbol*>& out) const;
    // Every symbol the filter passes, in the order they were added; appended to `out`.
    int All(const DuSymbol::Filter& filter, std::vector<const DuSymbol*>& out) const;

private:
    std::vector<std::pair<std::string, const DuSymbol*>> entries_;
    std::vector<std::unique_ptr<DuSymbol>> symbols_;
};
