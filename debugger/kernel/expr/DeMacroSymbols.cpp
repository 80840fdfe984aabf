/*
 * Holds the macro symbols in one map and hands out their storage by shared pointer, so an
 * expression that holds a storage keeps it alive after the symbol is redefined or removed. Each
 * definition puts its contents into new storage and enters it under the name. A listing remembers
 * a name instead of an iterator: DeFirstMacroSymbol sets it and DeNextMacroSymbol moves it on.
 */
#include "debugger/kernel/expr/DeMacroSymbols.h"

#include <map>

#include "debugger/kernel/expr/DeHostData.h"
#include "debugger/kernel/expr/DeSession.h"
#include "debugger/kernel/expr/DeValue.h"

namespace {

using Table = std::map<std::string, DeMacroSymbol>;

Table& Symbols() {
    // Built on first use, so a definition made during static initialization also finds a table.
    static Table symbols;
    return symbols;
}

// The listing's cursor: the name of the next entry, so that the table may be read between calls.
std::string cursor;
bool cursorAtEnd = true;

// Functions are host values: they are defined before an application gives the session its int.
std::shared_ptr<DeValueStorage> NewStorage(const DeContents& contents) {
    auto storage = std::make_shared<DeValueStorage>();
    DeLocation(DeStorageLocation(*storage), storage).AssignContents(contents);
    return storage;
}

void Enter(const std::string& name, DeMacroSymbol symbol) { Symbols()[name] = std::move(symbol); }

}  // namespace

std::shared_ptr<DeValueStorage> DeLookupMacroSymbol(const std::string& name) {
    const auto found = Symbols().find(name);
    return found == Symbols().end() ? nullptr : found->second.storage;
}

void DeDefineMacroVariable(const std::string& name, const DeMacroOwner* owner) {
    Enter(name, DeMacroSymbol{kDeVariable, std::string(), owner, NewStorage(DeContents(DeIntDatum(0)))});
}

void DeDefineMacroFunction(const std::string& name, std::unique_ptr<DeHostFunctionData> data, DeMacroSymbolKind kind,
                           const DeMacroOwner* owner) {
    // Read first, because the next line moves the data away.
    const std::string paramText = data->ParamText();
    DeHostValue function(DeHostFunctionType::Instance(), std::move(data));
    Enter(name, DeMacroSymbol{kind, paramText, owner, NewStorage(DeContents(std::move(function)))});
}

std::shared_ptr<DeValueStorage> DeDefineMacroSymbol(const std::string& name, const DeContents& contents) {
    auto storage = NewStorage(contents);
    Enter(name, DeMacroSymbol{kDeVariable, std::string(), nullptr, storage});
    return storage;
}

void DeRemoveMacroSymbol(const std::string& name) { Symbols().erase(name); }

void DeRemoveMacroSymbolsOf(const std::string& ownerName) {
    for (auto it = Symbols().begin(); it != Symbols().end();) {
        // The name is read through the stored pointer, so an owner must still exist when this
        // runs. Symbols without an owner stay.
        if (it->second.owner && it->second.owner->Name() == ownerName)
            it = Symbols().erase(it);
        else
            ++it;
    }
}

void DeClearMacroSymbols() { Symbols().clear(); }

std::uint32_t DeFirstMacroSymbol() {
    cursorAtEnd = Symbols().empty();
    if (!cursorAtEnd) cursor = Symbols().begin()->first;
    return static_cast<std::uint32_t>(Symbols().size());
}

bool DeNextMacroSymbol(DeMacroSymbolInfo& info) {
    if (cursorAtEnd) return false;
    // Finds the remembered name or the next one after it. With a, b and c and the cursor on b,
    // removing b between calls makes c the next entry returned.
    const auto found = Symbols().lower_bound(cursor);
    if (found == Symbols().end()) {
        cursorAtEnd = true;
        return false;
    }
    const DeMacroSymbol& symbol = found->second;
    info.kind = symbol.kind == kDeMacroFunction ? 0 : symbol.kind == kDeVariable ? 2 : 1;
    info.name = found->first;
    info.paramText = symbol.paramText;
    info.fileName = symbol.owner ? symbol.owner->Name() : std::string();
    const auto next = std::next(found);
    // The end is decided now, so a name added behind the last entry after this call is not listed.
    cursorAtEnd = next == Symbols().end();
    if (!cursorAtEnd) cursor = next->first;
    return true;
}
