#pragma once
#include <cstdint>
#include <memory>
#include <string>

class DeContents;
class DeHostFunctionData;
class DeValueStorage;

// The kernel-wide table of macro symbols: global macro variables, macro functions, built-in
// functions and functions that clients registered, in one name space ordered by the bytes of
// their names. A definition replaces whatever had the name before.
enum DeMacroSymbolKind : std::int32_t { kDeVariable = 0, kDeMacroFunction = 1, kDeBuiltinFunction = 2, kDeClientFunction = 3 };

// The file a symbol was defined by: only its name matters to the table (unloading by name).
class DeMacroOwner {
public:
    virtual ~DeMacroOwner() = default;
    virtual const std::string& Name() const = 0;
};

struct DeMacroSymbol {
    DeMacroSymbolKind kind = kDeVariable;
    std::string paramText;
    const DeMacroOwner* owner = nullptr;
    std::shared_ptr<DeValueStorage> storage;
};

// The storage of the symbol of that name, or null.
std::shared_ptr<DeValueStorage> DeLookupMacroSymbol(const std::string& name);
// A variable holding the int 0.
void DeDefineMacroVariable(const std::string& name, const DeMacroOwner* owner);
void DeDefineMacroFunction(const std::string& name, std::unique_ptr<DeHostFunctionData> data, DeMacroSymbolKind kind,
                           const DeMacroOwner* owner);
// A variable holding the contents (the kernel's and the tests' own definitions).
std::shared_ptr<DeValueStorage> DeDefineMacroSymbol(const std::string& name, const DeContents& contents);
void DeRemoveMacroSymbol(const std::string& name);
// Removes every symbol whose owner has the name.
void DeRemoveMacroSymbolsOf(const std::string& ownerName);
void DeClearMacroSymbols();

// Listing: the number of symbols, the cursor on the first; then one entry per call.
struct DeMacroSymbolInfo {
    std::int32_t kind = 0;  // 0 macro function, 1 built-in or client function, 2 variable
    std::string name;
    std::string paramText;
    std::string fileName;
};
std::uint32_t DeFirstMacroSymbol();
bool DeNextMacroSymbol(DeMacroSymbolInfo& info);
