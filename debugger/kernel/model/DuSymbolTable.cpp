/*
 * Keeps a program's symbols alive and finds them by bisection in a separate index of names and
 * borrowed pointers. Add fills both, and Sort must run again after any later Add.
 */
#include "debugger/kernel/model/DuSymbolTable.h"

#include <algorithm>

namespace {

// equal_range compares in both directions, entry with name and name with entry, hence two
// overloads.
struct ByName {
    bool operator()(const std::pair<std::string, const DuSymbol*>& entry, const std::string& name) const {
        return entry.first < name;
    }
    bool operator()(const std::string& name, const std::pair<std::string, const DuSymbol*>& entry) const {
        return name < entry.first;
    }
};

}  // namespace

void DuSymbolTable::Add(std::unique_ptr<DuSymbol> symbol) {
    const std::string name = symbol->GetName();
    const std::string qualified = symbol->GetQualifiedName();
    // The raw pointer stays valid because moving the unique_ptr below does not move the symbol.
    entries_.emplace_back(name, symbol.get());
    if (qualified != name) entries_.emplace_back(qualified, symbol.get());
    symbols_.push_back(std::move(symbol));
}

// Stable, so symbols of equal name keep the order in which they were added.
void DuSymbolTable::Sort() {
    std::stable_sort(entries_.begin(), entries_.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
}

void DuSymbolTable::Reserve(std::size_t count) {
    entries_.reserve(count);
    symbols_.reserve(count);
}

int DuSymbolTable::FindByName(const std::string& name, const DuSymbol::Filter& filter,
                              std::vector<const DuSymbol*>& out) const {
    out.clear();
    const auto range = std::equal_range(entries_.begin(), entries_.end(), name, ByName());
    for (auto entry = range.first; entry != range.second; ++entry)
        if (const DuSymbol* symbol = filter.Cast(entry->second)) out.push_back(symbol);
    return static_cast<int>(out.size());
}

// The count returned includes whatever `out` held before the call.
int DuSymbolTable::All(const DuSymbol::Filter& filter, std::vector<const DuSymbol*>& out) const {
    for (const auto& symbol : symbols_)
        if (const DuSymbol* passed = filter.Cast(symbol.get())) out.push_back(passed);
    return static_cast<int>(out.size());
}
